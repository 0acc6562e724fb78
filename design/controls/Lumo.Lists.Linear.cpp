/*
 * Lays equally sized items out in lines, either rows or columns, and paints each one from a single
 * set of real controls. A layout pass boils down to a few flow numbers (origin, steps, items per
 * line) from which FlowRect computes rectangles on demand, so rectangles are stored per item only
 * while some item is hidden. The control list keeps its template in one container: DrawItem lets
 * the owner fill it, fits it to the item and renders it into the list's buffer. Pointer input goes
 * the other way, from the position inside the hovered item to the template control lying there.
 */
#include "design/controls/Lumo.Lists.Linear.h"

#include "platform/vcl/Messages.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace Lumo {

using vcl::TRect;

namespace {

const std::vector<std::string> OrientationNames{"Horizontal", "Vertical"};
const std::vector<std::string> JustifyNames{"Start",       "Center", "SpaceBetween", "SpaceAround",
                                            "SpaceEvenly", "Ending", "Stretch"};

// Integer division truncating toward zero, 0 for a zero divisor.
int Div(int A, int B) {
    return B == 0 ? 0 : A / B;
}

// Sets a template control's state with the enter and leave its handlers expect (a cell that shows
// its background only under the pointer); whether it changed.
bool ShowTemplateState(FXWindowsControl& Child, FXControlState Wanted) {
    // The old state is read before anything changes, because it decides below which handler runs.
    const FXControlState old = Child.InteractionState();
    if (Wanted == old)
        return false;
    // The state is set before the handlers run, so they already see the new one. OnMouseLeave runs
    // on the way to None from Hover or Press, OnMouseEnter only from None to Hover; going between
    // Hover and Press runs neither.
    Child.SetInteractionState(Wanted);
    if (Wanted == FXControlState::None) {
        if (Child.OnMouseLeave)
            Child.OnMouseLeave(&Child);
    } else if (old == FXControlState::None && Wanted == FXControlState::Hover && Child.OnMouseEnter)
        Child.OnMouseEnter(&Child);
    return true;
}

} // namespace

// ---- FXCustomLinearDrawList ----

FXCustomLinearDrawList::FXCustomLinearDrawList(vcl::TComponent* AOwner) : FXDrawList(AOwner) {}

const vcl::TClassInfo& FXCustomLinearDrawList::ClassInfo() const {
    static const vcl::TClassInfo info{"FXCustomLinearDrawList", &FXDrawList::ClassInfo(), {}};
    return info;
}

void FXCustomLinearDrawList::SetOrientation(FXOrientation Value) {
    // An equal value returns early, here and in the setters below, so that assigning a property
    // again costs no layout.
    if (Value == FOrientation)
        return;
    FOrientation = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomLinearDrawList::SetJustifyContent(FXContentJustify Value) {
    if (Value == FJustifyContent)
        return;
    FJustifyContent = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomLinearDrawList::SetFullLine(bool Value) {
    if (Value == FFullLine)
        return;
    FFullLine = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomLinearDrawList::SetWrap(bool Value) {
    if (Value == FWrap)
        return;
    FWrap = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomLinearDrawList::SetItemWidth(int Value) {
    // Zero and negative sizes are refused along with an equal value, so the item size stays
    // positive and the layout can divide by it.
    if (Value == FItemWidth || Value <= 0)
        return;
    FItemWidth = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomLinearDrawList::SetItemHeight(int Value) {
    if (Value == FItemHeight || Value <= 0)
        return;
    // The bar gets the bare height at once; RecalculateLayout later replaces it with the height
    // plus the row spacing.
    VertScrollBar()->SetSmallChange(Value);
    FItemHeight = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomLinearDrawList::SetSpacingRow(int Value) {
    if (Value == FSpacingRow)
        return;
    FSpacingRow = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomLinearDrawList::SetSpacingColumn(int Value) {
    if (Value == FSpacingColumn)
        return;
    FSpacingColumn = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomLinearDrawList::ApplyScale(float Scaling) {
    // Rounds to the nearest whole pixel, halves away from zero: a width of 150 at 1.25 is 187.5
    // and becomes 188, a spacing of 8 becomes 10. A size that rounds down to 0 is refused by its
    // setter and keeps its old value.
    const auto scaled = [Scaling](int Value) { return int(std::lround(double(Value) * Scaling)); };
    SetItemWidth(scaled(FItemWidth));
    SetItemHeight(scaled(FItemHeight));
    SetSpacingRow(scaled(FSpacingRow));
    SetSpacingColumn(scaled(FSpacingColumn));
}

// Works along the line first (how many items fit, what room is left, how the justification spends
// it), then stores the result as flow numbers for FlowRect. It expects FActualSize to hold the
// unstretched item size, since stretching adds to it.
void FXCustomLinearDrawList::LayoutItems() {
    const TRect c = GetClientRect();
    const bool horizontal = FOrientation == FXOrientation::Horizontal;
    // Horizontal orientation fills columns from top to bottom, so its line runs along the height;
    // Vertical fills rows, so its line runs along the width.
    const int length = horizontal ? c.Height() : c.Width();
    int size = horizontal ? FItemHeight : FItemWidth;
    int spacing = horizontal ? FSpacingRow : FSpacingColumn;
    if (FFullLine) {
        // One item takes the whole line. With no spacing the count below comes to length / length,
        // which is 1.
        size = length;
        spacing = 0;
    }

    // A line of no length (or items of no size) still holds one item.
    const int n = std::max(size + spacing > 0 ? (length + spacing) / (size + spacing) : 1, 1);
    // The last item needs no spacing after it, hence the subtraction. A line of 800 with items of
    // 150 and a spacing of 8 holds 808 / 158 = 5 items, which use 5 * 158 - 8 = 782 and leave 18
    // free.
    const int used = std::max((size + spacing) * n - spacing, 0);
    // Negative when a single item is longer than the line. Center and Ending then start the item
    // before the client edge, and Stretch shrinks it to the line.
    const int free = length - used;
    // Keyboard navigation reads these two: how many items make up one line, and whether the lines
    // are columns.
    FSelectLineItemCount = n;
    FSelectLineIsColumn = horizontal;

    int offset = 0, gap = 0, stretch = 0;
    switch (FJustifyContent) {
    case FXContentJustify::Start:
        break;
    case FXContentJustify::Center:
        // With 18 free the line starts 9 further in.
        offset = free / 2;
        break;
    case FXContentJustify::SpaceBetween:
        // A single item has no neighbour to be spaced from, and the divisor would be 0. Five items
        // with 18 free get 18 / 4 = 4 more between them.
        if (n > 1)
            gap = free / (n - 1);
        break;
    case FXContentJustify::SpaceAround:
        if (n > 1) {
            // The free room is cut into 2n - 1 shares, one for the offset, and what is left after
            // two offsets goes between the items. For 5 items and 18 free the offset is 18 / 9 = 2
            // and the gap (18 - 4) / 4 = 3.
            offset = Div(free, 2 * n - 1);
            gap = (free - 2 * offset) / (n - 1);
        }
        break;
    case FXContentJustify::SpaceEvenly:
        // There are n + 1 equal spaces, counting the one before the first item and the one after
        // the last: 18 / 6 = 3 each.
        offset = gap = free / (n + 1);
        break;
    case FXContentJustify::Ending:
        offset = free;
        break;
    case FXContentJustify::Stretch:
        // Each item grows by the same whole number of pixels, 18 / 5 = 3 here; the 3 pixels that
        // do not divide stay empty at the end of the line.
        stretch = free / n;
        break;
    }
    // Only the dimension along the line stretches; the other one keeps the size that was set.
    if (stretch != 0) {
        if (horizontal)
            FActualSize.Y += stretch;
        else
            FActualSize.X += stretch;
    }

    const int along = size + stretch;
    const vcl::TPoint origin{c.Left + (horizontal ? 0 : offset), c.Top + (horizontal ? offset : 0)};
    // Distance between the starts of two neighbours on a line, so the spacing and the
    // justification gap both count.
    const int step = along + spacing + gap;
    // A line ends before the first item that would pass the client edge. Every line starts at the
    // same place, so all lines hold as many items; items that do not advance never wrap.
    const int64_t room =
        int64_t(horizontal ? c.Bottom : c.Right) - along - (horizontal ? origin.Y : origin.X);
    // At least one item per line, even when it does not fit, because FlowRect divides by this
    // number. Stretched to 153, the items above advance by 161 and leave room for 800 - 153 = 647,
    // so 647 / 161 + 1 = 5 go on a line.
    int perLine = 1;
    if (step > 0 && room >= 0)
        perLine = int(std::min<int64_t>(room / step + 1, INT_MAX));
    else if (step <= 0 && step <= room)
        perLine = INT_MAX;

    // Items hidden now keep the place they had, so the places of the last layout are kept first.
    const bool keep = HiddenItemCount() > 0;
    const int count = ItemCount();
    // This must come before the flow fields are overwritten below: FlowRect still answers from the
    // previous layout, which is the place a newly hidden item has to keep. Without an earlier
    // layout there is nothing to keep.
    if (keep && !HasItemRects() && FFlowPerLine > 0)
        for (int i = 0; i < count; ++i)
            SetItemRect(i, FlowRect(i));

    FFlowHorizontal = horizontal;
    FFlowOrigin = origin;
    FFlowStep = step;
    // The step across lines uses the unstretched size and the other spacing, since justification
    // works only along a line.
    FFlowLineStep = horizontal ? FItemWidth + FSpacingColumn : FItemHeight + FSpacingRow;
    FFlowPerLine = perLine;
    FFlowItemSize = horizontal ? vcl::TPoint{FItemWidth, along} : vcl::TPoint{along, FItemHeight};
    if (!keep) {
        // With nothing hidden FlowRect gives each place by itself, so stored rectangles would only
        // go stale.
        ClearItemRects();
        return;
    }

    // The visible items flow past the hidden ones.
    int shown = 0;
    // The visible items take consecutive places counted by shown, not by their own index. With
    // item 1 hidden, item 2 moves to place 1, while item 1 keeps its old rectangle.
    for (int i = 0; i < count; ++i)
        if (GetItemVisible(i))
            SetItemRect(i, FlowRect(shown++));
}

TRect FXCustomLinearDrawList::FlowRect(int Index) const {
    if (FFlowPerLine <= 0 || Index < 0)
        return {};
    const int64_t along = int64_t(Index % FFlowPerLine) * FFlowStep;
    const int64_t across = int64_t(Index / FFlowPerLine) * FFlowLineStep;
    const auto clamp = [](int64_t Value) {
        // Half the int range leaves headroom for the width and height that are added to the
        // position.
        return int(std::clamp<int64_t>(Value, INT_MIN / 2, INT_MAX / 2));
    };
    if (FFlowHorizontal)
        return vcl::Bounds(clamp(FFlowOrigin.X + across), clamp(FFlowOrigin.Y + along), FFlowItemSize.X,
                           FFlowItemSize.Y);
    return vcl::Bounds(clamp(FFlowOrigin.X + along), clamp(FFlowOrigin.Y + across), FFlowItemSize.X,
                       FFlowItemSize.Y);
}

TRect FXCustomLinearDrawList::GetItemRect(int Index) {
    if (Index < 0 || Index >= ItemCount())
        return {};
    // Until a layout keeps them, hidden items still stand where all items shown would.
    return HiddenItemCount() > 0 && HasItemRects() ? FXDrawList::GetItemRect(Index) : FlowRect(Index);
}

void FXCustomLinearDrawList::RecalculateLayout() {
    // Reset on each pass, because LayoutItems adds the stretch to it; otherwise the items would
    // grow with each layout.
    FActualSize = {FItemWidth, FItemHeight};
    if (FItemWidth > 0 && FItemHeight > 0)
        LayoutItems();
    HorzScrollBar()->SetSmallChange(FItemWidth + FSpacingColumn);
    VertScrollBar()->SetSmallChange(FItemHeight + FSpacingRow);
    // The base class comes last: it reads the item rectangles to set the scroll ranges, so they
    // must already be those of this layout.
    FXDrawList::RecalculateLayout();
}

// ---- FXControlContainer ----

FXControlContainer::FXControlContainer(vcl::TComponent* AOwner, FXDrawList* AList)
    : FXWindowsControl(AOwner), FList(AList) {
    SetControlStyle({vcl::csAcceptsControls, vcl::csCaptureMouse, vcl::csClickEvents, vcl::csOpaque,
                     vcl::csDoubleClicks, vcl::csReplicatable, vcl::csGestures});
    SetParent(AList);
}

const vcl::TClassInfo& FXControlContainer::ClassInfo() const {
    static const vcl::TClassInfo info{"FXControlContainer", &FXWindowsControl::ClassInfo(), {}};
    return info;
}

void FXControlContainer::WndProc(vcl::TMessage& Message) {
    if (Message.Msg == vcl::CM_CONTROLLISTCHANGE && Message.LParam != 0) {
        auto* control = reinterpret_cast<vcl::TControl*>(Message.WParam);
        if (!dynamic_cast<FXWindowsControl*>(control)) {
            // The control is taken out again before the throw, so a refused control does not stay
            // behind in the container.
            RemoveControl(control);
            throw vcl::EInvalidOperation("Only Lumo Base control are accepted");
        }
    }
    FXWindowsControl::WndProc(Message);
}

void FXControlContainer::PaintContent() {
    FXWindowsControl::PaintContent();
    vcl::TCanvas& canvas = Buffer();
    // Filled after the base class has painted, with the colour DrawItem sets for the item being
    // drawn, so the template's ground matches the item's hover or selection colour.
    canvas.Brush().SetStyle(vcl::bsSolid);
    canvas.Brush().SetColor(FBackgroundColor);
    canvas.FillRect(AbsoluteRect());
}

// ---- FXLinearControlList ----

FXLinearControlList::FXLinearControlList(vcl::TComponent* AOwner) : FXCustomLinearDrawList(AOwner) {
    SetControlStyle(ControlStyle() + vcl::csCaptureMouse + vcl::csOpaque + vcl::csDoubleClicks +
                    vcl::csNeedsBorderPaint + vcl::csPannable + vcl::csGestures);
    FContainer = vcl::Create<FXControlContainer>(this, this);
    // At run time the container stays hidden and reaches the screen only through DrawItem; at
    // design time it shows so that it can be edited.
    FContainer->SetVisible(IsDesigning());
}

const vcl::TClassInfo& FXLinearControlList::ClassInfo() const {
    using C = FXLinearControlList;
    using namespace vcl::props;
    // The defaults given here equal the field initialisers in the header (false, Start, Vertical),
    // so change both together.
    static const vcl::TClassInfo info{
        "FXLinearControlList",
        &FXCustomLinearDrawList::ClassInfo(),
        {Boolean("EnableControlInteraction", &C::EnableControlInteraction, &C::SetEnableControlInteraction,
                 false),
         Boolean("FullLine", &C::FullLine, &C::SetFullLine, false),
         Object<C, FXSideValues>("ItemInnerMarginsFill", "FXSideValues", &C::ItemInnerMarginsFill,
                                 &C::SetItemInnerMarginsFill),
         Object<C, FXSideValues>("ItemPaddding", "FXSideValues", &C::ItemPaddding, &C::SetItemPaddding),
         Integer("ItemCount", &C::ItemCount, &C::SetItemCount, 0),
         // Always stored.
         Integer("ItemHeight", &C::ItemHeight, &C::SetItemHeight, std::nullopt),
         Integer("ItemWidth", &C::ItemWidth, &C::SetItemWidth, std::nullopt),
         Enum("JustifyContent", "FXContentJustify", JustifyNames, &C::JustifyContent, &C::SetJustifyContent,
              FXContentJustify::Start),
         Enum("Orientation", "FXOrientation", OrientationNames, &C::Orientation, &C::SetOrientation,
              FXOrientation::Vertical),
         Integer("SpacingColumn", &C::SpacingColumn, &C::SetSpacingColumn, std::nullopt),
         Integer("SpacingRow", &C::SpacingRow, &C::SetSpacingRow, std::nullopt),
         Boolean("Wrap", &C::Wrap, &C::SetWrap, std::nullopt)}};
    return info;
}

void FXLinearControlList::AddControlToItem(vcl::TControl* AControl) {
    AControl->SetParent(FContainer);
    RedrawIfReady();
}

void FXLinearControlList::GetChildren(const std::function<void(vcl::TComponent*)>& Proc,
                                      vcl::TComponent* Root) const {
    FContainer->GetChildren(Proc, Root);
    for (vcl::TControl* child : FContainer->ControlList())
        Proc(child);
}

void FXLinearControlList::WndProc(vcl::TMessage& Message) {
    FXCustomLinearDrawList::WndProc(Message);
    // FContainer is still null while the container's own constructor parents it to this list, and
    // that insertion must not be redirected.
    if (Message.Msg != vcl::CM_CONTROLLISTCHANGE || Message.LParam == 0 || !FContainer)
        return;
    auto* control = reinterpret_cast<vcl::TControl*>(Message.WParam);
    // The list's own parts stay direct children; moving the container into itself makes no sense,
    // and the bars must not be drawn as part of an item.
    if (control == FContainer || control == VertScrollBar() || control == HorzScrollBar())
        return;
    // Children read with a form go to the container, which refuses what is not a design-system
    // control; outside reading only design-system controls move there.
    if (IsReading() || dynamic_cast<FXWindowsControl*>(control))
        control->SetParent(FContainer);
}

void FXLinearControlList::HandleReady() {
    // The template first: the items are drawn from its pictures.
    FContainer->AllocateHandles();
    FXCustomLinearDrawList::HandleReady();
}

void FXLinearControlList::RecalculateLayout() {
    FXCustomLinearDrawList::RecalculateLayout();
    // The template takes the stretched size the layout just produced. FContainer is null until the
    // constructor has assigned it.
    if (FContainer)
        FContainer->SetBounds(FContainer->Left(), FContainer->Top(), FActualSize.X, FActualSize.Y);
}

FXControlState FXLinearControlList::TemplateState(const FXWindowsControl& Child, int Index) const {
    // The hover position is relative to the item's top-left corner, as a template control's bounds
    // are to the container's, so the two compare directly: a pointer at 330, 120 over an item at
    // 316, 108 is at 14, 12 in the template.
    if (Index == -1 || Index != ItemIndexHover() || !Child.Visible() || !Child.Enabled() ||
        !Child.BoundsRect().Contains(ItemHoverLocalPosition()))
        return FXControlState::None;
    return InteractionState() == FXControlState::Press ? FXControlState::Press : FXControlState::Hover;
}

bool FXLinearControlList::UpdateTemplateStates() {
    bool changed = false;
    const vcl::TControlList children = FContainer->ControlList();
    for (vcl::TControl* c : children) {
        auto* child = dynamic_cast<FXWindowsControl*>(c);
        if (!child)
            continue;
        // The loop goes on after a change, because the remaining controls have to take their
        // states as well.
        if (ShowTemplateState(*child, TemplateState(*child, ItemIndexHover())))
            changed = true;
    }
    return changed;
}

// Where controls overlap, the first in the container's order wins. Disabled controls are returned
// too, so callers check Enabled themselves.
FXWindowsControl* FXLinearControlList::ControlAtHoverPoint() const {
    if (ItemIndexHover() == -1)
        return nullptr;
    // A hidden control is not there for the user, whatever lies at its place.
    for (vcl::TControl* c : FContainer->ControlList())
        if (auto* child = dynamic_cast<FXWindowsControl*>(c);
            child && child->Visible() && child->BoundsRect().Contains(ItemHoverLocalPosition()))
            return child;
    return nullptr;
}

void FXLinearControlList::DrawItem(int Index, const TRect& ARect, vcl::TCanvas& Canvas) {
    // The template draws while hidden from the first item on, which is made of its pictures: a
    // list that never shows an item never draws it.
    FContainer->SetDrawnWhileHidden(true);
    FContainer->SetBackgroundColor(GetItemColor(Index));
    FContainer->Redraw(FXRedrawFlags{FXRedrawFlag::RedrawBuffer, FXRedrawFlag::UpdateChildren});
    // Runs OnBeforeDrawItem, where the owner fills the template for this index, so it has to come
    // before the container is rendered below.
    FXCustomLinearDrawList::DrawItem(Index, ARect, Canvas);
    if (IsDesigning()) {
        // At design time only the first item shows the template; the container is moved there, and
        // the others keep just the base drawing.
        if (Index != 0)
            return;
        Canvas.Brush().SetStyle(vcl::bsSolid);
        Canvas.Brush().SetColor(
            MixColors(DrawColors().GetBackGroundInterior(), DrawColors().GetAccent(), 100));
        Canvas.FillRect(ARect);
        FContainer->SetBounds(ARect.Left, ARect.Top, FContainer->Width(), FContainer->Height());
    }
    if (FContainer->Width() != ARect.Width() || FContainer->Height() != ARect.Height())
        FContainer->SetBounds(FContainer->Left(), FContainer->Top(), ARect.Width(), ARect.Height());
    // The template shows the hover and press of the item drawn, then goes back to the states the
    // user's pointer gave it.
    std::vector<std::pair<FXWindowsControl*, FXControlState>> shown;
    if (FEnableControlInteraction)
        for (vcl::TControl* c : FContainer->ControlList())
            if (auto* child = dynamic_cast<FXWindowsControl*>(c)) {
                // The state is remembered before it is changed. If the pointer is over a button in
                // item 3, drawing item 0 turns that button to None and back to Hover afterwards;
                // otherwise each item would show it hovered.
                const FXControlState pointer = child->InteractionState();
                if (ShowTemplateState(*child, TemplateState(*child, Index)))
                    shown.emplace_back(child, pointer);
            }
    FContainer->DrawTo(Buffer(), ARect);
    for (const auto& [child, state] : shown)
        ShowTemplateState(*child, state);
}

void FXLinearControlList::DrawNoItemsText() {
    // At design time the text would lie under the template preview that PaintContent sets up for
    // an empty list.
    if (!IsDesigning())
        FXCustomLinearDrawList::DrawNoItemsText();
}

void FXLinearControlList::PaintContent() {
    FXCustomLinearDrawList::PaintContent();
    if (!IsDesigning() || ItemCount() != 0)
        return;
    // A preview of the template at design time.
    FContainer->SetBackgroundColor(
        MixColors(DrawColors().GetBackGroundInterior(), DrawColors().GetAccent(), 100));
    // The preview has no items to lay out, so only the full-line size is applied here, without any
    // justification stretch.
    FActualSize = {FItemWidth, FItemHeight};
    if (FFullLine) {
        if (FOrientation == FXOrientation::Vertical)
            FActualSize.X = ClientWidth();
        else
            FActualSize.Y = ClientHeight();
    }
    FContainer->SetBounds(FContainer->Left(), FContainer->Top(), FActualSize.X, FActualSize.Y);
}

// ---- mouse ----

void FXLinearControlList::HoverPointMoved() {
    // Redraws only when a template control really changed state, so moving within one control
    // costs no painting.
    if (FEnableControlInteraction && UpdateTemplateStates()) {
        RedrawIfReady();
        FXWindowsControl* control = ControlAtHoverPoint();
        if (control && control->Enabled())
            SetCursor(control->Cursor());
    }
}

void FXLinearControlList::InteractionChanged() {
    // The base class first: it drops the hovered item when the interaction ends, and the refresh
    // after it then turns the template controls back to None.
    FXCustomLinearDrawList::InteractionChanged();
    HoverPointMoved(); // press, release, and the pointer gone
}

void FXLinearControlList::Click() {
    FXCustomLinearDrawList::Click();
    // Looked up after the base class has run the list's own click handlers, so a hover they
    // changed is respected.
    FXWindowsControl* control = ControlAtHoverPoint();
    if (FEnableControlInteraction && control && control->Enabled())
        control->Click();
}

void FXLinearControlList::DblClick() {
    FXCustomLinearDrawList::DblClick();
    FXWindowsControl* control = ControlAtHoverPoint();
    if (FEnableControlInteraction && control && control->Enabled())
        control->DblClick();
}

} // namespace Lumo
