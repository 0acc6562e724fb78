#pragma once
// The running Uninstall as one object: what it holds from start-up to its end (the installation it
// removes, the start-up's switches, the language, the removal's outcome) and the order in which its
// parts start and end. The units' global names (AppInfo, UninstallFailed, StartPage, ...) are
// references into it; tests make it fresh.

#include "uninstaller/AppInfo.h"
#include "utility/Tarn.Languages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vcl {
class TApplication;
}

namespace Uninstall {

class TUninstaller;

class TUninstallProgram {
public:
    // Start-up: the command line, a check that the language pages are inside the program (false: a
    // broken build, nothing started), the application and program services (no window services in
    // silent mode), then the language setup.
    bool Start(int argc, char** argv);
    // The removal's run (silent, or the wizard); its exit code.
    int Run();
    // Shutdown, in reverse: the language setup, the program services, the application.
    void Shutdown();

    // Everything as at a fresh start (tests).
    static void MakeFresh();

    // ---- the start-up (MainUnit) ----
    bool IsAdmin = false;
    bool AutoDelete = false;  // delete the own program file when quitting
    bool Quitting = false;    // the quit routine has run
    uint8_t StartPage = 1;    // the page the window shows first
    uint8_t FinishAction = 0; // 0 nothing, 1 quit
    std::vector<Tarn::TLanguageISO639> LanguageList;
    Tarn::TLanguageISO639 CurrentLanguage = Tarn::ISO_en;
    // The wizard window while it exists.
    TUninstaller* Uninstaller = nullptr;

    // ---- the removal engine's run (RemovalSteps); the flags are only ever set ----
    TAppInfo AppInfo;
    bool UninstallFailed = false;
    bool UninstallSuccess = false;
    // Why the removal was refused or failed, in the page's language; empty when nothing said why.
    std::string FailureText;

private:
    vcl::TApplication* FApplication = nullptr; // made by Start, freed by Shutdown
};

// The program of this process.
TUninstallProgram& Program();

// The names the units use for what the program holds.
inline auto& IsAdmin = Program().IsAdmin;
inline auto& AutoDelete = Program().AutoDelete;
inline auto& Quitting = Program().Quitting;
inline auto& StartPage = Program().StartPage;
inline auto& FinishAction = Program().FinishAction;
inline auto& LanguageList = Program().LanguageList;
inline auto& CurrentLanguage = Program().CurrentLanguage;
inline auto& Uninstaller = Program().Uninstaller;
inline auto& AppInfo = Program().AppInfo;
inline auto& UninstallFailed = Program().UninstallFailed;
inline auto& UninstallSuccess = Program().UninstallSuccess;
inline auto& FailureText = Program().FailureText;

} // namespace Uninstall
