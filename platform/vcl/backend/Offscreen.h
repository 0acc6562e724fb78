#pragma once
// The offscreen backend: windows are records over the forms' backing surfaces on a fake screen.
// It stacks, activates and routes synthetic input like a window manager would, so forms, controls,
// painting and input can be tested without a display. Modal loops never block: a test scripts
// the dialog in ModalScript, and a loop with nothing left to do ends with mrCancel.

#include "platform/vcl/backend/WindowBackend.h"

#include <functional>
#include <mutex>
#include <optional>

namespace vcl::backend {

class TOffscreenWindow;

class TOffscreenBackend final : public TWindowBackend {
public:
    TOffscreenBackend();
    ~TOffscreenBackend() override;

    const char* Name() const override { return "offscreen"; }
    std::unique_ptr<INativeWindow> CreateNativeWindow(IWindowHost& host,
                                                      const TWindowOptions& options) override;
    std::vector<TMonitorInfo> Monitors() override { return FMonitors; }
    TPoint CursorPos() override { return FCursor; }
    void SetCursorPos(TPoint p) override { FCursor = p; }
    bool HasClipboardText() override { return FHasClipboard; }
    std::string ClipboardText() override { return FClipboard; }
    void SetClipboardText(const std::string& text) override {
        FClipboard = text;
        FHasClipboard = true;
    }
    // Records the alert sounds asked for (their types), for tests.
    void Beep(uint32_t type) override { Beeps.push_back(type); }
    std::vector<uint32_t> Beeps;
    // The fake screen has a compositor when a test says so.
    bool Composited() override { return CompositedScreen; }
    bool CompositedScreen = false;
    // Whether the windows take parts of their pictures at once (PresentPart), as the X windows
    // do; by default they take none, as a window system that cannot.
    bool WindowsTakeParts = false;
    bool BlockingModalLoops() const override { return false; }
    void ModalLoopStarted(TCustomForm& form) override {
        if (ModalScript)
            ModalScript(form);
    }
    cairo_surface_t* CaptureScreen(const TRect& area) override;
    // Never blocks: the box is recorded (any thread may show one) and MessageBoxScript, when set,
    // is called with it, as if the user had read it and pressed OK.
    int MessageBox(const std::string& text, const std::string& caption, uint32_t type) override;
    // The button every box is answered with (a box without it is answered with OK).
    int MessageBoxAnswer = 1;

    // The fake screen: monitors, the primary first.
    void SetMonitors(std::vector<TMonitorInfo> monitors) {
        FMonitors = std::move(monitors);
        MonitorsChanged();
    }
    std::function<void(TCustomForm&)> ModalScript;

    // What the fake screen shows: a picture whose top-left pixel lies at origin on the virtual
    // screen (the backend keeps a reference). Without one, or outside it, captures are blank.
    void SetScreenImage(cairo_surface_t* image, TPoint origin = {});

    struct TMessageBoxRecord {
        std::string Text;
        std::string Caption;
        uint32_t Type = 0;
    };
    // The message boxes shown so far, oldest first; TakeMessageBoxes also forgets them.
    std::vector<TMessageBoxRecord> MessageBoxes() const;
    std::vector<TMessageBoxRecord> TakeMessageBoxes();
    std::function<void(const TMessageBoxRecord&)> MessageBoxScript;

    // Windows front to back (visible and hidden).
    const std::vector<TOffscreenWindow*>& Windows() const { return FWindows; }
    TOffscreenWindow* ActiveWindow() const { return FActive; }
    // The visible window at a screen point that takes mouse input (click-through skipped).
    TOffscreenWindow* WindowAt(TPoint screen) const;

    // Synthetic input at screen points, delivered as a window manager would: to the window under
    // the point (or the one holding the implicit grab while a button is down). A press
    // activates the window unless it refuses activation. While a window-manager move or resize
    // runs (BeginMoveDrag, BeginResizeDrag), the moves drag the window and the release ends it;
    // the window hears of neither, only of its new bounds.
    void MouseMove(TPoint screen, TShiftState shift = {});
    void MouseDown(TPoint screen, TMouseButton button = mbLeft, TShiftState shift = {},
                   bool doubleClick = false);
    void MouseUp(TPoint screen, TMouseButton button = mbLeft, TShiftState shift = {});
    void Click(TPoint screen, TMouseButton button = mbLeft);
    void Wheel(TPoint screen, int delta, TShiftState shift = {});
    // Keys go to the active window.
    void KeyDown(uint16_t key, TShiftState shift = {});
    void KeyUp(uint16_t key, TShiftState shift = {});
    void Char(const std::string& text);
    void PressKey(uint16_t key, TShiftState shift = {});
    // The window manager's close button.
    void RequestClose(TOffscreenWindow* window);
    // The window manager moves or resizes a window (the user dragged it): the window is there,
    // then its form hears of it.
    void MoveWindow(TOffscreenWindow* window, const TRect& bounds);
    // Whether a window-manager move or resize is running.
    bool Dragging() const { return FDrag.has_value(); }

private:
    friend class TOffscreenWindow;
    void Activate(TOffscreenWindow* window);
    void Raise(TOffscreenWindow* window);
    void Removed(TOffscreenWindow* window);
    void Hidden(TOffscreenWindow* window);
    void Deliver(TOffscreenWindow* window, TPoint screen,
                 const std::function<void(IWindowHost&, TPoint)>& call);
    void StartDrag(TOffscreenWindow* window, std::optional<TWindowEdge> edge, TPoint screen);
    void DragTo(TPoint screen);
    // The work area of the monitor that holds most of a rectangle.
    TRect WorkAreaFor(const TRect& bounds) const;

    struct TDrag {
        TOffscreenWindow* Window = nullptr;
        std::optional<TWindowEdge> Edge; // none: a move
        TPoint Start;
        TRect StartBounds;
    };

    std::vector<TMonitorInfo> FMonitors;
    std::vector<TOffscreenWindow*> FWindows;
    TOffscreenWindow* FActive = nullptr;
    TOffscreenWindow* FHover = nullptr;
    TOffscreenWindow* FGrab = nullptr;
    bool FLeftDown = false;
    std::optional<TDrag> FDrag;
    TPoint FCursor;
    std::string FClipboard;
    bool FHasClipboard = false;
    cairo_surface_t* FScreenImage = nullptr;
    TPoint FScreenOrigin;
    mutable std::mutex FMessageLock;
    std::vector<TMessageBoxRecord> FMessageBoxes;
};

class TOffscreenWindow final : public INativeWindow {
public:
    TOffscreenWindow(TOffscreenBackend& backend, IWindowHost& host, const TWindowOptions& options);
    ~TOffscreenWindow() override;

    void Show(bool activate) override;
    void Hide() override;
    bool Visible() const override { return FVisible; }
    void SetBounds(const TRect& bounds) override { FOptions.Bounds = bounds; }
    void SetCaption(const std::string& caption) override { FOptions.Caption = caption; }
    void SetAlpha(uint8_t alpha) override { FOptions.Alpha = alpha; }
    void SetStayOnTop(bool value) override;
    void SetSizeLimits(TSize minSize, TSize maxSize) override {
        FOptions.MinSize = minSize;
        FOptions.MaxSize = maxSize;
    }
    void SetEnabled(bool value) override { FEnabled = value; }
    void SetTransientFor(INativeWindow* parent) override {
        FOptions.TransientFor = parent;
        if (FVisible)
            FBackend.Raise(this);
    }
    void SetModal(bool value) override { FOptions.Modal = value; }
    void Flush(const TRect& rect) override { ++FFlushCount; }
    bool PresentPart(cairo_surface_t* picture, const TRect& rect) override;
    void Activate() override;
    void BringToFront() override;
    void SetCursor(TCursor cursor) override { FCursor = cursor; }
    void BeginMoveDrag(TPoint screenPos) override;
    void BeginResizeDrag(TWindowEdge edge, TPoint screenPos) override;
    // Maximising fills the monitor's work area, restoring puts the bounds from before back,
    // minimising hides the window until it is restored.
    void SetWindowState(TNativeState state) override;
    void SetDecorated(bool value) override { FOptions.Decorated = value; }
    void SetDarkFrame(bool value) override { FOptions.DarkFrame = value; }

    const TWindowOptions& Options() const { return FOptions; }
    TNativeState State() const { return FState; }
    IWindowHost& Host() const { return FHost; }
    bool Enabled() const { return FEnabled; }
    int FlushCount() const { return FFlushCount; }
    // The parts the window took at once, in order.
    const std::vector<TRect>& PresentedParts() const { return FPresentedParts; }
    TCursor CurrentCursor() const { return FCursor; }

private:
    friend class TOffscreenBackend;
    // New bounds from the window manager, reported to the host.
    void MovedTo(const TRect& bounds);

    TOffscreenBackend& FBackend;
    IWindowHost& FHost;
    TWindowOptions FOptions;
    TNativeState FState = TNativeState::Normal;
    TRect FNormalBounds;
    // Hidden by minimising (shown again by restoring).
    bool FIconified = false;
    bool FVisible = false;
    bool FEnabled = true;
    int FFlushCount = 0;
    std::vector<TRect> FPresentedParts;
    TCursor FCursor = crDefault;
};

// The offscreen backend in use, or nullptr when another one runs.
TOffscreenBackend* OffscreenBackend();

} // namespace vcl::backend
