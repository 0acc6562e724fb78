#include "uninstaller/MainUnit.h"

#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.Progress.h"
#include "design/controls/Lumo.TextBox.h"
#include "design/core/Lumo.Utilities.h"
#include "installer/shared/InstallerShared.h"
#include "installer/shared/Lumo.Checkbox.h"
#include "installer/shared/Lumo.Lists.Strings.h"
#include "installer/shared/PageFit.h"
#include "installer/shared/ProgramSteps.h"
#include "installer/shared/Tarn.Registry.h"
#include "installer/shared/Tarn.SysUtils.h"
#include "installer/shared/Tarn.Windows.h"
#include "installer/shared/WizardBuilder.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Params.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Registry.h"
#include "platform/win/Shell.h"
#include "uninstaller/RemovalSteps.h"
#include "utility/Tarn.Files.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace Uninstall {

using namespace InstallerShared;
using Lumo::HasParameter;

namespace {

std::string CustomOwnProgramFile; // a test's seam, not the program's state

// The private folder of a copy made while an earlier one still ran: "uninstaller_temp." and six
// characters of mkdtemp.
const std::string PrivateFolderPrefix = "uninstaller_temp.";

std::string OwnProgramFile() {
    return CustomOwnProgramFile.empty() ? rtl::ParamStr(0) : CustomOwnProgramFile;
}

// The message for a missing installation, in English when the pages do not have it.
std::string NoVersionText() {
    const std::string english = "There is no version of this software installed.";
    if (!Tarn::GlobalLanguageManager())
        return english;
    const std::string text = Tarn::LangStr("noversioninstalled_text", "DIALOGS");
    return text.empty() || text == "[[DIALOGS@noversioninstalled_text]]" ? english : text;
}

// The user named by the elevation program: pkexec's PKEXEC_UID, else sudo's SUDO_UID. False when
// neither names one by a plain decimal number.
bool RequestingUser(uid_t& user) {
    for (const char* name : {"PKEXEC_UID", "SUDO_UID"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        const std::string text = value;
        if (text.size() > 10 || !std::all_of(text.begin(), text.end(), ::isdigit))
            return false;
        const unsigned long number = std::stoul(text);
        if (number >= static_cast<unsigned long>(static_cast<uid_t>(-1)))
            return false;
        user = static_cast<uid_t>(number);
        return true;
    }
    return false;
}

// The home folder of the user who asked for administrator rights; empty when no user other than the
// administrator is named or the account has no home folder.
std::string RequestingUserHome() {
    uid_t user = 0;
    if (!RequestingUser(user) || user == 0)
        return "";
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
        found->pw_dir[0] != '/')
        return "";
    return rtl::IncludeTrailingPathDelimiter(found->pw_dir);
}

// Nobody but the administrator asked for the rights: neither pkexec nor sudo names a user, or they
// name the administrator.
bool NoOtherUserAsked() {
    uid_t user = 0;
    if (RequestingUser(user))
        return user == 0;
    const char* pkexec = std::getenv("PKEXEC_UID");
    const char* sudo = std::getenv("SUDO_UID");
    return (!pkexec || !*pkexec) && (!sudo || !*sudo);
}

// The record's "PackageFiles": what the package put into the install folder; empty when missing or
// of another kind.
std::vector<std::string> RecordedPackageFiles() {
    try {
        winapi::TRegistry registry(winapi::KEY_READ | winapi::KEY_WOW64_64KEY);
        registry.SetRootKey(
            Tarn::TWinRegistry::StringToHive(AppInfo.RegistryHIVE, winapi::HKEY_CURRENT_USER));
        if (registry.OpenKeyReadOnly(AppInfo.RegistryRecord))
            return registry.ReadMultiString("PackageFiles");
    } catch (const std::exception&) {
    }
    return {};
}

// The own folder and the install folder compared without regard to case (the install folder also
// with its links resolved).
bool StartedFromInstallFolder(const std::string& own) {
    if (AppInfo.InstallPath.empty())
        return false;
    const std::string folder = rtl::LowerCase(rtl::IncludeTrailingPathDelimiter(rtl::ExtractFilePath(own)));
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(AppInfo.InstallPath, error);
    for (const std::string& install : {AppInfo.InstallPath, error ? AppInfo.InstallPath : resolved.string()})
        if (folder == rtl::LowerCase(rtl::IncludeTrailingPathDelimiter(install)))
            return true;
    return false;
}

// Another process runs from this file.
bool CopyRunning(const std::string& file) {
    const int32_t self = static_cast<int32_t>(getpid());
    const std::vector<Tarn::TProcess> processes = Tarn::GetRunningProcesses();
    return std::any_of(processes.begin(), processes.end(), [&](const Tarn::TProcess& process) {
        return process.PID != self && process.FileName == file;
    });
}

// Copies source to a new file target, executable by its owner only. Never follows or replaces what
// is there: in a folder shared by all users the name may be taken by someone else.
bool WriteCopy(const std::string& source, const std::string& target) {
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (out < 0) {
        close(in);
        return false;
    }
    bool done = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            done = false;
            break;
        }
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = write(out, buffer + written, static_cast<size_t>(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                done = false;
                break;
            }
            written += w;
        }
        if (!done)
            break;
    }
    close(in);
    if (close(out) != 0)
        done = false;
    if (!done)
        unlink(target.c_str());
    return done;
}

bool IsPrivateFolder(const std::string& folder) {
    const std::string name = rtl::ExtractFileName(rtl::ExcludeTrailingPathDelimiter(folder));
    return name.size() == PrivateFolderPrefix.size() + 6 && name.starts_with(PrivateFolderPrefix);
}

// Deletes a copy and, when it had one, its private folder.
void DeleteCopy(const std::string& file) {
    unlink(file.c_str());
    const std::string folder = rtl::ExtractFileDir(file);
    if (IsPrivateFolder(folder))
        rmdir(folder.c_str());
}

// The copy of the own program in the temporary folder (which ends with a delimiter): "<temp>/
// uninstaller_temp.exe", an earlier file of that name replaced; while an earlier copy still runs
// from there, or when the name cannot be taken, the same name in a private folder made for it.
// Empty when no copy could be made.
std::string MakeTempCopy(const std::string& own, const std::string& temp) {
    const std::string shared = temp + TempCopyName;
    if (!CopyRunning(shared)) {
        std::error_code ignored;
        std::filesystem::remove(shared, ignored); // a link goes as a link
        if (WriteCopy(own, shared))
            return shared;
    }
    std::string pattern = temp + PrivateFolderPrefix + "XXXXXX";
    if (!mkdtemp(pattern.data()))
        return "";
    const std::string copy = pattern + "/" + TempCopyName;
    if (WriteCopy(own, copy))
        return copy;
    rmdir(pattern.c_str());
    return "";
}

// The processes of the installation's program (none when it is not one that runs).
std::vector<Tarn::TProcess> FindRunningProgram() {
    if (!AppInfo.CanBeRun)
        return {};
    return InstallerShared::FindProgram({AppInfo.InstallPath, AppInfo.ExeOfPath, AppInfo.UserInstall});
}

// The removal's steps. Only the preparing step lets a failure through: a link may be left, so the
// record stays for another attempt.
InstallerShared::TProgramSteps ProgramSteps() {
    return {3, DoUninstallStep, &UninstallFailed};
}

// The end of every run: a temporary copy deletes its own file (and its private folder) now; a
// running program's file can go, so no process has to wait for this one to end.
int EndRun() {
    Quitting = true;
    if (AutoDelete)
        DeleteCopy(OwnProgramFile());
    return UninstallExitCode();
}

} // namespace

void InitializeMainUnit() {
    InstallerShared::InitializeLanguages(LanguageList, CurrentLanguage);
}

void FinalizeMainUnit() {
    Tarn::FreeLanguageManager();
}

void LoadUninstallConfig() {
    const InstallerShared::TPreviousInstall previous =
        InstallerShared::GetPreviousInstall("Quellora", InstallerShared::TInstallSupport::Both);
    if (!previous.Exists)
        InstallerShared::FatalError(NoVersionText(), 10);
    LoadAppInfoConstants();
    AppInfo.InstallPath = previous.InstallPath;
    AppInfo.ExeLocation = rtl::IncludeTrailingPathDelimiter(AppInfo.InstallPath) + "Quellora.exe";
    AppInfo.UserInstall = previous.UserInstall();
    InstallerShared::GetRegistryRecord(AppInfo.RegistryRecord, AppInfo.RegistryHIVE, AppInfo.AppName,
                                       AppInfo.UserInstall);
    AppInfo.PackageFiles = RecordedPackageFiles();
    // Elevated through pkexec or sudo, the data and cache folders are those of the user who asked
    // (none when that user cannot be told); the administrator's own only when no other user asked.
    // That user's own settings of the configuration and cache folders are not known here: the
    // default ones below the home folder are taken.
    if (!AppInfo.UserInstall && IsAdmin && !NoOtherUserAsked()) {
        const std::string home = RequestingUserHome();
        AppInfo.AppDataPath = home.empty() ? "" : home + ".config/Brightvane/Quellora";
        AppInfo.AppCachePath = home.empty() ? "" : home + ".cache/Brightvane/Quellora";
    }
}

void RelaunchFromTemp() {
    const std::string own = OwnProgramFile();
    if (!StartedFromInstallFolder(own))
        return;
    const std::string temp =
        rtl::IncludeTrailingPathDelimiter(rtl::ToNativePath(Tarn::ExpandPath("%TEMP%\\")));
    const std::string copy = MakeTempCopy(own, temp);
    if (copy.empty())
        return;
    std::vector<std::string> arguments{"-auto-delete"};
    for (int i = 1; i <= rtl::ParamCount(); ++i)
        arguments.push_back(rtl::ParamStr(i));
    if (winapi::ShellExecute(nullptr, "open", copy, arguments, temp, winapi::SW_SHOWNORMAL) <= 32) {
        DeleteCopy(copy);
        return;
    }
    rtl::Sleep(500);
    rtl::Halt(0);
}

bool IsProgramRunning() {
    return !FindRunningProgram().empty();
}

void EnsureElevation() {
    if (!AppInfo.UserInstall && !IsAdmin)
        InstallerShared::RelaunchAndWait("-alluser", true);
}

void ParseCommandLine() {
    // Read first: a temporary copy that shows the help deletes itself too.
    AutoDelete = HasParameter("auto-delete") || HasParameter("ad");
    if (HasParameter("help")) {
        InstallerShared::ShowHelp(HelpText);
        EndRun();
        rtl::Halt(0);
    }
    ConsoleOutput("");

    if (HasParameter("auto-close") || HasParameter("closeafterfinish"))
        FinishAction = 1;

    const TStartMode mode = InstallerShared::ReadStartMode();
    AppInfo.RemoveProgramData = !HasParameter("keep-app-data");
    EnsureElevation();

    if (mode == TStartMode::Normal)
        return;
    if (AppInfo.UserInstall && !IsAdmin)
        ConsoleOutput(std::string("(!) User Install Type: ") + (IsAdmin ? "true" : "false"));
    if (mode == TStartMode::Start) {
        ConsoleOutput("(!) Uninstall type: normal");
        StartPage = 3;
        return;
    }
    ConsoleOutput("(!) Uninstall type: silent");
    InstallerShared::RunProgramSteps(ProgramSteps());
    if (!UninstallSuccess && !FailureText.empty())
        ConsoleOutput("<!> " + FailureText);
    ConsoleOutput(UninstallSuccess ? "(!) Successfully uninstalled!" : "<!> Error: an error occured");
    FinishAction = 1;
    QuitUninstaller();
}

int UninstallExitCode() {
    return UninstallSuccess ? 0 : UninstallFailed ? 2 : 1;
}

void QuitUninstaller() {
    if (Uninstaller && Uninstaller->Visible()) {
        Quitting = true;
        Uninstaller->Close(); // the message loop ends; RunUninstaller answers the exit code
        return;
    }
    rtl::Halt(EndRun());
}

int StartUninstaller() {
    IsAdmin = Tarn::IsAdministrator();
    LoadUninstallConfig();
    RelaunchFromTemp();
    ParseCommandLine();
    return UninstallExitCode();
}

int FinishRun() {
    return EndRun();
}

int RunUninstaller() {
    StartUninstaller();
    vcl::Application->CreateForm<TUninstaller>();
    vcl::Application->Run();
    return EndRun();
}

void SetOwnProgramFile(const std::string& path) {
    CustomOwnProgramFile = path;
}

// ---- the wizard window ----

TUninstaller::TUninstaller(vcl::TComponent* AOwner)
    : InstallerShared::TWizardForm(
          AOwner, {&Quitting, QuitUninstaller, FindRunningProgram, ProgramSteps(), &FailureText}) {
    vcl::ReadComponent(this, [this] { Build(); });
}

void TUninstaller::Build() {
    BuildFrame("Uninstaller");
    BuildLanguageButton(16, LanguageList, CurrentLanguage);
    BuildNextButton();
    UninstallTick = BuildStepTimer("UninstallTick");

    vcl::TWinControl* c = Panels_Container;
    Page_Welcome = MakePage(this, c, "Page_Welcome", 1);
    BuildLogo(Page_Welcome);
    Program_title =
        MakeText(this, Page_Welcome, "Program_title", Mainui("welcome_title"), 20, 120, 460, 40, 17);
    Program_Install_Description = MakeText(this, Page_Welcome, "Program_Install_Description",
                                           Mainui("welcome_text"), 20, 166, 460, 100);
    Option_RemoveProgramData =
        Place<Lumo::FXCheckBox>(this, Page_Welcome, "Option_RemoveProgramData", 20, 272, 440, 30);
    Option_RemoveProgramData->SetText(Mainui("remove_settings_data"));
    Option_RemoveProgramData->SetChecked(true);

    BuildProcessesPage(2, false);

    Page_Uninstall = MakePage(this, c, "Page_Uninstall", 3);
    FXTextBox2 =
        MakeText(this, Page_Uninstall, "FXTextBox2", Mainui("installing_title"), 20, 60, 460, 36, 15);
    FXTextBox2->SetLayoutHorizontal(Lumo::TLayout::Center);
    Uninstall_Progress =
        Place<Lumo::FXProgress>(this, Page_Uninstall, "Uninstall_Progress", 20, 120, 460, 20);
    FStepProgress = Uninstall_Progress;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "Uninstall_S" + std::to_string(i + 1);
        Uninstall_Steps[i] =
            MakeText(this, Page_Uninstall, name.c_str(),
                     Mainui(("installing_s" + std::to_string(i + 1)).c_str()), 20 + i * 153, 150, 153, 26);
        Uninstall_Steps[i]->SetLayoutHorizontal(Lumo::TLayout::Center);
    }

    BuildSuccessPage(4, 60, 84);
    BuildErrorPage(5, 60, 84);
}

void TUninstaller::FormCreate(vcl::TObject*) {
    TranslateWindow();
    SetText(FormatName(Tarn::LangStr("caption", "mainui"), AppInfo.AppName));
    Program_title->SetText(FormatName(Program_title->Text(), AppInfo.AppName));
    // The pages end the error title with a line break, which would only push the title up.
    std::string title = Error_Title->Text();
    while (!title.empty() && (title.back() == '\n' || title.back() == '\r'))
        title.pop_back();
    Error_Title->SetText(title);
    Option_RemoveProgramData->SetVisible(rtl::DirectoryExists(AppInfo.AppDataPath));
    ShowPicturesAndTheme();
    GoToPage(StartPage);
}

int TUninstaller::NextPage(int Page) {
    switch (Page) {
    case 1:
        return 3;
    case 2:
        return IsProgramRunning() ? 0 : 3;
    case 4:
    case 5:
        FinishAction = 1;
        QuitUninstaller();
        return 0;
    default:
        return Page + 1;
    }
}

void TUninstaller::NavClicker(vcl::TObject* Sender) {
    if (static_cast<vcl::TComponent*>(Sender)->Tag() == 2)
        GoToPage(NextPage(CurrentPage()));
}

void TUninstaller::GoToPage(int Page) {
    if (Page <= 0 || Page > 5)
        return;
    if (Page == 3 && IsProgramRunning()) {
        Process_Names->Items()->SetText(AppInfo.ExeOfPath);
        GoToPage(2);
        return;
    }
    if (Page == 1)
        Option_RemoveProgramData->SetChecked(AppInfo.RemoveProgramData);
    if (Page == 3) {
        // A hidden box (no data folder) keeps the choice of the command line.
        if (Option_RemoveProgramData->Visible())
            AppInfo.RemoveProgramData = Option_RemoveProgramData->Checked();
        UninstallTick->SetEnabled(true);
    }
    ShowPage(Page);
}

void TUninstaller::ShowButtonsFor(int Page) {
    FXButton2->SetVisible(Page == 1);
    Navigation_Next->SetVisible(Page != 3);
    Navigation_Next->SetText(Tarn::LangStr(Page >= 4   ? "btn_close"
                                           : Page == 1 ? "btn_uninstall"
                                                       : "btn_next",
                                           "mainui"));
}

void TUninstaller::StepsCancelled() {
    GoToPage(1); // the welcome page: Uninstall tries again
}

void TUninstaller::UninstallDone() {
    ShowStepsOutcome();
    if (FinishAction == 1)
        QuitUninstaller();
}

} // namespace Uninstall
