#pragma once
// The user's locale name as Windows writes it ("de-DE"), taken from the POSIX locale variables.

#include <string>

namespace winapi {

// Windows' limit for a locale name, with its terminating zero.
constexpr size_t LOCALE_NAME_MAX_LENGTH = 85;

// The locale of the user's messages: $LC_ALL, else $LC_MESSAGES, else $LANG (the first one set and
// not empty), without its encoding and modifier, "_" turned into "-" ("de_DE.UTF-8@euro" gives
// "de-DE"). False for no locale, for the neutral "C" and "POSIX" locales and for a name longer
// than the limit.
bool GetUserDefaultLocaleName(std::string& name);

} // namespace winapi
