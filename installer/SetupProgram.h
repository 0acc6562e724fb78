#pragma once
// The running VarnelSetup as one object: what the installer holds from start-up to its end (the
// package and its options, the start-up's switches, the earlier installation, the language, the
// install engine's run) and the order in which its parts start and end. The units' global names
// (AppInfo, InstallOptions, InstallFailed, ...) are references into it; tests make it fresh.

#include "installer/PackageConfig.h"
#include "utility/Tarn.Languages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vcl {
class TApplication;
}

namespace VarnelSetup {

class TInstaller;

class TSetupProgram {
public:
    // Start-up: the command line, a check that the package is inside the program (false: a broken
    // build, nothing started), the application and program services (no window services in silent
    // mode), then the language setup.
    bool Start(int argc, char** argv);
    // The installer's run (silent, or the wizard); its exit code.
    int Run();
    // Shutdown, in reverse: the language setup, the program services, the application.
    void Shutdown();

    // Everything as at a fresh start (tests).
    static void MakeFresh();

    // ---- the package (PackageConfig) ----
    TAppInfo AppInfo;
    TInstallOptions InstallOptions;

    // ---- the start-up (MainUnit) ----
    bool IsAdmin = false;
    bool Force = false;      // "-force": several instances, no downgrade question
    bool AutoDelete = false; // delete the installer's own file after quitting
    uint8_t StartPage = 2;   // the page the window shows first
    std::string TitleSuffix;
    bool Quitting = false;
    InstallerShared::TPreviousInstall PreviousInstall;
    std::vector<Tarn::TLanguageISO639> LanguageList;
    Tarn::TLanguageISO639 CurrentLanguage = Tarn::ISO_en;
    // The wizard window while it exists.
    TInstaller* Installer = nullptr;

    // ---- the install engine's run (InstallSteps); the flags are only ever set ----
    bool InstallFailed = false;
    bool InstallSuccess = false;
    std::string TempDir;      // the installer's temporary folder, with a trailing delimiter
    std::string FailureText;  // why the installation was refused, in the page's language; empty: not said
    uint8_t FinishAction = 0; // 0 nothing, 1 quit, 2 start the installed program and quit

private:
    vcl::TApplication* FApplication = nullptr; // made by Start, freed by Shutdown
};

// The program of this process.
TSetupProgram& Program();

// The names the units use for what the program holds.
inline auto& AppInfo = Program().AppInfo;
inline auto& InstallOptions = Program().InstallOptions;
inline auto& IsAdmin = Program().IsAdmin;
inline auto& Force = Program().Force;
inline auto& AutoDelete = Program().AutoDelete;
inline auto& StartPage = Program().StartPage;
inline auto& TitleSuffix = Program().TitleSuffix;
inline auto& Quitting = Program().Quitting;
inline auto& PreviousInstall = Program().PreviousInstall;
inline auto& LanguageList = Program().LanguageList;
inline auto& CurrentLanguage = Program().CurrentLanguage;
inline auto& Installer = Program().Installer;
inline auto& InstallFailed = Program().InstallFailed;
inline auto& InstallSuccess = Program().InstallSuccess;
inline auto& TempDir = Program().TempDir;
inline auto& FailureText = Program().FailureText;
inline auto& FinishAction = Program().FinishAction;

} // namespace VarnelSetup
