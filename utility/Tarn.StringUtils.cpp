/*
 * Strips punctuation and measures how far apart two texts are. StringDistance and StringSimilarity
 * convert UTF-8 to UTF-16 and pass the result to Distance, so lengths and edits count UTF-16
 * units, not bytes.
 */
#include "utility/Tarn.StringUtils.h"

#include "platform/rtl/Utf16.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace Tarn {

namespace {

bool IsAsciiPunctuation(unsigned char c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

int Distance(std::u16string_view a, std::u16string_view b) {
    std::u16string_view s = a, t = b;
    // With t as the shorter text the row stays small, and testing t alone is enough to guard both
    // views while trimming.
    if (t.size() > s.size())
        std::swap(s, t);
    while (!t.empty() && s.front() == t.front()) {
        s.remove_prefix(1);
        t.remove_prefix(1);
    }
    while (!t.empty() && s.back() == t.back()) {
        s.remove_suffix(1);
        t.remove_suffix(1);
    }
    // Whatever is left of s is pure insertion: "abcd" and "abd" trim to "c" and nothing, which
    // gives 1.
    if (t.empty())
        return static_cast<int>(s.size());
    const size_t m = t.size(), n = s.size();
    std::vector<int> row(m + 1);
    std::iota(row.begin(), row.end(), 0);
    for (size_t i = 1; i <= n; ++i) {
        const char16_t sc = s[i - 1];
        // One row serves the whole table: prev holds the diagonal cell, cur the left one, and
        // row[j] still the one above. For "ab" and "ba" the row goes from 0 1 2 to 0 1 1, and the
        // swap test then keeps the last cell at 1.
        int prev = static_cast<int>(i) - 1;
        int cur = static_cast<int>(i);
        for (size_t j = 1; j <= m; ++j) {
            const char16_t tc = t[j - 1];
            // Equal characters, or the two form a swapped pair with the previous ones.
            if (sc == tc || (i > 1 && j > 1 && sc == t[j - 2] && tc == s[i - 2]))
                cur = prev;
            else
                cur = 1 + std::min({cur, prev, row[j]});
            prev = row[j];
            row[j] = cur;
        }
    }
    return row[m];
}

std::u16string AsciiLower(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

} // namespace

std::string RemoveSymbols(std::string_view Text) {
    // Punctuation is ASCII, and ASCII bytes never occur inside a multi-byte UTF-8 sequence.
    std::string result;
    result.reserve(Text.size());
    for (char c : Text)
        if (!IsAsciiPunctuation(static_cast<unsigned char>(c)))
            result.push_back(c);
    return result;
}

int StringDistance(std::string_view A, std::string_view B) {
    return Distance(rtl::Utf8ToUtf16(A), rtl::Utf8ToUtf16(B));
}

double StringSimilarity(std::string_view A, std::string_view B, bool IgnoreCase) {
    std::u16string a = rtl::Utf8ToUtf16(A), b = rtl::Utf8ToUtf16(B);
    const size_t longer = std::max(a.size(), b.size());
    // This also prevents a division by zero below.
    if (longer == 0)
        return 1.0;
    if (IgnoreCase) {
        a = AsciiLower(std::move(a));
        b = AsciiLower(std::move(b));
    }
    // "Cat" and "cut" differ in 1 of 3 units when case is ignored, about 0.67, and in 2 otherwise,
    // about 0.33.
    return 1.0 - static_cast<double>(Distance(a, b)) / static_cast<double>(longer);
}

} // namespace Tarn
