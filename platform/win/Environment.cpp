/*
 * Looks up environment variables under Windows names and uses that lookup to expand %NAME% text. A
 * lookup tries the exact name first, then the same name in another case, and last a built-in
 * mapping onto home, XDG and system folders. Special folders do not use this lookup: they come
 * straight from the folder functions and the system root.
 */
#include "platform/win/Environment.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/DesktopSettings.h"
#include "platform/win/User.h"

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace winapi {

namespace {

// Expects the name already in upper case, because the comparisons are exact. The system root goes
// in front of fixed folders, so PROGRAMFILES is /opt for an empty root and /srv/r/opt for the root
// /srv/r.
std::optional<std::string> MappedVariable(const std::string& upper) {
    const std::string root = GetSystemRoot();
    if (upper == "APPDATA")
        return GetConfigHome();
    if (upper == "LOCALAPPDATA")
        return GetDataHome();
    if (upper == "TEMP" || upper == "TMP")
        return GetTempFolder();
    if (upper == "USERPROFILE")
        return GetHomeFolder();
    if (upper == "PUBLIC")
        return GetXdgUserDir("PUBLICSHARE");
    if (upper == "PROGRAMFILES")
        return root + "/opt";
    if (upper == "PROGRAMDATA")
        return root + "/var/lib";
    if (upper == "SYSTEMROOT")
        return root + "/usr";
    if (upper == "SYSTEMDRIVE")
        return root.empty() ? "/" : root;
    if (upper == "USERNAME") {
        // A failed user name query counts as an undefined variable, so a lookup does not raise for
        // it.
        try {
            return winapi::GetUserName();
        } catch (const rtl::Exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> GetEnvironmentVariable(const std::string& name) {
    if (name.empty() || name.find('=') != std::string::npos)
        return std::nullopt;
    // A variable that is set but empty ends the lookup here with empty text, so the mapping does
    // not replace it.
    if (const char* value = std::getenv(name.c_str()))
        return std::string(value);
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals && rtl::SameText(std::string_view(*entry, equals - *entry), name))
            return std::string(equals + 1);
    }
    return MappedVariable(rtl::UpperCase(name));
}

// Works from left to right and does not expand inserted values again. In "50% of %TEMP%" the signs
// at 2 and 7 enclose no variable, so "% of " is kept and the sign at 7 then opens TEMP.
std::string ExpandEnvironmentStrings(const std::string& text) {
    std::string result;
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('%', i);
        if (open == std::string::npos)
            break;
        result.append(text, i, open - i);
        const size_t close = text.find('%', open + 1);
        if (close == std::string::npos) {
            i = open;
            break;
        }
        const auto value = GetEnvironmentVariable(text.substr(open + 1, close - open - 1));
        if (value && !value->empty()) {
            result += *value;
            i = close + 1;
        } else {
            // Not a variable: keep the text; the closing sign may open the next name.
            result.append(text, open, close - open);
            i = close;
        }
    }
    result.append(text, i, std::string::npos);
    return result;
}

std::string GetSpecialFolderPath(TSpecialFolder folder) {
    switch (folder) {
    case TSpecialFolder::Desktop:
        return GetXdgUserDir("DESKTOP");
    case TSpecialFolder::Programs:
    case TSpecialFolder::StartMenu:
        return GetDataHome() + "/applications";
    case TSpecialFolder::CommonPrograms:
        return GetSystemRoot() + "/usr/local/share/applications";
    case TSpecialFolder::CommonDesktop:
        return "";
    case TSpecialFolder::ProgramData:
        return GetSystemRoot() + "/var/lib";
    }
    return "";
}

} // namespace winapi
