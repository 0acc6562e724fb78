#pragma once
// Uninstall's start-up: the language of its texts, the installation it removes, the temporary copy it
// runs from when started from inside the install folder, the command line with its silent mode, the
// progress lines for the console it was started from, the quit routine and the exit codes. The
// wizard window is created only after all of this; the silent mode removes and ends the process
// before any window exists.

#include "installer/shared/WizardForm.h"
#include "uninstaller/UninstallProgram.h"

#include <string>
#include <vector>

namespace Lumo {
class FXCheckBox;
class FXLayout;
class FXProgress;
class FXTextBox;
} // namespace Lumo

namespace vcl {
class TTimer;
}

namespace Uninstall {

// The start-up's state (IsAdmin, AutoDelete, Quitting, StartPage, FinishAction, LanguageList,
// CurrentLanguage) and the wizard window while it exists (Uninstaller) are the program's
// (uninstaller/UninstallProgram.h).

// The text "-help" shows; lines end with a carriage return.
inline constexpr const char* HelpText =
    "Avalabile Parameters:\r"
    "\r"
    "------------------------\r"
    "-help -> Shows this information\r"
    "-language <id> -- Select language\r"
    "-silent -> Installs the program in the background with no GUI\r"
    "-start -> Starts the instalation process after opening the program\r"
    "-auto-close -> Close the uninstaller after the operation completed\r"
    "-auto-delete -> Auto-delete installer when closed\r"
    "\r"
    "Exit code 6 -> Administrator rights are needed but cannot be asked for (no pkexec)\r";
// The name of the temporary copy in the user's temporary folder.
inline constexpr const char* TempCopyName = "uninstaller_temp.exe";

// The language setup: the languages of the embedded archive, the user's or "-language"'s choice
// among them (English otherwise) and the global language manager over the archive.
void InitializeMainUnit();
void FinalizeMainUnit();

// Fills AppInfo from the package's constants and the "Uninstall" record; without a record the process
// ends with 10. An all-users removal with administrator rights takes the data folder of the user who
// asked for the rights (PKEXEC_UID, else SUDO_UID); the administrator's own only when nobody else
// asked.
void LoadUninstallConfig();
// Started from inside the install folder: copies the program to the temporary folder, starts the
// copy with "-auto-delete" and the own arguments and ends the process with 0. When no copy can be
// made or started, the removal runs from here (a running program's file can be deleted).
void RelaunchFromTemp();
// Reads the switches; "-help" ends the process with 0, the silent mode removes and ends it.
void ParseCommandLine();
// The installation's program runs: its program file in the install folder, for a per-user
// installation only this user's.
bool IsProgramRunning();
// An all-users installation without administrator rights starts Uninstall again elevated and waits
// for it; the process then ends with 3.
void EnsureElevation();
// Deletes the own program file when asked and ends the run: closes the shown wizard window (its
// message loop then ends), else ends the process with UninstallExitCode().
void QuitUninstaller();
// 0 after a successful removal, 2 after a failed one, else 1.
int UninstallExitCode();

// The start-up before the window: the installation, the temporary copy, the command line. Returns
// the exit code the run would end with (the silent mode and "-help" end the process).
int StartUninstaller();
// The end of every run: a temporary copy deletes its own file; returns the exit code.
int FinishRun();
// The program block after the module's set-up: the start-up, then the wizard window until it
// closes. Returns the exit code.
int RunUninstaller();

// Uninstall's main window: a wizard of five pages (welcome, running program, removal, success,
// error) that drives the removal steps with a 750 ms timer, one step per tick.
class TUninstaller : public InstallerShared::TWizardForm {
public:
    explicit TUninstaller(vcl::TComponent* AOwner);

    vcl::TTimer* UninstallTick = nullptr;

    Lumo::FXLayout* Page_Welcome = nullptr;
    Lumo::FXTextBox* Program_title = nullptr;
    Lumo::FXCheckBox* Option_RemoveProgramData = nullptr;
    Lumo::FXTextBox* Program_Install_Description = nullptr;
    Lumo::FXLayout* Page_Uninstall = nullptr;
    Lumo::FXProgress* Uninstall_Progress = nullptr;
    Lumo::FXTextBox* Uninstall_Steps[3] = {};

    // The page Next leads to from Page (0: stay); pages 4 and 5 quit.
    int NextPage(int Page);
    void GoToPage(int Page) override;

private:
    InstallerShared::TWindowName<TUninstaller> FWindowName{Uninstaller, this};

    void Build();
    void FormCreate(vcl::TObject* Sender) override;
    void NavClicker(vcl::TObject* Sender) override;
    void UninstallDone();

    void StepsDone() override { UninstallDone(); }
    void StepsCancelled() override;
    void ShowButtonsFor(int Page) override;
};

// The program file this process runs from; tests name another one (empty: the real one).
void SetOwnProgramFile(const std::string& path);

} // namespace Uninstall
