/*
 * Helpers that build, split and cut UTF-8 strings without shared state of their own. Those that
 * work with positions or pick random characters convert to UTF-16 and back, because they index by
 * code unit; splitting searches the bytes directly, and removal goes by code point.
 */
#include "design/core/Lumo.StringUtils.h"

#include "platform/rtl/Random.h"
#include "platform/rtl/Utf16.h"

#include <algorithm>

namespace Lumo {

std::string RandomString(int length, const std::string& chars) {
    const std::u16string pool = rtl::Utf8ToUtf16(chars);
    std::u16string result;
    // An empty pool has nothing to draw from, so the result is empty whatever the length.
    if (pool.empty())
        return "";
    rtl::Randomize(); // seeds the process's generator the first time only
    for (int i = 0; i < length; ++i)
        result += pool[rtl::Random(static_cast<int32_t>(pool.size()))];
    return rtl::Utf16ToUtf8(result);
}

std::string RandomFromClasses(int length, const TCharClasses& classes) {
    static const char* const sets[] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz",
                                       "0123456789", "+-_!@#$%^&*/"};
    std::string chars;
    // The loop runs over the kinds, not over classes, so a class listed twice does not make its
    // characters likelier. The order of sets has to match the values of TCharClass, which index
    // it.
    for (TCharClass kind :
         {TCharClass::Uppercase, TCharClass::Lowercase, TCharClass::Digits, TCharClass::Symbols})
        if (std::find(classes.begin(), classes.end(), kind) != classes.end())
            chars += sets[static_cast<int>(kind)];
    return RandomString(length, chars);
}

std::vector<std::string> SplitAtDelimiters(const std::string& text,
                                           const std::vector<std::string>& delimiters) {
    std::vector<std::string> result;
    std::string rest = text;
    for (;;) {
        size_t best = std::string::npos, bestLength = 0;
        for (const std::string& delimiter : delimiters) {
            if (delimiter.empty())
                continue;
            const size_t at = rest.find(delimiter);
            // The earliest match wins, and at the same position the delimiter listed first: "a||b"
            // split at "|" and "||" gives "a", "" and "b".
            if (at != std::string::npos && (best == std::string::npos || at < best)) {
                best = at;
                bestLength = delimiter.size();
            }
        }
        if (best == std::string::npos) {
            // The remainder is added even when empty, so an empty text gives one empty part and a
            // trailing delimiter an empty last part.
            result.push_back(rest);
            return result;
        }
        result.push_back(rest.substr(0, best));
        rest.erase(0, best + bestLength);
    }
}

std::string DeleteRange(const std::string& text, int start, int finish) {
    const std::u16string units = rtl::Utf8ToUtf16(text);
    // Both ends are deleted: "abcdef" from 2 to 4 leaves "a" and "ef".
    return rtl::Utf16ToUtf8(rtl::Copy(units, 1, start - 1) +
                            rtl::Copy(units, finish + 1, static_cast<int>(units.size())));
}

std::string CopyRange(const std::string& text, int start, int finish, bool exclusive) {
    int index = exclusive ? start + 1 : start;
    if (index <= 0)
        index = 1;
    // For 2 to 4 of "abcdef" the inclusive form starts at 2 and copies 4 + 1 - 2 = 3 units, "bcd";
    // the exclusive one starts at 3 and copies 4 - 3 = 1, "c". The count uses the corrected index,
    // so a start below 1 does not lengthen the copy.
    return rtl::Utf16ToUtf8(rtl::Copy(rtl::Utf8ToUtf16(text), index, finish + (exclusive ? 0 : 1) - index));
}

std::string RemoveCharacters(const std::string& text, const std::vector<char32_t>& chars) {
    // By code point, so that characters above U+FFFF are found too; kept ones keep their bytes.
    std::string result;
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        // The decoder moves i past the character, which is what advances the loop.
        const char32_t codePoint = rtl::DecodeUtf8(text, i);
        if (std::find(chars.begin(), chars.end(), codePoint) == chars.end())
            result.append(text, start, i - start);
    }
    return result;
}

} // namespace Lumo
