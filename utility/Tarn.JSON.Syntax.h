#pragma once
// The pieces of JSON text that both parsers read alike: whitespace, escapes, numbers and words.

#include "utility/Tarn.JSON.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Tarn::JsonDetail {

extern const char* const InvalidJson; // "Invalid Json format provided."

// Whitespace is every character up to U+0020.
inline bool IsWs(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view TrimWs(std::string_view text);
// The character of a one-letter escape ("\n" gives a line feed), or 0 for any other letter.
char SimpleEscape(char letter);
// Four hexadecimal digits at text[i], or -1.
int HexUnit(std::string_view text, size_t i);
// Appends a code unit decoded from an escape; a high surrogate followed at once by a low one (at
// text[next], before limit) is joined into one code point and next moves past it.
void AppendEscapedUnit(std::string& out, unsigned unit, std::string_view text, size_t& next, size_t limit);
// "true", "false" and "null" are read ignoring the case of ASCII letters.
bool EqualsNoCase(std::string_view text, std::string_view word);
// A signed decimal integer in the 32-bit range gives an integer; another decimal number with "."
// (optional sign, digits with an optional fraction and exponent) a float. False for anything else.
bool TryNumber(std::string_view text, IJValue& out);

} // namespace Tarn::JsonDetail
