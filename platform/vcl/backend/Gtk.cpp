#include "platform/vcl/backend/Gtk.h"

#include "platform/vcl/MessageBox.h"
#include "platform/vcl/backend/RootReader.h"
#include "platform/vcl/backend/SharedPicture.h"
#include "platform/vcl/backend/Withdrawal.h"
#include "platform/vcl/graphics/FontMatches.h"
#include "platform/vcl/graphics/PixelMemory.h"

#include <cairo-xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The windows' theme, compiled in as a resource (theme/Theme.gresource.xml).
extern "C" void vcl_plain_theme_register_resource(void);

namespace vcl::backend {

namespace {

// GTK styles nothing of the windows (their pixels are the program's pictures), yet it would parse
// the desktop's whole theme at the first window: megabytes of rules. The windows take an empty
// theme of their own instead. GTK reads the theme's name from GTK_THEME when it makes its settings;
// the variable is put back once they are made, so that programs started from here keep the
// desktop's theme. It is set before GTK starts: threads that read the environment (pango's font
// loading, GIO's workers) start after, and a variable added while one reads may move the
// environment under it.
bool PlainTheme = false;

// Sets GTK_THEME to the plain theme; what it was (nullopt: unset).
std::optional<std::string> AskForPlainTheme() {
    vcl_plain_theme_register_resource();
    const char* previous = g_getenv("GTK_THEME");
    std::optional<std::string> saved;
    if (previous)
        saved = previous;
    g_setenv("GTK_THEME", "VclPlain", TRUE);
    return saved;
}

// Puts GTK_THEME back as it was, in place: no variable is added.
void PutThemeVariableBack(const std::optional<std::string>& previous) {
    if (previous)
        g_setenv("GTK_THEME", previous->c_str(), TRUE);
    else
        g_unsetenv("GTK_THEME");
}

// GTK's own dialogs need the desktop's theme: it is loaded when the first one shows.
void UseDesktopTheme() {
    if (!PlainTheme)
        return;
    PlainTheme = false;
    g_object_notify(G_OBJECT(gtk_settings_get_default()), "gtk-theme-name");
}

TShiftState ShiftOf(guint state) {
    TShiftState s;
    if (state & GDK_SHIFT_MASK)
        s.Include(ssShift);
    if (state & GDK_CONTROL_MASK)
        s.Include(ssCtrl);
    if (state & GDK_MOD1_MASK)
        s.Include(ssAlt);
    if (state & GDK_BUTTON1_MASK)
        s.Include(ssLeft);
    if (state & GDK_BUTTON2_MASK)
        s.Include(ssMiddle);
    if (state & GDK_BUTTON3_MASK)
        s.Include(ssRight);
    return s;
}

TMouseButton ButtonOf(guint button) {
    return button == 3 ? mbRight : button == 2 ? mbMiddle : mbLeft;
}

const char* CursorName(TCursor cursor) {
    switch (cursor) {
    case crHandPoint:
        return "pointer";
    case crIBeam:
        return "text";
    case crCross:
        return "crosshair";
    case crSizeNS:
        return "ns-resize";
    case crSizeWE:
        return "ew-resize";
    case crSizeNESW:
        return "nesw-resize";
    case crSizeNWSE:
        return "nwse-resize";
    case crSizeAll:
        return "move";
    case crHourGlass:
        return "wait";
    case crNo:
        return "not-allowed";
    case crNone:
        return "none";
    default:
        return "default";
    }
}

class TGtkWindow final : public INativeWindow {
public:
    TGtkWindow(IWindowHost& host, const TWindowOptions& options) : FHost(host), FOptions(options) {
        // A click-through window is not managed by the window manager (override-redirect): a
        // manager's frame around it would take the clicks that the window itself lets through,
        // and it could neither be moved nor focused by the user anyway. It keeps its place above
        // the managed windows and never receives the focus.
        // A tool tip is not managed either: a manager might give it the focus or a place of its own.
        FWindow = gtk_window_new(Unmanaged() ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
        g_object_ref_sink(FWindow);
        GtkWidget* w = FWindow;
        FWithdrawal = std::make_unique<TWithdrawal>(w, [this] {
            if (const std::optional<TLaterShow> later = std::exchange(FShowLater, std::nullopt))
                ShowNow(later->Activate, later->Time);
        });
        FGroup = gtk_window_group_new();
        gtk_window_group_add_window(FGroup, GTK_WINDOW(w));
        GdkScreen* screen = gtk_widget_get_screen(w);
        if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen))
            gtk_widget_set_visual(w, rgba);
        gtk_widget_set_app_paintable(w, TRUE);
        gtk_window_set_title(GTK_WINDOW(w), options.Caption.c_str());
        gtk_window_set_decorated(GTK_WINDOW(w), options.Decorated);
        gtk_window_set_resizable(GTK_WINDOW(w), options.Resizable);
        gtk_window_set_keep_above(GTK_WINDOW(w), options.StayOnTop);
        gtk_window_set_skip_taskbar_hint(GTK_WINDOW(w), options.ToolWindow || options.SkipTaskBar);
        gtk_window_set_skip_pager_hint(GTK_WINDOW(w), options.ToolWindow || options.SkipTaskBar);
        if (NeverFocused()) {
            gtk_window_set_accept_focus(GTK_WINDOW(w), FALSE);
            gtk_window_set_focus_on_map(GTK_WINDOW(w), FALSE);
        }
        // Tool tips and menus are typed as such; overlays are notifications for the window
        // manager; other windows that clicks do not activate (popups) are dialogs and tool windows
        // are utility windows.
        if (options.Kind == TWindowKind::ToolTip)
            gtk_window_set_type_hint(GTK_WINDOW(w), GDK_WINDOW_TYPE_HINT_TOOLTIP);
        else if (options.Kind == TWindowKind::PopupMenu)
            gtk_window_set_type_hint(GTK_WINDOW(w), GDK_WINDOW_TYPE_HINT_POPUP_MENU);
        else if (NeverFocused())
            gtk_window_set_type_hint(GTK_WINDOW(w), GDK_WINDOW_TYPE_HINT_NOTIFICATION);
        else if (options.ToolWindow)
            gtk_window_set_type_hint(GTK_WINDOW(w), GDK_WINDOW_TYPE_HINT_UTILITY);
        else if (options.NoActivate)
            gtk_window_set_type_hint(GTK_WINDOW(w), GDK_WINDOW_TYPE_HINT_DIALOG);
        SetTransientFor(options.TransientFor);
        gtk_window_set_modal(GTK_WINDOW(w), options.Modal);
        // Absolute placement: the position is the client area's, whatever the frame.
        gtk_window_set_gravity(GTK_WINDOW(w), GDK_GRAVITY_STATIC);
        gtk_window_set_default_size(GTK_WINDOW(w), std::max(1, options.Bounds.Width()),
                                    std::max(1, options.Bounds.Height()));
        FixSize(options.Bounds);
        gtk_window_move(GTK_WINDOW(w), options.Bounds.Left, options.Bounds.Top);
        SetSizeLimits(options.MinSize, options.MaxSize);
        gtk_widget_add_events(w, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                     GDK_LEAVE_NOTIFY_MASK | GDK_ENTER_NOTIFY_MASK | GDK_SCROLL_MASK |
                                     GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                     GDK_FOCUS_CHANGE_MASK | GDK_STRUCTURE_MASK);
        g_signal_connect(w, "draw", G_CALLBACK(OnDraw), this);
        g_signal_connect(w, "button-press-event", G_CALLBACK(OnButton), this);
        g_signal_connect(w, "button-release-event", G_CALLBACK(OnButton), this);
        g_signal_connect(w, "motion-notify-event", G_CALLBACK(OnMotion), this);
        g_signal_connect(w, "leave-notify-event", G_CALLBACK(OnLeave), this);
        g_signal_connect(w, "scroll-event", G_CALLBACK(OnScroll), this);
        g_signal_connect(w, "key-press-event", G_CALLBACK(OnKey), this);
        g_signal_connect(w, "key-release-event", G_CALLBACK(OnKey), this);
        g_signal_connect(w, "configure-event", G_CALLBACK(OnConfigure), this);
        g_signal_connect(w, "focus-in-event", G_CALLBACK(OnFocus), this);
        g_signal_connect(w, "focus-out-event", G_CALLBACK(OnFocus), this);
        g_signal_connect(w, "delete-event", G_CALLBACK(OnDelete), this);
        g_signal_connect(w, "realize", G_CALLBACK(OnRealize), this);
        g_signal_connect(w, "map-event", G_CALLBACK(OnMapEvent), this);
        g_signal_connect(w, "unmap-event", G_CALLBACK(OnMapEvent), this);
        g_signal_connect(w, "window-state-event", G_CALLBACK(OnWindowState), this);
        ApplyOpacity();
        g_signal_connect(screen, "composited-changed", G_CALLBACK(OnCompositedChanged), this);
        // Text typed through the desktop's input method (dead keys, compose sequences, an IME)
        // arrives as committed text.
        FIm = gtk_im_multicontext_new();
        g_signal_connect(FIm, "commit", G_CALLBACK(OnImCommit), this);
        g_signal_connect(FIm, "preedit-start", G_CALLBACK(OnImPreedit), this);
        g_signal_connect(FIm, "preedit-end", G_CALLBACK(OnImPreedit), this);
        if (options.ClickThrough) {
            // An empty input shape: every click falls through to the window below. Set on the
            // widget: GTK puts the widget's shape back on the window whenever it realizes it.
            cairo_region_t* empty = cairo_region_create();
            gtk_widget_input_shape_combine_region(w, empty);
            cairo_region_destroy(empty);
        }
    }

    ~TGtkWindow() override {
        FWithdrawal.reset();
        if (FPresentGC)
            XFreeGC(FPresentDisplay, FPresentGC);
        if (FShape)
            cairo_region_destroy(FShape);
        if (FOpaque)
            cairo_surface_destroy(FOpaque);
        g_signal_handlers_disconnect_by_data(FIm, this);
        gtk_im_context_set_client_window(FIm, nullptr);
        g_object_unref(FIm);
        g_signal_handlers_disconnect_by_data(FWindow, this);
        g_signal_handlers_disconnect_by_data(gtk_widget_get_screen(FWindow), this);
        gtk_widget_destroy(FWindow);
        g_object_unref(FWindow);
        g_object_unref(FGroup);
    }

    GtkWindow* Gtk() const { return GTK_WINDOW(FWindow); }

    void Show(bool activate) override {
        if (FWithdrawal->Running())
            ShowLater(activate);
        else
            ShowNow(activate, 0);
    }
    // Time: of the user's action the show answers (0: the latest).
    void ShowNow(bool activate, guint32 time) {
        // An explicit activation gives the focus also to a window that clicks do not activate
        // (it then has the focus already when it is clicked).
        const bool focus = activate && !NeverFocused();
        FFocusOnMap = focus && !FMapped;
        gtk_window_set_focus_on_map(Gtk(), focus);
        gtk_window_move(Gtk(), FOptions.Bounds.Left, FOptions.Bounds.Top);
        FixSize(FOptions.Bounds);
        gtk_window_resize(Gtk(), std::max(1, FOptions.Bounds.Width()), std::max(1, FOptions.Bounds.Height()));
        if (focus)
            Present(time);
        else
            gtk_widget_show(FWindow);
        // Sent now, not when the loop next runs: the window manager maps the window while the
        // program goes on drawing it.
        gdk_display_flush(gtk_widget_get_display(FWindow));
    }
    void Hide() override {
        FShowLater.reset();
        FWithdrawal->Begin();
        gtk_widget_hide(FWindow);
    }
    void Realize() override { gtk_widget_realize(FWindow); }
    bool Visible() const override { return FShowLater || gtk_widget_get_visible(FWindow); }
    void SetBounds(const TRect& bounds) override {
        FOptions.Bounds = bounds;
        gtk_window_move(Gtk(), bounds.Left, bounds.Top);
        FixSize(bounds);
        gtk_window_resize(Gtk(), std::max(1, bounds.Width()), std::max(1, bounds.Height()));
    }
    void SetCaption(const std::string& caption) override { gtk_window_set_title(Gtk(), caption.c_str()); }
    void SetAlpha(uint8_t alpha) override {
        FOptions.Alpha = alpha;
        ApplyOpacity();
    }
    void SetStayOnTop(bool value) override { gtk_window_set_keep_above(Gtk(), value); }
    void SetSizeLimits(TSize minSize, TSize maxSize) override {
        GdkGeometry g{};
        // The program places its windows itself (dialogs over their parents, popups at their
        // controls): the window manager keeps the position it is given.
        int mask = GDK_HINT_USER_POS;
        if (minSize.cx > 0 || minSize.cy > 0) {
            g.min_width = minSize.cx;
            g.min_height = minSize.cy;
            mask |= GDK_HINT_MIN_SIZE;
        }
        if (maxSize.cx > 0 || maxSize.cy > 0) {
            g.max_width = maxSize.cx > 0 ? maxSize.cx : G_MAXSHORT;
            g.max_height = maxSize.cy > 0 ? maxSize.cy : G_MAXSHORT;
            mask |= GDK_HINT_MAX_SIZE;
        }
        gtk_window_set_geometry_hints(Gtk(), nullptr, &g, static_cast<GdkWindowHints>(mask));
    }
    // A disabled window (the parent of a modal dialog) also refuses the focus: a window manager that
    // focuses whatever is clicked then leaves the focus where it is.
    void SetEnabled(bool value) override {
        FEnabled = value;
        if (!NeverFocused())
            gtk_window_set_accept_focus(Gtk(), value);
    }
    void SetTransientFor(INativeWindow* parent) override {
        FOptions.TransientFor = parent;
        gtk_window_set_transient_for(Gtk(), parent ? static_cast<TGtkWindow*>(parent)->Gtk() : nullptr);
        // GTK puts a transient window into its parent's group; it goes back into its own.
        gtk_window_group_add_window(FGroup, Gtk());
    }
    void SetModal(bool value) override {
        FOptions.Modal = value;
        gtk_window_set_modal(Gtk(), value);
    }
    void Flush(const TRect& rect) override {
        if (FOptions.PerPixelAlpha)
            UpdateShape();
        gtk_widget_queue_draw_area(FWindow, rect.Left, rect.Top, rect.Width(), rect.Height());
    }
    bool PresentPart(cairo_surface_t* picture, const TRect& rect) override {
        GdkWindow* window = gtk_widget_get_window(FWindow);
        if (FOptions.PerPixelAlpha || FOpaque || !window || rect.IsEmpty() || !gdk_window_is_viewable(window))
            return false;
        const TPresentTarget& target = PresentTarget(window);
        XImage* image = target.Direct ? PictureImage(picture) : nullptr;
        // The picture covers the X window exactly (no frame or shadow drawn by the toolkit).
        if (!image || gdk_window_get_width(window) != image->width ||
            gdk_window_get_height(window) != image->height || rect.Left < 0 || rect.Top < 0 ||
            rect.Right > image->width || rect.Bottom > image->height)
            return false;
        cairo_surface_flush(picture);
        SendPart(target.Connection, target.Xid, PresentGC(target.Connection, target.Xid), picture, *image,
                 rect, {rect.Left, rect.Top});
        SendRequests(target.Connection);
        return true;
    }
    cairo_surface_t* CreatePicture(int width, int height, bool present) override {
        return CreateSharedPicture(gtk_widget_get_display(FWindow), width, height, present);
    }
    void Activate() override {
        if (FWithdrawal->Running())
            ShowLater(true);
        else if (!NeverFocused())
            Present(0);
    }
    void BringToFront() override {
        if (GdkWindow* g = gtk_widget_get_window(FWindow))
            gdk_window_raise(g);
    }
    void SetCursor(TCursor cursor) override {
        GdkWindow* g = gtk_widget_get_window(FWindow);
        if (!g || cursor == FCursorShown)
            return;
        FCursorShown = cursor;
        GdkCursor* c = gdk_cursor_new_from_name(gdk_window_get_display(g), CursorName(cursor));
        gdk_window_set_cursor(g, c);
        if (c)
            g_object_unref(c);
    }
    // The drags run while the left button is down; the time of the press that started them lets
    // the window manager order them after it.
    void BeginMoveDrag(TPoint screenPos) override {
        gtk_window_begin_move_drag(Gtk(), 1, screenPos.X, screenPos.Y, gtk_get_current_event_time());
    }
    void BeginResizeDrag(TWindowEdge edge, TPoint screenPos) override {
        gtk_window_begin_resize_drag(Gtk(), GdkEdgeOf(edge), 1, screenPos.X, screenPos.Y,
                                     gtk_get_current_event_time());
    }
    void SetWindowState(TNativeState state) override {
        FSettled = true;
        switch (state) {
        case TNativeState::Minimized:
            gtk_window_iconify(Gtk());
            break;
        case TNativeState::Maximized:
            gtk_window_deiconify(Gtk());
            gtk_window_maximize(Gtk());
            break;
        case TNativeState::Normal:
            gtk_window_deiconify(Gtk());
            gtk_window_unmaximize(Gtk());
            break;
        }
    }
    void SetDecorated(bool value) override {
        FOptions.Decorated = value;
        gtk_window_set_decorated(Gtk(), value);
    }
    void SetRoundCorners(int radiusX, int radiusY) override {
        FRound = {std::max(radiusX, 0), std::max(radiusY, 0)};
        ApplyRoundCorners();
    }
    void SetDarkFrame(bool value) override {
        FOptions.DarkFrame = value;
        ApplyThemeVariant();
    }
    uintptr_t NativeHandle() const override {
        GdkWindow* g = gtk_widget_get_window(FWindow);
        return g ? static_cast<uintptr_t>(GDK_WINDOW_XID(g)) : 0;
    }

private:
    // Raises the window and asks for the focus with the time of the user's action it answers (0: the
    // latest), which window managers' focus-stealing prevention compares with the user's latest input.
    void Present(guint32 time) {
        gtk_widget_realize(FWindow); // before the time: the server's time is asked through the window
        gtk_window_present_with_time(Gtk(), time ? time : ActivationTime());
    }
    // Keeps a show for the end of the withdrawal, with the time of the user's action it answers.
    void ShowLater(bool activate) {
        const bool focus = activate || (FShowLater && FShowLater->Activate);
        FShowLater = TLaterShow{focus, focus && !NeverFocused() ? ActivationTime() : 0};
    }
    // The event being handled (a click that opens a dialog), else the user's last input to the
    // program, else the launch that started it (the "_TIME" part of the startup notification id),
    // else now: a window the program shows on its own counts as the user's latest action.
    guint32 ActivationTime() const {
        guint32 time = gtk_get_current_event_time();
        GdkDisplay* display = gtk_widget_get_display(FWindow);
        if (!time && GDK_IS_X11_DISPLAY(display))
            time = gdk_x11_display_get_user_time(display);
        if (!time && GDK_IS_X11_DISPLAY(display))
            if (const gchar* id = gdk_x11_display_get_startup_notification_id(display))
                if (const gchar* mark = g_strrstr(id, "_TIME"))
                    time = static_cast<guint32>(g_ascii_strtoull(mark + 5, nullptr, 10));
        if (!time)
            time = gdk_x11_get_server_time(gtk_widget_get_window(FWindow));
        return time;
    }
    // Not managed by the window manager (override-redirect).
    bool Unmanaged() const { return FOptions.ClickThrough || FOptions.Kind == TWindowKind::ToolTip; }
    // Click-through windows, hints and overlays never take the focus.
    bool NeverFocused() const {
        return FOptions.ClickThrough || FOptions.Kind == TWindowKind::ToolTip ||
               (FOptions.NoActivate && FOptions.ToolWindow);
    }
    // GTK sizes a window that the user may not resize by its size request (at least 200 x 200 for
    // a window without child widgets): the request is the form's size.
    void FixSize(const TRect& bounds) {
        if (!FOptions.Resizable)
            gtk_widget_set_size_request(FWindow, std::max(1, bounds.Width()), std::max(1, bounds.Height()));
    }
    // Whole-window opacity needs a compositor. Without one GTK would blend the window with black
    // instead of with what lies below it: the window is then shown opaque.
    void ApplyOpacity() {
        const bool composited = gdk_screen_is_composited(gtk_widget_get_screen(FWindow));
        gtk_widget_set_opacity(FWindow, composited ? FOptions.Alpha / 255.0 : 1.0);
    }
    static void OnCompositedChanged(GdkScreen*, TGtkWindow* self) {
        self->FPresentTarget = {}; // the window may take another visual
        self->ApplyOpacity();
        if (self->FOptions.PerPixelAlpha) {
            self->UpdateShape();
            gtk_widget_queue_draw(self->FWindow);
        }
    }
    static void OnRealize(GtkWidget* w, TGtkWindow* self) {
        self->FPresentTarget = {};
        gtk_im_context_set_client_window(self->FIm, gtk_widget_get_window(w));
        if (self->NeverFocused())
            gdk_window_set_accept_focus(gtk_widget_get_window(w), FALSE);
        self->ApplyThemeVariant();
    }
    // The window manager draws its frame in the dark variant when the window's X property
    // _GTK_THEME_VARIANT says "dark"; without the property it uses its default (light) one.
    void ApplyThemeVariant() {
        GdkWindow* g = gtk_widget_get_window(FWindow);
        if (g && GDK_IS_X11_WINDOW(g))
            gdk_x11_window_set_theme_variant(g, FOptions.DarkFrame ? const_cast<char*>("dark") : nullptr);
    }
    static GdkWindowEdge GdkEdgeOf(TWindowEdge edge) {
        switch (edge) {
        case TWindowEdge::NorthWest:
            return GDK_WINDOW_EDGE_NORTH_WEST;
        case TWindowEdge::North:
            return GDK_WINDOW_EDGE_NORTH;
        case TWindowEdge::NorthEast:
            return GDK_WINDOW_EDGE_NORTH_EAST;
        case TWindowEdge::West:
            return GDK_WINDOW_EDGE_WEST;
        case TWindowEdge::East:
            return GDK_WINDOW_EDGE_EAST;
        case TWindowEdge::SouthWest:
            return GDK_WINDOW_EDGE_SOUTH_WEST;
        case TWindowEdge::South:
            return GDK_WINDOW_EDGE_SOUTH;
        default:
            return GDK_WINDOW_EDGE_SOUTH_EAST;
        }
    }
    static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* e, TGtkWindow* self) {
        // Hiding and showing withdraw and map the window: no change the form asked to hear of.
        if (e->new_window_state & GDK_WINDOW_STATE_WITHDRAWN)
            return FALSE;
        const TNativeState state =
            (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED)   ? TNativeState::Minimized
            : (e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) ? TNativeState::Maximized
                                                                 : TNativeState::Normal;
        if (state != self->FState) {
            self->FState = state;
            self->FSettled = true;
            self->FHost.HostWindowStateChanged(state);
        }
        if (e->changed_mask & GDK_WINDOW_STATE_TILED)
            self->FHost.HostWindowTiled((e->new_window_state & GDK_WINDOW_STATE_TILED) != 0);
        return FALSE;
    }
    static gboolean OnDraw(GtkWidget* w, cairo_t* cr, TGtkWindow* self) {
        // A window the window system draws is in sight, whatever was heard of it before.
        self->FHost.HostSeenChanged(true);
        cairo_surface_t* s = self->FHost.HostPresentSurface();
        if (self->FOpaque)
            s = self->FOpaque;
        if (s && self->PutPicture(cr, s))
            return TRUE;
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        if (s) {
            cairo_set_source_surface(cr, s, 0, 0);
            cairo_paint(cr);
        }
        return TRUE;
    }
    // Sends the parts of the picture that the paint's clip holds straight to the X drawable
    // behind it. Cairo would stage them through fresh shared memory, a second copy of the whole
    // window in the program. False when the drawable's pixels are not the picture's 32-bit layout
    // or the clip reaches outside the picture: cairo then does it.
    bool PutPicture(cairo_t* cr, cairo_surface_t* picture) {
        cairo_surface_t* target = cairo_get_target(cr);
        if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_XLIB ||
            cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE)
            return false;
        const cairo_format_t format = cairo_image_surface_get_format(picture);
        const int depth = cairo_xlib_surface_get_depth(target);
        Visual* visual = cairo_xlib_surface_get_visual(target);
        if ((format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) || (depth != 24 && depth != 32) ||
            !visual || visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 ||
            visual->blue_mask != 0xff)
            return false;
        cairo_matrix_t matrix;
        cairo_get_matrix(cr, &matrix);
        if (matrix.xx != 1 || matrix.yy != 1 || matrix.xy != 0 || matrix.yx != 0)
            return false;
        double offsetX = 0, offsetY = 0;
        cairo_surface_get_device_offset(target, &offsetX, &offsetY);
        const int shiftX = static_cast<int>(std::lround(matrix.x0 + offsetX)),
                  shiftY = static_cast<int>(std::lround(matrix.y0 + offsetY));
        const int width = cairo_image_surface_get_width(picture),
                  height = cairo_image_surface_get_height(picture);
        cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
        bool inside = clip->status == CAIRO_STATUS_SUCCESS;
        std::vector<TRect> parts;
        for (int i = 0; inside && i < clip->num_rectangles; ++i) {
            const cairo_rectangle_t& r = clip->rectangles[i];
            const TRect part(static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
                             static_cast<int>(std::ceil(r.x + r.width)),
                             static_cast<int>(std::ceil(r.y + r.height)));
            inside = part.Left >= 0 && part.Top >= 0 && part.Right <= width && part.Bottom <= height;
            if (!part.IsEmpty())
                parts.push_back(part);
        }
        cairo_rectangle_list_destroy(clip);
        if (!inside)
            return false;
        cairo_surface_flush(picture);
        cairo_surface_flush(target);
        Display* display = cairo_xlib_surface_get_display(target);
        const Drawable drawable = cairo_xlib_surface_get_drawable(target);
        XImage image{};
        if (!DescribePicture(picture, depth, visual, image))
            return false;
        GC gc = PresentGC(display, drawable);
        for (const TRect& part : parts)
            SendPart(display, drawable, gc, picture, image, part, {part.Left + shiftX, part.Top + shiftY});
        cairo_surface_mark_dirty(target);
        return true;
    }
    // Puts a part of the picture (described by image) at to in the drawable: from the memory it
    // shares with the server where it lives there, else by sending its pixels.
    static void SendPart(Display* display, Drawable drawable, GC gc, cairo_surface_t* picture, XImage& image,
                         const TRect& part, TPoint to) {
        if (!PutSharedPicture(display, drawable, gc, picture, image, part, to))
            XPutImage(display, drawable, gc, &image, part.Left, part.Top, to.X, to.Y,
                      static_cast<unsigned>(part.Width()), static_cast<unsigned>(part.Height()));
    }
    // An X image over the picture's pixels (32 bits a pixel, as the drawable's visual has them).
    static bool DescribePicture(cairo_surface_t* picture, int depth, Visual* visual, XImage& image) {
        image.width = cairo_image_surface_get_width(picture);
        image.height = cairo_image_surface_get_height(picture);
        image.format = ZPixmap;
        image.data = reinterpret_cast<char*>(cairo_image_surface_get_data(picture));
        image.byte_order = LSBFirst;
        image.bitmap_unit = 32;
        image.bitmap_bit_order = LSBFirst;
        image.bitmap_pad = 32;
        image.depth = depth;
        image.bytes_per_line = cairo_image_surface_get_stride(picture);
        image.bits_per_pixel = 32;
        image.red_mask = visual->red_mask;
        image.green_mask = visual->green_mask;
        image.blue_mask = visual->blue_mask;
        return image.data && XInitImage(&image);
    }
    // What presenting a picture needs of the native window, looked up once for it: whether it is an
    // X window whose visual takes the picture's pixels as they are, and its depth, display and id.
    struct TPresentTarget {
        GdkWindow* Window = nullptr;
        bool Direct = false;
        int Depth = 0;
        Visual* XVisual = nullptr;
        Display* Connection = nullptr;
        ::Window Xid = 0;
    };
    const TPresentTarget& PresentTarget(GdkWindow* window) {
        if (FPresentTarget.Window == window)
            return FPresentTarget;
        FPresentTarget = {window};
        FPresentImage = {};
        if (!GDK_IS_X11_WINDOW(window))
            return FPresentTarget;
        GdkVisual* visual = gdk_window_get_visual(window);
        Visual* xvisual = gdk_x11_visual_get_xvisual(visual);
        const int depth = gdk_visual_get_depth(visual);
        FPresentTarget.Direct = (depth == 24 || depth == 32) && xvisual && xvisual->red_mask == 0xff0000 &&
                                xvisual->green_mask == 0xff00 && xvisual->blue_mask == 0xff;
        FPresentTarget.Depth = depth;
        FPresentTarget.XVisual = xvisual;
        FPresentTarget.Connection = GDK_WINDOW_XDISPLAY(window);
        FPresentTarget.Xid = GDK_WINDOW_XID(window);
        return FPresentTarget;
    }
    // The X image of a premultiplied 32-bit picture for the present target, described once while the
    // picture stays; nullptr for a picture of another kind.
    XImage* PictureImage(cairo_surface_t* picture) {
        if (cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE ||
            cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32)
            return nullptr;
        const XImage& known = FPresentImage;
        if (known.data && known.data == reinterpret_cast<char*>(cairo_image_surface_get_data(picture)) &&
            known.width == cairo_image_surface_get_width(picture) &&
            known.height == cairo_image_surface_get_height(picture) &&
            known.bytes_per_line == cairo_image_surface_get_stride(picture))
            return &FPresentImage;
        FPresentImage = {};
        if (DescribePicture(picture, FPresentTarget.Depth, FPresentTarget.XVisual, FPresentImage))
            return &FPresentImage;
        FPresentImage = {};
        return nullptr;
    }
    // One graphics context for the window's life, not one a drawing; any drawable of the
    // window's depth makes it.
    GC PresentGC(Display* display, Drawable drawable) {
        if (!FPresentGC) {
            FPresentDisplay = display;
            FPresentGC = XCreateGC(display, drawable, 0, nullptr);
        }
        return FPresentGC;
    }
    // The window's shape: its rectangle less the rounded-off corners, one run of pixels a row.
    void ApplyRoundCorners() {
        if (FOptions.PerPixelAlpha)
            return; // that shape follows the picture
        const int width = std::max(1, FOptions.Bounds.Width()),
                  height = std::max(1, FOptions.Bounds.Height());
        if (FRound.cx == 0 || FRound.cy == 0) {
            gtk_widget_shape_combine_region(FWindow, nullptr);
            return;
        }
        const double rx = std::min(FRound.cx / 2.0, width / 2.0),
                     ry = std::min(FRound.cy / 2.0, height / 2.0);
        cairo_region_t* region = cairo_region_create();
        for (int y = 0; y < height; ++y) {
            const double dy = y + 0.5 < ry            ? ry - (y + 0.5)
                              : y + 0.5 > height - ry ? y + 0.5 - (height - ry)
                                                      : 0;
            const double dx = dy > 0 ? rx - rx * std::sqrt(std::max(0.0, 1 - (dy * dy) / (ry * ry))) : 0;
            const int inset = static_cast<int>(std::lround(dx));
            const cairo_rectangle_int_t row{inset, y, std::max(0, width - 2 * inset), 1};
            cairo_region_union_rectangle(region, &row);
        }
        gtk_widget_shape_combine_region(FWindow, region);
        cairo_region_destroy(region);
    }
    // Without a compositor the alpha of an RGBA window does not reach the screen: its see-through
    // pixels would show black and its translucent ones darkened. The window then shows its picture
    // opaque, cut to the pixels that are at least half opaque (alpha 128 and more; alpha 0 is
    // always outside).
    void UpdateShape() {
        cairo_region_t* visible = nullptr;
        cairo_surface_t* opaque = nullptr;
        if (!gdk_screen_is_composited(gtk_widget_get_screen(FWindow))) {
            if (cairo_surface_t* picture = FHost.HostPictureSurface())
                opaque = OpaquePicture(picture, visible);
        }
        if (FOpaque)
            cairo_surface_destroy(FOpaque);
        FOpaque = opaque;
        const bool same = visible && FShape ? cairo_region_equal(visible, FShape) : visible == FShape;
        if (same) {
            if (visible)
                cairo_region_destroy(visible);
            return;
        }
        if (FShape)
            cairo_region_destroy(FShape);
        FShape = visible;
        gtk_widget_shape_combine_region(FWindow, FShape);
    }
    // The picture's straight colours at full alpha (nullptr when no surface can hold them), and the
    // region of its pixels of alpha 128 and more.
    static cairo_surface_t* OpaquePicture(cairo_surface_t* picture, cairo_region_t*& shape) {
        cairo_surface_flush(picture);
        const int width = cairo_image_surface_get_width(picture);
        const int height = cairo_image_surface_get_height(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        const unsigned char* data = cairo_image_surface_get_data(picture);
        cairo_surface_t* opaque = CreatePictureSurface(width, height);
        unsigned char* out = cairo_image_surface_get_data(opaque);
        if (!data || !out) {
            cairo_surface_destroy(opaque);
            return nullptr;
        }
        const int outStride = cairo_image_surface_get_stride(opaque);
        std::vector<cairo_rectangle_int_t> runs;
        for (int y = 0; y < height; ++y) {
            const auto* s = reinterpret_cast<const uint32_t*>(data + y * stride);
            auto* d = reinterpret_cast<uint32_t*>(out + y * outStride);
            int runStart = -1;
            for (int x = 0; x < width; ++x) {
                const uint32_t alpha = s[x] >> 24;
                uint32_t pixel = 0xFF000000u;
                for (int shift = 0; alpha != 0 && shift < 24; shift += 8) {
                    const uint32_t c = (s[x] >> shift) & 0xFFu;
                    pixel |= std::min<uint32_t>(255, (c * 255 + alpha / 2) / alpha) << shift;
                }
                d[x] = pixel;
                const bool inside = alpha >= 128;
                if (inside && runStart < 0) {
                    runStart = x;
                } else if (!inside && runStart >= 0) {
                    runs.push_back({runStart, y, x - runStart, 1});
                    runStart = -1;
                }
            }
            if (runStart >= 0)
                runs.push_back({runStart, y, width - runStart, 1});
        }
        cairo_surface_mark_dirty(opaque);
        shape = cairo_region_create_rectangles(runs.data(), static_cast<int>(runs.size()));
        return opaque;
    }
    static gboolean OnButton(GtkWidget*, GdkEventButton* e, TGtkWindow* self) {
        self->FSettled = true;
        if (!self->FEnabled || e->type == GDK_3BUTTON_PRESS)
            return TRUE;
        const bool down = e->type == GDK_BUTTON_PRESS || e->type == GDK_2BUTTON_PRESS;
        TShiftState shift = ShiftOf(e->state);
        if (down)
            shift.Include(e->button == 3 ? ssRight : e->button == 2 ? ssMiddle : ssLeft);
        else
            shift.Exclude(e->button == 3 ? ssRight : e->button == 2 ? ssMiddle : ssLeft);
        if (e->button > 3)
            return TRUE;
        self->FHost.HostMouseButton(ButtonOf(e->button), down, e->type == GDK_2BUTTON_PRESS, shift,
                                    {static_cast<int>(std::floor(e->x)), static_cast<int>(std::floor(e->y))});
        return TRUE;
    }
    static gboolean OnMotion(GtkWidget*, GdkEventMotion* e, TGtkWindow* self) {
        if (self->FEnabled)
            self->FHost.HostMouseMove(
                ShiftOf(e->state), {static_cast<int>(std::floor(e->x)), static_cast<int>(std::floor(e->y))});
        return TRUE;
    }
    // A window manager's or another client's pointer grab (some managers grab around every click)
    // sends a leave while the pointer stays where it is, and GDK hands it on in normal mode; the
    // pointer entering a child window is an inferior crossing. Hover and capture stay unless the
    // pointer is no longer over this window.
    static gboolean OnLeave(GtkWidget*, GdkEventCrossing* e, TGtkWindow* self) {
        if (e->detail != GDK_NOTIFY_INFERIOR && !self->PointerOver())
            self->FHost.HostMouseLeave();
        return TRUE;
    }
    // Whether the pointer is over this window itself, not over another window above it.
    bool PointerOver() const {
        GdkDisplay* display = gtk_widget_get_display(FWindow);
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        GdkWindow* under = gdk_device_get_window_at_position(pointer, nullptr, nullptr);
        return under && gdk_window_get_toplevel(under) == gtk_widget_get_window(FWindow);
    }
    static gboolean OnScroll(GtkWidget*, GdkEventScroll* e, TGtkWindow* self) {
        if (!self->FEnabled)
            return TRUE;
        int delta = 0;
        if (e->direction == GDK_SCROLL_UP)
            delta = 120;
        else if (e->direction == GDK_SCROLL_DOWN)
            delta = -120;
        else if (e->direction == GDK_SCROLL_SMOOTH) {
            // Smooth deltas are gathered until they make whole units.
            self->FSmooth += -e->delta_y * 120.0;
            delta = static_cast<int>(self->FSmooth);
            self->FSmooth -= delta;
        }
        if (delta != 0)
            self->FHost.HostMouseWheel(
                delta, ShiftOf(e->state),
                {static_cast<int>(std::floor(e->x)), static_cast<int>(std::floor(e->y))});
        return TRUE;
    }
    static gboolean OnKey(GtkWidget*, GdkEventKey* e, TGtkWindow* self) {
        self->FSettled = true;
        if (!self->FEnabled)
            return TRUE;
        const bool down = e->type == GDK_KEY_PRESS;
        const uint16_t vk = KeyValToVirtualKey(e->keyval);
        // The input method sees every key first; what it consumes is its own. Its text comes
        // back through "commit", during the filtering or later (an IME's candidate window).
        self->UpdateImCursor();
        const bool composing = self->FComposing;
        self->FCommitted.clear();
        self->FFiltering = true;
        const bool consumed = gtk_im_context_filter_keypress(self->FIm, e);
        self->FFiltering = false;
        if (consumed) {
            // A key that simply gave its character (no composition running) is still a key
            // press for the form, followed by that character.
            if (down && vk && !composing && !self->FComposing && !self->FCommitted.empty())
                self->FHost.HostKey(true, vk, ShiftOf(e->state));
            if (!self->FCommitted.empty())
                self->FHost.HostChar(self->FCommitted);
            self->FCommitted.clear();
            return TRUE;
        }
        if (vk)
            self->FHost.HostKey(down, vk, ShiftOf(e->state));
        if (down) {
            const gunichar ch = gdk_keyval_to_unicode(e->keyval);
            if (ch >= 32 && ch != 127 && !(e->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) {
                char buf[8] = {};
                g_unichar_to_utf8(ch, buf);
                self->FHost.HostChar(buf);
            } else if (ch == 8 || ch == 13 || ch == 27 || ch == 9) {
                self->FHost.HostChar(std::string(1, static_cast<char>(ch)));
            }
        }
        return TRUE;
    }
    static gboolean OnConfigure(GtkWidget* w, GdkEventConfigure* e, TGtkWindow* self) {
        // Until the window manager has mapped the window its position is not known yet: the one
        // it was asked for stands.
        int x = self->FOptions.Bounds.Left, y = self->FOptions.Bounds.Top;
        if (GdkWindow* g = gtk_widget_get_window(w); g && self->FMapped) {
            gdk_window_get_origin(g, &x, &y);
            if (self->PutBackWhereShown({x, y}) || self->OnItsWayBack({x, y})) {
                x = self->FOptions.Bounds.Left;
                y = self->FOptions.Bounds.Top;
            }
        }
        const TRect bounds = Bounds(x, y, e->width, e->height);
        const bool resized = bounds.Width() != self->FOptions.Bounds.Width() ||
                             bounds.Height() != self->FOptions.Bounds.Height();
        self->FOptions.Bounds = bounds;
        if (resized && self->FRound.cx > 0)
            self->ApplyRoundCorners();
        self->FHost.HostBoundsChanged(bounds);
        return FALSE;
    }
    static gboolean OnMapEvent(GtkWidget* w, GdkEvent* e, TGtkWindow* self) {
        self->FMapped = e->type == GDK_MAP;
        // Window managers unmap a minimised window and the windows of the workspaces not shown.
        self->FHost.HostSeenChanged(self->FMapped);
        if (!self->FMapped) {
            // Shown again, placed again.
            self->FPlacedAgain = false;
            self->FPutBackAt = 0;
            self->FSettled = false;
        }
        if (self->FMapped) {
            // Where the window manager put it.
            GtkAllocation a;
            gtk_widget_get_allocation(w, &a);
            int x = 0, y = 0;
            gdk_window_get_origin(gtk_widget_get_window(w), &x, &y);
            const TRect bounds = Bounds(x, y, a.width, a.height);
            if (!self->PutBackWhereShown(bounds.TopLeft())) {
                self->FOptions.Bounds = bounds;
                self->FHost.HostBoundsChanged(bounds);
            }
            // A window manager may miss an activation asked for before it managed the window:
            // asked again now that the window is on the screen.
            if (self->FFocusOnMap && !gtk_window_is_active(self->Gtk()))
                gdk_window_focus(gtk_widget_get_window(w), self->ActivationTime());
            self->FFocusOnMap = false;
        }
        return FALSE;
    }
    // Until a managed window is settled, a move the program did not ask for is the window manager
    // placing it: fluxbox places a window whose frame would reach above the screen beside the others, and at
    // times puts a new window 18 pixels off, also after it has mapped it. Asked once more (once a
    // show), the window goes where it was shown; true then.
    bool PutBackWhereShown(const TPoint& at) {
        const TPoint asked = FOptions.Bounds.TopLeft();
        if (Unmanaged() || FSettled || FPlacedAgain || FState != TNativeState::Normal || at == asked)
            return false;
        FPlacedAgain = true;
        FPutBackAt = g_get_monotonic_time();
        gtk_window_move(Gtk(), asked.X, asked.Y);
        return true;
    }
    // Whether a window put back is not there yet: until the window manager has moved it, its
    // configures still show the place it chose (fluxbox puts a frameless window at the screen's top
    // left corner, and activates it there). The window is on its way until it is where it was
    // shown, its state changes, or a few seconds have passed (the manager may keep its own place).
    bool OnItsWayBack(const TPoint& at) {
        constexpr gint64 AnswerMicroseconds = 3000000;
        if (FPutBackAt && (at == FOptions.Bounds.TopLeft() || FState != TNativeState::Normal ||
                           g_get_monotonic_time() - FPutBackAt > AnswerMicroseconds))
            FPutBackAt = 0;
        return FPutBackAt != 0;
    }
    static void OnImCommit(GtkIMContext*, const gchar* text, TGtkWindow* self) {
        if (!text || !*text)
            return;
        if (self->FFiltering)
            self->FCommitted += text;
        else if (self->FEnabled)
            self->FHost.HostChar(text);
    }
    static void OnImPreedit(GtkIMContext* im, TGtkWindow* self) {
        gchar* preedit = nullptr;
        gtk_im_context_get_preedit_string(im, &preedit, nullptr, nullptr);
        self->FComposing = preedit && *preedit;
        g_free(preedit);
    }
    // The candidate window of the input method goes below the focused control's caret.
    void UpdateImCursor() {
        const TRect r = FHost.HostTextCursor();
        if (r.IsEmpty())
            return;
        GdkRectangle area{r.Left, r.Top, r.Width(), r.Height()};
        gtk_im_context_set_cursor_location(FIm, &area);
    }
    static gboolean OnFocus(GtkWidget* w, GdkEventFocus* e, TGtkWindow* self) {
        // A window manager letting a hidden window go may give it the focus for a moment: a hidden
        // window is never active.
        if (e->in && !gtk_widget_get_visible(w))
            return FALSE;
        if (e->in) {
            self->FSettled = true; // the window manager is done placing it when it activates it
            self->UpdateImCursor();
            gtk_im_context_focus_in(self->FIm);
        } else {
            gtk_im_context_focus_out(self->FIm);
            self->FComposing = false;
        }
        self->FHost.HostActivated(e->in != 0);
        return FALSE;
    }
    static gboolean OnDelete(GtkWidget*, GdkEvent*, TGtkWindow* self) {
        self->FHost.HostCloseRequest();
        return TRUE; // the form decides
    }

    IWindowHost& FHost;
    TWindowOptions FOptions;
    GtkWidget* FWindow = nullptr;
    // While the window manager lets the window go after a hide, a show waits until it is done.
    std::unique_ptr<TWithdrawal> FWithdrawal;
    struct TLaterShow {
        bool Activate;
        guint32 Time;
    };
    std::optional<TLaterShow> FShowLater;
    TPresentTarget FPresentTarget;
    XImage FPresentImage{}; // of the picture presented last
    // The graphics context of PutPicture and PresentPart, and its display.
    Display* FPresentDisplay = nullptr;
    GC FPresentGC = nullptr;
    bool FEnabled = true;
    // The window's own group, so that GTK's grab for a modal window never swallows the input of
    // another (a menu opened from the dialog); the forms keep modality themselves.
    GtkWindowGroup* FGroup = nullptr;
    // The X server has mapped the window (its position on the screen is known).
    bool FMapped = false;
    // Shown with activation and not mapped yet.
    bool FFocusOnMap = false;
    // Since the window was last mapped: it was moved back to its asked place after the window
    // manager placed it; it is settled (it was activated, the user pressed a button or a key in it,
    // or its state changed), and every move from then on is followed.
    bool FPlacedAgain = false;
    gint64 FPutBackAt = 0; // when it was moved back, while it is not there yet (OnItsWayBack)
    bool FSettled = false;
    // The radii of the rounded corners (0: none).
    TSize FRound;
    // The state the window manager reported last.
    TNativeState FState = TNativeState::Normal;
    TCursor FCursorShown = crDefault;
    // The bounding shape in use (nullptr: none).
    cairo_region_t* FShape = nullptr;
    // Without a compositor: the picture of a per-pixel-alpha window as it is shown (nullptr: the
    // presented surface is shown).
    cairo_surface_t* FOpaque = nullptr;
    double FSmooth = 0;
    // The input method of the window's keys.
    GtkIMContext* FIm = nullptr;
    // Text committed while a key is filtered, delivered after it.
    std::string FCommitted;
    bool FFiltering = false;
    // A composition (preedit text) is running.
    bool FComposing = false;
};

class TGtkBackend final : public TWindowBackend {
public:
    const char* Name() const override { return "gtk"; }
    std::unique_ptr<INativeWindow> CreateNativeWindow(IWindowHost& host,
                                                      const TWindowOptions& options) override {
        return std::make_unique<TGtkWindow>(host, options);
    }
    bool Composited() override { return gdk_screen_is_composited(gdk_screen_get_default()); }
    std::vector<TMonitorInfo> Monitors() override {
        std::vector<TMonitorInfo> list;
        GdkDisplay* display = gdk_display_get_default();
        const int n = gdk_display_get_n_monitors(display);
        GdkMonitor* primary = gdk_display_get_primary_monitor(display);
        for (int i = 0; i < n; ++i) {
            GdkMonitor* m = gdk_display_get_monitor(display, i);
            GdkRectangle g, wa;
            gdk_monitor_get_geometry(m, &g);
            gdk_monitor_get_workarea(m, &wa);
            list.push_back({Bounds(g.x, g.y, g.width, g.height), Bounds(wa.x, wa.y, wa.width, wa.height),
                            m == primary || (!primary && i == 0)});
        }
        return list;
    }
    TPoint CursorPos() override {
        GdkDisplay* display = gdk_display_get_default();
        GdkSeat* seat = gdk_display_get_default_seat(display);
        int x = 0, y = 0;
        gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
        return {x, y};
    }
    void SetCursorPos(TPoint p) override {
        GdkDisplay* display = gdk_display_get_default();
        GdkSeat* seat = gdk_display_get_default_seat(display);
        gdk_device_warp(gdk_seat_get_pointer(seat), gdk_display_get_default_screen(display), p.X, p.Y);
    }
    void Beep(uint32_t) override { gdk_display_beep(gdk_display_get_default()); }
    // Published only by an XSETTINGS manager: GDK has the setting then, and GTK's settings object
    // tells of its changes.
    std::optional<std::string> DesktopThemeName() override {
        GValue value = G_VALUE_INIT;
        g_value_init(&value, G_TYPE_STRING);
        std::optional<std::string> name;
        if (gdk_screen_get_setting(gdk_screen_get_default(), "gtk-theme-name", &value) &&
            g_value_get_string(&value))
            name = g_value_get_string(&value);
        g_value_unset(&value);
        return name;
    }
    bool HasClipboardText() override {
        return gtk_clipboard_wait_is_text_available(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    }
    std::string ClipboardText() override {
        gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
        std::string result = text ? text : "";
        g_free(text);
        return result;
    }
    void SetClipboardText(const std::string& text) override {
        GtkClipboard* c = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        gtk_clipboard_set_text(c, text.c_str(), static_cast<gint>(text.size()));
        gtk_clipboard_store(c);
    }
    std::string PrimarySelectionText() override {
        gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_PRIMARY));
        std::string result = text ? text : "";
        g_free(text);
        return result;
    }
    void SetPrimarySelectionText(const std::string& text) override {
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_PRIMARY), text.c_str(),
                               static_cast<gint>(text.size()));
    }
    // The X11 root window holds the whole virtual screen. Its pixels are read through shared
    // memory where the server offers it, else straight into the picture through the connection.
    cairo_surface_t* CaptureScreen(const TRect& area) override {
        if (cairo_surface_t* shared = ReadRootArea(gdk_display_get_default(), area))
            return shared;
        GdkWindow* root = gdk_get_default_root_window();
        if (!root || area.IsEmpty())
            return nullptr;
        cairo_surface_t* result =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.Width(), area.Height());
        cairo_t* cr = cairo_create(result);
        // Beyond the screen: black, as the shared-memory reading gives it.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        gdk_cairo_set_source_window(cr, root, -area.Left, -area.Top);
        cairo_paint(cr);
        const bool failed = cairo_status(cr) != CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        if (failed) {
            cairo_surface_destroy(result);
            return nullptr;
        }
        cairo_surface_flush(result);
        return result;
    }
    int MessageBox(const std::string& text, const std::string& caption, uint32_t type) override {
        GtkMessageType kind = GTK_MESSAGE_OTHER;
        switch (type & 0xF0) {
        case MB_ICONERROR:
            kind = GTK_MESSAGE_ERROR;
            break;
        case MB_ICONWARNING:
            kind = GTK_MESSAGE_WARNING;
            break;
        case MB_ICONINFORMATION:
            kind = GTK_MESSAGE_INFO;
            break;
        default:
            break;
        }
        const bool question = (type & 0x0F) == MB_YESNO;
        UseDesktopTheme();
        GtkWidget* dialog =
            gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, kind,
                                   question ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK, "%s", text.c_str());
        if (!caption.empty())
            gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
        gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
        gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
        const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
        gtk_widget_destroy(dialog);
        if (question)
            return response == GTK_RESPONSE_YES ? IDYES : IDNO;
        return IDOK;
    }
};

} // namespace

uint16_t KeyValToVirtualKey(unsigned keyval) {
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z)
        return static_cast<uint16_t>('A' + (keyval - GDK_KEY_a));
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z)
        return static_cast<uint16_t>(keyval);
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9)
        return static_cast<uint16_t>(keyval);
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12)
        return static_cast<uint16_t>(VK_F1 + (keyval - GDK_KEY_F1));
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9)
        return static_cast<uint16_t>(VK_NUMPAD0 + (keyval - GDK_KEY_KP_0));
    switch (keyval) {
    case GDK_KEY_BackSpace:
        return VK_BACK;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
        return VK_TAB;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        return VK_RETURN;
    case GDK_KEY_Escape:
        return VK_ESCAPE;
    case GDK_KEY_space:
        return VK_SPACE;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
        return VK_DELETE;
    case GDK_KEY_Insert:
        return VK_INSERT;
    case GDK_KEY_Home:
        return VK_HOME;
    case GDK_KEY_End:
        return VK_END;
    case GDK_KEY_Page_Up:
        return VK_PRIOR;
    case GDK_KEY_Page_Down:
        return VK_NEXT;
    case GDK_KEY_Left:
        return VK_LEFT;
    case GDK_KEY_Right:
        return VK_RIGHT;
    case GDK_KEY_Up:
        return VK_UP;
    case GDK_KEY_Down:
        return VK_DOWN;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
        return VK_SHIFT;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
        return VK_CONTROL;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
        return VK_MENU;
    case GDK_KEY_Menu:
        return VK_APPS;
    case GDK_KEY_plus:
        return VK_OEM_PLUS;
    case GDK_KEY_minus:
        return VK_OEM_MINUS;
    case GDK_KEY_comma:
        return VK_OEM_COMMA;
    case GDK_KEY_period:
        return VK_OEM_PERIOD;
    default:
        return 0;
    }
}

namespace {

// The window manager publishes the work area (the screen less its panels) on the root window;
// GDK reads it each time it is asked but says nothing when it changes.
GdkFilterReturn WatchWorkArea(GdkXEvent* event, GdkEvent*, gpointer) {
    const auto* x = static_cast<const XEvent*>(event);
    if (x->type == PropertyNotify && x->xproperty.atom == gdk_x11_get_xatom_by_name("_NET_WORKAREA"))
        MonitorsChanged();
    return GDK_FILTER_CONTINUE;
}

void FollowMonitorChanges() {
    GdkScreen* screen = gdk_screen_get_default();
    g_signal_connect(screen, "monitors-changed", G_CALLBACK(+[](GdkScreen*, gpointer) { MonitorsChanged(); }),
                     nullptr);
    GdkWindow* root = gdk_screen_get_root_window(screen);
    gdk_window_set_events(root,
                          static_cast<GdkEventMask>(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
    gdk_window_add_filter(root, WatchWorkArea, nullptr);
}

} // namespace

std::unique_ptr<TWindowBackend> CreateGtkBackend() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return nullptr;
    gdk_set_allowed_backends("x11");
    // Windows are drawn with cairo, never with OpenGL: without this GDK loads the GL driver (with
    // its compiler, tens of megabytes) at start-up only to rank the X visuals for GL.
    g_setenv("GDK_GL", "disable", FALSE);
    const std::optional<std::string> theme = AskForPlainTheme();
    // Pango reads the font configuration on a thread of its own from when its font map is made:
    // made now, it is read alongside GTK's start-up instead of holding up the first text. With the
    // fonts of the last run remembered, the first texts need no configuration: it is read when
    // pango first lays out a text.
    if (!FontMatchesRemembered())
        pango_cairo_font_map_get_default();
    if (!gtk_init_check(nullptr, nullptr)) {
        PutThemeVariableBack(theme);
        return nullptr;
    }
    gtk_settings_get_default();
    PlainTheme = true;
    PutThemeVariableBack(theme);
    FollowMonitorChanges();
    g_signal_connect(gtk_settings_get_default(), "notify::gtk-theme-name",
                     G_CALLBACK(+[](GObject*, GParamSpec*, gpointer) { DesktopThemeNameChanged(); }),
                     nullptr);
    return std::make_unique<TGtkBackend>();
}

} // namespace vcl::backend
