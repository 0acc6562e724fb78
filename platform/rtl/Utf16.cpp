/*
 * Converts between UTF-8 and UTF-16 and offers 1-based editing of UTF-16 text. DecodeOne is the
 * single UTF-8 decoder: conversion, length counting and the well-formedness test step through the
 * text with it, so they agree on what is malformed. AppendCodePoint is its counterpart for output.
 * The editing helpers share no state and shift their index to 0-based only at the string call.
 */
#include "platform/rtl/Utf16.h"

namespace rtl {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// Needs i < text.size(). The lead byte gives the count of continuation bytes and its payload bits;
// each continuation adds six more. E2 82 AC starts with 2, becomes 0x82, then 0x20AC, and i moves
// by 3.
char32_t DecodeOne(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra;
    char32_t cp;
    char32_t minimum;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return Replacement;
    }
    // The last byte needed is at i + extra, so a sequence cut off by the end of the text is
    // malformed.
    if (i + extra >= text.size()) {
        ++i;
        return Replacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return Replacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms, such as C0 80, which yields 0 where two bytes must give at least
    // 0x80, and values past the Unicode range, such as F4 90 80 80 (0x110000).
    if (cp < minimum || cp > 0x10FFFF) {
        ++i;
        return Replacement;
    }
    i += extra + 1;
    return cp;
}

} // namespace

char32_t DecodeUtf8(std::string_view text, size_t& i) {
    return DecodeOne(text, i);
}

bool IsWellFormedUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t start = i;
        // Malformed input moves i by one byte only, which tells it from an encoded U+FFFD.
        if (DecodeOne(text, i) == 0xFFFD && i - start != 3) // a real U+FFFD takes three bytes
            return false;
    }
    return true;
}

void AppendCodePoint(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input: a unit takes at least one byte, and a surrogate pair comes from four.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = DecodeOne(text, i);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction; its upper bits 0x3D give D83D and its
            // low ten bits 0x200 give DE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        // Only a high surrogate directly followed by a low one is joined; other surrogates go out
        // singly.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            AppendCodePoint(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendCodePoint(out, u);
        }
    }
    return out;
}

size_t Utf16Length(std::string_view text) {
    size_t units = 0;
    size_t i = 0;
    while (i < text.size())
        units += DecodeOne(text, i) >= 0x10000 ? 2 : 1;
    return units;
}

std::u16string Copy(std::u16string_view text, int index, int count) {
    if (index < 1)
        index = 1;
    const int length = static_cast<int>(text.size());
    if (index > length || count <= 0)
        return {};
    // Comparing with the remaining length avoids overflow in index + count. With length 5 and
    // index 4, a count of 10 becomes 2.
    if (count > length - index + 1)
        count = length - index + 1;
    return std::u16string(text.substr(index - 1, count));
}

int Pos(std::u16string_view sub, std::u16string_view text, int offset) {
    if (sub.empty() || offset < 1 || offset > static_cast<int>(text.size()))
        return 0;
    // The result counts from the start of text, not from offset: "b" in "abcb" from offset 3 gives
    // 4.
    const size_t at = text.find(sub, offset - 1);
    return at == std::u16string_view::npos ? 0 : static_cast<int>(at) + 1;
}

void Delete(std::u16string& text, int index, int count) {
    const int length = static_cast<int>(text.size());
    // Unlike Copy, an index below 1 deletes nothing instead of being raised to 1.
    if (index < 1 || index > length || count <= 0)
        return;
    if (count > length - index + 1)
        count = length - index + 1;
    text.erase(index - 1, count);
}

void Insert(std::u16string_view sub, std::u16string& text, int index) {
    if (index < 1)
        index = 1;
    // Index length + 1 appends; larger values are treated the same.
    if (index > static_cast<int>(text.size()) + 1)
        index = static_cast<int>(text.size()) + 1;
    text.insert(index - 1, sub);
}

} // namespace rtl
