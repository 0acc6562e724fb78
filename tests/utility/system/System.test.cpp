/*
 * Exercises the system helpers: size texts, expansion of variables and shell folders, theme
 * queries, account pictures and program starts. Much of what they read belongs to the whole
 * process, such as environment variables, format settings and the Windows version. Tests that
 * override the format settings or the version set them back at the end, because later tests in the
 * same run would otherwise see the changed values.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/win/Registry.h"
#include "platform/win/Shell.h"
#include "platform/win/Version.h"
#include "tests/platform/win/RegistryFixture.h"
#include "utility/Tarn.Files.h"
#include "utility/Tarn.SysUtils.h"
#include "utility/Tarn.Windows.ThemeApi.h"
#include "utility/Tarn.Windows.h"

#include <cstdlib>
#include <filesystem>

using namespace Tarn;

namespace {

TEST(SizeText, UnitIsChosenByMagnitude) {
    struct Case {
        int64_t Size;
        const char* Text;
    };
    // The size is divided by 1024 until it fits, judged by magnitude: 1023 stays in bytes, 1536
    // gives 1.50 KB and -1536 gives -1.50 KB. Scaling stops at GB, so 2^41 bytes read 2048.00 GB
    // and not 2 TB.
    for (const Case& c :
         {Case{1023, "1023.00 B"}, Case{1024, "1.00 KB"}, Case{1536, "1.50 KB"}, Case{1048576, "1.00 MB"},
          Case{5LL * 1073741824, "5.00 GB"}, Case{4294967296LL, "4.00 GB"}, Case{2LL << 40, "2048.00 GB"},
          Case{-1536, "-1.50 KB"}, Case{0, "0.00 B"}}) {
        EXPECT_EQ(SizeToText(c.Size, 0, 2), c.Text) << c.Size;
    }
    // The second argument names the unit the number is already in, counted from 0 for bytes, so 4
    // is TB.
    EXPECT_EQ(SizeToText(3, 4, 1), "3.0 TB");
    // No unit name exists for index 6, but the blank before it remains.
    EXPECT_EQ(SizeToTextUnit(5, 0, 6, 0), "0 ");
    EXPECT_EQ(GetFileSizeText("/no/such/file"), "NaN");
}

TEST(SizeText, DecimalSeparatorFollowsTheUserFormat) {
    rtl::TFormatSettings german;
    german.DecimalSeparator = ',';
    // A copy taken before the change. EXPECT lets the test run on after a mismatch, so the
    // restoring call below is still reached.
    const rtl::TFormatSettings saved = rtl::FormatSettings();
    rtl::SetFormatSettings(german);
    EXPECT_EQ(SizeToText(1536, 0, 2), "1,50 KB");
    rtl::SetFormatSettings(saved);
}

TEST(EnvironmentText, EveryPercentPairIsTriedAndValuesAreNotScannedAgain) {
    setenv("APPDATA", "/cfg", 1);
    setenv("QA", "a", 1);
    setenv("QREF", "%QB%", 1);
    setenv("QB", "bad", 1);
    setenv(" and 50", "X", 1);
    struct Case {
        const char* Text;
        const char* Expected;
    };
    // A percent sign that closes an unknown name may open the next one: in %NOPE%QA% the first
    // pair fails, then %QA% matches and leaves %NOPEa. Text between two stray signs counts as a
    // name too, so " and 50" is replaced. Inserted values are not searched again, which keeps the
    // %QB% that came from QREF.
    for (const Case& c :
         {Case{"%APPDATA%\\x", "/cfg\\x"}, Case{"%NOPE%\\x", "%NOPE%\\x"}, Case{"%QA%%QA%", "aa"},
          Case{"100% or 50%", "100% or 50%"}, Case{"Only 20% and 50% off", "Only 20X off"}, Case{"%qa%", "a"},
          Case{"%QREF%%QB%", "%QB%bad"}, Case{"%NOPE%QA%", "%NOPEa"}, Case{"%%", "%%"}}) {
        EXPECT_EQ(ReplaceEnvironmentVariables(c.Text), c.Expected) << c.Text;
    }
    for (const char* name : {"APPDATA", "QA", "QREF", "QB", " and 50"})
        unsetenv(name);
}

using ShellFolders = RegistryFixture;

TEST_F(ShellFolders, OnlyLowerCaseShellPrefixIsExpanded) {
    const std::string desktop = std::string(std::getenv("HOME")) + "/Desktop";
    EXPECT_EQ(ReplaceShellFolders("Shell:Desktop\\x"), "Shell:Desktop\\x");
    // Only the prefix is case-sensitive; the folder name "desktop" still finds Desktop.
    EXPECT_EQ(ReplaceShellFolders("shell:desktop\\x"), desktop + "\\x");
    EXPECT_EQ(ReplaceShellFolders("shell:Common Programs"), Dir / "system/usr/local/share/applications");
    // The user's own value in the hive wins over the desktop's answer.
    winapi::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", false));
    reg.WriteString("Desktop", "/elsewhere");
    // Shell folders and variables are expanded in one call, and an unset variable stays as
    // written.
    EXPECT_EQ(ExpandPath("shell:Desktop/%QNONE%"), "/elsewhere/%QNONE%");
}

using ThemeApi = RegistryFixture;

TEST_F(ThemeApi, LightThemeValueAndBuildChecks) {
    // The result is 0 for light and -1 for dark, so it must not be tested as if true meant light.
    EXPECT_EQ(GetAppsUseLightTheme(), 0); // the desktop answers light
    Desktop["org.gnome.desktop.interface color-scheme"] = "prefer-dark";
    EXPECT_EQ(GetAppsUseLightTheme(), -1);
    EXPECT_FALSE(IsHighContrast());
    Desktop["org.gnome.desktop.a11y.interface high-contrast"] = "true";
    EXPECT_TRUE(IsHighContrast());

    struct Case {
        winapi::TOSVersionInfo Version;
        bool AtLeast17763;
    };
    // Major and minor version decide before the build number: 10.1 with build 30000 fails, while
    // 11.0 passes with build 1. The build counts only for 10.0.
    for (const Case& c : {Case{{10, 0, 17134}, false}, Case{{10, 1, 30000}, false},
                          Case{{10, 0, 22000}, true}, Case{{11, 0, 1}, true}, Case{{6, 1, 7601}, false}}) {
        winapi::SetOSVersion(c.Version);
        EXPECT_EQ(CheckWindowsBuild(17763), c.AtLeast17763) << c.Version.Major << "." << c.Version.Minor;
        EXPECT_EQ(DarkModeSupported(), c.AtLeast17763);
    }
    winapi::ResetOSVersion();
}

TEST_F(ThemeApi, StartUpOptsIntoDarkModeOnlyOnSupportedBuilds) {
    Desktop["org.gnome.desktop.interface color-scheme"] = "prefer-dark";
    // The version has to be set before InitializeThemeApi, and the first start is finalized before
    // the second, which then decides anew.
    winapi::SetOSVersion({10, 0, 17134});
    InitializeThemeApi();
    EXPECT_FALSE(ThemeApiDarkModeSupported());
    FinalizeThemeApi();
    winapi::ResetOSVersion();
    InitializeThemeApi();
    EXPECT_TRUE(ThemeApiDarkModeSupported());
    EXPECT_TRUE(ThemeApiDarkModeOn());
    EXPECT_TRUE(winapi::AppDarkModeAllowed());
    FinalizeThemeApi();
    EXPECT_FALSE(ThemeApiDarkModeOn());
}

TEST(UserRoutines, AccountPicturePrefersTheRequestedSize) {
    const std::string folder = std::string(std::getenv("HOME")) + "/Public/AccountPictures/" + GetUserSID();
    // A missing folder raises, while an existing one without pictures gives an empty text. This
    // check must come before the folder is created.
    EXPECT_THROW(GetAccountPicture("96"), rtl::EDirectoryNotFoundException);
    std::filesystem::create_directories(folder);
    EXPECT_EQ(GetAccountPicture("96"), "");
    rtl::WriteFileAtomically(folder + "/a-Image40.png", "x");
    EXPECT_EQ(GetAccountPicture("96"), folder + "/a-Image40.png");
    rtl::WriteFileAtomically(folder + "/b-Image96.png", "x");
    // The 96 picture wins although the 40 one comes first by name; another size is only a
    // fallback.
    EXPECT_EQ(GetAccountPicture("96"), folder + "/b-Image96.png");
    // Removes all of Public under HOME, so HOME must be a directory set aside for tests. A
    // leftover folder would break the first check of the next run.
    std::filesystem::remove_all(std::string(std::getenv("HOME")) + "/Public");
    EXPECT_FALSE(GetCurrentUserName().empty());
}

TEST(ShellRunRoutine, ReportsWhetherTheStartSucceeded) {
    EXPECT_TRUE(ShellRun("/bin/true", false));
    EXPECT_FALSE(ShellRun("/no/such/program", true, "-x"));
    winapi::SetElevationProgram("/no/such/pkexec");
    // The last argument asks for an elevated start. /bin/true alone would succeed, so the failure
    // shows that the start goes through the elevation program.
    EXPECT_FALSE(ShellRun("/bin/true", true, "", true));
    winapi::SetElevationProgram("");
    EXPECT_FALSE(GetApplicationFolder().empty());
    EXPECT_NE(GetApplicationFolder().back(), '/');
}

} // namespace
