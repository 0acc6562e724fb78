#pragma once
// The design system's tool tips: a flat window in the theme's tool-tip colours with a rounded
// border, the text inset by 7 pixels horizontally and 5 vertically inside the border. With
// ShowShadow and a compositor, the native window is larger than the hint by a margin on every
// side in which a soft drop shadow is drawn with per-pixel alpha; without a compositor there is
// no shadow and no margin.

#include "design/core/Lumo.Colors.h"
#include "platform/vcl/HintWindow.h"

#include <cstdint>
#include <string>

namespace Lumo {

constexpr int ToolTipHorizontalInset = 7;
constexpr int ToolTipVerticalInset = 5;
constexpr int ToolTipShadowMargin = 8;

class FXCustomTooltip : public vcl::THintWindow {
public:
    explicit FXCustomTooltip(vcl::TComponent* AOwner);
    const vcl::TClassInfo& ClassInfo() const override;

    // The text wrapped at MaxWidth, plus the insets and the border on every side.
    vcl::TRect CalcHintRect(int MaxWidth, const std::string& AHint, void* AData) override;
    // Shows the tool tip in Rect; the window grows by the shadow margin around it.
    void ActivateHint(const vcl::TRect& Rect, const std::string& AHint) override;
    // The margin of the shown window around the hint rectangle (0: no shadow).
    int ShadowMargin() const { return FShadowMargin; }

    bool ShowShadow = true;
    uint8_t BorderThickness = 2;
    TColor BorderColor = vcl::clNone;
    TColor BackColor = vcl::clNone;

protected:
    void CreateParams(vcl::TCreateParams& Params) override;
    void Paint() override;

private:
    void PaintShadow(const vcl::TRect& Body);
    void PaintBody(vcl::TCanvas& canvas, int width, int height);

    int FShadowMargin = 0;
};

class FXLightTooltip : public FXCustomTooltip {
public:
    explicit FXLightTooltip(vcl::TComponent* AOwner);
    const vcl::TClassInfo& ClassInfo() const override;
    void ApplyColor();
};

class FXDarkTooltip : public FXCustomTooltip {
public:
    explicit FXDarkTooltip(vcl::TComponent* AOwner);
    const vcl::TClassInfo& ClassInfo() const override;
    void ApplyColor();
};

// The palette of tool tips (both themes, with the border shade as the interior colour).
const FXCompleteColorSets& ToolTipColors();

} // namespace Lumo
