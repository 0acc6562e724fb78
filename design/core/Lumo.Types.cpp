/*
 * Small conversions and geometry helpers for drawing, along with antialiased line drawing on a
 * canvas. The colour, brush and pen helpers wrap the platform's GDI+ style types, and the caller
 * owns the brushes and pens returned. Buffered line drawing goes through a temporary bitmap and
 * calls the direct path to fill it.
 */
#include "design/core/Lumo.Types.h"

#include "design/core/Lumo.VarHelpers.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"

#include <algorithm>
#include <cmath>

namespace Lumo {

FXRoundRect::FXRoundRect(const vcl::TRect& ARect, int Radius) : Rect(ARect) {
    SetRoundness(Radius);
}

FXRoundRect::FXRoundRect(const vcl::TRect& ARect, int RoundWidth, int RoundHeight) : Rect(ARect) {
    // In 64 bits so that two large diameters do not overflow; the mean fits again.
    SetRoundness(int((int64_t(RoundWidth) + RoundHeight) / 2));
}

void FXRoundRect::SetRoundness(int Value) {
    RoundTopLeft = RoundTopRight = RoundBottomLeft = RoundBottomRight = Value;
}

vcl::TRect TranslateRect(const vcl::TRect& Rect, const vcl::TRect& FromRect, const vcl::TRect& ToRect) {
    vcl::TRect result = Rect;
    // Only the top-left corners count, so the size is kept: a Rect at (10, 10) with corners (5, 5)
    // and (100, 50) moves to (105, 55).
    result.Offset(ToRect.Left - FromRect.Left, ToRect.Top - FromRect.Top);
    return result;
}

vcl::ARGB ColorToARGB(TColor Color, uint8_t Alpha) {
    return vcl::MakeGPColor(Color, Alpha);
}

vcl::ARGB MakeGPColor(TColor Color, uint8_t Alpha) {
    return vcl::MakeGPColor(Color, Alpha);
}

std::unique_ptr<vcl::TGPSolidBrush> MakeGPBrush(vcl::ARGB Color) {
    return std::make_unique<vcl::TGPSolidBrush>(Color);
}

std::unique_ptr<vcl::TGPPen> MakeGPPen(vcl::ARGB Color, float Width) {
    return std::make_unique<vcl::TGPPen>(Color, Width);
}

float PercentToFraction(float P) {
    return P / 100;
}

uint8_t PercentToAlpha(float P) {
    // A NaN percentage counts as 0 rather than reaching the conversion.
    const double fraction = std::isnan(P) ? 0.0 : std::clamp(double(P) / 100, 0.0, 1.0);
    // The clamp above keeps the product within a byte. In the default rounding mode halves go to
    // the even number: 50 per cent gives 127.5 and so 128.
    return uint8_t(std::nearbyint(fraction * 255));
}

std::string ShortHex(int64_t Value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text(16, '0');
    // Unsigned, so the shifts bring in zeros; a negative value shows its two's complement, with -1
    // giving sixteen F digits.
    uint64_t bits = uint64_t(Value);
    for (int i = 15; i >= 0; --i, bits >>= 4)
        text[size_t(i)] = digits[bits & 0xF];
    // Capping at index 14 keeps two digits: 10 has its first non-zero digit at 15 but yields "0A",
    // and for zero the failed search is a huge number that the cap also catches.
    const size_t firstKept = std::min(text.find_first_not_of('0'), text.size() - 2);
    return text.substr(firstKept);
}

// ---- lines ----

TLine MakeLine(vcl::TPoint P1, vcl::TPoint P2) {
    return TLine{P1, P2};
}

vcl::TRect LineBounds(const TLine& Line) {
    const int left = std::min(Line.Point1.X, Line.Point2.X), top = std::min(Line.Point1.Y, Line.Point2.Y);
    return vcl::Bounds(left, top, std::abs(Line.Point2.X - Line.Point1.X),
                       std::abs(Line.Point2.Y - Line.Point1.Y));
}

void ShortenLine(TLine& Line, float Percent) {
    const double f = double(Percent) / 100;
    // Point1 stays fixed and each coordinate is rounded by itself: from X 10 to 30, 25 per cent
    // puts Point2 at 15.
    Line.Point2.X = Line.Point1.X + int(std::nearbyint(f * (Line.Point2.X - Line.Point1.X)));
    Line.Point2.Y = Line.Point1.Y + int(std::nearbyint(f * (Line.Point2.Y - Line.Point1.Y)));
}

void DrawLine(vcl::TCanvas& Canvas, const TLine& Line, const vcl::TGPPen* Pen, bool Buffered) {
    if (Buffered) {
        // The pen's width becomes a margin on every side, leaving room for the stroke beside the
        // line. A line from (10, 20) to (30, 20) with width 2 gets a 24 by 4 bitmap, is drawn
        // there from (2, 2) to (22, 2), and lands back in place when the bitmap goes to (8, 18).
        const int w = Pen ? int(Pen->GetWidth()) : 0;
        const vcl::TRect bounds = LineBounds(Line);
        vcl::TBitmap bitmap;
        SetupAlphaBitmap(bitmap, bounds.Width() + 2 * w, bounds.Height() + 2 * w);
        const vcl::TPoint shift{w - bounds.Left, w - bounds.Top};
        const TLine moved{{Line.Point1.X + shift.X, Line.Point1.Y + shift.Y},
                          {Line.Point2.X + shift.X, Line.Point2.Y + shift.Y}};
        DrawLine(bitmap.Canvas(), moved, Pen, false);
        Canvas.Draw(bounds.Left - w, bounds.Top - w, bitmap);
        return;
    }
    vcl::TGPGraphics graphics(Canvas.Handle());
    graphics.SetSmoothingMode(vcl::SmoothingMode::AntiAlias);
    if (Pen)
        graphics.DrawLine(*Pen, float(Line.Point1.X), float(Line.Point1.Y), float(Line.Point2.X),
                          float(Line.Point2.Y));
    // The stroke went through the handle rather than the canvas's own methods, so the canvas is
    // notified here.
    Canvas.Changed();
}

void DrawLineBuffered(vcl::TCanvas& Canvas, const TLine& Line, const vcl::TGPPen* Pen) {
    DrawLine(Canvas, Line, Pen, true);
}

} // namespace Lumo
