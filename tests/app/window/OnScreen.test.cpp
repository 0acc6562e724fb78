// The main window and the licence dialog as a user sees them: GTK on a private X server (Xvfb) with
// openbox. The licence dialog, the pages, both themes and both languages are saved as PNG pictures in the
// folder "screenshots" beside the test program, to be looked at. Skipped when Xvfb or openbox cannot start.

#include "app/EndUserLicenseUI.h"
#include "app/MainUI.h"
#include "app/SessionModel.h"
#include "app/SessionPage.h"
#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.PopupMenu.h"
#include "design/controls/Lumo.Selector.h"
#include "design/core/Lumo.AppManager.h"
#include "design/core/Lumo.Files.h"
#include "design/core/Lumo.Instances.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/MainLoop.h"
#include "platform/rtl/Params.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Gtk.h"
#include "tests/platform/win/RegistryFixture.h"
#include "tests/support/XServer.h"
#include "utility/Tarn.IniSettings.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"

#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

using namespace Quellora;
using testing_support::TXServer;

namespace {

constexpr int ScreenWidth = 1280, ScreenHeight = 900;

void Wait(int ms) {
    rtl::MainLoop::RunUntil([] { return false; }, ms);
}

std::string ShotFolder() {
    const std::string folder = rtl::ExtractFilePath(rtl::ParamStr(0)) + "screenshots/";
    rtl::ForceDirectories(folder);
    return folder;
}

// Saves the form's window as it is on the screen; false when nothing could be captured.
bool SaveShot(const vcl::TCustomForm& form, const std::string& name) {
    const vcl::TRect bounds = form.BoundsRect();
    cairo_surface_t* shot = vcl::backend::CurrentBackend().CaptureScreen(bounds);
    if (!shot)
        return false;
    const bool saved =
        cairo_surface_write_to_png(shot, (ShotFolder() + name).c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(shot);
    return saved;
}

class MainWindowOnX : public RegistryFixture {};

} // namespace

TEST_F(MainWindowOnX, TheLicenceDialogAndThePagesInBothThemesAndLanguages) {
    TXServer x;
    std::string why;
    if (!x.Start(ScreenWidth, ScreenHeight, why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(x.UseGtk()) << "GTK cannot open " << x.DisplayName();
    EndProcess = [](int code) { ADD_FAILURE() << "the process would end with " << code; };
    {
        auto app = vcl::Make<vcl::TApplication>();
        Lumo::InitializeThemeManager();
        Lumo::GlobalThemeManager->SetDarkThemeMode(Lumo::FXDarkSetting::ForceLight);

        // English first, then German (the language takes effect at the next start, here the next
        // window), each from a licence not yet accepted.
        for (const auto& [language, suffix] : {std::pair{Tarn::ISO_en, ""}, std::pair{Tarn::ISO_de, "-de"}}) {
            Lumo::GlobalThemeManager->SetDarkThemeMode(Lumo::FXDarkSetting::ForceLight);
            // Each window gets its own application manager, as a new process would.
            Lumo::FinalizeAppManager();
            Lumo::FinalizeInstances();
            Lumo::InitializeAppManager();
            const std::string settings = rtl::IncludeTrailingPathDelimiter(Lumo::ExpandPath("%APPDATA%")) +
                                         "Brightvane/Quellora/settings.ini";
            rtl::ForceDirectories(rtl::ExtractFilePath(settings));
            rtl::DeleteFile(settings);
            Tarn::TSettingsManager(settings).Put<int>("Language", "Language", language);

            // The licence dialog runs modally inside the start-up: look at it, then agree.
            struct TLook {
                std::string Name;
                bool Saved = false;
            } look{std::string("licence") + suffix};
            const auto agree = +[](gpointer data) -> gboolean {
                if (vcl::ModalForms().empty())
                    return G_SOURCE_CONTINUE;
                auto* dialog = dynamic_cast<TEndUserLicense*>(vcl::ModalForms().back());
                if (!dialog || !dialog->Visible())
                    return G_SOURCE_CONTINUE;
                Wait(800);
                auto* l = static_cast<TLook*>(data);
                l->Saved = SaveShot(*dialog, l->Name + ".png");
                dialog->FXButton1->Click();
                return G_SOURCE_REMOVE;
            };
            g_timeout_add(300, agree, &look);
            auto* main = app->CreateForm<TMain>();
            EXPECT_TRUE(look.Saved) << look.Name;
            ASSERT_TRUE(SettingsFile->Get<bool>("Eula accepted", "General", false));

            main->Show();
            // A new action on the home page: its row asks for a kind and an asset.
            main->SessionPage->FXButton17Click(main->SessionPage->FXButton17);
            Wait(1500);
            // The settings page's language menu, opened by a click on its button, closed by a click
            // beside it.
            main->SetPage(3);
            Wait(300);
            const vcl::TPoint button = main->FXButton11->ClientToScreen({40, 17});
            x.Click(button.X, button.Y);
            Wait(800);
            EXPECT_TRUE(main->PickLanguage->IsOpen());
            EXPECT_TRUE(SaveShot(*main, std::string("main-language-menu") + suffix + ".png"));
            x.Click(button.X + 500, button.Y + 300);
            Wait(500);
            // The themes as the player picks them: light, then dark, on the theme selector.
            for (const auto& [item, theme] : {std::pair{1, "light"}, std::pair{2, "dark"}}) {
                main->FXSelector2->SetSelectedItem(item);
                main->FXSelector2->OnChange(main->FXSelector2);
                Wait(600);
                for (const auto& [page, name] :
                     {std::pair{1, "home"}, std::pair{3, "settings"}, std::pair{4, "help"}}) {
                    main->SetPage(static_cast<uint8_t>(page));
                    Wait(600);
                    const std::string shot = std::string("main-") + name + "-" + theme + suffix + ".png";
                    EXPECT_TRUE(SaveShot(*main, shot)) << shot;
                }
            }
            vcl::Free(main);
            SessionActions.clear();
        }
        Lumo::FinalizeThemeManager();
    }
    Lumo::FinalizeAppManager();
    Lumo::FinalizeInstances();
    Tarn::FreeLanguageManager();
    TQuelloraProgram::MakeFresh();
    x.Stop();
}
