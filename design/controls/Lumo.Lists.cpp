#include "design/controls/Lumo.Lists.h"

#include "design/core/Lumo.Graphics.h"
#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.Utilities.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

#include <algorithm>

namespace Lumo {

using vcl::TRect;

namespace {

bool DarkTheme() {
    return GlobalThemeManager && GlobalThemeManager->GetDarkTheme();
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

// ---- FXDrawList ----

FXDrawList::FXDrawList(vcl::TComponent* AOwner)
    : FXWindowsControl(AOwner), FDrawColors(std::make_unique<FXCompleteColorSet>(this)),
      FCustomColors(std::make_unique<FXColorSets>(this)) {
    FVertScroll = vcl::Make<FXDrawListScrollBar>();
    FHorzScroll = vcl::Make<FXDrawListScrollBar>();
    FVertScroll->SetOrientation(FXOrientation::Vertical);
    FHorzScroll->SetOrientation(FXOrientation::Horizontal);
    FHorzScroll->SetBounds(0, 0, 225, 12);
    FHorzScroll->SetTag(1);
    for (FXDrawListScrollBar* bar : {FVertScroll.get(), FHorzScroll.get()}) {
        bar->SetMax(0);
        bar->OnChangeValue = [this](vcl::TObject*) { RedrawIfReady(); };
        bar->SetParent(this);
    }
    SetBounds(Left(), Top(), 350, 250);
    PositionScrollBars();
}

FXDrawList::~FXDrawList() {
    FVertScroll.reset();
    FHorzScroll.reset();
}

const vcl::TClassInfo& FXDrawList::ClassInfo() const {
    using C = FXDrawList;
    using namespace vcl::props;
    static const vcl::TClassInfo info{
        "FXDrawList",
        &FXWindowsControl::ClassInfo(),
        {Enum("BackgroundColor", "FXBackgroundColor", {"Background", "Content"}, &C::BackgroundColor,
              &C::SetBackgroundColor, FXBackgroundColor::Background),
         Enum("BackgroundColorItems", "FXBackgroundColor", {"Background", "Content"},
              &C::BackgroundColorItems, &C::SetBackgroundColorItems, FXBackgroundColor::Content),
         Boolean("CanDeselect", &C::CanDeselect, &C::SetCanDeselect, false),
         Object<C, FXColorSets>("CustomColors", "FXColorSets", &C::CustomColors, &C::SetCustomColors),
         Boolean("DefaultDraw", &C::DefaultDraw, &C::SetDefaultDraw, true),
         Boolean("HandleScrolling", &C::HandleScrolling, &C::SetHandleScrolling, true),
         Boolean("MultiSelect", &C::MultiSelect, &C::SetMultiSelect, false),
         String("NoItemsOutputText", &C::NoItemsOutputText, &C::SetNoItemsOutputText),
         Boolean("NoOutOfBoundsDraw", &C::NoOutOfBoundsDraw, &C::SetNoOutOfBoundsDraw, std::nullopt),
         Integer("OpacityHover", &C::OpacityHover, &C::SetOpacityHover, 35),
         Integer("OpacitySelected", &C::OpacitySelected, &C::SetOpacitySelected, 75),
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
    RelayoutAndRedrawIfReady();
}

void FXDrawList::SetScrollExtendX(int Value) {
    FExtendX = Value;
    RelayoutAndRedrawIfReady();
}

void FXDrawList::SetScrollExtendY(int Value) {
    FExtendY = Value;
    RelayoutAndRedrawIfReady();
}

void FXDrawList::SetDefaultDraw(bool Value) {
    FDefaultDraw = Value;
    RedrawIfReady();
}

void FXDrawList::SetOpacityHover(int Value) {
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
    if (Value == ItemCount())
        return;
    if (FItemIndex != -1) {
        FItemIndex = -1;
        std::fill(FItemSelected.begin(), FItemSelected.end(), false);
        if (OnItemSelect)
            OnItemSelect(this);
    }
    if (FItemIndexHover != -1) {
        FItemIndexHover = -1;
        if (OnItemHover)
            OnItemHover(this);
    }
    FItemRects.resize(size_t(Value), TRect(0, 0, 0, 0));
    FItemSelected.resize(size_t(Value), false);
    FItemVisible.assign(size_t(Value), true);
    RelayoutAndRedrawIfReady();
}

void FXDrawList::SetItemSelected(int Index, bool Value) {
    FItemSelected[size_t(Index)] = Value;
    RedrawIfReady();
}

void FXDrawList::ApplyItemVisible(int Index, bool Value) {
    FItemVisible[size_t(Index)] = Value;
    if (Value)
        return;
    FItemSelected[size_t(Index)] = false;
    if (FItemIndexHover == Index)
        FItemIndexHover = -1;
    if (FItemIndex == Index)
        SetItemIndex(-1);
}

void FXDrawList::SetItemVisible(int Index, bool Value) {
    if (FItemVisible[size_t(Index)] == Value)
        return;
    ApplyItemVisible(Index, Value);
    ItemVisibilityChanged();
}

std::vector<int> FXDrawList::GetSelectedItems() const {
    std::vector<int> result;
    for (size_t i = 0; i < FItemSelected.size(); ++i)
        if (FItemSelected[i])
            result.push_back(int(i));
    return result;
}

void FXDrawList::ResetView() {
    FHorzScroll->SetPosition(0);
    FVertScroll->SetPosition(0);
}

void FXDrawList::SetItemIndex(int Value) {
    if (Value == FItemIndex || Value < -1 || Value > ItemCount() - 1)
        return;
    std::fill(FItemSelected.begin(), FItemSelected.end(), false);
    if (Value != -1)
        FItemSelected[size_t(Value)] = true;
    FItemIndex = Value;
    ScrollToItemIndex();
    RedrawIfReady();
}

void FXDrawList::ClearSelection() {
    SetItemIndex(-1);
    std::fill(FItemSelected.begin(), FItemSelected.end(), false);
    RedrawIfReady();
}

void FXDrawList::ClearHidden() {
    std::fill(FItemVisible.begin(), FItemVisible.end(), true);
}

void FXDrawList::SelectAll() {
    for (size_t i = 0; i < FItemSelected.size(); ++i)
        FItemSelected[i] = FItemVisible[i];
    FItemIndex = ItemCount() - 1;
    RedrawIfReady();
}

void FXDrawList::ScrollToItemIndex() {
    if (FItemIndex == -1)
        return;
    const TRect d = GetItemDisplayRect(FItemIndex);
    const TRect c = GetClientRect();
    if (d.Top < c.Top)
        FVertScroll->SetPosition(FVertScroll->Position() + d.Top - c.Top);
    else if (d.Bottom > c.Bottom)
        FVertScroll->SetPosition(FVertScroll->Position() + d.Bottom - c.Bottom);
    if (d.Left < c.Left)
        FHorzScroll->SetPosition(FHorzScroll->Position() + d.Left - c.Left);
    else if (d.Right > c.Right)
        FHorzScroll->SetPosition(FHorzScroll->Position() + d.Right - c.Right);
}

// ---- geometry ----

TRect FXDrawList::GetClientRect() const {
    TRect r = FXWindowsControl::GetClientRect();
    if (FShowScrollbars && FVertScroll && FHorzScroll) {
        r.Right = std::max(r.Left, r.Right - FVertScroll->Width());
        r.Bottom = std::max(r.Top, r.Bottom - FHorzScroll->Height());
    }
    return r;
}

TRect FXDrawList::GetItemDisplayRect(int Index) const {
    TRect r = GetItemRect(Index);
    r.Offset(-int(FHorzScroll->Position()), -int(FVertScroll->Position()));
    return r;
}

bool FXDrawList::GetInBounds(int Index) {
    const TRect d = GetItemDisplayRect(Index);
    const TRect c = GetClientRect();
    return d.Left < c.Right && c.Left < d.Right && d.Top < c.Bottom && c.Top < d.Bottom;
}

void FXDrawList::RecalculateLayout() {
    DrawRect = GetClientRect();
    UpdateScrollRanges();
    PositionScrollBars();
}

void FXDrawList::UpdateScrollRanges() {
    int right = 0, bottom = 0;
    for (size_t i = 0; i < FItemRects.size(); ++i)
        if (FItemVisible[i]) {
            right = std::max(right, FItemRects[i].Right);
            bottom = std::max(bottom, FItemRects[i].Bottom);
        }
    const TRect base = FXWindowsControl::GetClientRect();
    const int overX = std::max(right - base.Width(), 0);
    const int overY = std::max(bottom - base.Height(), 0);
    if (overX > 0 || FHorzScroll->Position() > 0)
        FHorzScroll->SetMax(overX + FExtendX);
    if (overY > 0 || FVertScroll->Position() > 0)
        FVertScroll->SetMax(overY + FExtendY);
}

void FXDrawList::PositionScrollBars() {
    if (IsReading())
        return;
    const bool showVert = FShowScrollbars && FVertScroll->Max() > 0;
    FVertScroll->SetBounds(Width() - FVertScroll->Width(), 0, FVertScroll->Width(), Height());
    FVertScroll->SetVisible(showVert);
    const bool showHorz = FShowScrollbars && FHorzScroll->Max() > 0;
    FHorzScroll->SetBounds(0, Height() - FHorzScroll->Height(),
                           std::max(Width() - (showVert ? FVertScroll->Width() : 0), 0),
                           FHorzScroll->Height());
    FHorzScroll->SetVisible(showHorz);
}

void FXDrawList::Resize() {
    FXWindowsControl::Resize();
    PositionScrollBars();
}

// ---- colours and painting ----

void FXDrawList::RefreshColors() {
    if (GlobalThemeManager)
        GlobalThemeManager->LoadColorSet(*FDrawColors);
    if (Enabled() && FCustomColors->GetEnabled())
        FDrawColors->LoadFrom(*FCustomColors, DarkTheme());
    if (!Enabled())
        FDrawColors->SetForeGround(0x808080);
}

vcl::TColor FXDrawList::GetItemColor(int Index) {
    const vcl::TColor base = FBackgroundItems == FXBackgroundColor::Background
                                 ? FDrawColors->GetBackGround()
                                 : FDrawColors->GetBackGroundInterior();
    if (FItemSelected[size_t(Index)])
        return MixColors(base, FDrawColors->GetAccent(), FOpacitySelected);
    if (Index == FItemIndexHover)
        return MixColors(base, FDrawColors->GetAccent(), FOpacityHover);
    return base;
}

void FXDrawList::DrawItem(int Index, const TRect& ARect, vcl::TCanvas& Canvas) {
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
    canvas.Font().SetColor(FDrawColors->GetForeGround());
    canvas.Brush().SetStyle(vcl::bsClear);
    DrawTextInRect(canvas, DrawRect, FNoItemsOutputText,
                   {FXTextFlag::WordWrap, FXTextFlag::VerticalCenter, FXTextFlag::Center});
}

void FXDrawList::AfterDrawItems() {
    if (OnAfterDrawItems)
        OnAfterDrawItems(this);
}

void FXDrawList::PaintContent() {
    SetColor(FBackground == FXBackgroundColor::Content ? FDrawColors->GetBackGroundInterior()
                                                       : FDrawColors->GetBackGround());
    PaintBackground(false);
    FVisibleList.clear();
    vcl::TCanvas& buffer = Buffer();
    for (int i = 0; i < ItemCount(); ++i) {
        if (!FItemVisible[size_t(i)])
            continue;
        const bool in = GetInBounds(i);
        const TRect r = GetItemDisplayRect(i);
        if (in)
            FVisibleList.push_back({i, r});
        if (in || !FNoOutOfBoundsDraw)
            DrawItem(i, r, buffer);
        if (OnAfterDrawItem)
            OnAfterDrawItem(this, i, r, Canvas());
    }
    if (ItemCount() == 0 && !FNoItemsOutputText.empty())
        DrawNoItemsText();
    AfterDrawItems();
    FXWindowsControl::PaintContent();
}

// ---- mouse and keys ----

void FXDrawList::InteractionChanged() {
    if (InteractionState() == FXControlState::None && FItemIndexHover != -1)
        FItemIndexHover = -1;
    FXWindowsControl::InteractionChanged();
}

void FXDrawList::MouseMove(vcl::TShiftState Shift, int X, int Y) {
    const int previous = FItemIndexHover;
    int hover = -1;
    for (const TRectSet& entry : FVisibleList)
        if (FItemVisible[size_t(entry.Index)] && entry.Rect.Contains({X, Y})) {
            hover = entry.Index;
            FItemHoverLocalPosition = {X - entry.Rect.Left, Y - entry.Rect.Top};
            break;
        }
    FItemIndexHover = hover;
    if (hover != previous)
        RedrawIfReady();
    if (hover != -1 && hover != previous && OnItemHover)
        OnItemHover(this);
    FXWindowsControl::MouseMove(Shift, X, Y);
}

void FXDrawList::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    FXWindowsControl::MouseDown(Button, Shift, X, Y);
    const int h = FItemIndexHover, o = FItemIndex;
    if (h == -1 && !FCanDeselect)
        return;
    if (Shift.Contains(vcl::ssCtrl) && FMultiSelect && h != -1) {
        FItemIndex = h;
        FItemSelected[size_t(h)] = !FItemSelected[size_t(h)];
        RedrawIfReady();
        if (OnItemSelect)
            OnItemSelect(this);
        return;
    }
    SetItemIndex(h);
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
    if (FItemIndex != -1 && FItemIndex == FItemIndexHover && OnItemDoubleClick)
        OnItemDoubleClick(this);
}

bool FXDrawList::DoMouseWheel(vcl::TShiftState Shift, int WheelDelta, vcl::TPoint MousePos) {
    if (IsDesigning())
        return false;
    if (!FHandleScrolling || Shift.Contains(vcl::ssCtrl))
        return FXWindowsControl::DoMouseWheel(Shift, WheelDelta, MousePos);
    const int amount = WheelScrollAmount(WheelDelta, GetClientRect().Height());
    FXScrollbar& bar = Shift.Contains(vcl::ssShift) || FVertScroll->Max() == 0
                           ? static_cast<FXScrollbar&>(*FHorzScroll)
                           : static_cast<FXScrollbar&>(*FVertScroll);
    bar.SetPosition(bar.Position() + amount);
    return true;
}

int FXDrawList::SingleStep(int A, int Step) const {
    for (int i = A + Step; i >= 0 && i < ItemCount(); i += Step)
        if (FItemVisible[size_t(i)])
            return i;
    return A;
}

void FXDrawList::FilterKeyDown(bool& Allow, uint16_t Key, vcl::TShiftState Shift) {
    FXWindowsControl::FilterKeyDown(Allow, Key, Shift);
    if (!FKeyboardNavigation || !Allow)
        return;
    if (Key == vcl::VK_ESCAPE) {
        if (FCanDeselect)
            ClearSelection();
        return;
    }
    if (Key != vcl::VK_LEFT && Key != vcl::VK_UP && Key != vcl::VK_RIGHT && Key != vcl::VK_DOWN)
        return;
    Allow = false;
    const int step = Key == vcl::VK_LEFT || Key == vcl::VK_UP ? -1 : 1;
    const bool vertKey = Key == vcl::VK_UP || Key == vcl::VK_DOWN;
    const bool lineStep = vertKey != FSelectLineIsColumn;
    int v = FItemIndex;
    const int steps = lineStep && FSelectLineItemCount > 1 ? FSelectLineItemCount : 1;
    for (int i = 0; i < steps; ++i)
        v = SingleStep(v, step);
    if (v == FItemIndex || v < 0 || v > ItemCount() - 1)
        return;
    SetItemIndex(v);
}

} // namespace Lumo
