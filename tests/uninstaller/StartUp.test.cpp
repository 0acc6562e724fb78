// Uninstall's start-up and command line in this process, without a window: switches, console lines,
// exit codes, the temporary self-copy and the silent removal of installations made by VarnelSetup's
// steps.

#include "installer/shared/InstallerShared.h"
#include "installer/shared/Tarn.Registry.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/PollUntil.h"
#include "tests/uninstaller/UninstallFixture.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <sstream>

// Drives the uninstaller's start-up and compares exit codes, console lines, recorded program
// starts and what remains on disk and in the registry. The usual path is an installation made by
// the fixture, then Run, which sets the command line, resets the uninstaller's state, starts it
// and turns the halt or the end of the run into a TRun. AppInfo, StartPage and similar globals are
// read after Run and belong to the latest run. Admin, the registry record, the own program file
// and the environment are shared inputs, so they must be set before Run and put back afterwards
// where a later case depends on them.
extern char** environ;

using namespace Uninstall;
namespace fs = std::filesystem;

namespace {

struct TRun {
    // Matches no exit code expected here, so a run that set none would stand out.
    int ExitCode = -1;
    std::vector<std::string> Lines;
};

const std::string NoVersion = "There is no version of this software installed.";

class UninstallStartUpTest : public UninstallFixture {
protected:
    // The command line and the elevation program are process-wide, so they are cleared here to
    // keep them from reaching the next test.
    void TearDown() override {
        rtl::SetCommandLine(std::vector<std::string>{});
        winapi::SetElevationProgram("");
        UninstallFixture::TearDown();
    }
    // Runs the start-up with these arguments; the exit code is the one the process ends with, or the
    // one the run ends with where the window would follow.
    TRun Run(std::vector<std::string> args) {
        // The list holds the arguments without the program name, which stays available as
        // ParamStr(0).
        rtl::SetCommandLine(std::move(args));
        // The state has to start afresh for each run: one table expects StartPage 3 after "-start"
        // and then 1 again for the next case in the same process.
        ResetUninstall();
        testing::internal::CaptureStdout();
        TRun run;
        // A halt arrives as an exception instead of ending the test process. Both outcomes go on
        // to the code below, which ends the capture of stdout.
        try {
            StartUninstaller();
            run.ExitCode = FinishRun(); // where the window would follow
        } catch (const THalted& halted) {
            run.ExitCode = halted.Code;
        }
        std::istringstream out(testing::internal::GetCapturedStdout());
        // Splits at line ends without adding a last empty line. No output gives an empty list,
        // while a single line break gives one empty string; the tests tell these two apart.
        for (std::string line; std::getline(out, line);)
            run.Lines.push_back(line);
        return run;
    }
    // The files of the temporary folder, below it.
    std::vector<std::string> TempFiles() const {
        std::vector<std::string> files;
        // Folders are listed only when empty, so a private folder left behind without its copy
        // still shows up, while a folder with files is represented by them.
        for (const auto& entry : fs::recursive_directory_iterator(Temp))
            if (!entry.is_directory() || fs::is_empty(entry.path()))
                files.push_back(entry.path().string().substr(Temp.size() + 1));
        // Directory iteration has no fixed order, so the list is sorted to make it comparable.
        std::sort(files.begin(), files.end());
        return files;
    }
    // The folder of the single copy the run started, relative to the temporary folder.
    std::string StartedCopy() const {
        // Anything but exactly one recorded start gives an empty string, which then fails the
        // comparison with a copy's name.
        if (Spawned.size() != 1 || Spawned[0].empty())
            return "";
        const std::string& copy = Spawned[0][0];
        // A program outside the temporary folder is returned with its full path. For a copy at
        // Temp + "/uninstaller_temp.exe" the result is "uninstaller_temp.exe".
        return copy.rfind(Temp + "/", 0) == 0 ? copy.substr(Temp.size() + 1) : copy;
    }
};

TEST_F(UninstallStartUpTest, HelpPrintsItsLinesAndEndsWithZero) {
    Install(true);
    // Help is given together with "-silent" to show that it wins: the text is printed and the
    // installation stays.
    const TRun run = Run({"-help", "-silent"});
    EXPECT_EQ(run.ExitCode, 0);
    // The lines are compared character by character, so spelling and blank lines must match the
    // program's output exactly.
    EXPECT_EQ(run.Lines,
              (std::vector<std::string>{
                  "Avalabile Parameters:", "", "------------------------", "-help -> Shows this information",
                  "-language <id> -- Select language",
                  "-silent -> Installs the program in the background with no GUI",
                  "-start -> Starts the instalation process after opening the program",
                  "-auto-close -> Close the uninstaller after the operation completed",
                  "-auto-delete -> Auto-delete installer when closed", "",
                  "Exit code 6 -> Administrator rights are needed but cannot be asked for (no pkexec)", ""}));
    EXPECT_TRUE(IsInstalled(true));
}

TEST_F(UninstallStartUpTest, ExitCodesAndConsoleLines) {
    struct Case {
        const char* Name;
        // Damaged is a per-user installation whose record is altered afterwards to name the home
        // folder as its location.
        enum { Nothing, PerUser, AllUsers, Damaged } Installation;
        bool Admin;
        std::vector<std::string> Args;
        int ExitCode;
        std::vector<std::string> Lines;
        // Not looked at for Nothing, where the loop moves on before checking the installation.
        bool Removed;
    };
    // Expected in the "-start" and "-silent" cases without administrator rights, and absent from
    // the silent cases that have them.
    const std::string userType = "(!) User Install Type: false";
    const std::string silent = "(!) Uninstall type: silent";
    const std::string done = "(!) Successfully uninstalled!";
    const std::string failed = "<!> Error: an error occured";
    // The exit codes covered are 10 for nothing installed, even with "-help", 1 where the window
    // would follow, 0 for a finished removal and 2 for a refused folder. "/SILENT" also shows that
    // a slash and capital letters are accepted.
    const Case cases[] = {
        {"nothing installed", Case::Nothing, false, {"-silent"}, 10, {NoVersion}, false},
        {"nothing installed, help", Case::Nothing, false, {"-help"}, 10, {NoVersion}, false},
        {"no switch: the window", Case::PerUser, false, {}, 1, {""}, false},
        {"start", Case::PerUser, false, {"-start"}, 1, {"", userType, "(!) Uninstall type: normal"}, false},
        {"silent wins over start",
         Case::PerUser,
         false,
         {"-start", "/SILENT"},
         0,
         {"", userType, silent, done},
         true},
        {"silent with rights", Case::PerUser, true, {"-silent"}, 0, {"", silent, done}, true},
        {"switches of the installer are not read",
         Case::PerUser,
         false,
         {"-silent", "-alluser", "-installpath", "/", "-force"},
         0,
         {"", userType, silent, done},
         true},
        {"all users with rights",
         Case::AllUsers,
         true,
         {"-silent", "-auto-close"},
         0,
         {"", silent, done},
         true},
        {"a refused folder",
         Case::Damaged,
         false,
         {"-silent"},
         2,
         {"", userType, silent,
          "<!> The folder \"" + Home + "\" is not one an installation may remove: nothing was removed.",
          failed},
         false},
    };
    // The cases share one home folder and registry, so each must leave nothing installed for the
    // one after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Installation == Case::PerUser || c.Installation == Case::Damaged)
            Install(true);
        if (c.Installation == Case::AllUsers)
            Install(false);
        // A record that names the home folder: nothing may be deleted.
        if (c.Installation == Case::Damaged)
            Tarn::TQuickReg::WriteValue("HKCU\\" + RecordKey(), "InstallLocation", Home);
        // The rights are held for the run alone; installing and the clean-up run further down work
        // without them.
        Admin = c.Admin;
        const TRun run = Run(c.Args);
        Admin = false;
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        EXPECT_EQ(run.Lines, c.Lines);
        // None of these cases may start another process, neither an elevated one nor a temporary
        // copy.
        EXPECT_TRUE(Spawned.empty());
        if (c.Installation == Case::Nothing)
            continue;
        if (c.Removed) {
            EXPECT_TRUE(IsRemoved());
            // Removed with administrator rights for all users and nobody else asking, the data is the
            // administrator's own, and goes too.
            EXPECT_FALSE(fs::exists(DataFolder()));
            // Clears the folder even if the check above failed, so that leftover data cannot
            // disturb the next case.
            fs::remove_all(DataFolder());
            continue;
        }
        if (c.Installation == Case::Damaged) {
            // Refused before anything went: the links, the files, the data and the record stay.
            Tarn::TQuickReg::WriteValue("HKCU\\" + RecordKey(), "InstallLocation", Installed);
        }
        EXPECT_TRUE(IsInstalled(true));
        EXPECT_TRUE(fs::exists(DataFolder() + "/settings.ini"));
        // Removed for the next case.
        Run({"-silent"});
        // Stops the whole table on failure, because the remaining cases would start from an
        // installation that is still there.
        ASSERT_TRUE(IsRemoved());
    }
}

TEST_F(UninstallStartUpTest, StartAndTheOtherSwitchesSetTheWindowsState) {
    Install(true);
    // The expected state after each command line. "-start" moves StartPage from 1 to 3,
    // "-auto-close" and "-closeafterfinish" both set FinishAction to 1, and "-keep-app-data" turns
    // off RemoveProgramData, which is otherwise on.
    struct Case {
        std::vector<std::string> Args;
        uint8_t StartPage;
        uint8_t FinishAction;
        bool AutoDelete;
        bool RemoveProgramData;
    };
    for (const Case& c :
         {Case{{}, 1, 0, false, true}, Case{{"-start"}, 3, 0, false, true},
          Case{{"-START", "-keep-app-data"}, 3, 0, false, false}, Case{{"-auto-close"}, 1, 1, false, true},
          Case{{"-closeafterfinish"}, 1, 1, false, true}, Case{{"-keep-app-data"}, 1, 0, false, false}}) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        const TRun run = Run(c.Args);
        // No case is silent, so each run stops where the window would follow and the one
        // installation made above serves them all.
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(StartPage, c.StartPage);
        EXPECT_EQ(FinishAction, c.FinishAction);
        EXPECT_EQ(AutoDelete, c.AutoDelete);
        EXPECT_EQ(AppInfo.RemoveProgramData, c.RemoveProgramData);
        EXPECT_TRUE(IsInstalled(true));
    }
    // What the window will work with.
    EXPECT_EQ(AppInfo.AppName, "Quellora");
    EXPECT_EQ(AppInfo.InstallPath, Installed);
    EXPECT_EQ(AppInfo.ExeLocation, Installed + "/Quellora.exe");
    EXPECT_EQ(AppInfo.AppDataPath, DataFolder());
    EXPECT_TRUE(AppInfo.UserInstall);
    EXPECT_EQ(AppInfo.RegistryRecord, RecordKey());
    EXPECT_EQ(AppInfo.RegistryHIVE, "HKEY_CURRENT_USER");
    EXPECT_FALSE(IsProgramRunning());
}

TEST_F(UninstallStartUpTest, KeepAppDataKeepsTheDataFolder) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "removed");
        Install(true);
        std::vector<std::string> args{"-silent"};
        if (keep)
            args.push_back("-keep-app-data");
        EXPECT_EQ(Run(args).ExitCode, 0);
        EXPECT_TRUE(IsRemoved());
        // Looks for a file inside the folder, so data that was emptied but whose folder remained
        // would not pass as kept.
        EXPECT_EQ(fs::exists(DataFolder() + "/settings.ini"), keep);
        // The kept folder would otherwise survive the test's last pass, since the removal leaves
        // it alone on purpose.
        fs::remove_all(DataFolder());
    }
}

TEST_F(UninstallStartUpTest, AllUsersWithoutRightsRelaunchesElevatedAndWaitsForIt) {
    Install(false);
    // A harmless program takes the place of the elevation program; the test needs its start and
    // its end, not its effect.
    winapi::SetElevationProgram("/bin/true");
    const TRun run = Run({"-silent", "-keep-app-data"});
    EXPECT_EQ(run.ExitCode, 3);
    ASSERT_EQ(Spawned.size(), 1u);
    // One program name and the five arguments read from the end make six. Arguments of the
    // elevation program itself may stand between them, hence no exact count.
    ASSERT_GE(Spawned[0].size(), 6u);
    EXPECT_EQ(Spawned[0][0], "/bin/true");
    const std::vector<std::string> tail(Spawned[0].end() - 5, Spawned[0].end());
    // The elevated start names the program by its resolved path, then adds "-alluser" and "-force"
    // before the arguments the user gave.
    EXPECT_EQ(tail, (std::vector<std::string>{fs::canonical(rtl::ParamStr(0)).string(), "-alluser", "-force",
                                              "-silent", "-keep-app-data"}));
    EXPECT_TRUE(Clock.Sleeps.empty()); // it waited for the elevated process instead
    // Just the opening empty line: the relaunch comes before the uninstall type is printed.
    EXPECT_EQ(run.Lines, std::vector<std::string>{""});
    EXPECT_TRUE(IsInstalled(false));
}

// Code 4 belongs to the window's language menu, which starts Uninstall again not elevated.
TEST_F(UninstallStartUpTest, ALanguageChangeRelaunchesNotElevatedWithFour) {
    // Relaunch appends the current arguments to the new ones, so "-start" has to reappear at the
    // end of the started command line.
    rtl::SetCommandLine({"-start"});
    // Stays at -1 if Relaunch returns instead of halting, and the check for 4 then fails.
    int code = -1;
    try {
        InstallerShared::Relaunch("-language de", false);
    } catch (const THalted& halted) {
        code = halted.Code;
    }
    EXPECT_EQ(code, 4);
    ASSERT_EQ(Spawned.size(), 1u);
    // The string "-language de" arrives as two arguments. Unlike the elevated start, the program
    // is named as ParamStr(0) gives it and "-alluser" is not added.
    EXPECT_EQ(Spawned[0],
              (std::vector<std::string>{rtl::ParamStr(0), "-language", "de", "-force", "-start"}));
}

TEST_F(UninstallStartUpTest, AnAllUsersRemovalWithRightsTakesTheDataOfTheUserWhoAskedForThem) {
    // The lookup may find no such user. The expected path is then empty, as it is for a home that
    // is not an absolute path.
    const passwd* nobody = getpwuid(65534);
    const std::string nobodyData =
        nobody && nobody->pw_dir && nobody->pw_dir[0] == '/'
            ? rtl::IncludeTrailingPathDelimiter(nobody->pw_dir) + ".config/Brightvane/Quellora"
            : "";
    // Null means the variable is unset. PKEXEC_UID decides if it holds anything: "65534" beats a
    // SUDO_UID of "0", and "0" beats "65534". An empty one gives way to SUDO_UID, but "abc" does
    // not: it yields no data folder at all. The same goes for "-1" and for 99999999999, which is
    // beyond the 32-bit maximum of 4294967295.
    struct Case {
        const char* PkexecUid;
        const char* SudoUid;
        std::string Expected;
    };
    for (const Case& c :
         {Case{nullptr, nullptr, DataFolder()}, Case{"65534", nullptr, nobodyData},
          Case{nullptr, "65534", nobodyData}, Case{"65534", "0", nobodyData},
          Case{"0", "65534", DataFolder()}, Case{"abc", "65534", ""}, Case{"", "65534", nobodyData},
          Case{"-1", nullptr, ""}, Case{"99999999999", nullptr, ""}}) {
        SCOPED_TRACE(std::string(c.PkexecUid ? c.PkexecUid : "unset") + " / " +
                     (c.SudoUid ? c.SudoUid : "unset"));
        // Both variables are set or removed in every case, so no value is carried over from the
        // case before.
        c.PkexecUid ? setenv("PKEXEC_UID", c.PkexecUid, 1) : unsetenv("PKEXEC_UID");
        c.SudoUid ? setenv("SUDO_UID", c.SudoUid, 1) : unsetenv("SUDO_UID");
        Install(false);
        Admin = true;
        const TRun run = Run({"-silent"});
        Admin = false;
        // An unusable user id does not stop the removal; the program goes and the data is left.
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(AppInfo.AppDataPath, c.Expected);
        // The cache folder is that user's too.
        const std::string cache =
            c.Expected.empty() || c.Expected == DataFolder()
                ? (c.Expected.empty() ? ""
                                      : std::string(std::getenv("XDG_CACHE_HOME")) + "/Brightvane/Quellora")
                : rtl::IncludeTrailingPathDelimiter(nobody->pw_dir) + ".cache/Brightvane/Quellora";
        // The expected value reads nobody's home only when Expected is neither empty nor the own
        // data folder, which implies that the user was found.
        EXPECT_EQ(AppInfo.AppCachePath, cache);
        EXPECT_TRUE(IsRemoved());
        // The administrator's own data goes only when nobody else asked.
        EXPECT_EQ(fs::exists(DataFolder() + "/settings.ini"), c.Expected != DataFolder());
    }
    // A per-user installation removed with rights is the administrator's own.
    unsetenv("SUDO_UID");
    // The variable names another user here, yet for a per-user installation it must have no
    // influence.
    setenv("PKEXEC_UID", "65534", 1);
    Install(true);
    Admin = true;
    EXPECT_EQ(Run({"-silent"}).ExitCode, 0);
    Admin = false;
    EXPECT_EQ(AppInfo.AppDataPath, DataFolder());
    EXPECT_FALSE(fs::exists(DataFolder()));
}

// The program file this process runs from is one of the installation's small files here; the real
// program hands over in the end-to-end tests.
TEST_F(UninstallStartUpTest, StartedFromTheInstallFolderItHandsOverToATemporaryCopy) {
    Install(true);
    const std::string own = Installed + "/Quellora.exe";
    fs::create_directories(Dir / "elsewhere");
    // The same bytes at another place, so that the location alone decides whether a copy is made.
    fs::copy_file(own, Dir / "elsewhere/Uninstall.exe");
    struct Case {
        const char* Name;
        std::string Own;    // the program file this process runs from
        std::string Record; // the install location the record names
        bool Copied;
    };
    // The upper-case path must still count as the same folder, although the file system itself
    // distinguishes letter case.
    const std::string upper = rtl::UpperCase(Installed);
    for (const Case& c :
         {Case{"own folder", own, Installed, true}, Case{"own folder, other letter case", own, upper, true},
          Case{"own folder, trailing delimiter", own, Installed + "/", true},
          Case{"another folder", Dir / "elsewhere/Uninstall.exe", Installed, false},
          Case{"no location", own, "", false}}) {
        SCOPED_TRACE(c.Name);
        // The records grow with each run and are compared as whole lists below, so they are
        // emptied for each case.
        Spawned.clear();
        SpawnedIn.clear();
        Clock.Sleeps.clear();
        SetOwnProgramFile(c.Own);
        Tarn::TQuickReg::WriteValue("HKCU\\" + RecordKey(), "InstallLocation", c.Record);
        // "two words" must reach the copy as a single argument; splitting it at the space would
        // change the expected list.
        const TRun run = Run({"-start", "two words"});
        if (c.Copied) {
            EXPECT_EQ(run.ExitCode, 0);
            // The hand-over comes before any output, even before the empty line that other runs
            // print first.
            EXPECT_TRUE(run.Lines.empty());
            EXPECT_EQ(Spawned, (std::vector<std::vector<std::string>>{
                                   {Temp + "/uninstaller_temp.exe", "-auto-delete", "-start", "two words"}}));
            EXPECT_EQ(SpawnedIn, std::vector<std::string>{Temp + "/"});
            // One recorded pause of 500 goes with the hand-over, in contrast to the elevated
            // relaunch, which does not sleep.
            EXPECT_EQ(Clock.Sleeps, std::vector<uint32_t>{500});
            EXPECT_EQ(rtl::ReadFileBytes(Temp + "/uninstaller_temp.exe"), rtl::ReadFileBytes(c.Own));
            // Read, write and execute for the owner and nothing for others.
            EXPECT_EQ(fs::status(Temp + "/uninstaller_temp.exe").permissions(), fs::perms::owner_all);
        } else {
            EXPECT_EQ(run.ExitCode, 1); // the window would follow here
            EXPECT_TRUE(Spawned.empty());
        }
        EXPECT_EQ(TempFiles(),
                  c.Copied ? std::vector<std::string>{"uninstaller_temp.exe"} : std::vector<std::string>{});
        fs::remove(Temp + "/uninstaller_temp.exe");
    }
    // The last case left the location empty; the record is restored before the installation is
    // checked as a whole.
    Tarn::TQuickReg::WriteValue("HKCU\\" + RecordKey(), "InstallLocation", Installed);
    EXPECT_TRUE(IsInstalled(true));
}

TEST_F(UninstallStartUpTest, ACopyThatCannotTakeTheSharedNameGoesToAPrivateFolder) {
    Install(true);
    SetOwnProgramFile(Installed + "/Quellora.exe");
    const std::string shared = Temp + "/uninstaller_temp.exe";
    // The target of the link case. Its text shows at the end of each case whether something was
    // written through the link.
    const std::string outside = Dir / "outside.txt";
    Write(outside, "not ours");
    // An earlier copy that still runs from the shared name.
    const auto startEarlier = [&]() -> pid_t {
        fs::copy_file("/bin/sleep", shared);
        // The list must end with a null pointer. Thirty seconds is meant to outlast the checks;
        // the process is killed after them.
        char* argv[] = {const_cast<char*>(shared.c_str()), const_cast<char*>("30"), nullptr};
        pid_t pid = 0;
        return posix_spawn(&pid, shared.c_str(), nullptr, nullptr, argv, environ) == 0 ? pid : 0;
    };
    struct Case {
        const char* Name;
        std::function<pid_t()> Prepare;
        bool Private;
    };
    const Case cases[] = {
        {"a stale copy is replaced", [&] { return Write(shared, "stale"), pid_t(0); }, false},
        {"a link is replaced, not followed", [&] { return fs::create_symlink(outside, shared), pid_t(0); },
         false},
        {"a folder in the way", [&] { return Write(shared + "/x", "x"), pid_t(0); }, true},
        {"an earlier copy runs", startEarlier, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Spawned.clear();
        const pid_t earlier = c.Prepare();
        // The case is recognised by its text, so renaming it in the table would skip these checks.
        if (std::string(c.Name) == "an earlier copy runs") {
            ASSERT_GT(earlier, 0);
            // Waits until the process really runs from the shared file, because only then is the
            // name in use. With an error code, an unreadable link gives an empty path and another
            // try instead of an exception.
            ASSERT_TRUE(testing_support::PollUntil([&] {
                std::error_code error;
                return fs::read_symlink("/proc/" + std::to_string(earlier) + "/exe", error) == shared;
            })) << "the earlier copy does not run from the shared name";
        }
        // A folder under the shared name is recorded as empty text; its bytes are not compared
        // afterwards either.
        const std::string before = fs::is_regular_file(shared) ? rtl::ReadFileBytes(shared) : "";
        // Even with "-silent" this run only hands over to the copy, and the copy's start is merely
        // recorded. The installation is therefore still complete after all cases.
        EXPECT_EQ(Run({"-silent"}).ExitCode, 0);
        const std::string copy = StartedCopy();
        if (c.Private) {
            // The size check fixes the variable part of the folder name at six characters.
            EXPECT_TRUE(copy.starts_with("uninstaller_temp.") && copy.ends_with("/uninstaller_temp.exe") &&
                        copy.size() == std::string("uninstaller_temp.XXXXXX/uninstaller_temp.exe").size())
                << copy;
            EXPECT_EQ(fs::status(Temp + "/" + fs::path(copy).parent_path().string()).permissions(),
                      fs::perms::owner_all);
            // What was there stays as it was.
            if (fs::is_regular_file(shared)) {
                EXPECT_EQ(rtl::ReadFileBytes(shared), before);
            }
        } else {
            EXPECT_EQ(copy, "uninstaller_temp.exe");
        }
        EXPECT_EQ(rtl::ReadFileBytes(Temp + "/" + copy), rtl::ReadFileBytes(Installed + "/Quellora.exe"));
        EXPECT_EQ(rtl::ReadFileBytes(outside), "not ours");
        if (earlier > 0) {
            // The process is ended and then waited for, so that it does not remain as a zombie of
            // the test process.
            kill(earlier, SIGKILL);
            waitpid(earlier, nullptr, 0);
        }
        // Removes the copy and whatever the case put in its way, so the next one finds an empty
        // temporary folder.
        fs::remove_all(Temp);
        fs::create_directories(Temp);
    }
    EXPECT_TRUE(IsInstalled(true));
}

TEST_F(UninstallStartUpTest, WhenTheCopyCannotBeMadeOrStartedTheRemovalRunsInPlace) {
    struct Case {
        const char* Name;
        bool TempMissing;
        int SpawnResult;
    };
    // With no temporary folder the spawner would report success, yet it must not be reached. In
    // the other case the copy is made and its start is refused.
    for (const Case& c : {Case{"no temporary folder", true, winapi::ShellExecuteSucceeded},
                          Case{"the copy does not start", false, winapi::SE_ERR_ACCESSDENIED}}) {
        SCOPED_TRACE(c.Name);
        Install(true);
        SetOwnProgramFile(Installed + "/Quellora.exe");
        if (c.TempMissing)
            setenv("TMPDIR", (Dir / "missing").c_str(), 1);
        int starts = 0;
        // Replaces the process start with a counter that returns the case's result, so no real
        // program runs.
        winapi::SetProgramSpawner([&](const std::vector<std::string>&, const std::string&) {
            ++starts;
            return c.SpawnResult;
        });
        const TRun run = Run({"-silent"});
        EXPECT_EQ(run.ExitCode, 0);
        // Zero starts show that the copying failed first; one start shows that a refused copy is
        // not tried again.
        EXPECT_EQ(starts, c.TempMissing ? 0 : 1);
        EXPECT_TRUE(IsRemoved());
        EXPECT_TRUE(TempFiles().empty()); // a copy that did not start is deleted again
        // Restored before the next case, which needs a working temporary folder to get as far as
        // starting the copy.
        setenv("TMPDIR", Temp.c_str(), 1);
    }
}

TEST_F(UninstallStartUpTest, ATemporaryCopyDeletesItselfWhenItQuits) {
    Install(true);
    // Deleted concerns the copy itself and FolderDeleted the folder holding it. For a copy under
    // the shared name that folder is the temporary folder, which must stay.
    struct Case {
        const char* Name;
        std::string Copy;
        std::vector<std::string> Args;
        int ExitCode;
        bool Deleted;
        bool FolderDeleted;
    };
    // "-ad" works like "-auto-delete". The folder goes when it has the private form
    // "uninstaller_temp.a1B2c3", whereas "mine" stays even though it is left empty.
    for (const Case& c :
         {Case{"shared name, silent",
               Temp + "/uninstaller_temp.exe",
               {"-auto-delete", "-silent"},
               0,
               true,
               false},
          Case{"private folder, window",
               Temp + "/uninstaller_temp.a1B2c3/uninstaller_temp.exe",
               {"-ad"},
               1,
               true,
               true},
          Case{"a folder of another name stays", Temp + "/mine/Uninstall.exe", {"-ad"}, 1, true, false},
          Case{"not asked", Temp + "/uninstaller_temp.exe", {"-start"}, 1, false, false}}) {
        SCOPED_TRACE(c.Name);
        // The silent case removes the installation, while those that stop at the window keep it,
        // so it is made again only when needed.
        if (!IsInstalled(true))
            Install(true);
        Write(c.Copy, "copy");
        // The process now appears to run from the copy, outside the installation folder, so it
        // does not hand over to a further copy.
        SetOwnProgramFile(c.Copy);
        const TRun run = Run(c.Args);
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        EXPECT_TRUE(Quitting);
        EXPECT_EQ(fs::exists(c.Copy), !c.Deleted);
        EXPECT_EQ(fs::exists(fs::path(c.Copy).parent_path()), !c.FolderDeleted);
        EXPECT_TRUE(fs::is_directory(Temp));
        EXPECT_TRUE(Spawned.empty()); // nothing is left running to delete it later
        fs::remove_all(Temp);
        fs::create_directories(Temp);
    }
}

} // namespace
