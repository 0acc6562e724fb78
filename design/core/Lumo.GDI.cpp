/*
 * Paints antialiased GDI+ shapes and stretched bitmaps onto a canvas. The shape routines wrap
 * their fill and outline calls in a callback for DrawShape, which picks the surface and passes the
 * rectangle in that surface's coordinates. A callback must therefore draw at the rectangle it
 * receives, not at its caller's. Where there is both a brush and a pen, the fill comes first so
 * that it cannot cover the inner half of the outline. DrawBitmapHighQuality bypasses DrawShape and
 * draws on the given canvas directly.
 */
#include "design/core/Lumo.GDI.h"

#include "design/core/Lumo.VarHelpers.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"

#include <cmath>
#include <functional>

namespace Lumo {

using namespace vcl;

namespace {

using TShapeDraw = std::function<void(TGPGraphics&, const TRect&)>;

// Runs Draw with the shape's rectangle either on the canvas itself or on a transparent work bitmap
// padded by Pad pixels, which is then blended onto the canvas at the padded position.
void DrawShape(TCanvas& Canvas, const TRect& Rect, int Pad, bool ThroughWorkBitmap, const TShapeDraw& Draw) {
    if (!ThroughWorkBitmap) {
        TGPGraphics graphics(Canvas);
        graphics.SetSmoothingMode(SmoothingMode::HighQuality);
        Draw(graphics, Rect);
        Canvas.Changed();
        return;
    }
    TBitmap work;
    // The padding leaves room for the part of an outline that falls outside the rectangle: 100 x
    // 40 with Pad 3 needs a 106 x 46 bitmap.
    SetupAlphaBitmap(work, Rect.Width() + 2 * Pad, Rect.Height() + 2 * Pad);
    if (!work.Empty()) {
        TRect moved = Rect;
        // With Rect at (20, 10) and Pad 3 the offset is (-17, -7), so the shape starts at (3, 3).
        // Drawing the bitmap at (17, 7) below puts it back at (20, 10).
        moved.Offset(Pad - Rect.Left, Pad - Rect.Top);
        TGPGraphics graphics(work.Canvas());
        graphics.SetSmoothingMode(SmoothingMode::HighQuality);
        Draw(graphics, moved);
        Canvas.Draw(Rect.Left - Pad, Rect.Top - Pad, work);
    }
    Canvas.Changed();
}

int PenPad(const TGPPen* Pen) {
    if (!Pen)
        return 0;
    // The width is checked before the cast because converting a float outside int's range is
    // undefined. The cast truncates: 2.5 gives 2, still more than the 1.25 pixels a centred pen
    // reaches outwards.
    const float width = Pen->GetWidth();
    // Widths beyond any real pen (or not a number) get no padding rather than a huge work bitmap.
    return std::isfinite(width) && width > 0 && width < 10000 ? int(width) : 0;
}

TGPRectF ToRectF(const TRect& R) {
    return MakeRect(float(R.Left), float(R.Top), float(R.Width()), float(R.Height()));
}

} // namespace

void GDIFillRect(TCanvas& Canvas, const TRect& Rect, TColor Color, uint8_t Alpha, bool ThroughWorkBitmap) {
    const TGPSolidBrush brush(MakeGPColor(Color, Alpha));
    // No outline, so no padding. Capturing the local brush by reference works because DrawShape
    // runs the callback before it returns.
    DrawShape(Canvas, Rect, 0, ThroughWorkBitmap,
              [&](TGPGraphics& G, const TRect& R) { G.FillRectangle(brush, ToRectF(R)); });
}

void GDIRectangle(TCanvas& Canvas, const TRect& Rect, const TGPSolidBrush* Brush, const TGPPen* Pen,
                  bool ThroughWorkBitmap) {
    DrawShape(Canvas, Rect, PenPad(Pen), ThroughWorkBitmap, [&](TGPGraphics& G, const TRect& R) {
        if (Brush)
            G.FillRectangle(*Brush, ToRectF(R));
        if (Pen)
            G.DrawRectangle(*Pen, ToRectF(R));
    });
}

void GDIRoundRect(TCanvas& Canvas, const FXRoundRect& RoundRect, const TGPSolidBrush* Brush,
                  const TGPPen* Pen, bool ThroughWorkBitmap) {
    DrawShape(Canvas, RoundRect.Rect, PenPad(Pen), ThroughWorkBitmap, [&](TGPGraphics& G, const TRect& R) {
        FXRoundRect moved = RoundRect;
        // The path is built inside the callback because its coordinates depend on the surface; the
        // corner diameters stay as they were.
        moved.Rect = R;
        const TGPGraphicsPath path = RoundRectPath(moved);
        if (Brush)
            G.FillPath(*Brush, path);
        if (Pen)
            G.DrawPath(*Pen, path);
    });
}

void GDIEllipse(TCanvas& Canvas, const TRect& Rect, const TGPSolidBrush* Brush, const TGPPen* Pen,
                bool ThroughWorkBitmap) {
    DrawShape(Canvas, Rect, PenPad(Pen), ThroughWorkBitmap, [&](TGPGraphics& G, const TRect& R) {
        if (Brush)
            G.FillEllipse(*Brush, ToRectF(R));
        if (Pen)
            G.DrawEllipse(*Pen, ToRectF(R));
    });
}

// Goes clockwise from the top left corner. GDI+ joins each arc or point to the previous one with a
// straight line, which supplies the top, right and bottom sides, so the order of the corners
// matters.
TGPGraphicsPath RoundRectPath(const FXRoundRect& RoundRect) {
    TGPGraphicsPath path(FillMode::Alternate);
    const float left = float(RoundRect.Left()), top = float(RoundRect.Top());
    const float right = left + float(RoundRect.Width()), bottom = top + float(RoundRect.Height());
    // A zero diameter would add no point at all; the corner point keeps that corner square.
    const auto corner = [&path](float X, float Y, float D, float ArcX, float ArcY, float Start) {
        if (D > 0)
            path.AddArc(ArcX, ArcY, D, D, Start, 90);
        else
            path.AddLines({{X, Y}});
    };
    const float tl = float(RoundRect.RoundTopLeft), tr = float(RoundRect.RoundTopRight);
    const float br = float(RoundRect.RoundBottomRight), bl = float(RoundRect.RoundBottomLeft);
    corner(left, top, tl, left, top, 180);
    // Angles run clockwise from the right. For a 100 x 40 rectangle at (0, 0) and diameter 10, the
    // arc's box starts at (90, 0) and the curve runs from (95, 0) to (100, 5).
    corner(right, top, tr, right - tr, top, 270);
    corner(right, bottom, br, right - br, bottom - br, 0);
    corner(left, bottom, bl, left, bottom - bl, 90);
    // Adds the left side, from the last corner back to the first.
    path.CloseFigure();
    return path;
}

void DrawBitmapHighQuality(TCanvas& DC, const TRect& Rect, const TBitmap& Bitmap, uint8_t Opacity,
                           bool HighQuality, bool WrapEdges) {
    if (Bitmap.Empty())
        return;
    TGPGraphics graphics(DC);
    graphics.SetSmoothingMode(SmoothingMode::Default);
    graphics.SetPixelOffsetMode(PixelOffsetMode::Half);
    graphics.SetInterpolationMode(HighQuality ? InterpolationMode::HighQuality
                                              : InterpolationMode::HighQualityBilinear);
    // The platform's conversion: alpha as the bitmap's alpha format says, a colour key cut out.
    const TGPBitmap image(Bitmap);
    const int width = Bitmap.Width(), height = Bitmap.Height();
    const TGPRectF dest =
        MakeRect(float(Rect.Left), float(Rect.Top), float(Rect.Width()), float(Rect.Height()));
    if (WrapEdges || Opacity != 255) {
        TGPImageAttributes attributes;
        ColorMatrix matrix;
        // This entry scales the image's alpha: Opacity 128 gives about 0.502, so a pixel with
        // alpha 200 is drawn with about 100.
        matrix.m[3][3] = float(Opacity) / 255.0f;
        attributes.SetColorMatrix(matrix);
        if (WrapEdges)
            attributes.SetWrapMode(WrapMode::TileFlipXY, 0xFF000000);
        graphics.DrawImage(image, dest, 0, 0, float(width), float(height), UnitPixel, &attributes);
    } else {
        graphics.DrawImage(image, dest, 0, 0, float(width), float(height), UnitPixel);
    }
}

} // namespace Lumo
