/*
 * Draws a progress bar as a track line with a filled bar over it, or as a segment that keeps
 * running along the control. Two main-loop timers drive the motion: one lets the bar glide from
 * its former value to the new one, the other moves the segment. Both only change numbers
 * (FValueAdd, or FOffset and FInterSize), which RecalculateLayout turns into FilledRect and
 * LineRect. PaintContent then fills those rectangles with the colours RefreshColors has chosen. A
 * change to the geometry therefore needs a new layout before the redraw, or the old rectangles are
 * painted again.
 */
#include "design/controls/Lumo.Progress.h"

#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.VarHelpers.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

#include <algorithm>
#include <cmath>

namespace Lumo {

using vcl::TRect;

namespace {

// The track colours of the theme's own palette and the Error and Paused colours ($00BBGGRR).
constexpr TColor DarkTrack = 0xFBFBFB, LightTrack = 0x2B2B2B;
constexpr TColor DarkError = 0xA499FF, DarkPaused = 0x00E1FC;
// With blue in the high byte, 0x1C2BC4 is blue 1C, green 2B and red C4, a red.
constexpr TColor LightError = 0x1C2BC4, LightPaused = 0x005D9D;

// Without a theme manager the theme counts as light.
bool IsDarkTheme() {
    return GlobalThemeManager && GlobalThemeManager->GetDarkTheme();
}

void FillRounded(vcl::TCanvas& Canvas, const TRect& Rect, TColor Color) {
    // At value 0 the filled rectangle has no width (no height when vertical), so nothing is drawn
    // for it.
    if (Rect.Width() <= 0 || Rect.Height() <= 0)
        return;
    const auto brush = MakeGPBrush(MakeGPColor(Color, 255));
    // The corner value is the shorter side, so it follows the line's thickness in both
    // orientations: 4 for a bar of 100 by 4.
    GDIRoundRect(Canvas, FXRoundRect(Rect, std::min(Rect.Width(), Rect.Height())), brush.get(), nullptr);
}

} // namespace

FXProgress::FXProgress(vcl::TComponent* AOwner) : FXWindowsControl(AOwner) {
    FCustomColors = std::make_unique<FXCompleteColorSets>(this);
    FCustomOtherColors = std::make_unique<FXColorSets>(this);
    FAutoFocusLine = true;
    FBufferedComponent = true;
    SetTabStop(false);
    SetHeight(20);
    SetWidth(200);
    for (rtl::TMainLoopTimer* timer : {&FProgressTimer, &FAnimateTimer}) {
        timer->SetEnabled(false);
        timer->SetInterval(StepInterval);
    }
    FProgressTimer.SetOnTimer([this] { GlideStep(); });
    FAnimateTimer.SetOnTimer([this] { AnimateStep(); });
}

FXProgress::~FXProgress() {
    // Both animations stop before anything of the control goes; their timers run on this thread,
    // so no step can be under way now.
    FProgressPos = GlideSteps;
    FThreadActive = false;
    FProgressTimer.SetEnabled(false);
    FAnimateTimer.SetEnabled(false);
}

const vcl::TClassInfo& FXProgress::ClassInfo() const {
    using C = FXProgress;
    using namespace vcl::props;
    // Built once, on the first call. The defaults listed here have to agree with the state a new
    // control starts in; TabStop is false because the constructor turns it off.
    static const vcl::TClassInfo info{
        "FXProgress",
        &FXWindowsControl::ClassInfo(),
        {Boolean("Animations", &C::Animations, &C::SetAnimations, true),
         Object<C, FXCompleteColorSets>("CustomColors", "FXCompleteColorSets", &C::CustomColors,
                                        &C::SetCustomColors),
         Object<C, FXColorSets>("CustomOtherColors", "FXColorSets", &C::CustomOtherColors,
                                &C::SetCustomOtherColors),
         Set("FocusFlags", "FXFocusFlags", {"CatchTab", "CatchLeft", "CatchUp", "CatchRight", "CatchDown"},
             &C::FocusFlags, &C::SetFocusFlags, FXFocusFlags{}),
         Enum("Orientation", "FXOrientation", {"Horizontal", "Vertical"}, &C::Orientation, &C::SetOrientation,
              FXOrientation::Horizontal),
         Integer("ProgressActiveLineSize", &C::ProgressActiveLineSize, &C::SetProgressActiveLineSize, 4),
         Enum("ProgressKind", "FXProgressKind", {"Normal", "Intermediate", "Paused", "Error"},
              &C::ProgressKind, &C::SetProgressKind, FXProgressKind::Normal),
         Integer("ProgressLineSize", &C::ProgressLineSize, &C::SetProgressLineSize, 2),
         Boolean("TabStop", &vcl::TWinControl::TabStop, &vcl::TWinControl::SetTabStop, false),
         Float("Value", &C::Value, &C::SetValue, "Single")}};
    return info;
}

// ---- properties ----

void FXProgress::SetValue(FXPercent AValue) {
    // Written so that NaN counts as outside the range.
    if (AValue == FValue || !(AValue >= 0 && AValue <= 100))
        return;
    const FXPercent old = FValue;
    FValue = AValue;
    // While the control is being read, the value is taken over at once, and a glide still under
    // way is dropped with its offset.
    if (FAnimations && !IsReading())
        AnimateValue(old);
    else
        StopGlide();
    RelayoutAndRedrawIfReady();
}

void FXProgress::SetOrientation(FXOrientation AValue) {
    if (AValue == FOrientation)
        return;
    FOrientation = AValue;
    // Turning the bar swaps its sides around the same top left corner: 200 by 20 becomes 20 by
    // 200. Before the control is ready to draw, only the field changes and the bounds stay as they
    // were set.
    if (IsReadyToDraw())
        SetBounds(Left(), Top(), Height(), Width());
    RelayoutAndRedrawIfReady();
}

void FXProgress::SetProgressKind(FXProgressKind AValue) {
    if (AValue == FProgressKind)
        return;
    // Turning the segment on runs its first step inside this call, while FProgressKind still holds
    // the old kind. The relayout after the assignment is what lays the bar out for the new one.
    SetAnimationThread(AValue == FXProgressKind::Intermediate);
    FProgressKind = AValue;
    RelayoutAndRedrawIfReady();
}

void FXProgress::SetProgressActiveLineSize(int AValue) {
    if (AValue == FProgressActiveLineSize)
        return;
    FProgressActiveLineSize = AValue;
    RelayoutAndRedrawIfReady();
}

void FXProgress::SetProgressLineSize(int AValue) {
    if (AValue == FProgressLineSize)
        return;
    FProgressLineSize = AValue;
    RelayoutAndRedrawIfReady();
}

void FXProgress::Reset() {
    SetAnimationThread(false);
    // A running glide would bring the old value back on its next step.
    StopGlide();
    // Set directly rather than through SetValue, which would start a glide down to 0. The kind is
    // kept.
    FValue = 0;
    FOffset = 0;
    FInterSize = 0;
    RecalculateLayout();
    RedrawIfReady();
}

// ---- the glide ----

void FXProgress::AnimateValue(FXPercent Old) {
    if (FProgressTimer.Running()) {
        // Retarget at once: the glide starts again from the previous target toward the new value.
        // Taken over here rather than at the next step, the bar never shows the new value with the
        // old offset (which could lie outside 0..100).
        Old = FGlideTarget;
    }
    FGlideFrom = Old;
    FGlideTarget = FValue;
    // The offset is what must be added to the new value to show the old one, so it is negative
    // when the value rises. From 20 to 60 it starts at -40 and the bar still shows 20; with half
    // of the steps left it is -20 and the bar shows 40.
    FValueAdd = Old - FValue;
    FValueAddMax = FValueAdd;
    // Step 0 is the starting picture; the timer shows steps 1..24 and then the value itself.
    FProgressPos = 1;
    FProgressTimer.SetEnabled(true);
}

void FXProgress::StopGlide() {
    FProgressTimer.SetEnabled(false);
    FProgressPos = GlideSteps;
    FValueAdd = 0;
    FValueAddMax = 0;
}

void FXProgress::GlideStep() {
    if (FProgressPos < GlideSteps) {
        FValueAdd = float(GlideSteps - FProgressPos) / GlideSteps * FValueAddMax;
        ++FProgressPos;
    } else {
        // The last tick clears the offset, so the bar ends exactly on FValue whatever the rounding
        // of the steps before.
        StopGlide();
    }
    RecalculateLayout();
    RedrawIfReady();
}

// ---- the moving segment ----

void FXProgress::SetAnimationThread(bool Active) {
    if (Active == FThreadActive)
        return;
    FThreadActive = Active;
    if (!Active) {
        FAnimateTimer.SetEnabled(false);
        return;
    }
    FOffset = 0;
    if (IsDesigning()) {
        // A still segment over the whole line.
        FInterSize = DrawRect.Width();
        return;
    }
    FValueAdd = 0;
    FAnimateTimer.SetEnabled(true);
    // The first step is taken here, so that the segment has a size before the timer first fires.
    AnimateStep();
}

void FXProgress::AnimateStep() {
    if (!FThreadActive) {
        FAnimateTimer.SetEnabled(false);
        return;
    }
    const int length = FOrientation == FXOrientation::Horizontal ? DrawRect.Width() : DrawRect.Height();
    // At least a pixel a step, so that a short line moves too.
    FOffset += std::max(1, FLengthState == 0 ? length / 30 : length / 20);
    // The segment has left the line once its start reaches the end. On a line of 300 the short
    // segment is 100 long and moves 10 a step. After the wrap the long one is 137 (300 / 2.2
    // rounded up), starts at -137 and moves 15 a step.
    const bool wrapped = FOffset >= length;
    if (wrapped)
        FLengthState = FLengthState >= 1 ? 0 : FLengthState + 1;
    FInterSize = int32_t(std::ceil(FLengthState == 0 ? length / 3.0 : length / 2.2));
    // Uses the size just computed for the next run, so the new segment begins wholly before the
    // line and slides in.
    if (wrapped)
        FOffset = -FInterSize;
    RecalculateLayout();
    RedrawIfReady();
}

// ---- layout, colours, painting ----

void FXProgress::RecalculateLayout() {
    DrawRect = ClientRect();
    FilledRect = DrawRect;
    LineRect = DrawRect;
    // The glide never shows more than the whole line or less than nothing.
    const double shown = std::clamp(double(FValue) + FValueAdd, 0.0, 100.0) / 100;
    const bool intermediate = FProgressKind == FXProgressKind::Intermediate;
    if (FOrientation == FXOrientation::Horizontal) {
        // The full bar is one pixel shorter than the control. At a width of 200, value 100 gives
        // 199 and value 50 gives 99.5, rounded to 100.
        const int width = DrawRect.Width() - 1;
        // Centres the bar across the control: at a height of 20, a bar of 4 covers rows 8 to 11
        // and a track of 2 covers rows 9 and 10.
        FilledRect.Top += (DrawRect.Height() - FProgressActiveLineSize) / 2;
        FilledRect.Bottom = FilledRect.Top + FProgressActiveLineSize;
        FilledRect.Right = FilledRect.Left + int(std::nearbyint(shown * width));
        LineRect.Top += (DrawRect.Height() - FProgressLineSize) / 2;
        LineRect.Bottom = LineRect.Top + FProgressLineSize;
        if (intermediate) {
            // Replaces the extent derived from the value. The start is negative while the segment
            // slides in, and the end may lie past the line.
            FilledRect.Left = DrawRect.Left + FOffset;
            FilledRect.Right = FilledRect.Left + FInterSize;
        }
    } else {
        const int height = DrawRect.Height() - 1;
        FilledRect.Left += (DrawRect.Width() - FProgressActiveLineSize) / 2;
        FilledRect.Right = FilledRect.Left + FProgressActiveLineSize;
        FilledRect.Bottom = FilledRect.Top + int(std::nearbyint(shown * height));
        LineRect.Left += (DrawRect.Width() - FProgressLineSize) / 2;
        LineRect.Right = LineRect.Left + FProgressLineSize;
        if (intermediate) {
            FilledRect.Top = DrawRect.Top + FOffset;
            FilledRect.Bottom = FilledRect.Top + FInterSize;
        }
    }
}

void FXProgress::RefreshColors() {
    const bool dark = IsDarkTheme();
    // The fresh copy matters most to a disabled control, which greys the accent it finds here;
    // otherwise that could be one left from an earlier custom set.
    if (GlobalThemeManager)
        FDrawColors.Assign(&GlobalThemeManager->SystemColor);
    if (Enabled()) {
        if (FCustomColors->GetEnabled())
            FDrawColors.LoadFrom(*FCustomColors, dark);
        else {
            if (GlobalThemeManager)
                FDrawColors.LoadFrom(GlobalThemeManager->SystemColorSet, dark);
            FDrawColors.SetBackGroundInterior(dark ? DarkTrack : LightTrack);
        }
    } else {
        FDrawColors.SetAccent(ColorToGrey(FDrawColors.GetAccent()));
    }
    if (FCustomOtherColors->GetEnabled())
        FOtherColors.LoadFrom(*FCustomOtherColors, dark);
    else {
        // This set lends its slots to the two states: the background holds the Error colour and
        // the foreground the Paused colour. BarColor reads them the same way.
        FOtherColors.SetBackGround(dark ? DarkError : LightError);
        FOtherColors.SetForeGround(dark ? DarkPaused : LightPaused);
    }
}

TColor FXProgress::BarColor() const {
    switch (FProgressKind) {
    case FXProgressKind::Paused:
        return FOtherColors.GetForeGround();
    case FXProgressKind::Error:
        return FOtherColors.GetBackGround();
    default:
        return FDrawColors.GetAccent();
    }
}

void FXProgress::InteractionChanged() {
    FXWindowsControl::InteractionChanged();
    // The layout does not depend on the interaction state, so a redraw is enough.
    Redraw();
}

void FXProgress::PaintContent() {
    SetColor(FDrawColors.GetBackGround());
    PaintBackground(false);
    // The track goes first so that the bar covers it; the running segment is drawn without a
    // track.
    if (FProgressKind != FXProgressKind::Intermediate)
        FillRounded(Buffer(), LineRect, FDrawColors.GetBackGroundInterior());
    FillRounded(Buffer(), FilledRect, BarColor());
    FXWindowsControl::PaintContent();
}

} // namespace Lumo
