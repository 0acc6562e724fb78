#pragma once
// The design system's custom-drawn scroll bar: a rounded track with a rounded thumb and two
// triangle arrow buttons, a 64-bit range, a thumb length from PageSize, auto-repeat on the buttons
// (once, again after 500 ms, then every 50 ms) and an auto-minimised state in which only a thin
// thumb shows until the mouse enters.

#include "design/controls/Lumo.RangeControl.h"
#include "design/core/Lumo.Animation.Component.h"
#include "design/core/Lumo.Colors.h"

#include <cstdint>
#include <memory>

namespace vcl {
class TTimer;
}

namespace Lumo {

class FXScrollbar : public FXRangeControl {
public:
    explicit FXScrollbar(vcl::TComponent* AOwner);
    ~FXScrollbar() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // (V - Min) / (Max - Min); 0 below Min and when Max = Min.
    double GetPercentageCustom(int64_t Value) const;

    // ---- properties ----
    FXCompleteColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXCompleteColorSets* Value) { FCustomColors->Assign(Value); }
    FXOrientation Orientation() const { return FOrientation; }
    void SetOrientation(FXOrientation Value);
    void SetPosition(int64_t Value);
    bool Animation() const { return FAnimation; }
    // Switched off during a fade, the track takes its final shade at once.
    void SetAnimation(bool Value);
    bool Minimised() const { return FMinimised; }
    void SetMinimised(bool Value);
    int CustomScrollbarSize() const { return FCustomScrollBarHeight; }
    void SetCustomScrollbarSize(int Value);
    int PageSize() const { return FPageSize; }
    void SetPageSize(int Value);
    bool EnableButtons() const { return FEnableButtons; }
    void SetEnableButtons(bool Value);
    bool AutoMinimise() const { return FAutoMinimise; }
    void SetAutoMinimise(bool Value) { FAutoMinimise = Value; }
    bool PreferLeftSide() const { return FPreferLeftSide; }
    void SetPreferLeftSide(bool Value) { FPreferLeftSide = Value; }

    // Any new position outside form reading, from code or the user.
    vcl::TNotifyEvent OnChangeValue;
    // After every user action (drag step, button step, key), also without a new position.
    vcl::TNotifyEvent OnChange;

    vcl::TColor Background() override { return FDrawColors.GetBackGround(); }

    void KeyPress(std::string& Key) override;
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void MouseMove(vcl::TShiftState Shift, int X, int Y) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;

protected:
    void PaintContent() override;
    void RecalculateLayout() override;
    void RefreshColors() override;
    void InteractionChanged() override;
    void ApplyScale(float Scaling) override;
    void HandleReady() override { FXWindowsControl::HandleReady(); }

    // A position from the user: through SetPosition, then OnChange.
    void UserSetPosition(int64_t Value);
    // One step of a held arrow button; also the repeat timer's tick.
    void RepeatStep();

    vcl::TRect DrawRect;
    vcl::TRect SliderRect;
    vcl::TRect Button1; // minus: top or left
    vcl::TRect Button2; // plus: bottom or right
    FXOrientation FOrientation = FXOrientation::Vertical;
    int FRoundness = 0;
    int FScrollBarHeight = 90; // thumb length in use
    int FCustomScrollBarHeight = 0;
    int FPageSize = 1;
    int FSliderSpacing = 3;
    bool FEnableButtons = true;
    std::unique_ptr<vcl::TTimer> FRepeater;
    bool FAutoMinimise = true;
    int FSliderSize = 0; // thickness of the thin thumb
    bool FMinimised = true;
    bool FPreferLeftSide = false;
    bool FAnimation = true;
    vcl::TOwned<FXIntAnim> FAnim;
    int FTrackLevel = 0; // the track's fade: 0 minimised, 255 open
    bool FPressInitiated = false;
    std::unique_ptr<FXCompleteColorSets> FCustomColors;
    FXCompleteColorSet FDrawColors;
    bool Contains1 = false;
    bool Contains2 = false;
};

} // namespace Lumo
