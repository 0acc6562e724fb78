#pragma once
// Helpers on the platform's canvas, bitmap and timer: the transparent alpha bitmap, the antialiased
// shapes drawn through a work bitmap, high-quality bitmap drawing with an opacity, PNG images as
// 32-bit alpha bitmaps, translucent drawing of any graphic and restarting a timer. Each takes the
// object it works on as its first parameter.

#include "design/core/Lumo.GDI.h"

namespace vcl {
class TGraphic;
class TPngImage;
class TTimer;
} // namespace vcl

namespace Lumo {

// Bitmap: 32 bit, premultiplied alpha, W x H (negative sizes count as 0), every byte 0.
void SetupAlphaBitmap(vcl::TBitmap& Bitmap, int W, int H);

// Canvas: the shapes of Lumo.GDI, always through a work bitmap.
void GDIFillRect(vcl::TCanvas& Canvas, const vcl::TRect& Rect, TColor Color, uint8_t Alpha);
void GDIRectangle(vcl::TCanvas& Canvas, const vcl::TRect& Rect, const vcl::TGPSolidBrush* Brush,
                  const vcl::TGPPen* Pen);
void GDIRoundRect(vcl::TCanvas& Canvas, const FXRoundRect& RoundRect, const vcl::TGPSolidBrush* Brush,
                  const vcl::TGPPen* Pen);
void GDIEllipse(vcl::TCanvas& Canvas, const vcl::TRect& Rect, const vcl::TGPSolidBrush* Brush,
                const vcl::TGPPen* Pen);

// Canvas: DrawBitmapHighQuality on the canvas without edge wrapping.
void DrawHighQuality(vcl::TCanvas& Canvas, const vcl::TRect& Rect, const vcl::TBitmap& Bitmap,
                     uint8_t Opacity = 255, bool HighQuality = false);

// Bitmap: a 32-bit copy of a PNG with partial transparency and 8-bit samples, its alpha straight or
// premultiplied; other PNGs by the platform's plain conversion; no PNG or an empty one gives 0 x 0.
void AlphaBitmapFromPng(vcl::TBitmap& Bitmap, const vcl::TPngImage* Png, bool Premultiplied);

// Canvas: the graphic stretched into Rect with Opacity on top of its own alpha; nothing without a
// graphic. PNG images keep their partial transparency.
void DrawGraphicTranslucent(vcl::TCanvas& Canvas, const vcl::TRect& Rect, const vcl::TGraphic* Graphic,
                            uint8_t Opacity);

// Timer: disables and enables it again, so that its interval starts anew.
void RestartTimer(vcl::TTimer& Timer);

} // namespace Lumo
