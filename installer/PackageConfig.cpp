/*
 * Fills the global AppInfo and InstallOptions with the package's fixed values and derives the
 * folders from them. LoadPackageConfig leaves InstallPath empty; FetchInstallPath later copies the
 * default folder of the picked scope into it. ExeLocation reads InstallPath afresh at each call,
 * so its result has a meaning only once that path is settled.
 */
#include "installer/PackageConfig.h"

#include "installer/SetupProgram.h"
#include "platform/rtl/Files.h"
#include "utility/Tarn.Files.h"

namespace VarnelSetup {

namespace {

std::string ExpandedFolder(const std::string& path) {
    // Without a trailing delimiter: "<folder>/" would name what a link there points to.
    return rtl::ExcludeTrailingPathDelimiter(rtl::ToNativePath(Tarn::ExpandPath(path)));
}

} // namespace

std::string TAppInfo::ExeLocation() const {
    return rtl::IncludeTrailingPathDelimiter(InstallOptions.InstallPath) + ExeOfPath;
}

void TInstallOptions::FetchInstallPath() {
    if (InstallPick == TInstallPick::AllUser)
        InstallPath = InstallPathAll;
    else if (InstallPick == TInstallPick::User)
        InstallPath = InstallPathUser;
}

void LoadPackageConfig() {
    TAppInfo& app = AppInfo;
    app = TAppInfo();
    app.AppName = "Quellora";
    app.AppFullName = "Quellora";
    app.AppDescription = "Subtle in-game reminders to blin";
    app.AppLaunchArguments = "";
    app.AppDataPath = ExpandedFolder("%APPDATA%\\Brightvane\\Quellora");
    app.Publisher = "Varnel Software";
    app.ProgramVersion = Tarn::TVersion(0, 0, 17, 0);
    app.AppModelID = "";
    app.AppModelCustomIcon = "";
    app.AppModelShowSettings = true;
    app.AppModelUninstallUnregister = true;
    app.HelpLink = ProductWebPage;
    app.UpdateLink = ProductWebPage;
    app.SupportLink = ProductWebPage;
    app.ExeOfPath = "Quellora.exe";

    TInstallOptions& options = InstallOptions;
    // A fresh value first, so that a second load starts again from the defaults, with InstallPath
    // empty.
    options = TInstallOptions();
    options.InstallPathAll = ExpandedFolder("%PROGRAMFILES%\\Quellora\\");
    options.InstallPathUser = ExpandedFolder("%LOCALAPPDATA%\\Brightvane\\Quellora");
    options.CanBeRun = true;
    options.InstallSupport = TInstallSupport::Both;
    options.EnableUninstaller = true;
    options.AddRecordToRegistry = true;
    options.AllowCreateShortcut = true;
    options.AllowCustomPath = true;
    options.AllowOptions = false;
    options.AllowExtensions = false;
    options.HasEULA = true;

    // With an application user-model identifier the registration makes its own start-menu link.
    if (options.AllowCreateShortcut) {
        options.CreateDesktop = true;
        // AppModelID is empty above, so HasAppModelID() is false and CreateStartMenu becomes true.
        // The app fields have to be filled before this line.
        options.CreateStartMenu = !app.HasAppModelID();
    }
    // Both leaves the pick at Unset, so FetchInstallPath changes nothing until a scope is chosen.
    // The other two cases settle the pick, but InstallPath still waits for that call.
    switch (options.InstallSupport) {
    case TInstallSupport::Both:
        options.InstallPick = TInstallPick::Unset;
        break;
    case TInstallSupport::AllUser:
        options.InstallPick = TInstallPick::AllUser;
        break;
    case TInstallSupport::ThisUser:
        options.InstallPick = TInstallPick::User;
        break;
    }
}

} // namespace VarnelSetup
