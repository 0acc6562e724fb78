#pragma once
// What the check box and the radio button share: a glyph drawn from the icon font beside a text
// and an optional image, their layout in four directions, their colours and their scaling.

#include "design/core/Lumo.Classes.h"
#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Controls.h"

#include <memory>
#include <string>

namespace Lumo {

// Where the two toggles were designed apart.
struct FXToggleLook {
    // With Top or Bottom layout, the glyph sits one text spacing in from the edge.
    bool IconInsetFromEdge = false;
    // The image spans the whole client across and keeps one text spacing to the text; otherwise it
    // spans the text's band and the text follows it directly.
    bool ImageAcrossClient = false;
    // Custom colours apply also while disabled.
    bool CustomColorsWhenDisabled = false;
};

class FXToggleControl : public FXWindowsControl {
public:
    FXToggleControl(vcl::TComponent* AOwner, const FXToggleLook& Look);
    const vcl::TClassInfo& ClassInfo() const override;

    // ---- properties ----
    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    float IconScale() const { return FIconScale; }
    void SetIconScale(float Value) { FIconScale = Value; }
    int TextSpacing() const { return FTextSpacing; }
    void SetTextSpacing(int Value);
    bool AutomaticCursorPointer() const { return FAutomaticMouseCursor; }
    void SetAutomaticCursorPointer(bool Value) { FAutomaticMouseCursor = Value; }
    // Kept in the platform's text, so that its Caption writes come here too.
    const std::string& Text() const { return FText; }
    void SetText(const std::string& Value) override;
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    // Copies the given settings into the control's own icon choice.
    FXIconSelect* Image() const { return FImage.get(); }
    void SetImage(FXIconSelect* Value);
    float ImageScale() const { return FImageScale; }
    void SetImageScale(float Value);
    FXDrawLayout Layout() const { return FLayout; }
    void SetLayout(FXDrawLayout Value);

    // The layout rectangles of the last RecalculateLayout.
    vcl::TRect IconRect() const { return FIconRect; }
    vcl::TRect TextRect() const { return FTextRect; }
    vcl::TRect ImageRect() const { return FImageRect; }

    vcl::TColor Background() override { return FDrawColors.GetBackGround(); }

    void MouseMove(vcl::TShiftState Shift, int X, int Y) override;

protected:
    void RecalculateLayout() override;
    void RefreshColors() override;
    void ApplyScale(float Scaling) override;
    // The background, the text and the image; the glyph is the derived control's.
    void PaintTextAndImage();

    const FXToggleLook FLook;
    vcl::TRect FDrawRect, FIconRect, FTextRect, FImageRect;
    std::unique_ptr<FXColorSets> FCustomColors;
    float FIconScale = 0.5f;
    int FTextSpacing = 6;
    bool FAutomaticMouseCursor = false;
    bool FWordWrap = true;
    std::unique_ptr<FXIconSelect> FImage;
    float FImageScale = 1.5f;
    FXDrawLayout FLayout = FXDrawLayout::Left;
    TLayout FTextLayout = TLayout::Beginning;
    FXCompleteColorSet FDrawColors;
    FXSingleColorStateSet FIconAccentColors;
};

} // namespace Lumo
