#pragma once
// The session page ("Home"): start, pause and stop with the elapsed time, the mode selector and the
// action list with its editing popups. It binds the session model and the executor to its controls
// and presents every firing action's asset.
//
// How the main window uses it:
// - construction, while the main window builds its controls: TSessionPage(main window, Pg_Home)
//   builds the page's content into the given page layout and binds OnSessionChanged and
//   OnSessionSignal (one page per process). The main window's translation of itself
//   (LangApplyToComponent on the window, recursive) translates the page's texts as well.
// - Startup(), once the actions are loaded (LoadActions): chooses the mode on load, applies it,
//   shows the selector's item, refreshes the session controls and lays the columns out.
// - FormResize(), from the main window's resize handler (the page also follows its own resizes).
// - ThemeChanged(), from the main window's theme-change handler.
// - Shutdown(), from the main window's close, after the actions are saved and before the windows,
//   the audio device and the session state go: closes the popups, stops the session and joins its
//   workers, frees the overlays and joins the sound playbacks. The destructor runs it too.
// - AssetAccess: set by the main window to the asset page's row filling (LoadAssetInfo) and search
//   (GetHiddenItemsBySearch), used by the asset popup.
// Nothing polls while idle: workers wake the main loop when they raise a fire flag or end (the
// pass then runs once, ThreadReSync), and while a session runs and is not paused the elapsed time
// and the list are refreshed on each whole second of session time (OcassionalRedraw); the list is
// drawn again only when the state of a row it shows has changed. While nobody sees the page (its
// window is minimised or on another workspace, or another page is shown) the refresh waits; it runs
// as soon as the page is seen again.

#include "app/SessionPopups.h"
#include "platform/vcl/Classes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vcl {
class TCanvas;
class TTimer;
class TWinControl;
} // namespace vcl
namespace Lumo {
class FXButton;
class FXIconView;
class FXLayout;
class FXLinearControlList;
class FXScrollLayout;
class FXSelector;
class FXTextBox;
class FXValueTextBox;
} // namespace Lumo

namespace Quellora {

// The enabled states of the session controls for one session state.
struct TSessionControlStates {
    bool Start = false;
    bool Pause = false;
    bool PauseChecked = false;
    bool Stop = false;
    bool ModeSelector = false;
    bool Editing = false;      // the kind, asset and duration cells, add and delete
    bool ElapsedShown = false; // the elapsed label
    bool operator==(const TSessionControlStates&) const = default;
};
TSessionControlStates SessionControlStates(bool running, bool paused, bool stopping);

// Whether a list row of this width is laid out compact: a narrower add and delete column, no glyphs
// in the cells and no key hints in the headers, so that the texts keep their room.
bool SessionRowCompact(int rowWidth);
// Width of each of the three editable columns for the width a list row gets (the header row less
// the list's scroll-bar room): the delete button (Sequence mode only), the three columns with
// their gaps and the state column fill the row.
int SessionColumnWidth(int rowWidth, bool sequenceMode);
// Whether the list area keeps its fixed height (too little room below the description).
bool SessionListAreaFixed(int scrollLayoutHeight, int descriptionBottom);

// The text and glyph of an action's kind cell.
struct TCellContent {
    std::string Text;
    char32_t Glyph = 0;
    bool Accent = false;
};
// Returns false for a kind value outside the enumeration (the cell keeps what it showed).
bool KindCellContent(const TActionData& action, TCellContent& content);
TCellContent AssetCellContent(const TActionData& action);
std::string DurationCellText(const TActionData& action);

class TSessionPage : public vcl::TComponent {
public:
    // Builds the page into page (the main window's home page layout); owner frees the page.
    TSessionPage(vcl::TComponent* owner, vcl::TWinControl* page);
    ~TSessionPage() override;

    void Startup();
    void FormResize();
    void ThemeChanged();
    // From the main window's OnSightChange and its page switch: nothing is refreshed while nobody
    // sees the page, and the refresh comes at once when it is seen again.
    void SightChanged();
    void Shutdown();

    TAssetListAccess AssetAccess;

    // Controls (the fields a form resource would fill).
    Lumo::FXScrollLayout* ScrollLayout = nullptr;
    Lumo::FXTextBox* FXTextBox3 = nullptr; // header: mode
    Lumo::FXTextBox* FXTextBox4 = nullptr; // mode description
    Lumo::FXSelector* FXSelector1 = nullptr;
    Lumo::FXTextBox* FXTextBox7 = nullptr; // header: controls
    Lumo::FXLayout* FXLayout8 = nullptr;
    Lumo::FXButton* FXButton4 = nullptr;    // start
    Lumo::FXButton* FXButton5 = nullptr;    // pause
    Lumo::FXButton* FXButton6 = nullptr;    // stop
    Lumo::FXTextBox* FXTextBox34 = nullptr; // elapsed time
    Lumo::FXValueTextBox* FXValueTextBox3 = nullptr;
    Lumo::FXTextBox* FXTextBox5 = nullptr; // header: configure
    Lumo::FXTextBox* FXTextBox6 = nullptr; // configure description
    Lumo::FXLayout* FXLayout7 = nullptr;   // list area
    Lumo::FXLayout* FXLayout9 = nullptr;   // column header row
    Lumo::FXButton* FXButton17 = nullptr;  // add
    Lumo::FXLayout* FXLayout10 = nullptr;
    Lumo::FXLayout* FXLayout20 = nullptr;
    Lumo::FXLayout* FXLayout28 = nullptr;
    Lumo::FXLinearControlList* FXLinearControlList2 = nullptr;
    // Row template.
    Lumo::FXButton* FXButton18 = nullptr; // delete
    Lumo::FXLayout* FXLayout29 = nullptr; // kind cell
    Lumo::FXTextBox* FXTextBox31 = nullptr;
    Lumo::FXIconView* FXIconView3 = nullptr;
    Lumo::FXLayout* FXLayout30 = nullptr; // asset cell
    Lumo::FXTextBox* FXTextBox32 = nullptr;
    Lumo::FXIconView* FXIconView4 = nullptr;
    Lumo::FXLayout* FXLayout31 = nullptr; // duration cell
    Lumo::FXTextBox* FXTextBox33 = nullptr;
    Lumo::FXLayout* FXLayout35 = nullptr; // state cell
    Lumo::FXIconView* FXIconView5 = nullptr;

    // The woken pass and the once-a-second refresh while a session runs.
    vcl::TTimer* ThreadReSync = nullptr;
    vcl::TTimer* OcassionalRedraw = nullptr;

    // Popups open now (they free themselves when they close).
    const std::vector<TSessionPopup*>& OpenPopups() const { return FPopups; }
    void UpdateSessionControls();

    // Handlers.
    void FXButton4Click(vcl::TObject* Sender);
    void FXButton5Click(vcl::TObject* Sender);
    void FXButton6Click(vcl::TObject* Sender);
    void FXButton17Click(vcl::TObject* Sender);
    void FXButton18Click(vcl::TObject* Sender);
    void FXSelector1Change(vcl::TObject* Sender);
    void FXLayout29Click(vcl::TObject* Sender);
    void FXLayout30Click(vcl::TObject* Sender);
    void FXLayout31Click(vcl::TObject* Sender);
    void FXLayout29MouseEnter(vcl::TObject* Sender);
    void FXLayout29MouseLeave(vcl::TObject* Sender);
    void FXLinearControlList2BeforeDrawItem(vcl::TObject* Sender, int AIndex, const vcl::TRect& ARect,
                                            vcl::TCanvas& Canvas);
    void FXLinearControlList2KeyDown(vcl::TObject* Sender, uint16_t& Key, vcl::TShiftState Shift);
    void ThreadReSyncTimer(vcl::TObject* Sender);
    void OcassionalRedrawTimer(vcl::TObject* Sender);

private:
    void Build(vcl::TWinControl* page);
    void BuildList();
    // The three columns of the header row and of the row template.
    void LayoutColumns();
    // The page's part of ApplyMode: add and delete shown in Sequence mode, the list's item count.
    void SessionChanged();
    void ClosePopups();
    // Shows a new popup for the selected row below it, at the cell's left edge.
    void ShowPopup(TSessionPopup* popup, vcl::TControl* cell, int row);
    void TrackPopup(TSessionPopup* popup);
    // The pause button's state glyph and hint: resume while paused, else pause.
    void ShowPauseState(bool paused);
    // Arms the once-a-second refresh for the next whole second of session time, unless nobody
    // sees the page.
    void ArmOcassionalRedraw();
    // Whether nobody sees the page: its window is out of sight, or another page is shown.
    bool Unseen() const;
    // What a row's state cell shows: RowHidden when no session runs, else its worker's state.
    enum TRowState : int { RowNotDrawn = -1, RowHidden, RowEnded, RowSuspended, RowRunning };
    TRowState RowState(int AIndex) const;
    // Whether a row the list last drew would show another state now.
    bool RowStatesChanged() const;

    std::vector<TSessionPopup*> FPopups;
    // The state each row showed when the list last drew it (RowNotDrawn for rows it did not draw).
    std::vector<TRowState> FDrawnRowStates;
    bool FShutDown = false;
    vcl::TWinControl* FPageLayout = nullptr;
};

} // namespace Quellora
