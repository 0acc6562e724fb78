/*
 * Turns any TColor into plain colour bytes, looking system colours up in a fixed table whose order
 * must match the indices of the cl constants.
 */
#include "platform/vcl/graphics/Graphics.h"

namespace vcl {

namespace {
// The light desktop palette that system colours resolve to (index = low byte of the colour).
constexpr TColor SystemPalette[] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
    RGB(240, 240, 240),
};
} // namespace

TColor ColorToRGB(TColor color) {
    // Tested by value first: masking clNone like an ordinary colour would give white.
    if (color == clNone || color == clDefault)
        return clBlack;
    // The top bit of a system colour makes it negative. For clWindow, $80000005, the low byte 5
    // selects white; an index past the table gives black.
    if (color < 0) {
        const unsigned index = unsigned(color) & 0xFF;
        if (index < sizeof(SystemPalette) / sizeof(SystemPalette[0]))
            return SystemPalette[index];
        return clBlack;
    }
    return color & 0xFFFFFF;
}

} // namespace vcl
