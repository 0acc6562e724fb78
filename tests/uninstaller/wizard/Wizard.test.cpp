// Uninstall's wizard on a real X server (Xvfb) with a real window manager (openbox), through the
// GTK backend: an installation made by VarnelSetup's steps in the sandbox is removed by real clicks
// (xdotool), with a screenshot of each page in the build folder (screenshots/uninstaller). Skipped
// when Xvfb or openbox cannot start.

#include "design/controls/Lumo.Button.h"
#include "design/core/Lumo.ThemeManager.h"
#include "installer/shared/Lumo.Checkbox.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Gtk.h"
#include "tests/support/FormOnScreen.h"
#include "tests/support/XServer.h"
#include "tests/uninstaller/UninstallFixture.h"

#include <cairo.h>
#include <gtest/gtest.h>

using namespace Uninstall;
using testing_support::TXServer;
namespace fs = std::filesystem;

namespace {

constexpr int ScreenWidth = 1024, ScreenHeight = 640;

class UninstallWizardOnX : public UninstallFixture {
protected:
    // Waits until the page is shown and the screen shows it painted.
    bool OnPage(int page) {
        return rtl::MainLoop::RunUntil(
                   [&] {
                       return Window->CurrentPage() == page && !Window->Animating() &&
                              X.WindowViewable(Window->NativeWindow() ? Window->NativeWindow()->NativeHandle()
                                                                      : 0);
                   },
                   10000) &&
               testing_support::WaitUntilScreenShows(*Window);
    }
    void ClickOn(vcl::TControl* control) {
        const vcl::TPoint at =
            control->ClientToScreen(vcl::TPoint{control->Width() / 2, control->Height() / 2});
        X.Click(at.X, at.Y);
    }
    void Shoot(const std::string& name) {
        fs::create_directories(SCREENSHOT_DIR);
        if (cairo_surface_t* shot = vcl::backend::CurrentBackend().CaptureScreen(Window->BoundsRect())) {
            cairo_surface_write_to_png(shot, (std::string(SCREENSHOT_DIR) + "/" + name + ".png").c_str());
            cairo_surface_destroy(shot);
        }
    }

    TXServer X;
    TUninstaller* Window = nullptr;
};

} // namespace

TEST_F(UninstallWizardOnX, AnInstallationIsRemovedByRealClicks) {
    std::string why;
    if (!X.Start(ScreenWidth, ScreenHeight, why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(X.UseGtk()) << "GTK cannot open " << X.DisplayName();
    Install(true);
    ASSERT_TRUE(IsInstalled(true));
    {
        auto app = vcl::Make<vcl::TApplication>();
        Lumo::InitializeThemeManager();
        Lumo::GlobalThemeManager->SetDarkThemeMode(Lumo::FXDarkSetting::ForceLight);
        rtl::SetCommandLine(std::vector<std::string>{});
        ResetUninstall();
        InitializeMainUnit();
        StartUninstaller();
        Window = vcl::Application->CreateForm<TUninstaller>();
        Window->Show();
        ASSERT_TRUE(OnPage(1));
        Shoot("light-1-welcome");
        // Keep the program's data: the box unticked by a click.
        ClickOn(Window->Option_RemoveProgramData);
        ASSERT_TRUE(
            rtl::MainLoop::RunUntil([&] { return !Window->Option_RemoveProgramData->Checked(); }, 3000));
        ClickOn(Window->Navigation_Next);
        // The removal may end before the page's animation does (a loaded machine): page 3 is seen
        // when it is reached, and pictured while it still shows.
        ASSERT_TRUE(rtl::MainLoop::RunUntil([&] { return Window->CurrentPage() >= 3; }, 10000));
        if (Window->CurrentPage() == 3)
            Shoot("light-3-removing");
        ASSERT_TRUE(rtl::MainLoop::RunUntil([&] { return Window->CurrentPage() == 4; }, 15000));
        ASSERT_TRUE(OnPage(4));
        Shoot("light-4-success");
        EXPECT_TRUE(IsRemoved());
        EXPECT_TRUE(fs::exists(DataFolder() + "/settings.ini"));
        ClickOn(Window->Navigation_Next);
        ASSERT_TRUE(rtl::MainLoop::RunUntil([&] { return !Window->Visible(); }, 5000));
        EXPECT_EQ(UninstallExitCode(), 0);
        FinalizeMainUnit();
        Lumo::FinalizeThemeManager();
    }
}
