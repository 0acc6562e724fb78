/*
 * Percent-encodes text byte by byte, so a multi-byte UTF-8 character becomes several escapes.
 */
#include "platform/net/URI.h"

namespace net {

std::string TIdURI::ParamsEncode(std::string_view text) {
    static const char Digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Unsigned, because a negative char would give a negative index into Digits.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            // High half first: byte 0xE9 gives digits 14 and 9, written as %E9.
            out += Digits[byte >> 4];
            out += Digits[byte & 0xF];
        }
    }
    return out;
}

} // namespace net
