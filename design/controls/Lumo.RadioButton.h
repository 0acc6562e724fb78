#pragma once
// A radio button drawn with icon-font glyphs, with a text and an optional image. Radio buttons
// with the same parent form a group: checking one unchecks every other one of that parent.

#include "design/core/Lumo.Classes.h"
#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Controls.h"

#include <memory>
#include <string>

namespace Lumo {

class FXRadioButton : public FXWindowsControl {
public:
    explicit FXRadioButton(vcl::TComponent* AOwner);
    ~FXRadioButton() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // The tag of the first checked radio button among the parent's controls; -1 when none is
    // checked; the own tag when there is no parent.
    intptr_t GetCheckedTag() const;

    // ---- properties ----
    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    float IconScale() const { return FIconScale; }
    void SetIconScale(float Value) { FIconScale = Value; }
    int TextSpacing() const { return FTextSpacing; }
    void SetTextSpacing(int Value);
    bool Checked() const { return FChecked; }
    // Checking unchecks the siblings and fires OnCheck (not while being read); unchecking fires
    // nothing and touches no sibling.
    void SetChecked(bool Value);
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

    vcl::TNotifyEvent OnCheck;

    // The layout rectangles of the last RecalculateLayout.
    vcl::TRect IconRect() const { return FIconRect; }
    vcl::TRect TextRect() const { return FTextRect; }
    vcl::TRect ImageRect() const { return FImageRect; }

    vcl::TColor Background() override { return FDrawColors.GetBackGround(); }

    void Click() override;
    void KeyPress(std::string& Key) override;
    void MouseMove(vcl::TShiftState Shift, int X, int Y) override;

protected:
    void PaintContent() override;
    void RecalculateLayout() override;
    void RefreshColors() override;
    void ApplyScale(float Scaling) override;

private:
    vcl::TRect FDrawRect, FIconRect, FTextRect, FImageRect;
    float FIconScale = 0.5f;
    bool FChecked = false;
    int FTextSpacing = 6;
    std::unique_ptr<FXColorSets> FCustomColors;
    FXSingleColorStateSet FIconAccentColors;
    bool FAutomaticMouseCursor = false;
    FXCompleteColorSet FDrawColors;
    bool FWordWrap = true;
    std::unique_ptr<FXIconSelect> FImage;
    float FImageScale = 1.5f;
    FXDrawLayout FLayout = FXDrawLayout::Left;
    TLayout FTextLayout = TLayout::Beginning;
};

} // namespace Lumo
