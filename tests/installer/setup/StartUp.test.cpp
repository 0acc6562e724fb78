// VarnelSetup's start-up and command line, without a window: switches, console lines, exit codes
// and the silent installation, in the sandbox of the installer tests.

#include "installer/MainUnit.h"
#include "installer/shared/Tarn.Instances.h"
#include "installer/shared/Tarn.Windows.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/win/Semaphores.h"
#include "tests/installer/setup/InstallFixture.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

using namespace VarnelSetup;
namespace fs = std::filesystem;

namespace {

// What one run left behind. The -1 is replaced whether StartInstaller returns or throws THalted;
// lines are kept without their line ends.
struct TRun {
    int ExitCode = -1;
    std::vector<std::string> Lines;
};

class SetupStartUpTest : public InstallFixture {
protected:
    // The instance lock file lies in XDG_RUNTIME_DIR, so the variable is pointed into the sandbox;
    // otherwise an installer running on the same machine could change the results. The base set-up
    // comes first and its tear-down last, which keeps this fixture's state inside the sandbox's
    // lifetime.
    void SetUp() override {
        InstallFixture::SetUp();
        SavedRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        fs::create_directories(Dir / "run");
        setenv("XDG_RUNTIME_DIR", (Dir / "run").c_str(), 1);
    }
    void TearDown() override {
        // The guard goes while XDG_RUNTIME_DIR still names the sandbox folder in which its lock
        // lies.
        Tarn::ReleaseInstanceGuard();
        rtl::SetCommandLine(std::vector<std::string>{});
        setenv("XDG_RUNTIME_DIR", SavedRuntime.c_str(), 1);
        InstallFixture::TearDown();
    }
    // Runs the start-up with these arguments; the exit code is the one the process ends with, or the
    // one the run would end with when a window would follow.
    TRun Run(std::vector<std::string> args) {
        rtl::SetCommandLine(std::move(args));
        // These globals outlive a run, so each run starts from their defaults; "-start", for one,
        // moves StartPage to 7. The result flags and the instance guard are not reset here: a test
        // that runs several times has to do that itself.
        AutoDelete = false;
        StartPage = 2;
        TitleSuffix.clear();
        PreviousInstall = {};
        // Only one capture of the output can be open at a time. THalted is therefore caught before
        // the capture is read, so that it is closed on both ways out.
        testing::internal::CaptureStdout();
        TRun run;
        try {
            run.ExitCode = StartInstaller();
        } catch (const THalted& halted) {
            run.ExitCode = halted.Code;
        }
        // An empty printed line becomes an empty entry, while the line end after the last line
        // adds none.
        std::istringstream out(testing::internal::GetCapturedStdout());
        for (std::string line; std::getline(out, line);)
            run.Lines.push_back(line);
        return run;
    }
    // Compares whole lines; a test that knows only the beginning of a line has to search for
    // itself.
    static bool Has(const TRun& run, const std::string& line) {
        return std::find(run.Lines.begin(), run.Lines.end(), line) != run.Lines.end();
    }
    std::string UserFolder() const { return DataHome() + "/Brightvane/Quellora"; }
    // Leaves the two values of an installation for the current user without creating its folder.
    // The ASSERT leaves only this helper, not the test that called it.
    void RecordEarlierInstall(const std::string& folder, const std::string& version) {
        winapi::TRegistry registry(winapi::KEY_ALL_ACCESS);
        registry.SetRootKey(winapi::HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey(RecordKey(), true));
        registry.WriteString("InstallLocation", folder);
        registry.WriteString("DisplayVersion", version);
    }

    std::string SavedRuntime;
};

// The lines are checked by position, so a switch added to the help moves the numbers of all lines
// below it as well as the total.
TEST_F(SetupStartUpTest, HelpPrintsItsLinesAndEndsWithZero) {
    const TRun run = Run({"-help"});
    EXPECT_EQ(run.ExitCode, 0);
    ASSERT_EQ(run.Lines.size(), 20u);
    EXPECT_EQ(run.Lines[0], "Avalabile Parameters:");
    EXPECT_EQ(run.Lines[1], "");
    EXPECT_EQ(run.Lines[7],
              "-force -- Permit multiple instances of the installer and bypass dialog confirmations");
    EXPECT_EQ(run.Lines[16],
              "-option-<ID> <BOOLEAN> --  Set one of the 3 options to a specified boolean value");
    EXPECT_EQ(run.Lines[17], "");
    EXPECT_EQ(run.Lines[18],
              "Exit code 6 -- Administrator rights are needed but cannot be asked for (no pkexec)");
    EXPECT_EQ(run.Lines[19], "");
}

TEST_F(SetupStartUpTest, SilentModeInstallsForTheUserAndEndsWithZero) {
    for (const char* silent : {"-silent", "/SILENT"}) {
        SCOPED_TRACE(silent);
        const TRun run = Run({silent, "-start"});
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_TRUE(Has(run, "(!) Installation type: silent"));
        EXPECT_FALSE(Has(run, "(!) Installation type: normal"));
        EXPECT_TRUE(Has(run, "(!) Installation successfull"));
        EXPECT_TRUE(fs::is_regular_file(UserFolder() + "/Quellora.exe"));
        EXPECT_TRUE(RecordExists(winapi::HKEY_CURRENT_USER));
        InstallSuccess = false; // the next run is an update
        // Lets the next run take the guard afresh, as a new process would.
        Tarn::ReleaseInstanceGuard();
    }
}

// No scope switch is given: the rights alone turn the silent run into one for all users.
TEST_F(SetupStartUpTest, SilentModeWithAdministratorRightsInstallsForAllUsers) {
    Admin = true;
    const TRun run = Run({"-silent"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(InstallOptions.InstallPick, TInstallPick::AllUser);
    EXPECT_TRUE(RecordExists(winapi::HKEY_LOCAL_MACHINE));
}

TEST_F(SetupStartUpTest, FinishActionsStartTheProgramOnlyWhenAsked) {
    struct Case {
        std::vector<std::string> Args;
        bool Started;
    };
    // Either "-auto-execute" or "-startafterfinish" asks for the start. "-auto-close" alone ends
    // the run without one.
    for (const Case& c : std::vector<Case>{{{"-silent", "-auto-close", "-auto-execute"}, true},
                                           {{"-silent", "-startafterfinish"}, true},
                                           {{"-silent", "-auto-close"}, false}}) {
        SCOPED_TRACE(c.Args.back());
        Spawned.clear();
        InstallSuccess = false;
        Tarn::ReleaseInstanceGuard();
        const TRun run = Run(c.Args);
        EXPECT_EQ(run.ExitCode, 0);
        // Looks through everything that was started for the program itself, so another command
        // started during the run does not count as the program.
        const bool started = std::any_of(Spawned.begin(), Spawned.end(), [](const auto& argv) {
            return !argv.empty() && argv[0].ends_with("/Quellora.exe");
        });
        EXPECT_EQ(started, c.Started);
    }
}

// The values "0" and "yes" are both understood as booleans. Exit code 1 is the one of a run that
// has neither succeeded nor failed, which shows that nothing was installed yet, although the scope
// is already picked.
TEST_F(SetupStartUpTest, OptionsAndTheStartModeAreReadWithoutInstalling) {
    const TRun run = Run({"-start", "-option-2", "0", "-option-3", "yes", "-user"});
    EXPECT_EQ(run.ExitCode, 1); // a window would follow
    EXPECT_EQ(StartPage, 7);
    EXPECT_FALSE(InstallOptions.Option2);
    EXPECT_TRUE(InstallOptions.Option3);
    EXPECT_EQ(run.Lines,
              (std::vector<std::string>{"", "(!) Set option 2 to false", "(!) Set option 3 to true",
                                        "(!) Installation type: normal"}));
    EXPECT_EQ(InstallOptions.InstallPick, TInstallPick::User);
    EXPECT_FALSE(fs::exists(UserFolder()));
}

// Only the parent has to exist: "existing/NewSub" is accepted and created, while "missing/Sub"
// ends with 11. A relative or empty path ends the same way.
TEST_F(SetupStartUpTest, AnInstallPathMustLieInAnExistingFolder) {
    fs::create_directories(Dir / "existing");
    struct Case {
        std::string Path;
        int ExitCode;
    };
    for (const Case& c : std::vector<Case>{
             {Dir / "missing/Sub", 11}, {"relative/Sub", 11}, {"", 11}, {Dir / "existing/NewSub", 0}}) {
        SCOPED_TRACE(c.Path);
        InstallSuccess = false;
        Tarn::ReleaseInstanceGuard();
        const TRun run = Run({"-silent", "-installpath", c.Path});
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        EXPECT_EQ(Has(run, "The provided instalation path is invalid!"), c.ExitCode == 11);
    }
    EXPECT_TRUE(fs::is_regular_file(Dir / "existing/NewSub/Quellora.exe"));
}

// These paths are well formed, so they pass the check that ends with 11; the installation itself
// then refuses them and the run ends with 2.
TEST_F(SetupStartUpTest, ARefusedFolderIsNamedWithTheReason) {
    fs::create_directories(Home + "/Music");
    fs::create_directories(Dir / "full");
    std::ofstream(Dir / "full/notes.txt") << "mine";
    struct Case {
        std::string Path;
        std::string Reason;
    };
    for (const Case& c : std::vector<Case>{
             {Home, "(!) The folder \"" + Home + "\" belongs to the system or holds a user's own files"},
             {Home + "/Music", "(!) The folder \"" + Home + "/Music\" belongs to the system"},
             {Dir / "full", "(!) The folder \"" + (Dir / "full") + "\" already holds other files"}}) {
        SCOPED_TRACE(c.Path);
        // The refusal of the round before leaves its flag and text behind, so these are cleared
        // along with the guard.
        InstallSuccess = InstallFailed = false;
        FailureText.clear();
        Tarn::ReleaseInstanceGuard();
        const TRun run = Run({"-silent", "-user", "-installpath", c.Path});
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_TRUE(std::any_of(run.Lines.begin(), run.Lines.end(), [&](const std::string& line) {
            // Matches the beginning of a line only, as more text may follow the reason given in
            // the table.
            return line.rfind(c.Reason, 0) == 0;
        })) << ::testing::PrintToString(run.Lines);
        EXPECT_TRUE(Has(run, "(!) Installation has failed"));
    }
    EXPECT_EQ(rtl::ReadFileBytes(Dir / "full/notes.txt"), "mine");
}

TEST_F(SetupStartUpTest, AnInstallPathIgnoredForAnEarlierInstallationSaysSo) {
    RecordEarlierInstall(Dir / "earlier", "0.0.1.0");
    const TRun run = Run({"-silent", "-installpath", Dir / "elsewhere"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_TRUE(Has(run, "(!) -installpath is ignored: the application is already installed in \"" +
                             (Dir / "earlier") + "\" and is updated there."));
    EXPECT_FALSE(fs::exists(Dir / "elsewhere"));
}

TEST_F(SetupStartUpTest, ANewerInstallationIsKeptUnlessForced) {
    RecordEarlierInstall(Dir / "earlier", "1.0.0.0");
    TRun run = Run({"-silent"});
    EXPECT_EQ(run.ExitCode, 4);
    EXPECT_FALSE(fs::exists(Dir / "earlier"));
    EXPECT_FALSE(Has(run, "(!) Installation type: silent"));

    Tarn::ReleaseInstanceGuard();
    run = Run({"-silent", "-force", "-alluser"});
    EXPECT_EQ(run.ExitCode, 0);
    // The earlier installation's folder and scope win over the switches.
    EXPECT_EQ(InstallOptions.InstallPick, TInstallPick::User);
    EXPECT_TRUE(fs::is_regular_file(Dir / "earlier/Quellora.exe"));
}

// A semaphore under the installer's own name stands for the second instance. It is still held
// during the forced run, so that run passes in spite of it and not because it has gone.
TEST_F(SetupStartUpTest, AnotherInstanceEndsTheRunWithFiveUnlessForced) {
    // The other instance holds its share of the lock.
    auto other = std::make_unique<winapi::TNamedSemaphore>(Tarn::InstanceName());
    ASSERT_TRUE(other->Valid());
    EXPECT_TRUE(fs::exists(Dir / "run/" + Tarn::InstanceName() + ".lock"));
    TRun run = Run({"-silent"});
    EXPECT_EQ(run.ExitCode, 5);
    EXPECT_TRUE(Has(run, "Another instance of the installer is already running"));
    EXPECT_FALSE(fs::exists(UserFolder()));
    run = Run({"-silent", "-force"});
    EXPECT_EQ(run.ExitCode, 0);
    other.reset();
    // Once the others have gone, an instance is the first again.
    Tarn::ReleaseInstanceGuard();
    EXPECT_TRUE(Tarn::StartInstanceGuard());
    EXPECT_FALSE(Tarn::HasOtherInstance());
}

// Asking without a started guard throws instead of answering "no". The instance name is used as a
// file name with ".lock" added, so it must be short and hold no slash.
TEST_F(SetupStartUpTest, TheInstanceGuardMustBeStartedBeforeItIsAsked) {
    Tarn::ReleaseInstanceGuard();
    EXPECT_THROW(Tarn::HasOtherInstance(), rtl::Exception);
    EXPECT_LE(Tarn::InstanceName().size(), 100u);
    EXPECT_EQ(Tarn::InstanceName().find('/'), std::string::npos);
}

} // namespace
