/*
 * Reads the lexical pieces of JSON text: trimmed views, words, numbers and string escapes.
 * UnescapeJSONString checks the quotes and hands the inner text to UnescapeInner, which copies
 * plain stretches whole and decodes each escape through SimpleEscape or HexUnit and
 * AppendEscapedUnit. TryNumber tries a 32-bit integer first and then a double. The helpers report
 * a mismatch by their return value, while the unescaping functions throw. Nothing is kept between
 * calls.
 */
#include "utility/Tarn.JSON.Syntax.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Utf16.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace Tarn {

namespace JsonDetail {

const char* const InvalidJson = "Invalid Json format provided.";

// The result is a view into the caller's characters, so it lives no longer than they do. Text made
// only of whitespace gives an empty view.
std::string_view TrimWs(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsWs(text[begin]))
        ++begin;
    while (end > begin && IsWs(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The text between a string's quotes, with the escapes decoded.
void UnescapeInner(std::string_view inner, std::string& out) {
    const size_t n = inner.size();
    // run marks the first byte not yet copied to out. Each escape first flushes the bytes from run
    // to i, then sets run just past itself, so plain text is appended in blocks.
    size_t i = 0, run = 0;
    while (i < n) {
        if (inner[i] != '\\') {
            ++i;
            continue;
        }
        out.append(inner.data() + run, i - run);
        // A backslash as the last inner character has nothing to escape. The literal "\" ends up
        // here, since its closing quote was already cut off.
        if (i + 1 >= n)
            throw rtl::Exception("Invalid escape sequence in JSON string");
        const char e = inner[i + 1];
        i += 2;
        // Zero means the letter is no one-letter escape, which leaves u and the unknown letters to
        // the switch.
        if (const char simple = SimpleEscape(e)) {
            out += simple;
            run = i;
            continue;
        }
        switch (e) {
        case 'u': {
            const int unit = HexUnit(inner, i);
            if (unit < 0) {
                // Characters are UTF-16 code units: fewer than four left is the incomplete case.
                if (rtl::Utf16Length(inner.substr(i, 16)) < 4)
                    throw rtl::Exception("Incomplete \\u escape in JSON string");
                throw rtl::Exception("Invalid \\uXXXX escape in JSON string");
            }
            // i has to pass the four digits before the call, because AppendEscapedUnit looks for a
            // low surrogate's escape at that very place and moves i again if it joins one.
            i += 4;
            AppendEscapedUnit(out, static_cast<unsigned>(unit), inner, i, n);
            break;
        }
        default: {
            // Decoding from the escaped character moves next past all its bytes, so the message
            // quotes a whole character and not the first byte of a multibyte one.
            size_t next = i - 1;
            rtl::DecodeUtf8(inner, next);
            throw rtl::Exception("Unknown escape sequence: \\" +
                                 std::string(inner.substr(i - 1, next - (i - 1))));
        }
        }
        run = i;
    }
    out.append(inner.data() + run, n - run);
}

} // namespace

char SimpleEscape(char letter) {
    switch (letter) {
    case '"':
    case '/':
    case '\\':
        return letter;
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        return 0;
    }
}

// Fewer than four characters left and a character that is no hex digit both give -1, which no
// valid unit can equal, as units run from 0 to 65535.
int HexUnit(std::string_view text, size_t i) {
    if (i + 4 > text.size())
        return -1;
    int unit = 0;
    for (size_t k = i; k < i + 4; ++k) {
        const int d = HexDigit(text[k]);
        if (d < 0)
            return -1;
        unit = unit * 16 + d;
    }
    return unit;
}

void AppendEscapedUnit(std::string& out, unsigned unit, std::string_view text, size_t& next, size_t limit) {
    // The length test comes first so that text[next] and text[next + 1] are read only when a full
    // six-character escape fits before limit.
    if (unit >= 0xD800 && unit <= 0xDBFF && next + 6 <= limit && text[next] == '\\' &&
        text[next + 1] == 'u') {
        const int low = HexUnit(text, next + 2);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            // Each surrogate carries ten bits. For D83D and DE00 this is 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600.
            rtl::AppendCodePoint(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            next += 6;
            return;
        }
    }
    // A unit without a matching partner is appended by itself and next stays put, so the caller
    // reads whatever follows as ordinary text or as its own escape.
    rtl::AppendCodePoint(out, unit);
}

bool EqualsNoCase(std::string_view text, std::string_view word) {
    return text.size() == word.size() && rtl::SameText(text, word);
}

bool TryNumber(std::string_view t, IJValue& out) {
    const size_t n = t.size();
    size_t i = 0;
    bool negative = false;
    if (n > 0 && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        i = 1;
    }
    const size_t digitsStart = i;
    while (i < n && IsDigit(t[i]))
        ++i;
    if (i == n && i > digitsStart) {
        // Leading zeros don't count towards the length, but the last digit is kept, so 007 gives 7
        // and 000 gives 0.
        size_t first = digitsStart;
        while (first + 1 < n && t[first] == '0')
            ++first;
        // Ten digits fit an int64_t without overflow, and anything longer is outside 32 bits.
        // 2147483648 passes this test, fails the range test below and becomes a float, while
        // -2147483648 stays an integer.
        if (n - first <= 10) {
            int64_t value = 0;
            for (size_t k = first; k < n; ++k)
                value = value * 10 + (t[k] - '0');
            if (negative)
                value = -value;
            if (value >= INT32_MIN && value <= INT32_MAX) {
                out = std::make_shared<TJInteger>(value);
                return true;
            }
        }
    }
    // The text is scanned again from its first digit, now checking the full number form. The digit
    // counts gathered on the way matter only if the conversion reports a range error.
    i = digitsStart;
    size_t intDigits = 0, mantissaDigits = 0, leadingFractionZeros = 0;
    bool nonZeroSeen = false;
    while (i < n && IsDigit(t[i])) {
        if (t[i] != '0' || nonZeroSeen) {
            nonZeroSeen = true;
            ++intDigits;
        }
        ++i, ++mantissaDigits;
    }
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && IsDigit(t[i])) {
            if (t[i] != '0')
                nonZeroSeen = true;
            else if (!nonZeroSeen)
                ++leadingFractionZeros;
            ++i, ++mantissaDigits;
        }
    }
    // Digits may stand on either side of the point, so 5. and .5 pass, but a lone point or sign
    // does not. This also keeps words such as inf and nan from reaching from_chars, which would
    // accept them.
    if (mantissaDigits == 0)
        return false;
    int64_t exponent = 0;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            negativeExponent = t[i++] == '-';
        const size_t expStart = i;
        while (i < n && IsDigit(t[i])) {
            // The cap stops a long run of exponent digits from overflowing, and is still far
            // beyond the range of a double.
            exponent = std::min<int64_t>(exponent * 10 + (t[i] - '0'), 1000000000);
            ++i;
        }
        if (i == expStart)
            return false;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != n)
        return false;
    double value = 0;
    // from_chars takes no plus sign, so conversion starts after the sign, which is applied at the
    // end.
    const auto [ptr, ec] = std::from_chars(t.data() + digitsStart, t.data() + n, value);
    if (ec == std::errc::result_out_of_range) {
        // Too small gives zero; too large has no value.
        const int64_t magnitude =
            (intDigits > 0 ? static_cast<int64_t>(intDigits) : -static_cast<int64_t>(leadingFractionZeros)) +
            exponent;
        // The same error code covers both directions, so the decimal magnitude tells them apart:
        // 1e400 gives 1 + 400 = 401 and is refused, 0.001e-400 gives -2 - 400 = -402 and becomes
        // zero.
        if (magnitude > 0)
            return false;
        value = 0;
    } else if (ec != std::errc() || ptr != t.data() + n || !std::isfinite(value)) {
        return false;
    }
    out = std::make_shared<TJFloat>(negative ? -value : value);
    return true;
}

} // namespace JsonDetail

std::string UnescapeJSONString(std::string_view quoted) {
    // The size test also refuses a single quote character, which would otherwise count as both the
    // opening and the closing one.
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        throw rtl::Exception("Invalid JSON string literal");
    std::string out;
    out.reserve(quoted.size() - 2);
    JsonDetail::UnescapeInner(quoted.substr(1, quoted.size() - 2), out);
    return out;
}

} // namespace Tarn
