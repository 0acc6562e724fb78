// Fuzz target for Uninstall's command line: the input is the argument vector, the arguments
// separated by NUL bytes, read by the start-up for a per-user installation whose recorded folder,
// data folder and registry key do not exist. The reading never crashes or hangs, never writes or deletes a
// file and never shows a window: the silent mode's steps find nothing to remove, the own program
// file that "-auto-delete" would remove does not exist, and the process cannot end, sleep or start
// programs. The help ends with 0, the silent mode with its outcome's code; any other run returns
// with the page it starts on. Built for libFuzzer (QUELLORA_LIBFUZZER, clang) and everywhere with
// the stand-alone driver in FuzzDriver.cpp.

#include "design/core/Lumo.Utilities.h"
#include "tests/fuzz/FuzzStartUp.h"
#include "uninstaller/MainUnit.h"
#include "uninstaller/RemovalSteps.h"

#include <cstdint>

namespace {

constexpr const char* Target = "Uninstall command line";

void Check(bool condition, const char* what) {
    FuzzStartUp::Check(condition, Target, what);
}

// The start-up's state as a fresh process has it, over an installation with nothing to remove.
void ResetProgram() {
    using namespace Uninstall;
    TUninstallProgram::MakeFresh();
    LoadAppInfoConstants();
    // A record without a folder is refused; one whose folder has gone leaves nothing to remove.
    AppInfo.InstallPath = FuzzFiles::Folder() + "no-install";
    AppInfo.AppDataPath = FuzzFiles::Folder() + "no-data";
    AppInfo.UserInstall = true;
    AppInfo.RegistryHIVE = "HKEY_CURRENT_USER";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStartUp::TMachine& machine = FuzzStartUp::Machine(Target);
    static const bool ownFile = [] {
        Uninstall::SetOwnProgramFile(FuzzFiles::Folder() + "no-program/Uninstall.exe");
        return true;
    }();
    (void)ownFile;

    ResetProgram();
    const int code = FuzzStartUp::RunWithArguments(machine, FuzzStartUp::Arguments(data, size),
                                                   [] { Uninstall::ParseCommandLine(); });

    // The switches are looked up again for the checks, with the same arguments.
    rtl::SetCommandLine(FuzzStartUp::Arguments(data, size));
    const bool help = Lumo::HasParameter("help");
    const bool silent = Lumo::HasParameter("silent");
    const bool start = Lumo::HasParameter("start");
    const bool keepData = Lumo::HasParameter("keep-app-data");
    rtl::SetCommandLine(std::vector<std::string>());

    Check(!help || (code == 0 && Uninstall::Quitting), "the help did not end the run with 0");
    Check(help || !silent || (code == 0 && Uninstall::UninstallSuccess),
          "the silent mode did not end with its outcome");
    Check(code != -1 || Uninstall::StartPage == (start ? 3 : 1), "the window starts on another page");
    Check(help || Uninstall::AppInfo.RemoveProgramData == !keepData,
          "the data folder's choice is not the switch's");
    Check(machine.Spawned.empty(), "a program was started");
    Check(machine.Clock.Sleeps == 0, "the run waited");
    return 0;
}
