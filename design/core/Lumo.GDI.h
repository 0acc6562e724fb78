#pragma once
// Antialiased GDI+ shapes with alpha (filled rectangle, rectangle, rounded rectangle, ellipse) and
// high-quality bitmap drawing with an opacity. A shape is drawn either straight onto the canvas or
// through a transparent work bitmap that is then blended onto it with per-pixel alpha.

#include "design/core/Lumo.Types.h"

namespace vcl {
class TBitmap;
class TCanvas;
} // namespace vcl

namespace Lumo {

// Brush and Pen belong to the caller; either may be absent (nullptr). With ThroughWorkBitmap the
// shape is drawn on a transparent 32-bit premultiplied bitmap, padded by the pen's whole width on
// every side, which is then blended onto the canvas; otherwise it is drawn on the canvas directly.
// Both raise the canvas's change notification. System colours are not resolved.
void GDIFillRect(vcl::TCanvas& Canvas, const vcl::TRect& Rect, TColor Color, uint8_t Alpha,
                 bool ThroughWorkBitmap);
void GDIRectangle(vcl::TCanvas& Canvas, const vcl::TRect& Rect, const vcl::TGPSolidBrush* Brush,
                  const vcl::TGPPen* Pen, bool ThroughWorkBitmap);
// A corner with a diameter of 0 (or less) stays square.
void GDIRoundRect(vcl::TCanvas& Canvas, const FXRoundRect& RoundRect, const vcl::TGPSolidBrush* Brush,
                  const vcl::TGPPen* Pen, bool ThroughWorkBitmap);
void GDIEllipse(vcl::TCanvas& Canvas, const vcl::TRect& Rect, const vcl::TGPSolidBrush* Brush,
                const vcl::TGPPen* Pen, bool ThroughWorkBitmap);

// The rounded-rectangle outline: four corner arcs, closed, alternate fill mode.
vcl::TGPGraphicsPath RoundRectPath(const FXRoundRect& RoundRect);

// Draws the whole bitmap stretched into Rect on DC with GDI+: high-quality or high-quality bilinear
// interpolation, half-pixel offset, Opacity on top of the bitmap's own alpha. WrapEdges mirrors the
// image beyond its edges while sampling, so that scaled edges take their neighbours' colours instead
// of fading out. Nothing for an empty bitmap. A 32-bit bitmap's fourth byte counts as its alpha
// format says (ignored: opaque); a bitmap with a colour key (Transparent, without alpha) leaves that
// colour out. The one picture drawing with an opacity through GDI+: the installer's
// DrawBitmapGdiPlus is this too.
void DrawBitmapHighQuality(vcl::TCanvas& DC, const vcl::TRect& Rect, const vcl::TBitmap& Bitmap,
                           uint8_t Opacity, bool HighQuality, bool WrapEdges);

} // namespace Lumo
