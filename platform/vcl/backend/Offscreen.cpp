/*
 * Simulates a window system in memory: injected pointer and keyboard input is routed to window
 * hosts, and the window manager's share of stacking, activation and dragging is played here too.
 * An input call picks its target by drag, grab, hit test or active window and then calls the host,
 * with pointer positions made relative to the window. Windows enter FWindows in their constructor
 * and leave it through Removed in their destructor, so the backend must outlive them. FWindows
 * runs from topmost to bottommost. It and the active, hover, grab and drag fields hold plain
 * pointers that own nothing.
 */
#include "platform/vcl/backend/Offscreen.h"

#include <cairo.h>

#include <algorithm>

namespace vcl::backend {

// The work area is 40 rows shorter than the monitor, so a maximized window gets 1920 by 1040.
TOffscreenBackend::TOffscreenBackend() {
    FMonitors.push_back({Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040), true});
}

TOffscreenBackend::~TOffscreenBackend() {
    if (FScreenImage)
        cairo_surface_destroy(FScreenImage);
}

void TOffscreenBackend::SetScreenImage(cairo_surface_t* image, TPoint origin) {
    // The new picture is referenced before the old one is released, so setting the same surface
    // again cannot free it in between.
    if (image)
        cairo_surface_reference(image);
    if (FScreenImage)
        cairo_surface_destroy(FScreenImage);
    FScreenImage = image;
    FScreenOrigin = origin;
}

// The caller owns the returned surface and must destroy it. Null means there is no picture or the
// area is empty.
cairo_surface_t* TOffscreenBackend::CaptureScreen(const TRect& area) {
    if (!FScreenImage || area.IsEmpty())
        return nullptr;
    cairo_surface_t* result = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.Width(), area.Height());
    cairo_t* cr = cairo_create(result);
    // Parts of the area outside the picture stay black, as a screen without content would be.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    // Shifts the picture so that the area's corner lands at 0,0: with the origin at 0 and
    // area.Left at 100 the offset is -100, and picture column 100 becomes column 0.
    cairo_set_source_surface(cr, FScreenImage, FScreenOrigin.X - area.Left, FScreenOrigin.Y - area.Top);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(result);
    return result;
}

// Does not wait for anyone: the box is recorded and answered at once. A type of 0x24 has the low
// digit 4 and returns MessageBoxAnswer; 0x10 returns 1.
int TOffscreenBackend::MessageBox(const std::string& text, const std::string& caption, uint32_t type) {
    TMessageBoxRecord record{text, caption, type};
    {
        std::lock_guard<std::mutex> guard(FMessageLock);
        FMessageBoxes.push_back(record);
    }
    // Runs after the lock is released, so the script may itself call MessageBoxes or
    // TakeMessageBoxes. MessageBoxAnswer is read afterwards, so the script can also set the
    // answer.
    if (MessageBoxScript)
        MessageBoxScript(record);
    // Yes or No for a question, else OK.
    return (type & 0x0F) == 0x04 ? MessageBoxAnswer : 1;
}

std::vector<TOffscreenBackend::TMessageBoxRecord> TOffscreenBackend::MessageBoxes() const {
    std::lock_guard<std::mutex> guard(FMessageLock);
    return FMessageBoxes;
}

std::vector<TOffscreenBackend::TMessageBoxRecord> TOffscreenBackend::TakeMessageBoxes() {
    std::lock_guard<std::mutex> guard(FMessageLock);
    std::vector<TMessageBoxRecord> taken;
    // The swap empties the record under the lock, so a box added from another thread lands either
    // in this result or in the next one.
    taken.swap(FMessageBoxes);
    return taken;
}

std::unique_ptr<INativeWindow> TOffscreenBackend::CreateNativeWindow(IWindowHost& host,
                                                                     const TWindowOptions& options) {
    return std::make_unique<TOffscreenWindow>(*this, host, options);
}

// The first hit from the top wins. A disabled window still counts as a hit and covers those below
// it; Deliver then drops the input.
TOffscreenWindow* TOffscreenBackend::WindowAt(TPoint screen) const {
    for (TOffscreenWindow* w : FWindows)
        if (w->Visible() && !w->Options().ClickThrough && w->Options().Bounds.Contains(screen))
            return w;
    return nullptr;
}

// Taking the window out first keeps it from being listed twice. With A on top and B, C normal,
// raising C turns A, B, C into A, C, B. The TransientFor links must not form a cycle, since the
// call recurses along them.
void TOffscreenBackend::Raise(TOffscreenWindow* window) {
    FWindows.erase(std::remove(FWindows.begin(), FWindows.end(), window), FWindows.end());
    // Stay-on-top windows remain above the others.
    auto pos = FWindows.begin();
    if (!window->Options().StayOnTop)
        while (pos != FWindows.end() && (*pos)->Options().StayOnTop)
            ++pos;
    FWindows.insert(pos, window);
    // Windows transient for this one stay above it, as window managers keep dialogs over their
    // parents (bottom-most first, so that their own order is kept).
    std::vector<TOffscreenWindow*> transients;
    // Collected into a separate list first, because the recursive Raise changes FWindows and would
    // invalidate these iterators.
    for (auto it = FWindows.rbegin(); it != FWindows.rend(); ++it)
        if ((*it)->Options().TransientFor == window && (*it)->Visible())
            transients.push_back(*it);
    for (TOffscreenWindow* t : transients)
        Raise(t);
}

void TOffscreenBackend::Activate(TOffscreenWindow* window) {
    if (window == FActive)
        return;
    TOffscreenWindow* old = FActive;
    // Set before either host is told, so both callbacks already find the new active window in
    // place.
    FActive = window;
    if (old)
        old->Host().HostActivated(false);
    // The deactivation callback may have activated another window; in that case this one is not
    // told that it is active.
    if (window && FActive == window)
        window->Host().HostActivated(true);
}

// Drops what refers to a window that leaves the screen. The callers clear its visible flag first.
void TOffscreenBackend::Hidden(TOffscreenWindow* window) {
    if (FHover == window)
        FHover = nullptr;
    if (FGrab == window)
        FGrab = nullptr;
    if (FDrag && FDrag->Window == window)
        FDrag.reset();
    if (FActive == window) {
        // Cleared before the callback, so the Activate call below has no old window and does not
        // send a second deactivation.
        FActive = nullptr;
        window->Host().HostActivated(false);
        // The window manager gives the focus to the next visible window that takes it.
        for (TOffscreenWindow* w : FWindows)
            if (w != window && w->Visible() && !w->Options().NoActivate) {
                Activate(w);
                // Leaving at once is required: the activation callbacks may have reordered
                // FWindows and invalidated the loop's iterator.
                break;
            }
    }
}

// Runs from the window's destructor, so it only clears pointers and calls no host. Unlike Hidden,
// it passes the activation to no other window.
void TOffscreenBackend::Removed(TOffscreenWindow* window) {
    if (FDrag && FDrag->Window == window)
        FDrag.reset();
    FWindows.erase(std::remove(FWindows.begin(), FWindows.end(), window), FWindows.end());
    // Raise compares these pointers, and a later window could be created at the freed address and
    // be taken for the owner.
    for (TOffscreenWindow* w : FWindows)
        if (w->FOptions.TransientFor == window)
            w->FOptions.TransientFor = nullptr;
    if (FActive == window)
        FActive = nullptr;
    if (FHover == window)
        FHover = nullptr;
    if (FGrab == window)
        FGrab = nullptr;
}

void TOffscreenBackend::Deliver(TOffscreenWindow* window, TPoint screen,
                                const std::function<void(IWindowHost&, TPoint)>& call) {
    if (!window || !window->Enabled())
        return;
    // With the window at 100,50 a screen point of 130,70 arrives as 30,20. Under a grab the point
    // may lie outside the window and give negative coordinates.
    const TRect b = window->Options().Bounds;
    call(window->Host(), {screen.X - b.Left, screen.Y - b.Top});
}

// Picks the monitor sharing the largest area with the bounds. The strict comparison keeps the
// earlier monitor on a tie, and the first one is the fallback. Without monitors the bounds come
// back unchanged.
TRect TOffscreenBackend::WorkAreaFor(const TRect& bounds) const {
    TRect best = FMonitors.empty() ? bounds : FMonitors.front().WorkArea;
    int bestArea = 0;
    for (const TMonitorInfo& m : FMonitors) {
        const TRect common = IntersectRect(m.Bounds, bounds);
        const int area = common.Width() * common.Height();
        if (area > bestArea) {
            bestArea = area;
            best = m.WorkArea;
        }
    }
    return best;
}

void TOffscreenBackend::StartDrag(TOffscreenWindow* window, std::optional<TWindowEdge> edge, TPoint screen) {
    // The window manager takes over only while the left button is held on the window.
    if (!FLeftDown || FGrab != window || !window->Visible())
        return;
    // The starting point and bounds are kept for the whole drag. DragTo computes from them each
    // time, so a stop at a size limit leaves no error once the pointer comes back.
    FDrag = TDrag{window, edge, screen, window->Options().Bounds};
}

void TOffscreenBackend::DragTo(TPoint screen) {
    // Refers into FDrag, which must be set. MovedTo is the last step on both paths because its
    // host callback may end the drag and leave this reference dangling.
    const TDrag& d = *FDrag;
    const int dx = screen.X - d.Start.X, dy = screen.Y - d.Start.Y;
    TRect r = d.StartBounds;
    if (!d.Edge) {
        r.Offset(dx, dy);
        d.Window->MovedTo(r);
        return;
    }
    const TWindowEdge e = *d.Edge;
    const bool west = e == TWindowEdge::West || e == TWindowEdge::NorthWest || e == TWindowEdge::SouthWest;
    const bool east = e == TWindowEdge::East || e == TWindowEdge::NorthEast || e == TWindowEdge::SouthEast;
    const bool north = e == TWindowEdge::North || e == TWindowEdge::NorthWest || e == TWindowEdge::NorthEast;
    const bool south = e == TWindowEdge::South || e == TWindowEdge::SouthWest || e == TWindowEdge::SouthEast;
    // The size hints hold: the dragged edge stops where the window reaches its limits.
    const TWindowOptions& o = d.Window->Options();
    // The size is at least 1, a maximum of 0 or less means no limit, and the maximum wins if it is
    // below the minimum.
    auto limit = [](int size, int minSize, int maxSize) {
        size = std::max({size, minSize, 1});
        return maxSize > 0 ? std::min(size, maxSize) : size;
    };
    // The opposite edge stays fixed. For a window from 300 to 500 with a minimum width of 100,
    // dragging the west edge by 150 asks for 50, gets 100, and puts Left at 400.
    if (west || east) {
        const int w = limit(d.StartBounds.Width() + (east ? dx : -dx), o.MinSize.cx, o.MaxSize.cx);
        r.Left = west ? d.StartBounds.Right - w : d.StartBounds.Left;
        r.Right = r.Left + w;
    }
    if (north || south) {
        const int h = limit(d.StartBounds.Height() + (south ? dy : -dy), o.MinSize.cy, o.MaxSize.cy);
        r.Top = north ? d.StartBounds.Bottom - h : d.StartBounds.Top;
        r.Bottom = r.Top + h;
    }
    d.Window->MovedTo(r);
}

void TOffscreenBackend::MouseMove(TPoint screen, TShiftState shift) {
    FCursor = screen;
    if (FDrag) {
        DragTo(screen);
        return;
    }
    if (FLeftDown)
        shift.Include(ssLeft); // the held button, as motion events report it
    TOffscreenWindow* target = FGrab ? FGrab : WindowAt(screen);
    // While a button is grabbed the hover window is left alone, so the leave call comes with the
    // first move after the release.
    if (FHover && FHover != target && !FGrab)
        FHover->Host().HostMouseLeave();
    if (!FGrab)
        FHover = target;
    Deliver(target, screen, [&](IWindowHost& h, TPoint p) { h.HostMouseMove(shift, p); });
}

void TOffscreenBackend::MouseDown(TPoint screen, TMouseButton button, TShiftState shift, bool doubleClick) {
    // Brings the pointer there first, so that the host gets its move before the press.
    if (screen != FCursor || !FHover)
        MouseMove(screen, shift);
    // Looked up again because handlers run by the move may have shown, hidden or restacked
    // windows.
    TOffscreenWindow* target = WindowAt(screen);
    if (!target)
        return;
    // The window manager knows nothing of disabled windows: it raises and activates the window
    // (its transient dialogs stay above it) and the form passes the activation on.
    if (!target->Options().NoActivate) {
        Raise(target);
        Activate(target);
    }
    // The grab and FLeftDown must be set before the press is delivered: a host starts a drag from
    // its press handler, and StartDrag checks both.
    FGrab = target;
    if (button == mbLeft)
        FLeftDown = true;
    shift.Include(button == mbLeft ? ssLeft : button == mbRight ? ssRight : ssMiddle);
    Deliver(target, screen,
            [&](IWindowHost& h, TPoint p) { h.HostMouseButton(button, true, doubleClick, shift, p); });
}

void TOffscreenBackend::MouseUp(TPoint screen, TMouseButton button, TShiftState shift) {
    FCursor = screen;
    if (button == mbLeft)
        FLeftDown = false;
    if (FDrag) {
        // The window manager had the pointer: the release ends its drag, the window never sees it.
        if (button == mbLeft) {
            // Applies the release position too, so a drag ends correctly without a preceding
            // MouseMove. Other buttons released meanwhile are swallowed and the drag goes on.
            DragTo(screen);
            FDrag.reset();
            FGrab = nullptr;
        }
        return;
    }
    TOffscreenWindow* target = FGrab ? FGrab : WindowAt(screen);
    // Cleared before delivery, so the handler runs without a grab, while the release still reaches
    // the window that took the press, even outside its bounds.
    FGrab = nullptr;
    Deliver(target, screen,
            [&](IWindowHost& h, TPoint p) { h.HostMouseButton(button, false, false, shift, p); });
}

void TOffscreenBackend::Click(TPoint screen, TMouseButton button) {
    MouseDown(screen, button);
    MouseUp(screen, button);
}

// Goes to the window under the pointer, regardless of the grab and the active window.
void TOffscreenBackend::Wheel(TPoint screen, int delta, TShiftState shift) {
    FCursor = screen;
    Deliver(WindowAt(screen), screen, [&](IWindowHost& h, TPoint p) { h.HostMouseWheel(delta, shift, p); });
}

void TOffscreenBackend::KeyDown(uint16_t key, TShiftState shift) {
    if (FActive && FActive->Enabled())
        FActive->Host().HostKey(true, key, shift);
}

void TOffscreenBackend::KeyUp(uint16_t key, TShiftState shift) {
    if (FActive && FActive->Enabled())
        FActive->Host().HostKey(false, key, shift);
}

// KeyDown sends no text itself, so simulated typing needs this call as well.
void TOffscreenBackend::Char(const std::string& text) {
    if (FActive && FActive->Enabled())
        FActive->Host().HostChar(text);
}

// KeyUp looks up the active window afresh: if the key press activates another window, that one
// receives the release.
void TOffscreenBackend::PressKey(uint16_t key, TShiftState shift) {
    KeyDown(key, shift);
    KeyUp(key, shift);
}

// Only asks the host; the window is neither hidden nor destroyed here, and a disabled one is asked
// too.
void TOffscreenBackend::RequestClose(TOffscreenWindow* window) {
    if (window)
        window->Host().HostCloseRequest();
}

// Reports the bounds even when they are unchanged, unlike MovedTo, and applies no size limits.
void TOffscreenBackend::MoveWindow(TOffscreenWindow* window, const TRect& bounds) {
    if (!window)
        return;
    window->FOptions.Bounds = bounds;
    window->Host().HostBoundsChanged(bounds);
}

TOffscreenWindow::TOffscreenWindow(TOffscreenBackend& backend, IWindowHost& host,
                                   const TWindowOptions& options)
    : FBackend(backend), FHost(host), FOptions(options) {
    // A new window starts at the bottom of the order; Show raises it.
    FBackend.FWindows.push_back(this);
}

TOffscreenWindow::~TOffscreenWindow() {
    FBackend.Removed(this);
}

void TOffscreenWindow::Show(bool activate) {
    // Set before Raise, which lifts only visible transients along with their owner. The host
    // learns that it is seen before it is activated.
    FVisible = true;
    FBackend.Raise(this);
    FHost.HostSeenChanged(true);
    if (activate && !FOptions.ClickThrough)
        FBackend.Activate(this);
}

// Only records the rectangle, without reading the surface. False tells the caller that the part
// was not taken.
bool TOffscreenWindow::PresentPart(cairo_surface_t*, const TRect& rect) {
    if (!FBackend.WindowsTakeParts)
        return false;
    FPresentedParts.push_back(rect);
    return true;
}

void TOffscreenWindow::Hide() {
    if (!FVisible)
        return;
    FVisible = false;
    FBackend.Hidden(this);
    // As an X window is unmapped.
    FHost.HostSeenChanged(false);
}

void TOffscreenWindow::SetStayOnTop(bool value) {
    // Raise reads this option, so it must be set first. Clearing it puts the window directly below
    // the remaining stay-on-top ones.
    FOptions.StayOnTop = value;
    FBackend.Raise(this);
}

void TOffscreenWindow::Activate() {
    if (!FVisible || FOptions.ClickThrough)
        return;
    FBackend.Raise(this);
    FBackend.Activate(this);
}

void TOffscreenWindow::BringToFront() {
    FBackend.Raise(this);
}

void TOffscreenWindow::MovedTo(const TRect& bounds) {
    if (bounds == FOptions.Bounds)
        return;
    // Stored before the callback, so a host that asks for the same bounds again from there ends at
    // the check above instead of recursing.
    FOptions.Bounds = bounds;
    FHost.HostBoundsChanged(bounds);
}

void TOffscreenWindow::BeginMoveDrag(TPoint screenPos) {
    if (FState == TNativeState::Normal)
        FBackend.StartDrag(this, std::nullopt, screenPos);
}

void TOffscreenWindow::BeginResizeDrag(TWindowEdge edge, TPoint screenPos) {
    if (FState == TNativeState::Normal && FOptions.Resizable)
        FBackend.StartDrag(this, edge, screenPos);
}

void TOffscreenWindow::SetWindowState(TNativeState state) {
    if (state == FState)
        return;
    const TNativeState old = FState;
    // Saved only when leaving Normal, so going from maximized through minimized to normal still
    // restores the bounds from before maximizing.
    if (old == TNativeState::Normal)
        FNormalBounds = FOptions.Bounds;
    FState = state;
    switch (state) {
    case TNativeState::Minimized:
        // Remembers whether the window was on screen, so restoring one that was minimized while
        // hidden does not show it.
        FIconified = FVisible;
        if (FVisible) {
            FVisible = false;
            FBackend.Hidden(this);
            FHost.HostSeenChanged(false);
        }
        break;
    case TNativeState::Maximized:
    case TNativeState::Normal:
        if (old == TNativeState::Minimized && FIconified) {
            FIconified = false;
            FVisible = true;
            FBackend.Raise(this);
            FHost.HostSeenChanged(true);
            if (!FOptions.NoActivate)
                FBackend.Activate(this);
        }
        MovedTo(state == TNativeState::Maximized ? FBackend.WorkAreaFor(FOptions.Bounds) : FNormalBounds);
        break;
    }
    // Sent last, when visibility, activation and bounds already match the new state.
    FHost.HostWindowStateChanged(state);
}

} // namespace vcl::backend
