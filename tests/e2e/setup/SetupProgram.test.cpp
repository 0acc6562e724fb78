// The real VarnelSetup started as a program in the sandbox of the installer tests: a silent
// installation for the user, an update over it, a newer installation kept, and a second installer
// turned away while another holds the single-instance lock. The installed Quellora.exe is started on
// a private X server. This process adopts whatever a run leaves behind, so every process ends with
// the test.

#include "platform/rtl/Files.h"
#include "platform/win/Semaphores.h"
#include "tests/installer/setup/InstallFixture.h"
#include "tests/support/XServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct TProgramRun {
    int ExitCode = -1; // -1 when the program did not end in time
    std::vector<std::string> Lines;
};

// A file of the install folder as a listing shows it.
struct TEntry {
    std::string Path;
    uintmax_t Size = 0;
    fs::file_time_type Modified;
    bool operator==(const TEntry&) const = default;
};

using namespace std::chrono_literals;

class SetupProgramTest : public InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "DISPLAY", "WAYLAND_DISPLAY"}) {
            const char* value = std::getenv(name);
            Saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        // The lock files and temporary files of the runs stay in the test's folder; no display.
        fs::create_directories(Dir / "run");
        fs::create_directories(Dir / "tmp");
        setenv("XDG_RUNTIME_DIR", (Dir / "run").c_str(), 1);
        setenv("TMPDIR", (Dir / "tmp").c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }
    void TearDown() override {
        EndChildren();
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        for (const auto& [name, value] : Saved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        InstallFixture::TearDown();
    }

    // Starts program with the arguments, its output in a file, and waits for it to end.
    pid_t Start(const std::string& program, const std::vector<std::string>& args, const std::string& output) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : all)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(error, 0) << program;
        return error == 0 ? pid : 0;
    }
    // The exit code of pid once it has ended within the time, else -1 (it is then still running).
    static int WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int status = 0;
            const pid_t ended = waitpid(pid, &status, WNOHANG);
            if (ended == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            if (ended < 0 || std::chrono::steady_clock::now() > end)
                return -1;
            std::this_thread::sleep_for(20ms);
        }
    }
    static void Kill(pid_t pid) {
        if (pid > 0 && kill(pid, SIGKILL) == 0)
            waitpid(pid, nullptr, 0);
    }
    // Kills and reaps every child still running, also those adopted from a run.
    static void EndChildren() {
        for (;;) {
            int status = 0;
            const pid_t ended = waitpid(-1, &status, WNOHANG);
            if (ended > 0)
                continue;
            if (ended < 0)
                return; // no child left
            // Some still run: kill this process's children (the adopted ones among them).
            for (const auto& entry : fs::directory_iterator("/proc")) {
                const std::string name = entry.path().filename();
                if (name.find_first_not_of("0123456789") != std::string::npos)
                    continue;
                std::ifstream stat(entry.path() / "stat");
                std::string line;
                std::getline(stat, line);
                const size_t close = line.rfind(')');
                if (close == std::string::npos)
                    continue;
                std::istringstream fields(line.substr(close + 2));
                char state = 0;
                pid_t parent = 0;
                fields >> state >> parent;
                if (parent == getpid())
                    kill(std::stoi(name), SIGKILL);
            }
            std::this_thread::sleep_for(20ms);
        }
    }

    TProgramRun RunSetup(const std::vector<std::string>& args) {
        const std::string output = Dir / "setup-output.txt";
        TProgramRun run;
        const pid_t pid = Start(VARNELSETUP_EXE, args, output);
        if (pid <= 0)
            return run;
        run.ExitCode = WaitForExit(pid, 120s);
        Kill(pid);
        std::istringstream text(rtl::ReadFileBytes(output));
        for (std::string line; std::getline(text, line);)
            run.Lines.push_back(line);
        return run;
    }
    static bool Has(const TProgramRun& run, const std::string& line) {
        return std::find(run.Lines.begin(), run.Lines.end(), line) != run.Lines.end();
    }

    std::string UserFolder() const { return DataHome() + "/Brightvane/Quellora"; }
    std::string Record(const std::string& name) {
        winapi::RegistryStore::FlushCache();
        winapi::TRegistry registry(winapi::KEY_READ);
        registry.SetRootKey(winapi::HKEY_CURRENT_USER);
        if (!registry.OpenKeyReadOnly(RecordKey()))
            return "(no record)";
        return registry.ReadString(name);
    }
    void WriteRecord(const std::string& name, const std::string& value) {
        winapi::RegistryStore::FlushCache();
        winapi::TRegistry registry(winapi::KEY_ALL_ACCESS);
        registry.SetRootKey(winapi::HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey(RecordKey(), false));
        registry.WriteString(name, value);
        registry.CloseKey();
        winapi::RegistryStore::FlushCache();
    }
    std::vector<TEntry> Listing(const std::string& folder) const {
        std::vector<TEntry> entries;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            TEntry item{entry.path().string(), 0, entry.last_write_time()};
            if (entry.is_regular_file())
                item.Size = entry.file_size();
            entries.push_back(item);
        }
        std::sort(entries.begin(), entries.end(),
                  [](const TEntry& a, const TEntry& b) { return a.Path < b.Path; });
        return entries;
    }
    // Everything a run could write: the install folder, the menu entry, the link and the record.
    std::vector<TEntry> Written() const {
        std::vector<TEntry> entries = Listing(UserFolder());
        for (const std::string& folder :
             {UserPrograms(), Home + "/Desktop", Home + "/.config/winreg", System}) {
            const std::vector<TEntry> more = Listing(folder);
            entries.insert(entries.end(), more.begin(), more.end());
        }
        return entries;
    }

    void ExpectInstalled() {
        const std::string folder = UserFolder();
        for (const char* file : {"Quellora.exe", "Uninstall.exe"}) {
            EXPECT_TRUE(fs::is_regular_file(folder + "/" + file)) << file;
            EXPECT_EQ(access((folder + "/" + file).c_str(), X_OK), 0) << file << " is not executable";
        }
        EXPECT_TRUE(fs::is_directory(folder + "/Assets"));
        EXPECT_TRUE(fs::is_regular_file(UserPrograms() + "/Quellora.desktop"));
        EXPECT_EQ(Record("InstallLocation"), folder);
        EXPECT_EQ(Record("DisplayVersion"), VarnelSetup::AppInfo.ProgramVersion.ToString());
        EXPECT_FALSE(RecordExists(winapi::HKEY_LOCAL_MACHINE)); // "-user" even with administrator rights
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
};

// The cases that start a program on a private X server.
class SetupProgramOnX : public SetupProgramTest {};

// The window ids xdotool finds shown with a title matching pattern.
std::vector<std::string> ShownWindows(const std::string& pattern) {
    std::vector<std::string> ids;
    FILE* pipe = popen(("xdotool search --onlyvisible --name '" + pattern + "' 2>/dev/null").c_str(), "r");
    if (!pipe)
        return ids;
    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, pipe))
        ids.emplace_back(buffer);
    pclose(pipe);
    return ids;
}

// What xdotool prints for these arguments.
std::string XdoOutput(const std::string& args) {
    std::string text;
    FILE* pipe = popen(("xdotool " + args + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    pclose(pipe);
    return text;
}

struct TGeometry {
    int X = 0, Y = 0, Width = 0, Height = 0;
};

TGeometry GeometryOf(unsigned long window) {
    std::map<std::string, int> values;
    std::istringstream lines(XdoOutput("getwindowgeometry --shell " + std::to_string(window)));
    for (std::string line; std::getline(lines, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    return {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

TEST_F(SetupProgramOnX, ALanguageChosenInTheWizardEndsTheFirstProcessWithFourAndLeavesOneWindow) {
    testing_support::TXServer x;
    std::string why;
    if (!x.Start(1024, 700, why)) {
        x.Stop();
        GTEST_SKIP() << why;
    }
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string savedAsan = asan ? asan : "";
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1); // the desktop libraries keep memory to the end
    const pid_t first = Start(VARNELSETUP_EXE, {"-user"}, Dir / "first-output.txt");
    asan ? setenv("ASAN_OPTIONS", savedAsan.c_str(), 1) : unsetenv("ASAN_OPTIONS");
    ASSERT_GT(first, 0);

    // The wizard on its welcome page, where the language menu is.
    std::vector<std::string> windows;
    for (const auto end = std::chrono::steady_clock::now() + 60s;
         windows.empty() && std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(100ms))
        windows = ShownWindows("Installer$");
    ASSERT_EQ(windows.size(), 1u) << rtl::ReadFileBytes(Dir / "first-output.txt");
    const unsigned long wizard = std::stoul(windows[0]);
    const std::vector<unsigned long> before = x.StackingOrder();
    const TGeometry window = GeometryOf(wizard);
    const auto newWindow = [&] {
        for (const unsigned long w : x.StackingOrder())
            if (std::find(before.begin(), before.end(), w) == before.end() && x.WindowViewable(w))
                return w;
        return 0ul;
    };
    // The language menu's button (the page area starts 230 pixels in, the button row 397 down) is
    // clicked until the menu opens as a window of its own: the button is enabled once the first
    // page has slid in.
    unsigned long menu = 0;
    for (const auto end = std::chrono::steady_clock::now() + 30s;
         !menu && std::chrono::steady_clock::now() < end;) {
        ASSERT_TRUE(x.Click(window.X + 230 + 60 + 28, window.Y + 397 + 14 + 18));
        for (const auto wait = std::chrono::steady_clock::now() + 1s;
             !menu && std::chrono::steady_clock::now() < wait; std::this_thread::sleep_for(50ms))
            menu = newWindow();
    }
    ASSERT_NE(menu, 0u) << "the language menu did not open";
    // Its first row is a language: clicked until the menu has gone.
    for (const auto end = std::chrono::steady_clock::now() + 30s;
         x.WindowViewable(menu) && std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(500ms)) {
        const TGeometry rows = GeometryOf(menu);
        x.Click(rows.X + rows.Width / 2, rows.Y + 20);
    }

    // The first process ends with 4 (a deadline far above the half second it waits), the new one
    // shows the only wizard window.
    EXPECT_EQ(WaitForExit(first, 10s), 4) << rtl::ReadFileBytes(Dir / "first-output.txt");
    // (The new window may get the old one's identifier: told apart by their processes.)
    pid_t second = 0;
    for (const auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(100ms)) {
        windows = ShownWindows("Quellora"); // the caption is in the new language
        second = windows.size() == 1 ? std::atoi(XdoOutput("getwindowpid " + windows[0]).c_str()) : 0;
        if (second > 0 && second != first)
            break;
    }
    EXPECT_EQ(windows.size(), 1u);
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    Kill(second);
    x.Stop();
}

TEST_F(SetupProgramOnX, SilentInstallForTheUserInstallsAProgramThatStarts) {
    const TProgramRun run = RunSetup({"-silent", "-user"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_TRUE(Has(run, "(!) Installation type: silent"));
    EXPECT_TRUE(Has(run, "(!) Installation successfull"));
    ExpectInstalled();

    // The installed program shows its licence (first start) or its main window on a private server.
    testing_support::TXServer x;
    std::string why;
    if (!x.Start(1600, 1000, why)) {
        x.Stop();
        GTEST_SKIP() << "the installed program was not started: " << why;
    }
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string savedAsan = asan ? asan : "";
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1); // the desktop libraries keep memory to the end
    const pid_t program = Start(UserFolder() + "/Quellora.exe", {}, Dir / "program-output.txt");
    asan ? setenv("ASAN_OPTIONS", savedAsan.c_str(), 1) : unsetenv("ASAN_OPTIONS");
    ASSERT_GT(program, 0);
    bool shown = false;
    int exitCode = -1;
    for (const auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;) {
        shown = !ShownWindows("^(End-User License Agreement|Quellora)$").empty();
        exitCode = WaitForExit(program, 0ms);
        if (shown || exitCode >= 0)
            break;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(shown) << "no window; exit code " << exitCode << "\n"
                       << rtl::ReadFileBytes(Dir / "program-output.txt");
    Kill(program);
    x.Stop();
}

TEST_F(SetupProgramTest, ASameNamedProgramOfAnotherFolderDoesNotHoldASilentInstall) {
    const pid_t elsewhere = StartProgramIn(Dir / "elsewhere");
    ASSERT_GT(elsewhere, 0);
    const TProgramRun run = RunSetup({"-silent", "-user"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_FALSE(Has(run, "Waiting for program to quit (1)..."));
    ExpectInstalled();
    EXPECT_TRUE(StillRunning(elsewhere));
}

TEST_F(SetupProgramTest, ASecondSilentRunUpdates) {
    ASSERT_EQ(RunSetup({"-silent", "-user"}).ExitCode, 0);
    WriteRecord("DisplayVersion", "0.0.1.0"); // an older version is installed
    const TProgramRun run = RunSetup({"-silent", "-user"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_TRUE(Has(run, "(!) Installation successfull"));
    ExpectInstalled();
}

TEST_F(SetupProgramTest, ANewerInstallationIsKeptAndNothingIsWritten) {
    ASSERT_EQ(RunSetup({"-silent", "-user"}).ExitCode, 0);
    WriteRecord("DisplayVersion", "99.0.0.0");
    const std::vector<TEntry> before = Written();
    const std::string record = rtl::ReadFileBytes(Home + "/.config/winreg/HKEY_CURRENT_USER.reg");
    std::this_thread::sleep_for(20ms); // a write would now change a time

    const TProgramRun run = RunSetup({"-silent", "-user"});
    EXPECT_EQ(run.ExitCode, 4);
    EXPECT_FALSE(Has(run, "(!) Installation type: silent"));
    EXPECT_EQ(Written(), before);
    EXPECT_EQ(rtl::ReadFileBytes(Home + "/.config/winreg/HKEY_CURRENT_USER.reg"), record);
}

TEST_F(SetupProgramTest, ASecondInstallerEndsWithFive) {
    // The first installer's share of the lock: its name is made of the program file's full path.
    std::string name;
    for (const char c : fs::canonical(VARNELSETUP_EXE).string())
        if (c != ':')
            name += c == '.' || c == '/' ? '_' : c;
    if (name.size() > 100)
        name.erase(0, name.size() - 100);
    winapi::TNamedSemaphore first(name);
    ASSERT_TRUE(first.Valid());

    const TProgramRun run = RunSetup({"-silent", "-user"});
    EXPECT_EQ(run.ExitCode, 5);
    EXPECT_TRUE(Has(run, "Another instance of the installer is already running"));
    EXPECT_FALSE(fs::exists(UserFolder()));
    EXPECT_FALSE(RecordExists(winapi::HKEY_CURRENT_USER));
}

} // namespace
