/*
 * Builds a wizard window's controls and drives its pages and steps, while the derived window
 * supplies the decisions through virtual methods. BuildFrame comes first, because pages and
 * buttons go into its containers; TranslateWindow and ShowPicturesAndTheme then work on the
 * finished controls. ShowPage finds pages by their tag and hands the old and the new one to
 * PanelAnimate, whose finish handler docks the new page and hides the old. Once the step timer is
 * on, StepTick waits for the program's processes to end and then advances FStepCounter, which also
 * decides whether Cancel still has an effect.
 */
#include "installer/shared/WizardForm.h"

#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.PopupMenu.h"
#include "design/controls/Lumo.Progress.h"
#include "design/controls/Lumo.TextBox.h"
#include "design/core/Lumo.Animation.Component.h"
#include "design/core/Lumo.ThemeManager.h"
#include "installer/shared/InstallerShared.h"
#include "installer/shared/Lumo.Lists.Strings.h"
#include "installer/shared/PageFit.h"
#include "installer/shared/Tarn.Visual.Image.h"
#include "installer/shared/Tarn.Windows.h"
#include "installer/shared/WizardBuilder.h"
#include "platform/resources/Resources.h"
#include "platform/vcl/ExtCtrls.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"

#include <cmath>

namespace InstallerShared {

namespace {

// Icon-font glyphs of the window.
constexpr const char* GlyphLanguage = "\xEE\x9D\xB4"; // U+E774
constexpr const char* GlyphStop = "\xEE\x9C\x9A";     // U+E71A

} // namespace

// The program description is copied, but its pointers are not followed: the flags and the failure
// text they point to must outlive the window.
TWizardForm::TWizardForm(vcl::TComponent* AOwner, const TWizardProgram& program)
    : Lumo::FXForm(AOwner), FProgram(program) {}

TWizardForm::~TWizardForm() {
    // A tick reaches pure virtual methods such as StepsDone, and the derived part is already gone
    // when this destructor runs, so no tick may come any more. The timer is null if BuildStepTimer
    // was never called.
    if (FStepTimer)
        FStepTimer->SetEnabled(false);
}

void TWizardForm::BuildFrame(const char* formName) {
    SetName(formName);
    SetText(Mainui("caption"));
    SetBorderStyle(vcl::bsSingle);
    SetBorderIcons({vcl::biSystemMenu, vcl::biMinimize});
    SetPosition(vcl::poScreenCenter);
    SetClientWidth(734);
    SetClientHeight(461);
    Font().SetName("Segoe UI");
    OnCloseQuery = [this](vcl::TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
    // The handler calls the virtual FormCreate later, when the form raises OnCreate, so the
    // derived window's version runs and not one cut short by construction.
    OnCreate = [this](vcl::TObject* Sender) { FormCreate(Sender); };

    // The cover: the program's logo on a band of the theme's inner background.
    Cover_Panel = vcl::Create<vcl::TPanel>(this);
    Cover_Panel->SetName("Cover_Panel");
    Cover_Panel->SetParent(this);
    Cover_Panel->SetBounds(0, 0, 230, 461);
    Cover_Panel->SetAlign(vcl::alLeft);
    Cover_Panel->SetBevelOuter(vcl::TBevelCut::bvNone);
    // With the parent's background drawn through, the colour that ThemeChange sets on the panel
    // would not show.
    Cover_Panel->SetParentBackground(false);
    Cover_Panel->SetCaption("");
    Cover_Image = Place<Tarn::CImage>(this, Cover_Panel, "Cover_Image", 0, 0, 230, 461);
    Cover_Image->SetAlign(vcl::alClient);
    Cover_Image->SetDrawMode(Tarn::TDrawMode::Center);

    Main_Container = Place<Lumo::FXLayout>(this, this, "Main_Container", 230, 0, 504, 461);
    Main_Container->SetAlign(vcl::alClient);
    // The design sizes add up: 230 for the cover and 504 for the main container make the client
    // width of 734, and 397 for the pages and 64 for the button row make its height of 461.
    Buttons_Container = Place<Lumo::FXLayout>(this, Main_Container, "Buttons_Container", 0, 397, 504, 64);
    Buttons_Container->SetAlign(vcl::alBottom);
    Panels_Container = Place<Lumo::FXLayout>(this, Main_Container, "Panels_Container", 0, 0, 504, 397);
    Panels_Container->SetAlign(vcl::alClient);
}

// Only the addresses of languages and current are kept, and the menu reads them each time it
// opens. Both must therefore live as long as the window; a temporary must not be passed.
void TWizardForm::BuildLanguageButton(int left, const std::vector<Tarn::TLanguageISO639>& languages,
                                      const Tarn::TLanguageISO639& current) {
    FLanguages = &languages;
    FCurrentLanguage = &current;
    PickLang = vcl::Create<Lumo::FXPopupMenu>(this);
    PickLang->SetName("PickLang");
    PickLang->OnBeforePopup = [this](vcl::TObject* Sender, bool& CanPopup, vcl::TPoint Point) {
        PickLangBeforePopup(Sender, CanPopup, Point);
    };
    FXButton2 = MakeButton(Buttons_Container, "FXButton2", "", left, 14, 70, 36, GlyphLanguage);
    FXButton2->SetButtonKind(Lumo::FXButtonKind::Dropdown);
    FXButton2->SetShowText(false);
    FXButton2->SetTag(1);
    FXButton2->SetDropDown(PickLang);
}

void TWizardForm::BuildNextButton() {
    Navigation_Next = MakeButton(Buttons_Container, "Navigation_Next", Mainui("btn_next"), 380, 14, 110, 36);
    Navigation_Next->SetAnchors({vcl::akRight, vcl::akTop});
    Navigation_Next->SetButtonKind(Lumo::FXButtonKind::Accent);
    Navigation_Next->SetTag(2);
    Navigation_Next->OnClick = [this](vcl::TObject* Sender) { NavClicker(Sender); };

    // Cancel has the same bounds as Next, so the two should not be visible together. Both end at
    // 380 + 110 = 490, and the right anchor keeps the remaining 14 of the 504 wide row when the
    // window's width differs.
    Navigation_Cancel =
        MakeButton(Buttons_Container, "Navigation_Cancel", Mainui("btn_cancel"), 380, 14, 110, 36);
    Navigation_Cancel->SetAnchors({vcl::akRight, vcl::akTop});
    Navigation_Cancel->SetVisible(false);
    Navigation_Cancel->OnClick = [this](vcl::TObject* Sender) { Navigation_CancelClick(Sender); };
}

// Both the timer and the slide are made here, so this must run before ShowPage or Animating, which
// use PanelAnimate without a null check. The timer is returned switched off; the steps begin only
// when it is enabled.
vcl::TTimer* TWizardForm::BuildStepTimer(const char* name) {
    FStepTimer = vcl::Create<vcl::TTimer>(this);
    FStepTimer->SetName(name);
    FStepTimer->SetEnabled(false);
    FStepTimer->SetInterval(750);
    FStepTimer->SetOnTimer([this](vcl::TObject*) { StepTick(); });

    PanelAnimate = vcl::Create<Lumo::FXIntAnim>(this);
    PanelAnimate->SetName("PanelAnimate");
    PanelAnimate->SetPropertyName("Left");
    PanelAnimate->SetKind(Lumo::FXAnimationKind::ReverseExpo);
    PanelAnimate->SetDuration(0.5f);
    // The slide starts from wherever AnimatePage has put the page, its Left being the container's
    // width, and ends at 0.
    PanelAnimate->SetStartFromCurrent(true);
    PanelAnimate->SetEndValue(0);
    PanelAnimate->SetLatencyAdjustments(true);
    PanelAnimate->SetOnStart([this](vcl::TObject* Sender) { PanelAnimateStart(Sender); });
    PanelAnimate->SetOnFinish([this](vcl::TObject* Sender) { PanelAnimateFinish(Sender); });
    return FStepTimer;
}

// The controls are stacked by fixed offsets: the title ends at 48, the text at 100, the list at
// 278 and the button at 326, inside the 365 that MakePage gives a page. A taller control means
// moving those below it.
void TWizardForm::BuildProcessesPage(int tag, bool wrapNames) {
    Page_Processes = MakePage(this, Panels_Container, "Page_Processes", tag);
    Processes_Title =
        MakeText(this, Page_Processes, "Processes_Title", Mainui("processes_title"), 20, 16, 460, 32, 14);
    Processes_Text =
        MakeText(this, Page_Processes, "Processes_Text", Mainui("processes_text"), 20, 52, 460, 48);
    Process_Names =
        Place<Lumo::FXLinearStringsList>(this, Page_Processes, "Process_Names", 20, 108, 460, 170);
    Process_Names->ItemMargins()->SetAround(5);
    Process_Names->SetFullLine(false);
    Process_Names->SetItemWidth(150);
    if (wrapNames) {
        Process_Names->SetWrap(true);
        Process_Names->SetSpacingRow(8);
        Process_Names->SetSpacingColumn(8);
    }
    Process_Names->Items()->SetText("application.exe");
    Navigation_Terminate = MakeButton(Page_Processes, "Navigation_Terminate", Mainui("processes_killall"), 20,
                                      290, 170, 36, GlyphStop);
    Navigation_Terminate->OnClick = [this](vcl::TObject* Sender) { Navigation_TerminateClick(Sender); };
}

void TWizardForm::BuildLogo(vcl::TWinControl* page) {
    Installer_Logo = Place<Tarn::CImage>(this, page, "Installer_Logo", 20, 24, 80, 80);
    Installer_Logo->SetDrawMode(Tarn::TDrawMode::Fit);
}

// The title starts at 20, so textTop has to be at least 20 + titleHeight to keep the two apart: a
// title 32 high needs 52 or more.
void TWizardForm::BuildSuccessPage(int tag, int titleHeight, int textTop) {
    Page_Success = MakePage(this, Panels_Container, "Page_Success", tag);
    Success_Title =
        MakeText(this, Page_Success, "Success_Title", Mainui("success_title"), 20, 20, 460, titleHeight, 15);
    Success_Text = MakeText(this, Page_Success, "Success_Text", Mainui("success_text"), 20, textTop, 460, 60);
}

void TWizardForm::BuildErrorPage(int tag, int titleHeight, int textTop) {
    Page_Error = MakePage(this, Panels_Container, "Page_Error", tag);
    Error_Title =
        MakeText(this, Page_Error, "Error_Title", Mainui("error_title"), 20, 20, 460, titleHeight, 15);
    Error_Text = MakeText(this, Page_Error, "Error_Text", Mainui("error_text"), 20, textTop, 460, 80);
}

// The form owns the button whatever its parent is, so a button on a page is freed with the form.
// Without a glyph the button's image settings stay as they were created.
Lumo::FXButton* TWizardForm::MakeButton(vcl::TWinControl* parent, const char* name, const std::string& text,
                                        int left, int top, int width, int height, const char* glyph) {
    auto* button = Place<Lumo::FXButton>(this, parent, name, left, top, width, height);
    button->SetText(text);
    if (glyph) {
        button->Image()->SetIconType(Lumo::FXIconType::SegoeIcon);
        button->Image()->SetSelectSegoe(glyph);
    }
    return button;
}

// Has to follow the Build methods: the texts they set are references from Mainui, and controls
// made after this call would keep showing them. The theme handler set here colours Cover_Panel,
// which must exist by then.
void TWizardForm::TranslateWindow() {
    OnThemeChange = [this](vcl::TObject* Sender, Lumo::FXThemeType Type, bool Dark, vcl::TColor Accent) {
        ThemeChange(Sender, Type, Dark, Accent);
    };
    Tarn::LangApplyToComponent(this, true);
}

// Needs BuildFrame and BuildLogo to have run, since both images are used without a null check.
// Without the resource they simply stay empty.
void TWizardForm::ShowPicturesAndTheme() {
    std::string_view logo;
    if (rtl::FindResource("applogo", logo)) {
        try {
            vcl::TPicture picture;
            picture.LoadFromMemory(reinterpret_cast<const uint8_t*>(logo.data()), logo.size());
            Installer_Logo->SetPicture(&picture);
            Cover_Image->SetPicture(&picture);
        } catch (const std::exception&) {
            // The window works without its pictures.
        }
    }
    // Called directly so that the colours are right before any theme change is reported. Without a
    // theme manager the window counts as light.
    ThemeChange(this, Lumo::FXThemeType::AppTheme,
                Lumo::GlobalThemeManager && Lumo::GlobalThemeManager->GetDarkTheme(), 0);
}

bool TWizardForm::Animating() const {
    return PanelAnimate->Status() != Lumo::FXTaskStatus::Stopped;
}

// Sorts the pages by tag into the old one, the new one and the rest, which are hidden at once. The
// old page stays visible under the slide until PanelAnimateFinish. Tags must be unique among the
// pages, as a later match replaces an earlier one.
void TWizardForm::ShowPage(int Page) {
    SetWindowUpdateLocked(true);
    vcl::TControl* oldPage = nullptr;
    vcl::TControl* newPage = nullptr;
    for (int i = 0; i < Panels_Container->ControlCount(); ++i) {
        vcl::TControl* control = Panels_Container->Controls(i);
        if (!dynamic_cast<vcl::TWinControl*>(control))
            continue;
        // FPage is tested first, so asking for the page already shown leaves newPage null: nothing
        // slides, and only the button row is refreshed.
        if (control->Tag() == FPage)
            oldPage = control;
        else if (control->Tag() == Page)
            newPage = control;
        else
            control->SetVisible(false);
    }
    // Set before ShowButtonsFor, so that CurrentPage already gives the new page there.
    FPage = Page;
    ShowButtonsFor(Page);
    // Follows ShowButtonsFor, which may change the buttons that the row has to fit.
    FitButtonRow(*Buttons_Container, 110, 8);
    AnimatePage(newPage, oldPage);
    // Fitted once shown: a hidden control lays its text out again only when it is resized shown.
    if (auto* page = dynamic_cast<vcl::TWinControl*>(newPage))
        FitPage(*page);
    SetWindowUpdateLocked(false);
}

void TWizardForm::AnimatePage(vcl::TControl* New, vcl::TControl* Old) {
    if (!New)
        return;
    if (PanelAnimate->Running())
        PanelAnimate->Stop();
    New->BringToFront();
    if (auto* layout = dynamic_cast<Lumo::FXWindowsControl*>(New))
        layout->PaddingFill()->SetAround(5);
    // A page docked to the client area would be put back to fill it, so docking is off during the
    // slide. The page starts just outside the right edge: in a container 504 wide its Left runs
    // from 504 to 0.
    New->SetAlign(vcl::alNone);
    New->SetBounds(Panels_Container->Width(), 0, Panels_Container->Width(), Panels_Container->Height());
    New->SetVisible(true);
    // Remembered for PanelAnimateFinish, and set after the Stop above so that a slide cut short
    // cannot clear it.
    FAnimatedOld = Old;
    PanelAnimate->SetComponent(New);
    PanelAnimate->Start();
}

void TWizardForm::EnableNavigation(bool enabled) {
    Navigation_Next->SetEnabled(enabled);
}

void TWizardForm::PanelAnimateStart(vcl::TObject*) {
    EnableNavigation(false);
}

// Undoes what the slide needed: Next is enabled again and the page is docked, so that it follows
// the container's size from now on.
void TWizardForm::PanelAnimateFinish(vcl::TObject*) {
    EnableNavigation(true);
    if (auto* page = dynamic_cast<vcl::TControl*>(PanelAnimate->Component()))
        page->SetAlign(vcl::alClient);
    // The old page may be null, as before the first page, and the page that has just slid in must
    // never be hidden.
    if (FAnimatedOld && FAnimatedOld != PanelAnimate->Component())
        FAnimatedOld->SetVisible(false);
    FAnimatedOld = nullptr;
}

// The menu is rebuilt at each opening, so the check mark follows the current language. Each item's
// tag is its index in FLanguages, not the language's own value; PickLanguage relies on that.
void TWizardForm::PickLangBeforePopup(vcl::TObject*, bool&, vcl::TPoint) {
    PickLang->Items()->Clear();
    for (size_t i = 0; i < FLanguages->size(); ++i) {
        const Tarn::TLanguageISO639 language = (*FLanguages)[i];
        Lumo::FXPopupItem* item = PickLang->Items()->AddNew();
        item->SetText(std::string(Tarn::ISO639LanguageTable[size_t(language)].EnglishName));
        item->SetTag(intptr_t(i));
        item->SetChecked(language == *FCurrentLanguage);
        item->OnClick = [this](vcl::TObject* Sender) { PickLanguage(Sender); };
    }
}

// Turns the tag back into a language and starts the program again with its code, instead of
// translating the open window a second time. An index outside the list is ignored.
void TWizardForm::PickLanguage(vcl::TObject* Sender) {
    const intptr_t index = static_cast<vcl::TComponent*>(Sender)->Tag();
    if (index < 0 || size_t(index) >= FLanguages->size())
        return;
    const Tarn::TLanguageISO639 language = (*FLanguages)[size_t(index)];
    Relaunch("-language " +
                 Tarn::LanguageCodeToText(Tarn::ISO639LanguageTable[size_t(language)].LanguageCode),
             false);
}

// The text colour is set before ThemeChanged is called, so an override that reads TextColor gets
// the new one. The accent colour and the theme type are not used.
void TWizardForm::ThemeChange(vcl::TObject*, Lumo::FXThemeType, bool DarkTheme, vcl::TColor) {
    FTextColor = DarkTheme ? vcl::clWhite : vcl::clBlack;
    ThemeChanged();
    if (Lumo::GlobalThemeManager)
        Cover_Panel->SetColor(Lumo::GlobalThemeManager->SystemColor.GetBackGroundInterior());
}

// CanClose is left as it came. Once the quit flag is set, a further close request does not call
// Quit again.
void TWizardForm::FormCloseQuery(vcl::TObject*, bool&) {
    if (!*FProgram.Quitting)
        FProgram.Quit();
}

void TWizardForm::Navigation_TerminateClick(vcl::TObject*) {
    TerminateProgram();
}

bool TWizardForm::ProgramRunning() {
    return !FProgram.Processes().empty();
}

// Asks for the processes afresh instead of using the names listed on the page. Nothing here waits
// for them to end; StepTick finds that out by asking again.
void TWizardForm::TerminateProgram() {
    for (const Tarn::TProcess& process : FProgram.Processes())
        process.KillProcess();
}

void TWizardForm::StepTick() {
    // The program holds up the steps only while the counter is 0. Once a step has begun, starting
    // the program again no longer makes them wait.
    const bool waiting = FStepCounter == 0 && ProgramRunning();
    Navigation_Cancel->SetVisible(waiting);
    if (waiting) {
        FXTextBox2->SetText(Tarn::LangStr("installing_waitingforexit", "mainui"));
        FitButtonRow(*Buttons_Container, 110, 8);
        // The waiting text may need a different height from the title it replaces, so the page
        // around it is fitted again.
        FitPage(*FXTextBox2->Parent());
        return;
    }
    FXTextBox2->SetText(Tarn::LangStr("installing_title", "mainui"));
    const int total = FProgram.Steps.Total;
    // Shows the steps begun before this tick: with 4 steps and the counter at 1, the bar shows 25
    // while step 2 is about to run.
    FStepProgress->SetValue(Lumo::FXPercent(std::nearbyint(FStepCounter / double(total) * 100)));
    ++FStepCounter;
    // The counter passes the total one tick after the last step began, so the bar reaches 100
    // first: with 4 steps, the fifth stepping tick shows 100 and raises the counter to 5. A
    // failure is likewise noticed at a later tick.
    if (FStepCounter > total || *FProgram.Steps.Failed)
        StepsDone();
    RunProgramStep(FProgram.Steps, FStepCounter);
}

void TWizardForm::Navigation_CancelClick(vcl::TObject*) {
    if (FStepCounter != 0)
        return; // a step has run: the steps finish or take back what they made themselves
    // The timer stops before StepsCancelled, so no tick can start the first step while the window
    // goes back.
    FStepTimer->SetEnabled(false);
    Navigation_Cancel->SetVisible(false);
    StepsCancelled();
}

void TWizardForm::ShowStepsOutcome() {
    FStepTimer->SetEnabled(false);
    const bool failed = *FProgram.Steps.Failed;
    // A refusal says why instead of asking to close open files.
    if (failed && !FProgram.FailureText->empty())
        Error_Text->SetText(PathsOnLines(*FProgram.FailureText));
    // A window that is not shown changes no page; the outcome then remains only in the flag and
    // the error text.
    if (Visible())
        GoToPage(failed ? Page_Error->Tag() : Page_Success->Tag());
}

} // namespace InstallerShared
