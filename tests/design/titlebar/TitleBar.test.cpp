// A themed main window on a real X server (Xvfb) with a real window manager (openbox), through the
// GTK backend: the window has no frame of the window manager, dragging its own title bar moves it
// and a double click on it maximises it. Skipped when Xvfb or openbox cannot start.
// With $QUELLORA_SCREENSHOT_DIR set, the title bar is saved there as titlebar-light.png and
// titlebar-dark.png.

#include "design/core/Lumo.Forms.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Gtk.h"
#include "tests/platform/win/RegistryFixture.h"
#include "tests/support/FormOnScreen.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cairo.h>

#include <cstdlib>
#include <string>

using namespace Lumo;
using testing_support::TXServer;
using vcl::TRect;

namespace {

constexpr int ScreenWidth = 1280, ScreenHeight = 720;

unsigned long XidOf(const vcl::TCustomForm& form) {
    return form.NativeWindow() ? form.NativeWindow()->NativeHandle() : 0;
}

// The window's client area on the screen, as the X server has it.
TRect ServerBounds(const TXServer& x, unsigned long window) {
    Display* d = x.Connection();
    XWindowAttributes a{};
    if (!window || !XGetWindowAttributes(d, window, &a))
        return {};
    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &left, &top, &child);
    return vcl::Bounds(left, top, a.width, a.height);
}

// _NET_FRAME_EXTENTS (left, right, top, bottom) that the window manager set, or -1s without one.
std::vector<long> FrameExtents(const TXServer& x, unsigned long window) {
    Display* d = x.Connection();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> result{-1, -1, -1, -1};
    if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        data && count == 4 && format == 32) {
        const long* values = reinterpret_cast<const long*>(data);
        result.assign(values, values + 4);
    }
    if (data)
        XFree(data);
    return result;
}

void SaveTitleBar(const vcl::TCustomForm& form, const std::string& name) {
    const char* dir = std::getenv("QUELLORA_SCREENSHOT_DIR");
    if (!dir || !*dir)
        return;
    // The bar with a little of the desktop around it.
    const TRect area = vcl::Bounds(form.Left() - 10, form.Top() - 10, form.Width() + 20, 60);
    if (cairo_surface_t* shot = vcl::backend::CurrentBackend().CaptureScreen(area)) {
        cairo_surface_write_to_png(shot, (std::string(dir) + "/" + name).c_str());
        cairo_surface_destroy(shot);
    }
}

class TitleBarOnX : public RegistryFixture {};

TEST_F(TitleBarOnX, OwnTitleBarMovesAndMaximisesTheWindow) {
    TXServer x;
    std::string why;
    if (!x.Start(ScreenWidth, ScreenHeight, why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(x.UseGtk()) << "GTK cannot open " << x.DisplayName();
    {
        auto app = vcl::Make<vcl::TApplication>();
        InitializeThemeManager();
        GlobalThemeManager->SetDarkThemeMode(FXDarkSetting::ForceLight);

        auto* form = vcl::Create<FXForm>(app.get());
        form->SetPosition(vcl::poDesigned);
        form->SetCaption("Quellora");
        form->SetBounds(200, 150, 640, 400);
        form->Show();
        const TRect shown = vcl::Bounds(200, 150, 640, 400);
        ASSERT_TRUE(rtl::MainLoop::RunUntil(
            [&] { return x.WindowViewable(XidOf(*form)) && ServerBounds(x, XidOf(*form)) == shown; }, 10000))
            << "the window is not shown at its place";
        ASSERT_TRUE(testing_support::WaitUntilScreenShows(*form))
            << "the window's picture is not on the screen";
        ASSERT_TRUE(testing_support::SyncWithWindowManager(x)) << "the window manager did not answer";

        // No frame of the window manager: nothing around the client area.
        const unsigned long xid = XidOf(*form);
        const std::vector<long> extents = FrameExtents(x, xid);
        const TRect top = ServerBounds(x, x.TopLevelOf(xid));
        EXPECT_TRUE(extents == std::vector<long>(4, 0) || top == shown)
            << "frame " << extents[0] << " " << extents[1] << " " << extents[2] << " " << extents[3];
        // Our bar is on the screen in its colour.
        const TColor back = vcl::ColorToRGB(form->CustomTitleBar().BackgroundColor);
        const uint32_t want =
            (vcl::GetRValue(back) << 16) | (vcl::GetGValue(back) << 8) | vcl::GetBValue(back);
        EXPECT_TRUE(rtl::MainLoop::RunUntil([&] { return x.PixelAt(200 + 300, 150 + 3) == want; }, 3000));
        SaveTitleBar(*form, "titlebar-light.png");
        GlobalThemeManager->SetDarkThemeMode(FXDarkSetting::ForceDark);
        app->ProcessMessages();
        EXPECT_TRUE(testing_support::WaitUntilScreenShows(*form)) << "the dark picture is not on the screen";
        SaveTitleBar(*form, "titlebar-dark.png");

        // Dragging the caption moves the window: one step at a time, each handled by the program and
        // the window manager before the next.
        const int px = 200 + 300, py = 150 + 15;
        const auto step = [&](const std::vector<std::string>& input) {
            return x.XdoTool(input) && testing_support::SyncWithWindowManager(x);
        };
        ASSERT_TRUE(step({"mousemove", std::to_string(px), std::to_string(py)}));
        ASSERT_TRUE(step({"mousedown", "1"}));
        ASSERT_TRUE(step({"mousemove", std::to_string(px + 10), std::to_string(py + 5)}));
        ASSERT_TRUE(step({"mousemove", std::to_string(px + 60), std::to_string(py + 40)}));
        ASSERT_TRUE(step({"mousemove", std::to_string(px + 100), std::to_string(py + 80)}));
        ASSERT_TRUE(x.XdoTool({"mouseup", "1"}));
        const TRect moved = vcl::Bounds(300, 230, 640, 400);
        EXPECT_TRUE(rtl::MainLoop::RunUntil([&] { return ServerBounds(x, xid) == moved; }, 5000))
            << "at " << ServerBounds(x, xid).Left << "," << ServerBounds(x, xid).Top;
        EXPECT_TRUE(rtl::MainLoop::RunUntil([&] { return form->BoundsRect() == moved; }, 3000));

        // A double click on the caption maximises it to the work area, another restores it. Each lies
        // far across the bar from the presses before it (the drag's at 300, the other double click's),
        // so that none makes a double click with them.
        const TRect work = vcl::Screen->WorkAreaRect();
        ASSERT_TRUE(x.XdoTool({"mousemove", std::to_string(moved.Left + 150), std::to_string(moved.Top + 15),
                               "click", "--repeat", "2", "--delay", "80", "1"}));
        EXPECT_TRUE(rtl::MainLoop::RunUntil(
            [&] { return ServerBounds(x, xid) == work && form->WindowState() == vcl::wsMaximized; }, 5000))
            << "size " << ServerBounds(x, xid).Width() << "x" << ServerBounds(x, xid).Height();
        EXPECT_TRUE(rtl::MainLoop::RunUntil([&] { return form->BoundsRect() == work; }, 3000));
        ASSERT_TRUE(x.XdoTool({"mousemove", std::to_string(work.Left + 450), std::to_string(work.Top + 15),
                               "click", "--repeat", "2", "--delay", "80", "1"}));
        EXPECT_TRUE(rtl::MainLoop::RunUntil(
            [&] { return ServerBounds(x, xid) == moved && form->WindowState() == vcl::wsNormal; }, 5000));

        vcl::Free(form);
        FinalizeThemeManager();
    }
    // GTK keeps its connection to the end of the process; nothing reads it once the server is gone.
    vcl::backend::SetBackend(nullptr);
    x.Stop();
}

} // namespace
