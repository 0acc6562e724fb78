#pragma once

// A managed window that is hidden is let go by the window manager some time later: it takes the
// window out of its frame and marks it withdrawn (the window's WM_STATE). A window mapped again
// before that races the manager, which then unmanages the new map: it unmaps the window again and
// takes the focus away (seen on fluxbox when a menu is opened right after it closed). A show waits
// until the manager has let the window go, as the X conventions ask of clients.

#include <functional>

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkEventProperty GdkEventProperty;

namespace vcl::backend {

class TWithdrawal {
public:
    // Done runs when a withdrawal ends (the window manager let the window go, or it gave no sign
    // within a few seconds).
    TWithdrawal(GtkWidget* window, std::function<void()> done);
    ~TWithdrawal();
    TWithdrawal(const TWithdrawal&) = delete;
    TWithdrawal& operator=(const TWithdrawal&) = delete;

    // Called as the window is hidden: a withdrawal runs when a window manager has the window.
    void Begin();
    bool Running() const { return FTimeout != 0; }

private:
    // Whether the window manager has the window: it marked it normal or iconic.
    bool Managed() const;
    void End();
    static int OnProperty(GtkWidget* widget, GdkEventProperty* event, TWithdrawal* self);

    GtkWidget* FWindow;
    std::function<void()> FDone;
    unsigned FTimeout = 0; // the source that ends a withdrawal the manager never answers
};

} // namespace vcl::backend
