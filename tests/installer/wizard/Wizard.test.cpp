// VarnelSetup's wizard on a real X server (Xvfb) with a real window manager (openbox), through the
// GTK backend, in the sandbox of the installer tests: every page reached by real clicks (xdotool),
// an installation made through it, and a screenshot of each page left in the build folder
// (screenshots/installer, light and dark). Skipped when Xvfb or openbox cannot start.

#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.RadioButton.h"
#include "design/core/Lumo.ThemeManager.h"
#include "installer/MainUnit.h"
#include "installer/Package_u.h"
#include "installer/shared/Tarn.Instances.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Gtk.h"
#include "tests/installer/setup/InstallFixture.h"
#include "tests/support/FormOnScreen.h"
#include "tests/support/XServer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

extern char** environ;

using namespace VarnelSetup;
using testing_support::TXServer;
namespace fs = std::filesystem;

namespace {

constexpr int ScreenWidth = 1024, ScreenHeight = 640;

// One X server for the suite (see TSuiteXServer).
class WizardOnX : public InstallFixture {
protected:
    static void SetUpTestSuite() { X.Start(ScreenWidth, ScreenHeight); }
    static void TearDownTestSuite() { X.Stop(); }

    void SetUp() override {
        InstallFixture::SetUp();
        SavedRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        fs::create_directories(Dir / "run");
        setenv("XDG_RUNTIME_DIR", (Dir / "run").c_str(), 1);
        fs::create_directories(SCREENSHOT_DIR);
        if (!X.Ready())
            GTEST_SKIP() << X.Why();
    }
    void TearDown() override {
        Tarn::ReleaseInstanceGuard();
        rtl::SetCommandLine(std::vector<std::string>{});
        setenv("XDG_RUNTIME_DIR", SavedRuntime.c_str(), 1);
        InstallFixture::TearDown();
    }

    // The start-up with these arguments, then the wizard, shown as the main window.
    void Open(std::vector<std::string> args, Lumo::FXDarkSetting theme) {
        rtl::SetCommandLine(std::move(args));
        Lumo::InitializeThemeManager();
        Lumo::GlobalThemeManager->SetDarkThemeMode(theme);
        InitializeMainUnit();
        StartInstaller();
        Window = vcl::Application->CreateForm<TInstaller>();
        Window->Show();
    }
    void Close() {
        FinalizeMainUnit();
        Lumo::FinalizeThemeManager();
    }

    // Waits until the page is shown and the screen shows it painted.
    bool OnPage(int page) {
        return rtl::MainLoop::RunUntil(
                   [&] {
                       return Window->CurrentPage() == page && !Window->Animating() &&
                              X->WindowViewable(
                                  Window->NativeWindow() ? Window->NativeWindow()->NativeHandle() : 0);
                   },
                   10000) &&
               testing_support::WaitUntilScreenShows(*Window);
    }
    void ClickOn(vcl::TControl* control) {
        const vcl::TPoint at =
            control->ClientToScreen(vcl::TPoint{control->Width() / 2, control->Height() / 2});
        X->Click(at.X, at.Y);
    }
    // The window's area of the screen as a PNG in the screenshot folder.
    void Shoot(const std::string& name) {
        if (cairo_surface_t* shot = vcl::backend::CurrentBackend().CaptureScreen(Window->BoundsRect())) {
            cairo_surface_write_to_png(shot, (std::string(SCREENSHOT_DIR) + "/" + name + ".png").c_str());
            cairo_surface_destroy(shot);
        }
    }

    static inline testing_support::TSuiteXServer X;
    TInstaller* Window = nullptr;
    std::string SavedRuntime;
};

} // namespace

TEST_F(WizardOnX, EveryPageByRealClicksAndAnInstallation) {
    // Program starts go nowhere: the finish action is not what this test is about.
    auto app = vcl::Make<vcl::TApplication>();

    // The package's program running from the install folder, for the processes page.
    const std::string folder = DataHome() + "/Brightvane/Quellora";
    const pid_t running = StartProgramIn(folder);
    ASSERT_GT(running, 0);

    Open({}, Lumo::FXDarkSetting::ForceLight);
    ASSERT_TRUE(OnPage(1));
    Shoot("light-1-scope");
    ClickOn(Window->InstallType_ThisUser);
    ClickOn(Window->Navigation_Next);
    ASSERT_TRUE(OnPage(2));
    EXPECT_EQ(InstallOptions.InstallPick, TInstallPick::User);
    Shoot("light-2-welcome");

    // The package information, over the window; closed from a timer while it runs modally.
    auto* closer = vcl::Create<vcl::TTimer>(app.get());
    closer->SetInterval(800);
    bool sawInfo = false;
    unsigned long infoWindow = 0;
    closer->SetOnTimer([&](vcl::TObject*) {
        for (int i = 0; i < vcl::Screen->FormCount(); ++i)
            if (auto* info = dynamic_cast<TPackageInfo*>(vcl::Screen->Forms(i)); info && info->Visible()) {
                sawInfo = true;
                infoWindow = info->NativeWindow() ? info->NativeWindow()->NativeHandle() : 0;
                if (cairo_surface_t* shot =
                        vcl::backend::CurrentBackend().CaptureScreen(info->BoundsRect())) {
                    cairo_surface_write_to_png(shot,
                                               (std::string(SCREENSHOT_DIR) + "/light-info.png").c_str());
                    cairo_surface_destroy(shot);
                }
                ClickOn(info->Navigation_Close);
                closer->SetEnabled(false);
            }
    });
    ClickOn(Window->Navigation_Info);
    ASSERT_TRUE(rtl::MainLoop::RunUntil([&] { return sawInfo && !closer->Enabled(); }, 10000));
    // Gone from the screen, so that the next click reaches the wizard below it.
    ASSERT_TRUE(rtl::MainLoop::RunUntil([&] { return !X->WindowViewable(infoWindow); }, 10000));
    EXPECT_EQ(Window->CurrentPage(), 2);

    ClickOn(Window->Navigation_Next);
    ASSERT_TRUE(OnPage(3));
    Shoot("light-3-processes");
    ClickOn(Window->Navigation_Terminate);
    int status = 0;
    EXPECT_TRUE(
        rtl::MainLoop::RunUntil([&] { return waitpid(running, &status, WNOHANG) == running; }, 10000));
    EXPECT_TRUE(WIFSIGNALED(status));
    fs::remove_all(folder); // the folder is installed into empty
    ClickOn(Window->Navigation_Next);
    ASSERT_TRUE(OnPage(4));
    Shoot("light-4-licence");
    ClickOn(Window->License_Agree);
    ASSERT_TRUE(rtl::MainLoop::RunUntil([&] { return Window->License_Agree->Checked(); }, 10000));
    ClickOn(Window->Navigation_Next);
    ASSERT_TRUE(OnPage(5));
    Shoot("light-5-settings");
    ClickOn(Window->Navigation_Next);
    ASSERT_TRUE(OnPage(6));
    Shoot("light-6-ready");
    ClickOn(Window->Navigation_Next);
    // The installation may end before the page's animation does (a loaded machine): page 7 is seen
    // when it is reached, and pictured while it still shows.
    ASSERT_TRUE(rtl::MainLoop::RunUntil([&] { return Window->CurrentPage() >= 7; }, 10000));
    rtl::MainLoop::RunUntil([&] { return Window->StepCounter() >= 3; }, 5000);
    if (Window->CurrentPage() == 7)
        Shoot("light-7-installing");
    ASSERT_TRUE(rtl::MainLoop::RunUntil([&] { return Window->CurrentPage() == 8; }, 15000));
    ASSERT_TRUE(OnPage(8));
    Shoot("light-8-success");
    EXPECT_TRUE(InstallSuccess);
    // The installation went into the folder the program ran from.
    EXPECT_TRUE(fs::exists(folder + "/Quellora.exe"));
    EXPECT_TRUE(fs::exists(folder + "/Uninstall.exe"));
    EXPECT_TRUE(fs::exists(UserPrograms() + "/Quellora.desktop"));
    EXPECT_TRUE(fs::exists(Home + "/Desktop/Quellora.desktop"));
    EXPECT_TRUE(RecordExists(winapi::HKEY_CURRENT_USER));

    // Close ends the run: the window goes, the exit code is 0.
    ClickOn(Window->Navigation_Next);
    ASSERT_TRUE(rtl::MainLoop::RunUntil([&] { return !Window->Visible(); }, 5000));
    EXPECT_EQ(InstallExitCode(), 0);
    Close();
}

// The pages in the dark theme and in Japanese, and the error page, reached directly.
TEST_F(WizardOnX, PagesInTheDarkTheme) {
    auto app = vcl::Make<vcl::TApplication>();
    Open({"-language", "ja"}, Lumo::FXDarkSetting::ForceDark);
    ASSERT_TRUE(OnPage(1));
    Shoot("dark-ja-1-scope");
    // The scope, so that the settings page has its folder.
    ClickOn(Window->InstallType_ThisUser);
    ClickOn(Window->Navigation_Next);
    ASSERT_TRUE(OnPage(2));
    const std::pair<int, const char*> pages[] = {{2, "welcome"},  {3, "processes"}, {4, "licence"},
                                                 {5, "settings"}, {6, "ready"},     {9, "error"}};
    for (const auto& [page, name] : pages) {
        Window->GoToPage(page);
        ASSERT_TRUE(OnPage(page)) << name;
        Shoot("dark-ja-" + std::to_string(page) + "-" + name);
    }
    Window->Hide();
    Close();
}
