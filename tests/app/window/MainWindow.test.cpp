// The main window's start-up, pages, settings, update reminder, licence and close request, headless.

#include "app/AssetPage.h"
#include "app/AssetPresentation.h"
#include "app/AssetRecords.h"
#include "app/EndSignals.h"
#include "app/SessionPage.h"
#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.Lists.Linear.h"
#include "design/controls/Lumo.PopupMenu.h"
#include "design/controls/Lumo.Selector.h"
#include "design/controls/Lumo.Slider.h"
#include "design/controls/Lumo.TextBox.h"
#include "design/core/Lumo.Graphics.h"
#include "platform/rtl/Params.h"
#include "platform/vcl/RichEdit.h"
#include "platform/vcl/graphics/Canvas.h"
#include "tests/app/window/MainWindowFixture.h"
#include "utility/Tarn.System.DelayedTask.h"

#include <glib.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

using namespace Quellora;
using Lumo::FXDarkSetting;

namespace {

// Picks the language from the language menu, as a click on its item does.
void PickLanguageItem(Lumo::FXPopupMenu* menu, Tarn::TLanguageISO639 language) {
    // No popup opens here, so the event that comes before one is raised by hand before the items
    // are read. An item's Tag is its index in AvailableLanguages, which lets the search go by
    // language and not by caption. A language without an item fails the test instead of passing
    // silently.
    bool canPopup = true;
    menu->OnBeforePopup(menu, canPopup, {0, 0});
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        Lumo::FXPopupItem* item = menu->GetMenuItem(i);
        if (AvailableLanguages[item->Tag()] == language) {
            item->OnClick(item);
            return;
        }
    }
    ADD_FAILURE() << "no menu item for the language";
}

bool Exists(const std::string& path) {
    return rtl::FileExists(path);
}

// The close request, as closing the window asks it.
bool Closes(TMain* main) {
    // This only asks. The window stays alive whatever the answer, so a test can ask again after
    // changing the conditions, and it must still free the window itself where it starts another.
    return static_cast<vcl::TCustomForm*>(main)->CloseQuery();
}

} // namespace

// ---- first start and the licence ----

TEST_F(MainWindowTest, FirstStartShowsTheLicenceInEnglishThenOnlyRecordsTheUpdateDate) {
    // No settings are written before this start, which is what makes it a first one. The licence
    // is agreed to, so no end of the process is recorded and the acceptance is stored.
    TMain* main = Start();
    EXPECT_EQ(LicenceDialogs(), 1);
    EXPECT_TRUE(Ended.empty());
    EXPECT_EQ(CurrentLanguage, Tarn::ISO_en);
    EXPECT_EQ(Lumo::GlobalThemeManager->GetDarkThemeMode(), FXDarkSetting::ForceLight); // untouched
    EXPECT_TRUE(main->ActionsLoaded());
    EXPECT_EQ(main->CurrentPage(), 1);
    EXPECT_EQ(main->FXTextBox2->Text(), "Home");
    EXPECT_EQ(main->FXButton11->Text(), "English");
    EXPECT_EQ(Lumo::DialogButtonLabels[static_cast<int>(Lumo::mbNoToAll)], "No to All");
    EXPECT_TRUE(rtl::DirectoryExists(Data() + "Asset Store"));
    EXPECT_TRUE(rtl::DirectoryExists(Data() + "Database"));
    EXPECT_TRUE(SettingsFile->Get<bool>("Eula accepted", "General", false));

    // The reminder comes due one second after the start. With no earlier date on record it stores
    // the current one and asks nothing. The clock belongs to the fixture, so the stored value can
    // be compared exactly.
    Timers.Advance(1000);
    EXPECT_EQ(StatusFile->Get<double>("Last update info", "App", 0), Clock.Time);
    EXPECT_EQ(OtherDialogs(), 0);
}

TEST_F(MainWindowTest, AnAcceptedLicenceIsNotShownAgain) {
    // Settings() stands for the settings of an earlier run in which the licence was accepted. Most
    // tests below begin with it to keep the licence dialog out of their way.
    Settings();
    Start();
    EXPECT_EQ(LicenceDialogs(), 0);
    EXPECT_TRUE(Ended.empty());
}

TEST_F(MainWindowTest, RefusingTheLicenceEndsTheProcessWithoutWritingAnything) {
    // An empty optional is a dialog closed without an answer. It must count as a refusal, with the
    // same exit code 0 as an explicit one.
    for (const std::optional<bool> answer : {std::optional<bool>(false), std::optional<bool>()}) {
        LicenceAgrees = answer;
        Ended.clear();
        TMain* main = Start();
        EXPECT_EQ(Ended, std::vector<int>{0}) << (answer ? "Disagree" : "closed");
        // Ending is only recorded in the test, so the window lives on. Five seconds carry it well
        // past the time of the update reminder, and the close request follows; neither may create
        // a settings, status or actions file.
        Timers.Advance(5000);
        EXPECT_TRUE(Closes(main));
        EXPECT_FALSE(Exists(Data() + "settings.ini"));
        EXPECT_FALSE(Exists(Data() + "status.ini"));
        EXPECT_FALSE(Exists(Data() + "Database/actions.json"));
        vcl::Free(main);
    }
}

// The reminder that comes due while the licence dialog is still open waits for its answer.
TEST_F(MainWindowTest, TheUpdateReminderWaitsForTheLicence) {
    // The hook runs while the dialog is open, and 1500 ms is beyond the reminder's one second. The
    // reminder therefore comes due before there is an answer and must not write its date yet.
    DuringLicence = [this](TEndUserLicense&) {
        Timers.Advance(1500);
        EXPECT_FALSE(Exists(Data() + "status.ini"));
    };
    Start();
    EXPECT_FALSE(Exists(Data() + "status.ini"));
    // The postponed reminder is not lost: within another second after the answer it writes its
    // date.
    Timers.Advance(1000);
    EXPECT_TRUE(Exists(Data() + "status.ini"));
}

TEST_F(MainWindowTest, TheLicenceDialogShowsTheAgreementOfTheRunningLanguage) {
    for (const auto& [code, language] : {std::pair{"en", Tarn::ISO_en}, std::pair{"de", Tarn::ISO_de}}) {
        std::string text;
        DuringLicence = [&](TEndUserLicense& dialog) { text = dialog.RichEdit1->Text(); };
        // The first round stores the acceptance, which would keep the dialog from showing in the
        // second. The file is therefore replaced by one that holds a language but no acceptance.
        rtl::DeleteFile(Data() + "settings.ini");
        WriteFile("settings.ini", "[Language]\nLanguage=" + std::to_string(language) + "\n");
        // The text is copied out by the hook during Start, because the dialog is no longer at hand
        // once Start has returned.
        vcl::Free(Start());
        EXPECT_TRUE(ExtendedLocalizationFolder.ends_with(std::string("/LocalizationExtended/") + code + "/"));
        // A missing agreement shows as the single word "error", so the length proves that a real
        // text was loaded.
        EXPECT_GT(text.size(), 200u) << code;
        EXPECT_NE(text, "error");
    }
}

TEST_F(MainWindowTest, AMissingAgreementShowsError) {
    Settings();
    TMain* main = Start();
    // The folder is changed only after the start, which sets it. The dialog created next reads the
    // agreement from there, finds none and shows the fallback text, while its two buttons keep
    // their captions and results.
    ExtendedLocalizationFolder = Dir / "nowhere/";
    auto* dialog = vcl::Create<TEndUserLicense>(App.get(), main->PickLanguage);
    EXPECT_EQ(dialog->RichEdit1->Text(), "error");
    EXPECT_EQ(dialog->FXButton1->Text(), "Agree");
    EXPECT_EQ(dialog->FXButton1->ModalResult(), vcl::mrYes);
    EXPECT_EQ(dialog->FXButton2->ModalResult(), vcl::mrNo);
    vcl::Free(dialog);
}

// The licence dialog's language button makes a choice restart the program in that language; the
// settings page's button never does.
TEST_F(MainWindowTest, ChoosingALanguageInTheLicenceRestartsTheProgram) {
    TMain* main = nullptr;
    DuringLicence = [&](TEndUserLicense& dialog) {
        dialog.FXButton3->Click();
        EXPECT_TRUE(RestartOnLanguageChange);
        PickLanguageItem(dialog.FXButton3->DropDown(), Tarn::ISO_de);
    };
    // The dialog is left without an answer, as it would be when the program restarts underneath
    // it.
    LicenceAgrees.reset();
    main = Start();
    ASSERT_EQ(Started.size(), 1u);
    // The restart starts the same program again with one extra argument. Starting and ending are
    // only recorded here, so the code after them still runs, which is why a second end follows
    // from the unanswered licence.
    EXPECT_EQ(Started[0], (std::vector<std::string>{rtl::ParamStr(0), "-override-single-instance"}));
    EXPECT_EQ(Ended, (std::vector<int>{0, 0})); // the restart, then the unanswered licence
    EXPECT_EQ(SettingsFile->Get<int>("Language", "Language", 0), Tarn::ISO_de);
    // Choosing a language is not agreeing. No acceptance is stored, so the restarted program has
    // to ask again.
    EXPECT_FALSE(SettingsFile->Exists("Eula accepted", "General"));

    main->FXButton11->Click(); // the settings page's button clears the flag
    EXPECT_FALSE(RestartOnLanguageChange);
}

// ---- saved language and theme ----

TEST_F(MainWindowTest, TheSavedLanguageIsUsedWhenItIsAvailable) {
    // An unusable value must fall back to English and not stop the start. That covers 0, a
    // language without texts here, a number out of range and a text that is no number.
    const struct {
        std::string Value;
        Tarn::TLanguageISO639 Expected;
        const char* Home;
    } cases[] = {
        {"0", Tarn::ISO_en, "Home"},
        {std::to_string(Tarn::ISO_de), Tarn::ISO_de, "Start"},
        {std::to_string(Tarn::ISO_fr), Tarn::ISO_en, "Home"}, // no French pages
        {"9999", Tarn::ISO_en, "Home"},
        {"abc", Tarn::ISO_en, "Home"},
    };
    for (const auto& c : cases) {
        Settings("[Language]\nLanguage=" + c.Value + "\n");
        TMain* main = Start();
        EXPECT_EQ(CurrentLanguage, c.Expected) << c.Value;
        // The program's own variable and the language manager are set separately, so both are
        // checked, and the button's caption shows that the texts really were applied.
        EXPECT_EQ(Tarn::GlobalLanguageManager()->GetLanguage(), c.Expected) << c.Value;
        EXPECT_EQ(main->FXButton1->Text(), c.Home) << c.Value;
        vcl::Free(main);
    }
}

namespace {

// Whether a label's text fits its room in the label's font: on one line, or with word wrap in lines
// that each fit the width and together the height.
bool TextFitsLabel(Lumo::FXCustomTextBox* label) {
    // Text is measured in the canvas's current font, so the label's font has to be assigned first;
    // otherwise the widths would belong to whatever was drawn last.
    vcl::TCanvas& canvas = label->Canvas();
    canvas.Font().Assign(label->TextFont());
    const vcl::TRect room = label->TextRect();
    if (!label->WordWrap())
        return canvas.TextWidth(label->Text()) <= room.Width();
    int height = 0;
    for (std::string line : Lumo::WrapTextLines(canvas, label->Text(), room)) {
        // A space left at the end of a wrapped line is not visible, so it must not make the line
        // count as too wide.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (canvas.TextWidth(line) > room.Width())
            return false;
        // The heights of the lines add up: three lines of 14 make 42 and would not fit a room 40
        // high, even if each one fits the width.
        height += canvas.TextHeight(line);
    }
    return height <= room.Height();
}

} // namespace

TEST_F(MainWindowTest, TheActionListShowsWholeTextsAtTheDefaultSizeInEveryLanguage) {
    for (const Tarn::TLanguageISO639 language : {Tarn::ISO_en, Tarn::ISO_de}) {
        Settings("[Language]\nLanguage=" + std::to_string(language) + "\n");
        TMain* main = Start();
        ASSERT_EQ(Tarn::GlobalLanguageManager()->GetLanguage(), language);
        // Whether the texts fit depends on the window's size, so the default width is pinned here.
        // When the designed width changes, this line fails first and tells why.
        ASSERT_EQ(main->ClientWidth(), 1084);
        TSessionPage* page = main->SessionPage;
        // A new action has neither kind nor asset: its row asks for both.
        page->FXSelector1->SetSelectedItem(1);
        // Setting the selection is followed by a direct call of the change handler, so the page
        // takes over the mode as it does after a player's choice. Item 1 is Sequence mode, item 0
        // Standard.
        page->FXSelector1Change(page->FXSelector1);
        page->FXButton17Click(page->FXButton17);
        ASSERT_EQ(SessionActions.size(), 1u);
        for (const bool sequence : {true, false}) {
            const std::string name =
                std::string(language == Tarn::ISO_de ? "de" : "en") + (sequence ? " Sequence" : " Standard");
            page->FXSelector1->SetSelectedItem(sequence ? 1 : 0);
            page->FXSelector1Change(page->FXSelector1);
            // The three text boxes are the cells of a list row and hold what was last drawn into
            // them, so the list is redrawn in the new mode before their texts are read and
            // measured.
            page->FXLinearControlList2->Redraw();
            App->ProcessMessages();
            EXPECT_EQ(page->FXTextBox31->Text(), Tarn::LangStr("click_to_select_kind", "home")) << name;
            EXPECT_EQ(page->FXTextBox32->Text(), Tarn::LangStr("click_to_select_asset", "home")) << name;
            for (Lumo::FXCustomTextBox* label : {page->FXTextBox31, page->FXTextBox32, page->FXTextBox33})
                EXPECT_TRUE(TextFitsLabel(label))
                    << name << ": " << label->Name() << " \"" << label->Text() << "\"";
            // The column headers keep their room.
            for (const char* header : {"FXLayout10Text", "FXLayout20Text", "FXLayout28Text"}) {
                // The headers are found by component name. A renamed header, or one of another
                // class, gives nullptr and stops the test here.
                auto* label = dynamic_cast<Lumo::FXCustomTextBox*>(page->FindComponent(header));
                ASSERT_NE(label, nullptr) << header;
                EXPECT_TRUE(TextFitsLabel(label)) << name << ": " << header << " \"" << label->Text() << "\"";
            }
        }
        vcl::Free(main);
        // The action list is global and outlives the window, so it is emptied before the next
        // language starts its own.
        SessionActions.clear();
    }
}

// The stored number is not the selector's item: 1 is dark and item 2, while 2 is light and item 1.
// A value outside 0 to 2 leaves the mode as it was.
TEST_F(MainWindowTest, TheSavedThemeAppliesOnlyInRange) {
    const struct {
        const char* Value; // nullptr: none saved
        FXDarkSetting Expected;
        int Item;
    } cases[] = {
        {nullptr, FXDarkSetting::ForceLight, 1}, {"0", FXDarkSetting::Auto, 0},
        {"1", FXDarkSetting::ForceDark, 2},      {"2", FXDarkSetting::ForceLight, 1},
        {"3", FXDarkSetting::ForceLight, 1},     {"-1", FXDarkSetting::ForceLight, 1},
        {"-7", FXDarkSetting::ForceLight, 1},
    };
    for (const auto& c : cases) {
        // The theme manager outlives each window, so a mode set by one round would carry over into
        // the next. Starting from light also fixes what an ignored value must leave behind.
        Lumo::GlobalThemeManager->SetDarkThemeMode(FXDarkSetting::ForceLight);
        Settings(c.Value ? std::string("Theme=") + c.Value + "\n" : "");
        TMain* main = Start();
        EXPECT_EQ(Lumo::GlobalThemeManager->GetDarkThemeMode(), c.Expected) << (c.Value ? c.Value : "none");
        EXPECT_EQ(main->FXSelector2->SelectedItem(), c.Item) << (c.Value ? c.Value : "none");
        vcl::Free(main);
    }
}

TEST_F(MainWindowTest, TheThemeSelectorSetsAndStoresTheTheme) {
    Settings();
    TMain* main = Start();
    EXPECT_EQ(main->FXSelector2->Items()->Strings(0), "Automatic");
    const struct {
        int Item;
        FXDarkSetting Mode;
        int Stored;
    } cases[] = {
        {2, FXDarkSetting::ForceDark, 1}, {0, FXDarkSetting::Auto, 0}, {1, FXDarkSetting::ForceLight, 2}};
    for (const auto& c : cases) {
        // The item is selected first because the handler works from the selection. Item 2 sets
        // dark and stores 1, item 1 sets light and stores 2. The default of -1 in the check below
        // makes a value that was not stored fail.
        main->FXSelector2->SetSelectedItem(c.Item);
        main->FXSelector2->OnChange(main->FXSelector2);
        EXPECT_EQ(Lumo::GlobalThemeManager->GetDarkThemeMode(), c.Mode) << c.Item;
        EXPECT_EQ(SettingsFile->Get<int>("Theme", "General", -1), c.Stored) << c.Item;
    }
}

// ---- pages ----

TEST_F(MainWindowTest, EachPageShowsAloneWithItsButtonCheckedAndItsTitle) {
    Settings();
    TMain* main = Start();
    // The buttons are in page order, which is not the order of their numbers: the second page
    // belongs to FXButton3 and the third to FXButton2. The three arrays must stay in step.
    Lumo::FXButton* buttons[] = {main->FXButton1, main->FXButton3, main->FXButton2, main->FXButton7};
    Lumo::FXLayout* pages[] = {main->Pg_Home, main->Pg_Assets, main->Pg_Settings, main->Pg_Help};
    const char* titles[] = {"Home", "Assets", "Settings", "Help"};
    // Every page from every page, by its button; the current page's own button included.
    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to) {
            buttons[from]->Click();
            // When from and to are equal the button of the open page is clicked again. It must
            // stay checked and not toggle off, or the open page would have no checked button.
            buttons[to]->Click();
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(buttons[i]->Checked(), i == to) << from << " -> " << to << " button " << i;
                EXPECT_EQ(pages[i]->Visible(), i == to) << from << " -> " << to << " page " << i;
            }
            // Page numbers start at 1, array indexes at 0.
            EXPECT_EQ(main->CurrentPage(), to + 1);
            EXPECT_EQ(main->FXTextBox2->Text(), titles[to]);
        }
}

namespace {

// The main window with one new action in its list (Sequence mode), and what the list shows.
class ActionListTest : public MainWindowTest {
protected:
    // The settings text is passed on so that a test can start in a chosen theme. The action is
    // added through the page's own handlers, in Sequence mode, so the list holds one row that
    // still asks for its kind and asset.
    TMain* StartWithAnAction(const std::string& settings = "") {
        Settings(settings);
        TMain* main = Start();
        TSessionPage* page = main->SessionPage;
        page->FXSelector1->SetSelectedItem(1);
        page->FXSelector1Change(page->FXSelector1);
        page->FXButton17Click(page->FXButton17);
        return main;
    }
    // Every other pixel of the list as the window shows it.
    std::vector<uint32_t> ListPicture(TMain* main) {
        // Pending paint messages are handled first; without that the picture could show the state
        // before the last change.
        App->ProcessMessages();
        Lumo::FXLinearControlList* list = main->SessionPage->FXLinearControlList2;
        // Pixels are read in the window's client coordinates, so the list's corner is converted by
        // way of the screen. Taking steps of two both ways leaves a quarter of the pixels: a list
        // of 100 by 40 gives 50 * 20 = 1000 values.
        const vcl::TPoint origin = main->ScreenToClient(list->ClientToScreen(vcl::TPoint{0, 0}));
        std::vector<uint32_t> pixels;
        for (int y = 0; y < list->Height(); y += 2)
            for (int x = 0; x < list->Width(); x += 2)
                pixels.push_back(main->PresentedPixel(origin.X + x, origin.Y + y));
        return pixels;
    }
    // The argument is the selector's item, not the stored number: 1 is light and 2 is dark.
    static void ChooseTheme(TMain* main, int item) {
        main->FXSelector2->SetSelectedItem(item);
        main->FXSelector2->OnChange(main->FXSelector2);
    }
};

} // namespace

TEST_F(ActionListTest, LooksTheSameAfterAnotherPage) {
    TMain* main = StartWithAnAction();
    ASSERT_EQ(SessionActions.size(), 1u);
    const std::vector<uint32_t> before = ListPicture(main);
    // The row's texts are there to compare.
    ASSERT_GT(std::set<uint32_t>(before.begin(), before.end()).size(), 8u);
    for (Lumo::FXButton* other : {main->FXButton3, main->FXButton2, main->FXButton7}) {
        other->Click();
        main->FXButton1->Click();
        EXPECT_EQ(ListPicture(main), before) << "back from page " << other->Name();
    }
}

TEST_F(ActionListTest, TakesANewThemeAsAFreshStartShowsIt) {
    // Started dark.
    TMain* main = StartWithAnAction("Theme=1\n");
    // This picture from a fresh dark start is the reference. The later switches must match it
    // pixel for pixel, so the list may keep nothing of its light look.
    const std::vector<uint32_t> dark = ListPicture(main);
    vcl::Free(main);
    SessionActions.clear();

    // Started light, made dark while the list shows, then while its page is hidden.
    main = StartWithAnAction("Theme=2\n");
    // This guards the comparison: if light and dark looked alike, the checks below would pass
    // without any switch.
    ASSERT_NE(ListPicture(main), dark);
    ChooseTheme(main, 2);
    EXPECT_EQ(ListPicture(main), dark) << "chosen while the list shows";
    // The theme goes back to light while the list still shows, so the dark choice made after
    // leaving the page is a real change that the hidden list has to pick up when it returns.
    ChooseTheme(main, 1);
    main->FXButton2->Click();
    ChooseTheme(main, 2);
    main->FXButton1->Click();
    EXPECT_EQ(ListPicture(main), dark) << "chosen while the list's page is hidden";
}

TEST_F(MainWindowTest, SetPageOfTheCurrentPageChangesNothing) {
    Settings();
    TMain* main = Start();
    main->SetPage(3);
    // The button is put out of step on purpose. If the second SetPage(3) did its work again it
    // would check the button, so an unchecked button proves that the call returned early.
    main->FXButton2->SetChecked(false); // whatever the buttons show
    main->SetPage(3);
    EXPECT_FALSE(main->FXButton2->Checked());
    EXPECT_TRUE(main->Pg_Settings->Visible());
}

// ---- settings page ----

TEST_F(MainWindowTest, ChoosingALanguageStoresItAndTellsOncePerRun) {
    Settings();
    TMain* main = Start();
    // Opening the menu through this button clears RestartOnLanguageChange, which is why the
    // choices below start and end nothing.
    main->FXButton11->Click();
    // Each choice is stored at once, including the way back to English and the repeated German,
    // but the three choices together give only one message.
    for (const auto language : {Tarn::ISO_de, Tarn::ISO_en, Tarn::ISO_de}) {
        PickLanguageItem(main->PickLanguage, language);
        EXPECT_EQ(SettingsFile->Get<int>("Language", "Language", 0), language);
        EXPECT_EQ(CurrentLanguage, language);
    }
    ASSERT_EQ(OtherDialogs(), 1);
    EXPECT_NE(Dialogs.back().Texts.find("Language changed"), std::string::npos);
    EXPECT_EQ(main->FXButton11->Text(), "Deutsch");
    EXPECT_EQ(main->FXButton1->Text(), "Home"); // the window keeps its texts until the next start
    EXPECT_TRUE(Started.empty());
    EXPECT_TRUE(Ended.empty());

    bool canPopup = true;
    // The event is raised again so that the items show the latest choice before they are counted.
    // Exactly one item may be checked, whatever number of choices came before.
    main->PickLanguage->OnBeforePopup(main->PickLanguage, canPopup, {0, 0});
    int checked = 0;
    for (int i = 0; i < main->PickLanguage->GetMenuItemCount(); ++i)
        checked += main->PickLanguage->GetMenuItem(i)->Checked() ? 1 : 0;
    EXPECT_EQ(main->PickLanguage->GetMenuItemCount(), static_cast<int>(AvailableLanguages.size()));
    EXPECT_EQ(checked, 1);
}

TEST_F(MainWindowTest, ShellButtonsOpenTheDataFolderTheMailAndTheWebPage) {
    Settings();
    TMain* main = Start();
    main->FXButton10->Click();
    // The text holds characters with a meaning of their own in a mail address line. They must
    // arrive encoded, & as %26, ? as %3F and = as %3D, and the line feed becomes %0D%0A; a bare &
    // would cut the body short.
    main->RichEdit1->SetText("Great & fast?\nYes=1");
    main->FXButton9->Click();
    main->FXButton8->Click();
    ASSERT_EQ(Opened.size(), 3u);
    EXPECT_EQ(Opened[0], "file://" + Data());
    EXPECT_EQ(Opened[1], std::string("mailto:") + FeedbackAddress +
                             "?subject=Feedback%20-%20Quellora&body=Great%20%26%20fast%3F%0D%0AYes%3D1");
    EXPECT_EQ(Opened[2], ProductWebPage);
}

// ---- update reminder ----

TEST_F(MainWindowTest, TheUpdateReminderAsksEvery30Days) {
    // The limit is inclusive: 29.9 days do not ask, 30 do. A date in the future asks as well,
    // otherwise a clock once set wrong would silence the reminder for a long time. Answering No
    // also stores the new date, so the next question waits its full time again.
    const struct {
        double DaysAgo; // < 0: never recorded
        const char* Answer;
        bool Asks;
        bool Writes;
    } cases[] = {
        {-1, "Yes", false, true},    {0, "Yes", false, false}, {10, "Yes", false, false},
        {29.9, "Yes", false, false}, {30, "No", true, true},   {45, "Yes", true, true},
        {-400, "No", true, true}, // a date in the future, far from now
    };
    for (const auto& c : cases) {
        // Only exactly -1 stands for no recorded date. The -400 case gives Clock.Time + 400, a
        // date ahead of now.
        const double last = c.DaysAgo == -1 ? 0 : Clock.Time - c.DaysAgo;
        Settings();
        // The round before may have written a date, and a leftover would decide this one. The
        // wanted date is stored before Start.
        rtl::DeleteFile(Data() + "status.ini");
        if (last != 0)
            Tarn::TSettingsManager(Data() + "status.ini").Put<double>("Last update info", "App", last);
        Dialogs.clear();
        Opened.clear();
        ButtonAnswer = c.Answer;
        TMain* main = Start();
        Timers.Advance(1000);
        const double now = StatusFile->Get<double>("Last update info", "App", 0);
        EXPECT_EQ(OtherDialogs(), c.Asks ? 1 : 0) << c.DaysAgo;
        // When nothing is to be written the old date must stand unchanged; moving it at each start
        // would keep the question from ever coming due.
        EXPECT_EQ(now, c.Writes ? Clock.Time : last) << c.DaysAgo;
        EXPECT_EQ(Opened, c.Asks && std::string(c.Answer) == "Yes" ? std::vector<std::string>{ProductWebPage}
                                                                   : std::vector<std::string>{})
            << c.DaysAgo;
        Timers.Advance(60000); // once per start
        EXPECT_EQ(OtherDialogs(), c.Asks ? 1 : 0) << c.DaysAgo;
        vcl::Free(main);
    }
}

// ---- actions and the close request ----

TEST_F(MainWindowTest, CloseSavesTheActionsAndAFailedSaveKeepsTheWindowOpen) {
    Settings();
    // Two empty objects are valid actions, with each field at its default. After one is removed,
    // the saved file shows those defaults, such as a duration of 60, behind the UTF-8 byte order
    // mark.
    WriteFile("Database/actions.json", "[{},{}]");
    TMain* main = Start();
    EXPECT_TRUE(SequenceMode);
    EXPECT_EQ(SessionActions.size(), 2u);
    SessionActions.pop_back();
    EXPECT_TRUE(Closes(main));
    EXPECT_EQ(rtl::ReadFileBytes(Data() + "Database/actions.json"),
              "\xEF\xBB\xBF[{\"k\":0,\"ta\":0,\"tw\":0,\"d\":60,\"a\":\"\"}]");
    EXPECT_TRUE(StatusFile->Exists("Last ran", "App"));

    // Pointing the folder at one that does not exist makes the save fail. The close request is
    // then refused with one message, so the actions are not lost, and it succeeds once the folder
    // is back.
    const std::string database = DatabaseFolder;
    DatabaseFolder = Dir / "missing/";
    EXPECT_FALSE(Closes(main));
    EXPECT_EQ(OtherDialogs(), 1);
    DatabaseFolder = database;
    EXPECT_TRUE(Closes(main));
}

TEST_F(MainWindowTest, ADamagedActionsFileIsToldOnceAfterTheWindowShows) {
    Settings();
    WriteFile("Database/actions.json", "not json");
    TMain* main = Start();
    // The message is held back during the start and comes from a timer, so it appears over a
    // window that already shows.
    EXPECT_EQ(OtherDialogs(), 0);
    Timers.Advance(10);
    ASSERT_EQ(OtherDialogs(), 1);
    EXPECT_NE(Dialogs.back().Texts.find("actions.json.bad"), std::string::npos);
    // Showing the window a second time must not repeat the message. The damaged file is kept under
    // its new name for the player.
    main->Hide();
    main->Show();
    Timers.Advance(10);
    EXPECT_EQ(OtherDialogs(), 1);
    EXPECT_TRUE(Exists(Data() + "Database/actions.json.bad"));
}

// A start-up that fails before the actions are read ends the process after a message and never
// saves over "actions.json".
TEST_F(MainWindowTest, AFailedStartUpIsFatalAndNeverSaves) {
    Settings();
    WriteFile("Database/actions.json", "not json");
    // A folder that is not empty stands under the name the damaged file would be moved to, so it
    // cannot be set aside and the start fails with exit code 1.
    rtl::ForceDirectories(Data() + "Database/actions.json.bad/in the way");
    TMain* main = Start();
    EXPECT_EQ(Ended, std::vector<int>{1});
    EXPECT_EQ(OtherDialogs(), 1);
    EXPECT_FALSE(main->ActionsLoaded());
    // Closing is allowed here, but it must not save: the actions were not loaded, and writing the
    // empty list would destroy the player's file. Its bytes are compared to prove that.
    EXPECT_TRUE(Closes(main));
    EXPECT_EQ(rtl::ReadFileBytes(Data() + "Database/actions.json"), "not json");
    EXPECT_FALSE(Exists(Data() + "status.ini"));
}

// ---- failed saves ----

// The asset editor's Save that cannot write tells why in the window's language, keeps the edits,
// and writes once the player has mended the cause and tries again.
TEST_F(MainWindowTest, AFailedAssetSaveSaysWhyKeepsTheEditsAndTriesAgain) {
    Settings("[Language]\nLanguage=" + std::to_string(int(Tarn::ISO_de)) + "\n");
    TMain* main = Start();
    main->SetPage(2);
    TAssetPage* page = main->AssetPage;
    // The editor's slider is tested on an image, so the first image in the library is looked up.
    // The search stops as soon as the index is no longer negative.
    int image = -1;
    for (size_t i = 0; i < AssetLibrary.size() && image < 0; ++i)
        if (AssetLibrary[i].Kind == TAssetKind::Image)
            image = int(i);
    ASSERT_GE(image, 0) << "the shipped assets beside the test program";
    page->FXLinearControlList1->SetItemIndex(image);
    page->FXLinearControlList1ItemSelect(page->FXLinearControlList1);
    page->FXSlider2->SetPosition(40);
    // The slider is set by code, so the edit is also marked by hand; this is what gives the save
    // button something to save.
    page->MarkAssetEditorChanged();
    // A file stands where the settings' folder goes.
    std::filesystem::remove_all(Data() + "Asset Store");
    WriteFile("Asset Store", "in the way");

    // The fixture answers a dialog by the caption of a button, so the answers here are the German
    // ones.
    ButtonAnswer = "Abbrechen";
    page->FXButton13Click(page->FXButton13);
    ASSERT_EQ(OtherDialogs(), 1);
    const std::string& told = Dialogs.back().Texts;
    EXPECT_NE(told.find("Einstellungen nicht gespeichert"), std::string::npos) << told;
    EXPECT_NE(told.find(AssetLibrary[size_t(image)].FileName), std::string::npos) << told;
    EXPECT_NE(told.find(Tarn::LangStr("reason_nofolder", "DIALOGS")), std::string::npos) << told;
    EXPECT_EQ(told.find("Application error"), std::string::npos);
    // An enabled button and the kept position of 40 mean that the edit is still pending and can be
    // saved later.
    EXPECT_TRUE(page->FXButton13->Enabled());
    EXPECT_EQ(page->FXSlider2->Position(), 40);

    // Mended while the question shows, then tried again.
    Backend->ModalScript = [&](vcl::TCustomForm& form) {
        rtl::DeleteFile(Data() + "Asset Store");
        ButtonAnswer = "Wiederholen";
        Answer(form);
    };
    page->FXButton13Click(page->FXButton13);
    EXPECT_EQ(OtherDialogs(), 2);
    // The button goes off again only after a save that worked. The slider's 40 is stored as the
    // fraction 0.4.
    EXPECT_FALSE(page->FXButton13->Enabled());
    EXPECT_EQ(GetAssetSettings(AssetLibrary[size_t(image)].Id)->Get<double>("opacity", "cfg", 0), 0.4);
    vcl::Free(main);
}

// Asked to end by the system while the actions cannot be saved, the program ends without a
// question, keeps the session in the state folder and says so on the standard error; the next start
// offers it back (answered with Answer). Either way the kept file goes.
class SigtermTest : public MainWindowTest {
protected:
    void EndWhileTheSaveFailsThenStart(const char* answer) {
        Settings();
        WriteFile("Database/actions.json", R"([{"k":2,"ta":0,"tw":60,"d":10,"a":""}])");
        TMain* main = Start();
        ASSERT_EQ(SessionActions.size(), 1u);
        // The session is made different from the file, with two actions of duration 42, so that
        // the recovered one can be told from the saved one later.
        SessionActions[0].Duration = 42;
        SessionActions.push_back(SessionActions[0]);
        // A folder stands where the actions file goes.
        rtl::DeleteFile(Data() + "Database/actions.json");
        rtl::ForceDirectories(Data() + "Database/actions.json/in the way");

        // The handlers must be in place before the signal is raised; by default SIGTERM would end
        // the test program itself.
        InstallEndSignals();
        testing::internal::CaptureStderr();
        std::raise(SIGTERM);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!App->Terminated() && std::chrono::steady_clock::now() < limit) {
            // The signal only starts the ending; the program's loop has to carry it out. GLib's
            // events and the application's messages are therefore served by turns, without
            // blocking, until the application has ended or 20 seconds have passed.
            g_main_context_iteration(nullptr, FALSE);
            App->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const std::string said = testing::internal::GetCapturedStderr();
        // The handlers are removed and the standard error is released before the first check that
        // can leave this method, so a failure does not leave them behind for other tests.
        RemoveEndSignals();
        ASSERT_TRUE(App->Terminated()) << "the signal did not end the program";
        EXPECT_EQ(OtherDialogs(), 0);
        ASSERT_TRUE(Exists(RecoveryFilePath()));
        EXPECT_NE(said.find(RecoveryFilePath()), std::string::npos) << said;
        vcl::Free(main);
        // Emptying the global list makes sure that what the next start shows comes from a file and
        // not from memory.
        SessionActions.clear();

        std::filesystem::remove_all(Data() + "Database/actions.json");
        // The saved file now holds one action of duration 5. The number of actions and their
        // duration tell which source the answer chose.
        WriteFile("Database/actions.json", R"([{"k":4,"ta":0,"tw":0,"d":5,"a":""}])");
        ButtonAnswer = answer;
        main = Start();
        ASSERT_EQ(OtherDialogs(), 1);
        EXPECT_NE(Dialogs.back().Texts.find("recovered-actions.json"), std::string::npos)
            << Dialogs.back().Texts;
        EXPECT_FALSE(Exists(RecoveryFilePath()));
        vcl::Free(main);
    }
};

TEST_F(SigtermTest, TheKeptSessionIsTakenWithYes) {
    EndWhileTheSaveFailsThenStart("Yes");
    // Two actions of duration 42 can only come from the recovery file, as the saved one holds a
    // single action of 5.
    ASSERT_EQ(SessionActions.size(), 2u);
    EXPECT_EQ(SessionActions[0].Duration, 42u);
}

TEST_F(SigtermTest, NoKeepsTheSavedActions) {
    EndWhileTheSaveFailsThenStart("No");
    // The single action of duration 5 is the saved one, so refusing the kept session leaves the
    // actions file in force.
    ASSERT_EQ(SessionActions.size(), 1u);
    EXPECT_EQ(SessionActions[0].Duration, 5u);
}

// A page scrolled to its end in a small window keeps its list area and no empty room below its
// content when the window grows a little, and shows its content from the top again once the window is large
// enough for all of it.
TEST_F(MainWindowTest, APageScrolledInASmallWindowComesBackWhenTheWindowGrows) {
    Settings();
    TMain* main = Start();
    const vcl::TRect designed = main->BoundsRect();
    Lumo::FXScrollLayout* page = main->SessionPage->ScrollLayout;
    auto resize = [&](int width, int height) {
        main->SetBounds(designed.Left, designed.Top, width, height);
        App->ProcessMessages();
    };
    // This is the lower edge of the lowest visible child that takes part in the layout. Children
    // without an alignment are left out, as they are placed freely and say nothing about where the
    // content ends.
    auto contentBottom = [&] {
        int bottom = 0;
        for (vcl::TControl* child : page->ControlList())
            if (child->Visible() && child->Align() != vcl::alNone)
                bottom = std::max(bottom, child->Top() + child->Height());
        return bottom;
    };
    resize(800, 500);
    // The test needs a page too tall for the window. If it fits even here, nothing can be scrolled
    // and the later checks would mean nothing.
    ASSERT_GT(page->RangeY(), 0) << "the page fits the smallest window";
    page->SetPositionY(page->RangeY());
    App->ProcessMessages();
    ASSERT_GT(page->PositionY(), 0);

    // A little larger: still scrolled, the list area still shown, and no more room below it
    // than the page's scroll extension.
    resize(800, 560);
    // Growing by 60 pixels shortens the scroll range, so a position at the old end would lie
    // beyond the new one. It must be pulled back, or empty room would open below the content.
    ASSERT_GT(page->RangeY(), 0);
    EXPECT_LE(page->PositionY(), page->RangeY());
    EXPECT_GT(main->SessionPage->FXLayout7->Height(), 0);
    EXPECT_LE(page->ClientHeight() - contentBottom(), page->ScrollExtendY());

    resize(designed.Width(), designed.Height());
    // With room for everything both range and position return to zero. The first text box standing
    // exactly at its margin shows that the children were moved back too, and not just the numbers
    // reset.
    EXPECT_EQ(page->RangeY(), 0);
    EXPECT_EQ(page->PositionY(), 0);
    EXPECT_EQ(main->SessionPage->FXTextBox3->Top(), main->SessionPage->FXTextBox3->Margins()->Top());
    vcl::Free(main);
}
