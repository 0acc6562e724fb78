/* A bare GTK 3 window of the main window's size: the start-up the program's own is compared with.
   With "--wake-every-second" it also wakes once a second and does nothing: what any program that
   refreshes once a second pays before it draws. */

#include <gtk/gtk.h>
#include <string.h>

static gboolean Wake(gpointer data) {
    (void)data;
    return G_SOURCE_CONTINUE;
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Bare GTK window");
    gtk_window_set_default_size(GTK_WINDOW(window), 1084, 792);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show(window);
    if (argc > 1 && strcmp(argv[1], "--wake-every-second") == 0)
        g_timeout_add(1000, Wake, NULL);
    gtk_main();
    return 0;
}
