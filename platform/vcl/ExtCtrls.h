#pragma once
// TTimer: a component over the main-loop timer (Interval default 1000 ms with a 10 ms floor,
// Enabled default true, OnTimer; setting Enabled to its current value keeps the countdown).
// TPanel: a container that fills itself with its Color (or leaves its parent's picture behind it
// with ParentBackground), draws its bevels and its caption centred.

#include "platform/rtl/MainLoopTimer.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"

namespace vcl {

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    const TClassInfo& ClassInfo() const override;

    uint32_t Interval() const { return FTimer.Interval(); }
    void SetInterval(uint32_t value) { FTimer.SetInterval(value); }
    bool Enabled() const { return FTimer.Enabled(); }
    void SetEnabled(bool value) { FTimer.SetEnabled(value); }
    // Whether a countdown runs now (enabled, an interval and a handler).
    bool Running() const { return FTimer.Running(); }

    TNotifyEvent OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent handler);

private:
    rtl::TMainLoopTimer FTimer;
    TNotifyEvent FOnTimer;
};

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
using enum TBevelCut;
enum class TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
using enum TBevelKind;

class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* owner);
    const TClassInfo& ClassInfo() const override;

    // Whether a resize repaints the whole panel; kept for the callers, every repaint here is whole.
    bool FullRepaint() const { return FFullRepaint; }
    void SetFullRepaint(bool value) { FFullRepaint = value; }
    // On: the parent's picture stays behind the panel instead of its Color.
    bool ParentBackground() const { return FParentBackground; }
    void SetParentBackground(bool value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut value);
    int BevelWidth() const { return FBevelWidth; }
    // Values below 1 count as 1.
    void SetBevelWidth(int value);
    // The edge drawn around the window's frame; the framework draws no frame, so it is only kept.
    TBevelKind BevelKind() const { return FBevelKind; }
    void SetBevelKind(TBevelKind value) { FBevelKind = value; }

protected:
    void PaintWindow() override;
    // Bevels, then the caption when ShowCaption.
    void Paint() override;

private:
    void DrawBevel(TRect& rect, TBevelCut cut);

    bool FFullRepaint = true;
    bool FParentBackground = true;
    bool FShowCaption = true;
    TBevelCut FBevelOuter = bvRaised;
    TBevelCut FBevelInner = bvNone;
    int FBevelWidth = 1;
    TBevelKind FBevelKind = bkNone;
};

} // namespace vcl
