#include "app/EndSignals.h"

#include "app/MainUI.h"
#include "platform/vcl/Forms.h"

#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <vector>

namespace Quellora {

namespace {

std::vector<guint> Sources;

gboolean EndOnSignal(gpointer) {
    if (!vcl::Application)
        return G_SOURCE_CONTINUE;
    if (auto* main = dynamic_cast<TMain*>(vcl::Application->MainForm()))
        main->EndBySignal();
    else
        vcl::Application->Terminate();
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
