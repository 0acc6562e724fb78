#pragma once
// TTimer: a component over the main-loop timer (Interval default 1000 ms with a 10 ms floor,
// Enabled default true, OnTimer; setting Enabled to its current value keeps the countdown).
// TPanel: a container that fills itself with its Color (or leaves its parent's picture behind it
// with ParentBackground), draws its bevels and its caption centred.
// TImage: a control that shows a picture at its own size, stretched, scaled with its aspect kept
// (Proportional) and centred.

#include "platform/rtl/MainLoopTimer.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/graphics/Picture.h"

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

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    const TClassInfo& ClassInfo() const override;

    // A change of the picture or of its graphic repaints the image (and resizes it with AutoSize).
    TPicture& Picture() const { return *FPicture; }
    void SetPicture(const TPicture& value) { FPicture->Assign(value); }
    // On: the picture fills the client area (with Proportional: as large as fits, aspect kept).
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    // On: a picture larger than the client area shrinks to fit with its aspect kept (never grows
    // unless Stretch is on too).
    bool Proportional() const { return FProportional; }
    void SetProportional(bool value);
    // On: the picture sits in the middle of the client area instead of its top-left corner.
    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    // Passed to the picture's graphic (bitmaps then leave their transparent colour out; icons
    // are always transparent).
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);

    // Where the picture is drawn, in client coordinates.
    TRect DestRect() const;

protected:
    void Paint() override;
    // The picture's size (only the free sides of an aligned image).
    void DoAutoSize() override;

private:
    void PictureChanged();
    void GraphicChanged();
    void ApplyTransparent();

    std::unique_ptr<TPicture> FPicture;
    bool FStretch = false;
    bool FProportional = false;
    bool FCenter = false;
    bool FTransparent = false;
};

} // namespace vcl
