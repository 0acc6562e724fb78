/* A bare GTK 3 window of the main window's size: the start-up the program's own is compared with.
   With "--wake-every-second" it also wakes once a second and does nothing: what any program that
   refreshes once a second pays before it draws. With "--clock-every-second" it shows a label that
   it sets to the seconds since its start once a second: what GTK itself pays for such a refresh. */

#include <gtk/gtk.h>
#include <string.h>

static gboolean Wake(gpointer data) {
    (void)data;
    return G_SOURCE_CONTINUE;
}

static gboolean Tick(gpointer data) {
    static unsigned seconds = 0;
    char text[32];
    ++seconds;
    g_snprintf(text, sizeof text, "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    gtk_label_set_text(GTK_LABEL(data), text);
    return G_SOURCE_CONTINUE;
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Bare GTK window");
    gtk_window_set_default_size(GTK_WINDOW(window), 1084, 792);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    const char* mode = argc > 1 ? argv[1] : "";
    GtkWidget* clock = NULL;
    if (strcmp(mode, "--clock-every-second") == 0) {
        clock = gtk_label_new("00:00:00");
        gtk_container_add(GTK_CONTAINER(window), clock);
    }
    gtk_widget_show_all(window);
    if (clock)
        g_timeout_add(1000, Tick, clock);
    else if (strcmp(mode, "--wake-every-second") == 0)
        g_timeout_add(1000, Wake, NULL);
    gtk_main();
    return 0;
}
