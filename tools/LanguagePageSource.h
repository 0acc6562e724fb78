#pragma once
// Readable sources of language pages and their compiled form (.locbin).
//
// A source is UTF-8 text (a byte-order mark is allowed), one entry per line: the key, "=", the
// value. The key ends at the first "="; it must not be empty nor begin or end with a blank. The
// value is everything after the "=", with the escapes \n (line feed), \r (carriage return),
// \t (tab) and \\ (backslash). Blank lines and lines whose first non-blank character is "#"
// are skipped. A key may appear only once per page.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Tools {

struct TPageEntry {
    std::string Key;
    std::string Value;
    int Line = 0;
};

class EPageSourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses a source; errors name the file and line ("home.lang:3: ...").
std::vector<TPageEntry> ParsePageSource(std::string_view text, const std::string& fileName);
// The page's bytes: for each entry, key then value, each a 32-bit little-endian count of UTF-16
// units followed by the UTF-16LE text.
std::string EncodePage(const std::vector<TPageEntry>& entries);

} // namespace Tools
