#include "uninstaller/MainUnit.h"

#include "design/core/Lumo.Utilities.h"
#include "installer/shared/InstallerShared.h"
#include "installer/shared/Tarn.SysUtils.h"
#include "installer/shared/Tarn.Windows.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Params.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/MessageBox.h"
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
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace Uninstall {

using InstallerShared::ConsoleOutput;
using Lumo::HasParameter;

bool IsAdmin = false;
bool AutoDelete = false;
bool Quitting = false;
uint8_t StartPage = 1;
uint8_t FinishAction = 0;
std::vector<Tarn::TLanguageISO639> LanguageList;
Tarn::TLanguageISO639 CurrentLanguage = Tarn::ISO_en;

const char* const HelpText = "Avalabile Parameters:\r"
                             "\r"
                             "------------------------\r"
                             "-help -> Shows this information\r"
                             "-language <id> -- Select language\r"
                             "-silent -> Installs the program in the background with no GUI\r"
                             "-start -> Starts the instalation process after opening the program\r"
                             "-auto-close -> Close the uninstaller after the operation completed\r"
                             "-auto-delete -> Auto-delete installer when closed\r";

const char* const TempCopyName = "uninstaller_temp.exe";

namespace {

enum class TMode { Normal, Start, Silent };

Tarn::TProcess RunningProgram;
std::string CustomOwnProgramFile;

// The private folder of a copy made while an earlier one still ran: "uninstaller_temp." and six
// characters of mkdtemp.
const std::string PrivateFolderPrefix = "uninstaller_temp.";

std::string OwnProgramFile() {
    return CustomOwnProgramFile.empty() ? rtl::ParamStr(0) : CustomOwnProgramFile;
}

std::vector<std::string> HelpLines() {
    std::vector<std::string> lines;
    std::istringstream text(HelpText);
    for (std::string line; std::getline(text, line, '\r');)
        lines.push_back(line);
    lines.emplace_back(); // the text ends with a carriage return
    return lines;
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

// The application's data folder of the user who asked for administrator rights; empty when no user
// other than the administrator is named or the account has no home folder. That user's own settings
// of the configuration folder are not known here: the default one below the home folder is taken.
std::string RequestingUserDataPath() {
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
    return rtl::IncludeTrailingPathDelimiter(found->pw_dir) + ".config/Brightvane/Quellora";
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
    // Elevated through pkexec or sudo, the process's own data folder is the administrator's.
    if (!AppInfo.UserInstall && IsAdmin)
        AppInfo.AppDataPath = RequestingUserDataPath();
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
    return AppInfo.CanBeRun && InstallerShared::FindProcess(AppInfo.ExeOfPath, RunningProgram);
}

void EnsureElevation() {
    if (!AppInfo.UserInstall && !IsAdmin)
        InstallerShared::RelaunchAndWait("-alluser", true);
}

void ParseCommandLine() {
    // Read first: a temporary copy that shows the help deletes itself too.
    AutoDelete = HasParameter("auto-delete") || HasParameter("ad");
    if (HasParameter("help")) {
        if (InstallerShared::StartedFromConsole())
            for (const std::string& line : HelpLines())
                ConsoleOutput(line);
        else
            vcl::MessageBox(HelpText, "Help");
        EndRun();
        rtl::Halt(0);
    }
    ConsoleOutput("");

    if (HasParameter("auto-close") || HasParameter("closeafterfinish"))
        FinishAction = 1;

    TMode mode = TMode::Normal;
    if (HasParameter("start"))
        mode = TMode::Start;
    if (HasParameter("silent"))
        mode = TMode::Silent;
    AppInfo.RemoveProgramData = !HasParameter("keep-app-data");
    EnsureElevation();

    if (mode == TMode::Normal)
        return;
    if (AppInfo.UserInstall && !IsAdmin)
        ConsoleOutput(std::string("(!) User Install Type: ") + (IsAdmin ? "true" : "false"));
    if (mode == TMode::Start) {
        ConsoleOutput("(!) Uninstall type: normal");
        StartPage = 3;
        return;
    }
    ConsoleOutput("(!) Uninstall type: silent");
    for (int step = 1; step <= 3; ++step) {
        try {
            DoUninstallStep(step);
        } catch (const std::exception& error) {
            // Only the preparing step lets a failure through: a link may be left, so the record stays
            // for another attempt.
            UninstallFailed = true;
            ConsoleOutput(error.what());
        }
    }
    ConsoleOutput(UninstallSuccess ? "(!) Successfully uninstalled!" : "<!> Error: an error occured");
    FinishAction = 1;
    QuitUninstaller();
}

int UninstallExitCode() {
    return UninstallSuccess ? 0 : UninstallFailed ? 2 : 1;
}

void QuitUninstaller() {
    rtl::Halt(EndRun());
}

int RunUninstaller() {
    IsAdmin = Tarn::IsAdministrator();
    LoadUninstallConfig();
    RelaunchFromTemp();
    ParseCommandLine();
    // The wizard window comes with its own unit; until then a run with a window ends as a closed
    // window ends it.
    return EndRun();
}

void SetOwnProgramFile(const std::string& path) {
    CustomOwnProgramFile = path;
}

} // namespace Uninstall
