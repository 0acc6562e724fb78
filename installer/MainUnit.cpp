/*
 * Runs an installer from its start-up checks to the last page of its wizard. StartInstaller fills
 * the shared state in a fixed order: flags, instance guard, package settings, earlier
 * installation, then the command line, each stage reading what the one before it left. A silent
 * run does its work inside ParseCommandLine, while otherwise RunInstaller creates the TInstaller
 * form and runs its message loop. In the form, NavClicker asks NextPage or PreviousPage for a page
 * number, PageAllowed filters it and GoToPage makes the change. Both ways of running keep their
 * choices in InstallOptions and take their work from the same ProgramSteps description.
 */
#include "installer/MainUnit.h"

#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.Edit.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.Progress.h"
#include "design/controls/Lumo.RadioButton.h"
#include "design/controls/Lumo.TextBox.h"
#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.Utilities.h"
#include "installer/InstallSteps.h"
#include "installer/PackageConfig.h"
#include "installer/Package_u.h"
#include "installer/shared/InstallManifest.h"
#include "installer/shared/Lumo.Checkbox.h"
#include "installer/shared/Lumo.Lists.Strings.h"
#include "installer/shared/PageFit.h"
#include "installer/shared/ProgramSteps.h"
#include "installer/shared/Tarn.Files.h"
#include "installer/shared/Tarn.Instances.h"
#include "installer/shared/Tarn.SysUtils.h"
#include "installer/shared/Tarn.Windows.h"
#include "installer/shared/WizardBuilder.h"
#include "platform/resources/Resources.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Params.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/RichEdit.h"
#include "platform/win/Shell.h"
#include "utility/Tarn.Files.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"

#include <filesystem>

namespace VarnelSetup {

using namespace InstallerShared;
using Lumo::HasParameter;
using Tarn::GetParameterValue;

namespace {

// The processes of the installation's program (none when the package's program is not one that runs).
std::vector<Tarn::TProcess> FindRunningProgram() {
    // A package that cannot be run yields an empty list, so IsProgramRunning answers false and
    // neither the silent wait nor the running-program page holds the installation up.
    if (!InstallOptions.CanBeRun)
        return {};
    // The third value is true for a per-user pick and also while the pick is still Unset; AllUser
    // alone turns it off.
    return InstallerShared::FindProgram(
        {InstallOptions.InstallPath, AppInfo.ExeOfPath, InstallOptions.InstallPick != TInstallPick::AllUser});
}

// A Boolean of the command line: false only for "false" (any case) or "0".
bool SwitchBool(const std::string& text) {
    // Any other text counts as true: "FALSE" and "0" switch off, but "no" and "off" switch on.
    return !(rtl::LowerCase(text) == "false" || text == "0");
}

// The folder that the install path lies in (the path without a trailing delimiter, then its
// parent); empty for a relative path, which is refused like a folder that does not exist.
bool InstallParentExists(const std::string& path) {
    if (path.empty() || path.front() != '/')
        return false;
    // The trailing delimiters go first because parent_path treats "/opt/app/" as having the parent
    // "/opt/app", which is the install folder itself. Stripped to "/opt/app" the parent is "/opt".
    // The size check keeps a lone "/" from being emptied.
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::filesystem::path parent = std::filesystem::path(folder).parent_path();
    std::error_code error;
    // With the error_code overload a missing or unreadable parent gives false instead of throwing.
    return std::filesystem::is_directory(parent, error);
}

// The installation's steps. A failed step has set InstallFailed and taken back what the run made; the
// steps after it do nothing.
InstallerShared::TProgramSteps ProgramSteps() {
    // The count of 5 goes with the Installing_Steps array and the loop in BuildPages that creates
    // its labels, so change them together. InstallFailed is passed by address, so whoever runs the
    // steps sees its current value.
    return {5, DoInstallStep, &InstallFailed};
}

} // namespace

// Has to run before the window is built, because Build hands LanguageList and CurrentLanguage to
// the language button.
void InitializeMainUnit() {
    InstallerShared::InitializeLanguages(LanguageList, CurrentLanguage);
}

void FinalizeMainUnit() {
    Tarn::FreeLanguageManager();
    Tarn::ReleaseInstanceGuard();
}

// Runs after LoadPackageConfig, whose AppInfo and InstallOptions it reads, and before
// ParseCommandLine, which ignores the scope and path switches once PreviousInstall.Exists is true.
void CheckPreviousInstall() {
    PreviousInstall = InstallerShared::GetPreviousInstall(AppInfo.AppName, InstallOptions.InstallSupport);
    if (!PreviousInstall.Exists)
        return;
    // The three path fields all get the found folder, so the per-user and all-users values agree
    // with the path in use.
    InstallOptions.InstallPath = PreviousInstall.InstallPath;
    InstallOptions.InstallPathAll = PreviousInstall.InstallPath;
    InstallOptions.InstallPathUser = PreviousInstall.InstallPath;
    std::error_code error;
    // The path is locked only while the old folder is still there. If the installation is recorded
    // but its folder is gone, AllowCustomPath keeps the package's value and the user may still
    // choose a new place.
    if (std::filesystem::is_directory(PreviousInstall.InstallPath, error))
        InstallOptions.AllowCustomPath = false;
    // Force skips the downgrade question in both modes. The silent switch is looked up directly
    // here because ParseCommandLine, which reads the start mode, has not run yet.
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
    // The package's range of scopes is replaced by the scope found. Together with the pick set
    // below, which is never Unset, this keeps FormCreate from opening the scope page for an
    // update.
    InstallOptions.InstallSupport = PreviousInstall.Kind;
    if (PreviousInstall.Kind == TInstallSupport::AllUser && !IsAdmin)
        InstallerShared::RelaunchAndWait("-alluser", true);
    InstallOptions.InstallPick =
        PreviousInstall.Kind == TInstallSupport::AllUser ? TInstallPick::AllUser : TInstallPick::User;
}

bool IsProgramRunning() {
    return !FindRunningProgram().empty();
}

// An Unset pick passes through without a restart. In that case the wizard makes the same check in
// NextPage, once the user has chosen on page 1.
void EnsureElevation() {
    if (InstallOptions.InstallPick == TInstallPick::AllUser && !IsAdmin)
        InstallerShared::RelaunchAndWait("-alluser", true);
}

// The order matters: the switches settle the scope, the scope decides about elevation, and only
// then are the path fetched and the silent steps run. In normal mode the method just returns and
// leaves the rest to the wizard.
void ParseCommandLine() {
    if (HasParameter("help")) {
        InstallerShared::ShowHelp(HelpText);
        rtl::Halt(0);
    }
    ConsoleOutput("");

    AutoDelete = HasParameter("auto-delete") || HasParameter("ad");
    if (HasParameter("auto-close") || HasParameter("closeafterfinish"))
        FinishAction = 1;
    // Tested after the closing switches, so action 2 wins when both kinds are given.
    if (HasParameter("auto-execute") || HasParameter("startafterfinish"))
        FinishAction = 2;

    const TStartMode mode = InstallerShared::ReadStartMode();

    if (PreviousInstall.Exists && HasParameter("installpath"))
        ConsoleOutput("(!) " + RefusalText("installpath_ignored", PreviousInstall.InstallPath));
    if (!PreviousInstall.Exists) {
        // With both scope switches given, -alluser wins because it is tested last. Unset
        // afterwards means that neither was given.
        TInstallPick scope = TInstallPick::Unset;
        if (HasParameter("user"))
            scope = TInstallPick::User;
        if (HasParameter("alluser"))
            scope = TInstallPick::AllUser;
        if (scope != TInstallPick::Unset) {
            // A scope switch counts only for a package that supports both scopes. For a package
            // with one fixed scope the message appears even if the switch names that very scope.
            if (InstallOptions.InstallSupport == TInstallSupport::Both)
                InstallOptions.InstallPick = scope;
            else
                ConsoleOutput("(!) Installation does not allow changing install type.");
        }
        if (HasParameter("installpath")) {
            // The path is expanded before the check, since InstallParentExists accepts only paths
            // that begin with "/". The last folder may still be missing; only its parent has to
            // exist.
            InstallOptions.InstallPath = Tarn::ExpandPath(GetParameterValue("installpath"));
            if (!InstallParentExists(InstallOptions.InstallPath))
                InstallerShared::FatalError("The provided instalation path is invalid!", 11);
        }
    }

    // The array maps the switch number to its field, shifted by one: "-option-2 false" gives n = 2
    // and clears options[1], which is Option2. Options not named keep the value they had.
    bool* const options[] = {&InstallOptions.Option1, &InstallOptions.Option2, &InstallOptions.Option3};
    for (int n = 1; n <= 3; ++n) {
        const std::string name = "option-" + std::to_string(n);
        if (!HasParameter(name))
            continue;
        *options[n - 1] = SwitchBool(GetParameterValue(name));
        ConsoleOutput("(!) Set option " + std::to_string(n) + " to " + (*options[n - 1] ? "true" : "false"));
    }

    // The start and silent modes never show the scope page, so the pick has to be settled here. A
    // package with one scope dictates it; with both, an administrator gets AllUser and anyone else
    // User, which spares a restart for more rights. On a normal start the pick may stay Unset.
    if (mode != TStartMode::Normal && InstallOptions.InstallPick == TInstallPick::Unset) {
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
    // Must follow the choice of scope above and come before the silent steps, which would
    // otherwise run an all-users installation without the rights for it.
    EnsureElevation();
    if (InstallOptions.InstallPath.empty())
        InstallOptions.FetchInstallPath();

    switch (mode) {
    case TStartMode::Normal:
        return;
    case TStartMode::Start:
        ConsoleOutput("(!) Installation type: normal");
        // FormCreate passes this page to GoToPage, and entering page 7 is what starts the
        // installation.
        StartPage = 7;
        return;
    case TStartMode::Silent:
        break;
    }
    ConsoleOutput("(!) Installation type: silent");
    // Looks again after a pause until the program has quit; count only numbers the messages. The
    // wizard has a page for this, but here nobody can be asked.
    for (int count = 1; IsProgramRunning(); ++count) {
        ConsoleOutput("Waiting for program to quit (" + std::to_string(count) + ")...");
        rtl::Sleep(1000);
    }
    // Runs the step list that the wizard drives by its timer, here without a window. The outcome
    // is read from InstallSuccess and FailureText afterwards.
    InstallerShared::RunProgramSteps(ProgramSteps());
    if (!InstallSuccess && !FailureText.empty())
        ConsoleOutput("(!) " + FailureText);
    ConsoleOutput(InstallSuccess ? "(!) Installation successfull" : "(!) Installation has failed");
    // Zero means that no switch chose a finish action. A silent run has no window in which to
    // choose one, so it falls back to 1, the closing action.
    if (FinishAction == 0)
        FinishAction = 1;
    RunFinishAction();
    QuitInstaller(); // the finish action quits; this is for a run that did not
}

// Cleans up first, then ends in one of two ways. With a visible window, Close lets the message
// loop finish and RunInstaller return the code; without one, Halt ends the process here, so
// nothing after the call runs.
void QuitInstaller() {
    Quitting = true;
    RemoveTempDir();
    // ParamStr(0) is the installer's own program file, which is still running at this point, so
    // its deletion is put off instead of being done at once.
    if (AutoDelete)
        winapi::DeleteFileLater(rtl::ParamStr(0), 3000);
    if (Installer && Installer->Visible()) {
        Installer->Close(); // the message loop ends; RunInstaller answers the exit code
        return;
    }
    rtl::Halt(InstallExitCode());
}

int StartInstaller() {
    // IsAdmin and Force come first because the instance check, CheckPreviousInstall and
    // ParseCommandLine all depend on them.
    IsAdmin = Tarn::IsAdministrator();
    Force = HasParameter("force");
    // Registered before the stages below, so a finish action in silent mode already has a way to
    // end the run.
    SetQuitRoutine([] { QuitInstaller(); });
    Tarn::StartInstanceGuard(false, true);
    // The guard is started before the question is asked, and -force lets a second instance go on
    // in spite of the answer.
    if (Tarn::HasOtherInstance() && !Force)
        InstallerShared::FatalError("Another instance of the installer is already running", 5);
    LoadPackageConfig();
    CheckPreviousInstall();
    ParseCommandLine();
    return InstallExitCode();
}

// The result of StartInstaller is dropped on purpose: the exit code is worked out again after the
// message loop, when the outcome of the installation is known.
int RunInstaller() {
    StartInstaller();
    // The form receives the address of this flag, so it has to be false before the form is
    // created.
    Quitting = false;
    vcl::Application->CreateForm<TInstaller>();
    vcl::Application->Run();
    return InstallExitCode();
}

// ---- the wizard window ----

namespace {

// Icon-font glyphs of the window.
constexpr const char* GlyphInformation = "\xEE\xA5\x86"; // U+E946
constexpr const char* GlyphPeople = "\xEE\x9C\x96";      // U+E716
constexpr const char* GlyphPerson = "\xEE\x9D\xBB";      // U+E77B
constexpr const char* GlyphPlay = "\xEE\x9D\xA8";        // U+E768
constexpr const char* GlyphDelete = "\xEE\x9D\x8D";      // U+E74D

// The upper limit in GoToPage. It has to equal the highest number given to a page in BuildPages.
constexpr int PageCount = 9;

// Whether path is folder or lies below it (both absolute, compared by their names).
bool PathWithin(const std::string& path, const std::string& folder) {
    // An empty folder contains nothing. Without this test base would be empty, and an absolute
    // path would count as lying within it because its first character is "/".
    if (folder.empty())
        return false;
    const std::string base = rtl::ExcludeTrailingPathDelimiter(folder);
    const std::string p = rtl::ExcludeTrailingPathDelimiter(path);
    // The character after the shared beginning must be a delimiter. With base "/usr", the path
    // "/usr/lib" has "/" at index 4 and matches, while "/usrlocal" has "l" there and does not.
    return p == base ||
           (p.size() > base.size() && p.compare(0, base.size(), base) == 0 && p[base.size()] == '/');
}

// Left edge and size are fixed and only top varies. The boxes are 30 high and callers place them
// 32 apart, so a taller box would overlap the next row.
Lumo::FXCheckBox* MakeCheck(TInstaller* form, vcl::TWinControl* parent, const char* name,
                            const std::string& text, int top) {
    auto* box = Place<Lumo::FXCheckBox>(form, parent, name, 10, top, 400, 30);
    box->SetText(text);
    return box;
}

} // namespace

// The base form works through what it is given here: the addresses of Quitting and FailureText, so
// that it sees later changes, the quit routine, the search for the running program, and the steps
// that the silent mode also uses.
TInstaller::TInstaller(vcl::TComponent* AOwner)
    : InstallerShared::TWizardForm(
          AOwner, {&Quitting, QuitInstaller, FindRunningProgram, ProgramSteps(), &FailureText}) {
    vcl::ReadComponent(this, [this] { Build(); });
}

void TInstaller::Build() {
    BuildFrame("Installer");

    Navigation_Info = MakeButton(Buttons_Container, "Navigation_Info", "", 16, 14, 38, 36, GlyphInformation);
    Navigation_Info->SetShowText(false);
    // NavClicker acts on tags 1 and 2 alone, and this button has a handler of its own, so 6 never
    // moves the wizard.
    Navigation_Info->SetTag(6);
    Navigation_Info->OnClick = [this](vcl::TObject* Sender) { Navigation_InfoClick(Sender); };

    BuildLanguageButton(60, LanguageList, CurrentLanguage);

    Navigation_Previous =
        MakeButton(Buttons_Container, "Navigation_Previous", Mainui("btn_previous"), 262, 14, 110, 36);
    Navigation_Previous->SetAnchors({vcl::akRight, vcl::akTop});
    // Tag 1 is how NavClicker recognises the way back; tag 2 is the way forward.
    Navigation_Previous->SetTag(1);
    Navigation_Previous->OnClick = [this](vcl::TObject* Sender) { NavClicker(Sender); };

    BuildNextButton();
    InstallTick = BuildStepTimer("InstallTick");
    BuildPages();
}

// The number given to each page is its identity. NextPage, PreviousPage, PageAllowed,
// ShowButtonsFor and GoToPage use the same numbers literally, so inserting or moving a page means
// changing all of them.
void TInstaller::BuildPages() {
    vcl::TWinControl* c = Panels_Container;

    Page_InstallPick = MakePage(this, c, "Page_InstallPick", 1);
    InstallType_Title = MakeText(this, Page_InstallPick, "InstallType_Title", Mainui("installtype_title"), 20,
                                 20, 460, 34, 15);
    InstallType_Text =
        MakeText(this, Page_InstallPick, "InstallType_Text", Mainui("installtype_text"), 20, 62, 460, 48);
    // The two choices one above the other, as wide as the page: each name on one line.
    InstallType_AllUser = MakeButton(Page_InstallPick, "InstallType_AllUser", Mainui("type_alluser"), 20, 130,
                                     460, 60, GlyphPeople);
    InstallType_ThisUser = MakeButton(Page_InstallPick, "InstallType_ThisUser", Mainui("type_currentuser"),
                                      20, 202, 460, 60, GlyphPerson);
    // Both buttons share one handler, which tells them apart by Sender. No button is checked here,
    // so the pick stays open until one is clicked.
    for (Lumo::FXButton* b : {InstallType_AllUser, InstallType_ThisUser}) {
        b->SetButtonKind(Lumo::FXButtonKind::Toggle);
        b->SetLayoutHorizontal(Lumo::TLayout::Beginning);
        b->OnClick = [this](vcl::TObject* Sender) { InstallType_AllUserCheck(Sender); };
    }

    Page_Welcome = MakePage(this, c, "Page_Welcome", 2);
    BuildLogo(Page_Welcome);
    Program_Title =
        MakeText(this, Page_Welcome, "Program_Title", Mainui("welcome_title"), 20, 120, 460, 40, 17);
    Program_Install_Description = MakeText(this, Page_Welcome, "Program_Install_Description",
                                           Mainui("welcome_text"), 20, 168, 460, 120);

    BuildProcessesPage(3, true);

    Page_License = MakePage(this, c, "Page_License", 4);
    License_Title =
        MakeText(this, Page_License, "License_Title", Mainui("license_title"), 20, 12, 460, 32, 14);
    EULA = vcl::Create<vcl::TRichEdit>(this);
    EULA->SetName("EULA");
    EULA->SetParent(Page_License);
    EULA->SetBounds(20, 50, 460, 240);
    EULA->SetReadOnly(true);
    EULA->SetScrollBars(vcl::ssVertical);
    EULA->SetBorderStyle(vcl::bsNone);
    License_Agree = Place<Lumo::FXRadioButton>(this, Page_License, "License_Agree", 20, 300, 200, 30);
    License_Agree->SetText(Mainui("license_agree"));
    License_Disagree = Place<Lumo::FXRadioButton>(this, Page_License, "License_Disagree", 240, 300, 200, 30);
    License_Disagree->SetText(Mainui("license_disagree"));
    // Refusal is the starting state, so NextPage keeps the user on a licence page until Agree has
    // been chosen.
    License_Disagree->SetChecked(true);

    BuildSettingsPage();

    Page_Ready = MakePage(this, c, "Page_Ready", 6);
    Ready_Title = MakeText(this, Page_Ready, "Ready_Title", Mainui("ready_title"), 20, 20, 460, 36, 15);
    Ready_Text = MakeText(this, Page_Ready, "Ready_Text", Mainui("ready_text"), 20, 64, 460, 60);

    Page_Installing = MakePage(this, c, "Page_Installing", 7);
    FXTextBox2 =
        MakeText(this, Page_Installing, "FXTextBox2", Mainui("installing_title"), 20, 60, 460, 36, 15);
    FXTextBox2->SetLayoutHorizontal(Lumo::TLayout::Center);
    Install_Progress = Place<Lumo::FXProgress>(this, Page_Installing, "Install_Progress", 20, 120, 460, 20);
    // Gives the shared wizard code this page's bar, so that it can show progress without knowing
    // the page.
    FStepProgress = Install_Progress;
    // The steps one below the other under the progress bar.
    for (int i = 0; i < 5; ++i) {
        // The index starts at 0 but names and text keys start at 1: i = 0 makes "Installing_S1"
        // with the text "installing_s1" at top 156, and i = 4 makes "Installing_S5" at 268.
        const std::string name = "Installing_S" + std::to_string(i + 1);
        Installing_Steps[i] =
            MakeText(this, Page_Installing, name.c_str(),
                     Mainui(("installing_s" + std::to_string(i + 1)).c_str()), 20, 156 + i * 28, 460, 26);
        Installing_Steps[i]->SetLayoutHorizontal(Lumo::TLayout::Center);
    }

    BuildSuccessPage(8, 36, 64);
    Navigation_Run =
        MakeButton(Page_Success, "Navigation_Run", Mainui("success_openapp"), 20, 140, 210, 38, GlyphPlay);
    Navigation_Run->OnClick = [this](vcl::TObject* Sender) { Navigation_RunClick(Sender); };

    BuildErrorPage(9, 36, 64);
    FXButton1 =
        MakeButton(Page_Error, "FXButton1", Mainui("success_deletetemp"), 20, 160, 230, 38, GlyphDelete);
    FXButton1->OnClick = [this](vcl::TObject* Sender) { FXButton1Click(Sender); };
}

// The tops add up from the heights: 0, 100, 200 and 280, with the last group ending at 410. That
// is more than the 300 of the scroll area, which is why the groups lie in a scrolling layout.
void TInstaller::BuildSettingsPage() {
    Page_Settings = MakePage(this, Panels_Container, "Page_Settings", 5);
    Settings_Text =
        MakeText(this, Page_Settings, "Settings_Text", Mainui("settings_text"), 20, 12, 460, 32, 14);
    Settings_Scroll = Place<Lumo::FXScrollLayout>(this, Page_Settings, "Settings_Scroll", 20, 50, 470, 300);

    // The groups stack from the top; a hidden group leaves no gap.
    Option_Extensions = Place<Lumo::FXLayout>(this, Settings_Scroll, "Option_Extensions", 0, 0, 450, 100);
    Option_Extensions->SetAlign(vcl::alTop);
    Extension_1 = MakeCheck(this, Option_Extensions, "Extension_1", "Extension 1", 0);
    Extension_2 = MakeCheck(this, Option_Extensions, "Extension_2", "Extension 2", 32);
    Extension_3 = MakeCheck(this, Option_Extensions, "Extension_3", "Extension 3", 64);

    Option_Shortcut = Place<Lumo::FXLayout>(this, Settings_Scroll, "Option_Shortcut", 0, 100, 450, 100);
    Option_Shortcut->SetAlign(vcl::alTop);
    Shortcut_Title =
        MakeText(this, Option_Shortcut, "Shortcut_Title", Mainui("settings_createshortcut"), 0, 4, 440, 26);
    Create_Desktop =
        MakeCheck(this, Option_Shortcut, "Create_Desktop", Mainui("settings_createshortcut_desktop"), 32);
    Create_StartMenu =
        MakeCheck(this, Option_Shortcut, "Create_StartMenu", Mainui("settings_createshortcut_startmenu"), 64);

    Option_Path = Place<Lumo::FXLayout>(this, Settings_Scroll, "Option_Path", 0, 200, 450, 80);
    Option_Path->SetAlign(vcl::alTop);
    Path_Title = MakeText(this, Option_Path, "Path_Title", Mainui("settings_installpath"), 0, 4, 440, 26);
    Option_SetPath = Place<Lumo::FXEdit>(this, Option_Path, "Option_SetPath", 10, 34, 420, 36);

    Option_Options = Place<Lumo::FXLayout>(this, Settings_Scroll, "Option_Options", 0, 280, 450, 130);
    Option_Options->SetAlign(vcl::alTop);
    Options_Title =
        MakeText(this, Option_Options, "Options_Title", Mainui("settings_extensions"), 0, 4, 440, 26);
    // The texts of these boxes and of the extension boxes are placeholders. FormCreate clears them
    // and then hides each box whose text is empty.
    Option_1 = MakeCheck(this, Option_Options, "Option_1", "Option 1", 32);
    Option_2 = MakeCheck(this, Option_Options, "Option_2", "Option 2", 64);
    Option_3 = MakeCheck(this, Option_Options, "Option_3", "Option 3", 96);
}

void TInstaller::FormCreate(vcl::TObject*) {
    if (Lumo::GlobalThemeManager)
        Lumo::GlobalThemeManager->SetExceptionDisplayHalt(false);
    TranslateWindow();

    // The package defines no option or extension texts.
    for (Lumo::FXCheckBox* box : {Option_1, Option_2, Option_3, Extension_1, Extension_2, Extension_3})
        box->SetText("");

    SetText(FormatName(Tarn::LangStr("caption", "mainui"), AppInfo.AppFullName) + TitleSuffix);
    // The label's present text is the pattern that receives the name, so this has to come after
    // TranslateWindow has put the text in the chosen language.
    Program_Title->SetText(FormatName(Program_Title->Text(), AppInfo.AppName));
    Program_Install_Description->SetText(FormatName(Program_Install_Description->Text(), AppInfo.AppName));

    // A shortcut needs a program to start, so the group also depends on CanBeRun. PageAllowed
    // repeats these visibility conditions to decide whether page 5 is worth showing.
    Option_Shortcut->SetVisible(InstallOptions.AllowCreateShortcut && InstallOptions.CanBeRun);
    Create_StartMenu->SetVisible(!AppInfo.HasAppModelID());
    Option_Path->SetVisible(InstallOptions.AllowCustomPath);
    Option_Options->SetVisible(InstallOptions.AllowOptions);
    Option_Extensions->SetVisible(InstallOptions.AllowExtensions);
    for (Lumo::FXCheckBox* box : {Option_1, Option_2, Option_3, Extension_1, Extension_2, Extension_3})
        box->SetVisible(!box->Text().empty());
    Navigation_Run->SetVisible(InstallOptions.CanBeRun);
    if (Option_Shortcut->Visible()) {
        Create_Desktop->SetChecked(true);
        Create_StartMenu->SetChecked(true);
    }

    if (TempDir.empty())
        SetupTempDir();

    if (InstallOptions.HasEULA) {
        try {
            rtl::TResourceStream license("license");
            EULA->Lines().LoadFromStream(license);
        } catch (const std::exception&) {
            // An unreadable licence does not keep the window from opening. It sets the flag that
            // ProgramSteps hands over, the one that makes later steps do nothing.
            InstallFailed = true;
        }
    }
    ShowPicturesAndTheme();

    // The scope page comes first only when the choice is really open: both scopes supported and
    // none picked yet. The page 7 set by -start is left alone.
    if (StartPage == 2 && InstallOptions.InstallSupport == TInstallSupport::Both &&
        InstallOptions.InstallPick == TInstallPick::Unset)
        StartPage = 1;
    GoToPage(StartPage);
}

// Checks what the user has to settle before leaving Page, then names the next one. The answer 0
// works without special handling in the callers: PageAllowed accepts it, which ends the loop in
// NavClicker, and GoToPage ignores it.
int TInstaller::NextPage(int Page) {
    switch (Page) {
    case 1:
        if (InstallOptions.InstallPick == TInstallPick::AllUser && !IsAdmin)
            InstallerShared::RelaunchAndWait("-alluser", true);
        if (InstallOptions.InstallPick != TInstallPick::Unset) {
            if (InstallOptions.InstallPath.empty())
                InstallOptions.FetchInstallPath();
            return 2;
        }
        InstallerShared::ModalMessage(Tarn::LangStr("installtype_title", "DIALOGS"),
                                      Tarn::LangStr("installtype_text", "DIALOGS"), {Lumo::mbOK});
        return 0;
    case 2:
    case 3:
        // Pages 2 and 3 share this test. While the program runs, 2 leads to 3 and 3 stays put;
        // once it has quit, both lead to 4, so page 3 is seen only when it is needed.
        if (IsProgramRunning()) {
            Process_Names->Items()->SetText(AppInfo.ExeOfPath);
            return Page == 2 ? 3 : 0;
        }
        return 4;
    case 4:
        // Without a licence this page lets itself be passed, which allows NavClicker to step over
        // it.
        if (License_Agree->Checked() || !InstallOptions.HasEULA)
            return 5;
        InstallerShared::ModalMessage(Tarn::LangStr("licenseagree_title", "DIALOGS"),
                                      Tarn::LangStr("licenseagree_text", "DIALOGS"), {Lumo::mbOK});
        return 0;
    case 5: {
        const std::string path = Option_SetPath->Text();
        std::error_code error;
        // A folder that exists without an earlier installation may hold other things, so the user
        // is asked. Yes appends the program's name, turning "/opt" into "/opt/Name", and stays so
        // that the new path can be seen; No goes on with the path as it is; Cancel stays.
        if (!PreviousInstall.Exists && std::filesystem::is_directory(path, error)) {
            const std::string name = Tarn::ValidateFileName(AppInfo.AppName);
            const vcl::TModalResult answer =
                InstallerShared::ModalMessage(Tarn::LangStr("direxists_title", "DIALOGS"),
                                              FormatName(Tarn::LangStr("direxists_text", "DIALOGS"), name),
                                              {Lumo::mbYes, Lumo::mbNo, Lumo::mbCancel});
            if (answer == vcl::mrYes) {
                Option_SetPath->SetText(rtl::IncludeTrailingPathDelimiter(path) + name);
                return 0;
            }
            if (answer != vcl::mrNo)
                return 0;
        }
        return 6;
    }
    case 8:
    case 9:
        // On the two closing pages the Next button reads as Close, so it replaces whatever finish
        // action was set with the closing one.
        FinishAction = 1;
        RunFinishAction();
        return 0;
    default:
        return Page + 1;
    }
}

// From 4 the way back leads to 2, because page 3 matters only while the program runs. Page 2 leads
// nowhere, so a scope once confirmed is not chosen again.
int TInstaller::PreviousPage(int Page) const {
    switch (Page) {
    case 0:
    case 2:
        return 0;
    case 4:
        return 2;
    default:
        return Page - 1;
    }
}

bool TInstaller::PageAllowed(int Page) const {
    switch (Page) {
    case 4:
        return InstallOptions.HasEULA;
    case 5:
        // True when at least one settings group is visible. These are the conditions FormCreate
        // uses for the groups; a new group has to be added in both places, or the page may be
        // skipped or come up empty.
        return InstallOptions.AllowCustomPath || InstallOptions.AllowExtensions ||
               InstallOptions.AllowOptions || (InstallOptions.AllowCreateShortcut && InstallOptions.CanBeRun);
    default:
        return true;
    }
}

void TInstaller::NavClicker(vcl::TObject* Sender) {
    const intptr_t tag = static_cast<vcl::TComponent*>(Sender)->Tag();
    int p = CurrentPage();
    if (tag == 2) {
        // Pages that are not allowed are stepped over. With no licence, settings allowed and the
        // program not running, Next from 2 gives 4, which is refused, and then 5. Previous from 5
        // takes the same way back: 4, then 2.
        do
            p = NextPage(p);
        while (!PageAllowed(p));
    } else if (tag == 1) {
        do
            p = PreviousPage(p);
        while (!PageAllowed(p));
    } else {
        return;
    }
    GoToPage(p);
}

// The work tied to a page is done before it is shown, while CurrentPage still names the page being
// left. Numbers outside 1 to PageCount, among them the 0 for staying, change nothing.
void TInstaller::GoToPage(int Page) {
    if (Page <= 0 || Page > PageCount)
        return;
    if (Page == 7)
        StartInstall();
    // Filled on each entry, whether from page 4 or back from 6, so the controls show what
    // InstallOptions holds.
    if (Page == 5)
        LoadSettings();
    // Leaving the settings page in either direction stores it first. If the path is refused the
    // move is dropped and the user stays on page 5, even when going back.
    if (CurrentPage() == 5 && !ApplySettings())
        return;

    ShowPage(Page);
}

// The buttons follow the page numbers: Previous exists only on 3 to 6, since page 2 has no way
// back and a started installation cannot be stepped out of with it. Next is hidden on 7 while the
// steps run, reads as Install on 6 because the next page starts them, and as Close from 8 on.
void TInstaller::ShowButtonsFor(int Page) {
    FXButton2->SetVisible(Page == 1 || Page == 2);
    Navigation_Previous->SetVisible(Page >= 3 && Page <= 6);
    Navigation_Next->SetVisible(Page != 7);
    Navigation_Next->SetText(Tarn::LangStr(Page >= 8   ? "btn_close"
                                           : Page == 6 ? "btn_install"
                                                       : "btn_next",
                                           "mainui"));
}

void TInstaller::EnableNavigation(bool enabled) {
    // The base form does not know Navigation_Previous, which belongs to this class, so it is
    // switched separately.
    TWizardForm::EnableNavigation(enabled);
    Navigation_Previous->SetEnabled(enabled);
}

// The counterpart of ApplySettings. A new setting has to be added to both, or it is either not
// shown or not stored.
void TInstaller::LoadSettings() {
    Option_1->SetChecked(InstallOptions.Option1);
    Option_2->SetChecked(InstallOptions.Option2);
    Option_3->SetChecked(InstallOptions.Option3);
    Extension_1->SetChecked(InstallOptions.Extension1);
    Extension_2->SetChecked(InstallOptions.Extension2);
    Extension_3->SetChecked(InstallOptions.Extension3);
    Create_Desktop->SetChecked(InstallOptions.CreateDesktop);
    Create_StartMenu->SetChecked(InstallOptions.CreateStartMenu);
    Option_SetPath->SetText(InstallOptions.InstallPath);
}

// The check boxes are stored before the path is examined, so they are kept even if the path is
// refused. InstallPath changes only after each check has passed.
bool TInstaller::ApplySettings() {
    InstallOptions.Option1 = Option_1->Checked();
    InstallOptions.Option2 = Option_2->Checked();
    InstallOptions.Option3 = Option_3->Checked();
    InstallOptions.Extension1 = Extension_1->Checked();
    InstallOptions.Extension2 = Extension_2->Checked();
    InstallOptions.Extension3 = Extension_3->Checked();
    InstallOptions.CreateDesktop = Create_Desktop->Checked();
    InstallOptions.CreateStartMenu = Create_StartMenu->Checked();

    const std::string path = Tarn::ExpandPath(Option_SetPath->Text());
    // Shows the reason and returns false, so that each check below can refuse and leave in one
    // statement. The first check that fails decides which reason is shown.
    const auto refuse = [&](const std::string& key) {
        InstallerShared::ModalMessage(Tarn::LangStr("cantinstall_title", "DIALOGS"), RefusalText(key, path),
                                      {Lumo::mbOK});
        return false;
    };
    if (path.empty() || path.front() != '/')
        return refuse("cantinstall_txt_invalid");
    // For "/opt/a/b/" this gives "/opt/a". Missing parent folders are created here, but the
    // install folder itself is not.
    const std::string parent = rtl::ExtractFileDir(rtl::ExcludeTrailingPathDelimiter(path));
    // A failure to create the folder is not handled in the catch; the DirectoryExists test that
    // follows decides and gives the refusal.
    try {
        if (!rtl::DirectoryExists(parent))
            rtl::ForceDirectories(parent);
    } catch (const std::exception&) {
    }
    if (!rtl::DirectoryExists(parent))
        return refuse("cantinstall_txt_invalid");
    if (PathWithin(path, Tarn::ExpandPath("%PROGRAMFILES%")) && !IsAdmin)
        return refuse("cantinstall_txt_adminrequired");
    // Unlike the check above, this one holds for administrators too.
    if (PathWithin(path, Tarn::ExpandPath("%SYSTEMROOT%")))
        return refuse("cantinstall_txt_windowswillnotlikethat");
    // A folder the installation may not take (one with other files, a home, a system folder) is
    // refused here, before anything is installed.
    if (const std::string refusal = InstallFolderRefusal(path); !refusal.empty())
        return refuse(refusal);
    InstallOptions.InstallPath = path;
    return true;
}

void TInstaller::StartInstall() {
    // Reset so that a new try after StepsCancelled begins with the first step again.
    FStepCounter = 0;
    InstallTick->SetEnabled(true);
}

void TInstaller::StepsCancelled() {
    GoToPage(6); // the ready page: Install tries again
}

void TInstaller::InstallDone() {
    // The outcome is shown before the finish action, because that action may close the window.
    ShowStepsOutcome();
    RunFinishAction();
}

// Both buttons are cleared and the clicked one is set again, so exactly one stays checked.
// Clicking a toggle that is already on would otherwise switch it off and leave no choice. Sender
// is cast without a check, so attach this handler to FXButton kinds only.
void TInstaller::InstallType_AllUserCheck(vcl::TObject* Sender) {
    InstallType_AllUser->SetChecked(false);
    InstallType_ThisUser->SetChecked(false);
    static_cast<Lumo::FXButton*>(Sender)->SetChecked(true);
    InstallOptions.InstallPick = InstallType_AllUser->Checked() ? TInstallPick::AllUser : TInstallPick::User;
}

void TInstaller::Navigation_InfoClick(vcl::TObject*) {
    TPackageInfo* info = vcl::Create<TPackageInfo>(this);
    FillPackageInfo(*info, TextColor());
    info->ShowModal();
    vcl::Free(info);
}

void TInstaller::Navigation_RunClick(vcl::TObject*) {
    // Overrides the action chosen by the command line with 2, the one that -auto-execute sets.
    FinishAction = 2;
    RunFinishAction();
}

// Clears up what a failed run may have left, after a confirmation: the package file in the
// temporary folder, the installation and its registry record. Each part is handled apart from the
// others, so a missing folder does not stop the rest.
void TInstaller::FXButton1Click(vcl::TObject*) {
    if (InstallerShared::ModalMessage(Tarn::LangStr("areyousure", "DIALOGS"),
                                      Tarn::LangStr("deletetemp_text", "DIALOGS"),
                                      {Lumo::mbYes, Lumo::mbNo}) != vcl::mrYes)
        return;
    // With TempDir empty the name would be a bare "program.zip" and would mean a file in the
    // current folder, so the emptiness test has to come first.
    if (!TempDir.empty() && rtl::FileExists(TempDir + "program.zip"))
        rtl::DeleteFile(TempDir + "program.zip");
    // The install folder goes by its manifest: what the user keeps there stays.
    if (rtl::DirectoryExists(InstallOptions.InstallPath)) {
        try {
            InstallerShared::RemoveInstallation(InstallOptions.InstallPath, AppInfo.AppName);
        } catch (const std::exception& error) {
            // A removal that fails is reported on the console, and the registry record is deleted
            // all the same.
            ConsoleOutput(error.what());
        }
    }
    DeleteRegistryRecord();
}

// The licence box is a plain rich edit and not a Lumo control, so its colours are set by hand
// here. Without a theme manager the text colour is still set, and the background stays as it was.
void TInstaller::ThemeChanged() {
    EULA->Font().SetColor(TextColor());
    if (Lumo::GlobalThemeManager)
        EULA->SetColor(Lumo::GlobalThemeManager->SystemColor.GetBackGroundInterior());
}

} // namespace VarnelSetup
