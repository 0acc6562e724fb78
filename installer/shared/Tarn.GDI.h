#pragma once
// The installer's bitmap drawing through the antialiased GDI+ layer: with an opacity, a choice of
// interpolation and, for tiling, mirrored edges.

#include "platform/vcl/graphics/Graphics.h"

#include <cstdint>

namespace vcl {
class TBitmap;
class TCanvas;
class TGraphic;
} // namespace vcl

namespace Tarn {

// Draws the whole bitmap stretched into rect on dc (the canvas is the device context). Bilinear
// interpolation of high quality, or the high-quality mode with altInterpolation. Opacity below 255
// scales the bitmap's alpha; tile mirrors the image at its edges instead of clamping them. The
// bitmap's alpha format and colour-key transparency count. An empty bitmap draws nothing; a rect of
// negative width or height mirrors the picture. The design system's DrawBitmapHighQuality draws it;
// nothing without a canvas.
void DrawBitmapGdiPlus(vcl::TCanvas* dc, const vcl::TRect& rect, const vcl::TBitmap& bitmap, uint8_t opacity,
                       bool altInterpolation, bool tile);
// DrawBitmapGdiPlus on the canvas, then the canvas's change notification.
void CanvasDrawBitmapGdiPlus(vcl::TCanvas& canvas, const vcl::TRect& rect, const vcl::TBitmap& bitmap,
                             uint8_t opacity, bool altInterpolation);
// A bitmap goes straight to CanvasDrawBitmapGdiPlus; another graphic is copied into a temporary
// bitmap with its alpha (and its transparency) first. No graphic or an empty one draws nothing.
void CanvasDrawGraphicGdiPlus(vcl::TCanvas& canvas, const vcl::TRect& rect, const vcl::TGraphic* graphic,
                              uint8_t opacity, bool altInterpolation);

} // namespace Tarn
