/*
 * Checks what the loaded package puts into AppInfo and InstallOptions, and how the paths follow
 * from it. InstallPath starts empty, with a default for each scope kept beside it. Once
 * InstallPick is set, FetchInstallPath takes over the matching default, and ExeLocation builds the
 * program's path on InstallPath.
 */
#include "installer/SetupProgram.h"
#include "tests/installer/setup/InstallFixture.h"

using namespace VarnelSetup;

namespace {

using PackageConfigTest = InstallFixture;

TEST_F(PackageConfigTest, LoadingGivesThePackageValuesAndNoScopeYet) {
    EXPECT_EQ(AppInfo.AppName, "Quellora");
    EXPECT_EQ(AppInfo.AppFullName, "Quellora");
    EXPECT_EQ(AppInfo.AppDescription.size(), 32u);
    EXPECT_EQ(AppInfo.ExeOfPath, "Quellora.exe");
    EXPECT_EQ(AppInfo.AppDataPath, Home + "/.config/Brightvane/Quellora");
    EXPECT_EQ(AppInfo.ProgramVersion.ToString(), "0.0.17.0");
    EXPECT_FALSE(AppInfo.HasAppModelID());
    for (const std::string& link : {AppInfo.HelpLink, AppInfo.UpdateLink, AppInfo.SupportLink})
        EXPECT_EQ(link, "https://varnel.software/quellora");

    // No scope is picked at load time, and InstallPath has to stay empty until one is.
    EXPECT_EQ(InstallOptions.InstallPick, TInstallPick::Unset);
    EXPECT_TRUE(InstallOptions.CreateDesktop);
    EXPECT_TRUE(InstallOptions.CreateStartMenu);
    EXPECT_EQ(InstallOptions.InstallPath, "");
    EXPECT_EQ(InstallOptions.InstallPathAll, System + "/opt/Quellora");
    EXPECT_EQ(InstallOptions.InstallPathUser, DataHome() + "/Brightvane/Quellora");
    EXPECT_TRUE(InstallOptions.EnableUninstaller && InstallOptions.AddRecordToRegistry &&
                InstallOptions.CanBeRun);
    EXPECT_TRUE(InstallOptions.HasEULA && InstallOptions.AllowCustomPath);
    EXPECT_FALSE(InstallOptions.AllowOptions || InstallOptions.AllowExtensions || InstallOptions.Option1);
}

TEST_F(PackageConfigTest, ExeLocationFollowsTheInstallPath) {
    // A trailing slash in the install path must not lead to a double one in the result.
    for (const char* path : {"/apps/Quellora", "/apps/Quellora/"}) {
        InstallOptions.InstallPath = path;
        EXPECT_EQ(AppInfo.ExeLocation(), "/apps/Quellora/Quellora.exe") << path;
    }
}

TEST_F(PackageConfigTest, FetchInstallPathTakesTheDefaultOfThePickedScope) {
    const std::pair<TInstallPick, std::string> cases[] = {
        {TInstallPick::Unset, ""},
        {TInstallPick::User, DataHome() + "/Brightvane/Quellora"},
        {TInstallPick::AllUser, System + "/opt/Quellora"}};
    for (const auto& [pick, expected] : cases) {
        // Cleared in each round, so that a path found afterwards comes from this call and not from
        // the scope before.
        InstallOptions.InstallPath.clear();
        InstallOptions.InstallPick = pick;
        InstallOptions.FetchInstallPath();
        EXPECT_EQ(InstallOptions.InstallPath, expected);
    }
}

} // namespace
