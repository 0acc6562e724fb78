// Popups near the screen's corners on a real X server (Xvfb with a window manager), through the GTK
// backend: the tool tip of a control in the bottom right corner of the work area (a window manager's
// panel may take the screen's), a popup menu opened there, and the position hint of a slider in the
// top right corner lie wholly on the screen, as the X server has them. Skipped when Xvfb or the
// window manager cannot start.

#include "design/controls/Lumo.Hint.h"
#include "design/controls/Lumo.PopupMenu.h"
#include "design/controls/Lumo.Slider.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/HintController.h"
#include "platform/vcl/backend/Gtk.h"
#include "tests/design/hints/DarkToolTips.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None) would break its templates.
#include <X11/Xlib.h>

using testing_support::TXServer;

namespace {

constexpr int ScreenWidth = 1024, ScreenHeight = 768;

// Where a window lies on the screen, as the X server has it (empty when it has none).
vcl::TRect OnScreen(const TXServer& x, const vcl::TCustomForm& form) {
    if (!form.NativeWindow() || !x.WindowViewable(form.NativeWindow()->NativeHandle()))
        return {};
    const Window window = form.NativeWindow()->NativeHandle();
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x.Connection(), window, &attributes))
        return {};
    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates(x.Connection(), window, DefaultRootWindow(x.Connection()), 0, 0, &left, &top,
                          &child);
    return vcl::Bounds(left, top, attributes.width, attributes.height);
}

::testing::AssertionResult OnTheScreen(const vcl::TRect& r) {
    if (r.IsEmpty())
        return ::testing::AssertionFailure() << "not shown";
    if (r.Left >= 0 && r.Top >= 0 && r.Right <= ScreenWidth && r.Bottom <= ScreenHeight)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at " << r.Left << "," << r.Top << ".." << r.Right << "," << r.Bottom;
}

} // namespace

TEST(ScreenEdgesOnX, ToolTipsMenusAndHintsInTheScreensCornersStayOnIt) {
    TXServer x;
    std::string why;
    if (!x.Start(ScreenWidth, ScreenHeight, why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(x.UseGtk()) << "GTK cannot open " << x.DisplayName();
    const TDarkToolTips darkToolTips;
    {
        auto app = vcl::Make<vcl::TApplication>();
        Lumo::InitializeThemeManager();
        Lumo::InitializePopupMenu();
        const vcl::TRect work = vcl::Screen->WorkAreaRect();
        auto* form = vcl::Create<vcl::TForm>(app.get());
        form->SetPosition(vcl::poDesigned);
        form->SetBorderStyle(vcl::bsNone);
        form->SetBounds(work.Right - 300, work.Bottom - 200, 300, 200);
        auto* panel = vcl::Create<vcl::TPanel>(form);
        panel->SetParent(form);
        panel->SetAlign(vcl::alClient);
        panel->SetBevelOuter(vcl::bvNone);
        panel->SetHint("A tool tip with a long text that does not fit beside the corner");
        panel->SetShowHint(true);
        form->Show();
        ASSERT_TRUE(rtl::MainLoop::RunUntil([&] { return !OnScreen(x, *form).IsEmpty(); }, 10000))
            << "the form is not shown";

        // The pointer rests in the corner: below and right of it there is no room for the tool tip.
        ASSERT_TRUE(x.MoveMouse(work.Right - 3, work.Bottom - 3)) << "xdotool failed";
        auto shown = [&] { return app->HintController().ShownWindow(); };
        ASSERT_TRUE(rtl::MainLoop::RunUntil([&] { return shown() != nullptr; }, 5000)) << "no tool tip";
        vcl::THintWindow* tip = shown();
        ASSERT_TRUE(rtl::MainLoop::RunUntil([&] { return !OnScreen(x, *tip).IsEmpty(); }, 5000));
        EXPECT_TRUE(OnTheScreen(OnScreen(x, *tip))) << "the tool tip";
        app->HintController().CancelHint();

        auto* menu = vcl::Create<Lumo::FXPopupMenu>(form);
        menu->SetAnimationType(Lumo::FXAnimateSelection::Instant);
        for (const char* text : {"Open", "Rename", "Duplicate", "Export", "Properties", "Delete"})
            menu->Items()->AddNew()->SetText(text);
        menu->PopupAtPoint({work.Right - 3, work.Bottom - 3});
        ASSERT_NE(menu->Window(), nullptr);
        ASSERT_TRUE(rtl::MainLoop::RunUntil([&] { return !OnScreen(x, *menu->Window()).IsEmpty(); }, 5000))
            << "the menu is not shown";
        EXPECT_TRUE(OnTheScreen(OnScreen(x, *menu->Window()))) << "the popup menu";
        menu->CloseMenu(true);
        vcl::Free(form);

        // A slider in the top right corner, its thumb at the right end: the hint above the thumb
        // would leave the screen.
        auto* top = vcl::Create<vcl::TForm>(app.get());
        top->SetPosition(vcl::poDesigned);
        top->SetBorderStyle(vcl::bsNone);
        const vcl::TRect placed = vcl::Bounds(ScreenWidth - 260, 0, 260, 60);
        top->SetBounds(placed.Left, placed.Top, placed.Width(), placed.Height());
        auto* slider = vcl::Create<Lumo::FXSlider>(top);
        slider->SetBounds(0, 0, 260, 40);
        slider->SetParent(top);
        slider->SetPosition(100);
        top->Show();
        // A window manager may show it elsewhere for a moment (fluxbox: in the top left corner)
        // before it is moved back: the form keeps the place it was shown at meanwhile.
        bool strayed = false;
        ASSERT_TRUE(rtl::MainLoop::RunUntil(
            [&] {
                strayed = strayed || top->BoundsRect() != placed;
                return OnScreen(x, *top) == placed && top->BoundsRect() == placed;
            },
            10000))
            << "the slider's form is not where it was placed";
        EXPECT_FALSE(strayed) << "the form had another place for a moment";
        const vcl::TRect thumb = slider->IconRect();
        const vcl::TPoint centre =
            slider->ClientToScreen({(thumb.Left + thumb.Right) / 2, (thumb.Top + thumb.Bottom) / 2});
        ASSERT_TRUE(
            x.XdoTool({"mousemove", std::to_string(centre.X), std::to_string(centre.Y), "mousedown", "1"}));
        Lumo::FXHintPopup& hint = slider->HintPopup();
        ASSERT_TRUE(rtl::MainLoop::RunUntil(
            [&] { return hint.IsVisible() && !OnScreen(x, hint.Window()).IsEmpty(); }, 5000))
            << "no position hint";
        EXPECT_TRUE(OnTheScreen(OnScreen(x, hint.Window()))) << "the slider's hint";
        ASSERT_TRUE(x.XdoTool({"mouseup", "1"}));
        vcl::Free(top);
        Lumo::FinalizeThemeManager();
    }
    // GTK keeps its connection to the end of the process; nothing reads it once the server is gone.
    vcl::backend::SetBackend(nullptr);
    x.Stop();
}
