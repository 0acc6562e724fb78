#include "app/QuelloraProgram.h"

#include "app/ActionExecutor.h"
#include "app/AssetPresentation.h"
#include "app/EndSignals.h"
#include "app/MainUI.h"
#include "app/SessionModel.h"
#include "design/core/Lumo.AppManager.h"
#include "design/core/Lumo.Instances.h"
#include "design/core/Lumo.ProgramServices.h"
#include "platform/rtl/Params.h"
#include "platform/rtl/Random.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/graphics/FontMatches.h"
#include "platform/win/DesktopSettings.h"
#include "utility/Tarn.Audio.h"
#include "utility/Tarn.IniSettings.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace Quellora {

TQuelloraProgram::TQuelloraProgram()
    : EndProcess([](int ExitCode) {
          std::fflush(nullptr);
          _exit(ExitCode);
      }) {}

TQuelloraProgram::~TQuelloraProgram() {
    for (auto& worker : Workers) {
        worker->Terminate();
        worker->Resume();
    }
    Workers.clear(); // each worker joins in its destructor
}

namespace {

// The fonts the texts were drawn with are remembered in the user's cache folder (from which a
// start takes them without reading the font configuration); nothing is remembered without a
// usable cache folder.
void KeepFontMatches() {
    const std::string cache = winapi::GetCacheHome();
    if (!cache.empty() && cache.front() == '/' && cache.rfind("/.cache", 0) != 0)
        vcl::KeepFontMatchesIn(cache + "/Brightvane/Quellora/font matches");
}

} // namespace

void TQuelloraProgram::Start(int argc, char** argv) {
    rtl::SetCommandLine(argc, argv);
    rtl::Randomize();
    Tarn::InitializeAudio();
    KeepFontMatches();
    FApplication = vcl::Make<vcl::TApplication>().release();
    Lumo::StartProgramServices();
    Lumo::InitializeAppManager();
    FApplication->Initialize();
    InstallEndSignals();
    // The main window runs the start-up while created; a second instance told to close stops there.
    FApplication->CreateForm<TMain>();
}

void TQuelloraProgram::Run() {
    if (!Lumo::AppManagerData->InstanceClosing())
        FApplication->Run();
}

void TQuelloraProgram::Shutdown() {
    ShutdownExecutor();
    vcl::Free(FApplication);
    FApplication = nullptr;
    Lumo::FinalizeAppManager();
    Lumo::FinalizeInstances();
    Lumo::StopProgramServices();
    SettingsFile.reset();
    StatusFile.reset();
    // The sound threads end before the audio device closes.
    ShutdownPlayback();
    Tarn::FinalizeAudio();
}

bool TQuelloraProgram::SessionRunning() const {
    return std::any_of(ExecutorThreads.begin(), ExecutorThreads.end(),
                       [](const auto& entry) { return entry.load(std::memory_order_acquire) != nullptr; });
}

void TQuelloraProgram::EndBySignal() {
    if (!vcl::Application)
        return;
    if (auto* main = dynamic_cast<TMain*>(vcl::Application->MainForm()))
        main->EndBySignal();
    else
        vcl::Application->Terminate();
}

TQuelloraProgram& Program() {
    static TQuelloraProgram program;
    return program;
}

void TQuelloraProgram::MakeFresh() {
    // In place, so that the global names, references into it, stay valid.
    TQuelloraProgram& program = Program();
    std::destroy_at(&program);
    std::construct_at(&program);
}

} // namespace Quellora
