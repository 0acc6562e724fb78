#pragma once
// Small shared types and helpers of the utility library: picture placement (the options record and
// the layout routine that the drawing routines and the design system use) and padded numbers.

#include "platform/vcl/graphics/Graphics.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace Tarn {

enum class TLayout : uint8_t { Beginning, Center, Ending };

enum class TDrawSizeMode : uint8_t { Natural, Stretch, Cover, Contain, ScaleImage, ScaleArea };

enum class TTileOverflow : uint8_t { Horizontal, Vertical };

// A set of TTileOverflow, one bit per value.
class TTileOverflows {
public:
    constexpr TTileOverflows() = default;
    constexpr TTileOverflows(std::initializer_list<TTileOverflow> values) {
        for (TTileOverflow v : values)
            FBits |= uint8_t(1u << unsigned(v));
    }
    constexpr bool Contains(TTileOverflow v) const { return FBits & (1u << unsigned(v)); }
    constexpr uint8_t Bits() const { return FBits; }
    friend constexpr bool operator==(TTileOverflows, TTileOverflows) = default;

private:
    uint8_t FBits = 0;
};

struct TDrawOptions {
    TLayout HorizontalAlign = TLayout::Beginning;
    TLayout VerticalAlign = TLayout::Beginning;
    vcl::TPointF CenterDivisor{2, 2};
    vcl::TPointF Scale{1, 1};
    TDrawSizeMode SizeMode = TDrawSizeMode::Natural;
    bool Tile = false;
    TTileOverflows TileOverflow{TTileOverflow::Horizontal, TTileOverflow::Vertical};
    int32_t TileSpacing = 0;
    int32_t Margin = 0;
    int32_t Inset = 0;
};

TDrawOptions DefaultDrawOptions();

// The rectangles a picture of imageSize occupies in rect under options: one, or the tiles in
// row-major order. Empty for an empty image, an inverted area, a tile step of zero or less, and a
// centring divisor of 0.
std::vector<vcl::TRect> CalculateDrawRects(vcl::TSize imageSize, vcl::TRect rect,
                                           const TDrawOptions& options);

// The decimal digits of |Value| with leading zeros up to Width digits, then "-" in front of a
// negative value (the sign does not count toward Width): (-5, 3) gives "-005".
std::string IntToStrPadded(int Value, int Width);

} // namespace Tarn
