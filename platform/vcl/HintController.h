#pragma once
// Hover hints: when the mouse rests over a control whose ShowHint is on and whose Hint is not
// empty, the application shows the hint in a window of HintWindowClass below the cursor, after
// HintPause, for HintHidePause. The forms report the control under the mouse, clicks, keys and
// hiding; the controller owns the timers and the one hint window.

#include "platform/rtl/MainLoopTimer.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/HintWindow.h"

#include <string>

namespace vcl {

// What CM_HINTSHOW hands to the control (LParam points at it). The control may change any field;
// a non-zero Result cancels the hint.
struct THintInfo {
    TControl* HintControl = nullptr;
    // The text to show (the part of the control's Hint before a '|').
    std::string HintStr;
    // The hint window's top-left corner on the screen.
    TPoint HintPos;
    // The cursor in the control's client coordinates.
    TPoint CursorPos;
    // While the cursor stays in this rectangle (the control's client coordinates) the hint is kept;
    // leaving it hides the hint and starts a new pause.
    TRect CursorRect;
    // The width at which the text wraps.
    int HintMaxWidth = 0;
};

// The part of a hint before the first '|' (the short hint).
std::string GetShortHint(const std::string& hint);

class TApplication;

class THintController : public TComponent {
public:
    THintController(TComponent* owner, TApplication& application);
    ~THintController() override;

    // The control under the mouse (nullptr: none), reported on every mouse move.
    void MouseControlMoved(TControl* control);
    // Hides the hint (click, key); the next one waits until the mouse reaches another control.
    void CancelHint();
    // A form was hidden: hints of its controls go.
    void FormHidden(TCustomForm* form);

    // The hint window while a hint shows, else nullptr.
    THintWindow* ShownWindow() const { return FShowing ? FWindow.get() : nullptr; }
    // The control whose hint shows or is waited for.
    TControl* HintControl() const { return FControl; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void SetControl(TControl* control);
    void StartPause(uint32_t ms);
    void ShowHint();
    void HideHint();

    TApplication& FApplication;
    rtl::TMainLoopTimer FPauseTimer;
    rtl::TMainLoopTimer FHideTimer;
    TControl* FControl = nullptr;
    // The shown hint's cursor rectangle on the screen.
    TRect FCursorRect;
    bool FShowing = false;
    TOwned<THintWindow> FWindow;
};

} // namespace vcl
