/*
 * Implements a themed check box with the states Unchecked, Checked and Grayed, whose mark is drawn
 * in progressively. Clicks and keys go through Toggle, which picks the next state and hands it to
 * SetState, where property writes arrive as well. SetState decides whether the change animates,
 * and the timer then advances a progress value from 0 to 100 that PaintContent reads to draw part
 * of the tick or bar. OnChangeValue follows every change of state, while OnChange is raised by
 * Toggle alone, after it.
 */
#include "installer/shared/Lumo.Checkbox.h"

#include "design/core/Lumo.Graphics.h"
#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.Types.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

#include <algorithm>
#include <cmath>

namespace Lumo {

namespace {

// The glyphs: the empty box, the filled box, the bar of the grayed state and the ticked box.
constexpr const char* GlyphEmpty = "\xEE\x80\x83";  // U+E003
constexpr const char* GlyphFilled = "\xEE\x9C\xBB"; // U+E73B
constexpr const char* GlyphBar = "\xEE\x9C\xBC";    // U+E73C
constexpr const char* GlyphTicked = "\xEE\x80\x85"; // U+E005

// Progress added per timer tick, in percent: an animation from 0 to 100 takes 20 ticks.
constexpr int AnimationStep = 5;

// Rounds to the nearest integer; in the default rounding mode halves go to the even neighbour, so
// 2.5 gives 2 and 3.5 gives 4.
int Round(double Value) {
    return int(std::nearbyint(Value));
}

// Without a global theme manager this answers false, so animations stay possible.
bool ThemeDesigning() {
    return GlobalThemeManager && GlobalThemeManager->GetDesigning();
}

} // namespace

FXCheckBox::FXCheckBox(vcl::TComponent* AOwner)
    : FXToggleControl(
          AOwner,
          {.IconInsetFromEdge = true, .ImageAcrossClient = false, .CustomColorsWhenDisabled = false}) {
    FAnimation = vcl::Make<vcl::TTimer>();
    FAnimation->SetEnabled(false);
    FAnimation->SetInterval(1);
    FAnimation->SetOnTimer([this](vcl::TObject*) { AnimationTick(); });
    FText = "Fluent Checkbox";
    SetBounds(Left(), Top(), 180, 30);
}

// The timer's handler captures this, so the timer is stopped before the rest of the teardown.
FXCheckBox::~FXCheckBox() {
    FAnimation->SetEnabled(false);
    Destroying();
}

const vcl::TClassInfo& FXCheckBox::ClassInfo() const {
    using C = FXCheckBox;
    using namespace vcl::props;
    static const vcl::TClassInfo info{
        "FXCheckBox",
        &FXToggleControl::ClassInfo(),
        {Boolean("AllowGrayed", &C::AllowGrayed, &C::SetAllowGrayed, false),
         Boolean("AnimationEnabled", &C::AnimationEnabled, &C::SetAnimationEnabled, true),
         Boolean("Checked", &C::Checked, &C::SetChecked, false), Event("OnChange"), Event("OnChangeValue"),
         Enum("State", "FXCheckBoxState", {"Checked", "Unchecked", "Grayed"}, &C::State, &C::SetState,
              FXCheckBoxState::Unchecked)}};
    return info;
}

// ---- state ----

void FXCheckBox::SetState(FXCheckBoxState Value) {
    if (Value == FState)
        return;
    // Only the two steps that draw a new mark animate. Clearing the box, jumping from Unchecked to
    // Grayed, designing and loading show the final picture at once.
    const bool animates = FAnimationEnabled && !ThemeDesigning() && !IsReading() &&
                          ((FState == FXCheckBoxState::Unchecked && Value == FXCheckBoxState::Checked) ||
                           (FState == FXCheckBoxState::Checked && Value == FXCheckBoxState::Grayed));
    if (animates) {
        FAnimationStatus = 0;
        FAnimation->SetEnabled(true);
    } else {
        // Progress 100 makes PaintContent draw the complete mark, and stopping the timer ends an
        // animation still running from an earlier change.
        FAnimationStatus = 100;
        FAnimation->SetEnabled(false);
    }
    // Assigned before the event, so a handler reads the new state, and setting the same value
    // again there returns early.
    FState = Value;
    if (OnChangeValue)
        OnChangeValue(this);
    RedrawIfReady();
}

void FXCheckBox::SetChecked(bool Value) {
    // While properties are being read, a Grayed state stands, as Checked can express only the
    // other two.
    if (FState == FXCheckBoxState::Grayed && IsReading())
        return;
    SetState(Value ? FXCheckBoxState::Checked : FXCheckBoxState::Unchecked);
}

void FXCheckBox::SetAllowGrayed(bool Value) {
    if (Value == FAllowGrayed)
        return;
    FAllowGrayed = Value;
    // Grayed may not outlast its permission. The change goes through SetState, so OnChangeValue is
    // raised but OnChange is not.
    if (!Value && FState == FXCheckBoxState::Grayed)
        SetState(FXCheckBoxState::Unchecked);
    RelayoutAndRedrawIfReady();
}

void FXCheckBox::AnimationTick() {
    FAnimationStatus += AnimationStep;
    if (FAnimationStatus >= 100) {
        FAnimationStatus = 100;
        FAnimation->SetEnabled(false);
    }
    RedrawIfReady();
}

// The cycle is Unchecked, Checked, Grayed, Unchecked; without AllowGrayed the Grayed step is left
// out.
void FXCheckBox::Toggle() {
    switch (FState) {
    case FXCheckBoxState::Unchecked:
        SetState(FXCheckBoxState::Checked);
        break;
    case FXCheckBoxState::Checked:
        SetState(FAllowGrayed ? FXCheckBoxState::Grayed : FXCheckBoxState::Unchecked);
        break;
    case FXCheckBoxState::Grayed:
        SetState(FXCheckBoxState::Unchecked);
        break;
    }
    if (OnChange)
        OnChange(this);
}

// ---- input ----

void FXCheckBox::Click() {
    FXWindowsControl::Click();
    if (Enabled())
        Toggle();
}

void FXCheckBox::KeyPress(std::string& Key) {
    // Key is passed by reference, so a key that the inherited handler replaces or clears no longer
    // toggles.
    FXWindowsControl::KeyPress(Key);
    if (Key == "\r" || Key == " ")
        Toggle();
}

// ---- painting ----

void FXCheckBox::PaintContent() {
    PaintTextAndImage();
    vcl::TCanvas& canvas = Buffer();

    vcl::TRect r = FIconRect;
    const TColor accent = FIconAccentColors.GetColor(InteractionState());
    const TColor back = FDrawColors.GetBackGround();
    // A twelfth of the shorter side, by integer division: 2 for a 24 pixel icon, 0 below 12
    // pixels.
    const int b = std::min(r.Width(), r.Height()) / 12;
    const auto drawAccentBox = [&] {
        DrawGlyphText(canvas, GlyphEmpty, accent, r);
        vcl::TRect big = r;
        big.Inflate(b, b);
        DrawGlyphText(canvas, GlyphFilled, accent, big);
    };
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    const int w = r.Width(), hgt = r.Height();

    switch (FState) {
    case FXCheckBoxState::Unchecked:
        DrawGlyphText(canvas, GlyphEmpty, FDrawColors.GetForeGround(), r);
        break;
    case FXCheckBoxState::Grayed:
        drawAccentBox();
        if (FAnimationEnabled) {
            // For a width of 24 the full bar runs from cx - 8 to cx + 7.
            TLine bar = MakeLine({cx - Round(w / 3.0), cy - 1}, {cx + Round(w / 3.0) - 1, cy - 1});
            ShortenLine(bar, float(FAnimationStatus));
            const vcl::TGPPen pen(MakeGPColor(back), 2);
            DrawLine(canvas, bar, &pen, false);
        } else {
            DrawGlyphText(canvas, GlyphBar, back, r);
        }
        break;
    case FXCheckBoxState::Checked:
        if (FAnimationEnabled) {
            drawAccentBox();
            // The tick's corners: for a 20 by 20 icon they lie at (-5, -2), (-2, +2) and (+5, -5)
            // from the centre.
            const vcl::TPoint a{cx - int(std::trunc(w / 4.0)), cy - int(std::trunc(hgt / 10.0))};
            const vcl::TPoint m{cx - int(std::trunc(w / 10.0)), cy + int(std::trunc(hgt / 10.0))};
            const vcl::TPoint z{cx + int(std::trunc(w / 4.0)), cy - int(std::trunc(hgt / 4.0))};
            const vcl::TGPPen pen(MakeGPColor(back), 1.8f);
            TLine first = MakeLine(a, m);
            // The first stroke takes progress 0 to 50 and the second the rest: 25 gives half of
            // the first, 75 all of the first and half of the second.
            ShortenLine(first, FAnimationStatus > 50 ? 100.f : FAnimationStatus / 50.f * 100);
            DrawLine(canvas, first, &pen, false);
            if (FAnimationStatus > 50) {
                TLine second = MakeLine(m, z);
                ShortenLine(second, (FAnimationStatus - 50) / 50.f * 100);
                DrawLine(canvas, second, &pen, false);
            }
        } else {
            DrawGlyphText(canvas, GlyphTicked, accent, r);
        }
        break;
    }

    FXWindowsControl::PaintContent();
}

} // namespace Lumo
