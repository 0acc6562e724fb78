#pragma once
// Scrolling containers: TScrollingWinControl moves its children when one of its two scroll
// positions changes and lays out aligned children in the scrolled content area; TScrollBox is the
// plain scroll box. The framework has no native scroll bars: a bar's Visible only says whether its
// position may scroll, bars take no room and are never drawn. Children are clipped to the box.
// ScrollWindow is the platform's call that scrolls a window's client area with its child windows.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

#include <memory>

namespace vcl {

class TScrollingWinControl;

enum class TScrollBarKind { sbHorizontal, sbVertical };
using enum TScrollBarKind;

// A control's frame: bsNone or bsSingle.
using TBorderStyle = TFormBorderStyle;

// One scroll bar of a scrolling control: the content length (Range) and the scroll position.
class TControlScrollBar : public TPersistent {
public:
    TControlScrollBar(TScrollingWinControl& control, TScrollBarKind kind);
    const TClassInfo& ClassInfo() const override;
    void Assign(const TPersistent* source) override;

    TScrollBarKind Kind() const { return FKind; }
    // The content length along the bar; with AutoScroll the control computes it from its children.
    int Range() const { return FRange; }
    void SetRange(int value);
    // The scroll position, 0 up to Range less the view length (0 while the bar is not Visible);
    // a change moves the control's children by the difference.
    int Position() const { return FPosition; }
    void SetPosition(int value);
    // Whether the bar may scroll. Off: the position goes back to 0 and stays there.
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    // Pixels of one line step.
    int Increment() const { return FIncrement; }
    void SetIncrement(int value) { FIncrement = value; }

    // The view length along the bar: the control's client width or height.
    int ControlSize() const;
    // Whether the bar is in use: Visible and the content is longer than the view.
    bool IsScrollBarVisible() const;
    // Position while the bar is in use, else 0.
    int ScrollPos() const { return IsScrollBarVisible() ? FPosition : 0; }

private:
    friend class TScrollingWinControl;
    // The largest position: Range less the view length while Visible, else 0.
    int MaxPosition() const;
    // The range computed for AutoScroll; clamps the position to it.
    void DoSetRange(int value);

    TScrollingWinControl& FControl;
    TScrollBarKind FKind;
    int FRange = 0;
    int FPosition = 0;
    bool FVisible = true;
    int FIncrement = 8;
};

class TScrollingWinControl : public TWinControl {
public:
    explicit TScrollingWinControl(TComponent* owner);
    ~TScrollingWinControl() override;
    const TClassInfo& ClassInfo() const override;

    // On: both ranges follow the children's extents at every alignment.
    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool value);
    TControlScrollBar* HorzScrollBar() const { return FHorzScrollBar.get(); }
    void SetHorzScrollBar(TControlScrollBar* value) { FHorzScrollBar->Assign(value); }
    TControlScrollBar* VertScrollBar() const { return FVertScrollBar.get(); }
    void SetVertScrollBar(TControlScrollBar* value) { FVertScrollBar->Assign(value); }

    // Moves every child by (dx, dy) keeping its size, then realigns and repaints.
    void ScrollBy(int dx, int dy);

    // The scrolled content area: at (-horizontal position, -vertical position), as large as the
    // client area and, along a Visible bar, at least its range; less the padding.
    void AdjustClientRect(TRect& rect) const override;
    // Computes the ranges (AutoScroll), then aligns the children.
    void AlignControls(TControl* control, TRect& rect) override;

protected:
    // Sets both ranges from the children (only with AutoScroll).
    void CalcAutoRange();
    // Re-clamps both positions after a change of range, view or visibility.
    void UpdateScrollBars();

private:
    friend class TControlScrollBar;
    // The range of one bar: the far edge of the children that stick to its leading side, plus
    // the lengths of those that stick to its trailing side.
    int AutoRange(TScrollBarKind kind) const;

    bool FAutoScroll = true;
    bool FUpdatingScrollBars = false;
    std::unique_ptr<TControlScrollBar> FHorzScrollBar;
    std::unique_ptr<TControlScrollBar> FVertScrollBar;
};

// The plain scroll box: a container filled with its Color that scrolls its children.
class TScrollBox : public TScrollingWinControl {
public:
    explicit TScrollBox(TComponent* owner);
    ~TScrollBox() override;
    const TClassInfo& ClassInfo() const override;

    // The frame around the box; the framework draws no frames, so it is only kept.
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value) { FBorderStyle = value; }

protected:
    // Fills the box with its Color.
    void PaintWindow() override;

private:
    std::unique_ptr<TCanvas> FCanvas;
    TBorderStyle FBorderStyle = bsSingle;
};

// The platform's ScrollWindow over the whole client area: every windowed child of control (child
// windows move with the scrolled area) moves by (dx, dy) keeping its size, and the control is
// repainted. Non-windowed children stay where they are: the caller moves them, as it does on the
// platform. Does nothing for a null control.
void ScrollWindow(TWinControl* control, int dx, int dy);

} // namespace vcl
