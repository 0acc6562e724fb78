#pragma once
// A private X server for on-screen tests and benchmarks: Xvfb on a free display number with a
// window manager (openbox, fluxbox or xfwm4; on request the xcompmgr compositing manager), and a
// connection of its own to look at the screen and drive the mouse.

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

typedef struct _XDisplay Display;

namespace testing_support {

class TXServer {
public:
    TXServer() = default;
    ~TXServer();
    TXServer(const TXServer&) = delete;
    TXServer& operator=(const TXServer&) = delete;

    // The window managers Start knows.
    static const std::vector<std::string>& WindowManagers();
    // The window manager of the tests that do not choose one: $QUELLORA_TEST_WINDOW_MANAGER when set
    // (to run them under another), else openbox.
    static std::string DefaultWindowManager();
    // Starts Xvfb with one screen of width x height and the window manager on it, and points
    // $DISPLAY at it. False (with the reason) when the window manager is not one it knows, or either
    // is missing or does not come up.
    bool Start(int width, int height, std::string& why,
               const std::string& windowManager = DefaultWindowManager());
    // Makes GTK (the program's window backend) use this server; false when GTK cannot open it.
    bool UseGtk();
    // Ends the compositing manager, the window manager and the server. Every other client must have closed
    // its connection before.
    void Stop();
    // Starts the xcompmgr compositing manager and waits until it owns the _NET_WM_CM_S<screen>
    // selection. False (with the reason) when it is missing or does not come up.
    bool StartCompositor(std::string& why);
    void StopCompositor();
    // Whether a compositing manager owns the selection.
    bool Composited() const;
    // Asks the window manager to resize a window of the test's: it answers once it has handled every
    // event the server sent it before (a click, a window's request). Returns what to pass to
    // WindowManagerAnswered, which is true once the answer is there.
    unsigned long AskWindowManager() const;
    bool WindowManagerAnswered(unsigned long question) const;

    // Holds the window manager up (a stopped process) until ResumeWindowManager, as a busy machine
    // may: the program's requests and the server's events wait for it meanwhile.
    void PauseWindowManager() const;
    void ResumeWindowManager() const;

    const std::string& DisplayName() const { return FDisplayName; }
    Display* Connection() const { return FConnection; }

    // The colour on the screen as 0xRRGGBB.
    uint32_t PixelAt(int x, int y) const;
    // The window that has the input focus (0 when none).
    unsigned long FocusedWindow() const;
    // The child of the root window that holds window (its frame when the window manager made one).
    unsigned long TopLevelOf(unsigned long window) const;
    // The children of the root window, bottom to top.
    std::vector<unsigned long> StackingOrder() const;
    bool WindowViewable(unsigned long window) const;
    // A window's property of 32-bit items of this type (an Atom), empty when it has none.
    std::vector<unsigned long> Property32(unsigned long window, const char* name, unsigned long type) const;
    // Moves the pointer and clicks the left button (through xdotool).
    bool Click(int x, int y) const;
    // Moves the pointer (through xdotool).
    bool MoveMouse(int x, int y) const;
    // Runs xdotool with these arguments and waits for it; false when it failed.
    bool XdoTool(const std::vector<std::string>& args) const;

private:
    // Starts the window manager in a home of its own; 0 when it cannot be started.
    pid_t SpawnWindowManager(const std::string& name);

    pid_t FServer = 0;
    pid_t FWindowManager = 0;
    pid_t FCompositor = 0;
    pid_t FBusDaemon = 0; // the window manager's own session bus
    std::string FWindowManagerHome;
    std::string FDisplayName;
    Display* FConnection = nullptr;
};

// One X server with the GTK backend on it for a whole test suite: GTK keeps its connection to the
// end of the process, so a second server would leave it talking to the first after that has gone.
class TSuiteXServer {
public:
    // Starts the server and the GTK backend on it; Ready() says whether both came up, Why() why not.
    void Start(int width, int height);
    // Ends the GTK backend (nothing reads its connection once the server is gone), then the server.
    void Stop();
    bool Ready() const { return FReady; }
    const std::string& Why() const { return FWhy; }
    TXServer* operator->() const { return FServer.get(); }
    TXServer& operator*() const { return *FServer; }

private:
    std::unique_ptr<TXServer> FServer;
    bool FReady = false;
    std::string FWhy;
};

} // namespace testing_support
