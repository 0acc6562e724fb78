/*
 * Runs a scroll bar whose thumb, arrow buttons, keys and dragging all change one 64-bit position.
 * User input goes through UserSetPosition to SetPosition, which limits the value, fires the events
 * and asks for a new layout. RecalculateLayout turns the position into the rectangles that
 * painting and hit tests share. Interaction also opens and closes the bar: SetMinimised starts an
 * animation that feeds FTrackLevel, and PaintContent mixes the track colour from it. A second
 * timer repeats steps while an arrow button is held.
 */
#include "design/controls/Lumo.Scrollbar.h"

#include "design/controls/Lumo.TrackValues.h"
#include "design/core/Lumo.GDI.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/GdiPlus.h"

#include <algorithm>
#include <cmath>

namespace Lumo {

using vcl::TRect;

namespace {

constexpr uint32_t FirstRepeatMs = 500;
constexpr uint32_t NextRepeatMs = 50;

// A solid triangle in Box: pointing up, down, left or right.
enum class TArrow { Up, Down, Left, Right };

// The tip lies in the middle of the edge the arrow points to, and the opposite edge is the base,
// so the triangle fills the whole box.
void FillArrow(vcl::TCanvas& Canvas, const TRect& Box, TArrow Direction, TColor Color) {
    const float l = float(Box.Left), t = float(Box.Top), r = float(Box.Right), b = float(Box.Bottom);
    const float cx = (l + r) / 2, cy = (t + b) / 2;
    std::vector<vcl::TGPPointF> points;
    switch (Direction) {
    case TArrow::Up:
        points = {{cx, t}, {r, b}, {l, b}};
        break;
    case TArrow::Down:
        points = {{l, t}, {r, t}, {cx, b}};
        break;
    case TArrow::Left:
        points = {{l, cy}, {r, t}, {r, b}};
        break;
    case TArrow::Right:
        points = {{l, t}, {r, cy}, {l, b}};
        break;
    }
    vcl::TGPGraphics graphics(Canvas);
    graphics.SetSmoothingMode(vcl::SmoothingMode::AntiAlias);
    const auto brush = MakeGPBrush(MakeGPColor(Color, 255));
    graphics.FillPolygon(*brush, points);
}

void FillRound(vcl::TCanvas& Canvas, const TRect& Rect, int Radius, TColor Color) {
    const auto brush = MakeGPBrush(MakeGPColor(Color, 255));
    GDIRoundRect(Canvas, FXRoundRect(Rect, Radius), brush.get(), nullptr, false);
}

} // namespace

FXScrollbar::FXScrollbar(vcl::TComponent* AOwner) : FXRangeControl(AOwner) {
    FCustomColors = std::make_unique<FXCompleteColorSets>(this);
    FAutoFocusLine = true;

    // Created without an owner, so the unique_ptr alone decides when the timer goes.
    FRepeater = std::make_unique<vcl::TTimer>(nullptr);
    FRepeater->SetEnabled(false);
    FRepeater->SetInterval(FirstRepeatMs);
    FRepeater->SetOnTimer([this](vcl::TObject*) { RepeatStep(); });

    FAnim = vcl::Make<FXIntAnim>();
    FAnim->SetLatencyAdjustments(true);
    // The run covers the same 0..255 scale as FTrackLevel, which PaintContent uses as the weight
    // of the track colour over the background.
    FAnim->SetStartValue(0);
    FAnim->SetEndValue(255);
    FAnim->SetKind(FXAnimationKind::ReverseExpo);
    FAnim->SetOnStep([this](vcl::TObject*, int, int) {
        FTrackLevel = FAnim->CurrentValue();
        Redraw();
    });

    SetBounds(Left(), Top(), 12, 225);
}

FXScrollbar::~FXScrollbar() {
    // A run in flight would redraw this control: end it before anything of the bar goes.
    FAnim.reset();
    FRepeater.reset();
}

const vcl::TClassInfo& FXScrollbar::ClassInfo() const {
    using C = FXScrollbar;
    using namespace vcl::props;
    static const vcl::TClassInfo info{
        "FXScrollbar",
        &FXRangeControl::ClassInfo(),
        {Boolean("Animation", &C::Animation, &C::SetAnimation, std::nullopt),
         Boolean("AutoMinimise", &C::AutoMinimise, &C::SetAutoMinimise, true),
         Object<C, FXCompleteColorSets>("CustomColors", "FXCompleteColorSets", &C::CustomColors,
                                        &C::SetCustomColors),
         Integer("CustomScrollbarSize", &C::CustomScrollbarSize, &C::SetCustomScrollbarSize, std::nullopt),
         Boolean("EnableButtons", &C::EnableButtons, &C::SetEnableButtons, true),
         Boolean("Minimised", &C::Minimised, &C::SetMinimised, true),
         Enum("Orientation", "FXOrientation", {"Horizontal", "Vertical"}, &C::Orientation, &C::SetOrientation,
              FXOrientation::Vertical),
         Integer("PageSize", &C::PageSize, &C::SetPageSize, 1),
         Integer<C, int64_t>("Position", &C::Position, &C::SetPosition, std::nullopt),
         Boolean("PreferLeftSide", &C::PreferLeftSide, &C::SetPreferLeftSide, false)}};
    return info;
}

// ---- values ----

double FXScrollbar::GetPercentageCustom(int64_t Value) const {
    return RangePercentage(Value, FMin, FMax);
}

void FXScrollbar::SetPosition(int64_t Value) {
    const bool reading = IsReading();
    // The upper bound is raised to Min if needed, because std::clamp requires ordered bounds.
    // While reading, the value is stored as it comes, since Min and Max may not be loaded yet.
    if (!reading)
        Value = std::clamp(Value, FMin, std::max(FMin, FMax));
    // Compared after limiting, so pushing against an end fires no OnChangeValue: at 100 of 0..100,
    // a request for 120 becomes 100 and stops here.
    if (Value == FPosition)
        return;
    FPosition = Value;
    if (!reading && OnChangeValue)
        OnChangeValue(this);
    RelayoutAndRedrawIfReady();
}

// OnChange marks user input and fires even if the position stayed the same; OnChangeValue follows
// real changes from code and user alike.
void FXScrollbar::UserSetPosition(int64_t Value) {
    SetPosition(Value);
    if (OnChange)
        OnChange(this);
}

void FXScrollbar::SetPageSize(int Value) {
    if (Value == FPageSize || Value <= 0)
        return;
    FPageSize = Value;
    RelayoutAndRedrawIfReady();
}

void FXScrollbar::SetCustomScrollbarSize(int Value) {
    // The thumb runs along the bar: its length is limited by the bar's length.
    const int length = FOrientation == FXOrientation::Vertical ? Height() : Width();
    // A length of 0 or less is accepted and returns the thumb to its automatic size in
    // RecalculateLayout.
    if (Value == FCustomScrollBarHeight || Value >= length)
        return;
    FCustomScrollBarHeight = Value;
    RelayoutAndRedrawIfReady();
}

void FXScrollbar::SetEnableButtons(bool Value) {
    if (Value == FEnableButtons)
        return;
    FEnableButtons = Value;
    RelayoutAndRedrawIfReady();
}

void FXScrollbar::SetOrientation(FXOrientation Value) {
    if (Value == FOrientation)
        return;
    FOrientation = Value;
    // A form being read brings its own width and height, so swapping them here would turn the bar
    // the wrong way.
    if (IsReading()) {
        RelayoutAndRedrawIfReady();
        return;
    }
    SetBounds(Left(), Top(), Height(), Width());
    RelayoutAndRedrawIfReady();
}

void FXScrollbar::SetMinimised(bool Value) {
    if (Value == FMinimised)
        return;
    FMinimised = Value;
    // A run still going in the other direction is ended first, so it cannot compete with the new
    // one or overwrite the final shade set below.
    FAnim->Stop();
    if (FAnimation && !IsDesigning()) {
        FAnim->SetDuration(1.0f);
        // Closing plays the run backwards, from 255 to 0.
        FAnim->SetInverse(FMinimised);
        FAnim->Start();
    } else {
        // Without animation the track shows its final shade at once, not after a run on another
        // thread has reached its last step.
        FTrackLevel = FMinimised ? 0 : 255;
    }
    RelayoutAndRedrawIfReady();
}

void FXScrollbar::SetAnimation(bool Value) {
    FAnimation = Value;
    // Switching animation off during a run jumps to the shade that run was heading for.
    if (Value || !FAnim->Running())
        return;
    FAnim->Stop();
    FTrackLevel = FMinimised ? 0 : 255;
    RedrawIfReady();
}

// ---- layout ----

void FXScrollbar::RecalculateLayout() {
    const bool vertical = FOrientation == FXOrientation::Vertical;
    DrawRect = ClientRect();
    SliderRect = DrawRect;

    // The arrow buttons: squares at both ends.
    const int side = vertical ? DrawRect.Width() : DrawRect.Height();
    Button1 = vcl::Bounds(DrawRect.Left, DrawRect.Top, side, side);
    Button2 = Button1;
    if (vertical)
        Button2.Offset(0, DrawRect.Height() - side);
    else
        Button2.Offset(DrawRect.Width() - side, 0);
    const int buttons = !FEnableButtons ? 0
                        : vertical      ? Button1.Height() + Button2.Height()
                                        : Button1.Width() + Button2.Width();

    SliderRect.Inflate(-FSliderSpacing, -FSliderSpacing);
    // The spacing comes off twice at each end, first through Inflate and then here. A vertical bar
    // of 12 by 225 with a spacing of 2 and both buttons gets 225 - 4 - 4 - 24 = 193.
    const int track = (vertical ? SliderRect.Height() : SliderRect.Width()) - 2 * FSliderSpacing - buttons;

    int thumb;
    // A custom length wins. A page size of 1 says nothing about proportion, so it gets a fixed 40
    // pixels; larger pages give a proportional thumb.
    if (FCustomScrollBarHeight > 0)
        thumb = FCustomScrollBarHeight;
    else if (FPageSize < 2)
        thumb = 40;
    else {
        // The page's share of the range, wherever the range starts.
        const double share = FMax == FMin ? 0 : double(FPageSize) / (double(FMax) - double(FMin));
        // A page of 50 in 0..200 on a track of 193 gives 0.25 * 193, cut to 48. The floor of 20
        // keeps the thumb easy to grab when the share is tiny, and a page larger than the range
        // counts as the whole of it.
        thumb = std::max(20, int(std::trunc(std::min(share, 1.0) * track)));
    }
    // On a short bar the thumb is cut to the track, so that it never covers the buttons or leaves
    // the control; without a track there is no thumb.
    thumb = std::clamp(thumb, 0, std::max(track, 0));
    FScrollBarHeight = thumb;

    // The thumb travels over the track less its own length. At half of the range, with a track of
    // 193, a thumb of 40 and 24 for the buttons, the offset is 12 + 76 = 88.
    const int offset = buttons / 2 + int(std::trunc(GetPercentage() * (track - thumb)));
    if (vertical) {
        SliderRect.Bottom = SliderRect.Top + thumb;
        SliderRect.Offset(0, offset);
        FRoundness = DrawRect.Width() / 2;
        FSliderSize = SliderRect.Width() / 2;
    } else {
        SliderRect.Right = SliderRect.Left + thumb;
        SliderRect.Offset(offset, 0);
        FRoundness = DrawRect.Height() / 2;
        FSliderSize = SliderRect.Height() / 2;
    }
}

void FXScrollbar::ApplyScale(float Scaling) {
    // A length of 0 stays 0, so an automatic thumb remains automatic after scaling.
    SetCustomScrollbarSize(int(std::nearbyint(double(FCustomScrollBarHeight) * Scaling)));
    FXWindowsControl::ApplyScale(Scaling);
}

// ---- colours and painting ----

void FXScrollbar::RefreshColors() {
    const bool dark = GlobalThemeManager && GlobalThemeManager->GetDarkTheme();
    if (GlobalThemeManager)
        FDrawColors.Assign(&GlobalThemeManager->SystemColor);
    else
        FDrawColors.LoadFrom(FXCompleteColorSets(), false);
    // Without custom colours the thumb's shade is derived from the track: lighter in the dark
    // theme and darker in the light one, so it stands out in both.
    if (FCustomColors->GetEnabled())
        FDrawColors.LoadFrom(*FCustomColors, dark);
    else
        FDrawColors.SetForeGround(ShiftColorChannels(FDrawColors.GetBackGroundInterior(), dark ? 75 : -75));
    // Comes last so that a disabled bar is muted with custom colours too.
    if (!Enabled()) {
        const TColor muted = ShiftColorChannels(FDrawColors.GetBackGround(), 20);
        FDrawColors.SetAccent(muted);
        FDrawColors.SetBackGround(muted);
    }
}

void FXScrollbar::PaintContent() {
    const bool vertical = FOrientation == FXOrientation::Vertical;
    SetColor(FDrawColors.GetBackGround());
    PaintBackground(false);
    vcl::TCanvas& canvas = Buffer();

    // The track fades in as the bar opens.
    const TColor track = MixColors(FDrawColors.GetBackGround(), FDrawColors.GetBackGroundInterior(),
                                   uint8_t(std::clamp(FTrackLevel, 0, 255)));
    FillRound(canvas, DrawRect, 2 * FRoundness, track);

    TRect thumb = SliderRect;
    // Minimising changes just the drawn thumb, to half its thickness against one edge. SliderRect
    // keeps the full size, so opening the bar needs no different geometry.
    if (FMinimised) {
        if (vertical) {
            if (FPreferLeftSide)
                thumb.Right = thumb.Left + FSliderSize;
            else
                thumb.Left = thumb.Right - FSliderSize;
        } else {
            if (FPreferLeftSide)
                thumb.Bottom = thumb.Top + FSliderSize;
            else
                thumb.Top = thumb.Bottom - FSliderSize;
        }
    }
    FillRound(canvas, thumb, FRoundness, FDrawColors.GetForeGround());

    if (FEnableButtons && !FMinimised) {
        const int s = FSliderSpacing;
        // Arrows are inset by half the spacing, and by all of it while pressed, so a held arrow
        // looks smaller. With a spacing of 2 that is 1 and 2 pixels.
        const int normal = int(std::nearbyint(s / 2.0));
        const bool pressed = InteractionState() == FXControlState::Press;
        const int k1 = pressed && Contains1 ? s : normal;
        const int k2 = pressed && Contains2 ? s : normal;
        TRect box1 = Button1, box2 = Button2;
        if (vertical) {
            box1.Top += s;
            box2.Bottom -= s;
        } else {
            box1.Left += s;
            box2.Right -= s;
        }
        box1.Inflate(-k1, -k1);
        box2.Inflate(-k2, -k2);
        FillArrow(canvas, box1, vertical ? TArrow::Up : TArrow::Left, FDrawColors.GetForeGround());
        FillArrow(canvas, box2, vertical ? TArrow::Down : TArrow::Right, FDrawColors.GetForeGround());
    }
    FXWindowsControl::PaintContent();
}

// ---- interaction ----

void FXScrollbar::InteractionChanged() {
    // Any state other than None opens the bar. SetMinimised ignores an unchanged value, so going
    // from hover to press does not restart the animation.
    if (FAutoMinimise)
        SetMinimised(InteractionState() == FXControlState::None);
    else
        RecalculateLayout();
    FXWindowsControl::InteractionChanged();
}

void FXScrollbar::RepeatStep() {
    // Shortens the wait after the first repeat. If the pointer leaves the held button the ticks go
    // on without effect, and stepping resumes when MouseMove finds it over a button again.
    FRepeater->SetInterval(NextRepeatMs);
    if (Contains1)
        UserSetPosition(OffsetValue(FPosition, -int64_t(FSmallChange)));
    else if (Contains2)
        UserSetPosition(OffsetValue(FPosition, FSmallChange));
}

void FXScrollbar::MouseMove(vcl::TShiftState Shift, int X, int Y) {
    FXWindowsControl::MouseMove(Shift, X, Y);
    Contains1 = false;
    Contains2 = false;
    // Buttons are not tested during a drag, so pulling the thumb across one does not turn the drag
    // into steps.
    if (FEnableButtons && !FPressInitiated) {
        Contains1 = Button1.Contains(vcl::Point(X, Y));
        Contains2 = Button2.Contains(vcl::Point(X, Y));
    }
    if (!FPressInitiated)
        return;
    const bool vertical = FOrientation == FXOrientation::Vertical;
    // Half the thumb is taken off the pointer and a whole one off the length, so both ends stay
    // reachable. With a length of 225 and a thumb of 40, a pointer at 20 gives 0 out of 185.
    const double length = vertical ? DrawRect.Height() : DrawRect.Width();
    const double point = vertical ? Y - DrawRect.Top : X - DrawRect.Left;
    // The thumb's centre follows the pointer.
    const int64_t target =
        DraggedValue(point - FScrollBarHeight / 2.0, length - FScrollBarHeight, FMin, FMax);
    UserSetPosition(target);
}

void FXScrollbar::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    FXWindowsControl::MouseDown(Button, Shift, X, Y);
    if (Button != vcl::mbLeft)
        return;
    // Refreshes the button flags for the point of the press, as there may have been no move before
    // it. The drag flag is set after this call, so the press alone does not shift the thumb; the
    // next move does.
    MouseMove(Shift, X, Y);
    if (!Contains1 && !Contains2) {
        // Without buttons the whole bar is track: a press anywhere drags.
        FPressInitiated = true;
        return;
    }
    // The first step is immediate. It also sets the short interval, so the long one has to be set
    // after it.
    RepeatStep();
    FRepeater->SetInterval(FirstRepeatMs);
    FRepeater->SetEnabled(true);
}

void FXScrollbar::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    FXWindowsControl::MouseUp(Button, Shift, X, Y);
    FPressInitiated = false;
    // Draws the arrows again at their normal size once the press is over.
    if (FEnableButtons)
        Redraw();
    FRepeater->SetEnabled(false);
}

void FXScrollbar::KeyPress(std::string& Key) {
    FXWindowsControl::KeyPress(Key);
    // Keys count as user input, so OnChange fires even at an end of the range.
    if (Key == "-")
        UserSetPosition(OffsetValue(FPosition, -int64_t(FSmallChange)));
    else if (Key == "+")
        UserSetPosition(OffsetValue(FPosition, FSmallChange));
}

} // namespace Lumo
