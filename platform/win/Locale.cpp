/*
 * Takes the first locale variable that is set, cuts its value at the first "." or "@" and rewrites
 * the underscores only after the checks, so a refused name leaves the caller's string untouched.
 */
#include "platform/win/Locale.h"

#include <cstdlib>
#include <string_view>

namespace winapi {

bool GetUserDefaultLocaleName(std::string& name) {
    std::string_view value;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* text = std::getenv(variable);
        if (text && *text) {
            value = text;
            break;
        }
    }
    value = value.substr(0, value.find_first_of(".@"));
    if (value.empty() || value == "C" || value == "POSIX" || value.size() >= LOCALE_NAME_MAX_LENGTH)
        return false;
    name.assign(value);
    for (char& c : name)
        if (c == '_')
            c = '-';
    return true;
}

} // namespace winapi
