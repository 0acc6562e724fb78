#pragma once
// The design system's tool tips: a flat window in the theme's tool-tip colours with a rounded
// border, the text inset by 7 pixels horizontally and 5 vertically inside the border.

#include "design/core/Lumo.Colors.h"
#include "platform/vcl/HintWindow.h"

#include <cstdint>
#include <string>

namespace Lumo {

constexpr int ToolTipHorizontalInset = 7;
constexpr int ToolTipVerticalInset = 5;

class FXCustomTooltip : public vcl::THintWindow {
public:
    explicit FXCustomTooltip(vcl::TComponent* AOwner);
    const vcl::TClassInfo& ClassInfo() const override;

    // The text wrapped at MaxWidth, plus the insets and the border on every side.
    vcl::TRect CalcHintRect(int MaxWidth, const std::string& AHint, void* AData) override;

    bool ShowShadow = true;
    uint8_t BorderThickness = 2;
    TColor BorderColor = vcl::clNone;
    TColor BackColor = vcl::clNone;

protected:
    void CreateParams(vcl::TCreateParams& Params) override;
    void Paint() override;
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
