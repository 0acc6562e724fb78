#pragma once
// A three-state check box drawn with icon-font glyphs, whose tick is drawn in two animated strokes,
// with a text and an optional image. Used by the installer's and the uninstaller's wizard pages.

#include "design/core/Lumo.Classes.h"
#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Controls.h"
#include "platform/vcl/ExtCtrls.h"

#include <memory>
#include <string>

namespace Lumo {

enum class FXCheckBoxState { Checked, Unchecked, Grayed };

class FXCheckBox : public FXWindowsControl {
public:
    explicit FXCheckBox(vcl::TComponent* AOwner);
    ~FXCheckBox() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // ---- properties ----
    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    bool AllowGrayed() const { return FAllowGrayed; }
    // Turning it off turns a grayed state into Unchecked.
    void SetAllowGrayed(bool Value);
    float IconScale() const { return FIconScale; }
    void SetIconScale(float Value) { FIconScale = Value; }
    FXCheckBoxState State() const { return FState; }
    // A new state animates (Unchecked to Checked, Checked to Grayed) when AnimationEnabled and not
    // while being read, fires OnChangeValue and redraws.
    void SetState(FXCheckBoxState Value);
    int TextSpacing() const { return FTextSpacing; }
    void SetTextSpacing(int Value);
    bool Checked() const { return FState != FXCheckBoxState::Unchecked; }
    // A grayed box read from a form stays grayed.
    void SetChecked(bool Value);
    bool AutomaticCursorPointer() const { return FAutomaticMouseCursor; }
    void SetAutomaticCursorPointer(bool Value) { FAutomaticMouseCursor = Value; }
    // Kept in the platform's text, so that its Caption writes come here too.
    const std::string& Text() const { return FText; }
    void SetText(const std::string& Value) override;
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    FXIconSelect* Image() const { return FImage.get(); }
    void SetImage(FXIconSelect* Value);
    float ImageScale() const { return FImageScale; }
    void SetImageScale(float Value);
    FXDrawLayout Layout() const { return FLayout; }
    void SetLayout(FXDrawLayout Value);
    bool AnimationEnabled() const { return FAnimationEnabled; }
    void SetAnimationEnabled(bool Value) { FAnimationEnabled = Value; }

    // After a click or a key toggled the state.
    vcl::TNotifyEvent OnChange;
    // On every change of the state.
    vcl::TNotifyEvent OnChangeValue;

    // The layout rectangles of the last RecalculateLayout, and the tick's progress (0..100).
    vcl::TRect IconRect() const { return FIconRect; }
    vcl::TRect TextRect() const { return FTextRect; }
    vcl::TRect ImageRect() const { return FImageRect; }
    int AnimationStatus() const { return FAnimationStatus; }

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
    // Unchecked -> Checked -> Grayed (when allowed) -> Unchecked, then OnChange.
    void Toggle();
    void AnimationTick();

    vcl::TRect FDrawRect, FIconRect, FTextRect, FImageRect;
    std::unique_ptr<FXColorSets> FCustomColors;
    bool FAllowGrayed = false;
    float FIconScale = 0.5f;
    FXCheckBoxState FState = FXCheckBoxState::Unchecked;
    int FTextSpacing = 6;
    bool FAutomaticMouseCursor = false;
    bool FWordWrap = true;
    std::unique_ptr<FXIconSelect> FImage;
    float FImageScale = 1.5f;
    FXDrawLayout FLayout = FXDrawLayout::Left;
    bool FAnimationEnabled = true;
    TLayout FTextLayout = TLayout::Beginning;
    int FAnimationStatus = 100;
    vcl::TOwned<vcl::TTimer> FAnimation;
    FXCompleteColorSet FDrawColors;
    FXSingleColorStateSet FIconAccentColors;
};

} // namespace Lumo
