#pragma once
// A range slider: a rounded track, an accent-filled part up to a round thumb whose centre dot
// grows on hover and shrinks on press, optional ticks, keyboard and mouse input, and a bubble
// that shows the position near the thumb while the user drags.

#include "design/controls/Lumo.Hint.h"
#include "design/controls/Lumo.RangeControl.h"
#include "design/core/Lumo.Colors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vcl {
class TTimer;
}

namespace Lumo {

class FXSlider;
// Lets the owner rewrite the position hint's text (for example add a unit).
using FXSliderOnHint = std::function<void(FXSlider* Sender, std::string& Hint)>;

class FXSlider : public FXRangeControl {
public:
    explicit FXSlider(vcl::TComponent* AOwner);
    ~FXSlider() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // ---- properties ----
    FXCompleteColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXCompleteColorSets* Value) { FCustomColors->Assign(Value); }
    bool AutomaticCursorPointer() const { return FAutomaticMouseCursor; }
    void SetAutomaticCursorPointer(bool Value) { FAutomaticMouseCursor = Value; }
    FXOrientation Orientation() const { return FOrientation; }
    void SetOrientation(FXOrientation Value);
    int SliderHeight() const { return FSliderHeight; }
    void SetSliderHeight(int Value);
    int IconSize() const { return FIconSize; }
    void SetIconSize(int Value);
    void SetPosition(int64_t Value) { SetPositionInternal(Value, true, false); }
    int TotalTicks() const { return FTotalTicks; }
    void SetTotalTicks(int Value);
    bool AlwaysSnap() const { return FAlwaysSnap; }
    void SetAlwaysSnap(bool Value) { FAlwaysSnap = Value; }
    bool DrawSliderFilling() const { return FDrawSliderFilling; }
    void SetDrawSliderFilling(bool Value);
    bool EnablePositionHint() const { return FEnablePositionHint; }
    void SetEnablePositionHint(bool Value) { FEnablePositionHint = Value; }

    // User changes only (keys, dragging).
    vcl::TNotifyEvent OnChange;
    // Every accepted change outside form reading, from code or the user.
    vcl::TNotifyEvent OnChangeValue;
    FXSliderOnHint OnHint;

    // The layout of the last RecalculateLayout.
    vcl::TRect IconRect() const { return FIconRect; }
    vcl::TRect SliderRect() const { return FSliderRect; }
    vcl::TRect SliderFull() const { return FSliderFull; }
    const FXCompleteColorSet& DrawColors() const { return FDrawColors; }
    int PositionDraw() const { return FPositionDraw; }
    // The centre dot's size in per cent of the thumb, and the size it animates to.
    int CenterFill() const { return FCenterFill; }
    int DestinedFill() const { return FDestinedFill; }
    bool FillAnimating() const;
    FXHintPopup& HintPopup() const { return *FHint; }
    // Where tick I of TotalTicks sits along the track (its centre line).
    int TickPosition(int I) const;

    vcl::TColor Background() override { return FDrawColors.GetBackGround(); }

    void KeyPress(std::string& Key) override;
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void MouseMove(vcl::TShiftState Shift, int X, int Y) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void WndProc(vcl::TMessage& Message) override;

protected:
    void PaintContent() override;
    void RecalculateLayout() override;
    void RefreshColors() override;
    void ApplyScale(float Scaling) override;
    void FilterKeyDown(bool& Allow, uint16_t Key, vcl::TShiftState Shift) override;
    void InteractionChanged() override;
    void RangeChanged() override;

private:
    // Stores Value; outside form reading clamps it and fires the events (OnChange only for User).
    void SetPositionInternal(int64_t Value, bool Redraw, bool User);
    // Places the thumb and the filled part from the position.
    void UpdateThumb();
    // The centre dot's target for the interaction state; starts the fill animation.
    void SetFillTarget();
    void FillTick();
    // The value under a point while dragging.
    void DragTo(int X, int Y);
    // "-" or "+" from a key: one SmallChange step, then the position hint.
    void StepKey(const std::string& Key);
    void ShowPositionHint();
    // The track's length along the orientation.
    int TrackLength() const;

    vcl::TRect FDrawRect;
    vcl::TRect FIconRect;
    vcl::TRect FSliderRect;
    vcl::TRect FSliderFull;
    std::unique_ptr<FXHintPopup> FHint;
    bool FAutomaticMouseCursor = true;
    FXOrientation FOrientation = FXOrientation::Horizontal;
    int FSliderHeight = 6;
    int FIconSize = 22;
    int FRoundness = 3;
    int FTotalTicks = 0;
    bool FEnablePositionHint = true;
    bool FAlwaysSnap = false;
    bool FDrawSliderFilling = true;
    int FPositionDraw = 0;
    std::unique_ptr<vcl::TTimer> FFillTick;
    int FCenterFill = 50;
    int FDestinedFill = 50;
    std::unique_ptr<FXCompleteColorSets> FCustomColors;
    FXCompleteColorSet FDrawColors;
    FXCompleteColorSet FIconColors;
};

} // namespace Lumo
