/*
 * Waits for an X11 window manager to let go of a window that is being hidden, then calls the done
 * callback. A timeout source measures the wait and its id doubles as the running flag. Property
 * events re-read the window's state and can end the wait early; otherwise the timeout ends it.
 */
#include "platform/vcl/backend/Withdrawal.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace vcl::backend {

namespace {

// A window manager that never marks the window withdrawn does not hold its shows back for longer.
constexpr unsigned AnswerMilliseconds = 2000;

} // namespace

// Takes no reference on the widget, which must still exist when the destructor disconnects the
// handler.
TWithdrawal::TWithdrawal(GtkWidget* window, std::function<void()> done)
    : FWindow(window), FDone(std::move(done)) {
    gtk_widget_add_events(FWindow, GDK_PROPERTY_CHANGE_MASK);
    g_signal_connect(FWindow, "property-notify-event", G_CALLBACK(OnProperty), this);
}

TWithdrawal::~TWithdrawal() {
    g_signal_handlers_disconnect_by_data(FWindow, this);
    if (FTimeout)
        g_source_remove(FTimeout);
}

void TWithdrawal::Begin() {
    // Must be called while the widget still counts as visible. A wait already running keeps its
    // original deadline.
    if (Running() || !gtk_widget_get_visible(FWindow) || !Managed())
        return;
    FTimeout = g_timeout_add(
        AnswerMilliseconds,
        [](gpointer data) -> gboolean {
            auto* self = static_cast<TWithdrawal*>(data);
            // Cleared before the callback, so Running() is already false there and the destructor
            // won't remove this source again.
            self->FTimeout = 0;
            self->FDone();
            return G_SOURCE_REMOVE;
        },
        this);
}

bool TWithdrawal::Managed() const {
    GdkWindow* window = gtk_widget_get_window(FWindow);
    if (!window || !GDK_IS_X11_WINDOW(window))
        return false;
    Display* display = GDK_WINDOW_XDISPLAY(window);
    const Atom wmState = gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(window), "WM_STATE");
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    gdk_x11_display_error_trap_push(gdk_window_get_display(window));
    // Xlib hands back format 32 data as an array of long, even where long has 64 bits.
    const int status = XGetWindowProperty(display, GDK_WINDOW_XID(window), wmState, 0, 1, False, wmState,
                                          &type, &format, &count, &after, &data);
    gdk_x11_display_error_trap_pop_ignored(gdk_window_get_display(window));
    // The first field is the state: 0 withdrawn, 1 normal, 3 iconic.
    const bool managed = status == Success && type == wmState && format == 32 && count >= 1 &&
                         reinterpret_cast<const long*>(data)[0] != WithdrawnState;
    if (data)
        XFree(data);
    return managed;
}

void TWithdrawal::End() {
    // Removing the timeout first keeps FDone from running twice for one wait.
    g_source_remove(FTimeout);
    FTimeout = 0;
    FDone();
}

int TWithdrawal::OnProperty(GtkWidget*, GdkEventProperty* event, TWithdrawal* self) {
    if (self->Running() && event->atom == gdk_atom_intern_static_string("WM_STATE") && !self->Managed())
        self->End();
    return FALSE;
}

} // namespace vcl::backend
