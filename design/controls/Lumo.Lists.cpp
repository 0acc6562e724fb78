/*
 * Keeps the state of a scrollable list of numbered items (current, hovered, selected, hidden) and
 * turns painting, mouse, wheel and keyboard input into changes of it. GetItemRect answers in
 * content coordinates; GetItemDisplayRect subtracts the bars' positions, and painting, hit testing
 * and scrolling into view go through it. RecalculateLayout derives the scroll ranges from the
 * rectangles, the bars' visibility from the ranges and then the hover, so a derived list places
 * its items before calling it. Wheel animations move the view only by setting a bar's position,
 * whose change handler redraws and refreshes the hover.
 */
#include "design/controls/Lumo.Lists.h"

#include "design/core/Lumo.Graphics.h"
#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.Utilities.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

#include <algorithm>
#include <climits>

namespace Lumo {

using vcl::TRect;

namespace {

// Wheel delta of one full notch, the unit WheelAmount divides by.
constexpr int NotchDelta = 120;

int Clamp32(int64_t Value) {
    // Saturates instead of wrapping, since bar positions and wheel sums are 64-bit while
    // rectangles and animations use int.
    return int(std::clamp<int64_t>(Value, INT_MIN, INT_MAX));
}

} // namespace

// ---- FXDrawListScrollBar ----

FXDrawListScrollBar::FXDrawListScrollBar(vcl::TComponent* AOwner) : FXScrollbar(AOwner) {
    SetTabStop(false);
}

const vcl::TClassInfo& FXDrawListScrollBar::ClassInfo() const {
    static const vcl::TClassInfo info{"FXDrawListScrollBar", &FXScrollbar::ClassInfo(), {}};
    return info;
}

// ---- item flags ----

void FXDrawList::TItemFlags::Set(int Index, bool Value) {
    // Returning on an equal value keeps FSet an exact count of the true flags, and also means that
    // clearing a flag never allocates the vector.
    if (Index < 0 || Index >= FCount || Get(Index) == Value)
        return;
    // An empty vector stands for all flags false, so a list without selected or hidden items pays
    // nothing per item.
    if (FBits.empty())
        FBits.assign(size_t(FCount), false);
    FBits[size_t(Index)] = Value;
    FSet += Value ? 1 : -1;
    // Swapping with a temporary frees the memory, which clear() alone need not do.
    if (FSet == 0)
        std::vector<bool>().swap(FBits);
}

void FXDrawList::TItemFlags::Resize(int Count) {
    FCount = std::max(Count, 0);
    if (FBits.empty())
        return;
    // Flags cut off at the end leave the count first: with 2 and 9 set, a resize to 5 takes FSet
    // from 2 to 1. When the list grows the loop does not run, and the new flags start as false.
    for (size_t i = size_t(FCount); i < FBits.size(); ++i)
        if (FBits[i])
            --FSet;
    if (FSet == 0)
        std::vector<bool>().swap(FBits);
    else
        FBits.resize(size_t(FCount), false);
}

void FXDrawList::TItemFlags::Clear() {
    // FCount stays, so flags can be set again straight away.
    std::vector<bool>().swap(FBits);
    FSet = 0;
}

// ---- construction ----

FXDrawList::FXDrawList(vcl::TComponent* AOwner) : FXWindowsControl(AOwner) {
    FCustomColors = std::make_unique<FXColorSets>(this);
    SetBounds(Left(), Top(), 350, 250);

    const auto makeBar = [this](FXOrientation Orientation, int Tag) {
        auto* bar = vcl::Create<FXDrawListScrollBar>(this);
        bar->SetOrientation(Orientation);
        // Inside a form's reading bracket the orientation does not turn the bar, so its thickness is
        // set here; PositionScrollBars gives it its length.
        const int thickness = std::min(bar->Width(), bar->Height());
        if (Orientation == FXOrientation::Horizontal)
            bar->SetBounds(0, 0, std::max(bar->Width(), bar->Height()), thickness);
        else
            bar->SetBounds(0, 0, thickness, std::max(bar->Width(), bar->Height()));
        bar->SetTag(Tag);
        // An empty range keeps the bar hidden until a layout finds content that does not fit.
        bar->SetMax(0);
        bar->SetParent(this);
        // A change made on the bar ends a running wheel animation, so the two do not compete for
        // the position.
        bar->OnChange = [this](vcl::TObject*) { StopScrollAnimations(); };
        // Scrolling moves the items under a pointer that may be at rest, so the hover is looked up
        // again along with the redraw.
        bar->OnChangeValue = [this](vcl::TObject*) {
            RedrawIfReady();
            RefreshHover();
        };
        return bar;
    };
    FVertScroll = makeBar(FXOrientation::Vertical, 0);
    FHorzScroll = makeBar(FXOrientation::Horizontal, 1);

    const auto makeAnim = [this]() {
        auto anim = vcl::Make<FXIntAnim>();
        anim->SetKind(FXAnimationKind::ReverseExpo);
        anim->SetDuration(1);
        anim->SetLatencyAdjustments(true);
        anim->SetLatencyCanSkipSteps(true);
        // The object stays at this address when its owner is moved into FAnimX or FAnimY, so the
        // captured pointer remains good and tells the step which axis it serves.
        FXIntAnim* raw = anim.get();
        anim->SetOnStep([this, raw](vcl::TObject*, int, int) { ScrollAnimationStep(*raw); });
        return anim;
    };
    FAnimX = makeAnim();
    FAnimY = makeAnim();
    PositionScrollBars();
}

FXDrawList::~FXDrawList() {
    Destroying();
    // The animations go first: no step may reach a list that is half gone.
    FAnimX.reset();
    FAnimY.reset();
    vcl::Free(FVertScroll);
    vcl::Free(FHorzScroll);
    // The layout methods test these pointers for null, so they must not keep pointing at freed
    // bars.
    FVertScroll = nullptr;
    FHorzScroll = nullptr;
}

const vcl::TClassInfo& FXDrawList::ClassInfo() const {
    using C = FXDrawList;
    using namespace vcl::props;
    static const std::vector<std::string> backgrounds{"Background", "Content"};
    static const vcl::TClassInfo info{
        "FXDrawList",
        &FXWindowsControl::ClassInfo(),
        {Listed("Font", "TFont"),
         Enum("BackgroundColor", "FXBackgroundColor", backgrounds, &C::BackgroundColor,
              &C::SetBackgroundColor, FXBackgroundColor::Background),
         Enum("BackgroundColorItems", "FXBackgroundColor", backgrounds, &C::BackgroundColorItems,
              &C::SetBackgroundColorItems, FXBackgroundColor::Content),
         Boolean("CanDeselect", &C::CanDeselect, &C::SetCanDeselect, false),
         Object<C, FXColorSets>("CustomColors", "FXColorSets", &C::CustomColors, &C::SetCustomColors),
         Boolean("DefaultDraw", &C::DefaultDraw, &C::SetDefaultDraw, true),
         Boolean("HandleScrolling", &C::HandleScrolling, &C::SetHandleScrolling, true),
         Boolean("MultiSelect", &C::MultiSelect, &C::SetMultiSelect, false),
         String("NoItemsOutputText", &C::NoItemsOutputText, &C::SetNoItemsOutputText),
         Boolean("NoOutOfBoundsDraw", &C::NoOutOfBoundsDraw, &C::SetNoOutOfBoundsDraw, std::nullopt),
         Event("OnItemClick"),
         Event("OnItemDoubleClick"),
         Event("OnItemHover"),
         Event("OnItemSelect"),
         Event("OnMouseWheel", "TMouseWheelEvent"),
         Event("OnMouseWheelDown", "TMouseWheelUpDownEvent"),
         Event("OnMouseWheelUp", "TMouseWheelUpDownEvent"),
         Event("OnResize"),
         Integer("OpacityHover", &C::OpacityHover, &C::SetOpacityHover, 35),
         Integer("OpacitySelected", &C::OpacitySelected, &C::SetOpacitySelected, 75),
         Boolean("ScrollAnimation", &C::ScrollAnimation, &C::SetScrollAnimation, true),
         Integer("ScrollExtendX", &C::ScrollExtendX, &C::SetScrollExtendX, 100),
         Integer("ScrollExtendY", &C::ScrollExtendY, &C::SetScrollExtendY, 100),
         Boolean("ShowScrollbars", &C::ShowScrollbars, &C::SetShowScrollbars, true)}};
    return info;
}

// ---- properties ----

void FXDrawList::SetBackgroundColor(FXBackgroundColor Value) {
    FBackground = Value;
    RedrawIfReady();
}

void FXDrawList::SetBackgroundColorItems(FXBackgroundColor Value) {
    FBackgroundItems = Value;
    RedrawIfReady();
}

void FXDrawList::SetNoItemsOutputText(const std::string& Value) {
    FNoItemsOutputText = Value;
    if (ItemCount() == 0)
        RedrawIfReady();
}

void FXDrawList::SetShowScrollbars(bool Value) {
    FShowScrollbars = Value;
    // The client rectangle gives up room for the bars only while they are enabled, so the items
    // have to be laid out anew.
    RecalculateLayout();
    RelayoutAndRedrawIfReady();
}

void FXDrawList::SetScrollExtendX(int Value) {
    // The extension is extra scrolling room past the last item, added only when the content
    // overflows.
    FExtendX = Value;
    RecalculateLayout();
}

void FXDrawList::SetScrollExtendY(int Value) {
    FExtendY = Value;
    RecalculateLayout();
}

void FXDrawList::SetDefaultDraw(bool Value) {
    FDefaultDraw = Value;
    RedrawIfReady();
}

void FXDrawList::SetOpacityHover(int Value) {
    // Clamped before narrowing: 300 becomes 255, where a bare cast to uint8_t would wrap it to 44.
    FOpacityHover = uint8_t(std::clamp(Value, 0, 255));
    RedrawIfReady();
}

void FXDrawList::SetOpacitySelected(int Value) {
    FOpacitySelected = uint8_t(std::clamp(Value, 0, 255));
    RedrawIfReady();
}

// ---- items ----

void FXDrawList::SetItemCount(int Value) {
    Value = std::max(Value, 0);
    if (Value == FCount)
        return;
    if (FItemIndex != -1) {
        FItemIndex = -1;
        FItemSelected.Clear();
        if (OnItemSelect)
            OnItemSelect(this);
    }
    if (FItemIndexHover != -1) {
        FItemIndexHover = -1;
        if (OnItemHover)
            OnItemHover(this);
    }
    FCount = Value;
    FSelectAnchor = -1;
    if (!FItemRects.empty())
        FItemRects.resize(size_t(Value));
    // Selection flags set without a current item survive for the indices that remain.
    FItemSelected.Resize(Value);
    FItemHidden.Resize(Value);
    // All items of the new count start visible, whatever was hidden before.
    FItemHidden.Clear();
    // Items that are gone are no longer painted: the hit-test list forgets them.
    std::erase_if(FVisibleList, [Value](const TRectSet& Entry) { return Entry.Index >= Value; });
    RelayoutAndRedrawIfReady();
}

TRect FXDrawList::GetItemRect(int Index) {
    // An empty rectangle for an index out of range, and also while no rectangles are stored.
    if (Index < 0 || size_t(Index) >= FItemRects.size())
        return {};
    return FItemRects[size_t(Index)];
}

void FXDrawList::SetItemRect(int Index, const TRect& Value) {
    if (Index < 0 || Index >= FCount)
        return;
    // Storage for all items is made on the first write, so a derived list that computes its
    // rectangles needs none.
    if (FItemRects.empty())
        FItemRects.resize(size_t(FCount));
    FItemRects[size_t(Index)] = Value;
}

TRect FXDrawList::GetItemDisplayRect(int Index) {
    TRect r = GetItemRect(Index);
    // From content to client coordinates: an item at top 324 with the vertical bar at 100 shows at
    // 224.
    r.Offset(Clamp32(-FHorzScroll->Position()), Clamp32(-FVertScroll->Position()));
    return r;
}

bool FXDrawList::GetInBounds(int Index) {
    const TRect d = GetItemDisplayRect(Index);
    const TRect c = GetClientRect();
    // The edges are exclusive: an item whose top equals the client's bottom has no pixel in view
    // and counts as out.
    return d.Left < c.Right && c.Left < d.Right && d.Top < c.Bottom && c.Top < d.Bottom;
}

void FXDrawList::SetItemSelected(int Index, bool Value) {
    FItemSelected.Set(Index, Value);
    RedrawIfReady();
}

void FXDrawList::SetItemVisible(int Index, bool Value) {
    if (GetItemVisible(Index) == Value)
        return;
    ApplyItemVisible(Index, Value);
    ItemVisibilityChanged();
}

void FXDrawList::SetVisibility(const std::vector<int>& Items, bool Visible, bool Clear) {
    if (Clear)
        ClearHidden();
    // Applies all the flags first and notifies once, so a batch costs one layout rather than one
    // per item.
    for (int i : Items)
        ApplyItemVisible(i, Visible);
    ItemVisibilityChanged();
}

void FXDrawList::ApplyItemVisible(int Index, bool Value) {
    // An index out of range is ignored here and in the steps below.
    FItemHidden.Set(Index, !Value);
    if (Value)
        return;
    // A hidden item may not stay selected, hovered or current. If it was the current one,
    // SetItemIndex(-1) empties the whole selection, not just this item's flag.
    FItemSelected.Set(Index, false);
    if (FItemIndexHover == Index)
        FItemIndexHover = -1;
    if (FItemIndex == Index)
        SetItemIndex(-1);
}

void FXDrawList::ClearHidden() {
    FItemHidden.Clear();
}

std::vector<int> FXDrawList::GetSelectedItems() const {
    std::vector<int> result;
    result.reserve(size_t(FItemSelected.SetCount()));
    // Goes up in index order and stops once as many items are found as are flagged.
    for (int i = 0; i < FCount && int(result.size()) < FItemSelected.SetCount(); ++i)
        if (FItemSelected.Get(i))
            result.push_back(i);
    return result;
}

int FXDrawList::FirstVisible() const {
    for (int i = 0; i < FCount; ++i)
        if (GetItemVisible(i))
            return i;
    return -1;
}

int FXDrawList::LastVisible() const {
    for (int i = FCount - 1; i >= 0; --i)
        if (GetItemVisible(i))
            return i;
    return -1;
}

// ---- selection ----

void FXDrawList::SetItemIndex(int Value) {
    // An index out of range is ignored rather than clamped; -1 means no current item.
    if (Value == FItemIndex || Value < -1 || Value > FCount - 1)
        return;
    // The selection collapses to the new item, which is also where a later Shift range starts.
    // OnItemSelect is not called here; MouseDown calls it itself.
    FItemSelected.Clear();
    if (Value != -1)
        FItemSelected.Set(Value, true);
    FItemIndex = Value;
    FSelectAnchor = Value;
    ScrollToItemIndex();
    RedrawIfReady();
}

void FXDrawList::SelectAll() {
    FItemSelected.Clear();
    for (int i = 0; i < FCount; ++i)
        if (GetItemVisible(i))
            FItemSelected.Set(i, true);
    // The current item is the last one that can be selected, so it is never a hidden one.
    FItemIndex = LastVisible();
    RedrawIfReady();
}

void FXDrawList::ClearSelection() {
    SetItemIndex(-1);
    // Needed as well as SetItemIndex(-1), which returns early when there is no current item
    // although flags may still be set.
    FItemSelected.Clear();
    RedrawIfReady();
}

void FXDrawList::ScrollToItemIndex() {
    if (FItemIndex == -1)
        return;
    // A running animation would overwrite the position set below at its next step.
    StopScrollAnimations();
    // Scrolls by just the part that sticks out: an item ending at 560 in a view ending at 500
    // moves the bar by 60. An item already in full view does not scroll.
    const TRect d = GetItemDisplayRect(FItemIndex);
    const TRect c = GetClientRect();
    // An item larger than the view shows its top-left part.
    if (d.Top < c.Top)
        FVertScroll->SetPosition(FVertScroll->Position() + (d.Top - c.Top));
    else if (d.Bottom > c.Bottom)
        FVertScroll->SetPosition(FVertScroll->Position() + (d.Bottom - c.Bottom));
    if (d.Left < c.Left)
        FHorzScroll->SetPosition(FHorzScroll->Position() + (d.Left - c.Left));
    else if (d.Right > c.Right)
        FHorzScroll->SetPosition(FHorzScroll->Position() + (d.Right - c.Right));
}

// ---- layout ----

TRect FXDrawList::GetClientRect() const {
    TRect r = FXWindowsControl::GetClientRect();
    // Room for both bars is reserved whenever they are enabled, even while they are hidden for
    // lack of range. The width available to the items therefore does not change when a bar
    // appears, and the layout cannot chase its own result.
    if (FShowScrollbars && FVertScroll && FHorzScroll) {
        r.Right -= FVertScroll->Width();
        r.Bottom -= FHorzScroll->Height();
        // A control narrower than a bar gives an empty rectangle, not an inverted one.
        r.Right = std::max(r.Right, r.Left);
        r.Bottom = std::max(r.Bottom, r.Top);
    }
    return r;
}

void FXDrawList::RecalculateLayout() {
    DrawRect = GetClientRect();
    // The ranges must come before the bars are placed, since a bar's visibility depends on its
    // Max, and the hover comes last because both may have moved the items under the pointer.
    UpdateScrollRanges();
    PositionScrollBars();
    RefreshHover();
}

void FXDrawList::UpdateScrollRanges() {
    if (!FVertScroll || !FHorzScroll)
        return;
    int right = 0, bottom = 0;
    for (int i = 0; i < FCount; ++i) {
        // Hidden items keep a rectangle, but it must not extend the scroll range.
        if (!GetItemVisible(i))
            continue;
        const TRect r = GetItemRect(i);
        right = std::max(right, r.Right);
        bottom = std::max(bottom, r.Bottom);
    }
    // Measured against the whole control, without the room reserved for the bars. Content ending
    // at 900 in a height of 250 overflows by 650 and, with an extension of 100, gives a Max of
    // 750.
    const TRect base = FXWindowsControl::GetClientRect();
    const int overX = std::max(right - base.Width(), 0);
    const int overY = std::max(bottom - base.Height(), 0);
    // Content that fits has nothing to scroll: the range closes (and the position goes to 0).
    FHorzScroll->SetMax(overX > 0 ? int64_t(overX) + FExtendX : 0);
    FVertScroll->SetMax(overY > 0 ? int64_t(overY) + FExtendY : 0);
}

bool FXDrawList::BarVisible(const FXScrollbar* Bar) const {
    return FShowScrollbars && Bar->Max() > 0;
}

void FXDrawList::PositionScrollBars() {
    // While a form is being read the bounds are not final; a later layout or resize places the
    // bars.
    if (IsReading() || !FVertScroll || !FHorzScroll)
        return;
    const bool vertical = BarVisible(FVertScroll);
    const bool horizontal = BarVisible(FHorzScroll);
    FVertScroll->SetBounds(Width() - FVertScroll->Width(), 0, FVertScroll->Width(), Height());
    FVertScroll->SetVisible(vertical);
    // The vertical bar takes the full height and the horizontal one stops short of it, so they do
    // not overlap in the corner.
    const int width = Width() - (vertical ? FVertScroll->Width() : 0);
    FHorzScroll->SetBounds(0, Height() - FHorzScroll->Height(), std::max(width, 0), FHorzScroll->Height());
    FHorzScroll->SetVisible(horizontal);
}

void FXDrawList::Resize() {
    FXWindowsControl::Resize();
    PositionScrollBars();
    RefreshHover();
}

// ---- colours and painting ----

void FXDrawList::RefreshColors() {
    if (GlobalThemeManager)
        GlobalThemeManager->LoadColorSet(FDrawColors);
    if (Enabled() && FCustomColors->GetEnabled())
        FDrawColors.LoadFrom(*FCustomColors, GlobalThemeManager && GlobalThemeManager->GetDarkTheme());
    if (!Enabled())
        FDrawColors.SetForeGround(0x808080);
}

vcl::TColor FXDrawList::Background() {
    return FDrawColors.GetBackGround();
}

vcl::TColor FXDrawList::GetItemColor(int Index) {
    const TColor base = FBackgroundItems == FXBackgroundColor::Background
                            ? FDrawColors.GetBackGround()
                            : FDrawColors.GetBackGroundInterior();
    // Selection is tested before hover, so a selected item looks the same with or without the
    // pointer on it.
    if (GetItemSelected(Index))
        return MixColors(base, FDrawColors.GetAccent(), FOpacitySelected);
    if (Index == FItemIndexHover)
        return MixColors(base, FDrawColors.GetAccent(), FOpacityHover);
    return base;
}

void FXDrawList::DrawItem(int Index, const TRect& ARect, vcl::TCanvas& Canvas) {
    // Order matters: the owner prepares first, the default fill comes next, and OnDrawItem paints
    // over that fill instead of being covered by it.
    if (OnBeforeDrawItem)
        OnBeforeDrawItem(this, Index, ARect, Canvas);
    if (FDefaultDraw) {
        Canvas.Brush().SetStyle(vcl::bsSolid);
        Canvas.Brush().SetColor(GetItemColor(Index));
        Canvas.FillRect(ARect);
    }
    if (OnDrawItem)
        OnDrawItem(this, Index, ARect, Canvas);
}

void FXDrawList::DrawNoItemsText() {
    vcl::TCanvas& canvas = Buffer();
    canvas.Font().Assign(TextFont());
    canvas.Font().SetColor(FDrawColors.GetForeGround());
    canvas.Brush().SetStyle(vcl::bsClear);
    DrawTextInRect(canvas, DrawRect, FNoItemsOutputText,
                   {FXTextFlag::WordWrap, FXTextFlag::VerticalCenter, FXTextFlag::Center});
}

void FXDrawList::AfterDrawItems() {
    if (OnAfterDrawItems)
        OnAfterDrawItems(this);
}

void FXDrawList::PaintContent() {
    SetColor(FBackground == FXBackgroundColor::Background ? FDrawColors.GetBackGround()
                                                          : FDrawColors.GetBackGroundInterior());
    PaintBackground(false);
    vcl::TCanvas& buffer = Buffer();
    // Rebuilt on each paint with the items that were in view and where they stood.
    FVisibleList.clear();
    for (int i = 0; i < FCount; ++i) {
        if (!GetItemVisible(i))
            continue;
        const bool in = GetInBounds(i);
        const TRect r = GetItemDisplayRect(i);
        if (in)
            FVisibleList.push_back({i, r});
        // Items outside the view are still drawn unless NoOutOfBoundsDraw is set, so their draw
        // events run too. With many items that flag decides the cost of a paint.
        if (in || !FNoOutOfBoundsDraw)
            DrawItem(i, r, buffer);
        if (OnAfterDrawItem)
            OnAfterDrawItem(this, i, r, Canvas());
    }
    if (FCount == 0 && !FNoItemsOutputText.empty())
        DrawNoItemsText();
    AfterDrawItems();
    FXWindowsControl::PaintContent();
}

// ---- scrolling ----

void FXDrawList::StopScrollAnimations() {
    // The constructor wires up the bars before the animations exist, and the destructor drops the
    // animations first, so either pointer can be null here.
    if (FAnimX)
        FAnimX->Stop();
    if (FAnimY)
        FAnimY->Stop();
}

void FXDrawList::ResetView() {
    StopScrollAnimations();
    FVertScroll->SetPosition(0);
    FHorzScroll->SetPosition(0);
}

void FXDrawList::ScrollAnimationStep(FXIntAnim& Anim) {
    if (IsDestroyingOrOrphan())
        return;
    // The animation itself identifies the axis: FAnimX drives the horizontal bar, the other one
    // the vertical.
    FXScrollbar* bar = &Anim == FAnimX.get() ? static_cast<FXScrollbar*>(FHorzScroll) : FVertScroll;
    // The bar's new position redraws the list; the step returns to the main loop at once.
    bar->SetPosition(Anim.CurrentValue());
}

int FXDrawList::WheelAmount(int WheelDelta, int PageSize) {
    // A whole notch scrolls what the system's wheel setting asks; the finer deltas of a
    // smooth-scrolling touchpad scroll their share of it, the leftover kept for the next one.
    const int notch = WheelScrollAmount(NotchDelta, PageSize);
    // Delta times notch is divided only after the old remainder is added, so small deltas are not
    // lost. With 50 per notch, two deltas of 30 give 1500 / 120 = 12 with 60 left over, then 1560
    // / 120 = 13, together the 25 that half a notch is worth.
    const int64_t total = int64_t(notch) * WheelDelta + FWheelRemainder;
    const int64_t amount = total / NotchDelta;
    FWheelRemainder = int(total - amount * NotchDelta);
    return Clamp32(amount);
}

bool FXDrawList::DoMouseWheel(vcl::TShiftState Shift, int WheelDelta, vcl::TPoint MousePos) {
    if (IsDesigning())
        return false;
    if (!FHandleScrolling || Shift.Contains(vcl::ssCtrl))
        return FXWindowsControl::DoMouseWheel(Shift, WheelDelta, MousePos);
    // The wheel scrolls sideways with Shift, or when there is nothing to scroll vertically.
    const bool horizontal = Shift.Contains(vcl::ssShift) || FVertScroll->Max() == 0;
    FXScrollbar* bar = horizontal ? static_cast<FXScrollbar*>(FHorzScroll) : FVertScroll;
    FXIntAnim& anim = horizontal ? *FAnimX : *FAnimY;
    const int amount = WheelAmount(WheelDelta, GetClientRect().Height());
    // Too small a delta moves nothing yet, but it is kept in the remainder and counts as handled.
    if (amount == 0)
        return true;
    if (!FScrollAnimation) {
        bar->SetPosition(bar->Position() + amount);
        return true;
    }
    const int position = Clamp32(bar->Position());
    // Notches that arrive during a run extend its target.
    int64_t target = anim.Running() ? int64_t(anim.EndValue()) + amount : int64_t(position) + amount;
    // Clamping keeps notches at the end of the range from piling up and delaying the way back. The
    // inner max gives clamp an upper bound that is never below the lower one.
    target = std::clamp<int64_t>(target, bar->Min(), std::max(bar->Min(), bar->Max()));
    anim.Stop();
    // The run restarts from where the view stands now, so the new target causes no jump.
    anim.SetStartValue(position);
    anim.SetEndValue(Clamp32(target));
    if (position != anim.EndValue())
        anim.Start();
    return true;
}

// ---- mouse ----

int FXDrawList::ItemAtPoint(vcl::TPoint P, vcl::TPoint& Local) {
    // Scans in index order, so the lowest index wins where items overlap. Local is written only on
    // a hit.
    for (int i = 0; i < FCount; ++i) {
        if (!GetItemVisible(i))
            continue;
        const TRect r = GetItemDisplayRect(i);
        if (r.Contains(P)) {
            Local = vcl::Point(P.X - r.Left, P.Y - r.Top);
            return i;
        }
    }
    return -1;
}

void FXDrawList::SetHoverAt(vcl::TPoint P) {
    vcl::TPoint local;
    const int hover = ItemAtPoint(P, local);
    // Compared before the stored position is replaced, so that movement within the same item can
    // be told from a repeated event.
    const bool moved = hover != -1 && local != FItemHoverLocalPosition;
    if (hover != -1)
        FItemHoverLocalPosition = local;
    // Within the same item only HoverPointMoved runs; the redraw and OnItemHover are kept for a
    // change of item.
    if (hover == FItemIndexHover) {
        if (moved)
            HoverPointMoved();
        return;
    }
    // The new index is stored before the notifications, because their handlers read it. Losing the
    // hover redraws but does not call OnItemHover.
    FItemIndexHover = hover;
    HoverPointMoved();
    RedrawIfReady();
    if (hover != -1 && OnItemHover)
        OnItemHover(this);
}

void FXDrawList::RefreshHover() {
    // Only while the pointer rests on the list itself (not on its scroll bars, not dragging one).
    if (vcl::GetMouseControl() != this || IsDestroyingOrOrphan() || !HandleAllocated())
        return;
    SetHoverAt(ScreenToClient(vcl::Mouse.CursorPos()));
}

// The message range covers press, release and double click of the left, right and middle buttons;
// the wheel is outside it.
void FXDrawList::WndProc(vcl::TMessage& Message) {
    // A press or release acts on the item under it, whatever hover the last move left (the wheel
    // and window managers' grabs change what lies under a pointer that did not move): the hover
    // follows the event's own position before the handlers, double click and click included, run.
    if (Message.Msg >= vcl::WM_LBUTTONDOWN && Message.Msg <= vcl::WM_MBUTTONDBLCLK)
        SetHoverAt(vcl::Point(vcl::LParamX(Message.LParam), vcl::LParamY(Message.LParam)));
    FXWindowsControl::WndProc(Message);
}

void FXDrawList::MouseMove(vcl::TShiftState Shift, int X, int Y) {
    // The hover is updated first, so move handlers find the item under the pointer.
    SetHoverAt(vcl::Point(X, Y));
    FXWindowsControl::MouseMove(Shift, X, Y);
}

void FXDrawList::InteractionChanged() {
    // Dropped before the base class reacts to the change, so nothing it triggers still sees a
    // hovered item.
    if (InteractionState() == FXControlState::None && FItemIndexHover != -1)
        FItemIndexHover = -1;
    FXWindowsControl::InteractionChanged();
}

void FXDrawList::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    FXWindowsControl::MouseDown(Button, Shift, X, Y);
    // Read after the base class has run its handlers, since these may have changed the hover or
    // the current item.
    const int h = FItemIndexHover;
    const int o = FItemIndex;
    // A press on empty space does nothing unless deselecting is allowed; then it falls through to
    // SetItemIndex(-1).
    if (h == -1 && !FCanDeselect)
        return;
    // Ctrl toggles one item and leaves the rest alone. The item becomes current and the anchor
    // even when the toggle deselects it.
    if (Shift.Contains(vcl::ssCtrl) && FMultiSelect && h != -1) {
        FItemIndex = h;
        FSelectAnchor = h;
        FItemSelected.Set(h, !FItemSelected.Get(h));
        RedrawIfReady();
        if (OnItemSelect)
            OnItemSelect(this);
        return;
    }
    if (Shift.Contains(vcl::ssShift) && FMultiSelect && h != -1 && o != -1) {
        // Shift adds the range between the current and the pressed item in either direction:
        // current 5 and a press on 2 select 2 to 5. Earlier selections stay, and hidden items in
        // between are skipped.
        const int lo = std::min(o, h), hi = std::max(o, h);
        if (lo == hi)
            return;
        FItemIndex = h;
        for (int i = lo; i <= hi; ++i)
            if (GetItemVisible(i))
                FItemSelected.Set(i, true);
        RedrawIfReady();
        if (OnItemSelect)
            OnItemSelect(this);
        return;
    }
    SetItemIndex(h);
    // The event runs only if the current item really changed, so pressing it again is silent.
    if (FItemIndex != o && OnItemSelect)
        OnItemSelect(this);
}

void FXDrawList::Click() {
    if (FItemIndex != -1 && OnItemClick)
        OnItemClick(this);
    FXWindowsControl::Click();
}

void FXDrawList::DblClick() {
    FXWindowsControl::DblClick();
    // The current item must also be the one under the pointer, so a double click on empty space
    // reports nothing.
    if (FItemIndex != -1 && FItemIndex == FItemIndexHover && OnItemDoubleClick)
        OnItemDoubleClick(this);
}

// ---- keyboard ----

int FXDrawList::SingleStep(int A, int Step) const {
    // Skips hidden items and returns A itself when none is left in that direction, which callers
    // take as the sign to stop. From -1 a forward step lands on the first visible item.
    for (int v = A + Step; v >= 0 && v < FCount; v += Step)
        if (GetItemVisible(v))
            return v;
    return A;
}

int FXDrawList::KeyTarget(uint16_t Key, bool& LineStep) {
    const int current = FItemIndex;
    LineStep = true;
    const auto lineStep = [this](int From, int Step) {
        if (FSelectLineItemCount <= 1)
            return SingleStep(From, Step);
        // One line is as many single steps as a line holds, which works with hidden items because
        // the visible ones flow past them. Near the end it stops at the last visible item: with 12
        // items and 5 per line, going down from 10 gives 11.
        int v = From;
        for (int i = 0; i < FSelectLineItemCount; ++i)
            v = SingleStep(v, Step);
        return v;
    };
    switch (Key) {
    case vcl::VK_HOME:
        return FirstVisible();
    case vcl::VK_END:
        return LastVisible();
    case vcl::VK_PRIOR:
    case vcl::VK_NEXT: {
        // As many lines as fit in the view, measured by the current (or first) item and the step
        // to its neighbouring line, spacing included.
        const int probe = current != -1 ? current : FirstVisible();
        if (probe == -1)
            return current;
        const TRect item = GetItemRect(probe);
        const TRect view = GetClientRect();
        const int size = FSelectLineIsColumn ? item.Width() : item.Height();
        const int extent = FSelectLineIsColumn ? view.Width() : view.Height();
        int neighbour = lineStep(probe, 1);
        // On the last line there is no next one to measure, so the previous line is used.
        if (neighbour == probe)
            neighbour = lineStep(probe, -1);
        const TRect next = GetItemRect(neighbour);
        const int pitch = neighbour == probe    ? size
                          : FSelectLineIsColumn ? std::abs(next.Left - item.Left)
                                                : std::abs(next.Top - item.Top);
        // Lines of size with pitch - size between them: n fit when n * pitch - gap <= extent.
        const int gap = std::max(pitch - size, 0);
        // Items of 100 with a pitch of 108 in a view of 250 give (250 + 8) / 108 = 2 lines. A
        // pitch of 0, when the neighbour lies on the same line, counts as one line.
        const int lines = pitch > 0 ? std::max((extent + gap) / pitch, 1) : 1;
        const int step = Key == vcl::VK_PRIOR ? -1 : 1;
        int v = current;
        for (int i = 0; i < lines; ++i) {
            const int next = lineStep(v, step);
            // No movement means the end is reached, and further steps would change nothing.
            if (next == v)
                break;
            v = next;
        }
        return v;
    }
    default:
        break;
    }
    const int step = Key == vcl::VK_LEFT || Key == vcl::VK_UP ? -1 : 1;
    // The arrows across the lines move by a line, those along it by one item. With rows, Up and
    // Down change line; with columns, Left and Right do.
    LineStep = ((Key == vcl::VK_UP || Key == vcl::VK_DOWN) && !FSelectLineIsColumn) ||
               ((Key == vcl::VK_LEFT || Key == vcl::VK_RIGHT) && FSelectLineIsColumn);
    return LineStep ? lineStep(current, step) : SingleStep(current, step);
}

void FXDrawList::FilterKeyDown(bool& Allow, uint16_t Key, vcl::TShiftState Shift) {
    FXWindowsControl::FilterKeyDown(Allow, Key, Shift);
    if (!FKeyboardNavigation || !Allow)
        return;
    switch (Key) {
    case vcl::VK_ESCAPE:
        // Escape and Ctrl+A leave Allow as it was, unlike the navigation keys below.
        if (FCanDeselect)
            ClearSelection();
        return;
    case 'A':
        if (Shift.Contains(vcl::ssCtrl) && FMultiSelect)
            SelectAll();
        return;
    case vcl::VK_LEFT:
    case vcl::VK_UP:
    case vcl::VK_RIGHT:
    case vcl::VK_DOWN:
    case vcl::VK_HOME:
    case vcl::VK_END:
    case vcl::VK_PRIOR:
    case vcl::VK_NEXT:
        break;
    default:
        return;
    }
    // Navigation keys are used up even when the current item cannot move any further.
    Allow = false;
    bool line = false;
    const int v = KeyTarget(Key, line);
    const int i = FItemIndex;
    if (v == i || v < 0 || v >= FCount)
        return;
    if (!(Shift.Contains(vcl::ssShift) && FMultiSelect)) {
        // Without Shift, or without multiple selection, the target becomes the only selected item
        // and the new anchor.
        SetItemIndex(v);
        return;
    }
    // There may be no anchor yet, as after a change of the item count; the current item then
    // serves, or the target if there is none.
    if (FSelectAnchor < 0 || FSelectAnchor >= FCount)
        FSelectAnchor = i != -1 ? i : v;
    const bool jump =
        Key == vcl::VK_HOME || Key == vcl::VK_END || Key == vcl::VK_PRIOR || Key == vcl::VK_NEXT;
    if (jump) {
        // The selection becomes the range from the anchor to the item reached.
        FItemSelected.Clear();
        // With the anchor at 3, End in a list of 10 selects 3 to 9, and Home after that selects 0
        // to 3.
        for (int k = std::min(FSelectAnchor, v); k <= std::max(FSelectAnchor, v); ++k)
            if (GetItemVisible(k))
                FItemSelected.Set(k, true);
    } else if (i != -1 && line && FKeyboardUpDownSelectRow) {
        // The rows passed over take the opposite of the target's state: a new range grows, a
        // range walked back shrinks.
        const int s = v > i ? 1 : -1;
        // Read before the loop changes any flag. Going from 2 down to an unselected 7 selects 2 to
        // 7; going back up to the selected 2 clears 7 to 3.
        const bool w = FItemSelected.Get(v);
        for (int k = i; k != v; k += s)
            FItemSelected.Set(k, !w);
        FItemSelected.Set(v, !w);
        // The target itself always ends up selected, also when the range shrinks onto it.
        if (w)
            FItemSelected.Set(v, true);
    } else if (FItemSelected.Get(v)) {
        // Stepping back onto a selected item drops the one being left: with 2 to 4 selected, going
        // from 4 to 3 leaves 2 and 3.
        FItemSelected.Set(i, false);
    } else {
        FItemSelected.Set(v, true);
    }
    // Set directly, since SetItemIndex would clear the range just built and move the anchor.
    FItemIndex = v;
    RedrawIfReady();
    ScrollToItemIndex();
}

} // namespace Lumo
