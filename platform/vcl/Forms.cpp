/*
 * Carries a form from construction to deferred deletion and ties its native window, its picture
 * and its controls together, along with the application object and the screen's list of forms.
 * Input, bounds and activation arrive through the Host methods, which turn them into messages
 * performed on controls inside RunGuarded. Drawing goes the other way: changes grow FDirty, an
 * idle source calls PaintPending, the form and its controls paint into FBacking, and FlushRect
 * hands the result to the window. A form with a parent has no window and works through its parent
 * form. Application, Screen, the modal stack and the release list are shared without a lock, so
 * the code expects a single thread.
 */
#include "platform/vcl/Forms.h"

#include "platform/rtl/MainLoop.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/HintController.h"
#include "platform/vcl/TitleBarPanel.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/FontMapping.h"
#include "platform/vcl/graphics/PixelMemory.h"

#include <cairo.h>
#include <glib.h>

#include <algorithm>
#include <iostream>

namespace vcl {

// Set by the TApplication constructor and cleared at the end of its destructor; code that can run
// outside that span tests it for null.
TApplication* Application = nullptr;
// A form registers here while it is constructed, so one built before the screen exists is not in
// the screen's list.
TScreen* Screen = nullptr;

namespace detail {
void SetMouseControl(TControl* control);
}
std::unique_ptr<TCanvas> MakeControlCanvas(TControl& control);

namespace {

// Forms waiting for deletion after Release; a form deleted otherwise leaves the list.
std::vector<TCustomForm*>& PendingReleases() {
    // A static inside the function is built at its first use, so the list is ready however early a
    // form is released or destroyed.
    static std::vector<TCustomForm*> list;
    return list;
}
// The id of the queued idle source, 0 when none is queued. One source serves a whole batch of
// released forms.
unsigned ReleaseSource = 0;

// Takes the waiting forms out of the shared list before deleting them, so that a form released by
// a handler during the deletions lands in an empty list and waits for a source of its own.
void DeleteReleasedForms() {
    // Cleared before the deletions: a Release called during them has to be able to queue a new
    // source.
    ReleaseSource = 0;
    auto list = std::move(PendingReleases());
    // The contents of a vector that was moved from are unspecified, so it is emptied explicitly
    // before new forms can join it.
    PendingReleases().clear();
    for (TCustomForm* form : list)
        Free(form); // the owner's list lets go of it in the destructor
}

// Catches whatever the handler throws, so the caller goes on with the lines after it, such as
// resetting FPainting. The handler itself ends at the throw: later messages in the same lambda are
// not sent.
void RunGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        if (Application)
            Application->HandleException(std::current_exception());
        else
            rtl::HandleUnhandledException(std::current_exception());
    }
}

// An empty rectangle adds nothing. Without the two tests, joining (0,0,0,0) with (50,50,60,60)
// would give (0,0,60,60) and widen the dirty area for no reason.
TRect UnionRect(const TRect& a, const TRect& b) {
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

// A premultiplied ARGB pixel with all four channels scaled by alpha / 255 (rounded).
uint32_t ScalePremultiplied(uint32_t pixel, unsigned alpha) {
    // Adding 127 before the division rounds to the nearest value, and alpha 255 leaves a channel
    // unchanged. Example: 0x80402000 with alpha 128 has the channels 128, 64, 32 and 0, which
    // become 64, 32, 16 and 0, so the result is 0x40201000.
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= ((((pixel >> shift) & 0xFFu) * alpha + 127) / 255) << shift;
    return result;
}

// A TColor may name a system colour, as clBtnFace does, so it is resolved first; its channels of 0
// to 255 then become cairo's 0 to 1.
void SetCairoColor(cairo_t* cr, TColor color) {
    const TColor rgb = ColorToRGB(color);
    cairo_set_source_rgb(cr, GetRValue(rgb) / 255.0, GetGValue(rgb) / 255.0, GetBValue(rgb) / 255.0);
}

const std::vector<std::string> BorderStyleNames{"bsNone",   "bsSingle",     "bsSizeable",
                                                "bsDialog", "bsToolWindow", "bsSizeToolWin"};
const std::vector<std::string> PositionNames{"poDesigned",        "poDefault",        "poDefaultPosOnly",
                                             "poDefaultSizeOnly", "poScreenCenter",   "poDesktopCenter",
                                             "poMainFormCenter",  "poOwnerFormCenter"};
const std::vector<std::string> FormStyleNames{"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"};
const std::vector<std::string> PopupModeNames{"pmNone", "pmAuto", "pmExplicit"};

// The forms now inside ShowModal, the innermost last. HostActivated and BringToFront treat back()
// as the dialog that the disabled forms have to give way to.
std::vector<TCustomForm*>& ModalStack() {
    static std::vector<TCustomForm*> stack;
    return stack;
}

// The one form frozen by LockWindowUpdate, or null. The destructor clears it, so a later unlock
// does not reach a deleted form.
TCustomForm* LockedForm = nullptr;

} // namespace

// ---- TCustomForm ----

const TClassInfo& TCustomForm::ClassInfo() const {
    static const TClassInfo info{
        "TCustomForm",
        &TWinControl::ClassInfo(),
        {props::Boolean("AlphaBlend", &TCustomForm::AlphaBlend, &TCustomForm::SetAlphaBlend, false),
         props::Integer("AlphaBlendValue", &TCustomForm::AlphaBlendValue, &TCustomForm::SetAlphaBlendValue,
                        255),
         props::Enum("BorderStyle", "TFormBorderStyle", BorderStyleNames, &TCustomForm::BorderStyle,
                     &TCustomForm::SetBorderStyle, bsSizeable),
         props::Enum("FormStyle", "TFormStyle", FormStyleNames, &TCustomForm::FormStyle,
                     &TCustomForm::SetFormStyle, fsNormal),
         props::Boolean("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview, false),
         props::Enum("PopupMode", "TPopupMode", PopupModeNames, &TCustomForm::PopupMode,
                     &TCustomForm::SetPopupMode, pmNone),
         props::Enum("Position", "TPosition", PositionNames, &TCustomForm::Position,
                     &TCustomForm::SetPosition, poDefaultPosOnly),
         props::Boolean("TransparentColor", &TCustomForm::TransparentColor, &TCustomForm::SetTransparentColor,
                        false),
         props::Color("TransparentColorValue", &TCustomForm::TransparentColorValue,
                      &TCustomForm::SetTransparentColorValue, 0)}};
    return info;
}

// Writes the size and colour straight into the fields, as there is no window yet that would have
// to hear of them. A form starts hidden, and its create event waits for AfterConstruction.
TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    FVisible = false;
    FWidth = 320;
    FHeight = 240;
    FColor = clBtnFace;
    FControlStyle =
        TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    if (Screen)
        Screen->AddForm(this);
}

// Fires the destroy event while the object is still whole. FDestroyEventDone keeps the destructor
// from firing it again, and FCreated keeps it from a form whose AfterConstruction never ran.
void TCustomForm::BeforeDestruction() {
    TWinControl::BeforeDestruction();
    if (FCreated && !FDestroyEventDone) {
        FDestroyEventDone = true;
        RunGuarded([this] { DoDestroy(); });
    }
}

TCustomForm::~TCustomForm() {
    // A form deleted without Free still hears its destroy event, though derived parts are gone.
    Destroying();
    if (FCreated && !FDestroyEventDone) {
        FDestroyEventDone = true;
        RunGuarded([this] { DoDestroy(); });
    }
    auto& pending = PendingReleases();
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
    auto& modal = ModalStack();
    modal.erase(std::remove(modal.begin(), modal.end(), this), modal.end());
    if (LockedForm == this)
        LockedForm = nullptr;
    // The queued source holds a raw pointer to this form; left in place, it would call
    // PaintPending on a deleted object. The release timer removed further down captures the form
    // in the same way.
    if (FPaintSource)
        g_source_remove(FPaintSource);
    // Children go before the window and the surfaces they paint into.
    while (!FControls.empty()) {
        // Takes the last child afresh in each round instead of iterating, because freeing one
        // control may remove others from the list.
        TControl* child = FControls.back();
        RemoveControl(child);
        Free(child);
    }
    FActiveControl = nullptr;
    FWindow.reset();
    if (FReleaseTimer)
        rtl::CurrentTimerService().Remove(FReleaseTimer);
    if (FBacking)
        cairo_surface_destroy(FBacking);
    if (FPresented)
        cairo_surface_destroy(FPresented);
    if (Screen)
        Screen->RemoveForm(this);
    if (Application && Application->MainForm() == this)
        Application->SetMainForm(nullptr);
}

// Runs the create event after the constructors, so its handlers see a complete object. FCreated is
// set before the event: a form whose create handler throws still hears its destroy event.
void TCustomForm::AfterConstruction() {
    TWinControl::AfterConstruction();
    FCreated = true;
    RunGuarded([this] { DoCreate(); });
}

void TCustomForm::DoCreate() {
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::DoDestroy() {
    if (OnDestroy)
        OnDestroy(this);
}

void TCustomForm::Loaded() {
    TWinControl::Loaded();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    UpdateWindowOptions();
}

void TCustomForm::SetFormStyle(TFormStyle value) {
    if (value == FFormStyle)
        return;
    FFormStyle = value;
    if (FWindow)
        FWindow->SetStayOnTop(value == fsStayOnTop || (FExStyle & WS_EX_TOPMOST));
}

namespace {

backend::TNativeState NativeStateOf(TWindowState state) {
    return state == wsMaximized   ? backend::TNativeState::Maximized
           : state == wsMinimized ? backend::TNativeState::Minimized
                                  : backend::TNativeState::Normal;
}

} // namespace

void TCustomForm::SetPopupMode(TPopupMode value) {
    if (value == FPopupMode)
        return;
    FPopupMode = value;
    UpdateWindowOptions();
}

// Moves the free notification from the old parent to the new one, so that Notification can clear
// FPopupParent when that form is deleted. A parent also switches the mode to pmExplicit, without
// which CreateParams would not look at it; null leaves the mode as it was.
void TCustomForm::SetPopupParent(TCustomForm* value) {
    if (value == FPopupParent)
        return;
    if (FPopupParent)
        FPopupParent->RemoveFreeNotification(this);
    FPopupParent = value;
    if (value) {
        value->FreeNotification(this);
        FPopupMode = pmExplicit;
    }
    UpdateWindowOptions();
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == FPopupParent)
        FPopupParent = nullptr;
}

// A form that gets a parent gives up its native window, since it paints into the root form's
// picture from then on. Taking the parent away makes no window here; HandleNeeded does that at the
// next show.
void TCustomForm::SetParent(TWinControl* value) {
    if (value == FParent)
        return;
    if (value && FWindow) {
        // A child form has no window of its own.
        FWindowShown = false;
        FWindow.reset();
    }
    TWinControl::SetParent(value);
    if (FParent && FWindowState == wsMaximized)
        FitToParent();
}

void TCustomForm::FitToParent() {
    if (FParent)
        SetBounds(0, 0, FParent->ClientWidth(), FParent->ClientHeight());
}

bool TCustomForm::HandleAllocated() const {
    return FParent ? TWinControl::HandleAllocated() : FWindow != nullptr;
}

// A child form depends on its chain of parents. A top-level form needs both flags, as FVisible can
// be set while no window is on the screen.
bool TCustomForm::Showing() const {
    return FParent ? FVisible && FParent->Showing() : FVisible && FWindowShown;
}

// Saves the bounds when the form leaves wsNormal and uses them when it goes from maximised back to
// normal. Without a window, a 320 by 240 form that is maximised takes the work area and returns to
// 320 by 240. Going from maximised to minimised does not overwrite the saved bounds.
void TCustomForm::SetWindowState(TWindowState value) {
    if (value == FWindowState)
        return;
    const TWindowState old = FWindowState;
    if (old == wsNormal)
        FRestoredBounds = BoundsRect();
    FWindowState = value;
    if (TCustomTitleBarPanel* bar = ActiveTitleBarPanel())
        bar->Invalidate();
    if (FParent) {
        // A maximised child form covers its parent's client area.
        if (value == wsMaximized)
            FitToParent();
        return;
    }
    // The window manager answers with the new bounds (HostBoundsChanged); a form without a window
    // takes them now.
    if (FWindow)
        FWindow->SetWindowState(NativeStateOf(value));
    if (value == wsMaximized && !FWindow) {
        const TRect area = Monitor() ? Monitor()->WorkareaRect() : TRect();
        if (!area.IsEmpty())
            SetBounds(area.Left, area.Top, area.Width(), area.Height());
    } else if (value == wsNormal && old == wsMaximized && !FRestoredBounds.IsEmpty()) {
        SetBounds(FRestoredBounds.Left, FRestoredBounds.Top, FRestoredBounds.Width(),
                  FRestoredBounds.Height());
    }
}

void TCustomForm::HostWindowStateChanged(backend::TNativeState state) {
    // The window manager changed it: taken as it is, not handed back to the window.
    const TWindowState value = state == backend::TNativeState::Maximized   ? wsMaximized
                               : state == backend::TNativeState::Minimized ? wsMinimized
                                                                           : wsNormal;
    if (value == FWindowState)
        return;
    if (FWindowState == wsNormal)
        FRestoredBounds = BoundsRect();
    FWindowState = value;
    if (TCustomTitleBarPanel* bar = ActiveTitleBarPanel())
        bar->Invalidate();
}

void TCustomForm::HostWindowTiled(bool tiled) {
    if (tiled == FTiled)
        return;
    FTiled = tiled;
    // Window managers announce the tiling before they resize the window.
    if (tiled && FWindowState == wsNormal)
        FRestoredBounds = BoundsRect();
}

// Kept in the form as well as sent to the window, so HandleNeeded can apply the corners to a
// window made later, provided both radii are above 0. Negative radii become 0.
void TCustomForm::SetRoundCorners(int radiusX, int radiusY) {
    FRoundCorners = {std::max(radiusX, 0), std::max(radiusY, 0)};
    if (FWindow)
        FWindow->SetRoundCorners(FRoundCorners.cx, FRoundCorners.cy);
}

void TCustomForm::SetDarkFrame(bool value) {
    if (value == FDarkFrame)
        return;
    FDarkFrame = value;
    if (FWindow)
        FWindow->SetDarkFrame(value);
}

// Gives the panel only while the custom title bar is enabled, its control is of the right type and
// its direct parent is this form. A stale or moved control thus yields null, the one case callers
// have to test for.
TCustomTitleBarPanel* TCustomForm::ActiveTitleBarPanel() const {
    auto* panel =
        FCustomTitleBar.Enabled ? dynamic_cast<TCustomTitleBarPanel*>(FCustomTitleBar.Control) : nullptr;
    return panel && panel->Parent() == this ? panel : nullptr;
}

// The window system draws a frame only when the form wants a border and no custom bar replaces it.
// The controls are aligned again because the inset in AdjustClientRect depends on the bar.
void TCustomForm::TitleBarChanged() {
    if (FWindow)
        FWindow->SetDecorated(FBorderStyle != bsNone && !FCustomTitleBar.Enabled);
    Realign();
    Invalidate();
}

void TCustomForm::AdjustClientRect(TRect& rect) const {
    TWinControl::AdjustClientRect(rect);
    rect.Top += TCustomTitleBarPanel::TitleBarInset(*this);
}

void TCustomForm::AlignControls(TControl* control, TRect& rect) {
    if (TCustomTitleBarPanel* bar = ActiveTitleBarPanel())
        bar->PlaceOnForm();
    TWinControl::AlignControls(control, rect);
}

// The opacity takes effect in one of three ways: as the window's alpha, in the pixels that
// FlushRect scales again from FBacking for per-pixel alpha, or by repainting a child form inside
// its parent. The first two do not paint the controls again.
void TCustomForm::SetAlphaBlend(bool value) {
    if (value == FAlphaBlend)
        return;
    FAlphaBlend = value;
    if (FWindow)
        FWindow->SetAlpha(WindowAlpha());
    if (FPerPixelAlpha)
        FlushRect(Rect(0, 0, FWidth, FHeight));
    if (FParent)
        Invalidate();
}

void TCustomForm::SetAlphaBlendValue(uint8_t value) {
    if (value == FAlphaBlendValue)
        return;
    FAlphaBlendValue = value;
    if (FWindow && FAlphaBlend)
        FWindow->SetAlpha(WindowAlpha());
    if (FPerPixelAlpha && FAlphaBlend)
        FlushRect(Rect(0, 0, FWidth, FHeight));
    if (FParent && FAlphaBlend)
        Invalidate();
}

// Keeps the opacity from counting twice. With a blend value of 128 a plain form gives 128 and a
// per-pixel form 255, because FlushRect has already scaled the pixels of the latter.
uint8_t TCustomForm::WindowAlpha() const {
    // With per-pixel alpha the opacity is already in the presented pixels.
    return FAlphaBlend && !FPerPixelAlpha ? FAlphaBlendValue : 255;
}

void TCustomForm::SetPerPixelAlpha(bool value) {
    if (value == FPerPixelAlpha)
        return;
    FPerPixelAlpha = value;
    UpdateWindowOptions();
    // WindowAlpha depends on the flag just changed, so a window that UpdateWindowOptions left
    // standing needs the value again.
    if (FWindow)
        FWindow->SetAlpha(WindowAlpha());
    Invalidate();
}

void TCustomForm::SetTransparentColor(bool value) {
    if (value == FTransparentColor)
        return;
    FTransparentColor = value;
    Invalidate();
}

void TCustomForm::SetTransparentColorValue(TColor value) {
    if (value == FTransparentColorValue)
        return;
    FTransparentColorValue = value;
    if (FTransparentColor)
        Invalidate();
}

void TCustomForm::SetText(const std::string& value) {
    TControl::SetText(value);
    if (FWindow)
        FWindow->SetCaption(value);
}

// The whole form, including the strip of a custom title bar; AdjustClientRect takes that strip off
// separately.
TRect TCustomForm::GetClientRect() const {
    return Rect(0, 0, FWidth, FHeight);
}

// Describes the window in terms of Windows styles. WindowParentForm also calls it just to learn
// the parent, so an override should fill in params and have no other effect.
void TCustomForm::CreateParams(TCreateParams& params) {
    params.Caption = FText;
    params.Bounds = BoundsRect();
    params.ExStyle = 0;
    if (FFormStyle == fsStayOnTop)
        params.ExStyle |= WS_EX_TOPMOST;
    if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin)
        params.ExStyle |= WS_EX_TOOLWINDOW;
    if (FAlphaBlend || FTransparentColor || FPerPixelAlpha)
        params.ExStyle |= WS_EX_LAYERED;
    // pmNone takes the owner if that is a form, pmAuto the form active at this moment, and
    // pmExplicit the popup parent, then the main form, then the owner. An owner that is not a form
    // gives null through dynamic_cast.
    switch (FPopupMode) {
    case pmNone:
        params.WndParent = dynamic_cast<TCustomForm*>(Owner());
        break;
    case pmAuto:
        params.WndParent = Screen ? Screen->ActiveForm() : nullptr;
        break;
    case pmExplicit:
        params.WndParent = FPopupParent                             ? FPopupParent
                           : Application && Application->MainForm() ? Application->MainForm()
                                                                    : dynamic_cast<TCustomForm*>(Owner());
        break;
    }
    // The choice can fall on the form itself, for instance when the active form builds its window
    // again with pmAuto.
    if (params.WndParent == this)
        params.WndParent = nullptr;
}

TCustomForm* TCustomForm::WindowParentForm() {
    TCreateParams params;
    CreateParams(params);
    auto* form = dynamic_cast<TCustomForm*>(params.WndParent);
    // Only a top-level window can be a transient parent.
    while (form && form->FParent)
        form = form->FParent->GetParentForm();
    // The climb can end at this very form when the chosen parent is embedded in it.
    return form == this ? nullptr : form;
}

// Gathers what the native window is made with from the fields, CreateParams and the size message.
// It also stores FExStyle, which SetFormVisible, SetFocus and FormFromPoint read later, so before
// the first call that field does not reflect CreateParams.
backend::TWindowOptions TCustomForm::WindowOptions() {
    TCreateParams params;
    CreateParams(params);
    FExStyle = params.ExStyle;
    backend::TWindowOptions o;
    o.Caption = params.Caption;
    o.Bounds = BoundsRect();
    // A form with a custom title bar draws its own decorations.
    o.Decorated = FBorderStyle != bsNone && !FCustomTitleBar.Enabled;
    o.DarkFrame = FDarkFrame;
    o.Resizable = FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin;
    o.StayOnTop = (FExStyle & WS_EX_TOPMOST) != 0 || FFormStyle == fsStayOnTop;
    o.ClickThrough = (FExStyle & WS_EX_TRANSPARENT) != 0 && (FExStyle & WS_EX_LAYERED) != 0;
    o.ClickThrough = o.ClickThrough || (FExStyle & WS_EX_TRANSPARENT) != 0;
    o.ToolWindow = (FExStyle & WS_EX_TOOLWINDOW) != 0;
    // A window that belongs to another one has no task-bar entry of its own.
    o.SkipTaskBar = o.ToolWindow || params.WndParent != nullptr;
    o.NoActivate = (FExStyle & WS_EX_NOACTIVATE) != 0;
    o.PerPixelAlpha = SeeThrough();
    o.Alpha = WindowAlpha();
    // The constraints are just the starting values: a handler of WM_GETMINMAXINFO may change them
    // through the pointer in LParam. The structure lives on this stack, so the pointer must not be
    // kept after the message.
    TMinMaxInfo info;
    info.MinTrackSize = {FConstraints->MinWidth(), FConstraints->MinHeight()};
    info.MaxTrackSize = {FConstraints->MaxWidth(), FConstraints->MaxHeight()};
    Perform(WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&info));
    o.MinSize = {info.MinTrackSize.X, info.MinTrackSize.Y};
    o.MaxSize = {info.MaxTrackSize.X, info.MaxTrackSize.Y};
    // A child form has no window to be transient for, so the search climbs to the outermost form.
    // That form's window may not exist yet, and TransientFor is then null.
    if (auto* parentForm = dynamic_cast<TCustomForm*>(params.WndParent)) {
        while (parentForm->FParent)
            parentForm = parentForm->FParent->GetParentForm();
        if (parentForm != this)
            o.TransientFor = parentForm->FWindow.get();
    }
    return o;
}

// Makes the window once and then applies what was set before it existed and is not among its
// options: the maximised or minimised state and the round corners. The children are realised last,
// when there is a window for them to belong to.
void TCustomForm::HandleNeeded() {
    if (FParent) {
        TWinControl::HandleNeeded();
        return;
    }
    if (FWindow)
        return;
    FWindow = backend::CurrentBackend().CreateNativeWindow(*this, WindowOptions());
    if (FWindowState != wsNormal && !FParent)
        FWindow->SetWindowState(NativeStateOf(FWindowState));
    if (FRoundCorners.cx > 0 && FRoundCorners.cy > 0)
        FWindow->SetRoundCorners(FRoundCorners.cx, FRoundCorners.cy);
    RealizeChildren();
}

// A hidden window is dropped here and built by HandleNeeded with the current options. A visible
// one stays as it is, and the change counts from the next window made.
void TCustomForm::UpdateWindowOptions() {
    // Window-manager hints are fixed when the window is made: a change re-creates a hidden window.
    if (FWindow && !FWindow->Visible())
        FWindow.reset();
}

// Runs once, at the first show, so that later shows leave the form where the user moved it.
// poDesigned and poDefaultSizeOnly reach the default case and keep the bounds as they are.
void TCustomForm::ApplyPosition() {
    if (FPositioned || FParent)
        return;
    FPositioned = true;
    TRect area;
    switch (FPosition) {
    case poScreenCenter:
    case poDefault:
    case poDefaultPosOnly:
        area = Screen ? Screen->PrimaryMonitor()->BoundsRect() : TRect();
        if (FPosition != poScreenCenter) {
            // The default place: a little inside the work area, as window managers choose.
            if (FPosition == poDefault || FPosition == poDefaultPosOnly) {
                if (Screen) {
                    const TRect work = Screen->WorkAreaRect();
                    SetBounds(work.Left + 40, work.Top + 40, FWidth, FHeight);
                }
                return;
            }
        }
        break;
    case poDesktopCenter:
        area = Screen ? Screen->DesktopRect() : TRect();
        break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
        // An owner that is not a form is replaced by the main form. If the form found is hidden or
        // is this form itself, the primary monitor serves as the area.
        TCustomForm* over = FPosition == poOwnerFormCenter ? dynamic_cast<TCustomForm*>(Owner()) : nullptr;
        if (!over && Application)
            over = Application->MainForm();
        if (over && over != this && over->Visible())
            area = over->BoundsRect();
        else if (Screen)
            area = Screen->PrimaryMonitor()->BoundsRect();
        break;
    }
    default:
        return;
    }
    if (area.IsEmpty())
        return;
    // A 320 by 240 form in an area of 1920 by 1080 at 0, 0 goes to 800, 420. A form larger than
    // the area gets a negative offset and sticks out equally on both sides.
    SetBounds(area.Left + (area.Width() - FWidth) / 2, area.Top + (area.Height() - FHeight) / 2, FWidth,
              FHeight);
}

void TCustomForm::Show() {
    SetFormVisible(true, true);
    // Comes second because BringToFront does nothing for a top-level form that is not visible yet.
    BringToFront();
}

void TCustomForm::ShowNoActivate() {
    SetFormVisible(true, false);
}

void TCustomForm::Hide() {
    SetFormVisible(false, false);
}

// Sends the same message and events as a top-level form would, but touches no native window. A
// maximised child form is fitted before it becomes visible, so it does not appear at an outdated
// size first.
void TCustomForm::SetChildFormVisible(bool visible) {
    if (visible == FVisible)
        return;
    if (visible) {
        if (FWindowState == wsMaximized)
            FitToParent();
        SetVisible(true);
        Perform(WM_SHOWWINDOW, 1);
        RunGuarded([this] { DoShow(); });
    } else {
        // The focus leaves a hidden child form for its parent form.
        if (TCustomForm* root = GetParentForm();
            root && root->FActiveControl &&
            (root->FActiveControl == this || ContainsControl(root->FActiveControl)))
            root->SetFocusedControl(nullptr);
        SetVisible(false);
        Perform(WM_SHOWWINDOW, 0);
        RunGuarded([this] { DoHide(); });
    }
}

// Shows a top-level form in a fixed order: position, window, flags, WM_SHOWWINDOW, OnShow and then
// the native show, so OnShow can still change the form before it is seen. When hiding, the flags
// are cleared first, so that handlers already find Showing() false.
void TCustomForm::SetFormVisible(bool visible, bool activate) {
    if (FParent) {
        SetChildFormVisible(visible);
        return;
    }
    // Both flags have to agree: a form that counts as visible but whose window is not shown still
    // needs the full sequence.
    if (visible == FVisible && visible == FWindowShown)
        return;
    if (visible) {
        ApplyPosition();
        // The first show of an opaque window asks for the window before the controls draw: the
        // window manager maps it meanwhile. A see-through window is painted first, as its shape
        // comes from its picture.
        const bool drawAfterShow = !FWindow && !SeeThrough();
        FDrawingWaits = drawAfterShow;
        // If the window cannot be made, the form has to leave the waiting mode and empty its
        // queue; otherwise its controls would go on waiting for a drawing that never comes.
        try {
            HandleNeeded();
        } catch (...) {
            FDrawingWaits = false;
            FWaitingControls.clear();
            throw;
        }
        FVisible = true;
        FWindowShown = true;
        Perform(WM_SHOWWINDOW, 1);
        // A handler of OnShow may hide the form again, which is why FWindowShown is tested once
        // more before the native show.
        RunGuarded([this] { DoShow(); });
        if (!drawAfterShow) {
            InvalidateFormRect(Rect(0, 0, FWidth, FHeight));
            PaintPending();
        }
        // An explicit show activates, also a window that clicks do not activate; a
        // click-through window never takes the focus.
        if (FWindow && FWindowShown)
            FWindow->Show(activate && !(FExStyle & WS_EX_TRANSPARENT));
        // The postponed drawings run before the paint of the whole form, which then finds the
        // controls' contents ready.
        if (drawAfterShow) {
            DrawWaitingControls();
            InvalidateFormRect(Rect(0, 0, FWidth, FHeight));
            PaintPending();
        }
    } else {
        FVisible = false;
        FWindowShown = false;
        Perform(WM_SHOWWINDOW, 0);
        RunGuarded([this] { DoHide(); });
        if (Application)
            Application->HintController().FormHidden(this);
        if (FWindow)
            FWindow->Hide();
        // Gives up the activation at once instead of waiting for the window system to report it.
        if (FActive)
            HostActivated(false);
    }
}

void TCustomForm::DoShow() {
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide() {
    if (OnHide)
        OnHide(this);
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& action) {
    if (OnClose)
        OnClose(this, action);
}

// Inside ShowModal this sets just the result; the loop there asks CloseQuery, runs DoClose and
// hides the form. Elsewhere CloseQuery may refuse, and OnClose may change the action, which starts
// as caFree for the main form and caHide for others. For the main form every action but caNone
// ends the application.
void TCustomForm::Close() {
    if (FInModal) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = (Application && Application->MainForm() == this) ? caFree : caHide;
    DoClose(action);
    if (action == caNone)
        return;
    if (Application && Application->MainForm() == this) {
        Hide();
        Application->Terminate();
        return;
    }
    if (action == caHide || action == caMinimize)
        Hide();
    else if (action == caFree) {
        Hide();
        Release();
    }
}

// Leaves the deletion to an idle source, so a handler of this form can call it and still return
// into a living object. FReleased makes a second call do nothing, as a form listed twice would be
// freed twice. The source also runs in nested loops such as another form's ShowModal, so do not
// count on the form until the outer loop comes round.
void TCustomForm::Release() {
    if (FReleased)
        return;
    FReleased = true;
    PendingReleases().push_back(this);
    if (!ReleaseSource)
        ReleaseSource = g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer) -> gboolean {
                DeleteReleasedForms();
                return G_SOURCE_REMOVE;
            },
            nullptr, nullptr);
}

// Runs a loop of its own until a result is set and the close protocol agrees, then returns that
// result. The form must be hidden, enabled, without a parent and not already modal, otherwise
// EInvalidOperation is thrown before anything has changed.
TModalResult TCustomForm::ShowModal() {
    if (FVisible || !FEnabled || FInModal)
        throw EInvalidOperation("Cannot make a visible window modal");
    if (FParent)
        throw EInvalidOperation("Cannot make a child form modal");
    // The dialog belongs to a window (its own choice, else the active or the main form) and is
    // modal for the window manager too.
    TCustomForm* owner = WindowParentForm();
    if (!owner && Screen && Screen->ActiveForm() != this)
        owner = Screen->ActiveForm();
    if (!owner && Application && Application->MainForm() != this)
        owner = Application->MainForm();
    if (owner && owner->FParent)
        owner = owner->GetParentForm();
    HandleNeeded();
    if (FWindow) {
        // Set again although the window has its options: WindowOptions knows the parent from
        // CreateParams but not the fallback to the active or main form.
        FWindow->SetTransientFor(owner && owner->FWindow ? owner->FWindow.get() : nullptr);
        FWindow->SetModal(true);
    }
    // The other windows refuse input while the dialog runs.
    std::vector<TCustomForm*> disabled;
    if (Screen)
        for (int i = 0; i < Screen->FormCount(); ++i) {
            TCustomForm* f = Screen->Forms(i);
            // Only forms that are visible and enabled now are disabled and listed. restore()
            // therefore does not enable a form that the program or an outer dialog had disabled
            // before.
            if (f != this && !f->FParent && f->FVisible && f->FEnabled) {
                f->SetEnabled(false);
                if (f->FWindow)
                    f->FWindow->SetEnabled(false);
                disabled.push_back(f);
                f->FreeNotification(this);
            }
        }
    FModalResult = mrNone;
    FInModal = true;
    ModalStack().push_back(this);
    // Serves both ways out, the normal one and an exception. It removes this form from the stack
    // wherever it stands instead of assuming that it is the last one.
    auto restore = [&] {
        FInModal = false;
        auto& modal = ModalStack();
        modal.erase(std::remove(modal.begin(), modal.end(), this), modal.end());
        if (FWindow)
            FWindow->SetModal(false);
        for (TCustomForm* f : disabled) {
            f->SetEnabled(true);
            if (f->FWindow)
                f->FWindow->SetEnabled(true);
            f->RemoveFreeNotification(this);
        }
    };
    try {
        Show();
        backend::TWindowBackend& be = backend::CurrentBackend();
        be.ModalLoopStarted(*this);
        bool forcedCancel = false;
        // Each round either serves events while there is no result or tries to settle the one that
        // was set. When CloseQuery or OnClose refuses, the result goes back to mrNone and the
        // dialog carries on.
        for (;;) {
            if (FModalResult == mrNone) {
                if (Application && Application->Terminated())
                    FModalResult = mrCancel;
                else if (be.BlockingModalLoops()) {
                    rtl::WatchMainThreadQueue();
                    rtl::ServeMainThreadQueue();
                    // TRUE blocks until a source is ready, so an idle dialog uses no processor
                    // time.
                    g_main_context_iteration(nullptr, TRUE);
                } else {
                    // Offscreen: never wait for input that cannot come.
                    rtl::ServeMainThreadQueue();
                    // With FALSE the call returns at once, and a false result means that nothing
                    // was dispatched. The dialog is then cancelled once as if by the user. If it
                    // refuses and the loop runs dry again, forcedCancel ends it, and the mrNone
                    // left over becomes mrCancel below.
                    if (!g_main_context_iteration(nullptr, FALSE) && FModalResult == mrNone) {
                        if (forcedCancel)
                            break; // a dialog that refuses to close even then: give up
                        forcedCancel = true;
                        FModalResult = mrCancel;
                    }
                }
            }
            if (FModalResult == mrNone)
                continue;
            // The close protocol may refuse: then the dialog stays.
            if (!CloseQuery()) {
                FModalResult = mrNone;
                continue;
            }
            TCloseAction action = caHide;
            DoClose(action);
            if (action == caNone) {
                FModalResult = mrNone;
                continue;
            }
            // Release merely queues the deletion, so the form still exists for Hide and for
            // reading FModalResult.
            if (action == caFree)
                Release();
            break;
        }
        if (FModalResult == mrNone)
            FModalResult = mrCancel;
        Hide();
    } catch (...) {
        restore();
        Hide();
        throw;
    }
    restore();
    return FModalResult;
}

// The checked way to move the focus: the control must lie inside this form and be able to take it.
// Null is allowed and clears the focus. SetFocusedControl does the work without these checks.
void TCustomForm::SetActiveControl(TWinControl* control) {
    if (control && (!ContainsControl(control) || !control->CanFocus()))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    SetFocusedControl(control);
}

// FActiveControl changes before a message is sent, so handlers already see the new control. The
// old one gets CM_EXIT and WM_KILLFOCUS, then the new one CM_ENTER and WM_SETFOCUS. If the exit
// handler moves the focus elsewhere, FActiveControl no longer equals control and the remaining
// messages are skipped, as the inner call has sent its own. The form itself counts as no control.
void TCustomForm::SetFocusedControl(TWinControl* control) {
    if (control == this)
        control = nullptr;
    if (control == FActiveControl)
        return;
    TWinControl* old = FActiveControl;
    FActiveControl = control;
    RunGuarded([&] {
        if (old) {
            old->Perform(CM_EXIT);
            if (FActiveControl == control)
                old->Perform(WM_KILLFOCUS, 0);
        }
        if (control && FActiveControl == control) {
            control->Perform(CM_ENTER);
            control->Perform(WM_SETFOCUS);
        }
    });
}

void TCustomForm::SetFocus() {
    if (FParent) {
        // A child form takes the focus inside its parent form.
        if (TCustomForm* root = GetParentForm(); root && Showing())
            root->SetFocusedControl(this);
        return;
    }
    HandleNeeded();
    if (FWindow && FVisible && !(FExStyle & WS_EX_TRANSPARENT))
        FWindow->Activate();
}

void TCustomForm::BringToFront() {
    if (FParent) {
        TWinControl::BringToFront();
        return;
    }
    if (!FWindow || !FVisible)
        return;
    FWindow->BringToFront();
    // A form disabled by a modal dialog never ends up above that dialog.
    if (!FEnabled && !ModalStack().empty()) {
        TCustomForm* dialog = ModalStack().back();
        if (dialog != this && dialog->FWindow)
            dialog->FWindow->BringToFront();
    }
}

TMonitor* TCustomForm::Monitor() const {
    if (!Screen)
        return nullptr;
    return Screen->MonitorFromRect(BoundsRect());
}

// Treats a move as a proposal: Dispatch sets FMoveAccepted when WM_MOVE gets through to this
// class. If a derived form swallows the message on a move from 10, 10 to 50, 10, FLeft goes back
// to 10, while a new size stays. The check is skipped while the form is read from its stream.
void TCustomForm::SetBounds(int left, int top, int width, int height) {
    if (FParent) {
        TWinControl::SetBounds(left, top, width, height);
        return;
    }
    const TRect old = BoundsRect();
    FMoveAccepted = false;
    TWinControl::SetBounds(left, top, width, height);
    if ((old.Left != FLeft || old.Top != FTop) && !FMoveAccepted && !IsReading()) {
        // The move was refused (WM_MOVE not handled to its end): the form stays where it was.
        FLeft = old.Left;
        FTop = old.Top;
    }
    if (BoundsRect() == old)
        return;
    if (old.Width() != FWidth || old.Height() != FHeight) {
        // The picture has exactly the form's size, so a resize drops it and the next paint makes a
        // new one. A mere move keeps it.
        if (FBacking) {
            cairo_surface_destroy(FBacking);
            FBacking = nullptr;
        }
        InvalidateFormRect(Rect(0, 0, FWidth, FHeight));
    }
    // Bounds from the window manager are already the window's; the caller reconciles them.
    if (FWindow && FNativeBoundsDepth == 0)
        FWindow->SetBounds(BoundsRect());
}

void TCustomForm::Resize() {
    // Maximised child forms keep covering the client area.
    for (TControl* c : ControlList())
        if (auto* child = dynamic_cast<TCustomForm*>(c); child && child->FWindowState == wsMaximized)
            child->FitToParent();
    TWinControl::Resize();
}

void TCustomForm::Activate() {
    if (OnActivate)
        OnActivate(this);
}

void TCustomForm::Deactivate() {
    if (OnDeactivate)
        OnDeactivate(this);
}

void TCustomForm::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_MOVE:
        FMoveAccepted = true;
        TWinControl::Dispatch(message);
        return;
    case WM_ACTIVATE:
        if (message.WParam != WA_INACTIVE)
            Activate();
        else
            Deactivate();
        return;
    case CM_DIALOGKEY: {
        const uint16_t key = static_cast<uint16_t>(message.WParam);
        const TShiftState shift = TShiftState::FromBits(static_cast<uint64_t>(message.LParam));
        // Tab goes forward and Shift+Tab backward through the form. With Ctrl or Alt held the key
        // goes on to the base class instead. A Result of 1 marks the key as used.
        if (key == VK_TAB && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
            SelectNext(FActiveControl, !shift.Contains(ssShift), true);
            message.Result = 1;
            return;
        }
        if (key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN) {
            // Without a focused control there are no siblings to move among: the arrow key ends
            // here with Result unchanged, so the sender does not take it for used.
            if (FActiveControl) {
                // Arrows move among the siblings of the focused control.
                if (TWinControl* p = FActiveControl->Parent())
                    p->SelectNext(FActiveControl, key == VK_RIGHT || key == VK_DOWN, false);
                message.Result = 1;
            }
            return;
        }
        TWinControl::Dispatch(message);
        return;
    }
    case WM_CLOSE:
        Close();
        return;
    case WM_SYSCOMMAND:
        // Windows reserves the low four bits of this parameter for itself, so they are masked off
        // before the compare: 0xF122 counts as 0xF120.
        if ((message.WParam & 0xFFF0) == SC_RESTORE) {
            // A minimised window comes back; a maximised one returns to its normal state.
            if (FWindowState != wsNormal)
                SetWindowState(wsNormal);
            if (!FVisible)
                ShowNoActivate();
            return;
        }
        TWinControl::Dispatch(message);
        return;
    default:
        TWinControl::Dispatch(message);
    }
}

bool TCustomForm::DoKeyDown(uint16_t& key, TShiftState shift) {
    return TWinControl::DoKeyDown(key, shift);
}

bool TCustomForm::DoKeyUp(uint16_t& key, TShiftState shift) {
    return TWinControl::DoKeyUp(key, shift);
}

bool TCustomForm::DoKeyPress(std::string& key) {
    return TWinControl::DoKeyPress(key);
}

// ---- painting ----

TCanvas& TCustomForm::Canvas() {
    if (!FCanvas)
        FCanvas = MakeControlCanvas(*this);
    return *FCanvas;
}

// Makes the picture on demand and returns null for a form without area. A new picture holds
// nothing yet, so the whole form is marked dirty and a paint is queued; a caller that needs the
// finished pixels goes through PaintPending.
cairo_surface_t* TCustomForm::BackingSurface() {
    if (!FBacking && FWidth > 0 && FHeight > 0) {
        // An opaque form lets its picture go while idle (see RestartPictureRelease).
        FBacking = SeeThrough() ? CreatePictureSurface(FWidth, FHeight)
                                : CreateReturnablePictureSurface(FWidth, FHeight);
        FDirty = Rect(0, 0, FWidth, FHeight);
        SchedulePaint();
        RestartPictureRelease();
    }
    return FBacking;
}

// A window's picture is as large as the window (3.4 MB for the main window) and is needed only
// while something draws: the window system keeps what the window shows. A second after the last
// drawing reached the window, an opaque form lets its picture go; the next paint, drawing or
// exposure makes it again from the controls, which keep pictures of their own. Forms with
// see-through pixels keep theirs: the window's shape and alpha are made from it. The timer starts
// again at every drawing, so a window that changes every second never wakes the loop for it.
namespace {
// A larger value keeps a window-sized picture in memory longer; a smaller one makes the whole
// window be painted again more often between drawings.
constexpr uint32_t PictureIdleMs = 1000;
}

// Removes the running timer before deciding whether a new one is needed, so at most one is
// pending, and none for a form that is see-through, being destroyed or without a picture.
void TCustomForm::RestartPictureRelease() {
    if (FReleaseTimer)
        rtl::CurrentTimerService().Remove(FReleaseTimer);
    FReleaseTimer = 0;
    if (!FBacking || SeeThrough() || IsDestroying())
        return;
    FReleaseTimer = rtl::CurrentTimerService().Add(PictureIdleMs, [this] { ReleaseIdlePicture(); });
}

// Called by a repeating timer. While the form paints, is locked or has something left to paint,
// the early return leaves the timer running. Otherwise the timer goes, even when there is no
// picture to release.
void TCustomForm::ReleaseIdlePicture() {
    const bool releasable = FBacking && !SeeThrough();
    if (releasable && (FPainting || FDrawLock > 0 || !FDirty.IsEmpty()))
        return; // looks again after the next interval
    rtl::CurrentTimerService().Remove(FReleaseTimer);
    FReleaseTimer = 0;
    if (releasable) {
        cairo_surface_destroy(FBacking);
        FBacking = nullptr;
    }
}

// Requests gather in one rectangle around them all, so many of them cost a single paint. The price
// is the space between: (0,0,10,10) and (90,90,100,100) become (0,0,100,100). Parts outside the
// form are cut off first.
void TCustomForm::InvalidateFormRect(const TRect& rect) {
    if (FParent) {
        Invalidate();
        return;
    }
    const TRect r = IntersectRect(rect, Rect(0, 0, FWidth, FHeight));
    if (r.IsEmpty())
        return;
    FDirty = UnionRect(FDirty, r);
    SchedulePaint();
}

// Queues at most one paint, as FPaintSource is non-zero while one waits. A form without a shown
// window queues nothing but keeps its dirty area, and SetFormVisible paints it when the form is
// shown.
void TCustomForm::SchedulePaint() {
    if (FPaintSource || !FWindow || !FWindowShown || IsDestroying())
        return;
    // In GLib this priority is 115: events at the default priority of 0 come first, ordinary idle
    // work at 200 comes later. A burst of input is thus handled before the form is painted.
    FPaintSource = g_idle_add_full(
        G_PRIORITY_HIGH_IDLE + 15,
        [](gpointer data) -> gboolean {
            auto* form = static_cast<TCustomForm*>(data);
            // Cleared before the paint, so that something invalidated while painting can queue the
            // next one.
            form->FPaintSource = 0;
            form->PaintPending();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

TRect TCustomForm::VisibleRectOf(const TControl* control) const {
    return control->VisibleFormRect();
}

// Fills the background inside FPaintClip and then runs OnPaint; PaintPending has set the clip and
// made sure of the picture. CLEAR leaves the pixels of a per-pixel form fully transparent, and
// SOURCE replaces the old pixels instead of blending with them.
void TCustomForm::Paint() {
    cairo_t* cr = cairo_create(FBacking);
    cairo_rectangle(cr, FPaintClip.Left, FPaintClip.Top, FPaintClip.Width(), FPaintClip.Height());
    cairo_clip(cr);
    if (FPerPixelAlpha) {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    } else {
        SetCairoColor(cr, FColor);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    }
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_mark_dirty(FBacking);
    if (OnPaint)
        OnPaint(this);
}

// A child form fills its background in the root form's picture and applies its opacity there,
// having no window to do it. While the root paints, the fill stays inside the root's clip: beyond
// it, it would cover controls that are not painted again in this pass.
void TCustomForm::PaintWindow() {
    if (!FParent)
        return; // a top-level form paints its surface in Paint
    TCustomForm* root = GetParentForm();
    cairo_surface_t* surface = root ? root->BackingSurface() : nullptr;
    if (!surface)
        return;
    TRect clip = VisibleFormRect();
    if (root->Painting())
        clip = IntersectRect(clip, root->PaintClip());
    if (!clip.IsEmpty()) {
        cairo_t* cr = cairo_create(surface);
        cairo_rectangle(cr, clip.Left, clip.Top, clip.Width(), clip.Height());
        cairo_clip(cr);
        SetCairoColor(cr, FColor);
        cairo_paint_with_alpha(cr, FAlphaBlend ? FAlphaBlendValue / 255.0 : 1.0);
        cairo_destroy(cr);
        cairo_surface_mark_dirty(surface);
    }
    if (OnPaint)
        OnPaint(this);
}

// Paints in list order with each parent before its children, so later siblings lie over earlier
// ones and children over their parent. A control that is hidden or outside the clip is skipped
// together with everything in it.
void TCustomForm::PaintControls(TWinControl* parent, TPoint origin) {
    for (TControl* c : parent->ControlList()) {
        if (!c->Visible())
            continue;
        TRect r = c->VisibleFormRect();
        if (IntersectRect(r, FPaintClip).IsEmpty())
            continue;
        c->PaintControl();
        if (auto* w = dynamic_cast<TWinControl*>(c))
            PaintControls(w, {origin.X + c->Left(), origin.Y + c->Top()});
    }
}

// A repeated request moves the control to the end instead of listing it twice: after requests from
// A, B and A the queue is B, A.
void TCustomForm::WaitToDraw(TControl* control) {
    std::erase(FWaitingControls, control);
    FWaitingControls.push_back(control);
}

bool TCustomForm::WaitsToDraw(const TControl* control) const {
    return std::find(FWaitingControls.begin(), FWaitingControls.end(), control) != FWaitingControls.end();
}

// In the order of the controls' last requests, as they would have drawn: a control that draws
// the pictures of others into its own (a list's template rows) asked again after those drew.
void TCustomForm::DrawWaitingControls() {
    // Cleared before the loop, so the controls draw from now on instead of being told to wait
    // again.
    FDrawingWaits = false;
    // One at a time from the front: a drawing may remove controls (ControlRemoved drops them).
    while (!FWaitingControls.empty()) {
        TControl* control = FWaitingControls.front();
        // Taken out before it draws: a control deleted by its own drawing is then no longer in the
        // queue, and a new request it makes meanwhile is kept.
        FWaitingControls.erase(FWaitingControls.begin());
        RunGuarded([control] { control->DrawAfterWait(); });
    }
}

void TCustomForm::LockDrawing() {
    ++FDrawLock;
}

// Locks nest, so the paint waits for the last unlock; an unlock without a lock is ignored and
// cannot take the count below 0. The whole window is flushed because drawings made under the lock
// reached the picture but not the window.
void TCustomForm::UnlockDrawing() {
    if (FDrawLock == 0)
        return;
    if (--FDrawLock == 0 && FWindow) {
        // Show what was painted while frozen.
        PaintPending();
        FWindow->Flush(Rect(0, 0, FWidth, FHeight));
    }
}

// Freezes the given form, or thaws the frozen one when given null. It returns false when another
// form is already frozen. A second call for the same form adds no lock, so one call with null is
// enough to undo both.
bool LockWindowUpdate(TCustomForm* form) {
    if (form && LockedForm && LockedForm != form)
        return false; // one frozen window at a time
    if (!form) {
        if (LockedForm)
            LockedForm->UnlockDrawing();
        LockedForm = nullptr;
        return true;
    }
    if (LockedForm != form) {
        LockedForm = form;
        form->LockDrawing();
    }
    return true;
}

// Refers to the living stack, not a copy: it changes as dialogs open and close, so do not iterate
// over it while running handlers.
const std::vector<TCustomForm*>& ModalForms() {
    return ModalStack();
}

void TCustomForm::PaintPending() {
    if (FParent) {
        if (TCustomForm* root = GetParentForm())
            root->PaintPending();
        return;
    }
    // A picture made afresh (the first, or one let go while idle) is painted even while drawing is
    // locked: it has nothing else to show.
    const bool fresh = !FBacking;
    // BackingSurface has to run before FDirty is tested, as it marks a new picture dirty as a
    // whole. For the same reason fresh is read before this line: afterwards the picture exists.
    if (FPainting || !BackingSurface() || FDirty.IsEmpty() || (FDrawLock > 0 && !fresh))
        return;
    FPainting = true;
    FPaintClip = FDirty;
    // Emptied before painting, so that what handlers invalidate meanwhile gathers for the next
    // paint and is not lost.
    FDirty = TRect();
    RunGuarded([this] {
        Paint();
        PaintControls(this, {0, 0});
    });
    // Reached even when a handler throws, as RunGuarded catches it. If FPainting stayed set, the
    // form would not paint again.
    FPainting = false;
    FlushRect(FPaintClip);
    FPaintClip = TRect();
}

// Sends on what a control drew outside a paint. During a paint there is nothing to do, since
// PaintPending flushes the whole clip at its end.
void TCustomForm::ControlDrew(TControl* control) {
    if (FPainting)
        return;
    FlushRect(control == this ? Rect(0, 0, FWidth, FHeight) : control->VisibleFormRect());
}

// Passes part of the picture on to the window. A see-through form is first converted into
// FPresented, so FBacking keeps the original pixels and a new opacity needs no repaint. A drawing
// lock holds back just the last step, the window, and not the conversion.
void TCustomForm::FlushRect(const TRect& rect) {
    if (!FBacking || rect.IsEmpty())
        return;
    RestartPictureRelease();
    cairo_surface_flush(FBacking);
    if (SeeThrough()) {
        // Per-pixel alpha: the painted alpha times the form's opacity. Colour key: the key colour
        // becomes fully transparent (the window applies the opacity).
        if (!FPresented || cairo_image_surface_get_width(FPresented) != FWidth ||
            cairo_image_surface_get_height(FPresented) != FHeight) {
            if (FPresented)
                cairo_surface_destroy(FPresented);
            FPresented = CreatePictureSurface(FWidth, FHeight);
        }
        // Cairo asks for a flush before its image memory is touched directly and for
        // cairo_surface_mark_dirty afterwards; without them it may work with outdated contents.
        cairo_surface_flush(FPresented);
        const TColor key = ColorToRGB(FTransparentColorValue);
        // The key colour in the form in which the picture stores an opaque pixel, so that one
        // compare per pixel is enough. TColor has red in the lowest byte and the picture has it in
        // bits 16 to 23: red, 0x0000FF, becomes 0xFFFF0000. The match is exact, so a pixel blended
        // with the key colour at a soft edge stays.
        const uint32_t keyPixel = 0xFF000000u | (uint32_t(GetRValue(key)) << 16) |
                                  (uint32_t(GetGValue(key)) << 8) | uint32_t(GetBValue(key));
        const bool keyed = !FPerPixelAlpha;
        const unsigned alpha = FPerPixelAlpha && FAlphaBlend ? FAlphaBlendValue : 255;
        // Rows are found by their stride in bytes, as cairo may pad a row beyond four bytes per
        // pixel.
        const int srcStride = cairo_image_surface_get_stride(FBacking);
        const int dstStride = cairo_image_surface_get_stride(FPresented);
        const unsigned char* src = cairo_image_surface_get_data(FBacking);
        unsigned char* dst = cairo_image_surface_get_data(FPresented);
        const TRect r = IntersectRect(rect, Rect(0, 0, FWidth, FHeight));
        for (int y = r.Top; y < r.Bottom; ++y) {
            const auto* s = reinterpret_cast<const uint32_t*>(src + y * srcStride);
            auto* d = reinterpret_cast<uint32_t*>(dst + y * dstStride);
            for (int x = r.Left; x < r.Right; ++x) {
                if (keyed)
                    d[x] = s[x] == keyPixel ? 0u : s[x];
                else
                    d[x] = alpha == 255 ? s[x] : ScalePremultiplied(s[x], alpha);
            }
        }
        cairo_surface_mark_dirty(FPresented);
    }
    if (FWindow && FDrawLock == 0)
        FWindow->Flush(rect);
}

// Brings the picture up to date and returns the one to show, or null when there is none. The form
// keeps ownership: a resize or the idle release destroys the picture, so callers should fetch it
// again each time.
cairo_surface_t* TCustomForm::HostPresentSurface() {
    PaintPending();
    if (!FBacking)
        return nullptr;
    if (SeeThrough()) {
        // FlushRect makes FPresented, so its absence means that nothing has been converted yet.
        if (!FPresented)
            FlushRect(Rect(0, 0, FWidth, FHeight));
        return FPresented;
    }
    return FBacking;
}

// For a per-pixel form this gives the pixels as painted, before the form's opacity is applied;
// other forms give the same picture as HostPresentSurface.
cairo_surface_t* TCustomForm::HostPictureSurface() {
    if (!FPerPixelAlpha)
        return HostPresentSurface();
    PaintPending();
    return FBacking;
}

// Gives 0 without a picture or outside it. Swapping red and blue turns a stored 0xFFFF8000 into
// 0xFF0080FF; the channels stay premultiplied.
uint32_t TCustomForm::PresentedPixel(int x, int y) {
    cairo_surface_t* s = HostPresentSurface();
    if (!s || x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) ||
        y >= cairo_image_surface_get_height(s))
        return 0;
    cairo_surface_flush(s);
    const uint32_t argb = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                            y * cairo_image_surface_get_stride(s))[x];
    // ARGB (premultiplied) to $AABBGGRR.
    return (argb & 0xFF000000u) | ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
}

// ---- input ----

void TCustomForm::ControlRemoved(TControl* control) {
    // The form, the capture and the hover hold plain pointers to controls. Those that point at the
    // leaving control or, apart from the title bar, at something inside it are dropped here, so
    // that no later message goes there.
    if (FCustomTitleBar.Control == control)
        FCustomTitleBar.Control = nullptr;
    // Cleared directly instead of through SetFocusedControl, so the leaving control gets no exit
    // or focus messages.
    if (FActiveControl &&
        (FActiveControl == control || (dynamic_cast<TWinControl*>(control) &&
                                       static_cast<TWinControl*>(control)->ContainsControl(FActiveControl))))
        FActiveControl = nullptr;
    // Climbs from c through its parents. A null c, as when nothing holds the capture, gives false.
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

// A control of this form that holds the capture gets the mouse wherever the pointer is; a capture
// in another form does not count. local is the point in the target's own coordinates and can lie
// outside the target during a capture.
TControl* TCustomForm::MouseTarget(TPoint p, TPoint& local) {
    TControl* target = GetCaptureControl();
    if (!target || target->GetParentForm() != this)
        target = DeepControlAtPos(p);
    local = target == this ? p : target->ParentToClient(p, nullptr);
    return target;
}

// The new control is recorded before the messages go out. If the handler of CM_MOUSELEAVE changes
// the hover again or removes the target, the enter message is skipped. The hint controller hears
// of every call, even when the control is the same.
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

// A press goes to the title bar first, which may take it to resize the form, then updates hover
// and hint and at last reaches the control. A disabled control gets no press but does get a
// release, so one disabled in between can still end its capture.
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
    // The hover follows the control under the pointer, while the message below goes to the one
    // that holds the capture; during a drag the two can differ.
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

// During a drag the pointer may leave the window while a control holds the capture, so the hover
// stays until that ends.
void TCustomForm::HostMouseLeave() {
    if (!GetCaptureControl())
        UpdateHover(nullptr);
}

void TCustomForm::HostMouseWheel(int delta, TShiftState shift, TPoint p) {
    if (!FEnabled)
        return;
    TControl* target = DeepControlAtPos(p);
    // Wheel messages carry screen coordinates, unlike the button and move messages, so the same
    // point serves for every parent on the way up.
    const TPoint screen = ClientToScreen(p);
    RunGuarded([&] {
        // Unhandled wheels go up to the parents.
        for (TControl* c = target; c; c = c->Parent()) {
            // The high word holds the signed delta and the low word the shift state. A delta of
            // -120 is 0xFF88 in 16 bits and gives 0xFF880000 with no keys held; without the cast
            // to uint16_t its sign would fill the bits above.
            const intptr_t w = (static_cast<intptr_t>(static_cast<uint16_t>(delta)) << 16) |
                               static_cast<intptr_t>(shift.Bits() & 0xFFFF);
            if (c->Perform(WM_MOUSEWHEEL, w, PointToLParam(screen.X, screen.Y)) != 0)
                break;
        }
    });
}

// Offers each key twice: first as CN_KEYDOWN or CN_KEYUP, where a non-zero answer means that it is
// used up, then as the ordinary key message. Without a focused control the form itself receives
// the keys.
void TCustomForm::HostKey(bool down, uint16_t key, TShiftState shift) {
    if (!FEnabled)
        return;
    if (down && Application)
        Application->CancelHint();
    TWinControl* target = FActiveControl ? FActiveControl : this;
    RunGuarded([&] {
        const intptr_t s = static_cast<intptr_t>(shift.Bits());
        if (down) {
            if (target->Perform(CN_KEYDOWN, key, s) != 0)
                return;
            target->Perform(WM_KEYDOWN, key, s);
        } else {
            if (target->Perform(CN_KEYUP, key, s) != 0)
                return;
            target->Perform(WM_KEYUP, key, s);
        }
    });
}

void TCustomForm::HostChar(const std::string& text) {
    if (!FEnabled)
        return;
    TWinControl* target = FActiveControl ? FActiveControl : this;
    RunGuarded([&] {
        // A copy, because DoKeyPress takes its text by reference and handlers may change it.
        std::string key = text;
        target->DoKeyPress(key);
    });
}

// Moves the caret rectangle of the focused control into form coordinates by way of the screen,
// which works however deeply the control is nested. The result is empty when nothing has the focus
// or the control shows no caret.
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
    // The counter around this call keeps SetBounds from sending the bounds straight back to the
    // window that reported them. If a handler or constraint turns a reported width of 100 into
    // 200, the compare below notices and tells the window. RunGuarded makes sure that the counter
    // goes down again after an exception.
    RunGuarded([&] { SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height()); });
    --FNativeBoundsDepth;
    if (FWindow && BoundsRect() != bounds)
        FWindow->SetBounds(BoundsRect());
}

void TCustomForm::HostActivated(bool active) {
    if (active && !FEnabled && !ModalStack().empty() && ModalStack().back() != this) {
        // A form disabled by a modal dialog passes the activation on to the dialog.
        TCustomForm* dialog = ModalStack().back();
        if (dialog->FWindow)
            dialog->FWindow->Activate();
        return;
    }
    // Repeated reports end here. SetFormVisible and the activation of another form can therefore
    // take the activation away early: the window system's own report then changes nothing.
    if (active == FActive)
        return;
    // One form is active at a time. A window system may report a focus-in without the other
    // window's focus-out (or that one late): the form that gains the activation takes it from
    // the one that had it.
    if (active && Screen && Screen->ActiveForm() && Screen->ActiveForm() != this)
        Screen->ActiveForm()->HostActivated(false);
    // The form and the screen are brought up to date before the messages below, so a handler that
    // asks for the active form gets the new answer.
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

// ---- TForm ----

TForm::TForm(TComponent* owner) : TCustomForm(owner) {}

const TClassInfo& TForm::ClassInfo() const {
    static const TClassInfo info{"TForm", &TCustomForm::ClassInfo(), {}};
    return info;
}

// ---- TApplication ----

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
    Application = this;
    // An existing screen is used but not owned; one made here is held by FScreen and goes with the
    // application.
    if (!Screen) {
        FScreen = std::make_unique<TScreen>();
        Screen = FScreen.get();
    }
    // The handler captures this object, so the destructor has to take it out again.
    rtl::SetUnhandledExceptionHandler([this](std::exception_ptr error) { HandleException(error); });
    FHintController = Make<THintController>(*this);
}

TApplication::~TApplication() {
    // The owned components, forms among them, go first, while Screen, the hint controller and
    // Application are still there for their destructors to use. The forms waiting after Release
    // follow, and the global pointers are cleared at the end.
    Destroying();
    DestroyComponents();
    DeleteReleasedForms();
    FHintController.reset();
    if (ReleaseSource) {
        g_source_remove(ReleaseSource);
        ReleaseSource = 0;
    }
    rtl::SetUnhandledExceptionHandler(nullptr);
    if (FScreen) {
        FScreen.reset();
        Screen = nullptr;
    }
    Application = nullptr;
}

void TApplication::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FMainForm)
        FMainForm = nullptr;
}

void TApplication::Run() {
    // An application ended during its start-up (a second instance told to close) shows nothing.
    if (FMainForm && ShowMainForm && !FTerminated)
        FMainForm->Show();
    // The main loop is started again if it ends without Terminate while there is a main form.
    // Without a main form the application ends as soon as the loop does.
    while (!FTerminated) {
        rtl::MainLoop::Run();
        if (!FMainForm && !FTerminated)
            break;
    }
}

// The flag matters as much as the quit: without it Run would start its loop again, and ShowModal,
// which iterates the context itself, tests the flag to cancel its dialog.
void TApplication::Terminate() {
    FTerminated = true;
    rtl::MainLoop::Quit();
}

// Paints what is dirty after the events, without waiting for the queued paint sources. FormCount
// is read again in each round because painting runs handlers that may add or remove forms.
void TApplication::ProcessMessages() {
    rtl::MainLoop::ProcessMessages();
    if (Screen)
        for (int i = 0; i < Screen->FormCount(); ++i)
            Screen->Forms(i)->PaintPending();
}

void TApplication::HandleException(std::exception_ptr error) {
    if (!error)
        return;
    try {
        // Thrown again just to learn its type: EAbort means a silent stop and is reported to
        // nobody. Other errors go to OnException or, when that is not set, to ShowException.
        std::rethrow_exception(error);
    } catch (const rtl::EAbort&) {
        return;
    } catch (...) {
    }
    if (OnException) {
        try {
            OnException(this, error);
        } catch (...) {
            // A failing error handler must not take the program down with the original error.
        }
        return;
    }
    ShowException(error);
}

void TApplication::ShowException(std::exception_ptr error) {
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
    } catch (...) {
        std::cerr << "Unknown exception" << std::endl;
    }
}

void TApplication::CancelHint() {
    FHintController->CancelHint();
}

TCustomForm* TApplication::ActiveForm() const {
    return Screen ? Screen->ActiveForm() : nullptr;
}

// ---- TScreen ----

TScreen::TScreen() = default;

const std::vector<std::string>& TScreen::Fonts() {
    return MappedFontNames();
}
TScreen::~TScreen() = default;

// Builds the list with the primary monitor first, on which PrimaryMonitor relies. B, A and C with
// A as primary become A, B, C. If none is marked, the first becomes primary, and without any
// monitor one of 1920 by 1080 is assumed, so the list is never empty. The old TMonitor objects are
// freed, so pointers to them must not be kept.
void TScreen::UpdateMonitors() {
    FMonitors.clear();
    std::vector<backend::TMonitorInfo> infos = backend::CurrentBackend().Monitors();
    if (infos.empty())
        infos.push_back({Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1080), true});
    std::stable_partition(infos.begin(), infos.end(),
                          [](const backend::TMonitorInfo& m) { return m.Primary; });
    infos[0].Primary = true;
    for (size_t i = 0; i < infos.size(); ++i) {
        auto m = std::make_unique<TMonitor>();
        m->FInfo = infos[i];
        m->FNum = static_cast<int>(i);
        FMonitors.push_back(std::move(m));
    }
}

// Fills the list at its first use. The loops in the other methods index FMonitors directly and
// count on having called this first.
int TScreen::MonitorCount() {
    if (FMonitors.empty())
        UpdateMonitors();
    return static_cast<int>(FMonitors.size());
}

TMonitor* TScreen::Monitors(int index) {
    if (index < 0 || index >= MonitorCount())
        throw rtl::EArgumentOutOfRangeException("Argument out of range");
    return FMonitors[static_cast<size_t>(index)].get();
}

TMonitor* TScreen::PrimaryMonitor() {
    return Monitors(0);
}

TMonitor* TScreen::MonitorFromPoint(TPoint p) {
    for (int i = 0; i < MonitorCount(); ++i)
        if (FMonitors[static_cast<size_t>(i)]->BoundsRect().Contains(p))
            return FMonitors[static_cast<size_t>(i)].get();
    return PrimaryMonitor();
}

// Takes the monitor that shares the largest area with r. With two 1920 wide monitors side by side,
// (1800,0,2120,240) shares 120 by 240 with the first and 200 by 240 with the second, which wins. A
// tie keeps the earlier one, and no overlap gives the primary.
TMonitor* TScreen::MonitorFromRect(const TRect& r) {
    TMonitor* best = PrimaryMonitor();
    int bestArea = 0;
    for (int i = 0; i < MonitorCount(); ++i) {
        const TRect common = IntersectRect(FMonitors[static_cast<size_t>(i)]->BoundsRect(), r);
        const int area = common.Width() * common.Height();
        if (area > bestArea) {
            bestArea = area;
            best = FMonitors[static_cast<size_t>(i)].get();
        }
    }
    return best;
}

// One rectangle around all monitors; when they differ in size or are offset, it also covers places
// that no monitor shows.
TRect TScreen::DesktopRect() {
    TRect r = PrimaryMonitor()->BoundsRect();
    for (int i = 1; i < MonitorCount(); ++i)
        r = UnionRect(r, FMonitors[static_cast<size_t>(i)]->BoundsRect());
    return r;
}

TRect TScreen::WorkAreaRect() {
    return PrimaryMonitor()->WorkareaRect();
}

TWinControl* TScreen::ActiveControl() const {
    return FActiveForm ? FActiveForm->ActiveControl() : nullptr;
}

TPoint TScreen::CursorPos() const {
    return backend::CurrentBackend().CursorPos();
}

void TScreen::AddForm(TCustomForm* form) {
    FForms.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form) {
    FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
    if (FActiveForm == form)
        FActiveForm = nullptr;
}

// Keeps FForms in order of the latest activation: with A, B, C, activating C gives C, A, B. A
// deactivation counts only for the form that is active now, so a late report from an earlier form
// does not clear its successor.
void TScreen::FormActivated(TCustomForm* form, bool active) {
    if (active) {
        FActiveForm = form;
        FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
        FForms.insert(FForms.begin(), form);
    } else if (FActiveForm == form) {
        FActiveForm = nullptr;
    }
}

// Searches from the most recently activated form, so the first hit stands for the one on top.
// Child, hidden, disabled and click-through forms are passed over, and a form beneath them can be
// found.
TCustomForm* FormFromPoint(TPoint screenPos) {
    if (!Screen)
        return nullptr;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* f = Screen->Forms(i);
        if (f->IsChildForm() || !f->Showing() || !f->Enabled() || (f->ExStyle() & WS_EX_TRANSPARENT))
            continue;
        if (f->BoundsRect().Contains(screenPos))
            return f;
    }
    return nullptr;
}

TControl* FindDragTarget(TPoint screenPos, bool allowDisabled) {
    TCustomForm* form = FormFromPoint(screenPos);
    if (!form)
        return nullptr;
    return form->DeepControlAtPos(form->ScreenToClient(screenPos), allowDisabled);
}

// Climbs from the control under the point to the nearest one that is windowed, on which the cast
// relies. Null passes through when no form or control is found.
TWinControl* WindowFromPoint(TPoint screenPos) {
    TControl* control = FindDragTarget(screenPos, false);
    while (control && !control->IsWindowed())
        control = control->Parent();
    return static_cast<TWinControl*>(control);
}

TPoint TMouse::CursorPos() const {
    return backend::CurrentBackend().CursorPos();
}

void TMouse::SetCursorPos(TPoint p) const {
    backend::CurrentBackend().SetCursorPos(p);
}

backend::IWindowHost& WindowHostOf(TCustomForm& form) {
    return form;
}

} // namespace vcl
