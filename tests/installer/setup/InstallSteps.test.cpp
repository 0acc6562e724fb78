/*
 * Checks the parts of an installation one at a time: the uninstall record, placeholder texts,
 * shortcuts, the exit code and the finish action. The routines take their input from globals such
 * as InstallOptions and AppInfo, so a test first sets these, then makes the call and reads back
 * registry values, files or recorded program starts. The record tests call MakeInstallFolder
 * before WriteUninstallRecord, because it sets both the install path and the record's place. Tests
 * with several cases reset the shared state between rounds.
 */
#include "installer/InstallSteps.h"
#include "installer/shared/InstallerShared.h"
#include "platform/rtl/Files.h"
#include "tests/installer/setup/InstallFixture.h"

#include <sys/stat.h>

using namespace VarnelSetup;

namespace {

class InstallStepsTest : public InstallFixture {
protected:
    // A folder of files with these sizes as the install path, and the record's place.
    std::string MakeInstallFolder(const std::vector<size_t>& sizes) {
        const std::string folder = Dir / "app";
        std::filesystem::create_directories(folder + "/sub");
        // Even indexes go into the folder itself and odd ones into "sub", so two sizes are enough
        // to show that files on both levels are counted.
        for (size_t i = 0; i < sizes.size(); ++i)
            rtl::WriteFileAtomically(folder + (i % 2 ? "/sub/f" : "/f") + std::to_string(i),
                                     std::string(sizes[i], 'x'));
        InstallOptions.InstallPath = folder;
        InstallOptions.InstallPick = TInstallPick::User;
        // The all-users test changes RegistryHIVE after this call, not before it, because the call
        // is handed that field.
        InstallerShared::GetRegistryRecord(InstallOptions.RegistryRecord, InstallOptions.RegistryHIVE,
                                           "Quellora", true);
        return folder;
    }
    // Gives the values in the order the registry lists them, each with its type in front, as in
    // "integer:3". A key that does not open is reported with EXPECT, since ASSERT needs a function
    // returning void, and reading then goes on.
    std::vector<std::pair<std::string, std::string>> ReadRecord() {
        winapi::TRegistry registry(winapi::KEY_READ);
        EXPECT_TRUE(registry.OpenKeyReadOnly(RecordKey()));
        std::vector<std::pair<std::string, std::string>> values;
        for (const std::string& name : registry.GetValueNames())
            values.emplace_back(name, registry.GetDataAsString(name, true));
        return values;
    }
};

// The files hold 3000 + 1000 = 4000 bytes, or 3.9 KiB, recorded as 3; the top folder's 3000 bytes
// alone would give 2. The whole list is compared, so an added, missing or moved value fails the
// test.
TEST_F(InstallStepsTest, RecordHoldsItsValuesInOrder) {
    const std::string folder = MakeInstallFolder({3000, 1000});
    WriteUninstallRecord();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"DisplayIcon", "string:" + folder + "/Quellora.exe"},
        {"DisplayName", "string:Quellora"},
        {"DisplayVersion", "string:0.0.17.0"},
        {"EstimatedSize", "integer:3"},
        {"InstallLocation", "string:" + folder},
        {"NoModify", "integer:1"},
        {"NoRepair", "integer:1"},
        {"Publisher", "string:Varnel Software"},
        {"UninstallString", "string:" + folder + "/Uninstall.exe"},
        {"URLInfoAbout", "string:https://varnel.software/quellora"},
        {"HelpLink", "string:https://varnel.software/quellora"},
        {"URLUpdateInfo", "string:https://varnel.software/quellora"},
        {"PackageFiles", "unknown:00"}, // an empty list: no step has run
    };
    EXPECT_EQ(ReadRecord(), expected);
}

// AppInfo's HelpLink is written as URLInfoAbout, its SupportLink as HelpLink and its UpdateLink as
// URLUpdateInfo. An empty link drops its value: 13 values less one are 12, and 10 remain when all
// three are empty. Without the uninstaller, UninstallString names the program itself.
TEST_F(InstallStepsTest, LinksGoToTheirOwnValuesAndEmptyOnesAreLeftOut) {
    const std::string folder = MakeInstallFolder({1});
    AppInfo.HelpLink = "https://help.example";
    AppInfo.SupportLink = "https://support.example";
    AppInfo.UpdateLink = "";
    InstallOptions.EnableUninstaller = false;
    WriteUninstallRecord();
    const auto values = ReadRecord();
    ASSERT_EQ(values.size(), 12u);
    EXPECT_EQ(values[8],
              std::make_pair(std::string("UninstallString"), "string:" + folder + "/Quellora.exe"));
    EXPECT_EQ(values[9].second, "string:https://help.example");
    EXPECT_EQ(values[10],
              std::make_pair(std::string("HelpLink"), std::string("string:https://support.example")));

    AppInfo.HelpLink = AppInfo.SupportLink = "";
    // Deleted first so that the later count covers the second write alone and no link value of the
    // first can slip into it.
    DeleteRegistryRecord();
    EXPECT_FALSE(RecordExists(winapi::HKEY_CURRENT_USER));
    WriteUninstallRecord();
    EXPECT_EQ(ReadRecord().size(), 10u);
}

// The total is divided by 1024 and rounded down: 1000 + 1047 = 2047 bytes give 1, where rounding
// up would give 2.
TEST_F(InstallStepsTest, EstimatedSizeIsWholeKibibytes) {
    for (const auto& [sizes, kib] :
         {std::make_pair(std::vector<size_t>{1000, 1047}, 1), std::make_pair(std::vector<size_t>{1023}, 0),
          std::make_pair(std::vector<size_t>{}, 0)}) {
        // Files of the round before would be counted too: with the 1047 bytes in "sub" left over,
        // the second case would have 1023 + 1047 = 2070 bytes and give 2 instead of 0.
        std::filesystem::remove_all(Dir / "app");
        MakeInstallFolder(sizes);
        WriteUninstallRecord();
        winapi::TRegistry registry(winapi::KEY_READ);
        ASSERT_TRUE(registry.OpenKeyReadOnly(RecordKey()));
        EXPECT_EQ(registry.ReadInteger("EstimatedSize"), kib);
    }
}

// The hive in InstallOptions decides where the record goes. The refused write must not fall back
// to the user's hive either, which the check on HKEY_CURRENT_USER covers.
TEST_F(InstallStepsTest, RecordForAllUsersNeedsAnAdministrator) {
    MakeInstallFolder({1});
    InstallOptions.RegistryHIVE = "HKEY_LOCAL_MACHINE";
    EXPECT_THROW(WriteUninstallRecord(), std::exception);
    Admin = true;
    WriteUninstallRecord();
    EXPECT_TRUE(RecordExists(winapi::HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(RecordExists(winapi::HKEY_CURRENT_USER));
    DeleteRegistryRecord();
    EXPECT_FALSE(RecordExists(winapi::HKEY_LOCAL_MACHINE));
    DeleteRegistryRecord(); // nothing left to delete
}

// The placeholder is found in any letter case and at each place it occurs, and a backslash becomes
// a slash. Lowering the finished text instead would turn the path into "/apps/x", another folder
// where file names are case-sensitive.
TEST_F(InstallStepsTest, ReplaceInstallDirLowersTheTextButNotThePath) {
    InstallOptions.InstallPath = "/Apps/X";
    EXPECT_EQ(ReplaceInstallDir("%INSTALLDIR%\\Icon.ICO"), "/Apps/X/icon.ico");
    EXPECT_EQ(ReplaceInstallDir("%installdir%/a,%InstallDir%/b"), "/Apps/X/a,/Apps/X/b");
    EXPECT_EQ(ReplaceInstallDir("Plain"), "plain");
}

// A number without a step must leave no trace: no result flag, record name, temporary folder or
// install folder.
TEST_F(InstallStepsTest, StepNumbersOutsideOneToFiveDoNothing) {
    PickUser();
    for (const int step : {0, 6, -1})
        DoInstallStep(step);
    EXPECT_FALSE(InstallFailed || InstallSuccess);
    EXPECT_EQ(InstallOptions.RegistryRecord, "");
    EXPECT_EQ(TempDir, "");
    EXPECT_FALSE(std::filesystem::exists(InstallOptions.InstallPath));
}

TEST_F(InstallStepsTest, ShortcutsAreMadeInTheGivenFolderOnly) {
    MakeInstallFolder({1});
    CreateShortcutIn(Dir / "links");
    EXPECT_TRUE(rtl::FileExists(Dir / "links/Quellora.desktop"));
    // An empty folder joined to the file name would give a link in the root folder, which is where
    // the next line looks.
    CreateShortcutIn(""); // no such folder (no desktop shared by all users)
    EXPECT_FALSE(rtl::FileExists("/Quellora.desktop"));
}

TEST_F(InstallStepsTest, ExitCodeFollowsTheFlags) {
    struct Case {
        bool Success, Failed;
        int Code;
    };
    for (const Case& c : {Case{true, false, 0}, Case{false, true, 2}, Case{false, false, 1}}) {
        InstallSuccess = c.Success;
        InstallFailed = c.Failed;
        EXPECT_EQ(InstallExitCode(), c.Code);
        // Without a quit routine of the start-up, quitting ends the process with that code.
        FinishAction = 1;
        // RunFinishAction must leave by throwing THalted here; if it returns, the line after it
        // reports the failure.
        try {
            RunFinishAction();
            ADD_FAILURE() << "no end of the process";
        } catch (const THalted& halted) {
            EXPECT_EQ(halted.Code, c.Code);
        }
    }
}

// Action 0 does nothing, 1 quits and 2 also starts the program, provided that the installation
// succeeded, CanBeRun is set and there are no administrator rights. When one of these is missing,
// action 2 still quits once.
TEST_F(InstallStepsTest, FinishActionStartsTheProgramOnlyAfterSuccess) {
    const std::string folder = MakeInstallFolder({});
    rtl::WriteFileAtomically(folder + "/Quellora.exe", "#!/bin/sh\n");
    chmod((folder + "/Quellora.exe").c_str(), 0755);
    struct Case {
        int Action;
        bool Success, CanBeRun, Admin;
        std::string Arguments;
        int Quits;
        bool Spawns, Explorer;
    };
    const Case cases[] = {
        {0, true, true, false, "", 0, false, false},
        {1, true, true, false, "", 1, false, false},
        {2, true, true, false, "", 1, true, false},
        {2, true, true, false, "-x \"a b\"", 1, true, false},
        // As the administrator without a user who asked for the run: not started at all.
        {2, true, true, true, "", 1, false, false},
        {2, true, true, true, "-x", 1, false, false},
        {2, true, false, false, "", 1, false, false},
        {2, false, true, false, "", 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.Action << " success " << c.Success << " run "
                                        << c.CanBeRun << " admin " << c.Admin << " args " << c.Arguments);
        int quits = 0;
        // This routine only counts, so RunFinishAction returns and its effects can be checked,
        // unlike in the exit code test, where it throws.
        SetQuitRoutine([&] { ++quits; });
        Spawned.clear();
        Opened.clear();
        Clock.Sleeps.clear();
        FinishAction = static_cast<uint8_t>(c.Action);
        InstallSuccess = c.Success;
        InstallFailed = !c.Success;
        InstallOptions.CanBeRun = c.CanBeRun;
        AppInfo.AppLaunchArguments = c.Arguments;
        Admin = c.Admin;
        RunFinishAction();
        EXPECT_EQ(quits, c.Quits);
        EXPECT_EQ(Spawned.size(), c.Spawns ? 1u : 0u);
        EXPECT_EQ(Opened.size(), c.Explorer ? 1u : 0u);
        // A start is followed by a single sleep of 500; a round that starts nothing must not wait
        // at all.
        EXPECT_EQ(Clock.Sleeps,
                  c.Spawns || c.Explorer ? std::vector<uint32_t>{500} : std::vector<uint32_t>{});
        // The size check above does not stop the test, so the list is tested again before its
        // first entry is read.
        if (c.Spawns && !Spawned.empty()) {
            EXPECT_EQ(Spawned[0][0], folder + "/Quellora.exe");
            EXPECT_EQ(SpawnedIn[0], folder);
            if (c.Arguments == "-x \"a b\"") {
                EXPECT_EQ(Spawned[0], (std::vector<std::string>{folder + "/Quellora.exe", "-x", "a b"}));
            }
        }
        if (c.Explorer && !Opened.empty()) {
            EXPECT_EQ(Opened[0], "file://" + folder + "/Quellora.exe");
        }
        // Cleared like Spawned, so that entry 0 of both lists belongs to the same start.
        SpawnedIn.clear();
    }
}

} // namespace
