#pragma once
// Drawing a picture by draw mode or by placement options, and filling a bitmap with one colour.

#include "utility/Tarn.Types.h"

namespace vcl {
class TBitmap;
class TCanvas;
class TGraphic;
} // namespace vcl

namespace Tarn {

enum class TDrawMode : uint8_t {
    Fill,
    Fit,
    Stretch,
    Center,
    CenterFill,
    Center3Fill,
    CenterFit,
    Normal,
    Tile
};

// Every pixel of a 24-bit bitmap becomes B, G, R; of a 32-bit one B, G, R, A. Other pixel formats
// raise rtl::Exception "Unsupported pixel format." and leave the bitmap unchanged.
void FillBitmapColor(vcl::TBitmap& bitmap, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

TDrawOptions DrawModeToOptions(TDrawMode mode);

void DrawGraphicMode(vcl::TCanvas& canvas, const vcl::TRect& rect, const vcl::TGraphic* graphic,
                     TDrawMode mode, int margin, bool clipToRect, uint8_t opacity);
// Draws the graphic into each rectangle CalculateDrawRects gives; with clipToRect the parts that
// fall outside rect are cut off.
void DrawGraphicOptions(vcl::TCanvas& canvas, const vcl::TRect& rect, const vcl::TGraphic* graphic,
                        const TDrawOptions& options, bool clipToRect, uint8_t opacity);

} // namespace Tarn
