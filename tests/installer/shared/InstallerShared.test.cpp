/*
 * Exercises the installer's lookup of an earlier installation, its search for running programs,
 * its console output, its relaunch of itself and its message box. Registry, relaunch and dialog
 * tests run against substitutes set up by fixtures, so nothing is really relaunched or elevated
 * and no dialog waits for a user. The process and console tests use real child processes: a fork,
 * a wait until the child has reached the wanted state, the check, then a kill or a wait that reaps
 * it. The relaunch tests turn the final halt into an exception, which lets a test read the exit
 * code and the recorded arguments.
 */
#include "installer/shared/InstallerShared.h"
#include "design/controls/Lumo.Button.h"
#include "installer/shared/Tarn.Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Params.h"
#include "platform/win/Shell.h"
#include "tests/design/forms/ThemedFormsFixture.h"
#include "tests/platform/win/RegistryFixture.h"
#include "tests/support/PollUntil.h"
#include "tests/support/SleepRecorder.h"

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace InstallerShared;

namespace {

// Path of the record below a hive, without the hive's name; the tests put the hive and a backslash
// in front of it.
const std::string Record = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quellora";

// The scope flag picks the hive: true gives the current user's, false the machine's. The key comes
// back without a hive, so callers must join the two.
TEST(InstallerRecord, KeyPathAndHiveByScope) {
    std::string key, hive;
    GetRegistryRecord(key, hive, "Quellora", true);
    EXPECT_EQ(key, Record);
    EXPECT_EQ(hive, "HKEY_CURRENT_USER");
    GetRegistryRecord(key, hive, "Quellora", false);
    EXPECT_EQ(hive, "HKEY_LOCAL_MACHINE");
}

class PreviousInstallTest : public RegistryFixture {
protected:
    // Creates the record in one hive. An empty location or a null version leaves that value out
    // altogether, while an empty version string is stored as an empty value; the damaged-version
    // test needs this difference.
    void Write(const std::string& hive, const std::string& location, const char* version) {
        Admin = true;
        Tarn::TWinRegistry registry;
        ASSERT_TRUE(registry.CreateKey(hive + "\\" + Record));
        if (!location.empty())
            registry.WriteStringValue(hive + "\\" + Record, "InstallLocation", location);
        if (version)
            registry.WriteStringValue(hive + "\\" + Record, "DisplayVersion", version);
        // The lookups under test run with Admin off; it is on just for the writing.
        Admin = false;
    }
};

TEST_F(PreviousInstallTest, PerUserIsFoundFirstAndScopesLimitTheSearch) {
    Write("HKEY_LOCAL_MACHINE", "/opt/Quellora", "2.0.0.0");
    Write("HKEY_CURRENT_USER", "/home/u/Quellora", "1.5.0.0");
    // Both records exist with different paths and versions, so a search that took the machine's
    // record first would show up in each of the checks below.
    TPreviousInstall found = GetPreviousInstall("Quellora", TInstallSupport::Both);
    EXPECT_TRUE(found.Exists);
    EXPECT_TRUE(found.UserInstall());
    EXPECT_EQ(found.InstallPath, "/home/u/Quellora");
    EXPECT_EQ(found.Version, Tarn::TVersion(1, 5, 0, 0));

    // The same two records, but the narrower scope must pass over the per-user one.
    found = GetPreviousInstall("Quellora", TInstallSupport::AllUser);
    EXPECT_TRUE(found.Exists);
    EXPECT_EQ(found.Kind, TInstallSupport::AllUser);
    EXPECT_EQ(found.InstallPath, "/opt/Quellora");

    found = GetPreviousInstall("Other", TInstallSupport::Both);
    EXPECT_FALSE(found.Exists);
    // Kind is filled in even when nothing was found, so Exists has to be checked before Kind is
    // given a meaning.
    EXPECT_EQ(found.Kind, TInstallSupport::AllUser); // the last scope searched
    EXPECT_EQ(found.InstallPath, "");
}

TEST_F(PreviousInstallTest, OnlyAPerUserRecordIsNotFoundForAllUsers) {
    Write("HKEY_CURRENT_USER", "/home/u/Quellora", "1.0.0.0");
    const TPreviousInstall found = GetPreviousInstall("Quellora", TInstallSupport::AllUser);
    EXPECT_FALSE(found.Exists);
    EXPECT_EQ(found.Kind, TInstallSupport::AllUser);
    EXPECT_TRUE(found.Version.IsEmpty());
}

TEST_F(PreviousInstallTest, MissingOrDamagedVersionsReadAsZero) {
    for (const char* version : {static_cast<const char*>(nullptr), "", "beta", "1.x.3", "99999999999.1"}) {
        Write("HKEY_CURRENT_USER", "/home/u/Quellora", version);
        TPreviousInstall found;
        ASSERT_NO_THROW(found = GetPreviousInstall("Quellora", TInstallSupport::ThisUser));
        EXPECT_TRUE(found.Exists);
        EXPECT_EQ(found.Version.ToString(), "0.0.0.0") << (version ? version : "<none>");
        // Write only adds values, so the key is deleted to keep one round's version out of the
        // next.
        Tarn::TQuickReg::DeleteKey("HKEY_CURRENT_USER\\" + Record);
    }
}

TEST(InstallerProcess, FoundByTheExactProgramName) {
    testing_support::TempDir dir;
    // The process id in the name keeps a program left by another run of the tests from matching.
    const std::string name = "probe-" + std::to_string(getpid()) + ".exe";
    ASSERT_TRUE(rtl::CopyFile("/bin/sleep", dir / name, false));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl((dir / name).c_str(), name.c_str(), "30", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves the child without running the exit handlers
        // it inherited from the test program.
        _exit(127);
    }
    Tarn::TProcess process;
    // fork returns before the child has executed the copy, and until then the child does not carry
    // the new name; hence the polling.
    EXPECT_TRUE(testing_support::PollUntil([&] { return FindProcess(name, process); }));
    EXPECT_EQ(process.PID, child);
    std::string upper = name;
    // "probe-..." becomes "Probe-...": a difference in case alone must not match.
    upper[0] = 'P';
    EXPECT_FALSE(FindProcess(upper, process));
    EXPECT_FALSE(FindProcess("", process));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// Runs ConsoleOutput for each line in a child process whose standard output is a pipe, and answers
// what was read from the pipe, or, with closedReader, the child's exit status once the pipe's reader
// has gone before the first line.
struct TConsoleRun {
    std::string Read;
    // The raw status from waitpid, to be read with WIFEXITED and its relatives; it stays -1 when
    // the pipe could not be made.
    int Status = -1;
};
TConsoleRun ConsoleOutputInChild(const std::vector<std::string>& lines, bool closedReader) {
    int ends[2];
    if (pipe(ends) != 0)
        return {};
    // Closed before the fork, so the child inherits no read end either. Its first write is then
    // certain to meet a pipe without a reader, with no race against the parent.
    if (closedReader)
        close(ends[0]);
    const pid_t child = fork();
    if (child == 0) {
        if (!closedReader)
            close(ends[0]);
        dup2(ends[1], STDOUT_FILENO);
        close(ends[1]);
        for (const std::string& line : lines)
            ConsoleOutput(line);
        // _exit does not flush stdio buffers, so text reaches the parent only if ConsoleOutput has
        // already passed it on by itself.
        _exit(0);
    }
    // While the parent held a write end open, the read loop below would never see the end of the
    // data.
    close(ends[1]);
    TConsoleRun run;
    if (!closedReader) {
        char buffer[256];
        for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
            run.Read.append(buffer, size_t(n));
        close(ends[0]);
    }
    // Waiting comes after the pipe is drained: a child blocked on a full pipe could not end.
    waitpid(child, &run.Status, 0);
    return run;
}

// Writing to a pipe without a reader raises SIGPIPE, which by default ends the process; the exit
// status tells that apart from a normal end. In the first check each line gets its own line break,
// the empty one too, hence the two at the end.
TEST(InstallerConsole, LinesReachAPipeAndAGoneReaderNeverEndsTheProcess) {
    EXPECT_EQ(ConsoleOutputInChild({"(!) Installation type: silent", ""}, false).Read,
              "(!) Installation type: silent\n\n");
    const int status = ConsoleOutputInChild({"first", "second"}, true).Status;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A copy of sleep named Quellora.exe in folder, started by this process, as user (when not -1).
pid_t StartCopy(const std::string& folder, uid_t user = static_cast<uid_t>(-1)) {
    std::filesystem::create_directories(folder);
    const std::string program = folder + "/Quellora.exe";
    std::filesystem::copy_file("/bin/sleep", program, std::filesystem::copy_options::overwrite_existing);
    // The folder and its parent are opened for reading and passing through, whatever the umask, so
    // that a child running as another user can reach the program.
    for (const std::filesystem::path& open :
         {std::filesystem::path(folder), std::filesystem::path(folder).parent_path()})
        chmod(open.c_str(), 0755);
    const pid_t child = fork();
    if (child == 0) {
        // The user changes in the child alone, before the program starts. Exit code 126 means the
        // change was refused, 127 that the program could not be executed.
        if (user != static_cast<uid_t>(-1) && setuid(user) != 0)
            _exit(126);
        execl(program.c_str(), "Quellora.exe", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The child may not have executed the copy yet; callers use Running before they search for it.
    return child;
}

// Waits until pid runs the program file (exec done); false when it never does, or ends first (it
// stays unreaped for End).
bool Running(pid_t pid, const std::string& program) {
    bool ended = false;
    const bool runs = testing_support::PollUntil([&] {
        std::error_code error;
        // Until exec is done this link still names the test program, so equality proves that the
        // copy has taken over. The path must be given as the kernel resolves it.
        if (std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) == program)
            return true;
        siginfo_t info{};
        // WNOWAIT leaves an ended child to be reaped later. With WNOHANG the call also succeeds
        // when nothing has ended, and si_pid then stays 0, so it is compared too.
        ended = waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
        // An early end also stops the polling, instead of using up the whole waiting time; the
        // return below turns that case into false.
        return ended;
    });
    return runs && !ended;
}

// Also right for a child that has already ended: until it is reaped its process id cannot pass to
// another process.
void End(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

TEST(InstallerProcess, OnlyTheProgramInTheInstallFolderCounts) {
    testing_support::TempDir dir;
    const std::string install = dir / "install", other = dir / "other";
    const pid_t elsewhere = StartCopy(other);
    ASSERT_TRUE(Running(elsewhere, other + "/Quellora.exe"));
    // Searched before the installation's own copy starts, so a match by name alone would be seen
    // here.
    EXPECT_TRUE(FindProgram({install, "Quellora.exe", true}).empty()) << "a same-named program elsewhere";

    const pid_t own = StartCopy(install);
    ASSERT_TRUE(Running(own, install + "/Quellora.exe"));
    struct Case {
        const char* Name;
        TProgramPlace Place;
        bool Found;
    } cases[] = {
        {"the folder", {install, "Quellora.exe", true}, true},
        {"the folder with a trailing delimiter", {install + "/", "Quellora.exe", false}, true},
        {"the folder through ..", {other + "/../install", "Quellora.exe", true}, true},
        {"another name", {install, "Other.exe", true}, false},
        {"a name with a folder", {dir.Path(), "install/Quellora.exe", true}, false},
        {"no folder", {"", "Quellora.exe", true}, false},
    };
    // Both copies keep running through all the cases, so a result of one entry also shows that the
    // other folder's copy was left out. "install/Quellora.exe" would join to the right file, yet a
    // name containing a folder finds nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<Tarn::TProcess> found = FindProgram(c.Place);
        EXPECT_EQ(found.size(), c.Found ? 1u : 0u);
        if (!found.empty()) {
            EXPECT_EQ(found[0].PID, own);
        }
    }
    End(own);
    End(elsewhere);
}

TEST(InstallerProcess, AnotherUsersProgramCountsOnlyForAnAllUsersInstallation) {
    if (getuid() != 0)
        GTEST_SKIP() << "starting a program as another user needs root";
    // A folder another user can reach (the sandbox is private).
    char pattern[] = "/tmp/quellora-other-user-XXXXXX";
    // mkdtemp replaces the X characters in place, so from here on pattern holds the real path.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string install = std::string(pattern) + "/install";
    chmod(pattern, 0755);
    const pid_t other = StartCopy(install, 65534);
    // Kept in a variable rather than asserted: a failed assertion would leave the test before the
    // child is ended and the folder removed.
    const bool running = Running(other, install + "/Quellora.exe");
    if (running) {
        EXPECT_TRUE(FindProgram({install, "Quellora.exe", true}).empty()) << "per-user: another user's";
        EXPECT_EQ(FindProgram({install, "Quellora.exe", false}).size(), 1u) << "all users: every user's";
    }
    End(other);
    std::filesystem::remove_all(pattern);
    if (!running)
        GTEST_SKIP() << "the program could not be started as another user";
}

// Replaces the process-wide clock, halt handler, program spawner and elevation program for each
// test.
class RelaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        rtl::SetCurrentClock(&Clock);
        // A halt would end the test program; thrown as an exception, it stops the relaunch at the
        // same point and carries the code out.
        rtl::SetHaltHandler([](int code) { throw THalted{code}; });
        winapi::SetProgramSpawner([this](const std::vector<std::string>& argv, const std::string& directory) {
            Started.push_back(argv);
            Directories.push_back(directory);
            return winapi::ShellExecuteSucceeded;
        });
        // A stand-in elevation program that exists; the spawner sees it as the first argument.
        winapi::SetElevationProgram("/bin/true");
    }
    // These settings are global, and the spawner and the clock refer to this fixture, so they must
    // be reset before it is destroyed.
    void TearDown() override {
        winapi::SetElevationProgram("");
        winapi::SetProgramSpawner(nullptr);
        rtl::SetHaltHandler(nullptr);
        rtl::SetCurrentClock(nullptr);
        rtl::SetCommandLine(std::vector<std::string>{});
    }
    // Gives the code the relaunch halted with, or -1 if it returned to its caller, which no test
    // here accepts.
    int RelaunchCode(const std::string& extra, bool elevated) {
        try {
            Relaunch(extra, elevated);
        } catch (const THalted& halted) {
            return halted.Code;
        }
        return -1;
    }

    TSleepRecorder Clock;
    std::vector<std::vector<std::string>> Started;
    std::vector<std::string> Directories;
};

TEST_F(RelaunchTest, ElevatedWithAnExtraSwitchEndsWithCode3) {
    rtl::SetCommandLine({"/silent", "/installpath", "C:\\My Apps"});
    EXPECT_EQ(RelaunchCode("-alluser", true), 3);
    ASSERT_EQ(Started.size(), 1u);
    const std::vector<std::string>& argv = Started[0];
    ASSERT_GE(argv.size(), 7u);
    EXPECT_EQ(argv[0], "/bin/true");
    EXPECT_EQ(argv[1], "env");
    // Only the last six arguments are compared, so whatever stands between "env" and the program's
    // path is left open. The order is fixed: path, extra switch, "-force", then the original
    // arguments.
    const std::vector<std::string> tail(argv.end() - 6, argv.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{std::filesystem::canonical(rtl::ParamStr(0)).string(), "-alluser",
                                        "-force", "/silent", "/installpath", "C:\\My Apps"}));
    EXPECT_EQ(Directories[0], "");
    // One pause of 500 is recorded by the substitute clock, so the test does not spend that time.
    EXPECT_EQ(Clock.Sleeps, std::vector<uint32_t>{500});
}

TEST_F(RelaunchTest, AndWaitEndsOnlyAfterTheNewProcessHasEnded) {
    // The spawner's return stands for the new process's end (the waiting itself: the platform's tests).
    rtl::SetCommandLine({"-silent"});
    int code = -1;
    try {
        RelaunchAndWait("-alluser", true);
    } catch (const THalted& halted) {
        code = halted.Code;
    }
    EXPECT_EQ(code, 3);
    ASSERT_EQ(Started.size(), 1u);
    const std::vector<std::string> tail(Started[0].end() - 4, Started[0].end());
    EXPECT_EQ(tail, (std::vector<std::string>{std::filesystem::canonical(rtl::ParamStr(0)).string(),
                                              "-alluser", "-force", "-silent"}));
    EXPECT_TRUE(Clock.Sleeps.empty()); // no time is guessed for the start
}

TEST_F(RelaunchTest, AndWaitWithoutAnElevationProgramSaysSoAndClaimsNoRelaunch) {
    winapi::SetElevationProgram("/nonexistent/pkexec");
    rtl::SetCommandLine({"-silent"});
    int code = -1;
    try {
        RelaunchAndWait("-alluser", true);
    } catch (const THalted& halted) {
        code = halted.Code;
    }
    EXPECT_EQ(code, ElevationUnavailableExitCode);
    EXPECT_NE(code, 1) << "1 means the user closed the window";
    // The spawner must not have been called at all: the missing program is noticed before any
    // start is tried.
    EXPECT_TRUE(Started.empty());
}

TEST_F(RelaunchTest, EveryArgumentSurvivesUnchanged) {
    // Covers quotes, a trailing backslash, a tab, an empty argument, spaces and a backslash before
    // a quote: the cases that joining into one command line and splitting again tends to damage.
    const std::vector<std::string> given = {"say \"hi\"", "C:\\trailing\\", "tab\there", "",
                                            "two words",  "back\\\"slash",  "/tmp"};
    rtl::SetCommandLine(given);
    EXPECT_EQ(RelaunchCode("", false), 4);
    ASSERT_EQ(Started.size(), 1u);
    // An empty extra switch adds no argument: "-force" follows the path directly, giving nine
    // entries for the seven given.
    std::vector<std::string> expected = {rtl::ParamStr(0), "-force"};
    expected.insert(expected.end(), given.begin(), given.end());
    EXPECT_EQ(Started[0], expected);
}

TEST_F(RelaunchTest, PlainWithoutExtraEndsWithCode4) {
    rtl::SetCommandLine({"-language", "de"});
    EXPECT_EQ(RelaunchCode("", false), 4);
    ASSERT_EQ(Started.size(), 1u);
    EXPECT_EQ(Started[0], (std::vector<std::string>{rtl::ParamStr(0), "-force", "-language", "de"}));
    // Even a start that fails ends the process.
    winapi::SetProgramSpawner(
        [](const std::vector<std::string>&, const std::string&) { return winapi::SE_ERR_FNF; });
    // The code is the same as after a successful start, so 4 does not prove that the new process
    // runs.
    EXPECT_EQ(RelaunchCode("", false), 4);
}

} // namespace

// The installer's message box on the offscreen backend: owned by the main window only while that
// window is shown; answers the pressed button's modal result.
class ModalMessageTest : public ThemedFormsFixture {};

TEST_F(ModalMessageTest, OwnedByTheVisibleMainWindowOnly) {
    struct Case {
        const char* Name;
        bool MainExists, MainVisible;
        const char* Press;
        vcl::TModalResult Result;
    };
    const Case cases[] = {
        {"before the main window exists", false, false, "Yes", vcl::mrYes},
        {"with a hidden main window", true, false, "No", vcl::mrNo},
        {"over the shown main window", true, true, "Yes", vcl::mrYes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        vcl::TForm* main = nullptr;
        if (c.MainExists) {
            main = vcl::Create<TMainForm>(App.get(), [](TMainForm& f) { f.SetBounds(100, 100, 600, 400); });
            App->SetMainForm(main);
            if (c.MainVisible)
                main->Show();
        }
        // A marker that is neither null nor the main window. If the script below never ran, the
        // check of the owner would fail in every case instead of passing by chance where null is
        // expected.
        vcl::TForm* parent = reinterpret_cast<vcl::TForm*>(1);
        std::vector<std::string> captions;
        // Runs while ModalMessage has its dialog open, and the click in it supplies the answer.
        // All captions are collected, not just the pressed one, so that the buttons' order can be
        // checked.
        Backend->ModalScript = [&](vcl::TCustomForm& f) {
            parent = static_cast<Lumo::FXDialogForm&>(f).ParentForm;
            for (vcl::TComponent* component : f.ComponentList())
                if (auto* b = dynamic_cast<Lumo::FXButton*>(component)) {
                    captions.push_back(b->Text());
                    if (b->Text() == c.Press)
                        Backend->Click(b->ClientToScreen({b->Width() / 2, b->Height() / 2}));
                }
        };
        EXPECT_EQ(ModalMessage("Installed version is newer", "Continue anyways?", {Lumo::mbYes, Lumo::mbNo}),
                  c.Result);
        EXPECT_EQ(parent, c.MainVisible ? main : nullptr);
        EXPECT_EQ(captions, (std::vector<std::string>{"Yes", "No"}));
        // The application must let go of the main form before the form is freed, and the next case
        // starts without one.
        App->SetMainForm(nullptr);
        if (main)
            vcl::Free(main);
    }
}
