#include "tests/support/XServer.h"

#include "platform/vcl/backend/Gtk.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// How long Xvfb, the window manager and the compositing manager may each take to come up (and the
// window manager to manage a first window): on a loaded machine one once took over fifteen seconds.
constexpr auto StartLimit = std::chrono::seconds(60);

// Starts a program found on $PATH with its output discarded; extraFd (if any) stays open in the
// child as descriptor 3; environment (if any) replaces the test's. Returns 0 when it cannot be started.
pid_t Spawn(std::vector<std::string> args, int extraFd = -1, char** environment = environ) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (extraFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : pid;
}

// Asks a child to end and reaps it (killing it when it does not end within a few seconds).
void EndChild(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    const auto limit = Clock::now() + std::chrono::seconds(5);
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (Clock::now() > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool Exited(pid_t pid) {
    return waitpid(pid, nullptr, WNOHANG) == pid;
}

// Reads the display number that Xvfb writes to its -displayfd pipe.
std::string ReadDisplayNumber(int fd, pid_t server) {
    std::string text;
    const auto limit = Clock::now() + StartLimit;
    while (Clock::now() < limit) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, 100);
        if (ready > 0) {
            char buffer[32];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return {};
            text.append(buffer, static_cast<size_t>(n));
            if (text.find('\n') != std::string::npos)
                return text.substr(0, text.find('\n'));
        } else if (ready < 0 && errno != EINTR) {
            return {};
        }
        if (Exited(server))
            return {};
    }
    return {};
}

// Errors of requests about windows that may be gone are expected: they are ignored while a trap
// is set (the handler is process-wide, so the trap syncs before and after).
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

class TErrorTrap {
public:
    explicit TErrorTrap(Display* display) : FDisplay(display) {
        XSync(FDisplay, False);
        FPrevious = XSetErrorHandler(IgnoreErrors);
    }
    ~TErrorTrap() {
        XSync(FDisplay, False);
        XSetErrorHandler(FPrevious);
    }

private:
    Display* FDisplay;
    XErrorHandler FPrevious;
};

bool WindowManagerRunning(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data);
    const bool running = status == Success && type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return running;
}

// Whether the window manager handles new windows: it announces itself before it has finished
// starting, and a window mapped in between may never be managed. A probe window is mapped (again
// every so often, in case the request was dropped) until the manager marks it with WM_STATE.
bool WindowManagerManages(Display* display) {
    const auto limit = Clock::now() + StartLimit;
    const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom state = XInternAtom(display, "WM_STATE", False);
    bool managed = false;
    for (auto next = Clock::now(); !managed && Clock::now() < limit;) {
        if (Clock::now() >= next) {
            XMapWindow(display, probe);
            next = Clock::now() + std::chrono::milliseconds(500);
        }
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        managed = XGetWindowProperty(display, probe, state, 0, 2, False, state, &type, &format, &count,
                                     &after, &data) == Success &&
                  type == state;
        if (data)
            XFree(data);
        if (!managed)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    return managed;
}

// A session bus of its own for a window manager that needs one (xfwm4 reads its settings through
// it): its address, and the daemon's process (0 when none could start).
std::string StartSessionBus(pid_t& daemon) {
    daemon = 0;
    std::string text;
    if (FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, out))
            text += buffer;
        pclose(out);
    }
    const size_t newline = text.find('\n');
    if (newline == std::string::npos)
        return {};
    daemon = static_cast<pid_t>(std::atoi(text.c_str() + newline + 1));
    return text.substr(0, newline);
}

void WriteFile(const std::string& path, const std::string& text) {
    if (FILE* file = fopen(path.c_str(), "w")) {
        fputs(text.c_str(), file);
        fclose(file);
    }
}

// The window manager's command line, with its settings written into its home where it needs some:
// fluxbox would run a background setter that puts up a message window (a client like any other)
// when it finds no image program; "unset" keeps it from running one.
std::vector<std::string> WindowManagerCommand(const std::string& name, const std::string& home) {
    if (name == "fluxbox") {
        std::filesystem::create_directories(home + "/.fluxbox");
        WriteFile(home + "/.fluxbox/overlay", "background: unset\n");
        WriteFile(home + "/.fluxbox/init", "session.styleOverlay: " + home + "/.fluxbox/overlay\n");
        return {"fluxbox", "-rc", home + "/.fluxbox/init"};
    }
    if (name == "xfwm4")
        return {"xfwm4", "--compositor=off", "--sm-client-disable"};
    return {"openbox", "--sm-disable"};
}

} // namespace

pid_t TXServer::SpawnWindowManager(const std::string& name) {
    // A home of its own, so that it neither reads nor writes the user's settings (benchmarks run
    // outside the tests' sandbox).
    const char* tmp = std::getenv("TMPDIR");
    std::string home = std::string(tmp && *tmp ? tmp : "/tmp") + "/window-manager-XXXXXX";
    if (!mkdtemp(home.data()))
        return 0;
    FWindowManagerHome = home;
    // Only xfwm4 reads its settings through a session bus. Others get one that cannot be reached,
    // so that none starts its own.
    std::string bus = "unix:path=/nonexistent/bus";
    if (name == "xfwm4")
        if (const std::string address = StartSessionBus(FBusDaemon); !address.empty())
            bus = address;
    const std::vector<std::string> replaced{"DBUS_SESSION_BUS_ADDRESS", "HOME",
                                            "XDG_CONFIG_HOME",          "XDG_DATA_HOME",
                                            "XDG_CACHE_HOME",           "XDG_STATE_HOME"};
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v) {
        const std::string variable(*v);
        if (std::none_of(replaced.begin(), replaced.end(),
                         [&](const std::string& r) { return variable.rfind(r + "=", 0) == 0; }))
            variables.push_back(variable);
    }
    variables.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
    variables.push_back("HOME=" + home);
    std::vector<char*> environment;
    for (std::string& v : variables)
        environment.push_back(v.data());
    environment.push_back(nullptr);
    return Spawn(WindowManagerCommand(name, home), -1, environment.data());
}

const std::vector<std::string>& TXServer::WindowManagers() {
    static const std::vector<std::string> names{"openbox", "fluxbox", "xfwm4"};
    return names;
}

std::string TXServer::DefaultWindowManager() {
    const char* chosen = std::getenv("QUELLORA_TEST_WINDOW_MANAGER");
    return chosen && *chosen ? chosen : "openbox";
}

TXServer::~TXServer() {
    Stop();
}

bool TXServer::Start(int width, int height, std::string& why, const std::string& windowManager) {
    if (const auto& known = WindowManagers();
        std::find(known.begin(), known.end(), windowManager) == known.end()) {
        why = "no window manager named \"" + windowManager + "\"";
        return false;
    }
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        why = "no pipe";
        return false;
    }
    // Above the standard descriptors, so that the child's dup2 onto 3 always makes a fresh one.
    const int writeFd = fcntl(pipeFds[1], F_DUPFD_CLOEXEC, 10);
    close(pipeFds[1]);
    FServer =
        Spawn({"Xvfb", "-displayfd", "3", "-screen", "0",
               std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset"},
              writeFd);
    close(writeFd);
    const std::string number = FServer ? ReadDisplayNumber(pipeFds[0], FServer) : std::string();
    close(pipeFds[0]);
    if (number.empty()) {
        why = FServer ? "Xvfb did not start" : "Xvfb is not installed";
        Stop();
        return false;
    }
    FDisplayName = ":" + number;
    setenv("DISPLAY", FDisplayName.c_str(), 1);

    for (auto limit = Clock::now() + StartLimit; !FConnection && Clock::now() < limit;) {
        FConnection = XOpenDisplay(FDisplayName.c_str());
        if (!FConnection)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!FConnection) {
        why = "cannot connect to Xvfb on " + FDisplayName;
        Stop();
        return false;
    }

    FWindowManager = SpawnWindowManager(windowManager);
    if (!FWindowManager) {
        why = windowManager + " is not installed";
        Stop();
        return false;
    }
    const auto limit = Clock::now() + StartLimit;
    while (!WindowManagerRunning(FConnection)) {
        if (Clock::now() > limit || Exited(FWindowManager)) {
            FWindowManager = 0;
            why = windowManager + " did not start";
            Stop();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!WindowManagerManages(FConnection)) {
        why = windowManager + " does not manage windows";
        Stop();
        return false;
    }
    return true;
}

bool TXServer::UseGtk() {
    // No accessibility bus and no desktop settings daemon on a private server.
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    auto backend = vcl::backend::CreateGtkBackend();
    if (!backend)
        return false;
    vcl::backend::SetBackend(std::move(backend));
    return true;
}

void TXServer::Stop() {
    StopCompositor();
    if (FConnection) {
        XCloseDisplay(FConnection);
        FConnection = nullptr;
    }
    ResumeWindowManager();
    EndChild(FWindowManager);
    FWindowManager = 0;
    if (FBusDaemon > 0)
        kill(FBusDaemon, SIGTERM); // forked away: not a child to reap
    FBusDaemon = 0;
    if (!FWindowManagerHome.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(FWindowManagerHome, ignored);
        FWindowManagerHome.clear();
    }
    EndChild(FServer);
    FServer = 0;
}

bool TXServer::StartCompositor(std::string& why) {
    if (!FConnection) {
        why = "no X server";
        return false;
    }
    if (Composited())
        return true;
    FCompositor = Spawn({"xcompmgr", "-d", FDisplayName});
    if (!FCompositor) {
        why = "xcompmgr is not installed";
        return false;
    }
    const auto limit = Clock::now() + StartLimit;
    while (!Composited()) {
        if (Exited(FCompositor))
            FCompositor = 0; // reaped already
        if (!FCompositor || Clock::now() > limit) {
            StopCompositor();
            why = "xcompmgr did not start";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void TXServer::StopCompositor() {
    EndChild(FCompositor);
    FCompositor = 0;
}

bool TXServer::Composited() const {
    if (!FConnection)
        return false;
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(FConnection));
    return XGetSelectionOwner(FConnection, XInternAtom(FConnection, name.c_str(), False)) != None;
}

// The window manager redirects a window's configure requests and carries them out itself, also
// for a window that it does not manage (as the probe stays unmapped): the probe's new size is its
// answer.
unsigned long TXServer::AskWindowManager() const {
    const Window probe =
        XCreateSimpleWindow(FConnection, DefaultRootWindow(FConnection), 0, 0, 1, 1, 0, 0, 0);
    XResizeWindow(FConnection, probe, 2, 2);
    XSync(FConnection, False);
    return probe;
}

bool TXServer::WindowManagerAnswered(unsigned long question) const {
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    const bool answered =
        XGetGeometry(FConnection, question, &root, &x, &y, &width, &height, &border, &depth) && width == 2;
    if (answered) {
        XDestroyWindow(FConnection, question);
        XSync(FConnection, False);
    }
    return answered;
}

std::vector<unsigned long> TXServer::Property32(unsigned long window, const char* name,
                                                unsigned long type) const {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(FConnection, window, XInternAtom(FConnection, name, False), 0, 1024, False, type,
                           &actual, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        auto* items = reinterpret_cast<unsigned long*>(data);
        values.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return values;
}

uint32_t TXServer::PixelAt(int x, int y) const {
    TErrorTrap trap(FConnection);
    XImage* image = XGetImage(FConnection, DefaultRootWindow(FConnection), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return static_cast<uint32_t>(pixel & 0xFFFFFF);
}

void TXServer::PauseWindowManager() const {
    if (FWindowManager > 0)
        kill(FWindowManager, SIGSTOP);
}

void TXServer::ResumeWindowManager() const {
    if (FWindowManager > 0)
        kill(FWindowManager, SIGCONT);
}

unsigned long TXServer::FocusedWindow() const {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(FConnection, &focus, &revert);
    return focus == PointerRoot ? 0 : focus;
}

unsigned long TXServer::TopLevelOf(unsigned long window) const {
    TErrorTrap trap(FConnection);
    const Window root = DefaultRootWindow(FConnection);
    Window current = window;
    while (current && current != root) {
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(FConnection, current, &rootReturn, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root)
            return current;
        current = parent;
    }
    return 0;
}

std::vector<unsigned long> TXServer::StackingOrder() const {
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<unsigned long> order;
    if (XQueryTree(FConnection, DefaultRootWindow(FConnection), &rootReturn, &parent, &children, &count)) {
        order.assign(children, children + count);
        if (children)
            XFree(children);
    }
    return order;
}

bool TXServer::WindowViewable(unsigned long window) const {
    TErrorTrap trap(FConnection);
    XWindowAttributes attributes{};
    return window && XGetWindowAttributes(FConnection, window, &attributes) &&
           attributes.map_state == IsViewable;
}

bool TXServer::Click(int x, int y) const {
    return XdoTool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

bool TXServer::XdoTool(const std::vector<std::string>& args) const {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    const pid_t pid = Spawn(command);
    if (!pid)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool TXServer::MoveMouse(int x, int y) const {
    const pid_t pid = Spawn({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
    if (!pid)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void TSuiteXServer::Start(int width, int height) {
    FServer = std::make_unique<TXServer>();
    if (!FServer->Start(width, height, FWhy))
        return;
    FReady = FServer->UseGtk();
    if (!FReady)
        FWhy = "GTK cannot open " + FServer->DisplayName();
}

void TSuiteXServer::Stop() {
    if (FReady)
        vcl::backend::SetBackend(nullptr);
    FReady = false;
    if (FServer)
        FServer->Stop();
    FServer.reset();
}

} // namespace testing_support
