#include "platform/vcl/Forms.h"

#include "platform/vcl/FormInternals.h"
#include "platform/vcl/HintController.h"
#include "platform/vcl/TitleBarPanel.h"

#include <algorithm>

namespace vcl {

using detail::RunGuarded;

void TCustomForm::ControlRemoved(TControl* control) {
    if (FCustomTitleBar.Control == control)
        FCustomTitleBar.Control = nullptr;
    if (FActiveControl &&
        (FActiveControl == control || (dynamic_cast<TWinControl*>(control) &&
                                       static_cast<TWinControl*>(control)->ContainsControl(FActiveControl))))
        FActiveControl = nullptr;
    auto within = [control](TControl* c) {
        for (; c; c = c->Parent())
            if (c == control)
                return true;
        return false;
    };
    std::erase_if(FWaitingControls, within);
    if (within(GetCaptureControl()))
        ReleaseCapture();
    if (within(GetMouseControl()))
        detail::SetMouseControl(nullptr);
}

TControl* TCustomForm::MouseTarget(TPoint p, TPoint& local) {
    TControl* target = GetCaptureControl();
    if (!target || target->GetParentForm() != this)
        target = DeepControlAtPos(p);
    local = target == this ? p : target->ParentToClient(p, nullptr);
    return target;
}

void TCustomForm::UpdateHover(TControl* target) {
    if (Application)
        Application->HintController().MouseControlMoved(target);
    TControl* old = GetMouseControl();
    if (old == target)
        return;
    detail::SetMouseControl(target);
    RunGuarded([&] {
        if (old)
            old->Perform(CM_MOUSELEAVE);
        if (target && GetMouseControl() == target)
            target->Perform(CM_MOUSEENTER);
    });
}

void TCustomForm::HostMouseButton(TMouseButton button, bool down, bool doubleClick, TShiftState shift,
                                  TPoint p) {
    if (!FEnabled)
        return;
    if (TCustomTitleBarPanel* bar = ActiveTitleBarPanel(); down && bar && bar->FormMouseDown(button, p))
        return; // the window manager resizes the form
    if (down)
        UpdateHover(DeepControlAtPos(p));
    if (down && Application)
        Application->CancelHint();
    TPoint local;
    TControl* target = MouseTarget(p, local);
    if (!target || (down && !target->IsEnabledInTree()))
        return;
    uint32_t msg;
    switch (button) {
    case mbRight:
        msg = down ? (doubleClick ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
        break;
    case mbMiddle:
        msg = down ? (doubleClick ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
        break;
    default:
        msg = down ? (doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
        break;
    }
    RunGuarded(
        [&] { target->Perform(msg, static_cast<intptr_t>(shift.Bits()), PointToLParam(local.X, local.Y)); });
    // Capture ends with the button release, which the control handles.
}

void TCustomForm::HostMouseMove(TShiftState shift, TPoint p) {
    if (!FEnabled)
        return;
    UpdateHover(DeepControlAtPos(p));
    if (TCustomTitleBarPanel* bar = ActiveTitleBarPanel())
        bar->FormMouseMove(p);
    TPoint local;
    TControl* target = MouseTarget(p, local);
    if (target)
        RunGuarded([&] {
            target->Perform(WM_MOUSEMOVE, static_cast<intptr_t>(shift.Bits()),
                            PointToLParam(local.X, local.Y));
        });
}

void TCustomForm::HostMouseLeave() {
    if (!GetCaptureControl())
        UpdateHover(nullptr);
}

void TCustomForm::HostMouseWheel(int delta, TShiftState shift, TPoint p) {
    if (!FEnabled)
        return;
    TControl* target = DeepControlAtPos(p);
    const TPoint screen = ClientToScreen(p);
    RunGuarded([&] {
        // Unhandled wheels go up to the parents.
        for (TControl* c = target; c; c = c->Parent()) {
            const intptr_t w = (static_cast<intptr_t>(static_cast<uint16_t>(delta)) << 16) |
                               static_cast<intptr_t>(shift.Bits() & 0xFFFF);
            if (c->Perform(WM_MOUSEWHEEL, w, PointToLParam(screen.X, screen.Y)) != 0)
                break;
        }
    });
}

namespace {

// Return or Escape as a dialog key (it pressed the form's default or cancel button): its
// character is not typed as well, and while it is held its repeats press nothing more. One
// keyboard, one hold for the process.
struct TDialogKeyHold {
    uint16_t Key = 0;
    bool SwallowChar = false;
};

TDialogKeyHold& DialogKeyHold() {
    static TDialogKeyHold hold;
    return hold;
}

} // namespace

void TCustomForm::HostKey(bool down, uint16_t key, TShiftState shift) {
    if (!FEnabled)
        return;
    if (down && Application)
        Application->CancelHint();
    TDialogKeyHold& hold = DialogKeyHold();
    if (down && hold.Key != 0 && key == hold.Key) {
        hold.SwallowChar = true; // the keyboard repeats the held key
        return;
    }
    if (down)
        hold = {};
    else if (key == hold.Key)
        hold.Key = 0;
    TWinControl* target = FActiveControl ? FActiveControl : this;
    RunGuarded([&] {
        const intptr_t s = static_cast<intptr_t>(shift.Bits());
        if (down) {
            if (target->Perform(CN_KEYDOWN, key, s) != 0) {
                if (key == VK_RETURN || key == VK_ESCAPE)
                    hold = {key, true};
                return;
            }
            target->Perform(WM_KEYDOWN, key, s);
        } else {
            if (target->Perform(CN_KEYUP, key, s) != 0)
                return;
            target->Perform(WM_KEYUP, key, s);
        }
    });
}

void TCustomForm::HostChar(const std::string& text) {
    TDialogKeyHold& hold = DialogKeyHold();
    if (hold.SwallowChar && (text == "\r" || text == "\x1b")) {
        hold.SwallowChar = false;
        return;
    }
    hold.SwallowChar = false;
    if (!FEnabled)
        return;
    TWinControl* target = FActiveControl ? FActiveControl : this;
    RunGuarded([&] {
        std::string key = text;
        target->DoKeyPress(key);
    });
}

TRect TCustomForm::HostTextCursor() {
    if (!FActiveControl || FActiveControl == this)
        return TRect();
    TRect r = FActiveControl->TextCursorRect();
    if (r.IsEmpty())
        return TRect();
    const TPoint origin = ScreenToClient(FActiveControl->ClientToScreen({0, 0}));
    r.Offset(origin.X, origin.Y);
    return r;
}

void TCustomForm::HostBoundsChanged(const TRect& bounds) {
    if (bounds == BoundsRect())
        return;
    // The window manager's move or resize takes the same path as SetBounds; the answer of the
    // handlers (a refused move, constraints, a dialog centring itself) then reaches the window.
    ++FNativeBoundsDepth;
    RunGuarded([&] { SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height()); });
    --FNativeBoundsDepth;
    if (FWindow && BoundsRect() != bounds)
        FWindow->SetBounds(BoundsRect());
}

void TCustomForm::HostActivated(bool active) {
    if (active && !FEnabled && !ModalForms().empty() && ModalForms().back() != this) {
        // A form disabled by a modal dialog passes the activation on to the dialog.
        TCustomForm* dialog = ModalForms().back();
        if (dialog->FWindow)
            dialog->FWindow->Activate();
        return;
    }
    if (active == FActive)
        return;
    // One form is active at a time. A window system may report a focus-in without the other
    // window's focus-out (or that one late): the form that gains the activation takes it from
    // the one that had it.
    if (active && Screen && Screen->ActiveForm() && Screen->ActiveForm() != this)
        Screen->ActiveForm()->HostActivated(false);
    FActive = active;
    if (Screen)
        Screen->FormActivated(this, active);
    if (TCustomTitleBarPanel* bar = ActiveTitleBarPanel())
        bar->Invalidate(); // active and inactive title-bar colours
    RunGuarded([&] {
        Perform(WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE);
        if (!active)
            (FActiveControl ? static_cast<TControl*>(FActiveControl) : this)->Perform(WM_KILLFOCUS);
        else if (FActiveControl)
            FActiveControl->Perform(WM_SETFOCUS);
    });
}

void TCustomForm::HostCloseRequest() {
    RunGuarded([this] { Close(); });
}

} // namespace vcl
