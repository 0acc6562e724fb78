/*
 * Times, places and hides hover hints. A mouse report picks the target control and starts the
 * pause timer; when that fires, ShowHint lets the control adjust the hint, fits the window to the
 * monitor and starts the hide timer. FControl stays set after a hint was cancelled or timed out,
 * so FShowing alone tells whether a hint is up. A free notification on FControl keeps the pointer
 * from outliving the control.
 */
#include "platform/vcl/HintController.h"

#include "platform/vcl/Forms.h"

#include <algorithm>

namespace vcl {

namespace {

// How far below the cursor's hot spot a hint starts: clear of the arrow.
constexpr int CursorHeightMargin = 20;

} // namespace

// Without a '|' find returns npos and substr takes the whole string. "Save|Saves the file" gives
// "Save"; "|Saves the file" gives an empty text, which MouseControlMoved treats as no hint.
std::string GetShortHint(const std::string& hint) {
    return hint.substr(0, hint.find('|'));
}

THintController::THintController(TComponent* owner, TApplication& application)
    : TComponent(owner), FApplication(application) {
    FPauseTimer.SetEnabled(false);
    FPauseTimer.SetOnTimer([this] {
        // Switched off before ShowHint, so that a pause started from within the CM_HINTSHOW
        // handler is not cancelled here.
        FPauseTimer.SetEnabled(false);
        ShowHint();
    });
    FHideTimer.SetEnabled(false);
    FHideTimer.SetOnTimer([this] { CancelHint(); });
}

THintController::~THintController() {
    Destroying();
    // Withdraws the free notification from the control still being watched.
    SetControl(nullptr);
    FWindow.reset();
}

void THintController::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == FControl) {
        // Cleared directly, as SetControl would call back into a control that is being destroyed.
        FControl = nullptr;
        FPauseTimer.SetEnabled(false);
        HideHint();
    }
}

void THintController::SetControl(TControl* control) {
    if (control == FControl)
        return;
    if (FControl)
        FControl->RemoveFreeNotification(this);
    FControl = control;
    if (FControl)
        FControl->FreeNotification(this);
}

void THintController::MouseControlMoved(TControl* control) {
    // The hint belongs to the nearest control, from the one under the mouse up, that shows hints.
    TControl* target = FApplication.ShowHint ? control : nullptr;
    while (target && !target->ShowHint())
        target = target->Parent();
    if (target && GetShortHint(target->Hint()).empty())
        target = nullptr;
    // On the same target a running pause is not restarted. After CancelHint FShowing is false
    // while FControl is unchanged, so this branch also keeps the hint away until another target is
    // reached.
    if (target == FControl) {
        if (FShowing && !FCursorRect.Contains(Mouse.CursorPos())) {
            HideHint();
            StartPause(static_cast<uint32_t>(std::max(0, FApplication.HintShortPause)));
        }
        return;
    }
    // From one hint straight to the next, the next one comes after the short pause.
    const bool wasShowing = FShowing;
    // This clears FShowing, which is why its value was saved first.
    HideHint();
    FPauseTimer.SetEnabled(false);
    SetControl(target);
    if (target)
        StartPause(static_cast<uint32_t>(
            std::max(0, wasShowing ? FApplication.HintShortPause : FApplication.HintPause)));
}

void THintController::CancelHint() {
    FPauseTimer.SetEnabled(false);
    HideHint();
}

void THintController::FormHidden(TCustomForm* form) {
    // HideHint hides the hint window, itself a form, so that one is ignored here.
    if (!FControl || form == FWindow.get() || FControl->GetParentForm() != form)
        return;
    CancelHint();
    // Forgetting the control lets it start a new pause when the mouse is next reported over it,
    // which CancelHint alone would not.
    SetControl(nullptr);
}

void THintController::StartPause(uint32_t ms) {
    FPauseTimer.SetEnabled(false);
    // A pause of 0 becomes 1 ms, so the hint still comes from the timer and not from within the
    // mouse report.
    FPauseTimer.SetInterval(std::max<uint32_t>(ms, 1));
    FPauseTimer.SetEnabled(true);
}

void THintController::ShowHint() {
    TControl* control = FControl;
    if (!control || !FApplication.ShowHint || !control->Showing() || !Screen)
        return;
    const TPoint cursor = Mouse.CursorPos();
    TMonitor* monitor = Screen->MonitorFromPoint(cursor);
    const TRect work = monitor ? monitor->WorkareaRect() : Screen->WorkAreaRect();
    THintInfo info;
    info.HintControl = control;
    info.HintStr = GetShortHint(control->Hint());
    info.HintPos = {cursor.X, cursor.Y + CursorHeightMargin};
    info.CursorPos = control->ScreenToClient(cursor);
    info.CursorRect = control->ClientRect();
    info.HintMaxWidth = work.Width();
    // A non-zero result leaves FControl set, so further movement over the same control does not
    // ask again.
    if (control->Perform(CM_HINTSHOW, 0, reinterpret_cast<intptr_t>(&info)) != 0)
        return;
    // The handler may have freed the control or moved the mouse elsewhere.
    if (FControl != control || info.HintStr.empty())
        return;

    // Made anew for each hint, so a changed HintWindowClass takes effect with the next one.
    FWindow = HintWindowClass();
    const TRect size = FWindow->CalcHintRect(std::max(1, info.HintMaxWidth), info.HintStr, nullptr);
    TRect r = Bounds(info.HintPos.X, info.HintPos.Y, size.Width(), size.Height());
    // Kept on the monitor's work area: one that would reach below it goes above the cursor.
    if (r.Bottom > work.Bottom)
        r.Offset(0, cursor.Y - r.Height() - r.Top);
    // Left is checked after right and top after bottom: for a hint larger than the work area the
    // top-left corner wins and the start of the text stays visible.
    if (r.Right > work.Right)
        r.Offset(work.Right - r.Right, 0);
    if (r.Left < work.Left)
        r.Offset(work.Left - r.Left, 0);
    if (r.Top < work.Top)
        r.Offset(0, work.Top - r.Top);
    // Converted to screen coordinates because MouseControlMoved compares it with
    // Mouse.CursorPos(). The handler may have narrowed the rectangle.
    const TPoint origin = control->ClientToScreen(info.CursorRect.TopLeft());
    FCursorRect = Bounds(origin.X, origin.Y, info.CursorRect.Width(), info.CursorRect.Height());
    FWindow->ActivateHint(r, info.HintStr);
    FShowing = true;
    FHideTimer.SetEnabled(false);
    FHideTimer.SetInterval(static_cast<uint32_t>(std::max(1, FApplication.HintHidePause)));
    FHideTimer.SetEnabled(true);
}

void THintController::HideHint() {
    FHideTimer.SetEnabled(false);
    if (!FShowing)
        return;
    FShowing = false;
    if (FWindow)
        FWindow->ReleaseHandle();
}

} // namespace vcl
