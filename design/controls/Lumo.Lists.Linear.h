#pragma once
// Lists of items of one fixed size laid out as a flow of lines (rows or columns) with spacing and
// justification. FXLinearControlList paints every item from one set of real design-system
// controls, its template: they live in an invisible FXControlContainer, the owner fills them for
// each item in OnBeforeDrawItem and the list renders the container into the item's rectangle.
// With EnableControlInteraction the template controls also show hover and press states and take
// clicks in the item under the mouse.

#include "design/controls/Lumo.Lists.h"

namespace Lumo {

class FXCustomLinearDrawList : public FXDrawList {
public:
    explicit FXCustomLinearDrawList(vcl::TComponent* AOwner);
    const vcl::TClassInfo& ClassInfo() const override;

    FXOrientation Orientation() const { return FOrientation; }
    void SetOrientation(FXOrientation Value);
    FXContentJustify JustifyContent() const { return FJustifyContent; }
    void SetJustifyContent(FXContentJustify Value);
    bool FullLine() const { return FFullLine; }
    void SetFullLine(bool Value);
    // Stored only: the layout always wraps.
    bool Wrap() const { return FWrap; }
    void SetWrap(bool Value);
    int ItemWidth() const { return FItemWidth; }
    // Ignored when equal or not above 0.
    void SetItemWidth(int Value);
    int ItemHeight() const { return FItemHeight; }
    // Ignored when equal or not above 0; also the vertical bar's step.
    void SetItemHeight(int Value);
    int SpacingRow() const { return FSpacingRow; }
    void SetSpacingRow(int Value);
    int SpacingColumn() const { return FSpacingColumn; }
    void SetSpacingColumn(int Value);
    // The item size after stretching: X the width, Y the height.
    vcl::TPoint ActualSize() const { return FActualSize; }
    // Items per line of the last layout.
    int LineItemCount() const { return FSelectLineItemCount; }

    // Computed from the last layout while every item is shown; kept per item only while some are
    // hidden, since a hidden item keeps its place and the others flow past it.
    vcl::TRect GetItemRect(int Index) override;

protected:
    void RecalculateLayout() override;
    // The item size and spacings scale; fonts and margins do not.
    void ApplyScale(float Scaling) override;
    void ItemVisibilityChanged() override { RelayoutAndRedrawIfReady(); }

    // The lines of the client rectangle; the rectangles of the visible items are kept only while
    // some item is hidden.
    void LayoutItems();

    FXOrientation FOrientation = FXOrientation::Vertical;
    int FItemWidth = 150;
    int FItemHeight = 100;
    bool FWrap = true;
    int FSpacingRow = 8;
    int FSpacingColumn = 8;
    FXContentJustify FJustifyContent = FXContentJustify::Start;
    bool FFullLine = false;
    vcl::TPoint FActualSize{0, 0};

private:
    // The rectangle of item Index when every item is shown, by the last layout.
    vcl::TRect FlowRect(int Index) const;

    // The last layout: whether lines are columns, the first item's top-left, the step to the next item along
    // a line and to the next line, items per line (0 before the first layout) and the item size.
    bool FFlowHorizontal = false;
    vcl::TPoint FFlowOrigin{0, 0};
    int FFlowStep = 0;
    int FFlowLineStep = 0;
    int FFlowPerLine = 0;
    vcl::TPoint FFlowItemSize{0, 0};
};

class FXControlContainer : public FXWindowsControl {
public:
    // Created by the list AList, owned by it and placed in it.
    FXControlContainer(vcl::TComponent* AOwner, FXDrawList* AList);
    const vcl::TClassInfo& ClassInfo() const override;

    bool IsContainer() override { return true; }
    vcl::TColor Background() override { return FBackgroundColor; }
    vcl::TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(vcl::TColor Value) { FBackgroundColor = Value; }
    FXDrawList* List() const { return FList; }

    // Refuses children that are not design-system controls.
    void WndProc(vcl::TMessage& Message) override;

protected:
    void PaintContent() override;

private:
    FXDrawList* FList;
    vcl::TColor FBackgroundColor = 0;
};

class FXLinearControlList : public FXCustomLinearDrawList {
public:
    explicit FXLinearControlList(vcl::TComponent* AOwner);
    const vcl::TClassInfo& ClassInfo() const override;

    using FXDrawList::OnBeforeDrawItem;
    using FXDrawList::OnDrawItem;

    bool IsContainer() override { return true; }
    // Places AControl in the template, then redraws.
    void AddControlToItem(vcl::TControl* AControl);
    // The first shown template control whose bounds hold the mouse position in the hovered item;
    // none without a hovered item.
    FXWindowsControl* ControlAtHoverPoint() const;

    FXControlContainer* Container() const { return FContainer; }
    bool EnableControlInteraction() const { return FEnableControlInteraction; }
    void SetEnableControlInteraction(bool Value) { FEnableControlInteraction = Value; }
    // The container's padding and inner margins (the first keeps its stored name).
    FXSideValues* ItemPaddding() const { return FContainer->PaddingFill(); }
    void SetItemPaddding(FXSideValues* Value) { FContainer->SetPaddingFill(Value); }
    FXSideValues* ItemInnerMarginsFill() const { return FContainer->InnerMarginsFill(); }
    void SetItemInnerMarginsFill(FXSideValues* Value) { FContainer->SetInnerMarginsFill(Value); }

    // The template controls are written as the list's children.
    void GetChildren(const std::function<void(vcl::TComponent*)>& Proc, vcl::TComponent* Root) const override;

    void Click() override;
    void DblClick() override;
    void WndProc(vcl::TMessage& Message) override;

protected:
    void DrawItem(int Index, const vcl::TRect& ARect, vcl::TCanvas& Canvas) override;
    void DrawNoItemsText() override;
    void PaintContent() override;
    void RecalculateLayout() override;
    void HandleReady() override;
    void HoverPointMoved() override;
    void InteractionChanged() override;

    // The state a template control shows in item Index: hover or press under the pointer in the
    // hovered item, none elsewhere.
    FXControlState TemplateState(const FXWindowsControl& Child, int Index) const;
    // The template controls take the states of the hovered item, with their enter and leave
    // events; whether any changed.
    bool UpdateTemplateStates();

private:
    FXControlContainer* FContainer = nullptr;
    bool FEnableControlInteraction = false;
};

} // namespace Lumo
