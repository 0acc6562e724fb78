#pragma once
// The window system under the forms: one native window (or offscreen surface) per form. The form
// keeps a retained backing surface that its controls draw into; the native window only copies it.
// Two backends implement this: GTK 3 on X11 and an offscreen one for tests and display-less runs.

#include "platform/vcl/Controls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace vcl::backend {

// What a window is for the window manager.
enum class TWindowKind {
    Normal,
    // A menu opened from a control: no frame, never placed by the window manager.
    PopupMenu,
    // A tool tip: not managed by the window manager at all, never takes the focus.
    ToolTip,
};

struct TWindowOptions {
    std::string Caption;
    TWindowKind Kind = TWindowKind::Normal;
    // The client area on the virtual screen.
    TRect Bounds;
    bool Decorated = true;
    bool Resizable = true;
    bool StayOnTop = false;
    // Mouse input passes through to the windows below (empty input shape).
    bool ClickThrough = false;
    // A tool window (small utility window): no task-bar entry.
    bool ToolWindow = false;
    // No task-bar entry (tool windows and windows that belong to another window).
    bool SkipTaskBar = false;
    // Not activated by clicks or by a show without activation; an explicit activation still
    // gives it the focus (popups), unless it is click-through.
    bool NoActivate = false;
    // Per-pixel alpha: the presented surface's alpha reaches the screen (Alpha on top of it). Where
    // no compositing manager blends windows, the window shows its picture opaque instead, cut to
    // its pixels that are at least half opaque.
    bool PerPixelAlpha = false;
    // Whole-window opacity, 0..255.
    uint8_t Alpha = 255;
    TSize MinSize;
    TSize MaxSize; // 0: no limit
    // A window this one stays above and is centred over by the window manager (dialogs).
    class INativeWindow* TransientFor = nullptr;
    // Modal for the window manager: its transient parent takes no input while it shows.
    bool Modal = false;
    // Asks the window manager for the dark variant of its frame.
    bool DarkFrame = false;
};

// Minimised, maximised or neither, as the window manager shows the window.
enum class TNativeState { Normal, Minimized, Maximized };

// The edge or corner of a window that a window-manager resize drags.
enum class TWindowEdge { NorthWest, North, NorthEast, West, East, SouthWest, South, SouthEast };

// The form's side: what the native window reports.
class IWindowHost {
public:
    virtual ~IWindowHost() = default;
    // Points in client coordinates of the window.
    virtual void HostMouseButton(TMouseButton button, bool down, bool doubleClick, TShiftState shift,
                                 TPoint p) = 0;
    virtual void HostMouseMove(TShiftState shift, TPoint p) = 0;
    virtual void HostMouseLeave() = 0;
    // delta in units of 120 per notch (positive away from the user).
    virtual void HostMouseWheel(int delta, TShiftState shift, TPoint p) = 0;
    virtual void HostKey(bool down, uint16_t key, TShiftState shift) = 0;
    virtual void HostChar(const std::string& text) = 0;
    // The focused control's text cursor in client coordinates, empty when it has none: the input
    // method places its candidate window there.
    virtual TRect HostTextCursor() { return TRect(); }
    // The client area moved or changed size (screen coordinates).
    virtual void HostBoundsChanged(const TRect& bounds) = 0;
    virtual void HostActivated(bool active) = 0;
    virtual void HostCloseRequest() = 0;
    // The window manager minimised, maximised or restored the window.
    virtual void HostWindowStateChanged(TNativeState state) {}
    // The window manager snapped the window to a side or a corner (tiled), or let it go.
    virtual void HostWindowTiled(bool tiled) {}
    // The shown window came into sight or went out of it (minimised, or on a workspace not shown).
    virtual void HostSeenChanged(bool seen) {}
    // The pixels to show: premultiplied ARGB32, the client's size. Paints what is pending first.
    virtual cairo_surface_t* HostPresentSurface() = 0;
    // The presented picture before any opacity of the whole form (its own alpha only), for a
    // window without a compositing manager; premultiplied ARGB32 like the presented surface.
    virtual cairo_surface_t* HostPictureSurface() { return HostPresentSurface(); }
};

class INativeWindow {
public:
    virtual ~INativeWindow() = default;
    virtual void Show(bool activate) = 0;
    virtual void Hide() = 0;
    // Makes the window system's window now and leaves it hidden: its first Show then has less to
    // ask the window system.
    virtual void Realize() {}
    virtual bool Visible() const = 0;
    virtual void SetBounds(const TRect& bounds) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetAlpha(uint8_t alpha) = 0;
    virtual void SetStayOnTop(bool value) = 0;
    virtual void SetSizeLimits(TSize minSize, TSize maxSize) = 0;
    // A disabled window drops input; an activation it gets is passed on by its form.
    virtual void SetEnabled(bool value) = 0;
    virtual void SetTransientFor(INativeWindow* parent) {}
    virtual void SetModal(bool value) {}
    // Copies this part of the host's surface to the screen.
    virtual void Flush(const TRect& rect) = 0;
    // Sends this part of picture (premultiplied ARGB32, the client's size) to the window at once,
    // outside the window system's paint cycle, which asks for the whole picture; false when this
    // window cannot (the part is then shown through Flush).
    virtual bool PresentPart(cairo_surface_t* picture, const TRect& rect) { return false; }
    // A new opaque picture (premultiplied ARGB32, cleared) that this window shows without copying
    // its pixels, with its pages present when asked; nullptr when the window has none (the host
    // then makes its own).
    virtual cairo_surface_t* CreatePicture(int width, int height, bool present) { return nullptr; }
    // Raises the window and gives it the focus (also a NoActivate window: this is the explicit
    // activation; only click-through windows never take the focus).
    virtual void Activate() = 0;
    virtual void BringToFront() = 0;
    virtual void SetCursor(TCursor cursor) = 0;
    // Starts a window-manager move with the mouse (the title-bar drag); screenPos is where the
    // left button went down.
    virtual void BeginMoveDrag(TPoint screenPos) {}
    // Starts a window-manager resize of an edge or corner with the left button held down.
    virtual void BeginResizeDrag(TWindowEdge edge, TPoint screenPos) {}
    // Minimises, maximises or restores the window; the window manager's answer comes back through
    // HostWindowStateChanged and HostBoundsChanged.
    virtual void SetWindowState(TNativeState state) {}
    // The window manager's frame on or off.
    virtual void SetDecorated(bool value) {}
    virtual void SetDarkFrame(bool value) {}
    // Cuts the window to a rectangle with rounded corners of these radii (0: no cut).
    virtual void SetRoundCorners(int radiusX, int radiusY) {}
    // The window system's id of the window (an X window id), 0 when it has none yet.
    virtual uintptr_t NativeHandle() const { return 0; }
};

struct TMonitorInfo {
    TRect Bounds;
    TRect WorkArea;
    bool Primary = false;
};

class TWindowBackend {
public:
    virtual ~TWindowBackend() = default;
    virtual const char* Name() const = 0;
    virtual std::unique_ptr<INativeWindow> CreateNativeWindow(IWindowHost& host,
                                                              const TWindowOptions& options) = 0;
    // Monitors; the primary first.
    virtual std::vector<TMonitorInfo> Monitors() = 0;
    virtual TPoint CursorPos() = 0;
    virtual void SetCursorPos(TPoint p) = 0;
    virtual bool HasClipboardText() = 0;
    virtual std::string ClipboardText() = 0;
    virtual void SetClipboardText(const std::string& text) = 0;
    // X's primary selection: the text selected last, which a middle click pastes. Kept in the
    // process here (the offscreen stand-in); a backend on a display offers it to every program.
    virtual std::string PrimarySelectionText() { return FPrimarySelection; }
    virtual void SetPrimarySelectionText(const std::string& text) { FPrimarySelection = text; }
    // Whether a compositor runs: only then do translucent pixels of a window reach the screen.
    virtual bool Composited() { return false; }
    // Modal loops: the offscreen backend never blocks (see TOffscreenBackend::ModalScript).
    virtual bool BlockingModalLoops() const { return true; }
    // Called once when a modal loop starts for form (tests script the dialog here).
    virtual void ModalLoopStarted(class TCustomForm& form) {}
    // The pixels of an area of the virtual screen as a new ARGB32 surface of the area's size (the
    // caller destroys it), or nullptr when the screen cannot be read (the capture is then blank).
    virtual cairo_surface_t* CaptureScreen(const TRect& area) { return nullptr; }
    // A plain modal message box (type: the MB_ICON... bits and MB_OK or MB_YESNO of
    // vcl::MessageBox); returns the button that closed it (IDOK, IDYES, IDNO).
    virtual int MessageBox(const std::string& text, const std::string& caption, uint32_t type) = 0;
    // The desktop's alert sound (type: the MB_ICON... bits of vcl::MessageBeep).
    virtual void Beep(uint32_t type) {}
    // The name of the desktop's theme that the window system publishes (XSETTINGS Net/ThemeName,
    // as Xfce and other desktops do); nothing when none does.
    virtual std::optional<std::string> DesktopThemeName() { return std::nullopt; }

private:
    std::string FPrimarySelection;
};

// The published desktop theme's name of the backend in use (nothing without a backend), and the
// one function a backend calls when that name changes or first becomes known (nullptr: none).
std::optional<std::string> PublishedDesktopThemeName();
void SetDesktopThemeNameChanged(std::function<void()> changed);
void DesktopThemeNameChanged();

// Tells that the monitors or their work areas changed (a backend calls it when the window system
// says so); the screen reads them again when it next looks, at a new generation.
void MonitorsChanged();
unsigned MonitorsGeneration();

// The backend in use: chosen at first use (GTK when a display can be opened and
// $QUELLORA_OFFSCREEN is unset, otherwise offscreen), or the one a test installed.
TWindowBackend& CurrentBackend();
// Installs a backend for the process (nullptr: choose again at next use). Only before windows exist.
void SetBackend(std::unique_ptr<TWindowBackend> backend);
bool HasBackend();

} // namespace vcl::backend
