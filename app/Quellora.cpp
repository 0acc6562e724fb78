// Quellora: a session timer for players of computer games.

#include "app/ActionExecutor.h"
#include "app/ActionsFile.h"
#include "app/AssetPresentation.h"
#include "design/core/Lumo.ProgramServices.h"
#include "platform/rtl/Params.h"
#include "platform/rtl/Random.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "utility/Tarn.Audio.h"

#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <string>

namespace {

// The data folder under the publisher's folder in the user's configuration folder.
std::string DataFolder() {
    return std::string(g_get_user_config_dir()) + "/Brightvane/Quellora/";
}

// SIGINT, SIGTERM and SIGHUP end the main loop, so shutdown runs as after a normal close.
void EndOnSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        g_unix_signal_add(
            signal,
            [](gpointer) -> gboolean {
                if (vcl::Application)
                    vcl::Application->Terminate();
                return G_SOURCE_CONTINUE;
            },
            nullptr);
}

} // namespace

int main(int argc, char** argv) {
    // Start-up, in the order the program's parts depend on each other.
    rtl::SetCommandLine(argc, argv);
    rtl::Randomize();
    Tarn::InitializeAudio();
    {
        const auto application = vcl::Make<vcl::TApplication>();
        Lumo::StartProgramServices();
        application->Initialize();
        Quellora::AssetStoreFolder = DataFolder() + "Asset Store/";
        Quellora::DatabaseFolder = DataFolder() + "Database/";

        // The session's pass: every 10 ms, each action that fired presents its asset.
        auto* threadReSync = vcl::Create<vcl::TTimer>(application.get());
        threadReSync->SetInterval(10);
        threadReSync->SetOnTimer([](vcl::TObject*) { Quellora::ExecutorPass(Quellora::ShowAsset); });

        EndOnSignals();
        application->Run();

        // Shutdown, in reverse: the session's workers first, then the windows with the timer.
        Quellora::ShutdownExecutor();
        Lumo::StopProgramServices();
    }
    // The sound threads end before the audio device closes.
    Quellora::ShutdownPlayback();
    Tarn::FinalizeAudio();
    return 0;
}
