/*
 * Builds the main window in code, starts the program and runs its pages, settings, update reminder
 * and shutdown. Build creates the controls with text keys and wires the events; FormCreate then
 * runs StartUp, loads the actions, offers a kept session, shows page 1 and asks for the licence if
 * it was not accepted before. Tag numbers tie the sidebar buttons to the page layouts, and SetPage
 * keeps the two in step. SettingsFile holds the user's choices and StatusFile the times of past
 * events. FActionsLoaded guards the session: while it is false, closing the window or a system
 * shutdown saves nothing.
 */
#include "app/MainUI.h"

#include "app/ActionsFile.h"
#include "app/AssetPage.h"
#include "app/AssetPresentation.h"
#include "app/EndUserLicenseUI.h"
#include "app/IconGlyph.h"
#include "app/SaveFailure.h"
#include "app/SessionModel.h"
#include "app/SessionPage.h"
#include "design/controls/Lumo.BlurMaterial.h"
#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.ButtonFit.h"
#include "design/controls/Lumo.Effects.h"
#include "design/controls/Lumo.IconView.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.PopupMenu.h"
#include "design/controls/Lumo.Selector.h"
#include "design/controls/Lumo.TextBox.h"
#include "design/core/Lumo.AppManager.h"
#include "design/core/Lumo.Dialogs.h"
#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.TitlebarPanel.h"
#include "design/core/Lumo.Version.h"
#include "platform/net/URI.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Params.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/RichEdit.h"
#include "platform/vcl/StringList.h"
#include "utility/Tarn.IniSettings.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"
#include "utility/Tarn.SysUtils.h"
#include "utility/Tarn.System.DelayedTask.h"
#include "utility/Tarn.Windows.h"

#include <cstdio>
#include <exception>

namespace Quellora {

// Callers append names straight to the result, as in data + "settings.ini", so it has to end with
// a separator.
std::string DataFolder() {
    return Lumo::AppManagerData->FolderData();
}

namespace {

// The theme selector's items in order: automatic, light, dark.
constexpr Lumo::FXDarkSetting ThemeOfItem[] = {Lumo::FXDarkSetting::Auto, Lumo::FXDarkSetting::ForceLight,
                                               Lumo::FXDarkSetting::ForceDark};

// The reverse of ThemeOfItem: ForceDark gives 2. A setting missing from the table gives 0, the
// automatic item.
int ItemOfTheme(Lumo::FXDarkSetting Theme) {
    for (int i = 0; i < 3; ++i)
        if (ThemeOfItem[i] == Theme)
            return i;
    return 0;
}

// A table row without a native name shows its English name instead, so a menu item is not left
// blank for lack of one.
std::string NativeName(Tarn::TLanguageISO639 Language) {
    const Tarn::TLanguageInfo& row = Tarn::ISO639LanguageTable[Language];
    return std::string(row.NativeName.empty() ? row.EnglishName : row.NativeName);
}

// The user's display name, else the login name; empty when the system tells neither.
std::string UserName() {
    // Each lookup has its own try block: when the display name throws, the login name still gets
    // its turn, and neither failure stops the start-up.
    try {
        return Tarn::GetUserDisplayName();
    } catch (const std::exception&) {
    }
    try {
        return Tarn::GetCurrentUserName();
    } catch (const std::exception&) {
    }
    return "";
}

// A round mask: the account picture shows inside the circle only.
std::unique_ptr<vcl::TBitmap> CircleMask(int Size) {
    auto mask = std::make_unique<vcl::TBitmap>(Size, Size, vcl::pf1bit);
    const double r = Size / 2.0;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            // Distances run from the pixel's centre to the circle's centre. With Size 50, r is 25:
            // pixel (0, 0) is 24.5 off on both axes, and 1200.5 exceeds 625, so it is black; pixel
            // (25, 0) gives 0.25 + 600.25 = 600.5 and is white.
            const double dx = x + 0.5 - r, dy = y + 0.5 - r;
            mask->SetPixel(x, y, dx * dx + dy * dy <= r * r ? vcl::clWhite : vcl::clBlack);
        }
    return mask;
}

// Owner and parent are separate roles: the form owns what is created here, while the parent is the
// layout that shows it.
template <class T> T* Child(vcl::TComponent* Owner, vcl::TWinControl* Parent, const char* Name) {
    T* control = vcl::Create<T>(Owner);
    control->SetName(Name);
    control->SetParent(Parent);
    return control;
}

// Size is the width for a left- or right-aligned control and the height for any other. The
// alClient calls pass 0, because the alignment decides their size.
template <class T>
void Place(T* Control, vcl::TAlign Align, int Size, int Left, int Top, int Right, int Bottom) {
    Control->SetAlign(Align);
    if (Align == vcl::alLeft || Align == vcl::alRight)
        Control->SetWidth(Size);
    else
        Control->SetHeight(Size);
    // The four margins count only while this is on.
    Control->SetAlignWithMargins(true);
    Control->Margins()->SetBounds(Left, Top, Right, Bottom);
}

Lumo::FXTextBox* Header(vcl::TComponent* Owner, vcl::TWinControl* Parent, const char* Name,
                        const char* Text) {
    auto* header = Child<Lumo::FXTextBox>(Owner, Parent, Name);
    Place(header, vcl::alTop, 30, 0, 20, 0, 5);
    header->SetAutoSize(false);
    header->TextFont().SetSize(13);
    header->TextFont().SetStyle(vcl::fsBold);
    header->SetText(Text);
    return header;
}

} // namespace

TMain::TMain(vcl::TComponent* AOwner) : Lumo::FXForm(AOwner) {
    // FormCreate uses the controls and components made in Build, so Build has to be finished
    // before OnCreate fires.
    vcl::ReadComponent(this, [this] { Build(); });
}

// ---- the window as designed ----

void TMain::Build() {
    SetName("Main");
    SetText("Quellora");
    SetPosition(vcl::poScreenCenter);
    SetClientWidth(1084);
    SetClientHeight(792);
    Constraints()->SetMinWidth(800);
    Constraints()->SetMinHeight(500);
    Font().SetName("Segoe UI");
    OnCreate = [this](vcl::TObject* Sender) { FormCreate(Sender); };
    OnShow = [this](vcl::TObject* Sender) { FormShow(Sender); };
    OnResize = [this](vcl::TObject* Sender) { FormResize(Sender); };
    // The test covers the time before StartUp has created the session page.
    OnSightChange = [this](vcl::TObject*) {
        if (SessionPage)
            SessionPage->SightChanged();
    };
    OnCloseQuery = [this](vcl::TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };

    FXTitleBarPanel1 = Child<Lumo::FXTitleBarPanel>(this, this, "FXTitleBarPanel1");
    FXTitleBarPanel1->SetBounds(0, 0, 1084, 31);

    // Identity, data folders, one instance and the window's placement.
    FXAppManager1 = vcl::Create<Lumo::FXAppManager>(this);
    FXAppManager1->SetName("FXAppManager1");
    FXAppManager1->SetApplicationIdentifier("quellora");
    FXAppManager1->SetApplicationName("Quellora");
    FXAppManager1->SetPublisherName("Brightvane");
    FXAppManager1->SetHasAppData(true);
    FXAppManager1->SetAppVersion(AppVersion);
    FXAppManager1->SetAPIName("corvale");
    FXAppManager1->SetSingleInstance(true);
    // SelectLanguage starts the new process while this one is still running; this setting permits
    // the switch it passes for that.
    FXAppManager1->SetSettings({Lumo::FXAppSetting::PermitOverrideSingleInstance});
    // StartUp builds AssetStoreFolder and DatabaseFolder from these same two names, so a rename
    // has to be made in both places.
    FXAppManager1->AppDataStructure()->Add("Asset Store");
    FXAppManager1->AppDataStructure()->Add("Database");
    FXAppManager1->SetUserUpdateWaitDelay(2000);

    CheckLastUpdateInfoTime = vcl::Create<Tarn::TDelayedTask>(this);
    CheckLastUpdateInfoTime->SetName("CheckLastUpdateInfoTime");
    CheckLastUpdateInfoTime->OnTask = [this](vcl::TObject* Sender) { CheckLastUpdateInfoTimeTask(Sender); };
    CheckLastUpdateInfoTime->SetWaiting(true);

    // One menu serves both the settings page and the licence dialog. It stays empty here;
    // PickLanguageBeforePopup fills it each time it opens.
    PickLanguage = vcl::Create<Lumo::FXPopupMenu>(this);
    PickLanguage->SetName("PickLanguage");
    PickLanguage->OnBeforePopup = [this](vcl::TObject* Sender, bool& CanPopup, vcl::TPoint Point) {
        PickLanguageBeforePopup(Sender, CanPopup, Point);
    };

    BuildSidebar();

    // The host of the page title and of the four pages. SetPage searches its direct children, so a
    // new page has to be parented here.
    FXLayout6 = Child<Lumo::FXLayout>(this, this, "FXLayout6");
    FXLayout6->SetAlign(vcl::alClient);

    FXTextBox2 = Child<Lumo::FXTextBox>(this, FXLayout6, "FXTextBox2");
    Place(FXTextBox2, vcl::alTop, 50, 30, 20, 30, 5);
    FXTextBox2->SetAutoSize(false);
    FXTextBox2->TextFont().SetSize(22);
    FXTextBox2->TextFont().SetStyle(vcl::fsBold);
    FXTextBox2->SetText("");

    const std::pair<Lumo::FXLayout**, const char*> pages[] = {{&Pg_Home, "Pg_Home"},
                                                              {&Pg_Assets, "Pg_Assets"},
                                                              {&Pg_Settings, "Pg_Settings"},
                                                              {&Pg_Help, "Pg_Help"}};
    // Tags follow the table's order from 1: Pg_Home is 1, Pg_Assets 2, Pg_Settings 3 and Pg_Help
    // 4. The sidebar buttons carry the same numbers, so reordering this table means changing
    // theirs and the test for page 2 in SetPage. The pages start hidden until SetPage shows one.
    int tag = 1;
    for (const auto& [page, name] : pages) {
        *page = Child<Lumo::FXLayout>(this, FXLayout6, name);
        Place(*page, vcl::alClient, 0, 30, 5, 30, 20);
        (*page)->SetTag(tag++);
        (*page)->SetVisible(false);
    }

    BuildSettingsPage();
    BuildHelpPage();
}

void TMain::BuildSidebar() {
    FXLayout1 = Child<Lumo::FXLayout>(this, this, "FXLayout1");
    FXLayout1->SetAlign(vcl::alLeft);
    FXLayout1->SetWidth(250);

    FXBlurMaterial1 = Child<Lumo::FXBlurMaterial>(this, FXLayout1, "FXBlurMaterial1");
    FXBlurMaterial1->SetAlign(vcl::alClient);

    // The sidebar's content lies over the blur material, which shows through it (also around the
    // round account picture).
    FXLayout2 = Child<Lumo::FXLayout>(this, FXLayout1, "FXLayout2");
    FXLayout2->SetAlign(vcl::alClient);
    FXLayout2->SetTransparent(true);

    FXIconView1 = Child<Lumo::FXIconView>(this, FXLayout2, "FXIconView1");
    FXIconView1->SetBounds(20, 20, 50, 50);
    SetGlyph(FXIconView1->Image(), 0xEE57);

    FXMaskEffect2 = Child<Lumo::FXMaskEffect>(this, FXLayout2, "FXMaskEffect2");
    // The same bounds as the icon view, with a mask of the same 50 pixels, so the circle lies
    // exactly over the picture.
    FXMaskEffect2->SetBounds(20, 20, 50, 50);
    FXMaskEffect2->SetHitTest(false);
    FXMaskEffect2->SetMask(CircleMask(50).get());

    FXValueTextBox1 = Child<Lumo::FXValueTextBox>(this, FXLayout2, "FXValueTextBox1");
    FXValueTextBox1->SetBounds(80, 16, 160, 24);
    FXValueTextBox1->SetAutoSize(false);
    FXValueTextBox1->SetElipsis(true);
    FXValueTextBox1->TextFont().SetSize(11);
    FXValueTextBox1->TextFont().SetStyle(vcl::fsBold);
    FXValueTextBox1->SetValueFormat("%S, %S");
    // Text in double square brackets is a key, which the language manager replaces during StartUp.
    // The value stays empty until StartUp sets the user's name.
    FXValueTextBox1->SetValueName("[[mainui@greeting]]");
    FXValueTextBox1->SetValue("");

    FXTextBox1 = Child<Lumo::FXTextBox>(this, FXLayout2, "FXTextBox1");
    FXTextBox1->SetBounds(80, 40, 160, 36);
    FXTextBox1->SetAutoSize(false);
    FXTextBox1->SetWordWrap(true);
    FXTextBox1->SetLayoutVertical(Lumo::TLayout::Beginning);
    FXTextBox1->TextFont().SetSize(9);
    FXTextBox1->SetText("[[mainui@welcomemain]]");

    // The tag decides which page opens, not the number in the name: FXButton3 opens page 2 and
    // FXButton2 opens page 3.
    const struct {
        Lumo::FXButton** Button;
        const char* Name;
        const char* Text;
        char32_t Icon;
        int Tag;
    } buttons[] = {
        {&FXButton1, "FXButton1", "[[mainui@button_home]]", 0xE80F, 1},
        {&FXButton3, "FXButton3", "[[mainui@button_assets]]", 0xE8B9, 2},
        {&FXButton2, "FXButton2", "[[mainui@button_settings]]", 0xE713, 3},
        {&FXButton7, "FXButton7", "[[mainui@button_help]]", 0xE897, 4},
    };
    // Buttons are 40 high with a gap of 5, so their tops are 100, 145, 190 and 235.
    int top = 100;
    for (const auto& b : buttons) {
        *b.Button = Child<Lumo::FXButton>(this, FXLayout2, b.Name);
        Lumo::FXButton* button = *b.Button;
        button->SetBounds(15, top, 220, 40);
        button->SetButtonKind(Lumo::FXButtonKind::FlatToggle);
        button->SetLayoutHorizontal(Lumo::TLayout::Beginning);
        button->SetMargin(12);
        SetGlyph(button->Image(), b.Icon);
        button->SetTag(b.Tag);
        button->SetText(b.Text);
        // The four buttons share one handler, which reads the page number from the sender's tag.
        button->OnClick = [this](vcl::TObject* Sender) { FXButton1Click(Sender); };
        top += 45;
    }

    FXValueTextBox2 = Child<Lumo::FXValueTextBox>(this, FXLayout2, "FXValueTextBox2");
    Place(FXValueTextBox2, vcl::alBottom, 24, 20, 0, 20, 15);
    FXValueTextBox2->SetAutoSize(false);
    FXValueTextBox2->SetValueName("[[mainui@version]]");
    FXValueTextBox2->SetValue("");
}

void TMain::BuildSettingsPage() {
    Header(this, Pg_Settings, "FXTextBox3", "[[settings@header_language]]");
    auto* languageRow = Child<Lumo::FXLayout>(this, Pg_Settings, "FXLayout7");
    Place(languageRow, vcl::alTop, 38, 0, 5, 0, 0);
    FXButton11 = Child<Lumo::FXButton>(this, languageRow, "FXButton11");
    Place(FXButton11, vcl::alLeft, 300, 0, 0, 0, 0);
    FXButton11->SetButtonKind(Lumo::FXButtonKind::Dropdown);
    FXButton11->SetLayoutHorizontal(Lumo::TLayout::Beginning);
    SetGlyph(FXButton11->Image(), 0xF2B7);
    // The menu is the same object the licence dialog receives; the click handler below tells
    // SelectLanguage which of the two places it was opened from.
    FXButton11->SetDropDown(PickLanguage);
    FXButton11->OnClick = [this](vcl::TObject* Sender) { FXButton11Click(Sender); };

    Header(this, Pg_Settings, "FXTextBox4", "[[settings@header_general]]");
    auto* themeRow = Child<Lumo::FXLayout>(this, Pg_Settings, "FXLayout8");
    Place(themeRow, vcl::alTop, 38, 0, 5, 0, 0);
    auto* themeLabel = Child<Lumo::FXTextBox>(this, themeRow, "FXTextBox5");
    // The selector takes the rest of the row, up to 390 px: at the window's minimum width the three
    // theme names still show whole.
    Place(themeLabel, vcl::alLeft, 100, 0, 0, 10, 0);
    themeLabel->SetAutoSize(false);
    themeLabel->SetText("[[settings@theme]]");
    FXSelector2 = Child<Lumo::FXSelector>(this, themeRow, "FXSelector2");
    Place(FXSelector2, vcl::alClient, 0, 0, 0, 0, 0);
    FXSelector2->Constraints()->SetMaxWidth(390);
    vcl::TStringList themes;
    // These must stay in the order of ThemeOfItem, since the index of the selected item looks up
    // the setting there. StartUp later swaps the keys for translated texts.
    for (const char* item :
         {"[[settings@theme_auto]]", "[[settings@theme_light]]", "[[settings@theme_dark]]"})
        themes.Add(item);
    FXSelector2->SetItems(&themes);
    FXSelector2->SetSelectedItem(0);
    // Attached after the first selection is made, so that selection cannot reach FXSelector2Change
    // while SettingsFile is still null.
    FXSelector2->OnChange = [this](vcl::TObject* Sender) { FXSelector2Change(Sender); };

    Header(this, Pg_Settings, "FXTextBox6", "[[settings@header_advanced]]");
    auto* folderRow = Child<Lumo::FXLayout>(this, Pg_Settings, "FXLayout10");
    Place(folderRow, vcl::alTop, 38, 0, 5, 0, 0);
    FXButton10 = Child<Lumo::FXButton>(this, folderRow, "FXButton10");
    Place(FXButton10, vcl::alLeft, 300, 0, 0, 0, 0);
    FXButton10->SetLayoutHorizontal(Lumo::TLayout::Beginning);
    FXButton10->SetMargin(12);
    SetGlyph(FXButton10->Image(), 0xE838);
    FXButton10->SetText("[[settings@appdata]]");
    FXButton10->OnClick = [this](vcl::TObject* Sender) { FXButton10Click(Sender); };
}

void TMain::BuildHelpPage() {
    // The page scrolls when the window is too low for it.
    auto* page = Child<Lumo::FXScrollLayout>(this, Pg_Help, "FXScrollLayout2");
    page->SetAlign(vcl::alClient);
    auto* product = Child<Lumo::FXTextBox>(this, page, "FXTextBox7");
    Place(product, vcl::alTop, 40, 0, 10, 0, 0);
    product->SetAutoSize(false);
    product->TextFont().SetSize(18);
    product->SetUseAccentAsForeground(true);
    product->SetText("Quellora");

    FXValueTextBox4 = Child<Lumo::FXValueTextBox>(this, page, "FXValueTextBox4");
    Place(FXValueTextBox4, vcl::alTop, 24, 0, 0, 0, 0);
    FXValueTextBox4->SetAutoSize(false);
    FXValueTextBox4->SetValueName("[[help@version]]");
    FXValueTextBox4->SetValue("");

    Header(this, page, "FXTextBox8", "[[help@header_feedback]]");
    auto* description = Child<Lumo::FXTextBox>(this, page, "FXTextBox9");
    Place(description, vcl::alTop, 44, 0, 0, 0, 5);
    // As high as its lines at the page's width.
    description->SetWordWrap(true);
    description->SetLayoutVertical(Lumo::TLayout::Beginning);
    description->SetText("[[help@feedback_description]]");

    RichEdit1 = Child<vcl::TRichEdit>(this, page, "RichEdit1");
    Place(RichEdit1, vcl::alTop, 150, 0, 0, 0, 0);
    // The text ends up in the body of a mail link, which carries no formatting.
    RichEdit1->SetPlainText(true);
    RichEdit1->SetScrollBars(vcl::ssVertical);

    auto* sendRow = Child<Lumo::FXLayout>(this, page, "FXLayout9");
    Place(sendRow, vcl::alTop, 38, 0, 10, 0, 0);
    FXButton9 = Child<Lumo::FXButton>(this, sendRow, "FXButton9");
    Place(FXButton9, vcl::alLeft, 200, 0, 0, 0, 0);
    FXButton9->SetButtonKind(Lumo::FXButtonKind::Accent);
    SetGlyph(FXButton9->Image(), 0xE724);
    FXButton9->SetText("[[help@feedback_send]]");
    FXButton9->OnClick = [this](vcl::TObject* Sender) { FXButton9Click(Sender); };

    Header(this, page, "FXTextBox10", "[[help@header_support]]");
    FXButton8 = Child<Lumo::FXButton>(this, page, "FXButton8");
    Place(FXButton8, vcl::alTop, 30, 0, 0, 0, 0);
    FXButton8->SetButtonKind(Lumo::FXButtonKind::Link);
    FXButton8->SetLayoutHorizontal(Lumo::TLayout::Beginning);
    SetGlyph(FXButton8->Image(), 0xE71B);
    FXButton8->SetHyperLinkURL(ProductWebPage);
    FXButton8->SetText("[[help@support_officialsite]]");
}

// ---- start-up ----

void TMain::FormCreate(vcl::TObject*) {
    // A second instance that was told to close builds nothing more and writes nothing.
    if (Lumo::AppManagerData->InstanceClosing())
        return;
    try {
        StartUp();
        // The actions last: a start-up that failed before never saves over them.
        FActionsLoad = LoadActions();
    } catch (const std::exception& e) {
        // The text is fixed English, because the failure may have come before the language manager
        // was ready. The box has no owner window, as the main window is not shown yet.
        Lumo::FXMessageBox box;
        box.Title = "Quellora could not start";
        box.Text = e.what();
        box.Execute();
        EndProcess(1);
        return;
    }
    // From here on, closing the window or a system shutdown saves the session.
    FActionsLoaded = true;
    // Comes after StartUp, whose translations the question uses, and before the session page
    // starts, so that the page begins with the recovered actions if the user takes them.
    OfferRecoveredSession();
    SessionPage->Startup();
    SetPage(1);

    // A missing entry counts as not accepted, so the dialog returns at each start until the user
    // agrees.
    if (!SettingsFile->Get<bool>("Eula accepted", "General", false)) {
        if (!AskLicence()) {
            // Cleared before the process ends, so that FormCloseQuery writes nothing for a user
            // who refused the licence.
            FActionsLoaded = false;
            EndProcess(0);
            return;
        }
        SettingsFile->Put<bool>("Eula accepted", "General", true);
    }
    // Until this is set, a reminder that falls due merely leaves FUpdateReminderDue behind, which
    // the next step picks up.
    FStartUpDone = true;
    // The update reminder waited for the licence answer.
    if (FUpdateReminderDue)
        CheckLastUpdateInfoTime->Run();

    // Resizes that arrived before the session page existed were skipped, so the page is laid out
    // once now.
    FormResize(this);
}

// The order matters: folders and settings files come first because later steps read them, both
// pages are built before the translation walks the component tree, and the theme selector is
// filled last from the mode in force. An exception passes to FormCreate, which reports it and ends
// the program.
void TMain::StartUp() {
    OnThemeChange = [this](vcl::TObject* Sender, Lumo::FXThemeType, bool, vcl::TColor) {
        ApplyThemeColors(Sender);
    };
    // At this point it colours just the help page's text field; the asset and session pages do not
    // exist yet and are passed over.
    ApplyThemeColors(this);

    const std::string data = DataFolder();
    AssetStoreFolder = data + "Asset Store/";
    DatabaseFolder = data + "Database/";
    SettingsFile = std::make_unique<Tarn::TSettingsManager>(data + "settings.ini");
    StatusFile = std::make_unique<Tarn::TSettingsManager>(data + "status.ini");

    FXValueTextBox1->SetValue(UserName());
    const std::string version = Lumo::FXVersion(AppVersion).ToString();
    FXValueTextBox2->SetValue(version);
    FXValueTextBox4->SetValue(version);

    try {
        const std::string picture = Tarn::GetAccountPicture("96");
        // A path without a file behind it also leaves the default icon.
        if (rtl::FileExists(picture)) {
            FXIconView1->Image()->GetSelectPicture()->LoadFromFile(picture);
            // Switched after the load, so a picture that fails to load leaves the glyph showing.
            FXIconView1->Image()->SetIconType(Lumo::FXIconType::Image);
        }
    } catch (const std::exception&) {
        // The default icon stays.
    }

    LoadAssets();
    AssetPage = vcl::Create<TAssetPage>(this, Pg_Assets);

    auto reader = std::make_unique<Tarn::TLanguageManagerDirectoryReader>("Localizations");
    CurrentLanguage = Tarn::ISO_en;
    AvailableLanguages = reader->GetLanguages();

    // Zero stands for no saved choice. A saved number is taken only if it is among the languages
    // found in the folder; a language since removed falls back to English.
    const int saved = SettingsFile->Get<int>("Language", "Language", 0);
    for (const Tarn::TLanguageISO639 language : AvailableLanguages)
        if (saved != 0 && language == saved)
            CurrentLanguage = language;

    // The stored number is the value of the setting's enum, as FXSelector2Change writes it, not
    // the selector's item index. A missing entry gives -1, which fails the range test and leaves
    // the theme manager's own mode.
    const int theme = SettingsFile->Get<int>("Theme", "General", -1);
    if (theme >= 0 && theme <= 2)
        Lumo::GlobalThemeManager->SetDarkThemeMode(static_cast<Lumo::FXDarkSetting>(theme));

    // Built before the translation below, which reaches its texts too.
    SessionPage = vcl::Create<TSessionPage>(this, Pg_Home);
    SessionPage->AssetAccess.LoadAssetInfo = LoadAssetInfo;
    SessionPage->AssetAccess.GetHiddenItemsBySearch = GetHiddenItemsBySearch;

    // The reader is given away here, which is why AvailableLanguages was filled from it earlier.
    Tarn::InitLanguageManager(CurrentLanguage, Tarn::ISO_en, std::move(reader));
    Tarn::LangApplyToComponent(this, true);
    // The buttons alone in their rows grow with their translated texts.
    for (Lumo::FXButton* button : {FXButton9, FXButton10})
        Lumo::WidenToText(*button);

    const Tarn::TLanguageISO639 running = Tarn::GlobalLanguageManager()->GetLanguage();
    ExtendedLocalizationFolder = Tarn::GetApplicationFolder() + "/LocalizationExtended/" +
                                 Tarn::LanguageCodeToText(Tarn::ISO639LanguageTable[running].LanguageCode) +
                                 "/";

    // Paired by index with DialogButtonLabels, so the order has to match that array. The loop runs
    // to the array's size: a longer array needs more keys here.
    const char* const labels[] = {"L_YES",    "L_NO",  "L_OK",      "L_CANCEL",   "L_ABORT", "L_RETRY",
                                  "L_IGNORE", "L_ALL", "L_NOTOALL", "L_YESTOALL", "L_HELP",  "L_CLOSE"};
    for (size_t i = 0; i < Lumo::DialogButtonLabels.size(); ++i)
        Lumo::DialogButtonLabels[i] = Tarn::LangStr(labels[i], "DIALOGS");

    // The selector's items are parsed one by one into a new list. The selection is set again after
    // the list is replaced, from the mode the theme manager reports.
    vcl::TStringList themes;
    for (int i = 0; i < FXSelector2->Items()->Count(); ++i)
        themes.Add(Tarn::LangParse(FXSelector2->Items()->Strings(i)));
    FXSelector2->SetItems(&themes);
    FXSelector2->SetSelectedItem(ItemOfTheme(Lumo::GlobalThemeManager->GetDarkThemeMode()));

    FXButton11->SetText(NativeName(running));
}

bool TMain::AskLicence() {
    // Owned by the application: the main window is not shown yet.
    auto* dialog = vcl::Create<TEndUserLicense>(vcl::Application, PickLanguage);
    vcl::TModalResult result = vcl::mrNone;
    try {
        // The dialog is freed on both ways out; otherwise a throwing dialog would stay with the
        // application until the program ends.
        result = dialog->ShowModal();
    } catch (...) {
        vcl::Free(dialog);
        throw;
    }
    vcl::Free(dialog);
    // Any result other than mrYes counts as a refusal, and FormCreate then ends the program.
    return result == vcl::mrYes;
}

void TMain::FormShow(vcl::TObject*) {
    // Read means the actions loaded normally and there is nothing to tell.
    if (FActionsLoad == TActionsLoad::Read)
        return;
    // Told once, after the window is on the screen.
    const std::string key = FActionsLoad == TActionsLoad::KeptAside ? "actionsbad" : "actionscopied";
    // Reset before the notice is started, so showing the window again does not repeat it.
    FActionsLoad = TActionsLoad::Read;
    auto* notice = vcl::Create<Tarn::TDelayedTask>(this);
    notice->SetInterval(1);
    // The key is captured by value, because the task runs after this method has returned and its
    // locals are gone.
    notice->OnTask = [this, notice, key](vcl::TObject*) {
        Lumo::FXMessageBox box(this);
        box.Title = Tarn::LangStr(key + "_title", "DIALOGS");
        box.Text = Tarn::LangStr(key + "_text", "DIALOGS");
        box.Execute();
        // Has to stay the last step: the captured values belong to the handler of the task being
        // freed.
        vcl::Free(notice);
    };
    notice->Run();
}

void TMain::FormResize(vcl::TObject*) {
    if (SessionPage)
        SessionPage->FormResize();
}

// ---- pages ----

void TMain::SetPage(uint8_t Page) {
    // A repeated request does nothing here, which is why FXButton1Click calls CheckPageButtons
    // itself.
    if (Page == FCurrentPage)
        return;
    // Stored first, because CheckPageButtons reads it.
    FCurrentPage = Page;
    CheckPageButtons();
    // The cast and the tag test pick out the pages and leave out the title, which sits in the same
    // layout.
    for (vcl::TControl* control : FXLayout6->ControlList())
        if (auto* page = dynamic_cast<Lumo::FXLayout*>(control); page && page->Tag() > 0)
            page->SetVisible(page->Tag() == Page);
    // Switching pages shows or hides the session page without any event of the window itself, so
    // it is told here.
    if (SessionPage)
        SessionPage->SightChanged();
    if (Page == 2)
        AssetPage->PageShown();
}

// Makes the buttons match FCurrentPage and copies the checked button's text into the page title.
// The title therefore needs no key of its own: on page 3 it reads like the settings button, in the
// running language.
void TMain::CheckPageButtons() {
    for (vcl::TControl* control : FXLayout2->ControlList())
        if (auto* button = dynamic_cast<Lumo::FXButton*>(control); button && button->Tag() > 0) {
            button->SetChecked(button->Tag() == FCurrentPage);
            if (button->Checked())
                FXTextBox2->SetText(button->Text());
        }
}

void TMain::FXButton1Click(vcl::TObject* Sender) {
    // The cast is unchecked, so this handler suits only components whose tag is a page number; the
    // sidebar's tags run from 1 to 4.
    SetPage(static_cast<uint8_t>(static_cast<vcl::TComponent*>(Sender)->Tag()));
    // A click on the shown page's button toggled it off: it stays checked.
    CheckPageButtons();
}

// ---- settings page ----

void TMain::FXButton11Click(vcl::TObject*) {
    // A language picked from this page is saved for the next start, and SelectLanguage does not
    // restart the program.
    RestartOnLanguageChange = false;
}

void TMain::PickLanguageBeforePopup(vcl::TObject*, bool&, vcl::TPoint) {
    // Rebuilt at each opening, so the check mark follows the latest choice, even one that takes
    // effect at the next start.
    PickLanguage->Items()->Clear();
    for (size_t i = 0; i < AvailableLanguages.size(); ++i) {
        Lumo::FXPopupItem* item = PickLanguage->Items()->AddNew();
        item->SetText(NativeName(AvailableLanguages[i]));
        item->OnClick = [this](vcl::TObject* Sender) { SelectLanguage(Sender); };
        // The tag is the index into AvailableLanguages, which SelectLanguage uses to find the
        // language again.
        item->SetTag(static_cast<intptr_t>(i));
        item->SetChecked(AvailableLanguages[i] == CurrentLanguage);
    }
}

void TMain::SelectLanguage(vcl::TObject* Sender) {
    auto* item = dynamic_cast<Lumo::FXPopupItem*>(Sender);
    if (!item || item->Tag() < 0 || static_cast<size_t>(item->Tag()) >= AvailableLanguages.size())
        return;
    FXButton11->SetText(item->Text());
    // Changes the choice but not the texts on screen: the language manager keeps the language it
    // was started with until the program runs again.
    CurrentLanguage = AvailableLanguages[item->Tag()];
    SettingsFile->Put<int>("Language", "Language", CurrentLanguage);

    if (RestartOnLanguageChange) {
        // The new process starts before this one ends, so it needs the switch to get past the
        // single-instance check. The choice was already saved above, so the new process reads it.
        Tarn::ShellRun(rtl::ParamStr(0), true, "-override-single-instance");
        EndProcess(0);
        return;
    }
    if (!FLanguageNoticeShown) {
        // Set before the box opens, so the notice appears once per run however often the language
        // is changed.
        FLanguageNoticeShown = true;
        Lumo::FXMessageBox box(this);
        box.Title = Tarn::LangStr("langchanged_title", "DIALOGS");
        box.Text = Tarn::LangStr("langchanged_text", "DIALOGS");
        box.Execute();
    }
}

void TMain::FXSelector2Change(vcl::TObject*) {
    // An index outside 0 to 2, such as -1 for no selection, would read past ThemeOfItem.
    const int item = FXSelector2->SelectedItem();
    if (item < 0 || item > 2)
        return;
    Lumo::GlobalThemeManager->SetDarkThemeMode(ThemeOfItem[item]);
    // Saves the mode as the theme manager now reports it, in the numbering StartUp casts back.
    SettingsFile->Put<int>("Theme", "General",
                           static_cast<int>(Lumo::GlobalThemeManager->GetDarkThemeMode()));
}

void TMain::FXButton10Click(vcl::TObject*) {
    Tarn::ShellRun(DataFolder());
}

// ---- help page ----

void TMain::FXButton9Click(vcl::TObject*) {
    // Subject and text are encoded because they sit inside a link: a plain & typed by the user
    // would otherwise start a new field and cut the message short.
    const std::string link = std::string("mailto:") + FeedbackAddress +
                             "?subject=" + net::TIdURI::ParamsEncode("Feedback - Quellora") +
                             "&body=" + net::TIdURI::ParamsEncode(RichEdit1->Text());
    Tarn::ShellRun(link);
}

void TMain::ApplyThemeColors(vcl::TObject*) {
    if (!Lumo::GlobalThemeManager)
        return;
    const Lumo::FXCompleteColorSets& colors = Lumo::GlobalThemeManager->SystemColorSet;
    RichEdit1->SetColor(Lumo::GetThemeColor(colors, Lumo::FXColorKind::BackGroundInterior));
    RichEdit1->Font().SetColor(Lumo::GetThemeColor(colors, Lumo::FXColorKind::ForeGround));
    // Both pages may still be null, since StartUp calls this before creating them.
    if (AssetPage)
        AssetPage->ApplyTheme();
    if (SessionPage)
        SessionPage->ThemeChanged();
}

// ---- update reminder ----

void TMain::CheckLastUpdateInfoTimeTask(vcl::TObject*) {
    if (!FStartUpDone) {
        // Nothing is written before the licence is answered; the reminder comes after it.
        FUpdateReminderDue = true;
        return;
    }
    // Zero means no time was stored yet. The first run stores the current time and asks nothing; a
    // run 10 days later returns without writing; one 30 days later stores the new time and asks.
    const double last = StatusFile->Get<double>("Last update info", "App", 0);
    const rtl::TDateTime now = rtl::Now();
    if (last != 0 && rtl::DaysBetween(now, last) < 30)
        return;
    // Written before the question, so an answer of No also waits another 30 days.
    StatusFile->Put<double>("Last update info", "App", now);
    if (last == 0)
        return;
    Lumo::FXModalDialog question(this);
    question.Title = Tarn::LangStr("update_title", "DIALOGS");
    question.Text = Tarn::LangStr("update_text", "DIALOGS");
    question.Buttons = {Lumo::mbYes, Lumo::mbNo};
    if (question.Execute() == vcl::mrYes)
        Tarn::ShellRun(ProductWebPage);
}

// ---- shutdown ----

void TMain::FormCloseQuery(vcl::TObject*, bool& CanClose) {
    // CanClose keeps its incoming value and nothing is saved. The pages are left alone too, as a
    // failed start-up may not have created them.
    if (!FActionsLoaded)
        return;
    if (FEndingBySignal) {
        // The system ends the program (a logout): no one is there to answer a question.
        SaveOrKeepForRecovery();
    } else {
        // The callback reports a failed save, with the file's path and the reason; the returned
        // value decides whether the window closes.
        CanClose = ActionsCloseRequest(*StatusFile, [this](const std::exception&) {
            Lumo::FXMessageBox box(this);
            box.Title = Tarn::LangStr("savefailed_title", "DIALOGS");
            box.Text = Tarn::LangStr("savefailed_text", "DIALOGS") + "\n" + PathOnLines(ActionsFilePath()) +
                       "\n" + SaveFailureReason(ActionsFilePath());
            box.Execute();
        });
        // When the close is called off, the pages must keep working, so they are shut down only
        // past this point.
        if (!CanClose)
            return;
    }
    AssetPage->Close();
    SessionPage->Shutdown();
}

// Without an open dialog, the normal close runs and FormCloseQuery does the saving. With one, the
// close query is bypassed, and the session is saved directly.
void TMain::EndBySignal() {
    // Set before Close, which leads to FormCloseQuery, where it selects saving without questions.
    FEndingBySignal = true;
    if (vcl::ModalForms().empty()) {
        Close();
        return;
    }
    // A dialog runs its own loop: the session is saved here, then every loop ends.
    if (FActionsLoaded)
        SaveOrKeepForRecovery();
    // Keeps a close query that still arrives while the loops end from saving again or shutting
    // down the pages.
    FActionsLoaded = false;
    vcl::Application->Terminate();
}

// Tries three places in turn, asking nothing: the actions file, then the recovery file that
// OfferRecoveredSession reads at the next start, then the standard error. No exception from either
// file leaves the method.
void TMain::SaveOrKeepForRecovery() {
    try {
        SaveActions();
        // Has its own try block, so a failure to store the time is not taken for a failed save and
        // does not produce a recovery file.
        try {
            StatusFile->Put<double>("Last ran", "App", rtl::Now());
        } catch (const std::exception&) {
            // Only the time of the last run is lost.
        }
        return;
    } catch (const std::exception&) {
    }
    try {
        SaveRecoveryFile();
        std::fprintf(stderr,
                     "Quellora: the actions could not be saved to \"%s\"; the session was kept in \"%s\" "
                     "and is offered back at the next start.\n",
                     ActionsFilePath().c_str(), RecoveryFilePath().c_str());
    } catch (const std::exception& e) {
        // Nowhere to keep it: the session goes to the standard error, the last place left.
        std::fprintf(stderr,
                     "Quellora: the actions could not be saved to \"%s\", nor kept in \"%s\" (%s). "
                     "The session was:\n%s\n",
                     ActionsFilePath().c_str(), RecoveryFilePath().c_str(), e.what(),
                     ActionsToJson()->ToJSON().c_str());
    }
}

void TMain::OfferRecoveredSession() {
    std::vector<TActionData> recovered;
    // Without a session to offer, the start goes on with the actions already loaded.
    if (!LoadRecoveryFile(recovered))
        return;
    Lumo::FXModalDialog question(this);
    question.Title = Tarn::LangStr("recovered_title", "DIALOGS");
    question.Text = rtl::Format(Tarn::LangStr("recovered_text", "DIALOGS"),
                                {static_cast<int>(recovered.size()), PathOnLines(RecoveryFilePath())});
    question.Buttons = {Lumo::mbYes, Lumo::mbNo};
    question.ButtonDynamicSizing = true;
    // Yes replaces the loaded actions as a whole; the two lists are not merged. Any other answer
    // keeps the loaded ones.
    if (question.Execute() == vcl::mrYes)
        SessionActions = std::move(recovered);
    // Deleted after either answer, so the same session is not offered twice. It stays on disk
    // while the question is open, so a program ended at that moment can offer it again.
    DeleteRecoveryFile();
}

} // namespace Quellora
