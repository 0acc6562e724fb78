#pragma once
// FXScrollBox: a themed scroll box on the framework's scroll box. Two design-system bars stand in
// for the native ones, the children move when a bar scrolls, and the mouse wheel scrolls smoothly
// in 20-pixel steps of a short timer.

#include "design/controls/Lumo.Scrollbar.h"
#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Linker.h"
#include "design/core/Lumo.Types.h"
#include "platform/vcl/ScrollBox.h"

#include <memory>

namespace vcl {
class TTimer;
}

namespace Lumo {

class FXScrollBox;

// A bar of a scroll box: not drawn at design time; computes its range from the box's children.
class FXScrollBoxScrollBar : public FXScrollbar {
public:
    using FXScrollbar::FXScrollbar;
    const vcl::TClassInfo& ClassInfo() const override;
    // The range from the children of the parent scroll box; nothing under any other parent.
    void CalcAutoRange();

protected:
    void PaintContent() override;
};

class FXScrollBox : public vcl::TScrollBox, public IFXComponent, public IFXControl {
public:
    explicit FXScrollBox(vcl::TComponent* AOwner);
    ~FXScrollBox() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // Frees every child control except the two bars, last to first.
    void DestroyAll();
    void UpdateTheme(bool UpdateChildren) override;
    void Redraw() override { Invalidate(); }
    bool IsContainer() override { return true; }
    vcl::TColor Background() override;

    // ---- properties ----
    FXCompleteColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXCompleteColorSets* Value) { FCustomColors->Assign(Value); }
    FXBackgroundColor BackgroundColor() const { return FBackground; }
    void SetBackgroundColor(FXBackgroundColor Value);
    bool AnimateScroll() const { return FAnimation; }
    void SetAnimateScroll(bool Value) { FAnimation = Value; }
    int ScrollExtendX() const { return FExtendX; }
    void SetScrollExtendX(int Value);
    int ScrollExtendY() const { return FExtendY; }
    void SetScrollExtendY(int Value);
    bool KeepScrollAlignment() const { return FKeepScrollAlign; }
    void SetKeepScrollAlignment(bool Value) { FKeepScrollAlign = Value; }
    bool ScrollbarEnableVertical() const { return FEnableVertical; }
    void SetScrollbarEnableVertical(bool Value) { FEnableVertical = Value; }
    bool ScrollbarEnableHorizontal() const { return FEnableHorizontal; }
    void SetScrollbarEnableHorizontal(bool Value) { FEnableHorizontal = Value; }
    // Pixels per wheel notch.
    int ScrollSpeed() const { return FScrollSpeed; }
    void SetScrollSpeed(int Value) { FScrollSpeed = Value; }
    FXScrollBoxScrollBar* ScrollBarVert() const { return FVertScroll; }
    FXScrollBoxScrollBar* ScrollBarHorz() const { return FHorzScroll; }

    vcl::TNotifyEvent OnScroll;

    // The content area at minus the bar positions, as large as the content; bars keep their room.
    void AdjustClientRect(vcl::TRect& Rect) const override;
    bool DoMouseWheel(vcl::TShiftState Shift, int WheelDelta, vcl::TPoint MousePos) override;

    // One tick of the wheel animation (the timer's handler).
    void ScrollAnimationTick();
    // Whether wheel distance is still waiting to be scrolled.
    bool ScrollAnimationRunning() const;

protected:
    void Loaded() override;
    // Keeps the bars above children added after the box was built.
    void WndProc(vcl::TMessage& Message) override;
    void PositionScrollBars() const;
    void ScrollPositionChanged(vcl::TObject* Sender);
    // Moves the children by (DX, DY) and realigns them.
    void ScrollContent(int DX, int DY);

private:
    friend class FXScrollBoxScrollBar;
    bool IsDesigning() const { return ComponentState().Contains(vcl::csDesigning); }

    std::unique_ptr<FXCompleteColorSets> FCustomColors;
    FXCompleteColorSet FDrawColors;
    int FScrollSpeed = 25;
    bool FKeepScrollAlign = false;
    FXBackgroundColor FBackground = FXBackgroundColor::Background;
    FXScrollBoxScrollBar* FVertScroll = nullptr;
    FXScrollBoxScrollBar* FHorzScroll = nullptr;
    bool FEnableVertical = true;
    bool FEnableHorizontal = true;
    int FPosX = 0;
    int FPosY = 0;
    int FExtendX = 0;
    int FExtendY = 100;
    std::unique_ptr<vcl::TTimer> FAnim;
    int FAnimX = 0;
    int FAnimY = 0;
    bool FAnimation = true;
    int FWheelRemainder = 0; // parts of a notch not scrolled yet
};

} // namespace Lumo
