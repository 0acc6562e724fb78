/*
 * Works out where a picture lands in an area, and formats padded integers. CalculateDrawRects runs
 * in a fixed order: Margin shrinks the area, SizeMode sizes one rectangle at its top-left corner,
 * tiling repeats that rectangle, alignment shifts the whole group, and Inset shrinks each result.
 * Later steps rely on the earlier ones, since alignment needs the far corner that tiling leaves
 * behind. Sizes computed in floating point pass through Trunc or Round, which keep them within
 * int.
 */
#include "utility/Tarn.Types.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace Tarn {

namespace {

// Trunc and Round (halves to even) into the int range.
int Trunc(double v) {
    // NaN is the one value unequal to itself; it becomes 0, because casting it to int is
    // undefined.
    if (!(v == v))
        return 0;
    // Clamping comes before the cast, as converting an out-of-range double is undefined too.
    return v >= double(INT_MAX) ? INT_MAX : v <= double(INT_MIN) ? INT_MIN : int(v);
}
int Round(double v) {
    return Trunc(std::nearbyint(v));
}

void Shrink(vcl::TRect& r, int by) {
    r.Inflate(-by, -by);
}

} // namespace

TDrawOptions DefaultDrawOptions() {
    return TDrawOptions{};
}

std::vector<vcl::TRect> CalculateDrawRects(vcl::TSize imageSize, vcl::TRect rect,
                                           const TDrawOptions& options) {
    vcl::TRect dest = rect;
    // A margin of 10 turns a 100 wide area into 80; a negative margin enlarges it.
    if (options.Margin != 0)
        Shrink(dest, options.Margin);
    const int w = imageSize.cx, h = imageSize.cy;
    // Must precede the size modes, which divide by w and h.
    if (w == 0 || h == 0)
        return {};
    if (dest.Width() < 0 || dest.Height() < 0) // an inverted area holds nothing
        return {};

    vcl::TRect c = dest;
    switch (options.SizeMode) {
    case TDrawSizeMode::Natural:
        c.SetWidth(w);
        c.SetHeight(h);
        break;
    case TDrawSizeMode::Stretch:
        break;
    // Fills the area and lets one side stick out: a 200x100 image in a 100x100 area has fitHeight
    // 50, so the height stays 100 and the width becomes 200.
    case TDrawSizeMode::Cover: {
        const double fitHeight = h * (double(dest.Width()) / w);
        if (dest.Height() > fitHeight)
            c.SetWidth(Trunc(w * (double(dest.Height()) / h)));
        else
            c.SetHeight(Trunc(fitHeight));
        break;
    }
    // The opposite test to Cover, so the image stays inside: 200x100 in 100x100 keeps width 100
    // and gets height 50.
    case TDrawSizeMode::Contain: {
        const double fitHeight = h * (double(dest.Width()) / w);
        if (fitHeight > dest.Height())
            c.SetWidth(Trunc(w * (double(dest.Height()) / h)));
        else
            c.SetHeight(Trunc(fitHeight));
        break;
    }
    case TDrawSizeMode::ScaleImage:
        c.SetWidth(Round(w * double(options.Scale.X)));
        c.SetHeight(Round(h * double(options.Scale.Y)));
        break;
    case TDrawSizeMode::ScaleArea:
        c.SetWidth(Round(dest.Width() * double(options.Scale.X)));
        c.SetHeight(Round(dest.Height() * double(options.Scale.Y)));
        break;
    }

    std::vector<vcl::TRect> result;
    vcl::TPoint far = c.BottomRight();
    if (!options.Tile) {
        result.push_back(c);
    } else {
        const int64_t stepX = int64_t(c.Width()) + options.TileSpacing;
        const int64_t stepY = int64_t(c.Height()) + options.TileSpacing;
        if (stepX <= 0 || stepY <= 0)
            return {};
        // The last tile needs no gap after it, so one spacing is added to the area: width 100 with
        // tiles of 30 and spacing 5 gives 105 / 35 = 3 tiles, where 100 / 35 would give 2.
        const int64_t spanX = int64_t(dest.Width()) + options.TileSpacing;
        const int64_t spanY = int64_t(dest.Height()) + options.TileSpacing;
        int64_t cols = spanX / stepX, rows = spanY / stepY;
        // A remainder means a further tile fits only in part; it is added when overflow is allowed
        // on this axis.
        if (options.TileOverflow.Contains(TTileOverflow::Horizontal) && spanX % stepX > 0)
            ++cols;
        if (options.TileOverflow.Contains(TTileOverflow::Vertical) && spanY % stepY > 0)
            ++rows;
        if (cols <= 0 || rows <= 0)
            return {};
        result.reserve(size_t(cols * rows));
        for (int64_t row = 0; row < rows; ++row)
            for (int64_t col = 0; col < cols; ++col) {
                vcl::TRect tile = c;
                tile.Offset(int(stepX * col), int(stepY * row));
                result.push_back(tile);
            }
        // The far corner of the last tile, without trailing spacing.
        far = {int(c.Left + (cols - 1) * stepX + c.Width()), int(c.Top + (rows - 1) * stepY + c.Height())};
    }

    if (options.HorizontalAlign != TLayout::Beginning || options.VerticalAlign != TLayout::Beginning) {
        int dx = 0, dy = 0;
        if (options.HorizontalAlign == TLayout::Center) {
            if (options.CenterDivisor.X == 0)
                return {};
            // With divisor 2, half the leftover goes in front. Tiles that overflow by 30 give -15,
            // so they stick out equally on both sides.
            dx = Trunc((dest.Right - far.X) / double(options.CenterDivisor.X));
        } else if (options.HorizontalAlign == TLayout::Ending) {
            dx = dest.Right - far.X;
        }
        if (options.VerticalAlign == TLayout::Center) {
            if (options.CenterDivisor.Y == 0)
                return {};
            dy = Trunc((dest.Bottom - far.Y) / double(options.CenterDivisor.Y));
        } else if (options.VerticalAlign == TLayout::Ending) {
            dy = dest.Bottom - far.Y;
        }
        for (vcl::TRect& r : result)
            r.Offset(dx, dy);
    }
    // Comes after alignment, so tile positions and steps stay as computed and only the gaps widen.
    if (options.Inset != 0)
        for (vcl::TRect& r : result)
            Shrink(r, options.Inset);
    return result;
}

std::string IntToStrPadded(int Value, int Width) {
    // The magnitude in 64 bits, so the smallest 32-bit integer has one too.
    const int64_t magnitude = Value < 0 ? -static_cast<int64_t>(Value) : Value;
    std::string digits = std::to_string(magnitude);
    // Longer numbers are never cut: (123, 2) gives "123".
    if (Width > 0 && digits.size() < static_cast<size_t>(Width))
        digits.insert(0, static_cast<size_t>(Width) - digits.size(), '0');
    // Added after padding, so the zeros stand behind the sign.
    if (Value < 0)
        digits.insert(0, 1, '-');
    return digits;
}

} // namespace Tarn
