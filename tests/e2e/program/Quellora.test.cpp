// Quellora itself, started as a program on a private X server (Xvfb with openbox) in the sandboxed
// home folder, driven by synthetic input as a player would: the licence on the first start, an
// action added through the session page's popups, a session whose overlay shows and lets clicks
// through, the actions kept across a restart. Every step and every page, light and dark, is saved
// as a PNG picture in the build folder (quellora-e2e/) for a person to look at. Skipped when Xvfb
// or openbox cannot start.

#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Last: the X headers define macros (None, Bool) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

extern char** environ;

using testing_support::TXServer;
namespace fs = std::filesystem;

namespace {

constexpr int ScreenWidth = 1600, ScreenHeight = 1000;
// A folder for each window manager: the program's logs of a failed run stay beside its pictures.
const fs::path ShotFolder = fs::path(QUELLORA_E2E_SCREENSHOTS) / TXServer::DefaultWindowManager();

// Where a window is on the screen.
struct TPlace {
    unsigned long Window = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    int CentreX() const { return X + Width / 2; }
    int CentreY() const { return Y + Height / 2; }
};

// Looks at the condition every stepMs until it holds or milliseconds have passed; whether it held.
bool WaitFor(const std::function<bool()>& condition, int milliseconds, int stepMs = 50) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    }
}

// The lines a shell command prints.
std::vector<std::string> OutputOf(const std::string& command) {
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        lines.push_back(line);
    }
    pclose(pipe);
    return lines;
}

// The shown window with exactly this title (found by xdotool), with its place on the screen; an
// empty place when there is none.
TPlace FindWindow(const TXServer& x, const std::string& title) {
    for (const std::string& id :
         OutputOf("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null")) {
        const unsigned long window = std::strtoul(id.c_str(), nullptr, 10);
        XWindowAttributes attributes{};
        if (!window || !XGetWindowAttributes(x.Connection(), window, &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        Window child = 0;
        int left = 0, top = 0;
        XTranslateCoordinates(x.Connection(), window, DefaultRootWindow(x.Connection()), 0, 0, &left, &top,
                              &child);
        return {window, left, top, attributes.width, attributes.height};
    }
    return {};
}

// The shown top-level client windows that xdotool finds (any title).
std::vector<unsigned long> ShownWindows() {
    std::vector<unsigned long> windows;
    for (const std::string& id : OutputOf("xdotool search --onlyvisible --name '' 2>/dev/null"))
        windows.push_back(std::strtoul(id.c_str(), nullptr, 10));
    return windows;
}

// Saves a part of the screen as a PNG file in the screenshot folder.
bool SaveScreen(const TXServer& x, int left, int top, int width, int height, const std::string& name) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    width = std::min(width, ScreenWidth - left);
    height = std::min(height, ScreenHeight - top);
    if (width <= 0 || height <= 0)
        return false;
    XImage* image = XGetImage(x.Connection(), DefaultRootWindow(x.Connection()), left, top, unsigned(width),
                              unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int px = 0; px < width; ++px)
            reinterpret_cast<uint32_t*>(data + y * stride)[px] = uint32_t(XGetPixel(image, px, y) & 0xFFFFFF);
    cairo_surface_mark_dirty(surface);
    XDestroyImage(image);
    const std::string path = (ShotFolder / (name + ".png")).string();
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

bool SaveWindow(const TXServer& x, const TPlace& place, const std::string& name) {
    return SaveScreen(x, place.X, place.Y, place.Width, place.Height, name);
}

// The pixels the screen shows where a window is (empty when they cannot be read).
std::vector<char> PictureOf(const TXServer& x, const TPlace& place) {
    const int left = std::max(place.X, 0), top = std::max(place.Y, 0);
    const int width = std::min(place.Width, ScreenWidth - left),
              height = std::min(place.Height, ScreenHeight - top);
    if (width <= 0 || height <= 0)
        return {};
    XImage* image = XGetImage(x.Connection(), DefaultRootWindow(x.Connection()), left, top, unsigned(width),
                              unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<char> picture(image->data, image->data + size_t(image->bytes_per_line) * size_t(height));
    XDestroyImage(image);
    return picture;
}

// Waits until the screen shows a window painted: its picture is more than one colour, differs from
// before (when given) and has stayed the same for 300 ms; whether it did within limitMs. The
// program is a process of its own, so the test cannot know what it painted last: the picture that
// stops changing stands for it. When it did not, says where the picture changed last.
bool WaitUntilPainted(const TXServer& x, const TPlace& place, const std::vector<char>& before = {},
                      int limitMs = 20000) {
    constexpr int LookMs = 50;
    constexpr auto StillFor = std::chrono::milliseconds(300);
    std::vector<char> last;
    auto lastChanged = std::chrono::steady_clock::now();
    size_t firstChange = 0, lastChange = 0;
    const bool painted = WaitFor(
        [&] {
            std::vector<char> now = PictureOf(x, place);
            const bool drawn = now.size() >= 8 &&
                               std::any_of(now.begin() + 4, now.end(), [&](char c) { return c != now[0]; });
            if (now.size() == last.size() && now != last) {
                const auto differs = [&](size_t i) { return now[i] != last[i]; };
                size_t i = 0;
                while (!differs(i))
                    ++i;
                size_t j = now.size() - 1;
                while (!differs(j))
                    --j;
                firstChange = i;
                lastChange = j;
            }
            // Measured in time, not in looks: on a loaded machine a look itself takes a while.
            const auto at = std::chrono::steady_clock::now();
            const bool still = drawn && now == last && (before.empty() || now != before);
            if (!still)
                lastChanged = at;
            last = std::move(now);
            return still && at - lastChanged >= StillFor;
        },
        limitMs, LookMs);
    if (!painted && lastChange > 0) {
        const size_t row = size_t(place.Width) * 4; // four bytes a pixel, as Xvfb keeps its screen
        const int top = int(firstChange / row), bottom = int(lastChange / row);
        std::fprintf(stderr, "the picture still changed in rows %d to %d of the window\n", top, bottom);
    }
    return painted;
}

// While it lives, an X error of the test's own calls is noted instead of ending the process (as
// Xlib's default does): a window the program shows may go at any moment.
class TXErrorTrap {
public:
    explicit TXErrorTrap(Display* display) : FDisplay(display) {
        XSync(display, False);
        Caught = false;
        FPrevious = XSetErrorHandler([](Display*, XErrorEvent*) {
            Caught = true;
            return 0;
        });
    }
    ~TXErrorTrap() {
        XSync(FDisplay, False);
        XSetErrorHandler(FPrevious);
    }
    TXErrorTrap(const TXErrorTrap&) = delete;
    TXErrorTrap& operator=(const TXErrorTrap&) = delete;
    bool Failed() const { return Caught; }

private:
    static inline bool Caught = false;
    Display* FDisplay;
    XErrorHandler FPrevious;
};

// What a window is, for a failure's message: its class, name, parent and whether it is managed.
std::string DescribeWindow(const TXServer& x, unsigned long window) {
    const TXErrorTrap trap(x.Connection());
    std::ostringstream text;
    text << "window 0x" << std::hex << window << std::dec;
    XClassHint hint{};
    if (XGetClassHint(x.Connection(), window, &hint)) {
        text << " class " << (hint.res_name ? hint.res_name : "") << "/"
             << (hint.res_class ? hint.res_class : "");
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    char* name = nullptr;
    if (XFetchName(x.Connection(), window, &name) && name) {
        text << " name \"" << name << "\"";
        XFree(name);
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x.Connection(), window, &root, &parent, &children, &count)) {
        text << (parent == root ? " top-level" : " child") << ", " << count << " children";
        XFree(children);
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x.Connection(), window, &attributes))
        text << (attributes.override_redirect ? ", unmanaged" : ", managed")
             << (attributes.c_class == InputOnly ? ", input only" : "") << ", " << attributes.width << "x"
             << attributes.height << " at " << attributes.x << "," << attributes.y;
    return text.str();
}

// The number of rectangles of a window's input shape (-1 when it cannot be read, e.g. it is gone).
int InputShapeRectangles(const TXServer& x, unsigned long window) {
    const TXErrorTrap trap(x.Connection());
    int count = 0, ordering = 0;
    XRectangle* rectangles = XShapeGetRectangles(x.Connection(), window, ShapeInput, &count, &ordering);
    if (trap.Failed() || (!rectangles && count != 0))
        return -1;
    if (rectangles)
        XFree(rectangles);
    return count;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets "Theme" in the [General] section of settings.ini (light 2, dark 1), keeping the rest.
void WriteTheme(const fs::path& settings, int theme) {
    std::istringstream in(ReadFile(settings));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Theme=", 0) != 0)
            lines.push_back(line);
    auto general = std::find(lines.begin(), lines.end(), "[General]");
    if (general == lines.end()) {
        lines.push_back("[General]");
        general = lines.end() - 1;
    }
    lines.insert(general + 1, "Theme=" + std::to_string(theme));
    std::ofstream out(settings, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines)
        out << line << "\n";
}

// The program as a child process, its output in a log file; killed when still running at the end.
class TProgram {
public:
    explicit TProgram(const std::string& log) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::string program = QUELLORA_EXE;
        char* argv[] = {program.data(), nullptr};
        if (posix_spawn(&FPid, program.c_str(), &actions, nullptr, argv, environ) != 0)
            FPid = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~TProgram() {
        if (Running()) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
    }
    bool Started() const { return FPid > 0; }
    bool Running() {
        if (FPid <= 0 || FEnded)
            return false;
        int status = 0;
        if (waitpid(FPid, &status, WNOHANG) == FPid) {
            FEnded = true;
            FExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return !FEnded;
    }
    // Waits for the program to end by itself; its exit code, or -1 when it still runs.
    int WaitForExit(int milliseconds) {
        WaitFor([this] { return !Running(); }, milliseconds);
        return FEnded ? FExitCode : -1;
    }

private:
    pid_t FPid = 0;
    bool FEnded = false;
    int FExitCode = -1;
};

class QuelloraProgramOnX : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!X.Start(ScreenWidth, ScreenHeight, why))
            GTEST_SKIP() << why;
        fs::create_directories(ShotFolder);
        // What the program finds on a desktop; here no accessibility bus and no settings daemon.
        setenv("NO_AT_BRIDGE", "1", 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The desktop libraries keep some memory to the end of the process.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        Data = fs::path(std::getenv("XDG_CONFIG_HOME")) / "Brightvane" / "Quellora";
        fs::remove_all(Data);
    }
    void TearDown() override { X.Stop(); }

    // Waits for the main window to be shown and to stay where it is.
    TPlace WaitForMain() {
        TPlace main;
        WaitFor(
            [&] {
                const TPlace now = FindWindow(X, "Quellora");
                const bool settled =
                    now.Window && now.Width == main.Width && now.X == main.X && now.Y == main.Y;
                main = now;
                return settled && now.Width >= 1000;
            },
            30000);
        EXPECT_TRUE(WaitUntilPainted(X, main)) << "the main window is not painted";
        return main;
    }

    // Shows a page by its sidebar button (1 home .. 4 help) and saves the window.
    void ShowPage(const TPlace& main, int page, const std::string& name) {
        const std::vector<char> before = PictureOf(X, main);
        X.Click(main.X + SidebarButtonX, main.Y + SidebarFirstButtonY + (page - 1) * 45);
        EXPECT_TRUE(WaitUntilPainted(X, main, before)) << "the window did not show the page " << name;
        EXPECT_TRUE(SaveWindow(X, main, name));
    }

    // Closes the main window, by the close button of its own title bar (top right) or by the window
    // manager's close (Alt+F4 on the active window: WM_DELETE_WINDOW), and waits for the program to
    // end.
    void CloseMain(TProgram& program, const TPlace& main, bool byWindowManager) {
        if (byWindowManager) {
            X.XdoTool({"windowactivate", "--sync", std::to_string(main.Window)});
            X.XdoTool({"key", "alt+F4"});
        } else {
            X.Click(main.X + main.Width - 23, main.Y + 15);
        }
        if (program.WaitForExit(20000) < 0)
            SaveScreen(X, 0, 0, ScreenWidth, ScreenHeight, "close-failed");
        EXPECT_EQ(program.WaitForExit(100), 0) << "the program did not end after its window closed";
    }

    TPlace WaitForWindow(const std::string& title) {
        TPlace place;
        WaitFor(
            [&] {
                place = FindWindow(X, title);
                return place.Window != 0;
            },
            10000);
        if (place.Window) {
            EXPECT_TRUE(WaitUntilPainted(X, place)) << title << " is not painted";
        }
        return FindWindow(X, title);
    }

    // OK of a session popup: 110 by 34 at its bottom right, 8 from the right and 10 from the bottom.
    void ClickOk(const TPlace& popup) {
        EXPECT_TRUE(X.Click(popup.X + popup.Width - 8 - 55, popup.Y + popup.Height - 10 - 17));
    }

    // The session page's content from the window's top-left corner: the page's left edge lies 250
    // (sidebar) + 30 (page margin) + 20 (the session page's margin) in; the controls row and the
    // list's column header row follow the texts above them (English).
    static constexpr int PageLeft = 300;
    static constexpr int ControlButtonsY = 318;
    static constexpr int ControlButtonX(int button) { return PageLeft + 30 + button * 68; }
    static constexpr int HeaderRowY = 541;
    static constexpr int AddButtonX = PageLeft + 50;
    // The first row, 75 high, below the 36 high header row; its cells (kind, asset, duration) start
    // after the 100 wide button column, each a third of the rest less the 35 wide state column.
    static constexpr int FirstRowY = HeaderRowY + 18 + 37;
    int CellX(int cell) const {
        const int width = (ListWidth - 100 - 35) / 3;
        return PageLeft + 100 + cell * width + width / 2;
    }
    static constexpr int ListWidth = 1084 - PageLeft - 50;
    inline static const std::string PageNames[] = {"home", "assets", "settings", "help"};

    // The sidebar's page buttons from the window's top-left corner: 220 wide from 15, 40 high, every
    // 45 pixels from 100 below the title bar.
    static constexpr int TitleBarHeight = 31;
    static constexpr int SidebarButtonX = 15 + 110;
    static constexpr int SidebarFirstButtonY = TitleBarHeight + 100 + 20;

    TXServer X;
    fs::path Data;
};

TEST_F(QuelloraProgramOnX, LicenceAnsweredByTheKeyboardOnAFreshStart) {
    // Escape presses the cancel button (Disagree): the program ends without its main window;
    // Return presses the default button (Agree) on the next fresh start: the main window follows.
    struct Case {
        const char* Key;
        bool Agrees;
    } cases[] = {{"Escape", false}, {"Return", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        fs::remove_all(Data);
        fs::create_directories(Data);
        WriteTheme(Data / "settings.ini", 2);
        TProgram program((ShotFolder / (std::string("licence-") + c.Key + ".log")).string());
        ASSERT_TRUE(program.Started());
        TPlace licence;
        WaitFor(
            [&] {
                licence = FindWindow(X, "End-User License Agreement");
                return licence.Window != 0 || !program.Running();
            },
            60000);
        ASSERT_NE(licence.Window, 0u) << "no licence dialog";
        EXPECT_TRUE(WaitUntilPainted(X, licence)) << "the licence dialog is not painted";
        ASSERT_TRUE(X.XdoTool({"windowactivate", "--sync", std::to_string(licence.Window)}));
        ASSERT_TRUE(X.XdoTool({"key", c.Key}));
        if (c.Agrees) {
            const TPlace main = WaitForMain();
            ASSERT_NE(main.Window, 0u) << "no main window after Return";
            CloseMain(program, main, false);
        } else {
            EXPECT_GE(program.WaitForExit(20000), 0) << "the program goes on after Escape";
            EXPECT_EQ(FindWindow(X, "Quellora").Window, 0u) << "a main window after the refusal";
        }
    }
}

TEST_F(QuelloraProgramOnX, LicenceActionSessionAndRestart) {
    // Light for the first start; nothing else is set, so the licence shows.
    fs::create_directories(Data);
    WriteTheme(Data / "settings.ini", 2);

    TPlace main;
    {
        TProgram program((ShotFolder / "first-start.log").string());
        ASSERT_TRUE(program.Started());

        // The licence dialog, before the main window.
        TPlace licence;
        ASSERT_TRUE(WaitFor(
            [&] {
                licence = FindWindow(X, "End-User License Agreement");
                return licence.Window != 0 || !program.Running();
            },
            60000));
        ASSERT_NE(licence.Window, 0u) << "no licence dialog";
        EXPECT_EQ(FindWindow(X, "Quellora").Window, 0u) << "the main window shows before the licence";
        EXPECT_TRUE(WaitUntilPainted(X, licence)) << "the licence dialog is not painted";
        EXPECT_TRUE(SaveWindow(X, licence, "01-licence"));
        // Agree: 170 wide at the right of the button row, 20 from the right and 15 from the bottom.
        ASSERT_TRUE(X.Click(licence.X + licence.Width - 20 - 85, licence.Y + licence.Height - 15 - 17));

        main = WaitForMain();
        ASSERT_NE(main.Window, 0u) << "no main window after the licence";
        EXPECT_TRUE(SaveWindow(X, main, "02-home-light"));
        EXPECT_TRUE(fs::exists(Data / "settings.ini"));

        // A new action in the list (no action was saved: Sequence mode, with its add button).
        std::vector<char> picture = PictureOf(X, main);
        ASSERT_TRUE(X.Click(main.X + AddButtonX, main.Y + HeaderRowY));
        EXPECT_TRUE(WaitUntilPainted(X, main, picture)) << "no new row painted";
        EXPECT_TRUE(SaveWindow(X, main, "03-action-added"));

        // Kind: Timer, waiting 00:01 (the picker's hours and minutes).
        ASSERT_TRUE(X.Click(main.X + CellX(0), main.Y + FirstRowY));
        TPlace popup = WaitForWindow("Kind");
        ASSERT_NE(popup.Window, 0u) << "no kind popup";
        EXPECT_GE(popup.Y, main.Y + FirstRowY) << "the popup is not below the row";
        EXPECT_TRUE(SaveWindow(X, popup, "04-kind-popup"));
        // The selector's four items side by side over 268 pixels from 8; Timer is the second.
        picture = PictureOf(X, popup);
        ASSERT_TRUE(X.Click(popup.X + 8 + 268 * 3 / 8, popup.Y + 10 + 18));
        EXPECT_TRUE(WaitUntilPainted(X, popup, picture)) << "the popup did not show the timer";
        // The picker's hour field, then two digits each for hours and minutes.
        picture = PictureOf(X, popup);
        ASSERT_TRUE(X.Click(popup.X + 16 + 25, popup.Y + 60 + 17));
        ASSERT_TRUE(X.XdoTool({"type", "--delay", "80", "0001"}));
        EXPECT_TRUE(WaitUntilPainted(X, popup, picture)) << "the typed time is not painted";
        EXPECT_TRUE(SaveWindow(X, popup, "05-kind-popup-timer"));
        ClickOk(popup);
        ASSERT_TRUE(WaitFor([&] { return FindWindow(X, "Kind").Window == 0; }, 5000)) << "the popup stays";

        // Asset: the shipped picture "Drink Water.png", the third tile (after two sounds).
        ASSERT_TRUE(X.Click(main.X + CellX(1), main.Y + FirstRowY));
        popup = WaitForWindow("Select");
        ASSERT_NE(popup.Window, 0u) << "no asset popup";
        EXPECT_TRUE(SaveWindow(X, popup, "06-asset-popup"));
        // Tiles 110 wide and 115 high from (8, 48), every 118 pixels across.
        picture = PictureOf(X, popup);
        ASSERT_TRUE(X.Click(popup.X + 8 + 2 * 118 + 55, popup.Y + 48 + 57));
        EXPECT_TRUE(WaitUntilPainted(X, popup, picture)) << "the selected tile is not painted";
        EXPECT_TRUE(SaveWindow(X, popup, "07-asset-popup-selected"));
        ClickOk(popup);
        ASSERT_TRUE(WaitFor([&] { return FindWindow(X, "Select").Window == 0; }, 5000)) << "the popup stays";

        // Duration: two seconds (the picker's minutes and seconds).
        ASSERT_TRUE(X.Click(main.X + CellX(2), main.Y + FirstRowY));
        popup = WaitForWindow("Duration");
        ASSERT_NE(popup.Window, 0u) << "no duration popup";
        picture = PictureOf(X, popup);
        ASSERT_TRUE(X.Click(popup.X + 16 + 25, popup.Y + 14 + 17));
        ASSERT_TRUE(X.XdoTool({"type", "--delay", "80", "0002"}));
        EXPECT_TRUE(WaitUntilPainted(X, popup, picture)) << "the typed duration is not painted";
        EXPECT_TRUE(SaveWindow(X, popup, "08-duration-popup"));
        picture = PictureOf(X, main);
        ClickOk(popup);
        ASSERT_TRUE(WaitFor([&] { return FindWindow(X, "Duration").Window == 0; }, 5000))
            << "the popup stays";
        EXPECT_TRUE(WaitUntilPainted(X, main, picture)) << "the window did not paint where the popup was";
        EXPECT_TRUE(SaveWindow(X, main, "09-action-set"));

        // Start: the overlay shows after the minute's wait, top left (25 from both edges, 251 wide).
        const std::vector<unsigned long> before = ShownWindows();
        // The three control buttons only: the session's clock beside them changes every second, so
        // the whole window never stays still while the session runs.
        const TPlace controls{main.Window, main.X + PageLeft, main.Y + ControlButtonsY - 20, 3 * 68, 40};
        picture = PictureOf(X, controls);
        ASSERT_TRUE(X.Click(main.X + ControlButtonX(0), main.Y + ControlButtonsY));
        EXPECT_TRUE(WaitUntilPainted(X, controls, picture)) << "the running session is not painted";
        EXPECT_TRUE(SaveWindow(X, main, "10-session-running"));
        TPlace overlay;
        int overlayInputShape = -1;
        std::string overlayDescription;
        ASSERT_TRUE(WaitFor(
            [&] {
                for (const unsigned long window : ShownWindows())
                    if (std::find(before.begin(), before.end(), window) == before.end() &&
                        window != main.Window) {
                        XWindowAttributes attributes{};
                        Window child = 0;
                        {
                            const TXErrorTrap trap(X.Connection());
                            // xdotool lists child windows too, such as the 1-pixel input-only
                            // window inside every top-level that GDK gives the keyboard focus to.
                            if (X.TopLevelOf(window) != window ||
                                !XGetWindowAttributes(X.Connection(), window, &attributes) ||
                                attributes.map_state != IsViewable ||
                                !XTranslateCoordinates(X.Connection(), window,
                                                       DefaultRootWindow(X.Connection()), 0, 0, &overlay.X,
                                                       &overlay.Y, &child) ||
                                trap.Failed())
                                continue;
                        }
                        overlay.Window = window;
                        overlay.Width = attributes.width;
                        overlay.Height = attributes.height;
                        // Read at once: the overlay goes after its two seconds, sooner than a loaded
                        // machine may come back to it.
                        overlayInputShape = InputShapeRectangles(X, window);
                        overlayDescription = DescribeWindow(X, window);
                        return true;
                    }
                return !program.Running();
            },
            90000))
            << "no overlay within 90 seconds";
        ASSERT_NE(overlay.Window, 0u) << "the program ended with " << program.WaitForExit(0);
        // Only for the picture: the overlay may go (after its two seconds) before it is looked at.
        WaitUntilPainted(X, overlay, {}, 2000);
        EXPECT_TRUE(SaveScreen(X, 0, 0, ScreenWidth, ScreenHeight, "11-overlay-screen"));
        EXPECT_EQ(overlay.X, 25) << overlayDescription;
        EXPECT_EQ(overlay.Y, 25);
        EXPECT_EQ(overlay.Width, 251);
        EXPECT_GT(overlay.Height, 0);
        EXPECT_EQ(overlayInputShape, 0) << "the overlay takes clicks";

        // Stop: the overlay goes with the session.
        ASSERT_TRUE(X.Click(main.X + ControlButtonX(2), main.Y + ControlButtonsY));
        EXPECT_TRUE(WaitFor([&] { return !X.WindowViewable(overlay.Window); }, 5000)) << "the overlay stays";
        // (The session of one timer may have ended by itself already: the picture need not change.)
        EXPECT_TRUE(WaitUntilPainted(X, main)) << "the stopped session is not painted";
        EXPECT_TRUE(SaveWindow(X, main, "12-session-stopped"));

        for (int page = 2; page <= 4; ++page)
            ShowPage(main, page, PageNames[page - 1] + "-light");
        ShowPage(main, 1, "home-light");

        CloseMain(program, main, false);
    }

    const std::string actions = ReadFile(Data / "Database" / "actions.json");
    // The action was saved on close: a Timer (2) of a 60 second wait, shown for 2 seconds, with an
    // asset.
    for (const char* field : {"\"k\":2", "\"tw\":60", "\"d\":2", "\"a\":\""})
        EXPECT_NE(actions.find(field), std::string::npos) << field << " in " << actions;
    EXPECT_EQ(actions.find("\"a\":\"\""), std::string::npos) << "no asset in " << actions;

    // Dark, second start: no licence, the action is there again.
    WriteTheme(Data / "settings.ini", 1);
    {
        TProgram program((ShotFolder / "second-start.log").string());
        ASSERT_TRUE(program.Started());
        main = WaitForMain();
        ASSERT_NE(main.Window, 0u) << "no main window on the second start";
        EXPECT_EQ(FindWindow(X, "End-User License Agreement").Window, 0u);
        EXPECT_TRUE(SaveWindow(X, main, "13-second-start-dark"));
        for (int page = 2; page <= 4; ++page)
            ShowPage(main, page, PageNames[page - 1] + "-dark");
        ShowPage(main, 1, "home-dark");
        CloseMain(program, main, true);
    }
    EXPECT_EQ(ReadFile(Data / "Database" / "actions.json"), actions);
}

} // namespace
