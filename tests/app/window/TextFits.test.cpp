// Every text of Quellora fits where it is drawn, in each of its languages, at the window's designed
// size and at its minimum size: the main window's four pages (a session of every kind of action,
// the asset editor for a picture and for a sound), the licence dialog, the three editing popups and
// the message boxes the player meets. Each look is saved as a PNG in "screenshots/textfits" beside
// the test program, to be looked at.

#include "tests/support/TextFits.h"
#include "app/AssetPage.h"
#include "app/AssetRecords.h"
#include "app/SessionPage.h"
#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.Lists.Linear.h"
#include "design/controls/Lumo.Selector.h"
#include "platform/rtl/Params.h"
#include "tests/app/window/MainWindowFixture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace Quellora;
using testing_support::Describe;
using testing_support::FindCutTexts;

namespace {

class TextFits : public MainWindowTest {
protected:
    static std::string ShotFolder() {
        const std::string folder = rtl::ExtractFilePath(rtl::ParamStr(0)) + "screenshots/textfits/";
        rtl::ForceDirectories(folder);
        return folder;
    }
    // Saves the form's picture and checks its texts; Look names both.
    void Look(vcl::TCustomForm& form, const std::string& look, bool countEllipsis = false) {
        cairo_surface_t* picture = form.BackingSurface();
        ASSERT_NE(picture, nullptr) << look;
        EXPECT_EQ(cairo_surface_write_to_png(picture, (ShotFolder() + look + ".png").c_str()),
                  CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(Describe(FindCutTexts(form, countEllipsis)), "") << look;
    }

    // A session of every kind of action, the pictures and sounds of the shipped assets.
    static void WriteSession() {
        WriteFile("Database/actions.json", R"([{"k":1,"ta":0.75,"tw":0,"d":75,"a":""},)"
                                           R"({"k":2,"ta":0,"tw":5400,"d":10,"a":""},)"
                                           R"({"k":3,"ta":0,"tw":1800,"d":3599,"a":""},)"
                                           R"({"k":4,"ta":0,"tw":0,"d":30,"a":""},)"
                                           R"({"k":0,"ta":0,"tw":0,"d":0,"a":"gone"}])");
    }
    static int AssetIndex(TAssetKind kind) {
        for (size_t i = 0; i < AssetLibrary.size(); ++i)
            if (AssetLibrary[i].Kind == kind)
                return int(i);
        return -1;
    }
};

} // namespace

TEST_F(TextFits, EveryWindowPageAndPopupInEachLanguageAtTheDesignedAndTheMinimumSize) {
    // The designed size is the first window's (later ones start where the last one was left).
    vcl::TRect designed;
    for (const auto& [language, code] : {std::pair{Tarn::ISO_en, "en"}, std::pair{Tarn::ISO_de, "de"}}) {
        SCOPED_TRACE(code);
        const std::string suffix = std::string("-") + code;
        // A fresh start in this language: the licence first.
        WriteFile("settings.ini", "[Language]\nLanguage=" + std::to_string(int(language)) + "\n");
        WriteSession();
        DuringLicence = [&](Quellora::TEndUserLicense& licence) { Look(licence, "licence" + suffix); };
        TMain* main = Start();
        ASSERT_TRUE(Ended.empty());
        ASSERT_EQ(LicenceDialogs(), 1);
        Dialogs.clear();
        ASSERT_GE(AssetIndex(TAssetKind::Image), 0) << "the shipped assets beside the test program";
        SessionActions[0].AssetId = AssetLibrary[size_t(AssetIndex(TAssetKind::Image))].Id;
        SessionActions[1].AssetId = AssetLibrary[size_t(AssetIndex(TAssetKind::Audio))].Id;
        main->SessionPage->FXLinearControlList2->Redraw();
        if (designed.IsEmpty())
            designed = main->BoundsRect();
        for (const auto& [size, width, height] :
             {std::tuple{"", designed.Width(), designed.Height()}, std::tuple{"-min", 800, 500}}) {
            main->SetBounds(designed.Left, designed.Top, width, height);
            App->ProcessMessages();
            const std::string look = suffix + size;
            main->SetPage(1);
            Look(*main, "home" + look);
            // The session list stays readable: its cells are not shortened either.
            EXPECT_EQ(Describe(FindCutTexts(*main->SessionPage->FXLayout7, true)), "") << "home" << look;

            main->SetPage(2);
            for (const auto& [kind, name] :
                 {std::pair{TAssetKind::Image, "picture"}, std::pair{TAssetKind::Audio, "sound"}}) {
                main->AssetPage->FXLinearControlList1->SetItemIndex(AssetIndex(kind));
                main->AssetPage->FXLinearControlList1ItemSelect(main->AssetPage->FXLinearControlList1);
                App->ProcessMessages();
                Look(*main, std::string("assets-") + name + look);
            }
            main->SetPage(3);
            App->ProcessMessages();
            Look(*main, "settings" + look);
            main->SetPage(4);
            App->ProcessMessages();
            Look(*main, "help" + look);

            // The three popups below the first row.
            main->SetPage(1);
            main->SessionPage->FXLinearControlList2->SetItemIndex(0);
            TSessionPage* page = main->SessionPage;
            const std::pair<std::function<void()>, const char*> popups[] = {
                {[&] { page->FXLayout29Click(nullptr); }, "kind"},
                {[&] { page->FXLayout30Click(nullptr); }, "asset"},
                {[&] { page->FXLayout31Click(nullptr); }, "duration"}};
            for (const auto& [open, name] : popups) {
                open();
                ASSERT_EQ(main->SessionPage->OpenPopups().size(), 1u) << name;
                TSessionPopup* popup = main->SessionPage->OpenPopups().front();
                App->ProcessMessages();
                Look(*popup, std::string("popup-") + name + look);
                popup->Close();
                App->ProcessMessages();
            }
        }

        // The message boxes: each is looked at while it is shown, then answered.
        std::string dialogLook;
        Backend->ModalScript = [&](vcl::TCustomForm& form) {
            App->ProcessMessages();
            Look(form, "dialog-" + dialogLook + suffix);
            Answer(form);
        };
        // Switching to Standard with several actions asks first.
        dialogLook = "are-you-sure";
        main->SessionPage->FXSelector1->SetSelectedItem(0);
        main->SessionPage->FXSelector1Change(main->SessionPage->FXSelector1);
        // Starting an empty session says there is nothing to run.
        dialogLook = "no-actions";
        SessionActions.clear();
        main->SessionPage->FXButton4Click(nullptr);
        // A failed save of an asset's settings names the file and the cause.
        dialogLook = "asset-not-saved";
        main->SetPage(2);
        main->AssetPage->FXLinearControlList1->SetItemIndex(AssetIndex(TAssetKind::Image));
        main->AssetPage->FXLinearControlList1ItemSelect(main->AssetPage->FXLinearControlList1);
        std::filesystem::remove_all(Data() + "Asset Store");
        WriteFile("Asset Store", "in the way");
        main->AssetPage->FXButton13Click(nullptr);
        rtl::DeleteFile(Data() + "Asset Store");
        EXPECT_EQ(OtherDialogs(), 3);

        vcl::Free(main);
        SessionActions.clear();
        Backend->ModalScript = [this](vcl::TCustomForm& form) { Answer(form); };
        DuringLicence = nullptr;
        Dialogs.clear();
        rtl::DeleteFile(Data() + "settings.ini");
    }
}
