/*
 * Scrolls a container by moving its children: a changed bar position becomes a ScrollBy with the
 * difference, and aligned children are placed in a content area shifted by the positions.
 * AlignControls drives the upkeep: it computes the ranges when AutoScroll is on, clamps the
 * positions to them, then aligns. A clamp can move children and so lead back to alignment, which
 * is why UpdateScrollBars guards against re-entry. ScrollWindow stands apart: it moves the
 * windowed children of a control and touches no bar.
 */
#include "platform/vcl/ScrollBox.h"

#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

#include <algorithm>

namespace vcl {

std::unique_ptr<TCanvas> MakeControlCanvas(TControl& control);

// TControlScrollBar

TControlScrollBar::TControlScrollBar(TScrollingWinControl& control, TScrollBarKind kind)
    : FControl(control), FKind(kind) {}

const TClassInfo& TControlScrollBar::ClassInfo() const {
    using C = TControlScrollBar;
    using namespace props;
    static const TClassInfo info{"TControlScrollBar",
                                 &TPersistent::ClassInfo(),
                                 {Integer("Increment", &C::Increment, &C::SetIncrement, 8),
                                  Integer("Position", &C::Position, &C::SetPosition, 0),
                                  Integer("Range", &C::Range, &C::SetRange, 0),
                                  Boolean("Visible", &C::Visible, &C::SetVisible, true)}};
    return info;
}

// Visibility and range come before the position, because SetPosition clamps against both: a
// position of 50 set while the range is still 0 would end as 0. Going through SetRange also turns
// off the control's AutoScroll.
void TControlScrollBar::Assign(const TPersistent* source) {
    if (const auto* bar = dynamic_cast<const TControlScrollBar*>(source)) {
        FIncrement = bar->FIncrement;
        SetVisible(bar->FVisible);
        SetRange(bar->FRange);
        SetPosition(bar->FPosition);
        return;
    }
    TPersistent::Assign(source);
}

int TControlScrollBar::ControlSize() const {
    return FKind == sbHorizontal ? FControl.ClientWidth() : FControl.ClientHeight();
}

// With a range of 500 and a view of 200 the position can reach 300; with a range of 150 it stays
// at 0.
int TControlScrollBar::MaxPosition() const {
    return FVisible ? std::max(0, FRange - ControlSize()) : 0;
}

bool TControlScrollBar::IsScrollBarVisible() const {
    return FVisible && FRange > ControlSize();
}

void TControlScrollBar::SetRange(int value) {
    // A range set by hand ends the automatic one, as on the platform.
    FControl.FAutoScroll = false;
    DoSetRange(value);
}

void TControlScrollBar::DoSetRange(int value) {
    FRange = std::max(value, 0);
    // Setting the same position again clamps it to the new range. At position 300 with a view of
    // 200, a range cut from 500 to 400 gives position 200 and moves the children by +100.
    SetPosition(FPosition);
}

void TControlScrollBar::SetPosition(int value) {
    // Range and view size may not be final during reading, so only negative values are cut and no
    // child is moved; UpdateScrollBars clamps once it runs after reading.
    if (FControl.IsReading()) {
        FPosition = std::max(value, 0);
        return;
    }
    value = std::clamp(value, 0, MaxPosition());
    if (value == FPosition)
        return;
    // Content moves against the position: going from 0 to 30 shifts the children by -30. FPosition
    // is stored before ScrollBy because the realignment there reads it in AutoRange and
    // AdjustClientRect.
    const int delta = FPosition - value;
    FPosition = value;
    if (FKind == sbHorizontal)
        FControl.ScrollBy(delta, 0);
    else
        FControl.ScrollBy(0, delta);
}

void TControlScrollBar::SetVisible(bool value) {
    if (value == FVisible)
        return;
    FVisible = value;
    // Hiding the bar makes MaxPosition 0, so this call scrolls the children back to the start.
    // Showing it again does not restore the earlier position.
    FControl.UpdateScrollBars();
}

// TScrollingWinControl

TScrollingWinControl::TScrollingWinControl(TComponent* owner)
    : TWinControl(owner), FHorzScrollBar(std::make_unique<TControlScrollBar>(*this, sbHorizontal)),
      FVertScrollBar(std::make_unique<TControlScrollBar>(*this, sbVertical)) {}

TScrollingWinControl::~TScrollingWinControl() = default;

const TClassInfo& TScrollingWinControl::ClassInfo() const {
    using C = TScrollingWinControl;
    using namespace props;
    static const TClassInfo info{
        "TScrollingWinControl",
        &TWinControl::ClassInfo(),
        {Boolean("AutoScroll", &C::AutoScroll, &C::SetAutoScroll, true),
         Object("HorzScrollBar", "TControlScrollBar", &C::HorzScrollBar, &C::SetHorzScrollBar),
         Object("VertScrollBar", "TControlScrollBar", &C::VertScrollBar, &C::SetVertScrollBar)}};
    return info;
}

void TScrollingWinControl::SetAutoScroll(bool value) {
    if (value == FAutoScroll)
        return;
    FAutoScroll = value;
    // Turning it on realigns so that the ranges are computed at once; turning it off keeps the
    // last ranges.
    if (value)
        Realign();
}

// Left and Top are relative to the scrolled view, so adding the position gives a place in the
// content and the result does not change with scrolling: a child at -30 with width 200 and
// position 30 ends at 200. A trailing child of 50 makes that 250. Children whose place or size
// depends on the area itself, such as alClient ones, are not counted, or the range would feed on
// itself.
int TScrollingWinControl::AutoRange(TScrollBarKind kind) const {
    const bool horz = kind == sbHorizontal;
    const int position = (horz ? FHorzScrollBar : FVertScrollBar)->Position();
    const TAlign leading = horz ? alLeft : alTop;
    const TAlign trailing = horz ? alRight : alBottom;
    const TAnchorKind near = horz ? akLeft : akTop;
    const TAnchorKind far = horz ? akRight : akBottom;
    int extent = 0, stacked = 0;
    for (const TControl* c : FControls) {
        if (!c->Visible())
            continue;
        const TMargins& m = *c->Margins();
        const bool withMargins = c->AlignWithMargins();
        const int before = withMargins ? (horz ? m.Left() : m.Top()) : 0;
        const int after = withMargins ? (horz ? m.Right() : m.Bottom()) : 0;
        const int length = horz ? c->Width() : c->Height();
        // Only the margin after the child is added, since its Left or Top already lies behind the
        // one before it.
        if (c->Align() == leading ||
            (c->Align() == alNone && c->Anchors().Contains(near) && !c->Anchors().Contains(far)))
            extent = std::max(extent, position + (horz ? c->Left() : c->Top()) + length + after);
        else if (c->Align() == trailing)
            stacked += before + length + after;
    }
    return extent + stacked;
}

void TScrollingWinControl::CalcAutoRange() {
    if (!FAutoScroll)
        return;
    // DoSetRange is used because SetRange would switch AutoScroll off.
    FHorzScrollBar->DoSetRange(AutoRange(sbHorizontal));
    FVertScrollBar->DoSetRange(AutoRange(sbVertical));
}

void TScrollingWinControl::UpdateScrollBars() {
    if (FUpdatingScrollBars || IsReading())
        return;
    FUpdatingScrollBars = true;
    try {
        // Not a no-op: SetPosition clamps the present value against the current range, view and
        // visibility.
        FHorzScrollBar->SetPosition(FHorzScrollBar->Position());
        FVertScrollBar->SetPosition(FVertScrollBar->Position());
    } catch (...) {
        // Left set, the flag would make each later call return at once and the positions would no
        // longer be clamped.
        FUpdatingScrollBars = false;
        throw;
    }
    FUpdatingScrollBars = false;
}

void TScrollingWinControl::ScrollBy(int dx, int dy) {
    if (dx == 0 && dy == 0)
        return;
    // One realignment after all children moved, not one per child.
    DisableAlign();
    try {
        // A copy, so that a change to FControls during SetBounds cannot upset the loop.
        const TControlList children = FControls;
        for (TControl* c : children)
            c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    } catch (...) {
        // Each DisableAlign needs its EnableAlign, on failure too, or the control would stay
        // without alignment.
        EnableAlign();
        throw;
    }
    EnableAlign();
    Invalidate();
}

void TScrollingWinControl::AdjustClientRect(TRect& rect) const {
    const TRect client = ClientRect();
    // Along a bar that may not scroll the content area is the view.
    const int width =
        FHorzScrollBar->Visible() ? std::max(FHorzScrollBar->Range(), client.Width()) : client.Width();
    const int height =
        FVertScrollBar->Visible() ? std::max(FVertScrollBar->Range(), client.Height()) : client.Height();
    // With position 30, range 500 and view 200 the area runs from -30 to 470. The larger of range
    // and view is taken so that short content still fills the view.
    rect = Bounds(-FHorzScrollBar->Position(), -FVertScrollBar->Position(), width, height);
    TWinControl::AdjustClientRect(rect);
}

void TScrollingWinControl::AlignControls(TControl* control, TRect& rect) {
    CalcAutoRange();
    UpdateScrollBars();
    TWinControl::AlignControls(control, rect);
}

// TScrollBox

TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner), FCanvas(MakeControlCanvas(*this)) {
    FControlStyle.Include(csAcceptsControls);
    SetBounds(0, 0, 185, 41);
}

TScrollBox::~TScrollBox() = default;

const TClassInfo& TScrollBox::ClassInfo() const {
    static const TClassInfo info{
        "TScrollBox",
        &TScrollingWinControl::ClassInfo(),
        {props::Enum("BorderStyle", "TBorderStyle", {"bsNone", "bsSingle"}, &TScrollBox::BorderStyle,
                     &TScrollBox::SetBorderStyle, bsSingle)}};
    return info;
}

void TScrollBox::PaintWindow() {
    // The brush is set at each painting, so a changed Color shows without further bookkeeping.
    FCanvas->Brush().SetColor(Color());
    FCanvas->Brush().SetStyle(bsSolid);
    FCanvas->FillRect(Rect(0, 0, Width(), Height()));
}

// Unlike TScrollingWinControl::ScrollBy this leaves out non-windowed children. A caller that keeps
// a scroll position of its own has to update it itself.
void ScrollWindow(TWinControl* control, int dx, int dy) {
    if (!control || (dx == 0 && dy == 0))
        return;
    control->DisableAlign();
    try {
        const TControlList children = control->ControlList();
        for (TControl* c : children)
            if (c->IsWindowed())
                c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    } catch (...) {
        control->EnableAlign();
        throw;
    }
    control->EnableAlign();
    control->Invalidate();
}

} // namespace vcl
