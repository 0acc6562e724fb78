#pragma once
// VarnelSetup's start-up: the language of its texts, the single instance, the earlier installation,
// the command line with its silent mode, the progress lines for the console it was started from,
// the quit routine and the exit codes. The wizard window is created only after all of this; the
// silent mode installs and ends the process before any window exists.

#include "installer/SetupProgram.h"
#include "installer/shared/InstallerShared.h"
#include "installer/shared/WizardForm.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lumo {
class FXButton;
class FXCheckBox;
class FXEdit;
class FXLayout;
class FXProgress;
class FXRadioButton;
class FXScrollLayout;
class FXTextBox;
} // namespace Lumo

namespace vcl {
class TRichEdit;
class TTimer;
} // namespace vcl

namespace VarnelSetup {

// The start-up's state (IsAdmin, Force, AutoDelete, StartPage, TitleSuffix, Quitting,
// PreviousInstall, LanguageList, CurrentLanguage) and the wizard window while it exists
// (Installer) are the program's (installer/SetupProgram.h).

// The text "-help" shows; lines end with a carriage return.
inline constexpr const char* HelpText =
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
    "-option-<ID> <BOOLEAN> --  Set one of the 3 options to a specified boolean value\r"
    "\r"
    "Exit code 6 -- Administrator rights are needed but cannot be asked for (no pkexec)\r";

// The language setup: the languages of the embedded archive, the user's or "-language"'s choice
// among them (English otherwise) and the global language manager over the archive.
void InitializeMainUnit();
void FinalizeMainUnit();

// Applies an earlier installation to the options: its folder, its scope and the question before a
// downgrade (ends the process with 4 when refused; in silent mode the answer is no).
void CheckPreviousInstall();
// Reads the switches; "-help" ends the process with 0, the silent mode installs and ends it.
void ParseCommandLine();
// The program of the installation being made runs: the package's program file in the install folder,
// for a per-user installation only this user's.
bool IsProgramRunning();
// An all-users installation without administrator rights starts the installer again elevated
// (the process ends with 3).
void EnsureElevation();
// Sets the exit code from the run's outcome and ends the run: closes the shown wizard window (its
// message loop then ends), else ends the process at once.
void QuitInstaller();

// The start-up before the window: instance guard, package, earlier installation, command line.
// Returns the exit code the run would end with (the silent mode and "-help" end the process).
int StartInstaller();
// The program block after the module's set-up: the start-up, then the wizard window until it
// closes. Returns the exit code.
int RunInstaller();

// VarnelSetup's main window: a wizard of nine pages (told apart by their Tag) from the choice of
// the scope through the running-program check, the licence and the settings to the installation,
// which it drives with a 750 ms timer, one step per tick, ending on the success or the error page.
class TInstaller : public InstallerShared::TWizardForm {
public:
    explicit TInstaller(vcl::TComponent* AOwner);

    Lumo::FXButton* Navigation_Info = nullptr;
    Lumo::FXButton* Navigation_Previous = nullptr;
    vcl::TTimer* InstallTick = nullptr;

    Lumo::FXLayout* Page_InstallPick = nullptr;
    Lumo::FXTextBox* InstallType_Title = nullptr;
    Lumo::FXTextBox* InstallType_Text = nullptr;
    Lumo::FXButton* InstallType_AllUser = nullptr;
    Lumo::FXButton* InstallType_ThisUser = nullptr;

    Lumo::FXLayout* Page_Welcome = nullptr;
    Lumo::FXTextBox* Program_Title = nullptr;
    Lumo::FXTextBox* Program_Install_Description = nullptr;

    Lumo::FXLayout* Page_License = nullptr;
    Lumo::FXTextBox* License_Title = nullptr;
    vcl::TRichEdit* EULA = nullptr;
    Lumo::FXRadioButton* License_Agree = nullptr;
    Lumo::FXRadioButton* License_Disagree = nullptr;

    Lumo::FXLayout* Page_Settings = nullptr;
    Lumo::FXTextBox* Settings_Text = nullptr;
    Lumo::FXScrollLayout* Settings_Scroll = nullptr;
    Lumo::FXLayout* Option_Extensions = nullptr;
    Lumo::FXCheckBox* Extension_1 = nullptr;
    Lumo::FXCheckBox* Extension_2 = nullptr;
    Lumo::FXCheckBox* Extension_3 = nullptr;
    Lumo::FXLayout* Option_Shortcut = nullptr;
    Lumo::FXTextBox* Shortcut_Title = nullptr;
    Lumo::FXCheckBox* Create_Desktop = nullptr;
    Lumo::FXCheckBox* Create_StartMenu = nullptr;
    Lumo::FXLayout* Option_Path = nullptr;
    Lumo::FXTextBox* Path_Title = nullptr;
    Lumo::FXEdit* Option_SetPath = nullptr;
    Lumo::FXLayout* Option_Options = nullptr;
    Lumo::FXTextBox* Options_Title = nullptr;
    Lumo::FXCheckBox* Option_1 = nullptr;
    Lumo::FXCheckBox* Option_2 = nullptr;
    Lumo::FXCheckBox* Option_3 = nullptr;

    Lumo::FXLayout* Page_Ready = nullptr;
    Lumo::FXTextBox* Ready_Title = nullptr;
    Lumo::FXTextBox* Ready_Text = nullptr;

    Lumo::FXLayout* Page_Installing = nullptr;
    Lumo::FXProgress* Install_Progress = nullptr;
    Lumo::FXTextBox* Installing_Steps[5] = {};

    Lumo::FXButton* Navigation_Run = nullptr;
    Lumo::FXButton* FXButton1 = nullptr;

    // The page Next leads to from Page (0: stay); may ask the user or start the installer again.
    int NextPage(int Page);
    // The page Previous leads to from Page (0: stay).
    int PreviousPage(int Page) const;
    bool PageAllowed(int Page) const;
    void GoToPage(int Page) override;

private:
    InstallerShared::TWindowName<TInstaller> FWindowName{Installer, this};

    void Build();
    void BuildPages();
    void BuildSettingsPage();

    void FormCreate(vcl::TObject* Sender) override;
    void NavClicker(vcl::TObject* Sender) override;
    void Navigation_InfoClick(vcl::TObject* Sender);
    void Navigation_RunClick(vcl::TObject* Sender);
    void FXButton1Click(vcl::TObject* Sender);
    void InstallType_AllUserCheck(vcl::TObject* Sender);

    void LoadSettings();
    // Takes the settings page into the options; false (after telling why) refuses the path.
    bool ApplySettings();
    void StartInstall();
    void InstallDone();

    void StepsDone() override { InstallDone(); }
    void StepsCancelled() override;
    void ShowButtonsFor(int Page) override;
    void EnableNavigation(bool enabled) override;
    void ThemeChanged() override;
};

} // namespace VarnelSetup
