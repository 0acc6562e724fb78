// The session page with a few actions in a host form on a private X server (Xvfb with openbox),
// in the light and the dark theme, with the program's English texts. Each look is written as a
// PNG into the build folder for a person to check. Skipped when Xvfb or openbox cannot start.

#include "app/ActionExecutor.h"
#include "app/AssetRecords.h"
#include "app/SessionModel.h"
#include "app/SessionPage.h"
#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.Lists.Linear.h"
#include "design/core/Lumo.Forms.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/backend/WindowBackend.h"
#include "tests/platform/win/RegistryFixture.h"
#include "tests/support/FormOnScreen.h"
#include "tests/support/XServer.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Quellora;

namespace {

class THost : public Lumo::FXForm {
public:
    explicit THost(vcl::TComponent* AOwner) : Lumo::FXForm(AOwner) {
        vcl::ReadComponent(this, [this] {
            SetName("Host");
            SetText("Quellora");
            SetPosition(vcl::poDesigned);
            SetBounds(40, 20, 834, 760);
            Pg_Home = vcl::Create<Lumo::FXLayout>(this);
            Pg_Home->SetName("Pg_Home");
            Pg_Home->SetParent(this);
            Pg_Home->SetAlign(vcl::alClient);
        });
    }
    Lumo::FXLayout* Pg_Home = nullptr;
};

class SessionPageOnX : public RegistryFixture {};

} // namespace

TEST_F(SessionPageOnX, LightAndDarkScreenshots) {
    testing_support::TXServer x;
    std::string why;
    if (!x.Start(920, 820, why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(x.UseGtk()) << "GTK cannot open " << x.DisplayName();
    Tarn::InitLanguageManager(
        Tarn::ISO_en, Tarn::ISO_en,
        std::make_unique<Tarn::TLanguageManagerDirectoryReader>(QUELLORA_LOCALIZATIONS_DIR));
    {
        auto app = vcl::Make<vcl::TApplication>();
        Lumo::InitializeThemeManager();
        AssetLibrary = {
            {"11111111111111111111111111111111", "/a/Drink Water.png", "Drink Water.png", TAssetKind::Image},
            {"22222222222222222222222222222222", "/a/Bell.mp3", "Bell.mp3", TAssetKind::Audio}};
        TActionData a, b, c;
        a.Kind = TActionKind::Interval;
        a.TWaitDuration = 1800;
        a.AssetId = AssetLibrary[0].Id;
        a.Duration = 10;
        b.Kind = TActionKind::Random;
        b.AssetId = AssetLibrary[1].Id;
        c.Kind = TActionKind::None;
        c.AssetId = "gone";
        SessionActions = {a, b, c};

        auto* host = vcl::Create<THost>(app.get());
        auto* page = vcl::Create<TSessionPage>(host, host->Pg_Home);
        Tarn::LangApplyToComponent(host, true);
        page->Startup();
        host->Show();
        for (const bool dark : {false, true}) {
            Lumo::GlobalThemeManager->SetDarkThemeMode(dark ? Lumo::FXDarkSetting::ForceDark
                                                            : Lumo::FXDarkSetting::ForceLight);
            page->ThemeChanged();
            ASSERT_TRUE(testing_support::WaitUntilScreenShows(*host)) << "dark " << dark;
            cairo_surface_t* shot = vcl::backend::CurrentBackend().CaptureScreen(host->BoundsRect());
            ASSERT_NE(shot, nullptr);
            const std::string file =
                std::string(SCREENSHOT_DIR) + (dark ? "/session-page-dark.png" : "/session-page-light.png");
            EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
            cairo_surface_destroy(shot);
        }
        // The three popups below the first row, in the dark theme.
        const auto shoot = [&](const char* name, const std::function<void()>& open) {
            page->FXLinearControlList2->SetItemIndex(0);
            open();
            ASSERT_EQ(page->OpenPopups().size(), 1u) << name;
            TSessionPopup* popup = page->OpenPopups().front();
            // On the screen, and the window manager done with its showing (the focus it moves).
            ASSERT_TRUE(testing_support::WaitUntilScreenShows(*popup)) << name;
            ASSERT_TRUE(testing_support::SyncWithWindowManager(x)) << name;
            ASSERT_EQ(page->OpenPopups().size(), 1u) << name << " closed while shown";
            cairo_surface_t* shot = vcl::backend::CurrentBackend().CaptureScreen(popup->BoundsRect());
            ASSERT_NE(shot, nullptr);
            const std::string file = std::string(SCREENSHOT_DIR) + "/session-popup-" + name + ".png";
            EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
            cairo_surface_destroy(shot);
            popup->Close();
            // The next popup opens once the page's window has the focus back: on a loaded machine
            // the window manager may give it back late, which takes the focus from that popup.
            rtl::MainLoop::RunUntil([&] { return page->OpenPopups().empty() && host->Active(); }, 10000);
        };
        shoot("kind", [&] { page->FXLayout29Click(nullptr); });
        shoot("asset", [&] { page->FXLayout30Click(nullptr); });
        shoot("duration", [&] { page->FXLayout31Click(nullptr); });

        // A running and then a paused session (the workers wait for half an hour).
        const auto shootPage = [&](const char* name) {
            ASSERT_TRUE(testing_support::WaitUntilScreenShows(*host)) << name;
            cairo_surface_t* shot = vcl::backend::CurrentBackend().CaptureScreen(host->BoundsRect());
            ASSERT_NE(shot, nullptr);
            const std::string file = std::string(SCREENSHOT_DIR) + "/session-page-" + name + ".png";
            EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
            cairo_surface_destroy(shot);
        };
        // The pause button as the screen shows it.
        const auto pauseButton = [&] {
            const vcl::TPoint origin = page->FXButton5->ClientToScreen({0, 0});
            cairo_surface_t* shot = vcl::backend::CurrentBackend().CaptureScreen(
                vcl::Bounds(origin.X, origin.Y, page->FXButton5->Width(), page->FXButton5->Height()));
            std::vector<uint32_t> pixels;
            if (!shot)
                return pixels;
            cairo_surface_flush(shot);
            const int stride = cairo_image_surface_get_stride(shot);
            for (int y = 0; y < cairo_image_surface_get_height(shot); ++y)
                for (int x = 0; x < cairo_image_surface_get_width(shot); ++x)
                    pixels.push_back(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(shot) +
                                                                       y * stride)[x]);
            cairo_surface_destroy(shot);
            return pixels;
        };
        page->FXButton4Click(nullptr);
        EXPECT_TRUE(IsSessionRunning());
        shootPage("running");
        const std::vector<uint32_t> pauseGlyph = pauseButton();
        page->FXButton5->SetChecked(true);
        page->FXButton5Click(nullptr);
        EXPECT_TRUE(IsSessionPaused());
        ASSERT_TRUE(rtl::MainLoop::RunUntil([&] { return !page->FXButton5->Animating(); }, 10000));
        ASSERT_TRUE(testing_support::WaitUntilScreenShows(*host));
        const std::vector<uint32_t> resumeGlyph = pauseButton();
        EXPECT_NE(resumeGlyph, pauseGlyph) << "the pause button shows no other state while paused";
        // The resume state stays (longer than a button's state shows by default, a second): the
        // player sees how to go on. An absence, so it is looked at after a while.
        rtl::MainLoop::RunUntil([] { return false; }, 1500);
        shootPage("paused");
        EXPECT_TRUE(page->FXButton5->StateEnabled());
        EXPECT_EQ(pauseButton(), resumeGlyph) << "the pause button went back to its pause glyph";

        page->Shutdown();
        vcl::Free(host);
        SessionActions.clear();
        AssetLibrary.clear();
        Lumo::FinalizeThemeManager();
    }
    Tarn::FreeLanguageManager();
    vcl::backend::SetBackend(nullptr);
}
