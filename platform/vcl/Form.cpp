/*
 * Runs the life of a form: creation events, its native window, position, showing, modal loops,
 * focus, closing and deferred deletion. A form with FParent behaves as a control inside another
 * form, while one without owns FWindow, which HandleNeeded makes on demand; many methods branch on
 * this first. Setters store their value and pass it on if a window exists, and WindowOptions or
 * HandleNeeded applies the stored values to a later window. Released forms and running dialogs sit
 * in two shared lists of plain pointers, which the destructor cleans. Event handlers mostly run
 * through RunGuarded, so their exceptions do not break a sequence halfway.
 */
#include "platform/vcl/Forms.h"

#include "platform/rtl/MainLoop.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/FormInternals.h"
#include "platform/vcl/HintController.h"
#include "platform/vcl/TitleBarPanel.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

#include <cairo.h>
#include <glib.h>

#include <algorithm>

namespace vcl {

using detail::RunGuarded;

namespace {

// Forms waiting for deletion after Release; a form deleted otherwise leaves the list.
std::vector<TCustomForm*>& PendingReleases() {
    // A function-local static exists from its first use, whatever the order of start-up. The list
    // does not own the forms.
    static std::vector<TCustomForm*> list;
    return list;
}
// Id of the queued GLib source that deletes released forms; 0 means none is queued, as GLib ids
// are above 0.
unsigned ReleaseSource = 0;

const std::vector<std::string> BorderStyleNames{"bsNone",   "bsSingle",     "bsSizeable",
                                                "bsDialog", "bsToolWindow", "bsSizeToolWin"};
const std::vector<std::string> PositionNames{"poDesigned",        "poDefault",        "poDefaultPosOnly",
                                             "poDefaultSizeOnly", "poScreenCenter",   "poDesktopCenter",
                                             "poMainFormCenter",  "poOwnerFormCenter"};
const std::vector<std::string> FormStyleNames{"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"};
const std::vector<std::string> PopupModeNames{"pmNone", "pmAuto", "pmExplicit"};

// Forms inside ShowModal, innermost last. BringToFront relies on that order.
std::vector<TCustomForm*>& ModalStack() {
    static std::vector<TCustomForm*> stack;
    return stack;
}

} // namespace

namespace detail {

// Reports an exception instead of letting it travel on. The destructor needs this, as an exception
// leaving it would end the program. Without an Application the rtl handler takes the report.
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

void DeleteReleasedForms() {
    // A direct call leaves the queued source with no work, so it is removed. When the source
    // itself calls, the id is already 0.
    if (ReleaseSource) {
        g_source_remove(ReleaseSource);
        ReleaseSource = 0;
    }
    // The list is taken out first because the form's destructor erases from PendingReleases, which
    // would upset this loop. A form released meanwhile goes into the fresh list and gets a new
    // source.
    auto list = std::move(PendingReleases());
    // A moved-from vector has no promised content, so it is emptied explicitly.
    PendingReleases().clear();
    for (TCustomForm* form : list)
        Free(form); // the owner's list lets go of it in the destructor
}

} // namespace detail

// ---- TCustomForm ----

const TClassInfo& TCustomForm::ClassInfo() const {
    // Built once, on the first call, and linked to the base class's entry, so the inherited
    // properties are not repeated here.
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

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    // The fields are written directly, not through the setters, so no message, event or window
    // work starts in a half-built form. It stays hidden until shown.
    FVisible = false;
    FWidth = 320;
    FHeight = 240;
    FColor = clBtnFace;
    FControlStyle =
        TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    if (Screen)
        Screen->AddForm(this);
}

// The destroy event fires here while derived parts still exist. FDestroyEventDone keeps the
// destructor from firing it again, and a form that never reached AfterConstruction gets none.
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
        // Inside the destructor this call reaches TCustomForm's own DoDestroy, not an override in
        // a derived class.
        RunGuarded([this] { DoDestroy(); });
    }
    auto& pending = PendingReleases();
    // Leaves both shared lists, so that neither DeleteReleasedForms nor BringToFront meets a dead
    // pointer.
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
    auto& modal = ModalStack();
    modal.erase(std::remove(modal.begin(), modal.end(), this), modal.end());
    detail::ForgetLockedForm(this);
    // A paint still queued would run on a deleted form.
    if (FPaintSource)
        g_source_remove(FPaintSource);
    // Children go before the window and the surfaces they paint into.
    while (!FControls.empty()) {
        TControl* child = FControls.back();
        // Taking the child out of the list first is what lets this loop end.
        RemoveControl(child);
        Free(child);
    }
    // Any focused child has just been deleted, so the pointer must not be read again.
    FActiveControl = nullptr;
    FWindow.reset();
    if (FReleaseTimer)
        rtl::CurrentTimerService().Remove(FReleaseTimer);
    // Gives back this form's reference to the cairo surface.
    if (FBacking)
        cairo_surface_destroy(FBacking);
    if (FPresented)
        cairo_surface_destroy(FPresented);
    if (Screen)
        Screen->RemoveForm(this);
    // Keeps the application from holding a pointer to a deleted main form.
    if (Application && Application->MainForm() == this)
        Application->SetMainForm(nullptr);
}

void TCustomForm::AfterConstruction() {
    TWinControl::AfterConstruction();
    // Set before the event, so a form whose OnCreate throws still counts as created and hears its
    // destroy event.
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

// States other than maximised and minimised map to Normal.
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

// Registers for the parent's removal, so Notification can clear the pointer when the parent is
// freed. Setting a parent also switches to pmExplicit; setting null leaves the mode as it is.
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
    // The window may outlive its popup parent, and CreateParams would otherwise hand out a
    // dangling pointer.
    if (operation == opRemove && component == FPopupParent)
        FPopupParent = nullptr;
}

void TCustomForm::SetParent(TWinControl* value) {
    if (value == FParent)
        return;
    // Drops the native window before the base class attaches the form, so the two modes never
    // overlap.
    if (value && FWindow) {
        // A child form has no window of its own.
        FWindowShown = false;
        FWindow.reset();
    }
    TWinControl::SetParent(value);
    // A form maximised earlier must cover its new parent at once, as no window manager will size
    // it.
    if (FParent && FWindowState == wsMaximized)
        FitToParent();
}

void TCustomForm::FitToParent() {
    if (FParent)
        SetBounds(0, 0, FParent->ClientWidth(), FParent->ClientHeight());
}

// A child form depends on its parent's handle, a top-level one on its own window.
bool TCustomForm::HandleAllocated() const {
    return FParent ? TWinControl::HandleAllocated() : FWindow != nullptr;
}

bool TCustomForm::Showing() const {
    // A child form shows only if its whole chain of parents does. A top-level form also needs its
    // window to be shown, not just the Visible property.
    return FParent ? FVisible && FParent->Showing() : FVisible && FWindowShown;
}

void TCustomForm::SetWindowState(TWindowState value) {
    if (value == FWindowState)
        return;
    const TWindowState old = FWindowState;
    // Saved only when leaving the normal state. Going from normal at 320 x 240 to maximised and
    // then minimised still remembers 320 x 240.
    if (old == wsNormal)
        FRestoredBounds = BoundsRect();
    // Stored before the window is told, so an answer with the same state stops at the comparison
    // in HostWindowStateChanged.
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
        // Without a monitor or work area the form keeps its bounds.
        const TRect area = Monitor() ? Monitor()->WorkareaRect() : TRect();
        if (!area.IsEmpty())
            SetBounds(area.Left, area.Top, area.Width(), area.Height());
    } else if (value == wsNormal && old == wsMaximized && !FRestoredBounds.IsEmpty()) {
        // Brings back the bounds saved on leaving the normal state. A return from minimised does
        // not pass here.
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
    // Same rule as in SetWindowState: bounds of a maximised or minimised form must not replace the
    // saved ones.
    if (FWindowState == wsNormal)
        FRestoredBounds = BoundsRect();
    FWindowState = value;
    if (TCustomTitleBarPanel* bar = ActiveTitleBarPanel())
        bar->Invalidate();
}

void TCustomForm::HostSeenChanged(bool seen) {
    // Only a shown window goes out of sight: a hidden form's controls draw as they always did (the
    // window's unmapping at a hide comes after it).
    if (seen == !FOutOfSight || (!seen && !FWindowShown))
        return;
    SetOutOfSight(!seen);
    // A first show draws the controls that waited for its window itself.
    if (!seen || FDrawingWaits)
        return;
    // Controls that held back their drawing need it now, and then the whole form is presented.
    // Otherwise just the area left dirty is painted, if there is one.
    if (!FWaitingControls.empty()) {
        DrawWaitingControls();
        InvalidateFormRect(Rect(0, 0, FWidth, FHeight));
    } else if (!FDirty.IsEmpty()) {
        SchedulePaint();
    }
}

void TCustomForm::SetOutOfSight(bool value) {
    if (value == FOutOfSight)
        return;
    FOutOfSight = value;
    // A form being destroyed sends no sight event, since its handler could use parts already gone.
    if (OnSightChange && !IsDestroying())
        RunGuarded([this] { OnSightChange(this); });
}

void TCustomForm::HostWindowTiled(bool tiled) {
    if (tiled == FTiled)
        return;
    FTiled = tiled;
    // Window managers announce the tiling before they resize the window.
    if (tiled && FWindowState == wsNormal)
        FRestoredBounds = BoundsRect();
}

void TCustomForm::SetRoundCorners(int radiusX, int radiusY) {
    // Kept for a window made later. Negative radii count as 0: (-5, 8) is stored as (0, 8), and
    // HandleNeeded applies corners only when both are above 0.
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

// Returns the bar only when the custom title bar is enabled, its control is such a panel and it
// sits directly on this form. Callers treat null as having no bar.
TCustomTitleBarPanel* TCustomForm::ActiveTitleBarPanel() const {
    auto* panel =
        FCustomTitleBar.Enabled ? dynamic_cast<TCustomTitleBarPanel*>(FCustomTitleBar.Control) : nullptr;
    return panel && panel->Parent() == this ? panel : nullptr;
}

void TCustomForm::TitleBarChanged() {
    // Native decorations and a custom bar exclude each other, as in WindowOptions. The realign
    // follows because the bar changes the room left for the other controls.
    if (FWindow)
        FWindow->SetDecorated(FBorderStyle != bsNone && !FCustomTitleBar.Enabled);
    Realign();
    Invalidate();
}

void TCustomForm::AdjustClientRect(TRect& rect) const {
    TWinControl::AdjustClientRect(rect);
    // The inset is taken here and not in GetClientRect, so aligned controls stay below the bar
    // while the bar itself can use the full area.
    rect.Top += TCustomTitleBarPanel::TitleBarInset(*this);
}

void TCustomForm::AlignControls(TControl* control, TRect& rect) {
    // The bar takes its place before the base class aligns the other controls.
    if (TCustomTitleBarPanel* bar = ActiveTitleBarPanel())
        bar->PlaceOnForm();
    TWinControl::AlignControls(control, rect);
}

// The opacity reaches the screen in one of three ways: as a window property, inside the presented
// pixels with per-pixel alpha, or through a repaint when the form is a child. Each needs its own
// refresh.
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
    // While AlphaBlend is off the value is just stored and changes nothing on screen.
    if (FWindow && FAlphaBlend)
        FWindow->SetAlpha(WindowAlpha());
    if (FPerPixelAlpha && FAlphaBlend)
        FlushRect(Rect(0, 0, FWidth, FHeight));
    if (FParent && FAlphaBlend)
        Invalidate();
}

// With AlphaBlend on at 128 this gives 128. With per-pixel alpha it gives 255, as applying 128
// twice would leave about 64.
uint8_t TCustomForm::WindowAlpha() const {
    // With per-pixel alpha the opacity is already in the presented pixels.
    return FAlphaBlend && !FPerPixelAlpha ? FAlphaBlendValue : 255;
}

void TCustomForm::SetPerPixelAlpha(bool value) {
    if (value == FPerPixelAlpha)
        return;
    FPerPixelAlpha = value;
    UpdateWindowOptions();
    // FWindow is tested after UpdateWindowOptions, which may have dropped it. WindowAlpha depends
    // on the mode, so a surviving window needs the new value.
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
    // The colour shows up only while TransparentColor is on.
    if (FTransparentColor)
        Invalidate();
}

void TCustomForm::SetText(const std::string& value) {
    TControl::SetText(value);
    if (FWindow)
        FWindow->SetCaption(value);
}

TRect TCustomForm::GetClientRect() const {
    // The framework draws no frame of its own, so the client area is the full size of the form.
    return Rect(0, 0, FWidth, FHeight);
}

// Fills in the caption, bounds, style bits and owning window from the current fields.
// WindowOptions and WindowParentForm both start from it.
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
    switch (FPopupMode) {
    case pmNone:
        // An owner that is no form, such as the application, gives null here.
        params.WndParent = dynamic_cast<TCustomForm*>(Owner());
        break;
    case pmAuto:
        // The active form is read at the moment of the call, so the result can differ from one
        // call to the next.
        params.WndParent = Screen ? Screen->ActiveForm() : nullptr;
        break;
    case pmExplicit:
        // First the set popup parent, then the main form, then the owner if it is a form.
        params.WndParent = FPopupParent                             ? FPopupParent
                           : Application && Application->MainForm() ? Application->MainForm()
                                                                    : dynamic_cast<TCustomForm*>(Owner());
        break;
    }
    // Happens for example with pmAuto when this form is itself the active one.
    if (params.WndParent == this)
        params.WndParent = nullptr;
}

// Climbs from the wanted parent to the form that has a native window. Returns null when there is
// none or the climb ends at this form.
TCustomForm* TCustomForm::WindowParentForm() {
    TCreateParams params;
    CreateParams(params);
    auto* form = dynamic_cast<TCustomForm*>(params.WndParent);
    // Only a top-level window can be a transient parent.
    while (form && form->FParent)
        form = form->FParent->GetParentForm();
    return form == this ? nullptr : form;
}

backend::TWindowOptions TCustomForm::WindowOptions() {
    TCreateParams params;
    CreateParams(params);
    // Kept for later decisions: SetFormVisible and SetFocus look here to see whether the window
    // may take the focus.
    FExStyle = params.ExStyle;
    backend::TWindowOptions o;
    o.Caption = params.Caption;
    o.Kind = FWindowKind;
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
    TMinMaxInfo info;
    // The constraints are the starting values; a handler of WM_GETMINMAXINFO may then change them,
    // so the limits are read back after the message.
    info.MinTrackSize = {FConstraints->MinWidth(), FConstraints->MinHeight()};
    info.MaxTrackSize = {FConstraints->MaxWidth(), FConstraints->MaxHeight()};
    Perform(WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&info));
    o.MinSize = {info.MinTrackSize.X, info.MinTrackSize.Y};
    o.MaxSize = {info.MaxTrackSize.X, info.MaxTrackSize.Y};
    if (auto* parentForm = dynamic_cast<TCustomForm*>(params.WndParent)) {
        // A child form has no native window, so the search goes up to the form that holds one.
        while (parentForm->FParent)
            parentForm = parentForm->FParent->GetParentForm();
        // The window stays without a transient parent if that form has not made its window yet.
        if (parentForm != this)
            o.TransientFor = parentForm->FWindow.get();
    }
    return o;
}

// Makes the native window on first need and does nothing when it exists. State and corners set
// earlier are applied now, because their setters had no window to tell.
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
    // The children come last, as the form's window has to exist before them.
    RealizeChildren();
}

// The next HandleNeeded builds a window from the current fields. A visible window is left as it
// is. Callers must test FWindow again afterwards.
void TCustomForm::UpdateWindowOptions() {
    // Window-manager hints are fixed when the window is made: a change re-creates a hidden window.
    if (FWindow && !FWindow->Visible())
        FWindow.reset();
}

void TCustomForm::ApplyPosition() {
    // Places the form once, before its first show, so hiding and showing again keeps the place the
    // user chose. A child form is placed by its parent.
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
                    // A work area starting at (0, 24) puts the form at (40, 64).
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
        // poOwnerFormCenter falls back to the main form when the owner is no form.
        TCustomForm* over = FPosition == poOwnerFormCenter ? dynamic_cast<TCustomForm*>(Owner()) : nullptr;
        if (!over && Application)
            over = Application->MainForm();
        // A hidden form, or this form itself, gives no useful place to centre on, so the primary
        // monitor is used.
        if (over && over != this && over->Visible())
            area = over->BoundsRect();
        else if (Screen)
            area = Screen->PrimaryMonitor()->BoundsRect();
        break;
    }
    default:
        // Other values, poDesigned among them, keep the bounds the form already has.
        return;
    }
    if (area.IsEmpty())
        return;
    // A 320 x 240 form on a 1920 x 1080 area at the origin lands at (800, 420).
    SetBounds(area.Left + (area.Width() - FWidth) / 2, area.Top + (area.Height() - FHeight) / 2, FWidth,
              FHeight);
}

void TCustomForm::KeepInWorkArea() {
    // Only framed windows (by the window manager or their own title bar): menus, tool tips and
    // popups place themselves, and an overlay may cover a panel.
    if (FParent || !Screen || FWindowKind != backend::TWindowKind::Normal || FBorderStyle == bsNone)
        return;
    const TRect work = Screen->MonitorFromRect(BoundsRect())->WorkareaRect();
    if (work.IsEmpty())
        return;
    // A form the user cannot resize keeps its size even when it is larger than the work area.
    const bool resizable = FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin;
    const int width = resizable ? std::min(FWidth, work.Width()) : FWidth;
    const int height = resizable ? std::min(FHeight, work.Height()) : FHeight;
    // With a work area from 0 to 1024, a 320 wide form at 900 moves to 704. One 1200 wide gives
    // min -176, and the outer max puts it at 0, so the left edge stays reachable.
    const int left = std::max(work.Left, std::min(FLeft, work.Right - width));
    const int top = std::max(work.Top, std::min(FTop, work.Bottom - height));
    if (left != FLeft || top != FTop || width != FWidth || height != FHeight)
        SetBounds(left, top, width, height);
}

void TCustomForm::Show() {
    // SetFormVisible returns early for a form already shown, so the separate BringToFront still
    // raises it.
    SetFormVisible(true, true);
    BringToFront();
}

void TCustomForm::ShowNoActivate() {
    SetFormVisible(true, false);
}

void TCustomForm::Hide() {
    SetFormVisible(false, false);
}

void TCustomForm::SetChildFormVisible(bool visible) {
    if (visible == FVisible)
        return;
    if (visible) {
        // The size is set before the form appears, so it does not show first at its old size.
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

// Shows or hides the form; activate matters only for a top-level form being shown. Both ways the
// flags change first, then the message, then the event, so handlers see the new state.
void TCustomForm::SetFormVisible(bool visible, bool activate) {
    if (FParent) {
        SetChildFormVisible(visible);
        return;
    }
    // Both flags count, because they can differ: a form that had a window and became a child lost
    // FWindowShown while FVisible stayed.
    if (visible == FVisible && visible == FWindowShown)
        return;
    if (visible) {
        // Placed before HandleNeeded, so that a new window is created where it belongs.
        ApplyPosition();
        if (FWindowState == wsNormal)
            KeepInWorkArea();
        // The first show of an opaque window asks for the window before the controls draw: the
        // window manager maps it meanwhile. Its picture is made before that: making it waits for
        // the X server, idle then, not busy mapping the window and drawing the frame around it.
        // A see-through window is painted first, as its shape comes from its picture.
        const bool drawAfterShow = !FWindow && !SeeThrough();
        FDrawingWaits = drawAfterShow;
        try {
            HandleNeeded();
            if (drawAfterShow)
                BackingSurface();
        } catch (...) {
            // If the window cannot be made, the waiting state is undone, or later drawing would be
            // held back for a show that failed.
            FDrawingWaits = false;
            FWaitingControls.clear();
            throw;
        }
        FVisible = true;
        FWindowShown = true;
        Perform(WM_SHOWWINDOW, 1);
        // OnShow may hide the form again, which is why FWindow and FWindowShown are tested once
        // more before the window is shown.
        RunGuarded([this] { DoShow(); });
        if (!drawAfterShow) {
            // Controls that waited while the window was out of sight, before it was hidden.
            if (!FWaitingControls.empty())
                DrawWaitingControls();
            InvalidateFormRect(Rect(0, 0, FWidth, FHeight));
            PaintPending();
        }
        // An explicit show activates, also a window that clicks do not activate; a
        // click-through window never takes the focus.
        if (FWindow && FWindowShown)
            FWindow->Show(activate && !(FExStyle & WS_EX_TRANSPARENT));
        if (drawAfterShow) {
            DrawWaitingControls();
            InvalidateFormRect(Rect(0, 0, FWidth, FHeight));
            PaintPending();
        }
    } else {
        // Cleared before the window is hidden, so HostSeenChanged ignores the unmapping that
        // follows.
        FVisible = false;
        FWindowShown = false;
        // A hidden form counts as in sight, so the next show does not start with drawing
        // suspended.
        SetOutOfSight(false);
        Perform(WM_SHOWWINDOW, 0);
        RunGuarded([this] { DoHide(); });
        if (Application)
            Application->HintController().FormHidden(this);
        if (FWindow)
            FWindow->Hide();
        // The form gives up its active state now if the hide above has not already ended it.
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
    // Without a handler the form may close.
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& action) {
    if (OnClose)
        OnClose(this, action);
}

void TCustomForm::Close() {
    // A dialog just gets its result here. The loop in ShowModal then asks CloseQuery and runs
    // DoClose, so the handlers are not asked twice.
    if (FInModal) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    // The default action, which OnClose can change through the reference.
    TCloseAction action = (Application && Application->MainForm() == this) ? caFree : caHide;
    DoClose(action);
    if (action == caNone)
        return;
    // Closing the main form ends the application, whatever action other than caNone was chosen.
    if (Application && Application->MainForm() == this) {
        Hide();
        Application->Terminate();
        return;
    }
    if (action == caHide || action == caMinimize)
        Hide();
    else if (action == caFree) {
        // Hidden at once; the deletion waits for the main loop.
        Hide();
        Release();
    }
}

// Queues the form for deletion instead of deleting it, so a handler of this form can call it and
// still return into a living object. Further calls do nothing.
void TCustomForm::Release() {
    if (FReleased)
        return;
    FReleased = true;
    PendingReleases().push_back(this);
    // One source serves the whole list, so releasing three forms in a row queues one.
    if (!ReleaseSource)
        ReleaseSource = g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer) -> gboolean {
                // Cleared first, or DeleteReleasedForms would remove the source that is running
                // right now.
                ReleaseSource = 0;
                detail::DeleteReleasedForms();
                return G_SOURCE_REMOVE;
            },
            nullptr, nullptr);
}

// Shows the form and runs a nested main loop until it has a result that its close handlers accept.
// Needs a hidden, enabled, top-level form that is not already modal, else it throws.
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
        // An owner without a native window cannot be a transient parent, so the dialog then has
        // none.
        FWindow->SetTransientFor(owner && owner->FWindow ? owner->FWindow.get() : nullptr);
        FWindow->SetModal(true);
    }
    // The other windows refuse input while the dialog runs.
    std::vector<TCustomForm*> disabled;
    if (Screen)
        for (int i = 0; i < Screen->FormCount(); ++i) {
            TCustomForm* f = Screen->Forms(i);
            // Only windows enabled now are noted. With a dialog over another dialog, those the
            // first one disabled stay out of the second one's list and are not enabled too early.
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
    // Undoes the modal state on both ways out, after a normal end and after an exception.
    auto restore = [&] {
        FInModal = false;
        auto& modal = ModalStack();
        // Removed by value, not popped, so the right entry goes even if it is not the last.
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
        for (;;) {
            if (FModalResult == mrNone) {
                // Once the application is ending, the dialog is cancelled so that the outer loops
                // can end too.
                if (Application && Application->Terminated())
                    FModalResult = mrCancel;
                else if (be.BlockingModalLoops()) {
                    rtl::WatchMainThreadQueue();
                    // Queued main-thread work is served before the wait, which may block until an
                    // event arrives.
                    rtl::ServeMainThreadQueue();
                    g_main_context_iteration(nullptr, TRUE);
                } else {
                    // Offscreen: never wait for input that cannot come.
                    rtl::ServeMainThreadQueue();
                    if (!g_main_context_iteration(nullptr, FALSE) && FModalResult == mrNone) {
                        // The first idle pass sets mrCancel. If the close handlers refuse, the
                        // result returns to mrNone, and the next idle pass leaves the loop.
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
            // OnClose may change it: caNone keeps the dialog running, the others end the loop.
            TCloseAction action = caHide;
            DoClose(action);
            if (action == caNone) {
                FModalResult = mrNone;
                continue;
            }
            // The deletion waits for the main loop, so the clean-up below and the returned result
            // still use a living form.
            if (action == caFree)
                Release();
            break;
        }
        // Leaving the loop without a result, as after giving up, counts as a cancel.
        if (FModalResult == mrNone)
            FModalResult = mrCancel;
    } catch (...) {
        restore();
        Hide();
        throw;
    }
    // The other windows take input again before the dialog goes, so that the window manager can
    // hand the focus back to the parent.
    restore();
    Hide();
    return FModalResult;
}

void TCustomForm::SetActiveControl(TWinControl* control) {
    // The strict public way in: the control must be inside this form and able to take the focus.
    // Null passes and clears the focus.
    if (control && (!ContainsControl(control) || !control->CanFocus()))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    SetFocusedControl(control);
}

void TCustomForm::SetFocusedControl(TWinControl* control) {
    // The form itself is not stored as its own focused control; no control means the same.
    if (control == this)
        control = nullptr;
    if (control == FActiveControl)
        return;
    TWinControl* old = FActiveControl;
    // Changed before the messages go out, so handlers see the new control and a repeated request
    // for it stops above.
    FActiveControl = control;
    RunGuarded([&] {
        if (old) {
            old->Perform(CM_EXIT);
            // The exit handler may move the focus elsewhere. The nested call has then done its own
            // work, and this one must not send messages for a control that lost its turn.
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
    // A hidden or click-through window is not activated.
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
    // Before Screen exists or after it is gone there is no monitor, and callers must handle null.
    if (!Screen)
        return nullptr;
    return Screen->MonitorFromRect(BoundsRect());
}

// The base class applies the bounds and sends the messages; this part then checks whether the move
// was accepted, renews the drawing surface and tells the window.
void TCustomForm::SetBounds(int left, int top, int width, int height) {
    if (FParent) {
        TWinControl::SetBounds(left, top, width, height);
        return;
    }
    const TRect old = BoundsRect();
    // Dispatch sets it when WM_MOVE gets that far. If a form at (100, 100) swallows the message,
    // SetBounds(150, 100, 400, 300) ends at (100, 100) with the new size.
    FMoveAccepted = false;
    TWinControl::SetBounds(left, top, width, height);
    if ((old.Left != FLeft || old.Top != FTop) && !FMoveAccepted && !IsReading()) {
        // The move was refused (WM_MOVE not handled to its end): the form stays where it was.
        FLeft = old.Left;
        FTop = old.Top;
    }
    // Also reached after a refused move without a resize: nothing changed, so the surface and the
    // window stay untouched.
    if (BoundsRect() == old)
        return;
    if (old.Width() != FWidth || old.Height() != FHeight) {
        // The surface has the old size, so it is dropped and the whole form repainted. A mere move
        // keeps it.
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
        // A derived form that handles WM_MOVE without passing it on never reaches this line, and
        // SetBounds takes that as a refusal.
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
        // Tab goes forward and Shift+Tab back. With Ctrl or Alt held the key goes on to the base
        // class.
        if (key == VK_TAB && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
            SelectNext(FActiveControl, !shift.Contains(ssShift), true);
            message.Result = 1;
            return;
        }
        if (key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN) {
            // Without a focused control the result is left alone, so the key does not count as
            // handled.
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
        // The low four bits are masked off because they can carry extra data beside the command.
        if ((message.WParam & 0xFFF0) == SC_RESTORE) {
            // A minimised window comes back; a maximised one returns to its normal state.
            if (FWindowState != wsNormal)
                SetWindowState(wsNormal);
            // A hidden form comes back without taking the focus.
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

const std::vector<TCustomForm*>& ModalForms() {
    // This is the live list, not a copy, so it changes as dialogs open, close or are deleted.
    return ModalStack();
}

// ---- TForm ----

TForm::TForm(TComponent* owner) : TCustomForm(owner) {}

const TClassInfo& TForm::ClassInfo() const {
    // Adds no properties; those of TCustomForm come through the base entry.
    static const TClassInfo info{"TForm", &TCustomForm::ClassInfo(), {}};
    return info;
}

backend::IWindowHost& WindowHostOf(TCustomForm& form) {
    // Converts the form to the interface through which the backend talks to it, without exposing
    // the form class.
    return form;
}

} // namespace vcl
