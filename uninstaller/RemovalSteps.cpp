#include "uninstaller/RemovalSteps.h"

#include "installer/shared/FolderSafety.h"
#include "installer/shared/InstallManifest.h"
#include "installer/shared/Tarn.Registry.h"
#include "installer/shared/Tarn.Windows.h"
#include "installer/shared/Tarn.WindowsRT.AppRegistration.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/win/Registry.h"
#include "platform/win/ShellLink.h"
#include "utility/Tarn.Files.h"

#include <memory>

namespace Uninstall {

TAppInfo AppInfo;
bool UninstallFailed = false;
bool UninstallSuccess = false;

namespace {

// Indexes of the shell-folder tables.
constexpr int UserDesktop = 14, UserPrograms = 24, CommonDesktop = 3, CommonPrograms = 5;

// A folder that step 2 may touch: given as an absolute path and none of the folders that must never
// go. A record that names anything else is damaged or forged.
void CheckRemovable(const std::string& folder) {
    if (folder.empty() || folder.front() != rtl::PathDelim || InstallerShared::IsProtectedFolder(folder))
        throw rtl::Exception("Refusing to delete the folder \"" + folder + "\"");
}

template <typename Action> void Guarded(Action&& action) {
    try {
        action();
    } catch (const std::exception&) {
        UninstallFailed = true;
    }
}

void Prepare() {
    const bool perUser = AppInfo.UserInstall;
    if (!AppInfo.HasAppModelID())
        DeleteShortcutIn(perUser ? Tarn::GetUserShellFolder(UserPrograms)
                                 : Tarn::GetCommonShellFolder(CommonPrograms));
    DeleteShortcutIn(perUser ? Tarn::GetUserShellFolder(UserDesktop)
                             : Tarn::GetCommonShellFolder(CommonDesktop));
    if (AppInfo.HasAppModelID() && AppInfo.AppModelUninstallUnregister) {
        Tarn::TAppRegistration registration;
        registration.SetAppUserModelID(AppInfo.AppModelID);
        registration.SetAppName(AppInfo.AppName);
        if (perUser)
            registration.UnRegisterApp(false);
        else
            registration.UnRegisterAll();
    }
}

void DeleteFiles() {
    // Both are checked before anything is deleted. A record without a location names no files; a
    // relative or protected one is refused even when nothing is there.
    const bool installFolder = !AppInfo.InstallPath.empty();
    const bool dataFolder = AppInfo.RemoveProgramData && rtl::DirectoryExists(AppInfo.AppDataPath);
    if (installFolder)
        CheckRemovable(AppInfo.InstallPath);
    if (dataFolder)
        CheckRemovable(AppInfo.AppDataPath);
    // The installation goes by its manifest: a folder without one is never emptied. The data folder
    // is the program's own and goes whole, links inside it removed as links.
    if (installFolder)
        InstallerShared::RemoveInstallation(AppInfo.InstallPath, AppInfo.AppName);
    if (dataFolder)
        InstallerShared::RemoveTree(AppInfo.AppDataPath);
}

void RemoveRecords() {
    // A failed step 2 keeps the record: it is what finds the installation for the next attempt.
    if (!UninstallFailed)
        Guarded(DeleteRegistryRecord);
    if (!UninstallFailed)
        UninstallSuccess = true;
}

} // namespace

void LoadAppInfoConstants() {
    AppInfo.AppName = "Quellora";
    AppInfo.AppDataPath = rtl::ToNativePath(Tarn::ExpandPath("%APPDATA%\\Brightvane\\Quellora"));
    AppInfo.ExeOfPath = "Quellora.exe";
    AppInfo.CanBeRun = true;
    AppInfo.AppModelID = "";
    AppInfo.AppModelUninstallUnregister = true;
    AppInfo.RemoveProgramData = true;
}

void DoUninstallStep(int step) {
    switch (step) {
    case 1:
        Prepare();
        break;
    case 2:
        Guarded(DeleteFiles);
        break;
    case 3:
        RemoveRecords();
        break;
    default:
        break;
    }
}

void DeleteShortcutIn(const std::string& folder) {
    if (folder.empty())
        return;
    const std::string link =
        winapi::ShellLinkFileName(rtl::IncludeTrailingPathDelimiter(folder) + AppInfo.AppName + ".lnk");
    if (rtl::FileExists(link))
        rtl::DeleteFile(link);
}

void DeleteRegistryRecord() {
    // An empty path would name the hive itself.
    if (AppInfo.RegistryRecord.empty())
        return;
    winapi::TRegistry registry(winapi::KEY_ALL_ACCESS | winapi::KEY_WOW64_64KEY);
    registry.SetRootKey(Tarn::TWinRegistry::StringToHive(AppInfo.RegistryHIVE, winapi::HKEY_CURRENT_USER));
    if (registry.KeyExists(AppInfo.RegistryRecord) && !registry.DeleteKey(AppInfo.RegistryRecord))
        throw rtl::ERegistryException("Cannot delete the registry record " + AppInfo.RegistryRecord);
}

} // namespace Uninstall
