/*
 * Puts shorter calls in front of the drawing routines of the design system and the utility
 * library, and prepares bitmaps and timers. The shape helpers pass their arguments on with a last
 * argument of true, which selects the work bitmap; no state is kept between calls.
 */
#include "design/core/Lumo.VarHelpers.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "utility/Tarn.GDI.h"

#include <algorithm>
#include <cstring>

namespace Lumo {

using namespace vcl;

void SetupAlphaBitmap(TBitmap& Bitmap, int W, int H) {
    W = std::max(W, 0);
    H = std::max(H, 0);
    Bitmap.SetPixelFormat(pf32bit);
    Bitmap.SetAlphaFormat(afPremultiplied);
    Bitmap.SetSize(W, H);
    // The rows exist only after SetSize, and with no width there is no row to clear.
    for (int y = 0; y < H && W > 0; ++y)
        std::memset(Bitmap.ScanLine(y), 0, size_t(Bitmap.RowBytes()));
    // The rows were written directly, so the bitmap is told of the change afterwards.
    Bitmap.Modified();
}

void GDIFillRect(TCanvas& Canvas, const TRect& Rect, TColor Color, uint8_t Alpha) {
    GDIFillRect(Canvas, Rect, Color, Alpha, true);
}

void GDIRectangle(TCanvas& Canvas, const TRect& Rect, const TGPSolidBrush* Brush, const TGPPen* Pen) {
    GDIRectangle(Canvas, Rect, Brush, Pen, true);
}

void GDIRoundRect(TCanvas& Canvas, const FXRoundRect& RoundRect, const TGPSolidBrush* Brush,
                  const TGPPen* Pen) {
    GDIRoundRect(Canvas, RoundRect, Brush, Pen, true);
}

void GDIEllipse(TCanvas& Canvas, const TRect& Rect, const TGPSolidBrush* Brush, const TGPPen* Pen) {
    GDIEllipse(Canvas, Rect, Brush, Pen, true);
}

void DrawHighQuality(TCanvas& Canvas, const TRect& Rect, const TBitmap& Bitmap, uint8_t Opacity,
                     bool HighQuality) {
    DrawBitmapHighQuality(Canvas, Rect, Bitmap, Opacity, HighQuality, false);
}

// The utility library converts PNG images and draws with an opacity exactly so.
void AlphaBitmapFromPng(TBitmap& Bitmap, const TPngImage* Png, bool Premultiplied) {
    Tarn::AssignPngWithAlpha(Bitmap, Png, Premultiplied);
}

void DrawGraphicTranslucent(TCanvas& Canvas, const TRect& Rect, const TGraphic* Graphic, uint8_t Opacity) {
    Tarn::DrawGraphicOpacity(Canvas, Rect, Graphic, Opacity);
}

// A timer that was disabled before the call is running after it.
void RestartTimer(TTimer& Timer) {
    Timer.SetEnabled(false);
    Timer.SetEnabled(true);
}

} // namespace Lumo
