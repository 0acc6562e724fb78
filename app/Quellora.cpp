// Quellora: a session timer for players of computer games.

#include "app/ActionExecutor.h"
#include "app/AssetPresentation.h"
#include "app/EndSignals.h"
#include "app/MainUI.h"
#include "design/core/Lumo.AppManager.h"
#include "design/core/Lumo.Instances.h"
#include "design/core/Lumo.ProgramServices.h"
#include "platform/rtl/Params.h"
#include "platform/rtl/Random.h"
#include "platform/vcl/Forms.h"
#include "utility/Tarn.Audio.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"

int main(int argc, char** argv) {
    // Start-up, in the order the program's parts depend on each other.
    rtl::SetCommandLine(argc, argv);
    rtl::Randomize();
    Tarn::InitializeAudio();
    {
        const auto application = vcl::Make<vcl::TApplication>();
        Lumo::StartProgramServices();
        Lumo::InitializeAppManager();
        application->Initialize();
        Quellora::InstallEndSignals();

        // The main window runs the start-up (settings, language, actions, licence) while created;
        // a second instance told to close stops there and shows nothing.
        application->CreateForm<Quellora::TMain>();
        if (!Lumo::AppManagerData->InstanceClosing())
            application->Run();

        // Shutdown, in reverse: the session's workers first, then the windows (the application
        // manager stores the window's placement as its form goes).
        Quellora::ShutdownExecutor();
    }
    Lumo::FinalizeAppManager();
    Lumo::FinalizeInstances();
    Lumo::StopProgramServices();
    Quellora::SettingsFile.reset();
    Quellora::StatusFile.reset();
    // The sound threads end before the audio device closes.
    Quellora::ShutdownPlayback();
    Tarn::FinalizeAudio();
    return 0;
}
