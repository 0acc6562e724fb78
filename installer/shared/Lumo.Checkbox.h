#pragma once
// A three-state check box drawn with icon-font glyphs, whose tick is drawn in two animated strokes,
// with a text and an optional image. Used by the installer's and the uninstaller's wizard pages.

#include "design/controls/Lumo.ToggleControl.h"
#include "platform/vcl/ExtCtrls.h"

#include <string>

namespace Lumo {

enum class FXCheckBoxState { Checked, Unchecked, Grayed };

class FXCheckBox : public FXToggleControl {
public:
    explicit FXCheckBox(vcl::TComponent* AOwner);
    ~FXCheckBox() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // ---- properties ----
    bool AllowGrayed() const { return FAllowGrayed; }
    // Turning it off turns a grayed state into Unchecked.
    void SetAllowGrayed(bool Value);
    FXCheckBoxState State() const { return FState; }
    // A new state animates (Unchecked to Checked, Checked to Grayed) when AnimationEnabled and not
    // while being read, fires OnChangeValue and redraws.
    void SetState(FXCheckBoxState Value);
    bool Checked() const { return FState != FXCheckBoxState::Unchecked; }
    // A grayed box read from a form stays grayed.
    void SetChecked(bool Value);
    bool AnimationEnabled() const { return FAnimationEnabled; }
    void SetAnimationEnabled(bool Value) { FAnimationEnabled = Value; }

    // After a click or a key toggled the state.
    vcl::TNotifyEvent OnChange;
    // On every change of the state.
    vcl::TNotifyEvent OnChangeValue;

    // The tick's progress (0..100).
    int AnimationStatus() const { return FAnimationStatus; }

    void Click() override;
    void KeyPress(std::string& Key) override;

protected:
    void PaintContent() override;

private:
    // Unchecked -> Checked -> Grayed (when allowed) -> Unchecked, then OnChange.
    void Toggle();
    void AnimationTick();

    bool FAllowGrayed = false;
    FXCheckBoxState FState = FXCheckBoxState::Unchecked;
    bool FAnimationEnabled = true;
    int FAnimationStatus = 100;
    vcl::TOwned<vcl::TTimer> FAnimation;
};

} // namespace Lumo
