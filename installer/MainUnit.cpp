#include "installer/MainUnit.h"

#include "design/core/Lumo.Utilities.h"
#include "installer/InstallSteps.h"
#include "installer/PackageConfig.h"
#include "installer/shared/Tarn.Instances.h"
#include "installer/shared/Tarn.SysUtils.h"
#include "installer/shared/Tarn.Windows.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Params.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win/Shell.h"
#include "utility/Tarn.Files.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"

#include <filesystem>
#include <sstream>

namespace VarnelSetup {

using InstallerShared::ConsoleOutput;
using Lumo::HasParameter;
using Tarn::GetParameterValue;

bool IsAdmin = false;
bool Force = false;
bool AutoDelete = false;
uint8_t StartPage = 2;
std::string TitleSuffix;
bool Quitting = false;
InstallerShared::TPreviousInstall PreviousInstall;
std::vector<Tarn::TLanguageISO639> LanguageList;
Tarn::TLanguageISO639 CurrentLanguage = Tarn::ISO_en;

const char* const HelpText =
    "Avalabile Parameters:\r"
    "\r"
    "------------------------\r"
    "-help -- Shows this information\r"
    "-language <id> -- Select language\r"
    "-silent -- Installs the program in the background with no GUI\r"
    "-start -- Starts the GUI install immediately\r"
    "-force -- Permit multiple instances of the installer and bypass dialog confirmations\r"
    "-auto-delete -- Auto-delete installer when closed\r"
    "\r"
    "-auto-execute -- Close installer and execute the app after installation\r"
    "-auto-close -- Close the installer after installation\r"
    "\r"
    "-user -- Install application for this user\r"
    "-alluser -- Install application for all users\r"
    "-installpath <PATH> -- Set the install path\r"
    "-option-<ID> <BOOLEAN> --  Set one of the 3 options to a specified boolean value\r";

namespace {

enum class TMode { Normal, Start, Silent };

Tarn::TProcess RunningProgram;

// A Boolean of the command line: false only for "false" (any case) or "0".
bool SwitchBool(const std::string& text) {
    return !(rtl::LowerCase(text) == "false" || text == "0");
}

std::vector<std::string> HelpLines() {
    std::vector<std::string> lines;
    std::istringstream text(HelpText);
    for (std::string line; std::getline(text, line, '\r');)
        lines.push_back(line);
    lines.emplace_back(); // the text ends with a carriage return
    return lines;
}

// The folder that the install path lies in (the path without a trailing delimiter, then its
// parent); empty for a relative path, which is refused like a folder that does not exist.
bool InstallParentExists(const std::string& path) {
    if (path.empty() || path.front() != '/')
        return false;
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::filesystem::path parent = std::filesystem::path(folder).parent_path();
    std::error_code error;
    return std::filesystem::is_directory(parent, error);
}

} // namespace

void InitializeMainUnit() {
    InstallerShared::InitializeLanguages(LanguageList, CurrentLanguage);
}

void FinalizeMainUnit() {
    Tarn::FreeLanguageManager();
    Tarn::ReleaseInstanceGuard();
}

void CheckPreviousInstall() {
    PreviousInstall = InstallerShared::GetPreviousInstall(AppInfo.AppName, InstallOptions.InstallSupport);
    if (!PreviousInstall.Exists)
        return;
    InstallOptions.InstallPath = PreviousInstall.InstallPath;
    InstallOptions.InstallPathAll = PreviousInstall.InstallPath;
    InstallOptions.InstallPathUser = PreviousInstall.InstallPath;
    std::error_code error;
    if (std::filesystem::is_directory(PreviousInstall.InstallPath, error))
        InstallOptions.AllowCustomPath = false;
    if (PreviousInstall.Version.NewerThan(AppInfo.ProgramVersion) && !Force) {
        if (HasParameter("silent")) {
            // Nobody can answer the question in silent mode: nothing is installed.
            ConsoleOutput(
                "(!) Installed version is newer: nothing was installed (-force installs it anyway)");
            rtl::Halt(4);
        }
        if (InstallerShared::ModalMessage("Installed version is newer",
                                          "The version of this application you are installing is older than "
                                          "the present version on this computer. Continue anyways?",
                                          {Lumo::mbYes, Lumo::mbNo}) != vcl::mrYes)
            rtl::Halt(4);
    }
    TitleSuffix += " - Update to new version";
    InstallOptions.InstallSupport = PreviousInstall.Kind;
    if (PreviousInstall.Kind == TInstallSupport::AllUser && !IsAdmin)
        InstallerShared::Relaunch("-alluser", true);
    InstallOptions.InstallPick =
        PreviousInstall.Kind == TInstallSupport::AllUser ? TInstallPick::AllUser : TInstallPick::User;
}

bool IsProgramRunning() {
    return InstallOptions.CanBeRun && InstallerShared::FindProcess(AppInfo.ExeOfPath, RunningProgram);
}

void EnsureElevation() {
    if (InstallOptions.InstallPick == TInstallPick::AllUser && !IsAdmin)
        InstallerShared::Relaunch("-alluser", true);
}

void ParseCommandLine() {
    if (HasParameter("help")) {
        if (InstallerShared::StartedFromConsole())
            for (const std::string& line : HelpLines())
                ConsoleOutput(line);
        else
            vcl::MessageBox(HelpText, "Help");
        rtl::Halt(0);
    }
    ConsoleOutput("");

    AutoDelete = HasParameter("auto-delete") || HasParameter("ad");
    if (HasParameter("auto-close") || HasParameter("closeafterfinish"))
        FinishAction = 1;
    if (HasParameter("auto-execute") || HasParameter("startafterfinish"))
        FinishAction = 2;

    TMode mode = TMode::Normal;
    if (HasParameter("start"))
        mode = TMode::Start;
    if (HasParameter("silent"))
        mode = TMode::Silent;

    if (!PreviousInstall.Exists) {
        TInstallPick scope = TInstallPick::Unset;
        if (HasParameter("user"))
            scope = TInstallPick::User;
        if (HasParameter("alluser"))
            scope = TInstallPick::AllUser;
        if (scope != TInstallPick::Unset) {
            if (InstallOptions.InstallSupport == TInstallSupport::Both)
                InstallOptions.InstallPick = scope;
            else
                ConsoleOutput("(!) Installation does not allow changing install type.");
        }
        if (HasParameter("installpath")) {
            InstallOptions.InstallPath = Tarn::ExpandPath(GetParameterValue("installpath"));
            if (!InstallParentExists(InstallOptions.InstallPath))
                InstallerShared::FatalError("The provided instalation path is invalid!", 11);
        }
    }

    bool* const options[] = {&InstallOptions.Option1, &InstallOptions.Option2, &InstallOptions.Option3};
    for (int n = 1; n <= 3; ++n) {
        const std::string name = "option-" + std::to_string(n);
        if (!HasParameter(name))
            continue;
        *options[n - 1] = SwitchBool(GetParameterValue(name));
        ConsoleOutput("(!) Set option " + std::to_string(n) + " to " + (*options[n - 1] ? "true" : "false"));
    }

    if (mode != TMode::Normal && InstallOptions.InstallPick == TInstallPick::Unset) {
        switch (InstallOptions.InstallSupport) {
        case TInstallSupport::AllUser:
            InstallOptions.InstallPick = TInstallPick::AllUser;
            break;
        case TInstallSupport::ThisUser:
            InstallOptions.InstallPick = TInstallPick::User;
            break;
        case TInstallSupport::Both:
            break;
        }
        if (InstallOptions.InstallPick == TInstallPick::Unset)
            InstallOptions.InstallPick = IsAdmin ? TInstallPick::AllUser : TInstallPick::User;
    }
    EnsureElevation();
    if (InstallOptions.InstallPath.empty())
        InstallOptions.FetchInstallPath();

    switch (mode) {
    case TMode::Normal:
        return;
    case TMode::Start:
        ConsoleOutput("(!) Installation type: normal");
        StartPage = 7;
        return;
    case TMode::Silent:
        break;
    }
    ConsoleOutput("(!) Installation type: silent");
    for (int count = 1; IsProgramRunning(); ++count) {
        ConsoleOutput("Waiting for program to quit (" + std::to_string(count) + ")...");
        rtl::Sleep(1000);
    }
    // The steps stop at the first failure and take back what the run made.
    for (int step = 1; step <= 5; ++step) {
        try {
            DoInstallStep(step);
        } catch (const std::exception& error) {
            ConsoleOutput(error.what());
        }
    }
    ConsoleOutput(InstallSuccess ? "(!) Installation successfull" : "(!) Installation has failed");
    if (FinishAction == 0)
        FinishAction = 1;
    RunFinishAction();
    QuitInstaller(); // the finish action quits; this is for a run that did not
}

void QuitInstaller() {
    Quitting = true;
    if (AutoDelete)
        winapi::DeleteFileLater(rtl::ParamStr(0), 3000);
    rtl::Halt(InstallExitCode());
}

int RunInstaller() {
    IsAdmin = Tarn::IsAdministrator();
    Force = HasParameter("force");
    SetQuitRoutine([] { QuitInstaller(); });
    Tarn::StartInstanceGuard(false, true);
    if (Tarn::HasOtherInstance() && !Force)
        InstallerShared::FatalError("Another instance of the installer is already running", 5);
    LoadPackageConfig();
    CheckPreviousInstall();
    ParseCommandLine();
    // The wizard window comes with its own unit; until then a run with a window ends here.
    return InstallExitCode();
}

} // namespace VarnelSetup
