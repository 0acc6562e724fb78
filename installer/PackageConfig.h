#pragma once
// The package VarnelSetup carries: what is installed (TAppInfo) and how (InstallOptions). Both are
// compiled in and filled once at start-up by LoadPackageConfig; the window and the command line
// then change the options and the installation steps read them.

#include "installer/shared/InstallerShared.h"
#include "installer/shared/Tarn.Version.h"

#include <cstdint>
#include <string>

namespace VarnelSetup {

using InstallerShared::TInstallSupport;

// The scope chosen for this run.
enum class TInstallPick : uint8_t { Unset, AllUser, User };

struct TAppInfo {
    std::string AppName;
    std::string AppDescription;
    std::string AppLaunchArguments;
    std::string AppFullName;
    std::string AppDataPath;
    std::string ExeOfPath; // the program inside the install folder; also the process looked for
    std::string AppModelID;
    std::string AppModelCustomIcon; // "%installdir%" stands for the install path
    bool AppModelShowSettings = false;
    bool AppModelUninstallUnregister = false;
    Tarn::TVersion ProgramVersion;
    std::string Publisher;
    std::string HelpLink;
    std::string UpdateLink;
    std::string SupportLink;

    // The current InstallOptions.InstallPath with a trailing delimiter, then ExeOfPath.
    std::string ExeLocation() const;
    bool HasAppModelID() const { return !AppModelID.empty(); }
};

struct TInstallOptions {
    std::string InstallPath; // empty until settled
    std::string InstallPathAll;
    std::string InstallPathUser;
    std::string RegistryRecord; // key path of the "Uninstall" record (set by step 1)
    std::string RegistryHIVE;   // "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE" (set by step 1)
    bool EnableUninstaller = false;
    bool AddRecordToRegistry = false;
    TInstallSupport InstallSupport = TInstallSupport::Both;
    TInstallPick InstallPick = TInstallPick::Unset;
    bool CreateStartMenu = false;
    bool CreateDesktop = false;
    bool CanBeRun = false;
    bool Option1 = false, Option2 = false, Option3 = false;
    bool Extension1 = false, Extension2 = false, Extension3 = false;
    bool HasEULA = false;
    bool AllowCreateShortcut = false;
    bool AllowCustomPath = false;
    bool AllowExtensions = false;
    bool AllowOptions = false;

    // InstallPath := the default folder of the picked scope; unchanged while no scope is picked.
    void FetchInstallPath();
};

// The process-wide package description and options, AppInfo and InstallOptions, are the program's
// (installer/SetupProgram.h).

// The menu categories of the program's links, and the file its icon is installed as (in the
// install folder, from the package's logo).
constexpr const char* MenuCategories = "Utility;Clock;";
constexpr const char* IconFileName = "applogo.png";

// The product's web page: help, updates and support.
constexpr const char* ProductWebPage = "https://varnel.software/quellora";

// Fills AppInfo and InstallOptions with the package's values (folders expanded for this user), then
// the shortcut choices and the scope that follow from them.
void LoadPackageConfig();

} // namespace VarnelSetup
