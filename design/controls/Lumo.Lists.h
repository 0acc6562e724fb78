#pragma once
// The base of the design system's item lists: a windowed control that holds only a count of items
// and, per item, a rectangle, a visible flag and a selected flag. The owner paints each item
// through events (or a descendant through DrawItem); the list keeps the layout bookkeeping,
// scrolling with two own scroll bars, hover tracking, selection and keyboard steps. Descendants
// compute the item rectangles and then call RecalculateLayout.
//
// This is the part of the draw list the linear lists build on; the full draw list replaces it.

#include "design/controls/Lumo.Scrollbar.h"
#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Controls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Lumo {

using FXDrawListOnDraw =
    std::function<void(vcl::TObject* Sender, int AIndex, const vcl::TRect& ARect, vcl::TCanvas& Canvas)>;

class FXDrawListScrollBar : public FXScrollbar {
public:
    explicit FXDrawListScrollBar(vcl::TComponent* AOwner);
    const vcl::TClassInfo& ClassInfo() const override;
};

class FXDrawList : public FXWindowsControl {
public:
    // An item painted by the last paint and its display rectangle.
    struct TRectSet {
        int Index;
        vcl::TRect Rect;
    };

    explicit FXDrawList(vcl::TComponent* AOwner);
    ~FXDrawList() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // ---- new virtual operations, in slot order ----
    virtual vcl::TColor GetItemColor(int Index);
    virtual void DrawItem(int Index, const vcl::TRect& ARect, vcl::TCanvas& Canvas);
    virtual void DrawNoItemsText();
    virtual void ItemVisibilityChanged() {}
    // The display rectangle overlaps the client rectangle.
    virtual bool GetInBounds(int Index);
    virtual int GetItemCount() const { return int(FItemRects.size()); }
    // The item rectangle moved by minus the bar positions.
    virtual vcl::TRect GetItemDisplayRect(int Index) const;
    virtual vcl::TRect GetItemRect(int Index) const { return FItemRects[size_t(Index)]; }
    virtual void AfterDrawItems();
    virtual void ClearSelection();
    virtual void ClearHidden();
    virtual void SelectAll();

    bool IsContainer() override { return false; }
    vcl::TColor Background() override { return FDrawColors->GetBackGround(); }

    // ---- items ----
    int ItemCount() const { return GetItemCount(); }
    void SetItemCount(int Value);
    bool GetItemSelected(int Index) const { return FItemSelected[size_t(Index)]; }
    void SetItemSelected(int Index, bool Value);
    bool GetItemVisible(int Index) const { return FItemVisible[size_t(Index)]; }
    void SetItemVisible(int Index, bool Value);
    std::vector<int> GetSelectedItems() const;
    int SelectedItemCount() const { return int(GetSelectedItems().size()); }
    void ResetView();
    int ItemIndex() const { return FItemIndex; }
    // Ignored when equal or outside -1..count - 1.
    void SetItemIndex(int Value);
    int ItemIndexHover() const { return FItemIndexHover; }
    vcl::TPoint ItemHoverLocalPosition() const { return FItemHoverLocalPosition; }
    const std::vector<TRectSet>& VisibleList() const { return FVisibleList; }

    // ---- properties ----
    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    FXBackgroundColor BackgroundColor() const { return FBackground; }
    void SetBackgroundColor(FXBackgroundColor Value);
    FXBackgroundColor BackgroundColorItems() const { return FBackgroundItems; }
    void SetBackgroundColorItems(FXBackgroundColor Value);
    const std::string& NoItemsOutputText() const { return FNoItemsOutputText; }
    void SetNoItemsOutputText(const std::string& Value);
    bool ShowScrollbars() const { return FShowScrollbars; }
    void SetShowScrollbars(bool Value);
    bool NoOutOfBoundsDraw() const { return FNoOutOfBoundsDraw; }
    void SetNoOutOfBoundsDraw(bool Value) { FNoOutOfBoundsDraw = Value; }
    int ScrollExtendX() const { return FExtendX; }
    void SetScrollExtendX(int Value);
    int ScrollExtendY() const { return FExtendY; }
    void SetScrollExtendY(int Value);
    bool HandleScrolling() const { return FHandleScrolling; }
    void SetHandleScrolling(bool Value) { FHandleScrolling = Value; }
    bool DefaultDraw() const { return FDefaultDraw; }
    void SetDefaultDraw(bool Value);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value) { FMultiSelect = Value; }
    bool CanDeselect() const { return FCanDeselect; }
    void SetCanDeselect(bool Value) { FCanDeselect = Value; }
    int OpacityHover() const { return FOpacityHover; }
    void SetOpacityHover(int Value);
    int OpacitySelected() const { return FOpacitySelected; }
    void SetOpacitySelected(int Value);
    bool KeyboardNavigation() const { return FKeyboardNavigation; }
    void SetKeyboardNavigation(bool Value) { FKeyboardNavigation = Value; }
    FXDrawListScrollBar& VertScroll() const { return *FVertScroll; }
    FXDrawListScrollBar& HorzScroll() const { return *FHorzScroll; }

    vcl::TNotifyEvent OnItemClick;
    vcl::TNotifyEvent OnItemDoubleClick;
    vcl::TNotifyEvent OnItemHover;
    vcl::TNotifyEvent OnItemSelect;

    // ---- platform operations ----
    void Click() override;
    void DblClick() override;
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void MouseMove(vcl::TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(vcl::TShiftState Shift, int WheelDelta, vcl::TPoint MousePos) override;

protected:
    void PaintContent() override;
    void RecalculateLayout() override;
    void RefreshColors() override;
    void FilterKeyDown(bool& Allow, uint16_t Key, vcl::TShiftState Shift) override;
    void InteractionChanged() override;
    // The base client rectangle less the room of both bars, shown or not.
    vcl::TRect GetClientRect() const override;
    void Resize() override;

    void UpdateScrollRanges();
    void PositionScrollBars();
    void ScrollToItemIndex();
    void ApplyItemVisible(int Index, bool Value);
    // From index A by Step until a visible item; A when it leaves the list first.
    int SingleStep(int A, int Step) const;

    // Around the default fill of each painted item; descendants publish the first two.
    FXDrawListOnDraw OnDrawItem, OnBeforeDrawItem, OnAfterDrawItem;
    vcl::TNotifyEvent OnAfterDrawItems;

    vcl::TRect DrawRect;
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    std::unique_ptr<FXColorSets> FCustomColors;
    bool FNoOutOfBoundsDraw = true;
    std::vector<TRectSet> FVisibleList;
    FXBackgroundColor FBackground = FXBackgroundColor::Background;
    FXBackgroundColor FBackgroundItems = FXBackgroundColor::Content;
    int FItemIndex = -1;
    int FItemIndexHover = -1;
    bool FMultiSelect = false;
    bool FCanDeselect = false;
    bool FDefaultDraw = true;
    std::string FNoItemsOutputText;
    vcl::TOwned<FXDrawListScrollBar> FVertScroll;
    vcl::TOwned<FXDrawListScrollBar> FHorzScroll;
    bool FShowScrollbars = true;
    bool FHandleScrolling = true;
    int FExtendX = 100;
    int FExtendY = 100;
    std::vector<vcl::TRect> FItemRects;
    std::vector<bool> FItemVisible;
    std::vector<bool> FItemSelected;
    vcl::TPoint FItemHoverLocalPosition{0, 0};
    uint8_t FOpacityHover = 35;
    uint8_t FOpacitySelected = 75;
    bool FKeyboardNavigation = true;
    int FSelectLineItemCount = 1;
    bool FSelectLineIsColumn = false;
};

} // namespace Lumo
