#include "installer/InstallSteps.h"

#include "installer/PackageConfig.h"
#include "installer/shared/FolderSafety.h"
#include "installer/shared/InstallManifest.h"
#include "installer/shared/InstallerShared.h"
#include "installer/shared/Tarn.Files.h"
#include "installer/shared/Tarn.Registry.h"
#include "installer/shared/Tarn.Windows.h"
#include "installer/shared/Tarn.WindowsRT.AppRegistration.h"
#include "installer/shared/WizardBuilder.h"
#include "platform/resources/Resources.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Params.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/ZipFile.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Registry.h"
#include "platform/win/Shell.h"
#include "platform/win/ShellLink.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <map>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace VarnelSetup {

namespace {

namespace fs = std::filesystem;

// Shell-folder indexes: the user's "Desktop" and "Programs", the machine's "Common Desktop" and
// "Common Programs".
constexpr int UserDesktop = 14, UserPrograms = 24, CommonDesktop = 3, CommonPrograms = 5;

// What the current run has made, so that a failed run can take it back.
struct TRunTrace {
    bool FolderPrepared = false; // step 1 emptied or created the install folder
    bool FolderExisted = false;
    std::string FirstCreated;         // the uppermost folder step 1 created (the install folder or a parent)
    std::vector<std::string> Entries; // what the installation holds: the manifest's entries
    std::vector<std::string> Created; // the entries of Entries that this run made (were not there)
    bool ManifestWritten = false;
    std::vector<std::string> Links;
    bool Registered = false; // the application registration was (at least partly) made
    bool RecordWritten = false;
    bool RecordExisted = false;
    bool RolledBack = false;
};

TRunTrace Run;
std::function<void()> QuitRoutine;

bool PerUser() {
    return InstallOptions.InstallPick == TInstallPick::User;
}

std::string InstallFolder() {
    return InstallOptions.InstallPath;
}

std::string ZipFileName() {
    if (TempDir.empty())
        SetupTempDir();
    return TempDir + "program.zip";
}

std::unique_ptr<winapi::TRegistry> OpenRecordHive() {
    auto registry = std::make_unique<winapi::TRegistry>(winapi::KEY_ALL_ACCESS | winapi::KEY_WOW64_64KEY);
    registry->SetRootKey(
        Tarn::TWinRegistry::StringToHive(InstallOptions.RegistryHIVE, winapi::HKEY_CURRENT_USER));
    return registry;
}

bool RecordExists() {
    if (InstallOptions.RegistryRecord.empty())
        return false;
    return OpenRecordHive()->KeyExists(InstallOptions.RegistryRecord);
}

winapi::TRegValue Text(const char* name, const std::string& text) {
    return {name, winapi::REG_SZ, text};
}

winapi::TRegValue Dword(const char* name, uint32_t value) {
    std::string data(4, '\0');
    for (int i = 0; i < 4; ++i)
        data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return {name, winapi::REG_DWORD, data};
}

// Writes a resource as a file (created or replaced). Like the extracted files, it is not forced to
// the disk one by one.
void SaveResource(const rtl::TResourceStream& resource, const std::string& fileName) {
    rtl::TFileStream file(fileName, rtl::fmCreate);
    const std::string_view bytes = resource.Bytes();
    file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

template <typename Action> void Guarded(Action&& action) {
    try {
        action();
    } catch (const std::exception&) {
        InstallFailed = true;
    }
}

template <typename Action> void Quietly(Action&& action) {
    try {
        action();
    } catch (const std::exception&) {
    }
}

// The uppermost folder of path that does not exist yet; empty when path exists.
std::string FirstMissingFolder(const std::string& path) {
    std::error_code error;
    fs::path missing;
    for (fs::path p = fs::absolute(path, error).lexically_normal(); !p.empty() && !fs::exists(p, error);
         p = p.parent_path()) {
        missing = p;
        if (p == p.parent_path())
            break;
    }
    return missing.string();
}

// The entries the package archive makes below the install folder, relative, with "/" between names
// and after folders; the folders that hold them are entries too.
std::vector<std::string> ArchiveEntries(const rtl::TZipFile& archive) {
    std::vector<std::string> entries;
    const auto add = [&](const std::string& entry) {
        if (std::find(entries.begin(), entries.end(), entry) == entries.end())
            entries.push_back(entry);
    };
    for (std::string name : archive.FileNames()) {
        std::replace(name.begin(), name.end(), '\\', '/');
        const bool folder = !name.empty() && name.back() == '/';
        std::string path;
        std::vector<std::string> parts;
        for (size_t start = 0; start <= name.size();) {
            const size_t end = std::min(name.find('/', start), name.size());
            const std::string part = name.substr(start, end - start);
            if (!part.empty() && part != ".")
                parts.push_back(part);
            start = end + 1;
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            path += (i ? "/" : "") + parts[i];
            add(path + (i + 1 < parts.size() || folder ? "/" : ""));
        }
    }
    return entries;
}

// A folder entry ends with "/"; the archive's folder entries by attribute alone are found on disk.
std::string EntryAsFound(const std::string& folder, const std::string& entry) {
    struct stat st;
    if (entry.back() != '/' && lstat((folder + "/" + entry).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return entry + "/";
    return entry;
}

bool EntryExists(const std::string& folder, const std::string& entry) {
    struct stat st;
    return lstat((folder + "/" + entry).c_str(), &st) == 0;
}

void SaveManifest() {
    Run.ManifestWritten = true;
    InstallerShared::WriteManifest(InstallFolder(), {AppInfo.AppName, Run.Entries});
}

// An earlier installation without a manifest may go only when it holds nothing but what the package
// carries (and the uninstaller).
bool HoldsOnlyThePackage(const std::string& folder) {
    rtl::TResourceStream program("program");
    rtl::TZipFile archive;
    archive.Open(program);
    std::vector<std::string> package = ArchiveEntries(archive);
    package.push_back("Uninstall.exe");
    package.push_back(IconFileName);
    for (const std::string& entry : InstallerShared::ListTree(folder))
        if (std::find(package.begin(), package.end(), EntryAsFound(folder, entry)) == package.end() &&
            std::find(package.begin(), package.end(), entry) == package.end())
            return false;
    return true;
}

// Removes the earlier installation in folder, by its manifest or, without one, when it is only the
// package's files. What the user added stays.
void RemovePreviousInstallation(const std::string& folder) {
    InstallerShared::TManifest manifest;
    if (InstallerShared::ReadManifest(folder, manifest) || !HoldsOnlyThePackage(folder)) {
        InstallerShared::RemoveInstallation(folder, AppInfo.AppName);
        return;
    }
    InstallerShared::RemoveListed(folder, InstallerShared::ListTree(folder));
}

// Takes back what the failed run made. Runs once per run.
void RollBack() {
    if (Run.RolledBack)
        return;
    Run.RolledBack = true;
    if (!TempDir.empty() && rtl::FileExists(TempDir + "program.zip"))
        rtl::DeleteFile(TempDir + "program.zip");
    for (const std::string& link : Run.Links)
        Quietly([&] { rtl::DeleteFile(link); });
    Run.Links.clear();
    if (Run.Registered)
        Quietly([] {
            Tarn::TAppRegistration registration;
            registration.SetAppUserModelID(AppInfo.AppModelID);
            registration.SetAppName(AppInfo.AppName);
            registration.UnRegisterApp(InstallOptions.InstallPick == TInstallPick::AllUser);
        });
    if (Run.RecordWritten && !Run.RecordExisted)
        Quietly(DeleteRegistryRecord);
    const std::string folder = InstallFolder();
    if (!Run.FolderPrepared || InstallerShared::IsProtectedFolder(folder))
        return;
    // Only what this run made goes; a file the user keeps in the folder stays.
    Quietly([] { InstallerShared::RemoveListed(InstallFolder(), Run.Created); });
    std::error_code error;
    if (Run.ManifestWritten)
        fs::remove(folder + "/" + InstallerShared::ManifestFileName, error);
    if (Run.FolderExisted) {
        // When the earlier installation is gone with its manifest, what is left is the user's, and an
        // empty manifest lets Uninstall finish the record. A manifest still there lists what is left
        // of the earlier installation and stays.
        InstallerShared::TManifest manifest;
        if (!InstallerShared::ListTree(folder).empty() && !InstallerShared::ReadManifest(folder, manifest))
            Quietly([] { InstallerShared::WriteManifest(InstallFolder(), {AppInfo.AppName, {}}); });
        return;
    }
    fs::remove(folder, error); // only when empty
    // Then the parents that step 1 created, as long as they are empty.
    if (Run.FirstCreated.empty())
        return;
    const fs::path top(Run.FirstCreated);
    fs::path p = fs::path(folder).parent_path();
    for (;;) {
        const fs::path rel = p.lexically_relative(top);
        if (rel.empty() || *rel.begin() == "..")
            break;
        if (!fs::remove(p, error) || p == top) // only an empty folder goes
            break;
        p = p.parent_path();
    }
}

void Prepare() {
    InstallerShared::GetRegistryRecord(InstallOptions.RegistryRecord, InstallOptions.RegistryHIVE,
                                       AppInfo.AppName, PerUser());
    const std::string folder = InstallFolder();
    // Checked before anything is deleted: a refused folder is never emptied.
    if (const std::string refusal = InstallFolderRefusal(folder); !refusal.empty()) {
        InstallFailed = true;
        FailureText = RefusalText(refusal, folder);
        return;
    }
    // From here on the folder is absolute and canonical: what is written, recorded and deleted.
    InstallOptions.InstallPath = InstallerShared::CanonicalFolder(folder);
    Guarded([&] {
        const std::string canonical = InstallFolder();
        Run.FolderExisted = rtl::DirectoryExists(canonical);
        Run.FirstCreated = Run.FolderExisted ? "" : FirstMissingFolder(canonical);
        Run.FolderPrepared = true;
        if (Run.FolderExisted)
            RemovePreviousInstallation(canonical);
        if (!rtl::ForceDirectories(canonical))
            throw rtl::EOSError("Cannot create the folder " + folder, 0);
    });
}

void Export() {
    rtl::TResourceStream program("program");
    Guarded([&] { SaveResource(program, ZipFileName()); });
}

void Extract() {
    const std::string zip = ZipFileName();
    if (!rtl::FileExists(zip)) {
        InstallFailed = true;
        return;
    }
    rtl::TZipFile archive;
    archive.Open(zip);
    const std::string folder = InstallFolder();
    Run.Entries = ArchiveEntries(archive);
    for (const std::string& entry : Run.Entries)
        if (!EntryExists(folder, entry))
            Run.Created.push_back(entry);
    // The reader refuses entries and links that would lead outside the install folder, before it
    // writes anything. The manifest is the step's last write.
    Guarded([&] {
        archive.ExtractAll(folder);
        for (std::string& entry : Run.Entries)
            entry = EntryAsFound(folder, entry);
        for (std::string& entry : Run.Created)
            entry = EntryAsFound(folder, entry);
        SaveManifest();
    });
    archive.Close();
}

// The program under its application user-model identifier, with its own start-menu link.
void RegisterApplication() {
    Tarn::TAppRegistration registration;
    registration.SetAppUserModelID(AppInfo.AppModelID);
    registration.SetAppExecutable(AppInfo.ExeLocation());
    registration.SetAppName(AppInfo.AppName);
    registration.SetAppIconPath(ReplaceInstallDir(AppInfo.AppModelCustomIcon));
    registration.SetAppDescription(AppInfo.AppDescription);
    registration.SetAppLaunchArguments(AppInfo.AppLaunchArguments);
    registration.SetAppShowInSettings(AppInfo.AppModelShowSettings ? Tarn::WinTrue : Tarn::WinFalse);
    registration.SetRegistrationOptions({Tarn::StartMenu, Tarn::Registry});
    Run.Registered = true;
    registration.RegisterApp(InstallOptions.InstallPick == TInstallPick::AllUser);
}

// The package's logo as the program's icon in the install folder, for its links; a package without
// a logo has links without an icon.
void InstallIcon() {
    std::string_view bytes;
    if (!rtl::FindResource("applogo", bytes))
        return;
    Guarded([] {
        if (std::find(Run.Entries.begin(), Run.Entries.end(), IconFileName) == Run.Entries.end())
            Run.Entries.push_back(IconFileName);
        if (!EntryExists(InstallFolder(), IconFileName))
            Run.Created.push_back(IconFileName);
        SaveResource(rtl::TResourceStream("applogo"),
                     rtl::IncludeTrailingPathDelimiter(InstallFolder()) + IconFileName);
    });
}

void Write() {
    const std::string zip = ZipFileName();
    if (rtl::FileExists(zip))
        rtl::DeleteFile(zip);
    InstallIcon();
    if (InstallOptions.CreateStartMenu)
        CreateShortcutIn(PerUser() ? Tarn::GetUserShellFolder(UserPrograms)
                                   : Tarn::GetCommonShellFolder(CommonPrograms));
    if (InstallOptions.CreateDesktop)
        CreateShortcutIn(PerUser() ? Tarn::GetUserShellFolder(UserDesktop)
                                   : Tarn::GetCommonShellFolder(CommonDesktop));
    if (AppInfo.HasAppModelID())
        RegisterApplication();
    if (InstallOptions.EnableUninstaller) {
        rtl::TResourceStream uninstaller("uninstall");
        Guarded([&] {
            const std::string file = rtl::IncludeTrailingPathDelimiter(InstallFolder()) + "Uninstall.exe";
            if (std::find(Run.Entries.begin(), Run.Entries.end(), "Uninstall.exe") == Run.Entries.end())
                Run.Entries.push_back("Uninstall.exe");
            if (!EntryExists(InstallFolder(), "Uninstall.exe"))
                Run.Created.push_back("Uninstall.exe");
            SaveResource(uninstaller, file);
            if (chmod(file.c_str(), 0755) != 0)
                throw rtl::EOSError("Cannot make " + file + " executable", errno);
        });
    }
    if (InstallOptions.AddRecordToRegistry)
        Guarded([] {
            Run.RecordExisted = RecordExists();
            Run.RecordWritten = true;
            WriteUninstallRecord();
        });
    // The manifest, with the uninstaller, is the step's last write.
    if (!InstallFailed)
        Guarded(SaveManifest);
}

void Verify() {
    if (!rtl::DirectoryExists(InstallFolder()))
        InstallFailed = true;
    const std::string exe = AppInfo.ExeLocation();
    if (InstallOptions.CanBeRun && !rtl::FileExists(exe) && !rtl::DirectoryExists(exe))
        InstallFailed = true;
    if (!InstallFailed)
        InstallSuccess = true;
}

// Tells the user why something did not happen: in a box over the shown window, else on the console.
void TellUser(const std::string& text) {
    vcl::TCustomForm* main = vcl::Application ? vcl::Application->MainForm() : nullptr;
    if (main && main->Visible())
        InstallerShared::ModalMessage(AppInfo.AppName, text, {Lumo::mbOK});
    else
        InstallerShared::ConsoleOutput(text);
}

// Starts exe as user, in its folder, with the user's environment; false when it could not be
// started. The new process drops root's rights before it runs anything.
bool StartAsUser(const TRequestingUser& user, const std::string& exe, const std::string& arguments) {
    std::vector<std::string> args{exe};
    for (const std::string& arg : winapi::ParseCommandLine(arguments))
        args.push_back(arg);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> current;
    for (char** e = environ; e && *e; ++e)
        current.emplace_back(*e);
    std::vector<std::string> env = UserEnvironment(user, current);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (getgrouplist(user.Name.c_str(), gid_t(user.Gid), groups.data(), &count) < 0) {
        groups.resize(size_t(count));
        if (getgrouplist(user.Name.c_str(), gid_t(user.Gid), groups.data(), &count) < 0)
            count = 0;
    }
    groups.resize(size_t(std::max(count, 0)));
    const std::string folder = rtl::ExtractFileDir(exe);

    // Only async-signal-safe calls after the fork; the grandchild is adopted, so no zombie is left.
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (fork() != 0)
            _exit(0);
        setsid();
        if (setgroups(groups.size(), groups.data()) != 0 || setgid(gid_t(user.Gid)) != 0 ||
            setuid(uid_t(user.Uid)) != 0 || getuid() == 0)
            _exit(126);
        if (chdir(folder.c_str()) != 0 && chdir(user.Home.c_str()) != 0)
            _exit(126);
        execve(exe.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts the installed program; false when it was not started.
bool StartProgram() {
    const std::string exe = AppInfo.ExeLocation();
    if (!Tarn::IsAdministrator()) {
        winapi::ShellExecute(nullptr, "open", exe, AppInfo.AppLaunchArguments, rtl::ExtractFileDir(exe),
                             winapi::SW_SHOWNORMAL);
        return true;
    }
    // An installation run as root starts the program as the user who asked for it, never as root.
    const TRequestingUser user = RequestingUser();
    if (!user.Found) {
        TellUser(AppInfo.AppName +
                 " was not started: the user who asked for the installation could not be found, and it is "
                 "not started as the administrator.");
        return false;
    }
    return StartAsUser(user, exe, AppInfo.AppLaunchArguments);
}

void Quit() {
    if (QuitRoutine)
        QuitRoutine();
    else
        rtl::Halt(InstallExitCode());
}

} // namespace

void RemoveTempDir() {
    if (TempDir.empty())
        return;
    std::error_code error;
    // The folder and its two parents ("Varnel Installer", "Varnel Software") go when empty.
    fs::path folder = rtl::ExcludeTrailingPathDelimiter(TempDir);
    for (int level = 0; level < 3 && fs::is_empty(folder, error) && !error; ++level) {
        if (!fs::remove(folder, error))
            break;
        if (level == 0)
            TempDir.clear(); // made again when needed
        folder = folder.parent_path();
    }
}

void SetupTempDir() {
    TempDir = Tarn::GetAppDataFolder("Varnel Installer", "Varnel Software", 0, true) + "Temp/";
    rtl::ForceDirectories(TempDir);
}

void DoInstallStep(int step) {
    if (step < 1 || step > 5)
        return;
    if (step == 1)
        Run = TRunTrace();
    if (InstallFailed)
        return; // a failed run goes no further
    try {
        switch (step) {
        case 1:
            Prepare();
            break;
        case 2:
            Export();
            break;
        case 3:
            Extract();
            break;
        case 4:
            Write();
            break;
        case 5:
            Verify();
            break;
        }
    } catch (...) {
        InstallFailed = true;
        RollBack();
        throw;
    }
    if (InstallFailed)
        RollBack();
}

std::string InstallFolderRefusal(const std::string& folder) {
    if (folder.empty() || folder.front() != rtl::PathDelim)
        return "cantinstall_txt_invalid";
    if (InstallerShared::IsProtectedFolder(folder))
        return "cantinstall_txt_protected";
    const std::string canonical = InstallerShared::CanonicalFolder(folder);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(canonical, error);
    if (!fs::exists(status))
        return "";
    if (!fs::is_directory(status))
        return "cantinstall_txt_invalid";
    if (fs::is_empty(canonical, error) && !error)
        return "";
    // A folder with contents only when it is the recorded installation of this application, and that
    // can be removed without touching anything else.
    bool recorded = false;
    for (const auto scope :
         {InstallerShared::TInstallSupport::ThisUser, InstallerShared::TInstallSupport::AllUser}) {
        const InstallerShared::TPreviousInstall previous =
            InstallerShared::GetPreviousInstall(AppInfo.AppName, scope);
        recorded =
            recorded || (previous.Exists && InstallerShared::SameFolder(previous.InstallPath, canonical));
    }
    if (!recorded)
        return "cantinstall_txt_notempty";
    InstallerShared::TManifest manifest;
    if (InstallerShared::ReadManifest(canonical, manifest))
        return manifest.AppName == AppInfo.AppName ? "" : "cantinstall_txt_notempty";
    try {
        return HoldsOnlyThePackage(canonical) ? "" : "cantinstall_txt_notempty";
    } catch (const std::exception&) {
        return "cantinstall_txt_notempty";
    }
}

bool InstallFolderAllowed(const std::string& folder) {
    return InstallFolderRefusal(folder).empty();
}

std::string RefusalText(const std::string& key, const std::string& folder) {
    std::string text = Tarn::GlobalLanguageManager() ? Tarn::LangStr(key, "DIALOGS") : "";
    if (text.empty() || text.rfind("[[", 0) == 0) {
        const std::map<std::string, std::string> english = {
            {"cantinstall_txt_invalid", "The installation path of the application is invalid."},
            {"cantinstall_txt_protected",
             "The folder \"%s\" belongs to the system or holds a user's own files: nothing can be installed "
             "there."},
            {"cantinstall_txt_notempty",
             "The folder \"%s\" already holds other files: choose an empty or a new folder."},
            {"installpath_ignored",
             "-installpath is ignored: the application is already installed in \"%s\" and is updated there."},
        };
        const auto found = english.find(key);
        text = found == english.end() ? key : found->second;
    }
    return InstallerShared::FormatName(text, folder);
}

void WriteUninstallRecord() {
    auto registry = OpenRecordHive();
    if (!registry->OpenKey(InstallOptions.RegistryRecord, true))
        throw rtl::ERegistryException("Failed to create key " + InstallOptions.RegistryRecord);
    const std::string installPath = InstallOptions.InstallPath;
    const std::string exe = AppInfo.ExeLocation();
    const int64_t kib = Tarn::GetFolderSize(installPath) / 1024;
    // One change of the hive: the record is written whole or not at all.
    std::vector<winapi::TRegValue> values = {
        Text("DisplayIcon", exe),
        Text("DisplayName", AppInfo.AppFullName),
        Text("DisplayVersion", AppInfo.ProgramVersion.ToString()),
        Dword("EstimatedSize", static_cast<uint32_t>(std::clamp<int64_t>(kib, 0, UINT32_MAX))),
        Text("InstallLocation", installPath),
        Dword("NoModify", 1),
        Dword("NoRepair", 1),
        Text("Publisher", AppInfo.Publisher),
        Text("UninstallString", InstallOptions.EnableUninstaller
                                    ? rtl::IncludeTrailingPathDelimiter(installPath) + "Uninstall.exe"
                                    : exe),
    };
    if (!AppInfo.HelpLink.empty())
        values.push_back(Text("URLInfoAbout", AppInfo.HelpLink));
    if (!AppInfo.SupportLink.empty())
        values.push_back(Text("HelpLink", AppInfo.SupportLink));
    if (!AppInfo.UpdateLink.empty())
        values.push_back(Text("URLUpdateInfo", AppInfo.UpdateLink));
    // What the package put into the folder: Uninstall removes these when the manifest is lost.
    std::string files;
    for (const std::string& entry : Run.Entries)
        files += entry + '\0';
    values.push_back({"PackageFiles", winapi::REG_MULTI_SZ, files + '\0'});
    registry->WriteRawValues(values);
    registry->CloseKey();
}

void CreateShortcutIn(const std::string& folder) {
    if (folder.empty())
        return;
    rtl::ForceDirectories(folder);
    const std::string link = rtl::IncludeTrailingPathDelimiter(folder) + AppInfo.AppName + ".lnk";
    Run.Links.push_back(winapi::ShellLinkFileName(link));
    const std::string icon = rtl::IncludeTrailingPathDelimiter(InstallFolder()) + IconFileName;
    Tarn::CreateShortcut(AppInfo.ExeLocation(), link, AppInfo.AppDescription, AppInfo.AppLaunchArguments,
                         rtl::FileExists(icon) ? icon : "", MenuCategories);
}

std::string ReplaceInstallDir(const std::string& text) {
    return rtl::StringReplace(rtl::ToNativePath(rtl::LowerCase(text)), "%installdir%",
                              InstallOptions.InstallPath, rtl::rfReplaceAll);
}

void RunFinishAction() {
    if (FinishAction == 1) {
        Quit();
    } else if (FinishAction == 2) {
        if (InstallOptions.CanBeRun && InstallSuccess && StartProgram())
            rtl::Sleep(500);
        Quit();
    }
}

void DeleteRegistryRecord() {
    if (InstallOptions.RegistryRecord.empty())
        return;
    auto registry = OpenRecordHive();
    if (registry->KeyExists(InstallOptions.RegistryRecord))
        registry->DeleteKey(InstallOptions.RegistryRecord);
}

TRequestingUser RequestingUser() {
    TRequestingUser user;
    for (const char* name : {"PKEXEC_UID", "SUDO_UID"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        char* end = nullptr;
        errno = 0;
        const unsigned long uid = std::strtoul(value, &end, 10);
        if (*end || errno || uid == 0 || uid > 0xFFFFFFFEul || value[0] == '-')
            return user; // named, but not a user that may be asked for
        struct passwd entry {};
        struct passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (getpwuid_r(uid_t(uid), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
            return user;
        user.Found = true;
        user.Uid = unsigned(entry.pw_uid);
        user.Gid = unsigned(entry.pw_gid);
        user.Name = entry.pw_name ? entry.pw_name : "";
        user.Home = entry.pw_dir ? entry.pw_dir : "/";
        user.Shell = entry.pw_shell && *entry.pw_shell ? entry.pw_shell : "/bin/sh";
        return user;
    }
    return user;
}

std::vector<std::string> UserEnvironment(const TRequestingUser& user,
                                         const std::vector<std::string>& current) {
    static const char* const kept[] = {
        "PATH",           "DISPLAY", "WAYLAND_DISPLAY",  "XAUTHORITY",          "LANG",
        "LANGUAGE",       "TERM",    "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP",
        "DESKTOP_SESSION"};
    std::vector<std::string> env;
    for (const std::string& entry : current) {
        const std::string name = entry.substr(0, entry.find('='));
        if (std::find(std::begin(kept), std::end(kept), name) != std::end(kept) || name.rfind("LC_", 0) == 0)
            env.push_back(entry);
    }
    env.push_back("HOME=" + user.Home);
    env.push_back("USER=" + user.Name);
    env.push_back("LOGNAME=" + user.Name);
    env.push_back("SHELL=" + user.Shell);
    const std::string runtime = "/run/user/" + std::to_string(user.Uid);
    std::error_code error;
    if (fs::is_directory(runtime, error)) {
        env.push_back("XDG_RUNTIME_DIR=" + runtime);
        if (fs::exists(runtime + "/bus", error))
            env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime + "/bus");
    }
    return env;
}

int InstallExitCode() {
    return InstallSuccess ? 0 : InstallFailed ? 2 : 1;
}

void SetQuitRoutine(std::function<void()> quit) {
    QuitRoutine = std::move(quit);
}

} // namespace VarnelSetup
