// Fuzz target for VarnelSetup's command line: the input is the argument vector, the arguments
// separated by NUL bytes, read by the start-up with a fresh package and no earlier installation.
// The reading never crashes or hangs, never writes or deletes a file and never shows a window: the
// install engine has already failed, so the silent mode's steps do nothing, and the process cannot
// end, sleep or start programs. The help ends with 0; the silent mode, a refused install path and
// the elevation end the run with their own codes; any other run returns with the page it starts on.
// Built for libFuzzer (QUELLORA_LIBFUZZER, clang) and everywhere with the stand-alone driver in
// FuzzDriver.cpp.

#include "design/core/Lumo.Utilities.h"
#include "installer/InstallSteps.h"
#include "installer/MainUnit.h"
#include "installer/PackageConfig.h"
#include "tests/fuzz/FuzzStartUp.h"

#include <cstdint>

namespace {

using FuzzStartUp::THalted;

constexpr const char* Target = "Setup command line";

void Check(bool condition, const char* what) {
    FuzzStartUp::Check(condition, Target, what);
}

// The start-up's state as a fresh process has it.
void ResetProgram() {
    using namespace VarnelSetup;
    LoadPackageConfig();
    // A program of the same name running elsewhere on the machine would keep the silent mode
    // waiting for it to quit.
    InstallOptions.CanBeRun = false;
    IsAdmin = false;
    Force = false;
    AutoDelete = false;
    StartPage = 2;
    TitleSuffix.clear();
    Quitting = false;
    PreviousInstall = {};
    // The engine's flags are only ever set: a failed run makes every later step do nothing.
    InstallFailed = true;
    InstallSuccess = false;
    TempDir.clear();
    FinishAction = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStartUp::TMachine& machine = FuzzStartUp::Machine(Target);
    static const bool quitRoutine = [] {
        VarnelSetup::SetQuitRoutine([] { throw THalted{VarnelSetup::InstallExitCode()}; });
        return true;
    }();
    (void)quitRoutine;

    ResetProgram();
    const int code = FuzzStartUp::RunWithArguments(machine, FuzzStartUp::Arguments(data, size),
                                                   [] { VarnelSetup::ParseCommandLine(); });

    // The switches are looked up again for the checks, with the same arguments.
    rtl::SetCommandLine(FuzzStartUp::Arguments(data, size));
    const bool help = Lumo::HasParameter("help");
    const bool silent = Lumo::HasParameter("silent");
    const bool start = Lumo::HasParameter("start");
    rtl::SetCommandLine(std::vector<std::string>());

    Check(!help || code == 0, "the help did not end the run with 0");
    Check(code == -1 || code == 0 || code == 2 || code == 3 || code == 11, "the run ended with another code");
    Check(code != -1 || !silent, "the silent mode returned to the window");
    Check(code != -1 || VarnelSetup::StartPage == (start ? 7 : 2), "the window starts on another page");
    Check(machine.Spawned.empty() || (code == 3 && machine.Spawned.size() == 1),
          "a program was started other than the elevated installer");
    Check(machine.Clock.Sleeps <= 1, "the run waited");
    Check(!VarnelSetup::InstallSuccess, "the engine installed");
    return 0;
}
