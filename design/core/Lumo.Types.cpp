#include "design/core/Lumo.Types.h"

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
    return uint8_t(std::nearbyint(fraction * 255));
}

std::string ShortHex(int64_t Value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text(16, '0');
    uint64_t bits = uint64_t(Value);
    for (int i = 15; i >= 0; --i, bits >>= 4)
        text[size_t(i)] = digits[bits & 0xF];
    const size_t firstKept = std::min(text.find_first_not_of('0'), text.size() - 2);
    return text.substr(firstKept);
}

} // namespace Lumo
