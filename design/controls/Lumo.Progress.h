#pragma once
// A thin progress line: a track with a thicker rounded bar over it that shows Value per cent.
// Value changes glide to the new value in 25 steps of 10 ms; the Intermediate kind moves an endless
// segment along the line; Paused and Error only recolour the bar. Both animations run on main-loop
// timers owned by the control, so they stop with it and never touch a freed control.

#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Controls.h"
#include "platform/rtl/MainLoopTimer.h"

#include <memory>

namespace Lumo {

using FXPercent = float;

class FXProgress : public FXWindowsControl {
public:
    // The glide's number of steps; one step every 10 ms.
    static constexpr int GlideSteps = 25;
    static constexpr uint32_t StepInterval = 10;

    explicit FXProgress(vcl::TComponent* AOwner);
    ~FXProgress() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // Stops the segment animation and the glide, shows 0 at once; ProgressKind stays.
    void Reset();

    // ---- properties ----
    FXCompleteColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXCompleteColorSets* Value) { FCustomColors->Assign(Value); }
    // Background is the Error colour, foreground the Paused colour.
    FXColorSets* CustomOtherColors() const { return FCustomOtherColors.get(); }
    void SetCustomOtherColors(FXColorSets* Value) { FCustomOtherColors->Assign(Value); }
    FXPercent Value() const { return FValue; }
    // Ignored when equal or outside 0..100.
    void SetValue(FXPercent AValue);
    bool Animations() const { return FAnimations; }
    void SetAnimations(bool AValue) { FAnimations = AValue; }
    FXOrientation Orientation() const { return FOrientation; }
    // A change swaps width and height once the control is ready to draw.
    void SetOrientation(FXOrientation AValue);
    FXProgressKind ProgressKind() const { return FProgressKind; }
    void SetProgressKind(FXProgressKind AValue);
    int ProgressActiveLineSize() const { return FProgressActiveLineSize; }
    void SetProgressActiveLineSize(int AValue);
    int ProgressLineSize() const { return FProgressLineSize; }
    void SetProgressLineSize(int AValue);

    // ---- state, for drawing and inspection ----
    // The value on screen: Value plus the glide's remaining offset.
    float ShownValue() const { return FValue + FValueAdd; }
    // Whether the glide or the segment animation runs now.
    bool Gliding() const { return FProgressTimer.Running(); }
    bool SegmentAnimating() const { return FAnimateTimer.Running(); }
    vcl::TRect BarRect() const { return FilledRect; }
    vcl::TRect TrackRect() const { return LineRect; }
    // The bar's colour for the current kind.
    TColor BarColor() const;
    TColor TrackColor() const { return FDrawColors.GetBackGroundInterior(); }

    TColor Background() override { return FDrawColors.GetBackGround(); }

protected:
    void PaintContent() override;
    void RecalculateLayout() override;
    void RefreshColors() override;
    void InteractionChanged() override;

private:
    // Starts the glide from Old toward the current value, or retargets the running one.
    void AnimateValue(FXPercent Old);
    void StopGlide();
    void GlideStep();
    // Starts (Active) or stops the moving segment.
    void SetAnimationThread(bool Active);
    void AnimateStep();

    vcl::TRect DrawRect;
    vcl::TRect FilledRect;
    vcl::TRect LineRect;
    FXCompleteColorSet FDrawColors;
    std::unique_ptr<FXCompleteColorSets> FCustomColors;
    FXColorSet FOtherColors;
    std::unique_ptr<FXColorSets> FCustomOtherColors;
    bool FAnimations = true;
    FXOrientation FOrientation = FXOrientation::Horizontal;
    // Position, length and phase (0 or 1) of the moving segment.
    int32_t FOffset = 0;
    int32_t FInterSize = 0;
    int32_t FLengthState = 0;
    // The glide: its timer, its step 0..25 and the values it glides between.
    rtl::TMainLoopTimer FProgressTimer;
    int32_t FProgressPos = GlideSteps;
    FXPercent FGlideFrom = 0;
    FXPercent FGlideTarget = 0;
    // The segment animation: its timer and whether it is wanted.
    rtl::TMainLoopTimer FAnimateTimer;
    bool FThreadActive = false;
    FXPercent FValue = 0;
    // The glide's current and starting offset from FValue.
    float FValueAdd = 0;
    float FValueAddMax = 0;
    FXProgressKind FProgressKind = FXProgressKind::Normal;
    int32_t FProgressActiveLineSize = 4;
    int32_t FProgressLineSize = 2;
};

} // namespace Lumo
