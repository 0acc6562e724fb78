/*
 * Converts booleans to and from text, counts and finds substrings, splits text, searches arrays
 * and compares numbers. The substring functions first bring both texts into UTF-16 through
 * Prepared, so their positions are code units and not bytes. Splitting works directly on the
 * bytes.
 */
#include "installer/shared/Tarn.StringUtils.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Utf16.h"

#include <algorithm>

namespace Tarn {

namespace {

// Lower-cases before converting, so with IgnoreCaseFlag positions refer to the lower-cased text.
std::u16string Prepared(const std::string& text, int flags) {
    return rtl::Utf8ToUtf16((flags & IgnoreCaseFlag) ? rtl::AnsiLowerCase(text) : text);
}

} // namespace

// Everything except "0" and "false" in any case is true, including empty text and "no".
bool StringToBoolean(const std::string& text) {
    return !(rtl::LowerCase(text) == "false" || text == "0");
}

std::string BooleanToString(bool value) {
    return value ? "true" : "false";
}

int CountOccurrences(const std::string& subText, const std::string& text, int flags) {
    const std::u16string sub = Prepared(subText, flags), in = Prepared(text, flags);
    if (sub.empty())
        return 0;
    int count = 0;
    // Advances by one unit, not by the length of the match, so overlaps count: "aa" occurs 3 times
    // in "aaaa".
    for (size_t at = in.find(sub); at != std::u16string::npos; at = in.find(sub, at + 1))
        ++count;
    return count;
}

// The offset is the number of units to skip, while the result is 1-based and 0 means not found.
// The second "a" in "banana" after offset 2 is at index 5, so the result is 6.
int FindNthOccurrence(const std::string& subText, const std::string& text, int count, int offset, int flags) {
    const std::u16string sub = Prepared(subText, flags), in = Prepared(text, flags);
    if (count <= 0 || sub.empty() || offset < 0)
        return 0;
    size_t at = static_cast<size_t>(offset);
    for (int found = 0; at <= in.size(); ++at) {
        at = in.find(sub, at);
        if (at == std::u16string::npos)
            return 0;
        if (++found == count)
            return static_cast<int>(at) + 1;
    }
    return 0;
}

std::vector<std::string> SplitText(const std::string& text, char delimiter) {
    std::vector<std::string> parts;
    // Empty text gives no parts at all, whereas "a," gives "a" and an empty part.
    if (text.empty())
        return parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(delimiter, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

int IndexOfString(const std::vector<std::string>& strings, const std::string& value) {
    const auto it = std::find(strings.begin(), strings.end(), value);
    return it == strings.end() ? -1 : static_cast<int>(it - strings.begin());
}

int IndexOfChar(const std::vector<char32_t>& chars, char32_t value) {
    const auto it = std::find(chars.begin(), chars.end(), value);
    return it == chars.end() ? -1 : static_cast<int>(it - chars.begin());
}

int CompareFloat(double a, double b) {
    if (a == b)
        return 0;
    return a > b ? 1 : -1; // also -1 when either is not a number
}

int CompareFloat(int64_t a, int64_t b) {
    return CompareFloat(static_cast<double>(a), static_cast<double>(b));
}

} // namespace Tarn
