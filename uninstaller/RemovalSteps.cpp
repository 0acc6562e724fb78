#include "uninstaller/RemovalSteps.h"

#include "installer/shared/FolderSafety.h"
#include "installer/shared/InstallManifest.h"
#include "installer/shared/Tarn.Registry.h"
#include "installer/shared/Tarn.Windows.h"
#include "installer/shared/Tarn.WindowsRT.AppRegistration.h"
#include "installer/shared/WizardBuilder.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/win/DesktopSettings.h"
#include "platform/win/Registry.h"
#include "platform/win/ShellLink.h"
#include "utility/Tarn.Files.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"

#include <unistd.h>

#include <memory>

namespace Uninstall {

namespace {

const char* const VendorFolderName = "Brightvane";

// Indexes of the shell-folder tables.
constexpr int UserDesktop = 14, UserPrograms = 24, CommonDesktop = 3, CommonPrograms = 5;

// A text of the page "DIALOGS" with "%s" replaced by detail; the English one without the pages.
std::string Dialog(const char* key, const char* english, const std::string& detail) {
    std::string text = english;
    if (Tarn::GlobalLanguageManager()) {
        const std::string translated = Tarn::LangStr(key, "DIALOGS");
        if (!translated.empty() && translated.rfind("[[", 0) != 0)
            text = translated;
    }
    return InstallerShared::FormatName(text, detail);
}

// Why the removal cannot go ahead; empty when it can. Looks, deletes nothing.
std::string Refusal() {
    const std::string& folder = AppInfo.InstallPath;
    if (folder.empty())
        return Dialog("refused_nolocation",
                      "The installation's record names no install folder: nothing was removed.", "");
    if (folder.front() != rtl::PathDelim || InstallerShared::IsProtectedFolder(folder))
        return Dialog("refused_folder",
                      "The folder \"%s\" is not one an installation may remove: nothing was removed.",
                      folder);
    if (AppInfo.RemoveProgramData && rtl::DirectoryExists(AppInfo.AppDataPath) &&
        (AppInfo.AppDataPath.front() != rtl::PathDelim ||
         InstallerShared::IsProtectedFolder(AppInfo.AppDataPath)))
        return Dialog("refused_folder",
                      "The folder \"%s\" is not one an installation may remove: nothing was removed.",
                      AppInfo.AppDataPath);
    const std::string canonical = InstallerShared::CanonicalFolder(folder);
    if (!rtl::DirectoryExists(canonical))
        return ""; // nothing installed there any more: the links and the record go
    InstallerShared::TManifest manifest;
    if (InstallerShared::ReadManifest(canonical, manifest)) {
        if (manifest.AppName != AppInfo.AppName)
            return Dialog("refused_folder",
                          "The folder \"%s\" is not one an installation may remove: nothing was removed.",
                          folder);
        return "";
    }
    if (AppInfo.PackageFiles.empty() && !InstallerShared::ListTree(canonical).empty())
        return Dialog("refused_nomanifest",
                      "The install folder \"%s\" has no list of the installed files: nothing was removed.",
                      folder);
    return "";
}

// Refuses (once, telling why) when the removal cannot go ahead.
bool Refused() {
    const std::string why = Refusal();
    if (why.empty())
        return false;
    UninstallFailed = true;
    if (FailureText.empty())
        FailureText = why;
    return true;
}

template <typename Action> void Guarded(Action&& action) {
    try {
        action();
    } catch (const std::exception&) {
        UninstallFailed = true;
    }
}

void Prepare() {
    if (Refused())
        return;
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

// The folder above folder, when it is empty, not protected and the vendor's own ("Brightvane"): the
// installation and the data leave nothing behind.
void RemoveEmptyVendorFolder(const std::string& folder) {
    const std::string parent = rtl::ExtractFileDir(InstallerShared::CanonicalFolder(folder));
    if (rtl::ExtractFileName(parent) == VendorFolderName && !InstallerShared::IsProtectedFolder(parent))
        rmdir(parent.c_str());
}

// The program's cache (the fonts it matched, remade at its next start) goes with its data; a cache
// that cannot go fails nothing.
void RemoveCacheFolder() {
    const std::string& cache = AppInfo.AppCachePath;
    if (cache.empty() || cache.front() != rtl::PathDelim || !rtl::DirectoryExists(cache))
        return;
    try {
        InstallerShared::RemoveTree(cache);
        RemoveEmptyVendorFolder(cache);
    } catch (const std::exception&) {
    }
}

void DeleteFiles() {
    if (UninstallFailed || Refused())
        return;
    const std::string folder = AppInfo.InstallPath;
    const bool dataFolder = AppInfo.RemoveProgramData && rtl::DirectoryExists(AppInfo.AppDataPath);
    // The installation goes by its manifest, else by the package's files: a whole folder never goes.
    // The data folder is the program's own and goes whole, links inside it removed as links.
    InstallerShared::TManifest manifest;
    if (!rtl::DirectoryExists(folder) ||
        InstallerShared::ReadManifest(InstallerShared::CanonicalFolder(folder), manifest))
        InstallerShared::RemoveInstallation(folder, AppInfo.AppName);
    else
        InstallerShared::RemoveInstallationFiles(folder, AppInfo.PackageFiles);
    RemoveEmptyVendorFolder(folder);
    if (dataFolder) {
        InstallerShared::RemoveTree(AppInfo.AppDataPath);
        RemoveEmptyVendorFolder(AppInfo.AppDataPath);
    }
    if (AppInfo.RemoveProgramData)
        RemoveCacheFolder();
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
    AppInfo.AppCachePath = winapi::GetCacheHome() + "/Brightvane/Quellora";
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
