#pragma once
// UTF-8 <-> UTF-16 conversion and the 1-based UTF-16 string helpers the run-time library offers.
// Strings are UTF-8 everywhere; code that counts UTF-16 code units converts at that place.
// Lone surrogates survive a round trip (they are kept as three-byte sequences in UTF-8);
// malformed UTF-8 decodes to U+FFFD.

#include <string>
#include <string_view>

namespace rtl {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Number of UTF-16 code units of a UTF-8 text.
size_t Utf16Length(std::string_view text);

// 1-based helpers on UTF-16 text with the run-time library's clamping rules:
// Copy returns what exists of [index, index + count); Pos returns 0 when not found.
std::u16string Copy(std::u16string_view text, int index, int count);
int Pos(std::u16string_view sub, std::u16string_view text, int offset = 1);
void Delete(std::u16string& text, int index, int count);
void Insert(std::u16string_view sub, std::u16string& text, int index);

// Decodes the code point at text[i] and moves i past it; malformed input gives U+FFFD and moves
// one byte. Surrogates encoded in three bytes come back as themselves.
char32_t DecodeUtf8(std::string_view text, size_t& i);

// Whether the text decodes without a replacement: no byte of it would become U+FFFD.
bool IsWellFormedUtf8(std::string_view text);

// Appends the UTF-8 encoding of one code point (surrogates included).
void AppendCodePoint(std::string& out, char32_t codePoint);

} // namespace rtl
