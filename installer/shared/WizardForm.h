#pragma once
// The wizard window both VarnelSetup and Uninstall are: the cover picture on the left, the pages
// sliding in from the right, the language menu and the Next button at the bottom, the page that lists
// a running program, and a timer that runs the program's numbered steps one per tick once the
// program has ended. Each program fills it with its own pages, steps and start-up state.

#include "design/core/Lumo.Forms.h"
#include "installer/shared/ProgramSteps.h"
#include "utility/Tarn.Languages.h"

#include <string>
#include <vector>

namespace Lumo {
class FXButton;
class FXIntAnim;
class FXLayout;
class FXLinearStringsList;
class FXPopupMenu;
class FXProgress;
class FXTextBox;
} // namespace Lumo

namespace Tarn {
class CImage;
struct TProcess;
} // namespace Tarn

namespace vcl {
class TPanel;
class TTimer;
} // namespace vcl

namespace InstallerShared {

// What the wizard asks of its program.
struct TWizardProgram {
    // The program's quit routine has run: closing the window asks for nothing more.
    bool* Quitting = nullptr;
    // The program's quit routine.
    void (*Quit)() = nullptr;
    // The processes of the program the steps wait for (none when it is not one that runs).
    std::vector<Tarn::TProcess> (*Processes)() = nullptr;
    TProgramSteps Steps;
    // Why the steps failed, when they know (shown on the error page).
    const std::string* FailureText = nullptr;
};

// A program's name for its wizard window (Installer, Uninstaller): the window while it exists.
template <class TWindow> class TWindowName {
public:
    TWindowName(TWindow*& name, TWindow* window) : FName(name), FWindow(window) { name = window; }
    ~TWindowName() {
        if (FName == FWindow)
            FName = nullptr;
    }
    TWindowName(const TWindowName&) = delete;
    TWindowName& operator=(const TWindowName&) = delete;

private:
    TWindow*& FName;
    TWindow* FWindow;
};

class TWizardForm : public Lumo::FXForm {
public:
    TWizardForm(vcl::TComponent* AOwner, const TWizardProgram& program);
    ~TWizardForm() override;

    vcl::TPanel* Cover_Panel = nullptr;
    Tarn::CImage* Cover_Image = nullptr;
    Lumo::FXLayout* Main_Container = nullptr;
    Lumo::FXLayout* Panels_Container = nullptr;
    Lumo::FXLayout* Buttons_Container = nullptr;
    Lumo::FXButton* FXButton2 = nullptr;
    Lumo::FXButton* Navigation_Next = nullptr;
    // In Next's place while the steps wait for the program to end: stops waiting, nothing changed.
    Lumo::FXButton* Navigation_Cancel = nullptr;
    Lumo::FXPopupMenu* PickLang = nullptr;
    Lumo::FXIntAnim* PanelAnimate = nullptr;

    Tarn::CImage* Installer_Logo = nullptr;

    Lumo::FXLayout* Page_Processes = nullptr;
    Lumo::FXTextBox* Processes_Title = nullptr;
    Lumo::FXTextBox* Processes_Text = nullptr;
    Lumo::FXLinearStringsList* Process_Names = nullptr;
    Lumo::FXButton* Navigation_Terminate = nullptr;

    // The title of the page the steps run on.
    Lumo::FXTextBox* FXTextBox2 = nullptr;

    // The pages the steps end on.
    Lumo::FXLayout* Page_Success = nullptr;
    Lumo::FXTextBox* Success_Title = nullptr;
    Lumo::FXTextBox* Success_Text = nullptr;
    Lumo::FXLayout* Page_Error = nullptr;
    Lumo::FXTextBox* Error_Title = nullptr;
    Lumo::FXTextBox* Error_Text = nullptr;

    // The page shown (0 before the first).
    int CurrentPage() const { return FPage; }
    int StepCounter() const { return FStepCounter; }
    // White in a dark theme, black in a light one.
    vcl::TColor TextColor() const { return FTextColor; }
    // Whether a page is still sliding in.
    bool Animating() const;

protected:
    // The window, the cover and the containers of the pages and of the bottom row; OnCreate runs
    // FormCreate.
    void BuildFrame(const char* formName);
    // The language menu's drop-down button at left in the bottom row, over these languages.
    void BuildLanguageButton(int left, const std::vector<Tarn::TLanguageISO639>& languages,
                             const Tarn::TLanguageISO639& current);
    // The accent button Next at the right of the bottom row, and Cancel in its place.
    void BuildNextButton();
    // The step timer (750 ms, off) and the page slide.
    vcl::TTimer* BuildStepTimer(const char* name);
    // The page that lists the running program, with "Terminate All".
    void BuildProcessesPage(int tag, bool wrapNames);
    // The logo at the top of a welcome page.
    void BuildLogo(vcl::TWinControl* page);
    // The success and the error page: a title titleHeight high and below it, at textTop, the text.
    void BuildSuccessPage(int tag, int titleHeight, int textTop);
    void BuildErrorPage(int tag, int titleHeight, int textTop);
    // A button of the bottom row or of a page, with an icon-font glyph when given.
    Lumo::FXButton* MakeButton(vcl::TWinControl* parent, const char* name, const std::string& text, int left,
                               int top, int width, int height, const char* glyph = nullptr);

    // FormCreate's shared part: the theme hook and the translation of the window.
    void TranslateWindow();
    // The logo and the cover picture from the resource "applogo", then the theme's colours.
    void ShowPicturesAndTheme();

    // Shows Page (a page of Panels_Container by its tag) sliding in over the current one.
    void ShowPage(int Page);
    void AnimatePage(vcl::TControl* New, vcl::TControl* Old);
    void PanelAnimateStart(vcl::TObject* Sender);
    void PanelAnimateFinish(vcl::TObject* Sender);
    void PickLangBeforePopup(vcl::TObject* Sender, bool& CanPopup, vcl::TPoint Point);
    void PickLanguage(vcl::TObject* Sender);
    void ThemeChange(vcl::TObject* Sender, Lumo::FXThemeType ThemeChange, bool DarkTheme, vcl::TColor Accent);
    void FormCloseQuery(vcl::TObject* Sender, bool& CanClose);
    void Navigation_TerminateClick(vcl::TObject* Sender);

    // The program the steps wait for runs.
    bool ProgramRunning();
    // "Terminate All": ends the processes of the program.
    void TerminateProgram();

    // The steps run one per tick of the step timer, the first once the program no longer runs.
    void StepTick();
    // Stops waiting for the program before the first step and goes back (StepsCancelled).
    void Navigation_CancelClick(vcl::TObject* Sender);
    // The steps are over: the step timer stops; a failure's reason goes on the error page (paths on
    // lines of their own), and a shown window goes to the error or the success page.
    void ShowStepsOutcome();

    // The program's part.
    virtual void FormCreate(vcl::TObject* Sender) = 0;
    virtual void GoToPage(int Page) = 0;
    virtual void NavClicker(vcl::TObject* Sender) = 0;
    // The last step has run or one has failed.
    virtual void StepsDone() = 0;
    // The user gave up waiting for the program: nothing was changed yet.
    virtual void StepsCancelled() = 0;
    // The buttons of the bottom row for Page (called as the page changes).
    virtual void ShowButtonsFor(int Page) = 0;
    virtual void EnableNavigation(bool enabled);
    virtual void ThemeChanged() {}

    vcl::TTimer* FStepTimer = nullptr;
    Lumo::FXProgress* FStepProgress = nullptr;

    int FStepCounter = 0;

private:
    TWizardProgram FProgram;
    const std::vector<Tarn::TLanguageISO639>* FLanguages = nullptr;
    const Tarn::TLanguageISO639* FCurrentLanguage = nullptr;
    int FPage = 0;
    vcl::TControl* FAnimatedOld = nullptr;
    vcl::TColor FTextColor = 0;
};

} // namespace InstallerShared
