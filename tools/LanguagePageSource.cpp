/*
 * Turns the text of a page source into a list of entries, and such a list into the bytes of a
 * page. ParsePageSource cuts the text into lines, checks each one and passes the part after the
 * "=" through Unescape; EncodePage then writes every key and value through AppendText, in the
 * order of the source. The first bad line ends the parse with an exception from Fail, so a caller
 * gets either all entries or none.
 */
#include "tools/LanguagePageSource.h"

#include "platform/rtl/Utf16.h"

#include <set>

namespace Tools {

namespace {

// Callers rely on this never returning: after a failed check they would otherwise run on, and
// Unescape would read past the end of its text.
[[noreturn]] void Fail(const std::string& fileName, int line, const std::string& message) {
    throw EPageSourceError(fileName + ":" + std::to_string(line) + ": " + message);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Works in one pass from left to right, so a decoded backslash is not looked at again: a, two
// backslashes and n give a, one backslash and n, not a line feed.
std::string Unescape(std::string_view text, const std::string& fileName, int line) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            continue;
        }
        if (++i == text.size())
            Fail(fileName, line, "a backslash ends the line; write \\\\ for a backslash");
        switch (text[i]) {
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case '\\':
            out.push_back('\\');
            break;
        default:
            Fail(fileName, line, std::string("unknown escape \\") + text[i]);
        }
    }
    return out;
}

// The count is in UTF-16 units, not bytes or characters, so a character outside the basic plane
// counts as 2. "Aé" becomes 02 00 00 00 41 00 E9 00.
void AppendText(std::string& out, std::string_view text) {
    const std::u16string units = rtl::Utf8ToUtf16(text);
    const auto count = static_cast<uint32_t>(units.size());
    // Lowest byte first, whatever the byte order of the building machine: 300 gives 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((count >> shift) & 0xFF));
    for (char16_t unit : units) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
}

} // namespace

std::vector<TPageEntry> ParsePageSource(std::string_view text, const std::string& fileName) {
    // Left in place, the mark would become part of the first key or hide a "#" at the start of the
    // first line.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<TPageEntry> entries;
    std::set<std::string> keys;
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        // Drops the rest of a CRLF line end, which would otherwise become the last character of
        // the value.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // Text that does not survive the trip to UTF-16 and back would be altered in the page. The
        // check comes before the skip below, so comment lines must pass it too.
        if (rtl::Utf16ToUtf8(rtl::Utf8ToUtf16(line)) != line)
            Fail(fileName, lineNumber, "the line is not valid UTF-8");
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        // Only the first "=" separates: "a=b=c" has the key "a" and the value "b=c".
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            Fail(fileName, lineNumber, "expected key=value");
        const std::string_view key = line.substr(0, equals);
        // Must come before the blank test, since front() and back() need a key that is not empty.
        if (key.empty())
            Fail(fileName, lineNumber, "the key is empty");
        if (IsBlank(key.front()) || IsBlank(key.back()))
            Fail(fileName, lineNumber, "the key begins or ends with a blank");
        // Keys are compared byte for byte, so "Title" and "title" are two different keys.
        if (!keys.insert(std::string(key)).second)
            Fail(fileName, lineNumber, "the key \"" + std::string(key) + "\" appears twice");
        // Escapes are decoded in the value only; a backslash in a key stays as written.
        entries.push_back(
            {std::string(key), Unescape(line.substr(equals + 1), fileName, lineNumber), lineNumber});
    }
    return entries;
}

// There is no header and no entry count: a reader goes on until the bytes end, and an empty list
// gives an empty page. The line numbers are not written.
std::string EncodePage(const std::vector<TPageEntry>& entries) {
    std::string out;
    for (const TPageEntry& entry : entries) {
        AppendText(out, entry.Key);
        AppendText(out, entry.Value);
    }
    return out;
}

} // namespace Tools
