/*
 * Draws a radio button from font glyphs and keeps at most one button checked among those that
 * share a parent. Clicks and the Enter or space key end in SetChecked, which stores the state,
 * clears the siblings, fires OnCheck and asks for a new layout. PaintContent then picks its glyphs
 * from FChecked and the interaction state. The group has no object of its own: SetChecked and
 * GetCheckedTag find it by walking the parent's controls.
 */
#include "design/controls/Lumo.RadioButton.h"

#include "design/core/Lumo.Graphics.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Lumo {

namespace {

// The glyphs: the filled circle, the dot cut out of it and the empty ring.
constexpr const char* GlyphChecked = "\xEE\xA4\x9F";   // U+E91F
constexpr const char* GlyphDot = "\xEE\xB3\x8C";       // U+ECCC
constexpr const char* GlyphUnchecked = "\xEE\xB3\x8A"; // U+ECCA

} // namespace

FXRadioButton::FXRadioButton(vcl::TComponent* AOwner)
    : FXToggleControl(
          AOwner, {.IconInsetFromEdge = false, .ImageAcrossClient = true, .CustomColorsWhenDisabled = true}) {
    FText = "Fluent Radio Button";
    SetBounds(Left(), Top(), 180, 30);
}

FXRadioButton::~FXRadioButton() {
    Destroying();
}

const vcl::TClassInfo& FXRadioButton::ClassInfo() const {
    using C = FXRadioButton;
    using namespace vcl::props;
    static const vcl::TClassInfo info{
        "FXRadioButton",
        &FXToggleControl::ClassInfo(),
        {Boolean("Checked", &C::Checked, &C::SetChecked, false), Event("OnCheck")}};
    return info;
}

// ---- group ----

void FXRadioButton::SetChecked(bool Value) {
    if (Value == FChecked)
        return;
    // Stored before the siblings are cleared, so a handler of OnCheck sees a finished group. With
    // A checked, checking B sets B, then calls A's SetChecked(false), which skips this branch and
    // so cannot recurse further.
    FChecked = Value;
    if (Value) {
        if (vcl::TWinControl* parent = Parent()) {
            // A snapshot: the siblings' setters must not disturb the walk.
            std::vector<FXRadioButton*> siblings;
            for (int i = 0; i < parent->ControlCount(); ++i)
                if (auto* other = dynamic_cast<FXRadioButton*>(parent->Controls(i)); other && other != this)
                    siblings.push_back(other);
            for (FXRadioButton* other : siblings)
                other->SetChecked(false);
        }
        // The button is still used after the handler returns, so it must outlive the call.
        if (!IsReading() && OnCheck)
            OnCheck(this);
    }
    RelayoutAndRedrawIfReady();
}

intptr_t FXRadioButton::GetCheckedTag() const {
    vcl::TWinControl* parent = Parent();
    if (!parent)
        return Tag();
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto* other = dynamic_cast<FXRadioButton*>(parent->Controls(i)); other && other->Checked())
            return other->Tag();
    // No choice in the group: a value no button's tag stands for, unlike the own tag.
    return -1;
}

// ---- input ----

void FXRadioButton::Click() {
    FXWindowsControl::Click();
    // A click on a checked button leaves it checked; a choice is cleared from code or by a
    // sibling.
    if (Enabled() && !FChecked)
        SetChecked(true);
}

void FXRadioButton::KeyPress(std::string& Key) {
    FXWindowsControl::KeyPress(Key);
    if ((Key == "\r" || Key == " ") && !FChecked)
        SetChecked(true);
}

// ---- painting ----

void FXRadioButton::PaintContent() {
    PaintTextAndImage();
    vcl::TCanvas& canvas = Buffer();
    vcl::TRect r = FIconRect;
    if (FChecked) {
        DrawGlyphText(canvas, GlyphChecked, FIconAccentColors.GetColor(InteractionState()), r);
        if (InteractionState() == FXControlState::Hover) {
            // A 24 by 24 glyph gives 2, so the dot grows to 28 by 28; under 12 pixels it stays as
            // it is. Pressing gives 1 and shrinks it to 22 by 22.
            const int grow = std::min(r.Width() / 12, r.Height() / 12);
            r.Inflate(grow, grow);
        } else if (InteractionState() == FXControlState::Press) {
            const int shrink = std::max(r.Width() / 16, r.Height() / 16);
            r.Inflate(-shrink, -shrink);
        }
        DrawGlyphText(canvas, GlyphDot, FDrawColors.GetBackGround(), r);
    } else {
        DrawGlyphText(canvas, GlyphUnchecked, FDrawColors.GetForeGround(), r);
    }

    FXWindowsControl::PaintContent();
}

} // namespace Lumo
