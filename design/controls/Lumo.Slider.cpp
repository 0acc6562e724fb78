/*
 * Implements a slider whose round thumb is dragged or stepped by keys along a track. Input
 * computes a value and hands it to SetPositionInternal, which limits it to the range and raises
 * the events. RecalculateLayout places the track and then calls UpdateThumb, which turns the
 * position into the thumb and filling rectangles that painting and the position popup read. These
 * rectangles must therefore be current before the popup is shown. Separately, a timer grows or
 * shrinks the thumb's centre dot towards a size chosen from the interaction state.
 */
#include "design/controls/Lumo.Slider.h"

#include "design/controls/Lumo.TrackValues.h"
#include "design/core/Lumo.GDI.h"
#include "design/core/Lumo.ScreenFit.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Font.h"
#include "platform/vcl/graphics/GdiPlus.h"

#include <algorithm>
#include <cmath>

namespace Lumo {

using vcl::TRect;

namespace {

// Percentage points per timer tick: from 50 to 65 the dot takes eight ticks, the last one
// shortened to a single point.
constexpr int FillStep = 2;
constexpr int HintDuration = 1000;
// Replaces the longer duration once the mouse button is up, so the popup goes soon after a drag.
constexpr int HintDurationAfterRelease = 100;
constexpr int HintFontSize = 11;

void FillRound(vcl::TCanvas& Canvas, const TRect& Rect, int Radius, TColor Color) {
    const auto brush = MakeGPBrush(MakeGPColor(Color, 255));
    GDIRoundRect(Canvas, FXRoundRect(Rect, Radius), brush.get(), nullptr, false);
}

bool IsDarkTheme() {
    return GlobalThemeManager && GlobalThemeManager->GetDarkTheme();
}

} // namespace

FXSlider::FXSlider(vcl::TComponent* AOwner) : FXRangeControl(AOwner) {
    SetShowHint(true);
    SetTabStop(true);
    SetParentColor(true);
    FAutoFocusLine = true;

    // The timer has no owner component, so the unique_ptr alone decides when it dies. It must
    // exist before SetFillTarget, which switches it on.
    FFillTick = std::make_unique<vcl::TTimer>(nullptr);
    FFillTick->SetEnabled(false);
    FFillTick->SetInterval(1);
    FFillTick->SetOnTimer([this](vcl::TObject*) { FillTick(); });
    SetFillTarget();

    FHint = std::make_unique<FXHintPopup>();
    FCustomColors = std::make_unique<FXCompleteColorSets>(this);
    SetBounds(Left(), Top(), 225, 40);
}

FXSlider::~FXSlider() {
    Destroying();
    // No tick may reach a control that is half gone.
    FFillTick.reset();
    FHint.reset();
}

const vcl::TClassInfo& FXSlider::ClassInfo() const {
    using C = FXSlider;
    using namespace vcl::props;
    // Built on the first call and shared by all sliders. Position is declared as int64_t to match
    // the 64-bit value that SetPositionInternal takes.
    static const vcl::TClassInfo info{
        "FXSlider",
        &FXRangeControl::ClassInfo(),
        {Boolean("AlwaysSnap", &C::AlwaysSnap, &C::SetAlwaysSnap, false),
         Boolean("AutomaticCursorPointer", &C::AutomaticCursorPointer, &C::SetAutomaticCursorPointer, true),
         Object<C, FXCompleteColorSets>("CustomColors", "FXCompleteColorSets", &C::CustomColors,
                                        &C::SetCustomColors),
         Boolean("DrawSliderFilling", &C::DrawSliderFilling, &C::SetDrawSliderFilling, true),
         Boolean("EnablePositionHint", &C::EnablePositionHint, &C::SetEnablePositionHint, true),
         Set("FocusFlags", "FXFocusFlags", {"CatchTab", "CatchLeft", "CatchUp", "CatchRight", "CatchDown"},
             &FXWindowsControl::FocusFlags, &FXWindowsControl::SetFocusFlags, FXFocusFlags{}),
         Integer("IconSize", &C::IconSize, &C::SetIconSize, 22), Event("OnChange"), Event("OnChangeValue"),
         Event("OnHint"),
         Enum("Orientation", "FXOrientation", {"Horizontal", "Vertical"}, &C::Orientation, &C::SetOrientation,
              FXOrientation::Horizontal),
         Boolean("ParentColor", &vcl::TControl::ParentColor, &vcl::TControl::SetParentColor, true),
         Integer<C, int64_t>("Position", &C::Position, &C::SetPosition, std::nullopt),
         Integer("SliderHeight", &C::SliderHeight, &C::SetSliderHeight, 6),
         Integer("TotalTicks", &C::TotalTicks, &C::SetTotalTicks, 0)}};
    return info;
}

// ---- values ----

void FXSlider::SetPositionInternal(int64_t Value, bool Redraw, bool User) {
    if (Value == FPosition)
        return;
    // While a form is being read the value is kept as written, because the range it belongs to may
    // not have been read yet.
    FPosition = Value;
    if (!IsReading()) {
        // std::clamp requires ordered bounds. The inner max provides them when the maximum lies
        // below the minimum: with 10 and 5 the range becomes 10 to 10.
        FPosition = std::clamp(FPosition, FMin, std::max(FMin, FMax));
        // OnChange is for user input only and comes before OnChangeValue; both see the limited
        // position.
        if (User && OnChange)
            OnChange(this);
        if (OnChangeValue)
            OnChangeValue(this);
    }
    // DragTo passes false here because it does its own layout and redraw afterwards.
    if (Redraw) {
        UpdateThumb();
        RelayoutAndRedrawIfReady();
    }
}

// The thumb's place is a share of the range, so a new limit moves it even when the position stays
// the same.
void FXSlider::RangeChanged() {
    UpdateThumb();
    RelayoutAndRedrawIfReady();
}

void FXSlider::SetTotalTicks(int Value) {
    // Zero is accepted and draws no ticks; negative counts are ignored.
    if (Value == FTotalTicks || Value < 0)
        return;
    FTotalTicks = Value;
    RedrawIfReady();
}

void FXSlider::SetDrawSliderFilling(bool Value) {
    FDrawSliderFilling = Value;
    RedrawIfReady();
}

void FXSlider::SetSliderHeight(int Value) {
    FSliderHeight = Value;
    // The thickness also sets the track's centring and corner radius, so a redraw alone would not
    // be enough.
    RelayoutAndRedrawIfReady();
}

void FXSlider::SetIconSize(int Value) {
    FIconSize = Value;
    // The thumb's size shortens its travel, so its position has to be computed again as well.
    RelayoutAndRedrawIfReady();
}

void FXSlider::SetOrientation(FXOrientation Value) {
    // The same orientation again must not turn the control.
    if (Value == FOrientation)
        return;
    FOrientation = Value;
    // Width and height change places, so 225 by 40 becomes 40 by 225. Before the control is ready
    // to draw, the bounds are left as they are.
    if (IsReadyToDraw())
        SetBounds(Left(), Top(), Height(), Width());
    RelayoutAndRedrawIfReady();
}

// ---- layout ----

int FXSlider::TrackLength() const {
    // The full length of the control. Callers subtract FIconSize to get the distance the thumb can
    // travel.
    return FOrientation == FXOrientation::Horizontal ? FDrawRect.Width() : FDrawRect.Height();
}

void FXSlider::RecalculateLayout() {
    FDrawRect = ClientRect();
    FSliderRect = FDrawRect;
    if (FOrientation == FXOrientation::Horizontal) {
        // Centres the track across the control: a height of 40 with a track of 6 gives an offset
        // of 17, so it runs from 17 to 23.
        FSliderRect.Offset(0, (FDrawRect.Height() - FSliderHeight) / 2);
        FSliderRect.Bottom = FSliderRect.Top + FSliderHeight;
    } else {
        FSliderRect.Offset((FDrawRect.Width() - FSliderHeight) / 2, 0);
        FSliderRect.Right = FSliderRect.Left + FSliderHeight;
    }
    // Half the thickness makes the track's ends semicircles.
    FRoundness = FSliderHeight / 2;
    // Must come last, since it measures FDrawRect and copies FSliderRect.
    UpdateThumb();
}

void FXSlider::UpdateThumb() {
    // A track no longer than the thumb leaves it no room to travel.
    const int travel = std::max(0, TrackLength() - FIconSize);
    // The offset of the thumb's leading edge. A length of 225 and a thumb of 22 leave 203 pixels
    // of travel, so half the range gives 101.5, cut to 101. The cap at 1.0 keeps the thumb on the
    // track when the position is above the maximum.
    const int c = int(std::trunc(std::min(GetPercentage(), 1.0) * travel));
    FPositionDraw = c;
    FIconRect = vcl::Bounds(FDrawRect.Left, FDrawRect.Top, FIconSize, FIconSize);
    FSliderFull = FSliderRect;
    if (FOrientation == FXOrientation::Horizontal) {
        FIconRect.Offset(c, (FDrawRect.Height() - FIconSize) / 2);
        // The filling ends under the thumb's centre: 101 + 11 = 112 in the same example.
        FSliderFull.Right = FSliderFull.Left + c + FIconSize / 2;
    } else {
        FIconRect.Offset((FDrawRect.Width() - FIconSize) / 2, c);
        FSliderFull.Bottom = FSliderFull.Top + c + FIconSize / 2;
    }
}

int FXSlider::TickPosition(int I) const {
    const int base =
        (FOrientation == FXOrientation::Horizontal ? FDrawRect.Left : FDrawRect.Top) + FIconSize / 2;
    // The first tick sits where the thumb's centre is at the minimum. A single tick stays there
    // too, which keeps the division below away from zero.
    if (I <= 0 || FTotalTicks < 2)
        return base;
    const int span = TrackLength() - FIconSize;
    // Uses the same travel as the thumb, so ticks line up with its centre: tick 2 of 5 over 203
    // pixels lies 101 past the base.
    return base + int(std::trunc(double(I) / (FTotalTicks - 1) * span));
}

void FXSlider::ApplyScale(float Scaling) {
    FXWindowsControl::ApplyScale(Scaling);
    // Rounds to the nearest pixel instead of cutting off: at a scale of 1.25 the sizes 6 and 22
    // become 8 and 28.
    FSliderHeight = int(std::nearbyint(FSliderHeight * double(Scaling)));
    FIconSize = int(std::nearbyint(FIconSize * double(Scaling)));
}

// ---- colours and painting ----

void FXSlider::RefreshColors() {
    const bool dark = IsDarkTheme();
    if (GlobalThemeManager) {
        GlobalThemeManager->LoadColorSet(FDrawColors);
        GlobalThemeManager->LoadColorSet(FIconColors);
    }
    if (FCustomColors->GetEnabled()) {
        const FXCompleteColorSet custom(*FCustomColors, dark);
        FDrawColors.SetBackGround(custom.GetBackGround());
        FDrawColors.SetBackGroundInterior(custom.GetBackGroundInterior());
        FDrawColors.SetAccent(custom.GetAccent());
        // With custom colours the foreground becomes the thumb's face, and a darker shade of it
        // the outline.
        FIconColors.SetBackGroundInterior(custom.GetForeGround());
        FIconColors.SetBackGround(ShiftColorChannels(custom.GetForeGround(), -25));
        FIconColors.SetAccent(custom.GetAccent());
    } else {
        FDrawColors.SetBackGround(GetParentBackgroundColor(FDrawColors.GetBackGround()));
        if (dark) {
            // The order matters: both thumb colours below are derived from the interior as already
            // brightened here.
            FDrawColors.SetBackGroundInterior(ShiftColorChannels(FDrawColors.GetBackGroundInterior(), 150));
            FIconColors.SetBackGround(ShiftColorChannels(FDrawColors.GetBackGroundInterior(), -150));
            FIconColors.SetBackGroundInterior(ShiftColorChannels(FDrawColors.GetBackGroundInterior(), -100));
        } else {
            FDrawColors.SetBackGroundInterior(ShiftColorChannels(FDrawColors.GetBackGroundInterior(), -100));
            // In the light theme the thumb is derived from the page colour instead, with an
            // outline slightly darker than its face.
            FIconColors.SetBackGround(ShiftColorChannels(FDrawColors.GetBackGround(), -25));
            FIconColors.SetBackGroundInterior(ShiftColorChannels(FDrawColors.GetBackGround(), -10));
        }
    }
    // Comes after both branches so that the grey replaces a custom accent as well.
    if (!Enabled()) {
        // Muted as the design system shows a disabled control: the page stays, the accent of the
        // filling and of the thumb's dot turns a grey between the track and the page.
        const TColor muted =
            MixColors(ColorToGrey(FDrawColors.GetBackGroundInterior()), FDrawColors.GetBackGround(), 90);
        FDrawColors.SetAccent(muted);
        FIconColors.SetAccent(muted);
    }
}

// Paints from back to front; the thumb comes after the filling and covers its end.
void FXSlider::PaintContent() {
    SetColor(FDrawColors.GetBackGround());
    PaintBackground(false);
    vcl::TCanvas& canvas = Buffer();
    const bool horizontal = FOrientation == FXOrientation::Horizontal;

    FillRound(canvas, FSliderRect, FRoundness, FDrawColors.GetBackGroundInterior());
    if (FDrawSliderFilling)
        FillRound(canvas, FSliderFull, FRoundness, FDrawColors.GetAccent());

    // Ticks: a short mark at each side of the track, flush with the thumb's edges.
    const int tickLength = (FIconSize - FSliderHeight) / 2 - 3;
    // A thumb of 22 on a track of 6 gives marks 5 pixels long with a gap of 3 to the track. A
    // thumb at most 6 pixels larger than the track leaves no room, and the ticks are skipped.
    if (FTotalTicks > 0 && tickLength > 0) {
        const int near = horizontal ? FIconRect.Top : FIconRect.Left;
        const int far = horizontal ? FIconRect.Bottom : FIconRect.Right;
        for (int i = 0; i < FTotalTicks; ++i) {
            const int at = TickPosition(i);
            // The second start is measured back from the far edge, so that mark ends there instead
            // of beginning there.
            for (const int start : {near, far - tickLength}) {
                const TRect tick = horizontal ? TRect(at - 1, start, at + 1, start + tickLength)
                                              : TRect(start, at - 1, start + tickLength, at + 1);
                FillRound(canvas, tick, 2, FDrawColors.GetBackGroundInterior());
            }
        }
    }

    // The thumb with its centre dot.
    const auto fill = MakeGPBrush(MakeGPColor(FIconColors.GetBackGroundInterior(), 255));
    const auto outline = MakeGPPen(MakeGPColor(FIconColors.GetBackGround(), 255), 0.2f);
    GDIEllipse(canvas, FIconRect, fill.get(), outline.get(), false);
    TRect dot = FIconRect;
    // FCenterFill is the dot's share of the thumb in percent. At 50 and a size of 22 the dot
    // should be 11 wide; the inset (22 - 11) / 2 is cut to 5, which gives 12.
    const int inset = (FIconSize - int(std::trunc(FCenterFill / 100.0 * FIconSize))) / 2;
    dot.Inflate(-inset, -inset);
    const auto accent = MakeGPBrush(MakeGPColor(FIconColors.GetAccent(), 255));
    GDIEllipse(canvas, dot, accent.get(), nullptr, false);

    FXWindowsControl::PaintContent();
}

// ---- centre dot animation ----

void FXSlider::SetFillTarget() {
    // The dot grows under the pointer, shrinks while pressed and rests at 50 percent.
    switch (InteractionState()) {
    case FXControlState::Hover:
        FDestinedFill = 65;
        break;
    case FXControlState::Press:
        FDestinedFill = 45;
        break;
    default:
        FDestinedFill = 50;
        break;
    }
    // Switched on even if the dot already has its target size; the next tick then turns the timer
    // off without a redraw.
    FFillTick->SetEnabled(true);
}

bool FXSlider::FillAnimating() const {
    return FFillTick->Enabled();
}

void FXSlider::FillTick() {
    if (FCenterFill != FDestinedFill) {
        // min and max stop the last step at the target. Without them a dot at 64 would jump to 66
        // and swing around 65 for ever, with the timer still running.
        if (FCenterFill < FDestinedFill)
            FCenterFill = std::min(FCenterFill + FillStep, FDestinedFill);
        else
            FCenterFill = std::max(FCenterFill - FillStep, FDestinedFill);
        Redraw();
    }
    // Checked after the step, so the tick that reaches the target is also the last one.
    if (FCenterFill == FDestinedFill)
        FFillTick->SetEnabled(false);
}

// ---- input ----

void FXSlider::ShowPositionHint() {
    if (!FEnablePositionHint)
        return;
    std::string text = std::to_string(FPosition);
    if (OnHint)
        OnHint(this, text);
    FHint->SetText(text);
    // The popup is placed in screen coordinates, taken from the thumb's centre in the latest
    // layout.
    const vcl::TPoint thumb = ClientToScreen(
        vcl::TPoint{(FIconRect.Left + FIconRect.Right) / 2, (FIconRect.Top + FIconRect.Bottom) / 2});
    // Above (left of) the thumb; below (right of) it where the work area ends too close above.
    const vcl::TRect work = WorkAreaOf(vcl::Bounds(thumb.X, thumb.Y, 1, 1));
    vcl::TPoint centre = thumb;
    if (FOrientation == FXOrientation::Horizontal) {
        centre.Y -= 2 * FIconSize;
        // With a thumb size of 22 and its centre at 60, the popup's centre would be at 16. Since
        // 16 - 22 lies above a work area starting at 0, it moves to 60 + 44 = 104. An empty work
        // area leaves the first choice in place.
        if (!work.IsEmpty() && centre.Y - FIconSize < work.Top)
            centre.Y = thumb.Y + 2 * FIconSize;
    } else {
        centre.X -= 2 * FIconSize;
        if (!work.IsEmpty() && centre.X - FIconSize < work.Left)
            centre.X = thumb.X + 2 * FIconSize;
    }
    FHint->SetPosition(centre);
    FHint->Font().SetSize(HintFontSize);
    FHint->SetCenterToPosition(true);
    FHint->SetDuration(HintDuration);
    // Keeps the popup up during a drag. Callers that are not dragging switch auto-hide on
    // afterwards.
    FHint->SetAutoHide(false);
    FHint->Show();
}

void FXSlider::DragTo(int X, int Y) {
    const bool horizontal = FOrientation == FXOrientation::Horizontal;
    const int p = horizontal ? X : Y;
    const int start = horizontal ? FDrawRect.Left : FDrawRect.Top;
    // The thumb's centre follows the pointer.
    const int64_t target = DraggedValue(p - start - FIconSize / 2, TrackLength() - FIconSize, FMin, FMax);
    SetPositionInternal(target, false, true);
    // The hint shows the new value above the thumb's new place.
    RecalculateLayout();
    ShowPositionHint();
    Redraw();
}

void FXSlider::MouseMove(vcl::TShiftState Shift, int X, int Y) {
    FXWindowsControl::MouseMove(Shift, X, Y);
    if (FAutomaticMouseCursor)
        SetCursor(FIconRect.Contains(vcl::TPoint{X, Y}) ? vcl::crHandPoint : vcl::crDefault);
    // The state decides, not the place of the pointer, so a drag goes on when the pointer leaves
    // the thumb.
    if (InteractionState() == FXControlState::Press)
        DragTo(X, Y);
}

void FXSlider::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    FXWindowsControl::MouseDown(Button, Shift, X, Y);
    SetFillTarget();
    // Treats the press as a first move: once the base class has set the pressed state, the thumb
    // jumps to the pointer without waiting for a real move.
    MouseMove(Shift, X, Y);
    Redraw();
}

void FXSlider::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    FXWindowsControl::MouseUp(Button, Shift, X, Y);
    UpdateThumb();
    RecalculateLayout();
    SetFillTarget();
    ShowPositionHint();
    // The popup is not visible when position hints are disabled, and then there is nothing to time
    // out.
    if (FHint->IsVisible()) {
        FHint->SetAutoHide(true);
        FHint->SetDuration(HintDurationAfterRelease);
    }
    Redraw();
}

void FXSlider::InteractionChanged() {
    SetFillTarget();
    FXWindowsControl::InteractionChanged();
    // Leaving the pressed state by any route lets the popup hide, not only through MouseUp.
    if (InteractionState() != FXControlState::Press && FEnablePositionHint)
        FHint->SetAutoHide(true);
}

void FXSlider::StepKey(const std::string& Key) {
    // The step is widened to 64 bits before the minus sign, so negating it cannot overflow an int.
    const int64_t value = OffsetValue(FPosition, Key == "-" ? -int64_t(FSmallChange) : int64_t(FSmallChange));
    // Asks for the layout update, so the popup shown next finds the thumb at its new place.
    SetPositionInternal(value, true, true);
    ShowPositionHint();
    // No mouse release follows a key step, so the popup has to hide by itself.
    FHint->SetAutoHide(true);
}

void FXSlider::FilterKeyDown(bool& Allow, uint16_t Key, vcl::TShiftState Shift) {
    FXWindowsControl::FilterKeyDown(Allow, Key, Shift);
    const bool horizontal = FOrientation == FXOrientation::Horizontal;
    // Up means less on a vertical slider because its minimum is at the top. The arrows across the
    // slider's direction are left to the base class.
    const uint16_t less = horizontal ? vcl::VK_LEFT : vcl::VK_UP;
    const uint16_t more = horizontal ? vcl::VK_RIGHT : vcl::VK_DOWN;
    if (Key == less || Key == more) {
        StepKey(Key == less ? "-" : "+");
        Allow = false;
    }
}

void FXSlider::KeyPress(std::string& Key) {
    FXWindowsControl::KeyPress(Key);
    // Unlike the arrow keys, these characters work the same in both orientations.
    if (Key == "-")
        StepKey("-");
    else if (Key == "+" || Key == "=")
        StepKey("+");
}

void FXSlider::WndProc(vcl::TMessage& Message) {
    FXWindowsControl::WndProc(Message);
    // When the framework asks for a tooltip, the slider shows its position popup, which then hides
    // by itself.
    if (Message.Msg == vcl::CM_HINTSHOW) {
        ShowPositionHint();
        FHint->SetAutoHide(true);
    }
}

} // namespace Lumo
