#pragma once
// Forms, the application object and the screen. A form is a top-level TWinControl with one native
// window (created when first shown) and a retained backing surface that its controls paint into;
// the backend copies that surface to the screen. Input from the window is routed to the controls
// by hit testing, capture, focus and key preview.

#include "platform/vcl/Controls.h"
#include "platform/vcl/TitleBar.h"
#include "platform/vcl/backend/WindowBackend.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace vcl {

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using enum TFormBorderStyle;
enum class TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using enum TBorderIcon;
using TBorderIcons = TSet<TBorderIcon>;
enum class TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
using enum TPosition;
enum class TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
using enum TFormStyle;
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
using enum TWindowState;
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using enum TCloseAction;
// Which window a form's window belongs to: none (its owner form's, when it has one), the active
// form's at show time, or PopupParent (the main form when none is set).
enum class TPopupMode { pmNone, pmAuto, pmExplicit };
using enum TPopupMode;

using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
                       mrNo = 7, mrClose = 8, mrHelp = 9, mrTryAgain = 10, mrContinue = 11, mrAll = 12,
                       mrNoToAll = 13, mrYesToAll = 14;

// Extended window styles a form's CreateParams may add.
constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
constexpr uint32_t WS_EX_TRANSPARENT = 0x00000020;
constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080;
constexpr uint32_t WS_EX_LAYERED = 0x00080000;
constexpr uint32_t WS_EX_NOACTIVATE = 0x08000000;
// Window styles: the caption bits and the sizing frame.
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;

struct TCreateParams {
    std::string Caption;
    uint32_t Style = 0;
    uint32_t ExStyle = 0;
    TRect Bounds;
    // The window this one belongs to (nullptr: none).
    TWinControl* WndParent = nullptr;
};

struct TMinMaxInfo {
    TPoint MinTrackSize;
    TPoint MaxTrackSize;
};

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;

class TMonitor;
class TScreen;
class THintController;
class TCustomTitleBarPanel;

class TCustomForm : public TWinControl, private backend::IWindowHost {
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;
    void BeforeDestruction() override;
    const TClassInfo& ClassInfo() const override;
    void AfterConstruction() override;
    TCustomForm* AsForm() const override { return const_cast<TCustomForm*>(this); }

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons value) { FBorderIcons = value; }
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition value) { FPosition = value; }
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle value);
    TWindowState WindowState() const { return FWindowState; }
    // Minimises, maximises or restores the window (a form without one takes the state, and a
    // maximised one the work area, when it is shown).
    void SetWindowState(TWindowState value);
    // The bounds of the normal state, kept while the form is maximised or minimised.
    TRect RestoredBounds() const {
        return FWindowState == wsNormal && !FTiled ? BoundsRect() : FRestoredBounds;
    }
    // Snapped to a side or a corner of the screen by the window manager.
    bool Tiled() const { return FTiled; }
    bool AlphaBlend() const { return FAlphaBlend; }
    void SetAlphaBlend(bool value);
    uint8_t AlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(uint8_t value);
    bool TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(bool value);
    TColor TransparentColorValue() const { return FTransparentColorValue; }
    void SetTransparentColorValue(TColor value);
    // The background is transparent instead of the form's colour, and the alpha of what is painted
    // reaches the screen, times AlphaBlendValue while AlphaBlend is on. No colour is keyed out.
    bool PerPixelAlpha() const { return FPerPixelAlpha; }
    void SetPerPixelAlpha(bool value);
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool value) { FKeyPreview = value; }
    TPopupMode PopupMode() const { return FPopupMode; }
    void SetPopupMode(TPopupMode value);
    TCustomForm* PopupParent() const { return FPopupParent; }
    void SetPopupParent(TCustomForm* value);
    // The colours of the title bar that the form draws itself.
    TTitleBar& CustomTitleBar() { return FCustomTitleBar; }
    const TTitleBar& CustomTitleBar() const { return FCustomTitleBar; }
    // Applies changed CustomTitleBar settings: the window manager's frame (none while the form
    // draws its own title bar), the title-bar control's place and the alignment below it.
    void TitleBarChanged();
    // What the window is for the window manager; set before the window is made.
    backend::TWindowKind WindowKind() const { return FWindowKind; }
    void SetWindowKind(backend::TWindowKind value) { FWindowKind = value; }
    // The dark variant of the window manager's frame.
    bool DarkFrame() const { return FDarkFrame; }
    void SetDarkFrame(bool value);
    // Cuts the window to a rounded rectangle (radii 0: the whole rectangle again), as a window
    // region of the platform would.
    void SetRoundCorners(int radiusX, int radiusY);
    TSize RoundCorners() const { return FRoundCorners; }
    void SetText(const std::string& value) override;
    // The client area on the virtual screen (a child form: in its parent's client area). A move
    // that the form's WM_MOVE handling refuses does not take place.
    void SetBounds(int left, int top, int width, int height) override;
    // A form with a parent is a child form: no native window, drawn in its parent's surface and
    // reached through its hit testing. Maximised, it covers the parent's client area.
    void SetParent(TWinControl* value) override;
    bool IsChildForm() const { return FParent != nullptr; }
    bool IsOpaqueWindow() const override { return !(FParent && FAlphaBlend); }

    // Visibility of the window. Show activates it unless its styles forbid it.
    void Show();
    // Shows the window without giving it the focus.
    void ShowNoActivate();
    void Hide();
    // Runs the close protocol: OnCloseQuery, then OnClose with the action (hide; free for
    // caFree, deferred until the current handler returned; the main form ends the application).
    void Close();
    virtual bool CloseQuery();
    // Deletes the form once the current event handler has returned.
    void Release();
    // Shows the form modally on a nested loop until ModalResult is set; returns it.
    virtual TModalResult ShowModal();
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }
    bool Modal() const { return FInModal; }

    // Focus inside the form.
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* control);
    void SetFocusedControl(TWinControl* control);
    void FocusControl(TWinControl* control) { SetActiveControl(control); }
    bool Active() const { return FActive; }
    // Activates the window (gives it the input focus).
    void SetFocus() override;
    void BringToFront();
    bool Showing() const override;
    TMonitor* Monitor() const;

    // A counted freeze of drawing: while locked, nothing reaches the screen; the last unlock
    // shows what was painted meanwhile.
    void LockDrawing();
    void UnlockDrawing();
    bool DrawingLocked() const { return FDrawLock > 0; }

    // Painting into the backing surface (see Controls.h for the control canvases).
    // The form's own canvas: its whole client area (clipped to the repainted part in OnPaint).
    TCanvas& Canvas();
    cairo_surface_t* BackingSurface();
    // The picture a control draws into over area (form coordinates); see FormPainting.cpp.
    cairo_surface_t* ControlDrawingSurface(const TRect& area);
    void InvalidateFormRect(const TRect& rect);
    // Paints what was invalidated and hands it to the window.
    void PaintPending();
    bool Painting() const { return FPainting; }
    TRect PaintClip() const { return FPaintClip; }
    TRect VisibleRectOf(const TControl* control) const;
    void ControlDrew(TControl* control);
    // The colour of a pixel of the presented picture (alpha in the top byte: $AABBGGRR), for tests.
    uint32_t PresentedPixel(int x, int y);
    // Whether the form keeps its picture now (it is let go while nothing draws), for tests.
    bool HoldsPicture() const { return FBacking != nullptr; }
    // While the window is made for an opaque form's first show, the controls' drawing waits: the
    // window is asked for first, and the window manager maps it while they draw. A control that
    // would draw then calls WaitToDraw instead; once the window is asked for, each waiting control
    // draws (TControl::DrawAfterWait) in the order of its last call, before the first paint and
    // before Show returns.
    // Drawing also waits while the shown window is out of sight (HostSeenChanged): what nobody
    // sees is drawn once the window comes into sight again.
    bool DrawingWaits() const { return FDrawingWaits || FOutOfSight; }
    // Whether the shown window is out of sight: minimised, or on another workspace.
    bool OutOfSight() const { return FOutOfSight; }
    void WaitToDraw(TControl* control);
    // Whether the control waits to draw, and has not drawn yet.
    bool WaitsToDraw(const TControl* control) const;

    // Input as the window reports it (also used by tests through the offscreen backend).
    bool DoKeyDown(uint16_t& key, TShiftState shift);
    bool DoKeyUp(uint16_t& key, TShiftState shift);
    bool DoKeyPress(std::string& key);

    backend::INativeWindow* NativeWindow() const { return FWindow.get(); }
    bool HandleAllocated() const override;
    // Creates the native window, then realizes the visible controls on it.
    void HandleNeeded() override;
    // The extended styles in effect (after CreateParams).
    uint32_t ExStyle() const { return FExStyle; }

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnPaint;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    // The window went out of sight or came into sight again (OutOfSight), also by a hide. Coming
    // into sight, it runs before the controls that waited draw.
    TNotifyEvent OnSightChange;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // Bookkeeping of the control tree (called by controls).
    void ControlRemoved(TControl* control);
    void ControlDestroying(TControl* control) { ControlRemoved(control); }

protected:
    virtual void CreateParams(TCreateParams& params);
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);
    virtual void Activate();
    virtual void Deactivate();
    // Paints the form's own surface (background, then OnPaint).
    virtual void Paint();
    // A child form paints its background (alpha-blended when AlphaBlend is on), then OnPaint.
    void PaintWindow() override;
    void Dispatch(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;
    TRect GetClientRect() const override;
    void Resize() override;
    void Loaded() override;
    // The controls align below the custom title bar, which stays across the top edge.
    void AdjustClientRect(TRect& rect) const override;
    void AlignControls(TControl* control, TRect& rect) override;

private:
    // backend::IWindowHost
    void HostMouseButton(TMouseButton button, bool down, bool doubleClick, TShiftState shift,
                         TPoint p) override;
    void HostMouseMove(TShiftState shift, TPoint p) override;
    void HostMouseLeave() override;
    void HostMouseWheel(int delta, TShiftState shift, TPoint p) override;
    void HostKey(bool down, uint16_t key, TShiftState shift) override;
    void HostChar(const std::string& text) override;
    TRect HostTextCursor() override;
    void HostBoundsChanged(const TRect& bounds) override;
    void HostActivated(bool active) override;
    void HostCloseRequest() override;
    void HostWindowStateChanged(backend::TNativeState state) override;
    void HostWindowTiled(bool tiled) override;
    void HostSeenChanged(bool seen) override;
    cairo_surface_t* HostPresentSurface() override;
    cairo_surface_t* HostPictureSurface() override;

    friend class TApplication;
    friend class backend::TWindowBackend;
    friend backend::IWindowHost& WindowHostOf(TCustomForm& form);

    void SetFormVisible(bool visible, bool activate);
    void SetChildFormVisible(bool visible);
    void FitToParent();
    // The form whose window this one's belongs to (transient parent), or nullptr.
    TCustomForm* WindowParentForm();
    void ApplyPosition();
    // Moves (and shrinks, when it can be resized) a window about to show into its monitor's work
    // area, off the panels.
    void KeepInWorkArea();
    void UpdateWindowOptions();
    void SchedulePaint();
    void SetOutOfSight(bool value);
    // The window picture is let go afterMs after the last drawing (see FormPainting.cpp).
    void RestartPictureRelease(uint32_t afterMs = IdlePictureMs);
    void ReleaseIdlePicture();
    void FlushRect(const TRect& rect);
    // A stale picture's part that was painted; the picture is made whole when they grow many.
    void AddValidPart(const TRect& part);
    // The stale picture is to be painted whole.
    void MakePictureWhole();
    // The opacity the window applies on top of the presented pixels.
    uint8_t WindowAlpha() const;
    // Per-pixel alpha or a key colour: the window's shape and alpha are made from its picture.
    bool SeeThrough() const { return FPerPixelAlpha || FTransparentColor; }
    void PaintControls(TWinControl* parent, TPoint origin);
    void DrawWaitingControls();
    void UpdateHover(TControl* target);
    TControl* MouseTarget(TPoint p, TPoint& local);
    backend::TWindowOptions WindowOptions();
    // The custom title bar's panel while the bar is enabled, or nullptr.
    TCustomTitleBarPanel* ActiveTitleBarPanel() const;

    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TPosition FPosition = poDefaultPosOnly;
    TFormStyle FFormStyle = fsNormal;
    TWindowState FWindowState = wsNormal;
    TRect FRestoredBounds;
    bool FTiled = false;
    TSize FRoundCorners;
    bool FDarkFrame = false;
    backend::TWindowKind FWindowKind = backend::TWindowKind::Normal;
    bool FAlphaBlend = false;
    uint8_t FAlphaBlendValue = 255;
    bool FTransparentColor = false;
    TColor FTransparentColorValue = 0;
    bool FPerPixelAlpha = false;
    bool FKeyPreview = false;
    TPopupMode FPopupMode = pmNone;
    TCustomForm* FPopupParent = nullptr;
    TTitleBar FCustomTitleBar;
    TModalResult FModalResult = mrNone;
    bool FInModal = false;
    TWinControl* FActiveControl = nullptr;
    bool FActive = false;
    bool FWindowShown = false;
    bool FPositioned = false;
    bool FCreated = false;
    bool FDestroyEventDone = false;
    uint32_t FExStyle = 0;
    std::unique_ptr<backend::INativeWindow> FWindow;
    std::unique_ptr<TCanvas> FCanvas;
    cairo_surface_t* FBacking = nullptr;
    // A picture made for a control's drawing holds only the parts painted since (FValidParts); the
    // window shows the rest from before.
    bool FPictureStale = false;
    std::vector<TRect> FValidParts;
    // The window took no part at once (PresentPart) since the picture was last let go.
    bool FPartsRefused = false;
    cairo_surface_t* FPresented = nullptr;
    TRect FDirty;
    TRect FPaintClip;
    bool FPainting = false;
    unsigned FPaintSource = 0;
    uint64_t FReleaseTimer = 0;
    bool FReleased = false;
    int FDrawLock = 0;
    bool FDrawingWaits = false;
    // The waiting controls draw their own pictures; the window's is painted whole after them.
    bool FDrawingAfterWait = false;
    std::vector<TControl*> FWaitingControls;
    bool FOutOfSight = false;
    // Bounds arriving from the window manager: the window is already there.
    int FNativeBoundsDepth = 0;
    bool FMoveAccepted = false;
};

// The side of a form that its native window reports to (what a backend calls).
backend::IWindowHost& WindowHostOf(TCustomForm& form);

// Freezes drawing of form's window (nullptr: unfreezes the frozen one), as the platform call does:
// one window at a time.
bool LockWindowUpdate(TCustomForm* form);

// The modal forms running now, innermost last.
const std::vector<TCustomForm*>& ModalForms();

class TForm : public TCustomForm {
public:
    explicit TForm(TComponent* owner);
    const TClassInfo& ClassInfo() const override;
};

// The application object: owner of the forms, the main loop, the handler of escaped exceptions.
// One per program, made by the program's start-up (vcl::Application points at it while it lives).
class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* owner = nullptr);
    ~TApplication() override;

    void Initialize() {}
    // Creates a form owned by the application; the first one becomes the main form.
    template <class T> T* CreateForm() {
        T* form = Create<T>(this);
        if (!FMainForm)
            FMainForm = form;
        return form;
    }
    TCustomForm* MainForm() const { return FMainForm; }
    void SetMainForm(TCustomForm* form) { FMainForm = form; }
    // Shows the main form and runs the main loop until Terminate; after Terminate it does neither.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Dispatches what is pending (timers, window events, queued thread calls, repaints).
    void ProcessMessages();
    // Shows an exception that escaped an event handler: OnException when assigned, otherwise the
    // message on the standard error output. EAbort is silent.
    void HandleException(std::exception_ptr error);
    std::function<void(TObject* sender, std::exception_ptr error)> OnException;
    // The standard display of an exception (its message on the standard error output), whatever
    // OnException holds.
    void ShowException(std::exception_ptr error);
    std::string Title;
    bool ShowMainForm = true;

    // The form the user works with (the active one), or nullptr.
    TCustomForm* ActiveForm() const;

    // Hover hints (HintController.h): the waits in milliseconds and the master switch.
    int HintPause = 500;
    int HintHidePause = 2500;
    int HintShortPause = 50;
    bool ShowHint = true;
    THintController& HintController() const { return *FHintController; }
    void CancelHint();

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TCustomForm* FMainForm = nullptr;
    bool FTerminated = false;
    std::unique_ptr<TScreen> FScreen;
    TOwned<THintController> FHintController;
};

extern TApplication* Application;

class TMonitor {
public:
    TRect BoundsRect() const { return FInfo.Bounds; }
    TRect WorkareaRect() const { return FInfo.WorkArea; }
    int MonitorNum() const { return FNum; }
    bool Primary() const { return FInfo.Primary; }
    int Left() const { return FInfo.Bounds.Left; }
    int Top() const { return FInfo.Bounds.Top; }
    int Width() const { return FInfo.Bounds.Width(); }
    int Height() const { return FInfo.Bounds.Height(); }

private:
    friend class TScreen;
    backend::TMonitorInfo FInfo;
    int FNum = 0;
};

// The screen: monitors, the forms front to back, the active form, the cursor.
class TScreen {
public:
    TScreen();
    ~TScreen();

    int MonitorCount();
    TMonitor* Monitors(int index);
    TMonitor* PrimaryMonitor();
    TMonitor* MonitorFromPoint(TPoint p);
    TMonitor* MonitorFromRect(const TRect& r);
    // The union of all monitors.
    TRect DesktopRect();
    // The primary monitor's work area.
    TRect WorkAreaRect();
    int Width() { return PrimaryMonitor()->Width(); }
    int Height() { return PrimaryMonitor()->Height(); }

    // The names of the fonts the programs can ask for, sorted.
    static const std::vector<std::string>& Fonts();

    int FormCount() const { return static_cast<int>(FForms.size()); }
    TCustomForm* Forms(int index) const { return FForms.at(static_cast<size_t>(index)); }
    TCustomForm* ActiveForm() const { return FActiveForm; }
    TWinControl* ActiveControl() const;
    TPoint CursorPos() const;
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value) { FCursor = value; }
    // Re-reads the monitors. The screen also does so by itself when the backend tells of a change.
    void UpdateMonitors();

private:
    friend class TCustomForm;
    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);
    void FormActivated(TCustomForm* form, bool active);

    std::vector<std::unique_ptr<TMonitor>> FMonitors;
    unsigned FMonitorsGeneration = 0;
    std::vector<TCustomForm*> FForms;
    TCustomForm* FActiveForm = nullptr;
    TCursor FCursor = crDefault;
};

extern TScreen* Screen;

// The form under a screen point (skipping hidden, disabled and click-through windows), or nullptr.
TCustomForm* FormFromPoint(TPoint screenPos);
// The windowed control of the program at a screen point: the deepest visible, enabled TWinControl
// there that does not hand the mouse through (HTTRANSPARENT), in the form FormFromPoint finds;
// nullptr when no form of the program lies there.
TWinControl* WindowFromPoint(TPoint screenPos);

} // namespace vcl
