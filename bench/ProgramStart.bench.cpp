// Quellora as a program on a private X server (Xvfb with openbox), in a sandboxed home folder whose
// settings have the licence accepted, with a private session bus and the dconf settings backend as a
// desktop has them. CPU times are the scheduler's counts of the process's threads, which a busy
// machine does not inflate as it does wall times.
// - start to the first painted frame of the main window, in CPU and wall time, against a bare GTK 3
//   window built with the benchmarks, interleaved (goal: at most 1.5 times either); the CPU time is
//   that of the whole process, ended as soon as its window is seen painted;
// - resident memory with the main window shown and the shipped assets listed (goal: 35 MB);
// - resident memory of the program beside 20,000 assets: running, with the asset page shown and
//   after scrolling through 40 screens of it, 2 s after and at rest 4 s after (goal: 35 MB);
// - CPU use over 24 seconds with no session, and with sessions of 10 and 100 timers or alarms that
//   fire in hours, with the wake-ups per second (goals: under 0.1 % of one core, at most 1 wake-up
//   a second), and the resident memory with the session running (goal: 35 MB); the refresh's cost
//   beyond a bare window waking as often, each measured on every core in turn (goal: 0.2 ms), beside
//   the cost of a GTK label set as often.

#include "bench/OnScreen.h"
#include "tests/support/XServer.h"

#include <benchmark/benchmark.h>
#include <glib.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Last: the X headers define macros (None, Bool) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

testing_support::TXServer X;
fs::path Home;
// Starts of each program in the cold-start comparison: a median of nine holds against the odd slow
// start of either on a shared machine.
constexpr int Rounds = 9;

fs::path DataFolder() {
    return Home / ".config" / "Brightvane" / "Quellora";
}

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The id of a shipped asset: the MD5 of its path beside the program.
std::string ShippedAssetId(const std::string& name) {
    const std::string path = fs::path(QUELLORA_EXE).parent_path().string() + "/Assets/" + name;
    gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_MD5, path.c_str(), -1);
    std::string id = digest;
    g_free(digest);
    return id;
}

// A fresh data folder with the licence accepted and the given number of timers (kind 2) or alarms
// (kind 1, at 23:59:59) showing a shipped picture, each due in hours (an action without an asset
// ends at once).
void PrepareData(int actions, int kind = 2) {
    fs::remove_all(DataFolder());
    WriteFile(DataFolder() / "settings.ini", "[General]\nEula accepted=1\nTheme=2\n");
    const std::string action = R"({"k":)" + std::to_string(kind) +
                               R"(,"ta":0.99999,"tw":36000,"d":60,"a":")" +
                               ShippedAssetId("Drink Water.png") + R"("})";
    std::string list = "[";
    for (int i = 0; i < actions; ++i)
        list += (i ? "," : "") + action;
    WriteFile(DataFolder() / "Database" / "actions.json", list + "]");
}

// The viewable window with this title among the root's children and their children (the window
// manager's frames); 0 when none.
unsigned long MappedWindow(const std::string& title, int& left, int& top) {
    Display* display = X.Connection();
    const Window root = DefaultRootWindow(display);
    std::vector<Window> windows;
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count; ++i) {
        windows.push_back(children[i]);
        Window* inner = nullptr;
        unsigned innerCount = 0;
        if (XQueryTree(display, children[i], &rootReturn, &parent, &inner, &innerCount) && inner) {
            windows.insert(windows.end(), inner, inner + innerCount);
            XFree(inner);
        }
    }
    if (children)
        XFree(children);
    for (const Window window : windows) {
        char* name = nullptr;
        if (!XFetchName(display, window, &name) || !name)
            continue;
        const bool same = title == name;
        XFree(name);
        XWindowAttributes attributes{};
        if (same && XGetWindowAttributes(display, window, &attributes) &&
            attributes.map_state == IsViewable) {
            Window child = 0;
            XTranslateCoordinates(display, window, root, 0, 0, &left, &top, &child);
            return window;
        }
    }
    return 0;
}

// A program started with its output discarded; ended (SIGTERM, then SIGKILL) when it goes.
class TChild {
public:
    explicit TChild(const std::string& program, const std::string& argument = {}) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string path = program, option = argument;
        char* argv[] = {path.data(), option.empty() ? nullptr : option.data(), nullptr};
        if (posix_spawn(&Pid, path.c_str(), &actions, nullptr, argv, environ) != 0)
            Pid = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    // Ends the program at once (SIGKILL) and returns the CPU time all its threads used, in
    // milliseconds: the kernel's own count of the reaped process, which holds the threads that
    // ended before too (the thread pools' workers that come and go during a start); -1 when it
    // cannot be read.
    double KillAndCpuMilliseconds() {
        if (Pid <= 0)
            return -1;
        kill(Pid, SIGKILL);
        struct rusage usage {};
        const pid_t reaped = wait4(Pid, nullptr, 0, &usage);
        Pid = 0;
        if (reaped <= 0)
            return -1;
        const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
        return ms(usage.ru_utime) + ms(usage.ru_stime);
    }
    ~TChild() {
        if (Pid <= 0)
            return;
        kill(Pid, SIGTERM);
        const auto limit = Clock::now() + std::chrono::seconds(10);
        while (waitpid(Pid, nullptr, WNOHANG) == 0) {
            if (Clock::now() > limit) {
                kill(Pid, SIGKILL);
                waitpid(Pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    pid_t Pid = 0;
};

// Whether a row of the screen, from (left, y) on for width pixels, shows at least three colours: a
// window's picture rather than an empty window.
bool RowShowsAPicture(int left, int y, int width) {
    XImage* row = XGetImage(X.Connection(), DefaultRootWindow(X.Connection()), left, y, unsigned(width), 1,
                            AllPlanes, ZPixmap);
    if (!row)
        return false;
    std::vector<unsigned long> colours;
    for (int x = 0; x < width && colours.size() < 3; ++x)
        if (const unsigned long pixel = XGetPixel(row, x, 0);
            std::find(colours.begin(), colours.end(), pixel) == colours.end())
            colours.push_back(pixel);
    XDestroyImage(row);
    return colours.size() >= 3;
}

// A row of a window (window coordinates) and the milliseconds until it showed a picture, or -1.
struct TPaintedRow {
    int Y = 0, Width = 0;
    double Milliseconds = -1;
};

// Starts the program and waits (at most 60 s) for its window; the milliseconds it took, or -1.
// With painted, it then waits for the window's picture along that row.
double StartAndWait(TChild& child, const std::string& title, int& left, int& top,
                    TPaintedRow* painted = nullptr) {
    const auto start = Clock::now();
    const auto since = [&] {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    while (Clock::now() - start < std::chrono::seconds(60)) {
        if (MappedWindow(title, left, top)) {
            const double mapped = since();
            while (painted && Clock::now() - start < std::chrono::seconds(60)) {
                if (RowShowsAPicture(left, top + painted->Y, painted->Width)) {
                    painted->Milliseconds = since();
                    break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            return mapped;
        }
        if (waitpid(child.Pid, nullptr, WNOHANG) == child.Pid) {
            child.Pid = 0;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

// The CPU time a thread has run, in seconds, from the scheduler's own count (nanoseconds, where the
// usual tick count would only resolve 10 ms); -1 when it cannot be read.
double ThreadCpuSeconds(pid_t pid, const std::string& thread) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + thread + "/schedstat");
    long long nanoseconds = -1;
    return in >> nanoseconds ? nanoseconds / 1e9 : -1;
}

// The CPU time of a process (all its threads), or of one of its threads, in seconds.
double CpuSeconds(pid_t pid, pid_t thread = 0) {
    if (thread)
        return ThreadCpuSeconds(pid, std::to_string(thread));
    double total = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
        total += std::max(0.0, ThreadCpuSeconds(pid, entry.path().filename().string()));
    return total;
}

// A number field of /proc/PID/status ("VmRSS" in kB, "Threads"); -1 when missing.
double StatusField(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name + ":", 0) == 0)
            return std::stod(line.substr(name.size() + 1));
    return -1;
}

double ResidentMegabytes(pid_t pid) {
    return StatusField(pid, "VmRSS") / 1024.0;
}

void Pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The main window from its top-left corner: the sidebar's Assets button, the session's Start, a
// point of the asset list.
constexpr int AssetsButtonX = 125, AssetsButtonY = 31 + 100 + 45 + 20;
constexpr int AssetListX = 400, AssetListY = 400;
constexpr int StartButtonX = 330, StartButtonY = 318;

void ColdStart(benchmark::State& state) {
    std::vector<double> bare, painted, bareCpu, paintedCpu;
    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round) {
            int left = 0, top = 0;
            PrepareData(0);
            {
                TChild child(QUELLORA_EXE);
                // The window's first painted frame is what a user sees.
                TPaintedRow row{AssetsButtonY, 2 * AssetsButtonX};
                StartAndWait(child, "Quellora", left, top, &row);
                painted.push_back(row.Milliseconds);
                paintedCpu.push_back(child.KillAndCpuMilliseconds());
            }
            {
                TChild child(BARE_GTK_WINDOW);
                // The bare window paints as it maps.
                bare.push_back(StartAndWait(child, "Bare GTK window", left, top));
                bareCpu.push_back(child.KillAndCpuMilliseconds());
            }
        }
    }
    state.counters["quellora_painted_ms"] = bench::Median(painted);
    state.counters["bare_gtk_ms"] = bench::Median(bare);
    state.counters["wall_ratio"] = bench::Median(painted) / bench::Median(bare);
    state.counters["quellora_cpu_ms"] = bench::Median(paintedCpu);
    state.counters["bare_gtk_cpu_ms"] = bench::Median(bareCpu);
    state.counters["cpu_ratio"] = bench::Median(paintedCpu) / bench::Median(bareCpu);
    std::printf(
        "start to the first painted frame (median of %d): Quellora %.0f ms wall, %.0f ms CPU; bare GTK "
        "%.0f ms wall, %.0f ms CPU; ratios %.2f wall, %.2f CPU (goal <= 1.5)\n",
        Rounds, bench::Median(painted), bench::Median(paintedCpu), bench::Median(bare),
        bench::Median(bareCpu), bench::Median(painted) / bench::Median(bare),
        bench::Median(paintedCpu) / bench::Median(bareCpu));
}
BENCHMARK(ColdStart)->Iterations(1)->Unit(benchmark::kMillisecond);

// The program's resident memory in MB once it runs with its window shown, with the asset page shown,
// and (with scroll) 2 and 4 seconds after scrolling through 40 screens of the asset list; -1 for a
// figure not taken.
struct TResidentMemory {
    double Running = -1, AssetPage = -1, Scrolled = -1, Rested = -1;
};
TResidentMemory MeasureResidentMemory(const std::string& program, bool scroll) {
    TResidentMemory figures;
    PrepareData(0);
    TChild child(program);
    int left = 0, top = 0;
    if (StartAndWait(child, "Quellora", left, top) < 0)
        return figures;
    Pause(2000);
    figures.Running = ResidentMegabytes(child.Pid);
    MappedWindow("Quellora", left, top); // where the window settled
    X.Click(left + AssetsButtonX, top + AssetsButtonY);
    Pause(3000); // the thumbnails
    figures.AssetPage = ResidentMegabytes(child.Pid);
    if (!scroll)
        return figures;
    // Five wheel steps a screen.
    X.MoveMouse(left + AssetListX, top + AssetListY);
    for (int screen = 0; screen < 40; ++screen) {
        X.XdoTool({"click", "--repeat", "5", "--delay", "20", "5"});
        Pause(100);
    }
    Pause(2000);
    figures.Scrolled = ResidentMegabytes(child.Pid);
    // At rest: the list and the window let their pictures go half a second after their last drawing
    // (the last thumbnail), and the heap returns what the thumbnails' making freed.
    Pause(2000);
    figures.Rested = ResidentMegabytes(child.Pid);
    return figures;
}

void ResidentMemory(benchmark::State& state) {
    TResidentMemory figures;
    for (auto _ : state)
        figures = MeasureResidentMemory(QUELLORA_EXE, false);
    state.counters["rss_mb"] = figures.AssetPage;
    state.counters["home_rss_mb"] = figures.Running;
    std::printf("resident memory, asset page shown: %.1f MB (goal <= 35; %.1f MB on the home page)\n",
                figures.AssetPage, figures.Running);
}
BENCHMARK(ResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// A hard link of from at to, or a copy where the file system has none.
void LinkOrCopy(const fs::path& from, const fs::path& to) {
    std::error_code linked;
    fs::create_hard_link(from, to, linked);
    if (linked)
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// A program folder in the sandbox: the program beside its language folders and count assets (the
// shipped pictures under new names); the program's path.
fs::path ProgramWithAssets(int count) {
    const fs::path folder = Home / ("program-" + std::to_string(count));
    const fs::path program = folder / fs::path(QUELLORA_EXE).filename();
    if (fs::exists(program))
        return program;
    const fs::path built = fs::path(QUELLORA_EXE).parent_path();
    fs::create_directories(folder / "Assets");
    for (const char* languages : {"Localizations", "LocalizationExtended"})
        fs::create_directory_symlink(built / languages, folder / languages);
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::directory_iterator(built / "Assets"))
        if (entry.path().extension() != ".mp3")
            pictures.push_back(fs::canonical(entry.path()));
    for (int i = 0; i < count; ++i) {
        const fs::path& picture = pictures[size_t(i) % pictures.size()];
        LinkOrCopy(picture,
                   folder / "Assets" /
                       (picture.stem().string() + " " + std::to_string(i) + picture.extension().string()));
    }
    LinkOrCopy(QUELLORA_EXE, program);
    return program;
}

void LargeLibraryMemory(benchmark::State& state) {
    const fs::path program = ProgramWithAssets(20000);
    TResidentMemory figures;
    for (auto _ : state)
        figures = MeasureResidentMemory(program.string(), true);
    state.counters["running_rss_mb"] = figures.Running;
    state.counters["asset_page_rss_mb"] = figures.AssetPage;
    state.counters["scrolled_rss_mb"] = figures.Scrolled;
    state.counters["rested_rss_mb"] = figures.Rested;
    std::printf("resident memory with 20,000 assets: running %.1f MB, asset page shown %.1f MB, after "
                "scrolling %.1f MB (2 s), %.1f MB at rest (4 s) (goal <= 35)\n",
                figures.Running, figures.AssetPage, figures.Scrolled, figures.Rested);
}
BENCHMARK(LargeLibraryMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// Context switches of all the process's threads: each is a wake-up (or a preemption).
double ContextSwitches(pid_t pid) {
    double total = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(entry.path() / "status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stod(line.substr(line.find(':') + 1));
    }
    return total;
}

// What a process has used so far: the CPU seconds of all its threads and of its main thread, and its
// threads' context switches.
struct TUsage {
    double Cpu = 0, MainCpu = 0, Switches = 0;
};

TUsage UsageOf(pid_t pid) {
    return {CpuSeconds(pid), CpuSeconds(pid, pid), ContextSwitches(pid)};
}

// The cores this benchmark may run on.
std::vector<int> AllowedCores() {
    std::vector<int> cores;
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        for (int core = 0; core < CPU_SETSIZE; ++core)
            if (CPU_ISSET(core, &allowed))
                cores.push_back(core);
    return cores;
}

// Keeps every thread of the process on the core.
void KeepOnCore(pid_t pid, int core) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
        sched_setaffinity(static_cast<pid_t>(std::stol(entry.path().filename().string())), sizeof one, &one);
}

// What each process used over the measured seconds, and those seconds.
struct TMeasured {
    std::vector<TUsage> Used;
    double Seconds = 0;
};

// Measures the processes for about `seconds`, each with all its threads on one core at a time,
// moved to the next core every few seconds, the first process on the core the second had before.
// On a virtual machine, a wake-up costs up to three times more on one core than on another, more
// than a refresh costs: so the program and its peer are measured on the same cores for the same
// time, wherever the scheduler would have put either, and never on the same core at once, where
// one's wake-ups would cool the other's caches. The first second on a core is not measured: the
// first wake-up there finds its caches cold.
TMeasured MeasureOnEachCore(const std::vector<pid_t>& pids, int seconds) {
    constexpr int SecondsOnACore = 3;
    const std::vector<int> cores = AllowedCores();
    TMeasured measured;
    measured.Used.resize(pids.size());
    for (size_t turn = 0; measured.Seconds < seconds - 0.5; ++turn) {
        if (!cores.empty()) {
            for (size_t i = 0; i < pids.size(); ++i)
                KeepOnCore(pids[i], cores[(turn + i) % cores.size()]);
            Pause(1000);
        }
        std::vector<TUsage> before;
        for (const pid_t pid : pids)
            before.push_back(UsageOf(pid));
        const auto start = Clock::now();
        Pause(SecondsOnACore * 1000);
        measured.Seconds += std::chrono::duration<double>(Clock::now() - start).count();
        for (size_t i = 0; i < pids.size(); ++i) {
            const TUsage after = UsageOf(pids[i]);
            measured.Used[i].Cpu += after.Cpu - before[i].Cpu;
            measured.Used[i].MainCpu += after.MainCpu - before[i].MainCpu;
            measured.Used[i].Switches += after.Switches - before[i].Switches;
        }
    }
    return measured;
}

// The seconds the idle benchmark measures: enough wake-ups that the difference to the peer's holds,
// three seconds on each of eight cores.
constexpr int MeasuredSeconds = 24;

void IdleCpu(benchmark::State& state) {
    const int actions = static_cast<int>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    double percent = -1, mainThread = -1, workers = 0, wakeups = -1, megabytes = -1, barePercent = -1;
    double minimisedPercent = -1, minimisedBarePercent = -1, clockPercent = -1;
    for (auto _ : state) {
        PrepareData(actions, kind);
        TChild child(QUELLORA_EXE);
        int left = 0, top = 0;
        if (StartAndWait(child, "Quellora", left, top) < 0)
            continue;
        Pause(2000);
        const double threads = StatusField(child.Pid, "Threads");
        const unsigned long window = MappedWindow("Quellora", left, top); // where the window settled
        if (actions > 0)
            X.Click(left + StartButtonX, top + StartButtonY);
        // The peer, measured over the same seconds: a bare window that wakes as often as the
        // running session's refresh and draws nothing.
        TChild bare(BARE_GTK_WINDOW, "--wake-every-second");
        // And what GTK pays to show a clock: a label set once a second.
        TChild clock(BARE_GTK_WINDOW, "--clock-every-second");
        Pause(2000);
        // One worker thread an action while the session runs.
        workers = StatusField(child.Pid, "Threads") - threads;
        // A session runs for hours: measured once its first minute has shown every digit and
        // pair of digits the elapsed time takes (their glyphs and shaping are made once), and the
        // start's pooled threads have ended (their counts would leave the sums).
        Pause(60000);
        const TMeasured shown = MeasureOnEachCore({child.Pid, bare.Pid, clock.Pid}, MeasuredSeconds);
        wakeups = shown.Used[0].Switches / shown.Seconds;
        percent = 100.0 * shown.Used[0].Cpu / shown.Seconds;
        mainThread = 100.0 * shown.Used[0].MainCpu / shown.Seconds;
        barePercent = 100.0 * shown.Used[1].Cpu / shown.Seconds;
        clockPercent = 100.0 * shown.Used[2].Cpu / shown.Seconds;
        megabytes = ResidentMegabytes(child.Pid);
        if (actions > 0 && window) {
            // While the user plays, the window is minimised (or on another workspace).
            Display* display = X.Connection();
            XIconifyWindow(display, window, DefaultScreen(display));
            XFlush(display);
            Pause(3000);
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
                std::printf("  the window manager did not minimise the window\n");
            // The clock moves along too: left where it was, it would share the bare window's core.
            const TMeasured hidden = MeasureOnEachCore({child.Pid, bare.Pid, clock.Pid}, MeasuredSeconds);
            minimisedPercent = 100.0 * hidden.Used[0].Cpu / hidden.Seconds;
            minimisedBarePercent = 100.0 * hidden.Used[1].Cpu / hidden.Seconds;
        }
    }
    state.counters["cpu_percent"] = percent;
    state.counters["main_thread_percent"] = mainThread;
    state.counters["bare_waking_percent"] = barePercent;
    state.counters["session_threads"] = workers;
    state.counters["wakeups_per_s"] = wakeups;
    state.counters["rss_mb"] = megabytes;
    std::printf(
        "idle CPU over %d s, %d %s: %.3f %% of one core, %.3f %% on the main thread (goal < 0.1), %.1f "
        "wake-ups/s, %.1f MB resident (goal <= 35; %.0f threads more after Start)\n",
        MeasuredSeconds, actions, kind == 1 ? "alarms" : "timers", percent, mainThread, wakeups, megabytes,
        workers);
    if (actions > 0) {
        // A wake-up a second: the session's refresh is what it costs beyond the bare window's.
        const double refreshMs = 10.0 * (percent - barePercent);
        state.counters["refresh_ms"] = refreshMs;
        const double clockRefreshMs = 10.0 * (clockPercent - barePercent);
        state.counters["gtk_clock_refresh_ms"] = clockRefreshMs;
        std::printf("  a bare GTK window waking once a second: %.3f %%; the refresh beyond it: %.3f ms "
                    "(goal <= 0.2); a GTK label set once a second: %.3f ms beyond it\n",
                    barePercent, refreshMs, clockRefreshMs);
        state.counters["minimised_cpu_percent"] = minimisedPercent;
        std::printf("  minimised: %.3f %% of one core (goal <= 0.02), the bare window over the same seconds: "
                    "%.3f %%\n",
                    minimisedPercent, minimisedBarePercent);
    }
}
BENCHMARK(IdleCpu)
    ->Args({0, 2})
    ->Args({10, 2})
    ->Args({100, 2})
    ->Args({10, 1})
    ->Args({100, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A private session bus (whose dconf service keeps the settings in the sandbox), as a desktop session
// has; its process id, or 0 when dbus-daemon cannot start one.
pid_t StartSessionBus() {
    FILE* started = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
    if (!started)
        return 0;
    char address[512] = {}, pid[32] = {};
    const bool read = fgets(address, sizeof address, started) && fgets(pid, sizeof pid, started);
    pclose(started);
    if (!read)
        return 0;
    address[strcspn(address, "\n")] = 0;
    setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
    return static_cast<pid_t>(atoi(pid));
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    char folder[] = "/tmp/quellora-program-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    Home = folder;
    // The programs' home, data, cache and run-time folders in the sandbox; no desktop session.
    for (const auto& [name, sub] : {std::pair{"HOME", ""},
                                    {"XDG_CONFIG_HOME", ".config"},
                                    {"XDG_DATA_HOME", ".local/share"},
                                    {"XDG_CACHE_HOME", ".cache"},
                                    {"XDG_RUNTIME_DIR", "run"}}) {
        fs::create_directories(Home / sub);
        setenv(name, (Home / sub).c_str(), 1);
    }
    chmod((Home / "run").c_str(), 0700);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "dconf", 1);
    const pid_t bus = StartSessionBus();
    if (!bus) {
        std::printf("program bench: no private session bus (dbus-daemon missing): settings stay in memory\n");
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        setenv("GSETTINGS_BACKEND", "memory", 1);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!bench::StartScreen(X, "program bench", 1600, 1000, false)) {
        if (bus > 0)
            kill(bus, SIGTERM);
        fs::remove_all(Home);
        return 0;
    }
    // Windows may go while they are looked at (the programs' short-lived ones): ignore such errors.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    X.Stop();
    if (bus > 0)
        kill(bus, SIGTERM);
    fs::remove_all(Home);
    return 0;
}
