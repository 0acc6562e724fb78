/*
 * Implements a themed panel and a scrolling panel that moves its children when one of its two own
 * bars moves. Wheel input becomes a distance, which either animates a bar or sets it directly; the
 * bar's change event then reaches ScrollPositionChanged, which shifts the children by the
 * difference from LastScroll and realigns them. Alignment in turn recomputes the bar ranges from
 * the children, so scrolling and layout call into each other. The methods that take part in this
 * loop compare before they set, and record the new state before they move anything.
 */
#include "design/controls/Lumo.Layouts.h"

#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.Utilities.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/ScrollBox.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Lumo {

using vcl::TRect;

namespace {

// Width of the vertical bar and height of the horizontal one.
constexpr int BarThickness = 12;

bool DarkTheme() {
    // Counts as light while there is no theme manager.
    return GlobalThemeManager && GlobalThemeManager->GetDarkTheme();
}

} // namespace

// ---- FXCustomLayout ----

FXCustomLayout::FXCustomLayout(vcl::TComponent* AOwner)
    : FXContainerWindowsControl(AOwner), FDrawColors(std::make_unique<FXCompleteColorSet>(this)),
      FCustomColors(std::make_unique<FXColorSets>(this)) {
    SetBounds(Left(), Top(), 250, 200);
}

FXCustomLayout::~FXCustomLayout() = default;

const vcl::TClassInfo& FXCustomLayout::ClassInfo() const {
    using C = FXCustomLayout;
    using namespace vcl::props;
    static const vcl::TClassInfo info{
        "FXCustomLayout",
        &FXContainerWindowsControl::ClassInfo(),
        {Enum("BackgroundColor", "FXBackgroundColor", {"Background", "Content"}, &C::BackgroundColor,
              &C::SetBackgroundColor, FXBackgroundColor::Background),
         Object<C, FXColorSets>("CustomColors", "FXColorSets", &C::CustomColors, &C::SetCustomColors),
         Boolean("KeepSolid", &C::KeepSolid, &C::SetKeepSolid, false),
         Boolean("Transparent", &FXWindowsControl::Transparent, &FXWindowsControl::SetTransparent, false)}};
    return info;
}

void FXCustomLayout::SetBackgroundColor(FXBackgroundColor Value) {
    if (Value == FBackground)
        return;
    FBackground = Value;
    RedrawIfReady();
}

void FXCustomLayout::SetKeepSolid(bool Value) {
    if (Value == FKeepSolid)
        return;
    FKeepSolid = Value;
    RedrawIfReady();
}

void FXCustomLayout::RefreshColors() {
    if (GlobalThemeManager)
        GlobalThemeManager->LoadColorSet(*FDrawColors);
    // Custom colours are skipped while the layout is disabled, so a disabled layout shows the
    // theme's colours with a grey foreground.
    if (Enabled() && FCustomColors->GetEnabled())
        FDrawColors->LoadFrom(*FCustomColors, DarkTheme());
    if (!Enabled())
        FDrawColors->SetForeGround(0x808080);
}

void FXCustomLayout::RecalculateLayout() {
    DrawRect = ClientRect();
}

void FXCustomLayout::PaintContent() {
    // The chosen colour has to be set first, since the solid fill below reads it back through
    // Color().
    SetColor(FBackground == FXBackgroundColor::Content ? FDrawColors->GetBackGroundInterior()
                                                       : FDrawColors->GetBackGround());
    PaintBackground(FKeepSolid);
    if (FKeepSolid) {
        vcl::TCanvas& canvas = Buffer();
        canvas.Brush().SetStyle(vcl::bsSolid);
        canvas.Brush().SetColor(Color());
        canvas.FillRect(AbsoluteRect());
    }
    FXContainerWindowsControl::PaintContent();
}

const vcl::TClassInfo& FXLayout::ClassInfo() const {
    static const vcl::TClassInfo info{"FXLayout", &FXCustomLayout::ClassInfo(), {}};
    return info;
}

// ---- FXScrollViewScrollbar ----

FXScrollViewScrollbar::FXScrollViewScrollbar(vcl::TComponent* AOwner) : FXScrollbar(AOwner) {
    // Mouse capture keeps a drag going when the pointer leaves the narrow bar, and the design
    // style lets the bar react to the mouse in the form designer.
    SetControlStyle(ControlStyle() + vcl::csCaptureMouse + vcl::csDesignInteractive);
    SetTabStop(false);
}

const vcl::TClassInfo& FXScrollViewScrollbar::ClassInfo() const {
    static const vcl::TClassInfo info{"FXScrollViewScrollbar", &FXScrollbar::ClassInfo(), {}};
    return info;
}

void FXScrollViewScrollbar::CalcAutoRange() {
    auto* layout = dynamic_cast<FXScrollLayout*>(Parent());
    if (!layout)
        return;
    const bool vertical = FOrientation == FXOrientation::Vertical;
    // The length the content is seen in; a shown horizontal bar covers the bottom of the
    // vertical one's, and a shown vertical bar the right of the horizontal one's.
    int visible = vertical ? layout->Height() : layout->Width();
    if (vertical) {
        if (layout->EnableHorizontal() && layout->HorzScroll().Visible())
            visible -= layout->HorzScroll().Height();
    } else if (layout->EnableVertical() && layout->VertScroll().Visible())
        visible -= layout->VertScroll().Width();

    int64_t extent = 0, farSide = 0;
    for (vcl::TControl* child : layout->ControlList()) {
        // Hidden children need no room, and the bars themselves must not count as content.
        if (!child->Visible() || dynamic_cast<FXScrollViewScrollbar*>(child))
            continue;
        const vcl::TAlign align = child->Align();
        const vcl::TAnchors anchors = child->Anchors();
        // Children that stretch with the view, such as alClient ones or those anchored to both
        // sides, add nothing: their size follows the layout and cannot define a range. Those
        // aligned to the far side are stacked, so their sizes are summed.
        if (vertical) {
            if (align == vcl::alBottom)
                farSide += child->Height();
            else if (align == vcl::alTop || (align == vcl::alNone && anchors.Contains(vcl::akTop) &&
                                             !anchors.Contains(vcl::akBottom)))
                extent = std::max<int64_t>(extent, FPosition + child->Top() + child->Height());
        } else {
            if (align == vcl::alRight)
                farSide += child->Width();
            else if (align == vcl::alLeft || (align == vcl::alNone && anchors.Contains(vcl::akLeft) &&
                                              !anchors.Contains(vcl::akRight)))
                extent = std::max<int64_t>(extent, FPosition + child->Left() + child->Width());
        }
    }

    // Children sit at places already shifted by the scroll, so adding FPosition gives their
    // unscrolled edge. At position 50 a child with Top 250 and Height 100 ends at 400; in a view
    // of 200 the range is 200, and an extend of 100 makes Max 300.
    int64_t range = extent + farSide - visible;
    // At the start position, far-side children alone open no range: extent 150 plus 80 at the
    // bottom in a view of 200 would give 30, but becomes 0.
    if (FPosition == 0 && visible >= extent)
        range = 0;
    // Content that shrank while scrolled keeps its range until the position goes back, so that
    // the position is not cut and the children do not jump. A view that grew (a larger window)
    // takes its new range at once, and content that all fits the view comes back to the top:
    // no empty room is left beside it.
    const bool grew = visible > FViewLength;
    // Stored on every pass, also when the range is left alone, so that growth is measured against
    // the latest length. It starts at 0, so the first pass with a visible length counts as grown.
    FViewLength = visible;
    const bool fits = extent + farSide <= visible;
    // At position 150, content shrinking to a range of 100 leaves Max untouched; once the position
    // is back at 100 or less, a pass takes the new range.
    if (range >= FPosition || grew || fits) {
        // The extra room is added only to a real range; otherwise content that fits would still
        // get a bar.
        range = std::max<int64_t>(range, 0);
        if (range > 0)
            range += vertical ? layout->ScrollExtendY() : layout->ScrollExtendX();
        SetMax(range);
    }
    SetVisible(FMax > 0 && layout->ShowScrollbars() &&
               (vertical ? layout->EnableVertical() : layout->EnableHorizontal()));
}

// ---- FXScrollLayout ----

FXScrollLayout::FXScrollLayout(vcl::TComponent* AOwner) : FXCustomLayout(AOwner) {
    // Both bars exist before either gets a parent, because AdjustClientRect and the range code use
    // the two together.
    FVertScroll = vcl::Make<FXScrollViewScrollbar>();
    FHorzScroll = vcl::Make<FXScrollViewScrollbar>();
    FXScrollViewScrollbar* bars[] = {FVertScroll.get(), FHorzScroll.get()};
    for (FXScrollViewScrollbar* bar : bars) {
        const bool vertical = bar == FVertScroll.get();
        bar->SetOrientation(vertical ? FXOrientation::Vertical : FXOrientation::Horizontal);
        // Only the thickness counts here; PositionScrollBars keeps it and sets the length.
        if (vertical)
            bar->SetWidth(BarThickness);
        else
            bar->SetBounds(bar->Left(), bar->Top(), bar->Height(), BarThickness);
        bar->SetTag(vertical ? 0 : 1);
        bar->SetMax(0);
        // OnChange ends a wheel animation so that its later steps do not overwrite the new
        // position. OnChangeValue is what moves the children.
        bar->OnChange = [this](vcl::TObject*) { StopScrollAnimations(); };
        bar->OnChangeValue = [this](vcl::TObject*) { ScrollPositionChanged(); };
        bar->SetParent(this);
    }
    FXIntAnim* anims[2];
    FAnimX = vcl::Make<FXIntAnim>();
    FAnimY = vcl::Make<FXIntAnim>();
    anims[0] = FAnimX.get();
    anims[1] = FAnimY.get();
    for (FXIntAnim* anim : anims) {
        FXScrollbar* bar = anim == FAnimX.get() ? static_cast<FXScrollbar*>(FHorzScroll.get())
                                                : static_cast<FXScrollbar*>(FVertScroll.get());
        anim->SetKind(FXAnimationKind::ReverseExpo);
        anim->SetDuration(1);
        anim->SetLatencyAdjustments(true);
        anim->SetLatencyCanSkipSteps(true);
        // A step only moves the bar; the children follow through the bar's OnChangeValue. The
        // handler holds plain pointers to the animation and the bar, so it must not outlive them.
        anim->SetOnStep([this, anim, bar](vcl::TObject*, int, int) {
            if (IsDestroyingOrOrphan())
                return;
            bar->SetPosition(anim->CurrentValue());
            // Handling messages here lets the moved content be painted between steps. It can also
            // run other handlers of this layout, such as a further wheel event, so it stays the
            // last action of the step.
            if (vcl::Application)
                vcl::Application->ProcessMessages();
        });
    }
}

FXScrollLayout::~FXScrollLayout() {
    // A run in flight would move the bars: end both before the bars go.
    FAnimX.reset();
    FAnimY.reset();
    FVertScroll.reset();
    FHorzScroll.reset();
}

const vcl::TClassInfo& FXScrollLayout::ClassInfo() const {
    using C = FXScrollLayout;
    using namespace vcl::props;
    // Each default equals the field's initial value in the header. The positions have none, which
    // is why they are stored even when 0.
    static const vcl::TClassInfo info{
        "FXScrollLayout",
        &FXCustomLayout::ClassInfo(),
        {Boolean("EnableHorizontal", &C::EnableHorizontal, &C::SetEnableHorizontal, true),
         Boolean("EnableVertical", &C::EnableVertical, &C::SetEnableVertical, true),
         Boolean("HandleScrolling", &C::HandleScrolling, &C::SetHandleScrolling, true),
         Boolean("KeepScrollClientWhenBarHidden", &C::KeepScrollClientWhenBarHidden,
                 &C::SetKeepScrollClientWhenBarHidden, false),
         // Always stored.
         Integer("PositionX", &C::PositionX, &C::SetPositionX, std::nullopt),
         Integer("PositionY", &C::PositionY, &C::SetPositionY, std::nullopt),
         Boolean("ResetScrollPositionToTopOn", &C::ResetScrollPositionToTopOn,
                 &C::SetResetScrollPositionToTopOn, true),
         Boolean("ScrollAnimation", &C::ScrollAnimation, &C::SetScrollAnimation, true),
         Integer("ScrollExtendX", &C::ScrollExtendX, &C::SetScrollExtendX, 100),
         Integer("ScrollExtendY", &C::ScrollExtendY, &C::SetScrollExtendY, 100),
         Boolean("ShowScrollbars", &C::ShowScrollbars, &C::SetShowScrollbars, true)}};
    return info;
}

// ---- properties ----

void FXScrollLayout::SetShowScrollbars(bool Value) {
    if (Value == FShowScrollbars)
        return;
    FShowScrollbars = Value;
    // The bars come first: the client rectangle that RecalculateLayout reads depends on which of
    // them are visible.
    PositionScrollBars();
    RecalculateLayout();
}

void FXScrollLayout::SetScrollExtendX(int Value) {
    if (Value == FExtendX)
        return;
    // The new room enters the range when CalcAutoRange next runs.
    FExtendX = Value;
    RecalculateLayout();
}

void FXScrollLayout::SetScrollExtendY(int Value) {
    if (Value == FExtendY)
        return;
    FExtendY = Value;
    RecalculateLayout();
}

void FXScrollLayout::SetEnableHorizontal(bool Value) {
    if (Value == FEnableHorizontal)
        return;
    FEnableHorizontal = Value;
    PositionScrollBars();
    RecalculateLayout();
}

void FXScrollLayout::SetEnableVertical(bool Value) {
    if (Value == FEnableVertical)
        return;
    FEnableVertical = Value;
    PositionScrollBars();
    RecalculateLayout();
}

void FXScrollLayout::SetPositionX(int Value) {
    // A stored position arrives before the children give the range.
    if (IsReading() && FHorzScroll->Max() < Value) {
        FHorzScroll->SetMax(Value);
        LastScroll.X = Value;
    }
    FHorzScroll->SetPosition(Value);
}

void FXScrollLayout::SetPositionY(int Value) {
    // Same steps as in SetPositionX, for the vertical bar.
    if (IsReading() && FVertScroll->Max() < Value) {
        FVertScroll->SetMax(Value);
        LastScroll.Y = Value;
    }
    FVertScroll->SetPosition(Value);
}

// ---- ranges and bars ----

void FXScrollLayout::UpdateScrollBars() {
    if (!IsReadyToDraw())
        return;
    // The vertical bar is computed with the horizontal bar's visibility from the previous pass;
    // the horizontal one then sees the vertical bar's new state. PositionScrollBars needs both Max
    // values, so it runs last.
    FVertScroll->CalcAutoRange();
    FHorzScroll->CalcAutoRange();
    PositionScrollBars();
}

void FXScrollLayout::PositionScrollBars() {
    // Runs during alignment, and changing a child can ask for another alignment, so bounds and
    // visibility are set only when they differ. In a 300 by 200 layout with both bars shown, the
    // vertical one is at left 288 with height 200, the horizontal one at top 188 with width 288,
    // which leaves the corner to the vertical bar.
    const bool showVert = FShowScrollbars && FEnableVertical && FVertScroll->Max() > 0;
    const int vertLeft = Width() - FVertScroll->Width();
    const int vertHeight = showVert ? Height() : 0;
    if (FVertScroll->Left() != vertLeft || FVertScroll->Top() != 0 || FVertScroll->Height() != vertHeight)
        FVertScroll->SetBounds(vertLeft, 0, FVertScroll->Width(), vertHeight);
    if (FVertScroll->Visible() != showVert)
        FVertScroll->SetVisible(showVert);

    // Comes after the vertical bar is settled, as the width depends on whether that bar is
    // visible.
    const bool showHorz = FShowScrollbars && FEnableHorizontal && FHorzScroll->Max() > 0;
    const int horzTop = Height() - FHorzScroll->Height();
    const int horzWidth = showHorz ? Width() - (FVertScroll->Visible() ? FVertScroll->Width() : 0) : 0;
    if (FHorzScroll->Left() != 0 || FHorzScroll->Top() != horzTop || FHorzScroll->Width() != horzWidth)
        FHorzScroll->SetBounds(0, horzTop, std::max(horzWidth, 0), FHorzScroll->Height());
    if (FHorzScroll->Visible() != showHorz)
        FHorzScroll->SetVisible(showHorz);
    // The bars lie above the content (brought up only when needed: that asks for a realignment).
    const vcl::TControlList& children = ControlList();
    const size_t n = children.size();
    // The test expects the vertical bar second to last and the horizontal one last. The two calls
    // below produce just that order; swapped, the test would fail again on each pass and keep
    // asking for realignment.
    if (n < 2 || children[n - 2] != FVertScroll.get() || children[n - 1] != FHorzScroll.get()) {
        FVertScroll->BringToFront();
        FHorzScroll->BringToFront();
    }
}

TRect FXScrollLayout::GetClientRect() const {
    TRect r = FXCustomLayout::GetClientRect();
    // The bars may not exist yet, or no longer, while the layout is built or torn down. The limits
    // keep a layout smaller than a bar from getting an inverted rectangle.
    if (FHorzScroll && FHorzScroll->Visible())
        r.Bottom = std::max(r.Top, r.Bottom - FHorzScroll->Height());
    if (FVertScroll && FVertScroll->Visible())
        r.Right = std::max(r.Left, r.Right - FVertScroll->Width());
    return r;
}

void FXScrollLayout::AdjustClientRect(TRect& Rect) const {
    // Max, Position and Visible are read below, so they are brought up to date first, even though
    // this method is const.
    const_cast<FXScrollLayout*>(this)->UpdateScrollBars();
    // The whole client area less the room of the bars, at minus the scroll positions.
    const TRect client = FXCustomLayout::GetClientRect();
    // With a client area of 300 by 200, a visible vertical bar with Max 500 at position 40 and no
    // horizontal range, the result starts at (0, -40) and is 288 wide and 500 high. The negative
    // origin makes aligned children land at their scrolled places, so a realignment does not undo
    // the scroll.
    int width = std::max<int64_t>(FHorzScroll->Max(), client.Width());
    int height = std::max<int64_t>(FVertScroll->Max(), client.Height());
    // With the keep option, an enabled bar's room is held back even while it is hidden, so the
    // content's width does not jump when the bar appears.
    if (FVertScroll->Visible() || (FKeepScrollClientWhenBarHidden && FEnableVertical))
        width -= FVertScroll->Width();
    if (FHorzScroll->Visible() || (FKeepScrollClientWhenBarHidden && FEnableHorizontal))
        height -= FHorzScroll->Height();
    Rect = vcl::Bounds(client.Left - int(FHorzScroll->Position()), client.Top - int(FVertScroll->Position()),
                       std::max(width, 0), std::max(height, 0));
}

void FXScrollLayout::AlignControls(vcl::TControl* AControl, TRect& Rect) {
    // Ranges and bars are settled before the base class places the children.
    UpdateScrollBars();
    FXCustomLayout::AlignControls(AControl, Rect);
}

void FXScrollLayout::HandleReady() {
    FXCustomLayout::HandleReady();
    // Earlier calls returned at once because the layout was not ready to draw, so the ranges are
    // worked out here.
    UpdateScrollBars();
}

void FXScrollLayout::AfterResize() {
    FXCustomLayout::AfterResize();
    UpdateScrollBars();
}

void FXScrollLayout::Resize() {
    FXCustomLayout::Resize();
    UpdateScrollBars();
}

void FXScrollLayout::Loaded() {
    FXCustomLayout::Loaded();
    // Drops a stored position once loading is done; with the option off, the layout opens where it
    // was saved.
    if (FResetScrollPositionToTopOn) {
        FHorzScroll->SetPosition(0);
        FVertScroll->SetPosition(0);
    }
}

// ---- scrolling ----

void FXScrollLayout::ScrollPositionChanged() {
    if (IsReading())
        return;
    const vcl::TPoint p{int(FHorzScroll->Position()), int(FVertScroll->Position())};
    const vcl::TPoint last = LastScroll;
    // Recorded before the children move: the realignment in ScrollContent can change a range and
    // with it a position, and a nested call must measure from the new place. A bar going from 30
    // to 50 gives DY = -20, so the children move up.
    LastScroll = p;
    ScrollContent(last.X - p.X, last.Y - p.Y);
}

void FXScrollLayout::ScrollContent(int DX, int DY) {
    const bool shown = HandleAllocated() && Showing();
    // The platform's call moves every windowed child, the bars included; the realignment below
    // puts the bars back.
    if (shown)
        vcl::ScrollWindow(this, DX, DY);
    // A copy of the list, so that changes to the children's order or number during the moves do
    // not disturb the loop.
    const vcl::TControlList children = ControlList();
    for (vcl::TControl* child : children) {
        // Children without a window are not moved by the platform call, so they are shifted by
        // hand in either case. Windowed ones are shifted by hand only when that call was not made;
        // the bars and client-aligned children are then left to the realignment.
        if (!child->IsWindowed())
            child->SetBounds(child->Left() + DX, child->Top() + DY, child->Width(), child->Height());
        else if (!shown && child != FVertScroll.get() && child != FHorzScroll.get() &&
                 child->Align() != vcl::alClient)
            child->SetBounds(child->Left() + DX, child->Top() + DY, child->Width(), child->Height());
    }
    Realign();
    RedrawIfReady();
    if (IsDesigning())
        Invalidate();
}

void FXScrollLayout::StopScrollAnimations() {
    FAnimX->Stop();
    FAnimY->Stop();
}

void FXScrollLayout::AnimateBar(FXIntAnim& Anim, FXScrollbar& Bar, int Amount) {
    const int64_t position = Bar.Position();
    // A run starts from where the bar is now, even when it replaces one that has not finished.
    Anim.SetStartValue(int(position));
    // While a run is under way, the amount is added to its goal, so quick notches add up: at
    // position 40 on the way to 100, another 60 aims at 160, not 100. This has to be read before
    // Stop and before the new end value is set.
    int64_t target = Anim.Running() ? int64_t(Anim.EndValue()) + Amount : position + Amount;
    // std::clamp needs a lower bound not above the upper one, hence the inner max.
    target = std::clamp(target, Bar.Min(), std::max(Bar.Min(), Bar.Max()));
    Anim.SetEndValue(int(target));
    Anim.Stop();
    // At the end of the range start and goal are equal, and no run is started.
    if (Anim.StartValue() != Anim.EndValue())
        Anim.Start();
}

int FXScrollLayout::WheelAmount(int WheelDelta) {
    const int notch = WheelScrollAmount(WheelDelta, GetClientRect().Height());
    // A full notch or more takes the plain distance and drops any fraction left from finer input.
    if (std::abs(WheelDelta) >= vcl::WHEEL_DELTA) {
        FWheelRest = 0;
        return notch;
    }
    // With a notch distance of 90, a delta of 30 out of 120 adds 22.5: the first event returns 22
    // and keeps 0.5, the next one returns 23. The direction comes from the notch value, so the
    // delta is used without its sign, and truncation treats both directions alike.
    FWheelRest += double(notch) * std::abs(WheelDelta) / vcl::WHEEL_DELTA;
    const int amount = int(std::trunc(FWheelRest));
    FWheelRest -= amount;
    return amount;
}

bool FXScrollLayout::DoMouseWheel(vcl::TShiftState Shift, int WheelDelta, vcl::TPoint MousePos) {
    // With Ctrl held, or with scroll handling off, the wheel is left to the base class.
    if (!FHandleScrolling || Shift.Contains(vcl::ssCtrl))
        return FXCustomLayout::DoMouseWheel(Shift, WheelDelta, MousePos);
    const int amount = WheelAmount(WheelDelta);
    // Shift chooses the horizontal bar, and so does a vertical bar without a range, so a plain
    // wheel scrolls content that is only too wide.
    const bool horizontal = Shift.Contains(vcl::ssShift) || FVertScroll->Max() == 0;
    FXScrollbar& bar = horizontal ? static_cast<FXScrollbar&>(*FHorzScroll) : *FVertScroll;
    FXIntAnim& anim = horizontal ? *FAnimX : *FAnimY;
    // Less than a pixel so far: the event still counts as handled, the fraction waits in
    // FWheelRest, and a running animation is not restarted.
    if (amount == 0)
        return true;
    // In the designer the bar jumps straight to the new position instead of being animated.
    if (FScrollAnimation && !IsDesigning())
        AnimateBar(anim, bar, amount);
    else
        bar.SetPosition(bar.Position() + amount);
    return true;
}

} // namespace Lumo
