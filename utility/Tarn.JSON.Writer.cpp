/*
 * Appends JSON text to one malloc-style buffer and produces the quoted, escaped form of strings.
 * String reserves its worst case once through Room, writes through a raw pointer and ends with
 * Commit, which turns that pointer back into a length. A pointer from Room is valid only until the
 * buffer grows again, so no other append may come between the two calls.
 */
#include "utility/Tarn.JSON.Writer.h"

#include "platform/rtl/Utf16.h"

#include <cstdlib>
#include <new>

namespace Tarn {

namespace {

char* PutUnitEscape(char* out, unsigned unit) {
    static const char Hex[] = "0123456789ABCDEF";
    out[0] = '\\';
    out[1] = 'u';
    out[2] = Hex[(unit >> 12) & 15];
    out[3] = Hex[(unit >> 8) & 15];
    out[4] = Hex[(unit >> 4) & 15];
    out[5] = Hex[unit & 15];
    return out + 6;
}

// Characters below U+0080 that are escaped.
constexpr bool NeedsEscape(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\' || c == '/';
}

} // namespace

TJsonWriter::TJsonWriter(bool pretty, int indentation) : Pretty(pretty), Indentation(indentation) {
    Grow(4096);
}

TJsonWriter::~TJsonWriter() {
    std::free(FData);
}

// realloc moves large blocks by remapping pages instead of copying them.
void TJsonWriter::Grow(size_t n) {
    // Doubling keeps the number of reallocations low over many small appends, and the second term
    // covers a single request larger than that. From an empty buffer, Grow(4096) allocates 5120
    // bytes.
    const size_t capacity = std::max(FCapacity * 2, FLength + n + 1024);
    char* data = static_cast<char*>(std::realloc(FData, capacity));
    // The old block is still valid after a failed realloc, and FData still points to it, so the
    // destructor can free it.
    if (!data)
        throw std::bad_alloc();
    FData = data;
    FCapacity = capacity;
}

// Each UTF-16 code unit is escaped or written as it is; at most six bytes per byte of text.
void TJsonWriter::String(std::string_view text) {
    char* out = Room(text.size() * 6 + 2);
    *out++ = '"';
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            if (!NeedsEscape(c)) {
                *out++ = static_cast<char>(c);
                continue;
            }
            *out++ = '\\';
            switch (c) {
            case '\b':
                *out++ = 'b';
                break;
            case '\t':
                *out++ = 't';
                break;
            case '\n':
                *out++ = 'n';
                break;
            case '\f':
                *out++ = 'f';
                break;
            case '\r':
                *out++ = 'r';
                break;
            case '"':
                *out++ = '"';
                break;
            case '\\':
                *out++ = '\\';
                break;
            case '/':
                *out++ = '/';
                break;
            default:
                // The backslash is already written, so the escape starts one byte back and
                // overwrites it.
                out = PutUnitEscape(out - 1, c);
                break;
            }
            continue;
        }
        const size_t start = i;
        const char32_t cp = rtl::DecodeUtf8(text, i);
        if (cp < 0x20AC) {
            out = std::copy(text.data() + start, text.data() + i, out);
        } else if (cp >= 0x10000) {
            // Code points past U+FFFF need two units: U+1F600 leaves 0xF600, whose upper bits give
            // D83D and lower ten bits DE00.
            out = PutUnitEscape(out, 0xD800 + ((cp - 0x10000) >> 10));
            out = PutUnitEscape(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out = PutUnitEscape(out, cp);
        }
    }
    *out++ = '"';
    Commit(out);
}

std::string EscapeJSONString(std::string_view text) {
    TJsonWriter writer(false, 0);
    writer.String(text);
    return writer.Take();
}

std::string Indent(int count) {
    return count > 0 ? std::string(static_cast<size_t>(count), ' ') : std::string();
}

} // namespace Tarn
