#pragma once
// A small bubble around the design system's themed tool-tip window, shown at a screen point
// (optionally centred on it) and hidden again by a timer when AutoHide is on. The slider shows
// its position in one while the user drags.

#include "platform/vcl/Classes.h"
#include "platform/vcl/graphics/Graphics.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vcl {
class TFont;
class TTimer;
} // namespace vcl

namespace Lumo {

class FXCustomTooltip;

class FXHintPopup {
public:
    FXHintPopup();
    ~FXHintPopup();
    FXHintPopup(const FXHintPopup&) = delete;
    FXHintPopup& operator=(const FXHintPopup&) = delete;

    // Shows Text at Position in the tool-tip colours of the current theme; the hide timer runs
    // for Duration milliseconds when AutoHide is on.
    void Show();
    void ShowAtPoint(vcl::TPoint APoint);
    void Hide();

    // ---- properties ----
    vcl::TFont& Font() const;
    const std::string& Text() const { return FText; }
    void SetText(const std::string& Value) { FText = Value; }
    int Duration() const { return FDuration; }
    void SetDuration(int Value) { FDuration = Value; }
    // Screen coordinates.
    vcl::TPoint Position() const { return FPosition; }
    void SetPosition(vcl::TPoint Value) { FPosition = Value; }
    bool AutoHide() const { return FAutoHide; }
    // Switching it on while the bubble shows starts the hide timer.
    void SetAutoHide(bool Value);
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int Value) { FMaxWidth = Value; }
    bool CenterToPosition() const { return FCenterToPosition; }
    void SetCenterToPosition(bool Value) { FCenterToPosition = Value; }
    bool IsVisible() const { return FIsVisible; }

    // The tool-tip window (for its colours and its place on the screen).
    FXCustomTooltip& Window() const { return *FHintClass; }
    // Whether the hide timer is counting.
    bool AutoHidePending() const;

private:
    void TimerTick();

    vcl::TOwned<FXCustomTooltip> FHintClass;
    std::unique_ptr<vcl::TTimer> FAutoHideTimer;
    bool FIsVisible = false;
    bool FCenterToPosition = false;
    std::string FText = "Hello World";
    vcl::TPoint FPosition;
    int FDuration = 1000;
    bool FAutoHide = true;
    int FMaxWidth = 200;
};

} // namespace Lumo
