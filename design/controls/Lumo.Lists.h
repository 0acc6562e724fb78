#pragma once
// FXDrawList: the base of the design system's item lists. It holds no item data, only a count and,
// per item, a rectangle, a visible flag and a selected flag; the owner (or a descendant) paints each
// item. The list keeps the layout bookkeeping, two own scroll bars with animated wheel scrolling,
// hover tracking, single and multiple selection by mouse and keyboard, and the text shown when there
// are no items.
//
// Per-item storage stays small for long lists: descendants that compute item rectangles override
// GetItemRect and store nothing, and the flags take memory only while any of them is set.

#include "design/controls/Lumo.Scrollbar.h"
#include "design/core/Lumo.Animation.Component.h"
#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Controls.h"

#include <functional>
#include <string>
#include <vector>

namespace Lumo {

// A scroll bar owned by a draw list: never a tab stop.
class FXDrawListScrollBar : public FXScrollbar {
public:
    explicit FXDrawListScrollBar(vcl::TComponent* AOwner);
    const vcl::TClassInfo& ClassInfo() const override;
};

using FXDrawListOnDraw =
    std::function<void(vcl::TObject* Sender, int AIndex, const vcl::TRect& ARect, vcl::TCanvas& Canvas)>;

class FXDrawList : public FXWindowsControl {
public:
    // An item painted in the last paint and its display rectangle.
    struct TRectSet {
        int Index;
        vcl::TRect Rect;
    };

    explicit FXDrawList(vcl::TComponent* AOwner);
    ~FXDrawList() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // ---- new virtual operations, in slot order ----
    virtual vcl::TColor GetItemColor(int Index);
    // OnBeforeDrawItem, the default fill, OnDrawItem.
    virtual void DrawItem(int Index, const vcl::TRect& ARect, vcl::TCanvas& Canvas);
    virtual void DrawNoItemsText();
    virtual void ItemVisibilityChanged() {}
    // The item's display rectangle overlaps the client rectangle.
    virtual bool GetInBounds(int Index);
    virtual int GetItemCount() const { return FCount; }
    // The content rectangle moved by the scroll positions.
    virtual vcl::TRect GetItemDisplayRect(int Index);
    // The content rectangle; an empty one unless a descendant placed the item.
    virtual vcl::TRect GetItemRect(int Index);
    virtual void AfterDrawItems();
    virtual void ClearSelection();
    // Makes every item visible again.
    virtual void ClearHidden();
    virtual void SelectAll();

    // ---- public operations ----
    bool GetItemSelected(int Index) const { return FItemSelected.Get(Index); }
    void SetItemSelected(int Index, bool Value);
    bool GetItemVisible(int Index) const { return !FItemHidden.Get(Index); }
    void SetItemVisible(int Index, bool Value);
    void SetVisibility(const std::vector<int>& Items, bool Visible, bool Clear);
    // Indices of the selected items, ascending.
    std::vector<int> GetSelectedItems() const;
    int SelectedItemCount() const { return FItemSelected.SetCount(); }
    // Stops the scroll animations and scrolls to the top-left.
    void ResetView();
    // Brings the current item into view.
    void ScrollToItemIndex();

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
    bool ScrollAnimation() const { return FScrollAnimation; }
    void SetScrollAnimation(bool Value) { FScrollAnimation = Value; }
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

    int ItemIndex() const { return FItemIndex; }
    // Ignored when equal or outside -1..count - 1; selects only the new item and scrolls to it.
    void SetItemIndex(int Value);
    int ItemIndexHover() const { return FItemIndexHover; }
    vcl::TPoint ItemHoverLocalPosition() const { return FItemHoverLocalPosition; }
    int ItemCount() const { return GetItemCount(); }
    // A negative count is taken as 0.
    void SetItemCount(int Value);
    bool KeyboardNavigation() const { return FKeyboardNavigation; }
    void SetKeyboardNavigation(bool Value) { FKeyboardNavigation = Value; }
    bool KeyboardUpDownSelectRow() const { return FKeyboardUpDownSelectRow; }
    void SetKeyboardUpDownSelectRow(bool Value) { FKeyboardUpDownSelectRow = Value; }

    FXDrawListScrollBar* VertScrollBar() const { return FVertScroll; }
    FXDrawListScrollBar* HorzScrollBar() const { return FHorzScroll; }
    // The items painted in the last paint (the hover hit-test list).
    const std::vector<TRectSet>& VisibleItems() const { return FVisibleList; }

    vcl::TNotifyEvent OnItemClick;
    vcl::TNotifyEvent OnItemDoubleClick;
    vcl::TNotifyEvent OnItemHover;
    vcl::TNotifyEvent OnItemSelect;

    bool IsContainer() override { return false; }
    vcl::TColor Background() override;

    void Click() override;
    void DblClick() override;
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void MouseMove(vcl::TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(vcl::TShiftState Shift, int WheelDelta, vcl::TPoint MousePos) override;
    void Resize() override;
    void WndProc(vcl::TMessage& Message) override;

protected:
    void PaintContent() override;
    void RecalculateLayout() override;
    void RefreshColors() override;
    void FilterKeyDown(bool& Allow, uint16_t Key, vcl::TShiftState Shift) override;
    void InteractionChanged() override;
    // The base client rectangle less the scroll bars' room while ShowScrollbars is on.
    vcl::TRect GetClientRect() const override;

    // The shown item whose display rectangle holds P (client coordinates), with P relative to it;
    // -1 when none. (A point on a shown scroll bar is the bar's, never the list's.)
    int ItemAtPoint(vcl::TPoint P, vcl::TPoint& Local);
    // Hover on the item at P; and from the pointer's current position, after the items moved under
    // a pointer that rests on the list (scrolling, resizing, a new layout).
    void SetHoverAt(vcl::TPoint P);
    void RefreshHover();
    // The hovered item or the point in it changed.
    virtual void HoverPointMoved() {}
    // Scroll ranges from the visible items' extents.
    void UpdateScrollRanges();
    void PositionScrollBars();
    void StopScrollAnimations();
    void ScrollAnimationStep(FXIntAnim& Anim);
    void ApplyItemVisible(int Index, bool Value);
    // For descendants that keep their item rectangles in the list.
    void SetItemRect(int Index, const vcl::TRect& Value);
    // Whether any rectangle is kept, and dropping them all (for a descendant back to computing them).
    bool HasItemRects() const { return !FItemRects.empty(); }
    void ClearItemRects() { std::vector<vcl::TRect>().swap(FItemRects); }
    int HiddenItemCount() const { return FItemHidden.SetCount(); }
    const FXCompleteColorSet& DrawColors() const { return FDrawColors; }

    FXDrawListOnDraw OnDrawItem;
    FXDrawListOnDraw OnBeforeDrawItem;
    FXDrawListOnDraw OnAfterDrawItem;
    vcl::TNotifyEvent OnAfterDrawItems;

    vcl::TRect DrawRect;
    // Items per line for keyboard line steps, and whether lines are columns.
    int FSelectLineItemCount = 1;
    bool FSelectLineIsColumn = false;

private:
    // One flag per item that takes memory only while at least one flag is set.
    class TItemFlags {
    public:
        bool Get(int Index) const {
            return !FBits.empty() && Index >= 0 && size_t(Index) < FBits.size() && FBits[Index];
        }
        void Set(int Index, bool Value);
        // Keeps the flags of the first Count items.
        void Resize(int Count);
        void Clear();
        int SetCount() const { return FSet; }

    private:
        std::vector<bool> FBits;
        int FSet = 0;
        int FCount = 0;
    };

    // From index A by Step until a visible item; A when the range ends first.
    int SingleStep(int A, int Step) const;
    // The first and last visible item, -1 when none.
    int FirstVisible() const;
    int LastVisible() const;
    // The item reached by a key, or ItemIndex when the key moves nothing.
    int KeyTarget(uint16_t Key, bool& LineStep);
    // The wheel amount in pixels for a delta (proportional to it, leftover fractions kept).
    int WheelAmount(int WheelDelta, int PageSize);
    bool BarVisible(const FXScrollbar* Bar) const;

    FXCompleteColorSet FDrawColors;
    std::unique_ptr<FXColorSets> FCustomColors;
    bool FNoOutOfBoundsDraw = true;
    std::vector<TRectSet> FVisibleList;
    FXBackgroundColor FBackground = FXBackgroundColor::Background;
    FXBackgroundColor FBackgroundItems = FXBackgroundColor::Content;
    int FItemIndex = -1;
    int FItemIndexHover = -1;
    // Where a range selected by Shift with Home, End, Page Up or Page Down starts: the item last
    // chosen without Shift.
    int FSelectAnchor = -1;
    bool FMultiSelect = false;
    bool FCanDeselect = false;
    bool FDefaultDraw = true;
    std::string FNoItemsOutputText;
    FXDrawListScrollBar* FVertScroll = nullptr;
    FXDrawListScrollBar* FHorzScroll = nullptr;
    bool FShowScrollbars = true;
    bool FHandleScrolling = true;
    bool FScrollAnimation = true;
    int FExtendX = 100;
    int FExtendY = 100;
    vcl::TOwned<FXIntAnim> FAnimX;
    vcl::TOwned<FXIntAnim> FAnimY;
    int FCount = 0;
    std::vector<vcl::TRect> FItemRects; // empty unless a descendant stores rectangles
    TItemFlags FItemHidden;
    TItemFlags FItemSelected;
    vcl::TPoint FItemHoverLocalPosition;
    uint8_t FOpacityHover = 35;
    uint8_t FOpacitySelected = 75;
    bool FKeyboardNavigation = true;
    bool FKeyboardUpDownSelectRow = true;
    int FWheelRemainder = 0; // parts of a notch not scrolled yet
};

} // namespace Lumo
