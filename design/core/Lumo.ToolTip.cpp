#include "design/core/Lumo.ToolTip.h"

#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Graphics.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Font.h"

namespace Lumo {

using vcl::TRect;

const FXCompleteColorSets& ToolTipColors() {
    // The theme keeps the tool-tip palette at its default values in both themes.
    static const FXCompleteColorSets colors;
    return colors;
}

// ---- FXCustomTooltip ----

FXCustomTooltip::FXCustomTooltip(vcl::TComponent* AOwner) : vcl::THintWindow(AOwner) {
    Font().SetName("Segoe UI");
    Font().SetSize(8);
}

const vcl::TClassInfo& FXCustomTooltip::ClassInfo() const {
    static const vcl::TClassInfo info{"FXCustomTooltip", &vcl::THintWindow::ClassInfo(), {}};
    return info;
}

void FXCustomTooltip::CreateParams(vcl::TCreateParams& Params) {
    vcl::THintWindow::CreateParams(Params);
    Params.Style &= ~vcl::WS_BORDER;
}

TRect FXCustomTooltip::CalcHintRect(int MaxWidth, const std::string& AHint, void*) {
    TRect r = vcl::Rect(0, 0, MaxWidth, 0);
    vcl::TCanvas measure;
    measure.SetFont(Font());
    measure.TextRect(r, AHint, vcl::tfCalcRect | vcl::tfLeft | vcl::tfWordBreak | vcl::tfNoPrefix);
    r.Right += (ToolTipHorizontalInset + BorderThickness) * 2;
    r.Bottom += (ToolTipVerticalInset + BorderThickness) * 2;
    return r;
}

void FXCustomTooltip::Paint() {
    vcl::TCanvas& canvas = Canvas();
    const TRect whole = vcl::Rect(0, 0, Width(), Height());
    canvas.Brush().SetStyle(vcl::TBrushStyle::bsSolid);
    canvas.Brush().SetColor(BackColor);
    canvas.FillRect(whole);
    DrawBorder(canvas, whole, BorderColor, BorderThickness, 5);

    canvas.SetFont(Font());
    canvas.Font().SetColor(ContrastTextColor(BackColor));
    canvas.Brush().SetStyle(vcl::TBrushStyle::bsClear);
    TRect text = whole;
    text.Inflate(-(ToolTipHorizontalInset + BorderThickness), -(ToolTipVerticalInset + BorderThickness));
    canvas.TextRect(text, Text(),
                    vcl::tfLeft | vcl::tfWordBreak | vcl::tfVerticalCenter | vcl::tfEndEllipsis |
                        vcl::tfNoPrefix);
    if (OnPaint)
        OnPaint(this);
}

// ---- light and dark ----

FXLightTooltip::FXLightTooltip(vcl::TComponent* AOwner) : FXCustomTooltip(AOwner) {
    ApplyColor();
}

const vcl::TClassInfo& FXLightTooltip::ClassInfo() const {
    static const vcl::TClassInfo info{"FXLightTooltip", &FXCustomTooltip::ClassInfo(), {}};
    return info;
}

void FXLightTooltip::ApplyColor() {
    BackColor = ToolTipColors().GetLightBackGround();
    BorderColor = ToolTipColors().GetLightBackGroundInterior();
}

FXDarkTooltip::FXDarkTooltip(vcl::TComponent* AOwner) : FXCustomTooltip(AOwner) {
    ApplyColor();
}

const vcl::TClassInfo& FXDarkTooltip::ClassInfo() const {
    static const vcl::TClassInfo info{"FXDarkTooltip", &FXCustomTooltip::ClassInfo(), {}};
    return info;
}

void FXDarkTooltip::ApplyColor() {
    BackColor = ToolTipColors().GetDarkBackGround();
    BorderColor = ToolTipColors().GetDarkBackGroundInterior();
}

} // namespace Lumo
