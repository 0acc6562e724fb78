#pragma once
// Screen colours (0xRRGGBB) as the tests of see-through windows over a lime window compare them.

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace overlay_test {

constexpr uint32_t Lime = 0x00FF00, Red = 0xFF0000, Black = 0x000000;

// Each channel of a within tolerance of b.
inline bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// colour at the given opacity over the lime window below.
inline uint32_t OverLime(uint32_t colour, double opacity) {
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double c = (colour >> shift) & 0xFF, below = (Lime >> shift) & 0xFF;
        result |= uint32_t(c * opacity + below * (1 - opacity) + 0.5) << shift;
    }
    return result;
}

inline std::string Hex(uint32_t rgb) {
    std::ostringstream text;
    text << std::hex << rgb;
    return text.str();
}

} // namespace overlay_test
