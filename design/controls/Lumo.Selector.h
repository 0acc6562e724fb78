#pragma once
// A segmented choice: a rounded bar divided into equal segments, one per item, with an accent
// indicator under the selected segment that slides to a newly selected one.

#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Controls.h"
#include "platform/vcl/StringList.h"

#include <memory>
#include <vector>

namespace Lumo {

class FXIntAnim;

class FXSelector : public FXWindowsControl {
public:
    explicit FXSelector(vcl::TComponent* AOwner);
    ~FXSelector() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // ---- properties ----
    FXCompleteColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXCompleteColorSets* Value) { FCustomColors->Assign(Value); }
    int SelectedItem() const { return FSelectedItem; }
    // -1 selects nothing. Other values below 0 are ignored, and so are values from the item count
    // on, except while being read (a form stores SelectedItem before Items).
    void SetSelectedItem(int Value);
    vcl::TStringList* Items() const { return FItems.get(); }
    // Copies the given list.
    void SetItems(vcl::TStringList* Value);
    bool Animation() const { return FAnimation; }
    void SetAnimation(bool Value) { FAnimation = Value; }

    // Every accepted change of SelectedItem except while being read.
    vcl::TNotifyEvent OnChangeValue;
    // User actions only: a click on another segment, every previous or next key.
    vcl::TNotifyEvent OnChange;

    // The layout of the last RecalculateLayout.
    int ItemWidth() const { return FItemWidth; }
    const std::vector<vcl::TRect>& ItemRects() const { return FItemRects; }
    // The indicator's left edge, -1 while none is shown.
    int DrawPosition() const { return FDrawPosition; }
    int HoverOver() const { return FHoverOver; }
    // The indicator's rectangle (empty while none is shown).
    vcl::TRect IndicatorRect() const;
    const FXCompleteColorSet& DrawColors() const { return FDrawColors; }

    vcl::TColor Background() override { return FDrawColors.GetBackGround(); }

    void KeyPress(std::string& Key) override;
    void MouseMove(vcl::TShiftState Shift, int X, int Y) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;

protected:
    void PaintContent() override;
    void RecalculateLayout() override;
    void RefreshColors() override;
    void ComputeFocusRect() override;
    void ApplyScale(float Scaling) override;
    void FilterKeyDown(bool& Allow, uint16_t Key, vcl::TShiftState Shift) override;
    void InteractionChanged() override;

private:
    // The item whose rectangle holds the point, -1 when none.
    int ItemAt(int X, int Y) const;
    void SelectPrevious();
    void SelectNext();
    // The left edge of an item's rectangle, or -1 while it has none (no layout yet).
    int ItemLeft(int Index) const;
    void AnimationStep();
    // After every change of Items: relayout, the selection kept inside the list, redraw.
    void ItemsChanged();

    vcl::TRect FDrawRect, FMainRect;
    std::vector<vcl::TRect> FItemRects;
    int FItemWidth = 0;
    std::unique_ptr<FXCompleteColorSets> FCustomColors;
    FXSingleColorStateSet FItemAccentColors;
    FXCompleteColorSet FDrawColors;
    std::unique_ptr<vcl::TStringList> FItems;
    int FHoverOver = -1;
    int FSelectedItem = -1;
    int FDrawPosition = -1;
    bool FAnimation = true;
    FXIntAnim* FAnim = nullptr; // owned by the control
};

} // namespace Lumo
