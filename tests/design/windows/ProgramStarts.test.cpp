// A program on the window layer (the start probe) started 20 times in a row on a private X server
// under each of three window managers (openbox, fluxbox, xfwm4: the case's name says which), as a
// user starts it while working in another window: from a shell, or from a menu that hands it the
// launch's startup notification id. Each start must come up active, on the X server and in the
// program. Skipped when Xvfb or the window manager cannot start.

#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

// Last: the X headers define macros (None, Bool) that other headers use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

constexpr int ScreenWidth = 1280, ScreenHeight = 800;
constexpr auto Patience = std::chrono::seconds(20);

bool WaitFor(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + Patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string Title(Display* display, Window window) {
    XTextProperty text{};
    std::string title;
    if (XGetWMName(display, window, &text) && text.value) {
        title.assign(reinterpret_cast<const char*>(text.value), text.nitems);
        XFree(text.value);
    }
    return title;
}

// The probe as a child process, ended (and reaped) when it goes.
class TProbe {
public:
    TProbe(const std::string& title, const std::string& startupId) {
        std::vector<std::string> variables;
        for (char** v = environ; *v; ++v)
            if (std::string(*v).rfind("DESKTOP_STARTUP_ID=", 0) != 0)
                variables.emplace_back(*v);
        if (!startupId.empty())
            variables.push_back("DESKTOP_STARTUP_ID=" + startupId);
        std::vector<char*> envp;
        for (std::string& v : variables)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string program = START_PROBE, name = title;
        char* argv[] = {program.data(), name.data(), nullptr};
        if (posix_spawn(&FPid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
            FPid = 0;
    }
    ~TProbe() {
        if (Running()) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
    }
    TProbe(const TProbe&) = delete;
    TProbe& operator=(const TProbe&) = delete;
    pid_t Pid() const { return FPid; }
    bool Running() {
        if (FPid > 0 && !FEnded)
            FEnded = waitpid(FPid, nullptr, WNOHANG) == FPid;
        return FPid > 0 && !FEnded;
    }

private:
    pid_t FPid = 0;
    bool FEnded = false;
};

class ProgramStarts : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string why;
        if (!FX.Start(ScreenWidth, ScreenHeight, why, GetParam().substr(4)))
            GTEST_SKIP() << why;
        // Programs on a private server: no accessibility bus, no desktop settings daemon.
        setenv("NO_AT_BRIDGE", "1", 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
        // The desktop libraries keep some memory to the end of the process.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        Display* d = FX.Connection();
        // The window the user works in (a terminal), away from where the program shows its window.
        FWorkWindow = XCreateSimpleWindow(d, DefaultRootWindow(d), 880, 500, 360, 260, 0, 0, 0x808080);
        XStoreName(d, FWorkWindow, "Terminal");
        XSelectInput(d, FWorkWindow, ButtonPressMask);
        XWMHints hints{};
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints(d, FWorkWindow, &hints);
        XMapWindow(d, FWorkWindow);
        XSync(d, False);
        ASSERT_TRUE(WaitFor([&] { return FX.WindowViewable(FWorkWindow); }))
            << "the work window is not shown";
    }
    void TearDown() override { FX.Stop(); }

    // The user clicks into the work window, which takes the focus; the click's time, which the
    // window also gives as its latest user time (as toolkits do). 0 when that did not happen.
    unsigned long WorkInTheOtherWindow() {
        Display* d = FX.Connection();
        XEvent press{};
        while (XCheckWindowEvent(d, FWorkWindow, ButtonPressMask, &press)) {
        }
        press = {};
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(d, FWorkWindow, DefaultRootWindow(d), 180, 130, &x, &y, &child);
        if (!FX.Click(x, y) ||
            !WaitFor([&] { return XCheckWindowEvent(d, FWorkWindow, ButtonPressMask, &press); }))
            return 0;
        const unsigned long time = press.xbutton.time;
        XChangeProperty(d, FWorkWindow, XInternAtom(d, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&time), 1);
        XSync(d, False);
        if (!WaitFor([&] { return FX.TopLevelOf(FX.FocusedWindow()) == FX.TopLevelOf(FWorkWindow); }))
            return 0;
        return time;
    }

    // The managed window of a process (0 when it has none).
    Window WindowOf(pid_t pid) {
        Display* d = FX.Connection();
        for (unsigned long w : FX.Property32(DefaultRootWindow(d), "_NET_CLIENT_LIST", XA_WINDOW))
            if (const auto owner = FX.Property32(w, "_NET_WM_PID", XA_CARDINAL);
                owner.size() == 1 && static_cast<pid_t>(owner[0]) == pid)
                return w;
        return 0;
    }

    testing_support::TXServer FX;
    Window FWorkWindow = 0;
};

TEST_P(ProgramStarts, EachOfTwentyStartsInARowComesUpActive) {
    Display* d = FX.Connection();
    for (int start = 0; start < 20; ++start) {
        // Every other start comes from a menu: the launcher hands over the time of the click on it.
        const bool fromMenu = start % 2 == 1;
        SCOPED_TRACE("start " + std::to_string(start) + (fromMenu ? " from a menu" : " from a shell"));
        const unsigned long clicked = WorkInTheOtherWindow();
        ASSERT_NE(clicked, 0u) << "the work window did not take the focus";
        const std::string title = "Start " + std::to_string(start);
        TProbe probe(title,
                     fromMenu ? "probe-" + std::to_string(start) + "_TIME" + std::to_string(clicked) : "");
        ASSERT_GT(probe.Pid(), 0) << "the probe did not start";
        Window window = 0;
        ASSERT_TRUE(WaitFor([&] { return (window = WindowOf(probe.Pid())) != 0 || !probe.Running(); }) &&
                    window)
            << "the program shows no window";
        EXPECT_TRUE(WaitFor([&] {
            const auto active = FX.Property32(DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
            return FX.TopLevelOf(FX.FocusedWindow()) == FX.TopLevelOf(window) && !active.empty() &&
                   active[0] == window && Title(d, window) == title + " (active)";
        })) << "not active: the window "
            << window << ", the focus on " << FX.FocusedWindow() << " (the work window " << FWorkWindow
            << "), the title " << Title(d, window) << ", the active window "
            << testing::PrintToString(FX.Property32(DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW));
        if (HasFailure())
            return;
    }
}

std::vector<std::string> WindowManagers() {
    std::vector<std::string> names;
    for (const std::string& manager : testing_support::TXServer::WindowManagers())
        names.push_back("gtk_" + manager);
    return names;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ProgramStarts, testing::ValuesIn(WindowManagers()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
