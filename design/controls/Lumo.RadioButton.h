#pragma once
// A radio button drawn with icon-font glyphs, with a text and an optional image. Radio buttons
// with the same parent form a group: checking one unchecks every other one of that parent.

#include "design/controls/Lumo.ToggleControl.h"

#include <cstdint>
#include <string>

namespace Lumo {

class FXRadioButton : public FXToggleControl {
public:
    explicit FXRadioButton(vcl::TComponent* AOwner);
    ~FXRadioButton() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // The tag of the first checked radio button among the parent's controls; -1 when none is
    // checked; the own tag when there is no parent.
    intptr_t GetCheckedTag() const;

    // ---- properties ----
    bool Checked() const { return FChecked; }
    // Checking unchecks the siblings and fires OnCheck (not while being read); unchecking fires
    // nothing and touches no sibling.
    void SetChecked(bool Value);

    vcl::TNotifyEvent OnCheck;

    void Click() override;
    void KeyPress(std::string& Key) override;

protected:
    void PaintContent() override;

private:
    bool FChecked = false;
};

} // namespace Lumo
