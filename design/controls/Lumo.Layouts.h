#pragma once
// The design system's plain containers. FXLayout is the general panel windows are built from;
// FXScrollLayout holds content larger than itself and moves its children when one of its two own
// scroll bars moves, with animated wheel scrolling.

#include "design/controls/Lumo.Scrollbar.h"
#include "design/core/Lumo.Animation.Component.h"
#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Controls.h"

#include <memory>

namespace Lumo {

class FXCustomLayout : public FXContainerWindowsControl {
public:
    explicit FXCustomLayout(vcl::TComponent* AOwner);
    ~FXCustomLayout() override;
    const vcl::TClassInfo& ClassInfo() const override;

    bool IsContainer() override { return true; }
    // The theme background, also when BackgroundColor is Content.
    vcl::TColor Background() override { return FDrawColors->GetBackGround(); }

    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    FXBackgroundColor BackgroundColor() const { return FBackground; }
    void SetBackgroundColor(FXBackgroundColor Value);
    // A plain fill instead of the picture composed from the parent.
    bool KeepSolid() const { return FKeepSolid; }
    void SetKeepSolid(bool Value);

protected:
    void PaintContent() override;
    // Kept solid, or drawn on a one-colour background, and without a paint handler: one colour.
    bool SolidPicture() const override { return (FKeepSolid || BackgroundIsSolid()) && !OnPaintBuffer; }
    void RefreshColors() override;
    void RecalculateLayout() override;
    // Layouts do not redraw on hover or press.
    void InteractionChanged() override {}

    vcl::TRect DrawRect;
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    std::unique_ptr<FXColorSets> FCustomColors;
    bool FKeepSolid = false;
    FXBackgroundColor FBackground = FXBackgroundColor::Background;
};

class FXLayout : public FXCustomLayout {
public:
    using FXCustomLayout::FXCustomLayout;
    const vcl::TClassInfo& ClassInfo() const override;
};

// A scroll layout's own bar: no tab stop, and its size follows the layout (never stored).
class FXScrollViewScrollbar : public FXScrollbar {
public:
    explicit FXScrollViewScrollbar(vcl::TComponent* AOwner);
    const vcl::TClassInfo& ClassInfo() const override;

    // Sets Max from the content of the parent scroll layout and shows the bar when it has a range;
    // nothing when the parent is not a scroll layout.
    void CalcAutoRange();

private:
    int FViewLength = 0; // the length the content was seen in at the last CalcAutoRange
};

class FXScrollLayout : public FXCustomLayout {
public:
    explicit FXScrollLayout(vcl::TComponent* AOwner);
    ~FXScrollLayout() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // The ranges from the children, then the bars' places; only when ready to draw.
    void UpdateScrollBars();
    void PositionScrollBars();

    FXScrollViewScrollbar& VertScroll() const { return *FVertScroll; }
    FXScrollViewScrollbar& HorzScroll() const { return *FHorzScroll; }

    bool ShowScrollbars() const { return FShowScrollbars; }
    void SetShowScrollbars(bool Value);
    int ScrollExtendX() const { return FExtendX; }
    void SetScrollExtendX(int Value);
    int ScrollExtendY() const { return FExtendY; }
    void SetScrollExtendY(int Value);
    bool HandleScrolling() const { return FHandleScrolling; }
    void SetHandleScrolling(bool Value) { FHandleScrolling = Value; }
    bool EnableHorizontal() const { return FEnableHorizontal; }
    void SetEnableHorizontal(bool Value);
    bool EnableVertical() const { return FEnableVertical; }
    void SetEnableVertical(bool Value);
    bool KeepScrollClientWhenBarHidden() const { return FKeepScrollClientWhenBarHidden; }
    void SetKeepScrollClientWhenBarHidden(bool Value) { FKeepScrollClientWhenBarHidden = Value; }
    bool ScrollAnimation() const { return FScrollAnimation; }
    void SetScrollAnimation(bool Value) { FScrollAnimation = Value; }
    bool ResetScrollPositionToTopOn() const { return FResetScrollPositionToTopOn; }
    void SetResetScrollPositionToTopOn(bool Value) { FResetScrollPositionToTopOn = Value; }
    int PositionX() const { return int(FHorzScroll->Position()); }
    void SetPositionX(int Value);
    int PositionY() const { return int(FVertScroll->Position()); }
    void SetPositionY(int Value);
    int RangeX() const { return int(FHorzScroll->Max()); }
    int RangeY() const { return int(FVertScroll->Max()); }

    // The bar positions the children were last moved to.
    vcl::TPoint LastScroll{0, 0};

    // ---- platform operations ----
    void AdjustClientRect(vcl::TRect& Rect) const override;
    void AlignControls(vcl::TControl* AControl, vcl::TRect& Rect) override;
    bool DoMouseWheel(vcl::TShiftState Shift, int WheelDelta, vcl::TPoint MousePos) override;

protected:
    // The base client rectangle less the visible bars.
    vcl::TRect GetClientRect() const override;
    void Loaded() override;
    void Resize() override;
    void HandleReady() override;
    void AfterResize() override;

    // Moves the children by the change of the bar positions since the last move.
    void ScrollPositionChanged();
    void ScrollContent(int DX, int DY);
    void StopScrollAnimations();
    // The wheel animation toward the bar position plus Amount.
    void AnimateBar(FXIntAnim& Anim, FXScrollbar& Bar, int Amount);
    // The wheel distance for a delta; a part of a notch (a smooth touchpad) scrolls that part of
    // the notch's distance, the fractions adding up over the events.
    int WheelAmount(int WheelDelta);

    vcl::TOwned<FXScrollViewScrollbar> FVertScroll;
    vcl::TOwned<FXScrollViewScrollbar> FHorzScroll;
    bool FShowScrollbars = true;
    bool FHandleScrolling = true;
    int FExtendX = 100;
    int FExtendY = 100;
    vcl::TOwned<FXIntAnim> FAnimX;
    vcl::TOwned<FXIntAnim> FAnimY;
    bool FEnableVertical = true;
    bool FEnableHorizontal = true;
    bool FKeepScrollClientWhenBarHidden = false;
    bool FScrollAnimation = true;
    bool FResetScrollPositionToTopOn = true;

private:
    double FWheelRest = 0;
};

} // namespace Lumo
