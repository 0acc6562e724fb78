#pragma once
// The wizard window both VarnelSetup and Uninstall are: the cover picture on the left, the pages
// sliding in from the right, the language menu and the Next button at the bottom, the page that lists
// a running program, and a timer that runs the program's numbered steps one per tick once the
// program has ended. Each program fills it with its own pages, steps and start-up state.

#include "design/core/Lumo.Forms.h"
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

class TWizardForm : public Lumo::FXForm {
public:
    explicit TWizardForm(vcl::TComponent* AOwner);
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

    // The page shown (0 before the first).
    int CurrentPage() const { return FPage; }
    int StepCounter() const { return FStepCounter; }
    // White in a dark theme, black in a light one.
    vcl::TColor TextColor() const { return FTextColor; }
    // Whether a page is still sliding in.
    bool Animating() const;

protected:
    // The window, the cover and the containers of the pages and of the bottom row.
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

    // The program's part.
    virtual void NavClicker(vcl::TObject* Sender) = 0;
    virtual bool IsQuitting() const = 0;
    virtual void QuitProgram() = 0;
    // The processes of the program the steps wait for (none when it is not one that runs).
    virtual std::vector<Tarn::TProcess> ProgramProcesses() = 0;
    virtual int StepTotal() const = 0;
    virtual bool StepsFailed() const = 0;
    // Runs one step; a failure is told and recorded by the program.
    virtual void RunStep(int step) = 0;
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
    const std::vector<Tarn::TLanguageISO639>* FLanguages = nullptr;
    const Tarn::TLanguageISO639* FCurrentLanguage = nullptr;
    int FPage = 0;
    vcl::TControl* FAnimatedOld = nullptr;
    vcl::TColor FTextColor = 0;
};

} // namespace InstallerShared
