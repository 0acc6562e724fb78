/*
 * Registers one GLib source per signal, each passing the request to the program object.
 */
#include "app/EndSignals.h"

#include "app/QuelloraProgram.h"

#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <vector>

namespace Quellora {

namespace {

std::vector<guint> Sources;

gboolean EndOnSignal(gpointer) {
    Program().EndBySignal();
    // Keeps the source installed, so a repeated signal is served too and its id stays valid for
    // removal.
    return G_SOURCE_CONTINUE;
}

} // namespace

void InstallEndSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        Sources.push_back(g_unix_signal_add(signal, EndOnSignal, nullptr));
}

void RemoveEndSignals() {
    for (const guint source : Sources)
        g_source_remove(source);
    Sources.clear();
}

} // namespace Quellora
