#pragma once
// The asset page of the main window: the asset library as a list of tiles with thumbnails, a
// search text and a kind filter, and the editor of the selected asset's settings file (an image's
// opacity, size, position and anchor with a live placement preview on the screen; a sound's volume
// with a preview playback). Also the scan of the "Assets" folder and what other asset lists share
// with this one (searching, the filter button, drawing an item).
//
// Main window (main thread):
//   LoadAssets()                         once at start-up, before the page is shown
//   vcl::Create<TAssetPage>(form, Pg_Assets)
//                                        in the form's builder (or later: a page built after the
//                                        language manager exists translates itself): builds the
//                                        page into the page layout; the page is owned by form,
//                                        its controls and the placement preview window by the page
//   page->PageShown()                    each time the asset page is shown (item count)
//   page->ApplyTheme()                   after a theme change
//   page->Close()                        on the close request: preview timer, placement preview
//                                        and preview sound end
//
// Other asset lists (the session page's asset popup), main thread, read only:
//   GetHiddenItemsBySearch(search, filter)  the indices to hide, for FXDrawList::SetVisibility
//   StepAssetFilter(button)                 the kind-filter button's click: 0 -> 1 -> 2 -> 0
//   AssetFilterKind(button->Tag())          the filter of that button
//   LoadAssetInfo(index, text, image)       fills an item's name box and picture view
// They read AssetLibrary, which does not change after start-up.

#include "app/AssetRecords.h"
#include "platform/vcl/Classes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vcl {
class TControl;
class TTimer;
class TWinControl;
} // namespace vcl
namespace Tarn {
class TAudioPlayer;
}
namespace Lumo {
class FXButton;
class FXEdit;
class FXIconView;
class FXLayout;
class FXLinearControlList;
class FXNumberEdit;
class FXRadioButton;
class FXScrollLayout;
class FXSlider;
class FXTextBox;
class FXValueTextBox;
} // namespace Lumo

namespace Quellora {

class TAssetThumbnailCache;
class TPreviewAssetPlacement;

// ---- the library ----

// Empties AssetLibrary and fills it from the "Assets" folder beside the program. A missing folder
// gives an empty library.
void LoadAssets();
// The same over any folder: its files (not those of sub-folders) that match "*.mp3", "*.png",
// "*.jpeg", "*.jpg", "*.gif" and "*.bmp" (any letter case), in this order of masks.
void LoadAssetsFrom(const std::string& folder);
// Appends one record per path: identifier from the path, kind from the extension in lower case.
void AddAssetFiles(const std::vector<std::string>& files);

// ---- shared with other asset lists ----

// The indices of AssetLibrary (ascending) that a search text and a kind filter hide: names that
// neither contain the search (punctuation removed, lower case) nor resemble it by at least 0.7,
// and assets of another kind than a filter other than Unknown. Empty when nothing is hidden.
std::vector<int> GetHiddenItemsBySearch(const std::string& search, TAssetKind filter);
// The kind a filter button's Tag stands for: 0 none (Unknown), 1 images, 2 sounds.
TAssetKind AssetFilterKind(intptr_t tag);
// Steps a kind-filter button to its next filter: Tag 0 -> 1 -> 2 -> 0, checked while above 0, and
// its glyph.
void StepAssetFilter(Lumo::FXButton* button);
// Fills the name box and the picture view of an asset list's item with AssetLibrary[index]: the
// name without extension and, for an image, its thumbnail at the view's height (cached), else a
// glyph. Nothing for an index outside the library.
void LoadAssetInfo(int index, Lumo::FXTextBox* text, Lumo::FXIconView* image);
// The thumbnails of all asset lists, made on first use; freed with FreeAssetThumbnails (the page
// does so when it is destroyed).
TAssetThumbnailCache& AssetThumbnails();
void FreeAssetThumbnails();

// ---- the page ----

class TAssetPage : public vcl::TComponent {
public:
    // Builds the page's content into APage (a page layout of the main window).
    TAssetPage(vcl::TComponent* AOwner, vcl::TWinControl* APage);
    ~TAssetPage() override;

    // The page is shown: the list gets the library's length as its item count, and the placement
    // preview (which rests while the page is hidden) runs again for a selected picture.
    void PageShown();
    // The theme changed: the list is drawn again (the preview takes the accent at each tick).
    void ApplyTheme();
    // Ends the preview timer, hides the placement preview and stops the preview sound.
    void Close();

    // Control under the cursor for the placement preview; the real one unless a test sets it.
    std::function<vcl::TControl*()> ControlUnderCursor;

    // ---- controls (built by the page, named as in the form) ----
    vcl::TWinControl* Page = nullptr;
    Lumo::FXLayout* AssetLibraryLayout = nullptr;
    Lumo::FXLayout* SearchBar = nullptr;
    Lumo::FXEdit* FXEdit1 = nullptr;      // search text
    Lumo::FXButton* FXButton12 = nullptr; // search
    Lumo::FXButton* FXButton20 = nullptr; // kind filter
    Lumo::FXLinearControlList* FXLinearControlList1 = nullptr;
    Lumo::FXIconView* FXIconView2 = nullptr; // template: picture
    Lumo::FXTextBox* FXTextBox17 = nullptr;  // template: name

    Lumo::FXLayout* EditorColumn = nullptr;
    Lumo::FXScrollLayout* FXScrollLayout4 = nullptr;
    Lumo::FXTextBox* EditorTitle = nullptr;
    Lumo::FXTextBox* HeaderInfo = nullptr;
    Lumo::FXValueTextBox* FXValueTextBox5 = nullptr; // file name
    Lumo::FXValueTextBox* FXValueTextBox6 = nullptr; // size
    Lumo::FXValueTextBox* FXValueTextBox7 = nullptr; // kind
    Lumo::FXTextBox* HeaderConfig = nullptr;

    Lumo::FXLayout* asset_edit_image = nullptr;
    Lumo::FXTextBox* LabelOpacity = nullptr;
    Lumo::FXLayout* OpacityLayout = nullptr;
    Lumo::FXSlider* FXSlider2 = nullptr; // opacity, 10 to 100
    Lumo::FXTextBox* LabelSize = nullptr;
    Lumo::FXLayout* SizeLayout = nullptr;
    Lumo::FXTextBox* LetterW = nullptr;
    Lumo::FXNumberEdit* FXNumberEdit1 = nullptr; // size
    Lumo::FXButton* FXButton15 = nullptr;        // size reset
    Lumo::FXTextBox* LabelPosition = nullptr;
    Lumo::FXLayout* PositionLayout = nullptr;
    Lumo::FXTextBox* LetterX = nullptr;
    Lumo::FXNumberEdit* FXNumberEdit2 = nullptr; // x
    Lumo::FXTextBox* LetterY = nullptr;
    Lumo::FXNumberEdit* FXNumberEdit3 = nullptr; // y
    Lumo::FXButton* FXButton16 = nullptr;        // position reset
    Lumo::FXTextBox* LabelAnchor = nullptr;
    Lumo::FXLayout* AnchorLayout = nullptr;
    Lumo::FXRadioButton* FXRadioButton1 = nullptr; // top left (tag 0)
    Lumo::FXRadioButton* FXRadioButton2 = nullptr; // top right (1)
    Lumo::FXRadioButton* FXRadioButton3 = nullptr; // bottom left (2)
    Lumo::FXRadioButton* FXRadioButton4 = nullptr; // bottom right (3)
    Lumo::FXRadioButton* FXRadioButton5 = nullptr; // centre (4)

    Lumo::FXLayout* asset_edit_audio = nullptr;
    Lumo::FXTextBox* LabelVolume = nullptr;
    Lumo::FXLayout* VolumeLayout = nullptr;
    Lumo::FXSlider* FXSlider1 = nullptr;  // volume, 10 to 100
    Lumo::FXButton* FXButton14 = nullptr; // preview playback (toggle)

    Lumo::FXLayout* EditorButtons = nullptr;
    Lumo::FXButton* FXButton13 = nullptr; // save
    Lumo::FXButton* FXButton19 = nullptr; // reset (deletes the settings file)

    vcl::TTimer* PreviewUpdate32 = nullptr;
    TPreviewAssetPlacement* PreviewAssetPlacement = nullptr;
    Tarn::TAudioPlayer& PreviewPlayer() const { return *FPreviewPlayer; }

    // ---- handlers ----
    void FXButton12Click(vcl::TObject* Sender);
    void FXButton20Click(vcl::TObject* Sender);
    void FXLinearControlList1BeforeDrawItem(vcl::TObject* Sender, int AIndex);
    void FXLinearControlList1ItemSelect(vcl::TObject* Sender);
    void FXNumberEdit1Change(vcl::TObject* Sender);
    void FXRadioButton1Check(vcl::TObject* Sender);
    void FXSlider2Change(vcl::TObject* Sender);
    void FXSlider1Change(vcl::TObject* Sender);
    void FXSlider1Hint(Lumo::FXSlider* Sender, std::string& Hint);
    void FXButton15Click(vcl::TObject* Sender);
    void FXButton16Click(vcl::TObject* Sender);
    void FXButton13Click(vcl::TObject* Sender);
    void FXButton19Click(vcl::TObject* Sender);
    void FXButton14Click(vcl::TObject* Sender);
    void PreviewUpdate32Timer(vcl::TObject* Sender);
    void MarkAssetEditorChanged();
    void MarkAssetEditorSaved();

    // The asset the editor shows (the list's item index), or nullptr.
    std::optional<TAssetData> SelectedAsset() const;
    // The 23 controls of the image section under which the placement preview shows.
    bool IsPreviewControl(const vcl::TControl* Control) const;

private:
    void Build();
    // Writes the editor's values into the asset's settings file; raises when it cannot.
    void SaveAssetSettings(const TAssetData& asset);
    // Tells the player that the asset's settings could not be saved, and why; true to try again.
    bool RetryFailedSave(const TAssetData& asset);
    std::unique_ptr<Tarn::TAudioPlayer> FPreviewPlayer;
};

} // namespace Quellora
