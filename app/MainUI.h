#pragma once
// Quellora's main window: a sidebar with the greeting and the page buttons, and four pages (session,
// assets, settings, help). It owns the program's start-up (settings, language, theme, the actions
// and the licence agreement) and its close request (saving the actions), and reminds the player to
// look for updates every 30 days.

#include "app/QuelloraProgram.h"
#include "design/core/Lumo.Forms.h"

#include <cstdint>
#include <string>

namespace vcl {
class TRichEdit;
}
namespace Tarn {
class TDelayedTask;
}
namespace Lumo {
class FXAppManager;
class FXBlurMaterial;
class FXButton;
class FXIconView;
class FXLayout;
class FXMaskEffect;
class FXPopupMenu;
class FXSelector;
class FXTextBox;
class FXTitleBarPanel;
class FXValueTextBox;
} // namespace Lumo

namespace Quellora {

enum class TActionsLoad : unsigned char;

class TAssetPage;
class TSessionPage;

// The maker's addresses.
inline constexpr const char* ProductWebPage = "https://www.brightvane.example/quellora";
inline constexpr const char* FeedbackAddress = "feedback@brightvane.example";
// The version the window shows.
inline constexpr const char* AppVersion = "0.0.17.0";

// The application manager's data folder (with a trailing delimiter), which holds "Asset Store"
// and "Database"; valid once the main window's manager has started.
std::string DataFolder();

class TMain : public Lumo::FXForm {
public:
    explicit TMain(vcl::TComponent* AOwner);

    // Shows the page with this number (1 session, 2 assets, 3 settings, 4 help); nothing when it
    // is shown already.
    void SetPage(uint8_t Page);
    // The page shown (0 before the first).
    uint8_t CurrentPage() const { return FCurrentPage; }
    // Start-up read the actions: only then does closing save them.
    bool ActionsLoaded() const { return FActionsLoaded; }
    // The system asks the program to end (SIGTERM, SIGINT, SIGHUP): the window closes without a
    // question; actions that cannot be saved are kept in the recovery file, which the next start
    // offers back.
    void EndBySignal();

    Lumo::FXTitleBarPanel* FXTitleBarPanel1 = nullptr;
    Lumo::FXAppManager* FXAppManager1 = nullptr;
    Tarn::TDelayedTask* CheckLastUpdateInfoTime = nullptr;
    Lumo::FXPopupMenu* PickLanguage = nullptr;

    // Sidebar.
    Lumo::FXLayout* FXLayout1 = nullptr;
    Lumo::FXBlurMaterial* FXBlurMaterial1 = nullptr;
    Lumo::FXLayout* FXLayout2 = nullptr;
    Lumo::FXIconView* FXIconView1 = nullptr;
    Lumo::FXMaskEffect* FXMaskEffect2 = nullptr;
    Lumo::FXValueTextBox* FXValueTextBox1 = nullptr;
    Lumo::FXTextBox* FXTextBox1 = nullptr;
    Lumo::FXValueTextBox* FXValueTextBox2 = nullptr;
    Lumo::FXButton* FXButton1 = nullptr; // Home
    Lumo::FXButton* FXButton3 = nullptr; // Assets
    Lumo::FXButton* FXButton2 = nullptr; // Settings
    Lumo::FXButton* FXButton7 = nullptr; // Help

    // Content.
    Lumo::FXLayout* FXLayout6 = nullptr;
    Lumo::FXTextBox* FXTextBox2 = nullptr;
    Lumo::FXLayout* Pg_Home = nullptr;
    Lumo::FXLayout* Pg_Assets = nullptr;
    Lumo::FXLayout* Pg_Settings = nullptr;
    Lumo::FXLayout* Pg_Help = nullptr;
    TAssetPage* AssetPage = nullptr;
    TSessionPage* SessionPage = nullptr;

    // Settings page.
    Lumo::FXButton* FXButton11 = nullptr;    // language
    Lumo::FXSelector* FXSelector2 = nullptr; // theme
    Lumo::FXButton* FXButton10 = nullptr;    // data folder

    // Help page.
    Lumo::FXValueTextBox* FXValueTextBox4 = nullptr;
    vcl::TRichEdit* RichEdit1 = nullptr;
    Lumo::FXButton* FXButton9 = nullptr; // send feedback
    Lumo::FXButton* FXButton8 = nullptr; // product web page

private:
    void Build();
    void BuildSidebar();
    void BuildSettingsPage();
    void BuildHelpPage();

    void FormCreate(vcl::TObject* Sender);
    void FormShow(vcl::TObject* Sender);
    void FormResize(vcl::TObject* Sender);
    void FormCloseQuery(vcl::TObject* Sender, bool& CanClose);
    void ApplyThemeColors(vcl::TObject* Sender);
    void FXButton1Click(vcl::TObject* Sender);
    void FXButton11Click(vcl::TObject* Sender);
    void PickLanguageBeforePopup(vcl::TObject* Sender, bool& CanPopup, vcl::TPoint Point);
    void SelectLanguage(vcl::TObject* Sender);
    void FXSelector2Change(vcl::TObject* Sender);
    void FXButton10Click(vcl::TObject* Sender);
    void FXButton9Click(vcl::TObject* Sender);
    void CheckLastUpdateInfoTimeTask(vcl::TObject* Sender);

    // Start-up up to the translated window; raises on failure.
    void StartUp();
    // Shows the licence dialog until it is answered; true when the player agreed.
    bool AskLicence();
    // Saves the actions, else keeps them in the recovery file; says so on the standard error.
    void SaveOrKeepForRecovery();
    // A session kept at the last end: asks whether to take it instead of the saved actions.
    void OfferRecoveredSession();
    // Every page button is checked exactly when it is the current page's; the checked one's text
    // becomes the page title.
    void CheckPageButtons();

    uint8_t FCurrentPage = 0;
    bool FLanguageNoticeShown = false;
    bool FActionsLoaded = false;
    TActionsLoad FActionsLoad{}; // what loading the actions found, to be told once
    bool FEndingBySignal = false;
    bool FStartUpDone = false;
    bool FUpdateReminderDue = false;
};

} // namespace Quellora
