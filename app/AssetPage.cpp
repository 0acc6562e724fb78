/*
 * Fills the asset library from a folder and runs the page on which a picture or sound is found,
 * selected and tuned. The list, the search and the selection all address an asset by its index in
 * AssetLibrary, so the list's item count has to follow the library, which showing the page sees
 * to. Selecting a tile loads the asset's stored settings into the editor column; edits then live
 * in the controls until the save button writes them. The placement and sound previews read those
 * controls rather than the stored settings, so unsaved edits are seen and heard. Thumbnails come
 * from one shared cache, made on first use and freed with the page.
 */
#include "app/AssetPage.h"

#include "app/AssetPresentation.h"
#include "app/AssetThumbnails.h"
#include "app/PreviewAssetPlacementUI.h"
#include "app/SaveFailure.h"
#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.Edit.h"
#include "design/controls/Lumo.IconView.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.Lists.Linear.h"
#include "design/controls/Lumo.RadioButton.h"
#include "design/controls/Lumo.Slider.h"
#include "design/controls/Lumo.TextBox.h"
#include "design/core/Lumo.Dialogs.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/MainLoop.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Font.h"
#include "utility/Tarn.Audio.h"
#include "utility/Tarn.Files.h"
#include "utility/Tarn.Forms.h"
#include "utility/Tarn.IniSettings.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"
#include "utility/Tarn.StringUtils.h"
#include "utility/Tarn.SysUtils.h"

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Quellora {

using namespace Lumo;

namespace {

// Every value the page reads or writes in an asset's settings goes under this section; with
// another name the settings already stored would no longer be found and the defaults would show
// instead.
const std::string Section = "cfg";

// Icon-font glyphs (UTF-8).
const char* const GlyphPlaceholder = "\xEE\x9E\x83"; // U+E783
const char* const GlyphAudio = "\xEE\xA3\x96";       // U+E8D6
const char* const GlyphFilterNone = "\xEE\x9C\x9C";  // U+E71C
const char* const GlyphFilterImage = "\xEE\xA2\xB9"; // U+E8B9
const char* const GlyphFilterAudio = "\xEE\xB1\x8F"; // U+EC4F
const char* const GlyphSearch = "\xEE\x9C\xA1";      // U+E721
const char* const GlyphSave = "\xEE\x9C\xBE";        // U+E73E
const char* const GlyphUndo = "\xEE\x9E\xA7";        // U+E7A7
const char* const GlyphRefresh = "\xEE\x9C\xAC";     // U+E72C
const char* const GlyphPlay = "\xEE\x9D\xA8";        // U+E768

// Null until AssetThumbnails is first called, and again after FreeAssetThumbnails.
std::unique_ptr<TAssetThumbnailCache> Thumbnails;
// The pending trim timer, or 0 when none is pending. StopHeapReturn sets it back to 0 so that the
// same handle is not removed twice.
rtl::TimerService::Handle HeapReturn = 0;

void StopHeapReturn() {
    if (HeapReturn)
        rtl::CurrentTimerService().Remove(HeapReturn);
    HeapReturn = 0;
}

// Making thumbnails frees the pictures they were made of and the thumbnails the cache drops: once
// the list has rested a second, the free heap pages go back to the system instead of staying
// resident while the program runs. Each new thumbnail moves the moment on.
void ReturnFreedHeapAfterRest() {
    // Dropping the pending timer before adding a new one is what moves the moment on: thumbnails
    // made at 0, 400 and 900 ms leave a single timer, due at 1900 ms.
    StopHeapReturn();
    HeapReturn = rtl::CurrentTimerService().Add(1000, [] {
        // The timer removes itself before the trim, so one rest gives one trim and the handle is 0
        // again for the next thumbnail.
        StopHeapReturn();
        malloc_trim(0);
    });
}

// Sets the glyph and then switches the icon over to it. The second step matters for the tile
// template, whose icon may still hold the thumbnail of the tile drawn before.
void UseGlyph(FXIconSelect& icon, const char* glyph) {
    icon.SetSelectSegoe(glyph);
    icon.SetTo(FXIconType::SegoeIcon, true);
}

// Punctuation removed, then lower case: how names and search texts are compared.
std::string NormalisedName(const std::string& text) {
    return rtl::AnsiLowerCase(Tarn::RemoveSymbols(text));
}

// The text of a key on the page "assets"; the reference itself while no language is loaded.
std::string AssetsText(const std::string& key) {
    if (!Tarn::GlobalLanguageManager())
        return "[[assets@" + key + "]]";
    return Tarn::LangStr(key, "assets");
}

// A number text written with the decimal separator of the window's language ("1,25 KB" in German)
// instead of the system's.
std::string InLanguageNumbers(std::string text) {
    if (!Tarn::GlobalLanguageManager())
        return text;
    const std::string separator = Tarn::LangStr("decimal_separator", "mainui");
    const char system = rtl::FormatSettings().DecimalSeparator;
    // The swap below is done in place, byte for byte, so a separator that is empty or longer than
    // one byte cannot be used and the text stays as it is.
    if (separator.size() != 1 || separator[0] == system)
        return text;
    // Only a separator between two digits is a decimal one: with a comma as the language's
    // separator, "1.25 KB" becomes "1,25 KB", while a dot beside a letter stays. The bounds keep i
    // - 1 and i + 1 inside the text, and writing the test as i + 1 < size avoids the unsigned wrap
    // that size - 1 would give for an empty text.
    for (size_t i = 1; i + 1 < text.size(); ++i)
        if (text[i] == system && std::isdigit(static_cast<unsigned char>(text[i - 1])) &&
            std::isdigit(static_cast<unsigned char>(text[i + 1])))
            text[i] = separator[0];
    return text;
}

// A text of the page "DIALOGS"; the reference itself while no language is loaded.
std::string DialogsText(const std::string& key) {
    if (!Tarn::GlobalLanguageManager())
        return "[[DIALOGS@" + key + "]]";
    return Tarn::LangStr(key, "DIALOGS");
}

// A stored opacity or volume as a slider position; hand-edited values that are not numbers give
// the default.
int64_t LevelToPosition(double level, double defaultLevel) {
    // Infinities and NaN are replaced first, because a clamp does not turn NaN into a number and
    // converting NaN to an integer is undefined.
    if (!std::isfinite(level))
        level = defaultLevel;
    // 0.6 gives 60. Rounding is needed since 0.29 * 100 comes out just below 29 and would be cut
    // to 28. The clamp only keeps the product within int64_t; it is no check against the slider's
    // range, as 5.0 still gives 500.
    return static_cast<int64_t>(std::nearbyint(std::clamp(level, -1e6, 1e6) * 100.0));
}

} // namespace

// ---- the library ----

void AddAssetFiles(const std::vector<std::string>& files) {
    // Adds to the library without clearing it. Nothing is filtered here: every extension other
    // than mp3, an empty one included, is entered as an image, so callers must pass only files of
    // the kinds the program handles.
    for (const std::string& path : files) {
        std::string extension = rtl::AnsiLowerCase(rtl::ExtractFileExt(path));
        // The dot goes so that "Song.MP3", lowered to ".mp3", compares as "mp3".
        if (!extension.empty() && extension.front() == '.')
            extension.erase(0, 1);
        AssetLibrary.Add(path, extension == "mp3" ? TAssetKind::Audio : TAssetKind::Image);
    }
}

// Replaces the whole library, so an index taken before the call may mean another asset, or none,
// afterwards.
void LoadAssetsFrom(const std::string& folder) {
    AssetLibrary.clear();
    // A missing folder is an empty library: the program runs without assets.
    std::vector<std::string> files;
    // Only a missing folder is taken as empty. Another failure of the listing passes to the
    // caller, with the library already cleared.
    try {
        files = rtl::TDirectory::GetFiles(folder, "*", rtl::TSearchOption::TopDirectoryOnly);
    } catch (const rtl::EDirectoryNotFoundException&) {
        return;
    }
    // One listing; each name goes to the first mask it matches, the masks in their order, each
    // mask's names in the listing's order.
    static const char* const Masks[] = {"*.mp3", "*.png", "*.jpeg", "*.jpg", "*.gif", "*.bmp"};
    // Indexes into files, one group per mask, so that no path is copied while sorting. A listing
    // of b.png, a.mp3, c.jpg, d.png gives {1} for mp3, {0, 3} for png and {2} for jpg, and the
    // library becomes a.mp3, b.png, d.png, c.jpg. A name that matches no mask is left out.
    std::vector<uint32_t> byMask[std::size(Masks)];
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string name = rtl::ExtractFileName(files[i]);
        for (size_t m = 0; m < std::size(Masks); ++m)
            if (rtl::MatchesMask(name, Masks[m])) {
                byMask[m].push_back(static_cast<uint32_t>(i));
                break;
            }
    }
    AssetLibrary.reserve(files.size());
    // The kind follows from the mask's place: index 0 is the only audio mask, so "*.mp3" has to
    // stay first and a further audio mask would need this test changed.
    for (size_t m = 0; m < std::size(Masks); ++m)
        for (const uint32_t i : byMask[m])
            AssetLibrary.Add(files[i], m == 0 ? TAssetKind::Audio : TAssetKind::Image);
    // The paths have to be let go before the trim, which can return only memory that is already
    // free.
    files = {};
    // The listing of a large folder leaves many small blocks free between the library's: their
    // pages go back to the system instead of staying resident while the program runs.
    malloc_trim(0);
}

void LoadAssets() {
    LoadAssetsFrom(Tarn::GetApplicationFolder() + rtl::PathDelim + "Assets");
}

// ---- shared with other asset lists ----

std::vector<int> GetHiddenItemsBySearch(const std::string& search, TAssetKind filter) {
    // Collects the indexes to hide, not the ones to show, in rising order; an empty result hides
    // nothing.
    std::vector<int> hidden;
    const std::string query = NormalisedName(search);
    // A search text made only of punctuation is empty once normalised and so counts as no search
    // at all.
    if (query.empty() && filter == TAssetKind::Unknown)
        return hidden;
    for (size_t i = 0; i < AssetLibrary.size(); ++i) {
        // The kind is tested first, so names are normalised and compared only for assets the
        // filter lets through.
        bool hide = filter != TAssetKind::Unknown && AssetLibrary.Kind(i) != filter;
        if (!hide && !query.empty()) {
            // The whole file name takes part, extension included, so a search for "png" finds the
            // png files as well as names containing those letters.
            const std::string name = NormalisedName(std::string(AssetLibrary.FileName(i)));
            // A name stays when it contains the query or is at least 0.7 similar to it, so a near
            // miss in the typing still finds the asset.
            hide = name.find(query) == std::string::npos && Tarn::StringSimilarity(query, name, false) < 0.7;
        }
        if (hide)
            hidden.push_back(static_cast<int>(i));
    }
    return hidden;
}

// Reads the tag that StepAssetFilter sets: 1 is images, 2 is audio, and 0 or a stray value means
// no filter, given as Unknown.
TAssetKind AssetFilterKind(intptr_t tag) {
    switch (tag) {
    case 1:
        return TAssetKind::Image;
    case 2:
        return TAssetKind::Audio;
    default:
        return TAssetKind::Unknown;
    }
}

// Moves the button to its next filter: none, images, audio, then none again. The state is the
// button's tag alone; the caller has to run the search afterwards for the list to follow.
void StepAssetFilter(FXButton* button) {
    // Tags 0 and 1 step up by one; 2 and anything out of range go back to 0.
    const intptr_t tag = button->Tag() >= 0 && button->Tag() < 2 ? button->Tag() + 1 : 0;
    button->SetTag(tag);
    // Three states do not fit a checked flag, so it only shows whether some filter is on, and the
    // glyph tells which.
    button->SetChecked(tag > 0);
    UseGlyph(*button->Image(), tag == 1 ? GlyphFilterImage : tag == 2 ? GlyphFilterAudio : GlyphFilterNone);
}

// Puts an asset's name, without extension, and its picture into the given pair of controls. An
// index outside the library leaves both as they were.
void LoadAssetInfo(int index, FXTextBox* text, FXIconView* image) {
    if (index < 0 || index >= static_cast<int>(AssetLibrary.size()))
        return;
    const auto i = static_cast<size_t>(index);
    text->SetText(rtl::ChangeFileExt(std::string(AssetLibrary.FileName(i)), ""));
    FXIconSelect& icon = *image->Image();
    switch (AssetLibrary.Kind(i)) {
    case TAssetKind::Audio:
        UseGlyph(icon, GlyphAudio);
        break;
    case TAssetKind::Image: {
        const std::string path = AssetLibrary.FilePath(i);
        // Asked before Get, since afterwards a thumbnail just made could not be told from one that
        // was already there. Redrawing cached tiles therefore does not put off the trim.
        if (!AssetThumbnails().Contains(path, image->Height()))
            ReturnFreedHeapAfterRest();
        // The cache is asked for a thumbnail of the view's own height. A null answer shows the
        // placeholder glyph in its place.
        if (const vcl::TBitmap* thumbnail = AssetThumbnails().Get(path, image->Height())) {
            icon.SetSelectBitmap(thumbnail);
            icon.SetTo(FXIconType::BitMap, true);
        } else {
            UseGlyph(icon, GlyphPlaceholder);
        }
        break;
    }
    default:
        UseGlyph(icon, GlyphPlaceholder);
        break;
    }
}

// The cache is made without a lock, so the callers have to share one thread. A call after
// FreeAssetThumbnails starts a new, empty cache.
TAssetThumbnailCache& AssetThumbnails() {
    if (!Thumbnails)
        Thumbnails = std::make_unique<TAssetThumbnailCache>();
    return *Thumbnails;
}

void FreeAssetThumbnails() {
    // A trim still waiting is cancelled along with the cache; with no timer and no cache this
    // function does nothing, so it can be called again.
    StopHeapReturn();
    Thumbnails.reset();
}

// ---- the page ----

TAssetPage::TAssetPage(vcl::TComponent* AOwner, vcl::TWinControl* APage)
    : vcl::TComponent(AOwner), Page(APage), FPreviewPlayer(std::make_unique<Tarn::TAudioPlayer>()) {
    // The preview timer asks through this member, so the answer can be replaced from outside; an
    // empty function counts as no control under the cursor.
    ControlUnderCursor = [] { return static_cast<vcl::TControl*>(Tarn::GetControlUnderCursor()); };
    vcl::ReadComponent(this, [this] { Build(); });
    // The page layout was not read with its new children: they are placed now.
    Page->Realign();
    // Built after the window was translated: the page translates its own texts.
    if (Tarn::GlobalLanguageManager())
        Tarn::LangApplyToComponent(this, true);
    // The handlers use this window without a null test. It can still be made after Build because
    // the preview timer starts disabled and is enabled only by a selection or by showing the page.
    PreviewAssetPlacement = vcl::Create<TPreviewAssetPlacement>(this);
}

TAssetPage::~TAssetPage() {
    // The timer is a component the page owns and outlives this body, so it is stopped before the
    // things around it go.
    if (PreviewUpdate32)
        PreviewUpdate32->SetEnabled(false);
    FPreviewPlayer.reset();
    // The page goes with the main window, the last user of the thumbnails.
    FreeAssetThumbnails();
}

// Creates the controls parent by parent, through small helpers that set name, parent and
// alignment. A text such as "[[assets@hint_save]]" is a reference to the key hint_save on the page
// "assets"; the constructor has these translated once Build is done, if a language is loaded.
void TAssetPage::Build() {
    SetName("AssetPage");
    auto text = [this](vcl::TWinControl* parent, const char* name, const std::string& caption,
                       vcl::TAlign align, int size) {
        auto* box = vcl::Create<FXTextBox>(this);
        box->SetName(name);
        box->SetParent(parent);
        box->SetAutoSize(false);
        box->SetAlign(align);
        // The one size argument is the width of a side-aligned box and the height of the others,
        // because the alignment decides the other dimension.
        if (align == vcl::alLeft || align == vcl::alRight)
            box->SetWidth(size);
        else
            box->SetHeight(size);
        box->SetText(caption);
        return box;
    };
    auto layout = [this](vcl::TWinControl* parent, const char* name, vcl::TAlign align, int height) {
        auto* l = vcl::Create<FXLayout>(this);
        l->SetName(name);
        l->SetParent(parent);
        l->SetAlign(align);
        l->SetHeight(height);
        return l;
    };
    // A button that shows only a glyph: its hint says what it does.
    auto glyphButton = [this](vcl::TWinControl* parent, const char* name, const char* glyph,
                              vcl::TAlign align, const char* hint) {
        auto* b = vcl::Create<FXButton>(this);
        b->SetName(name);
        b->SetParent(parent);
        b->SetAlign(align);
        b->SetWidth(35);
        b->SetShowText(false);
        UseGlyph(*b->Image(), glyph);
        b->SetHint(hint);
        b->SetShowHint(true);
        b->SetAlignWithMargins(true);
        b->Margins()->SetBounds(4, 0, 0, 0);
        return b;
    };
    auto numberEdit = [this](vcl::TWinControl* parent, const char* name, int width, int minimum,
                             int maximum) {
        auto* e = vcl::Create<FXNumberEdit>(this);
        e->SetName(name);
        e->SetParent(parent);
        e->SetAlign(vcl::alLeft);
        e->SetWidth(width);
        e->Range()->SetMin(minimum);
        e->Range()->SetMax(maximum);
        e->Range()->SetEnabled(true);
        // Connected before the caller sets a first value, so that value may already reach
        // MarkAssetEditorChanged. The save button, which that method uses, must therefore be built
        // before the first number edit.
        e->OnChange = [this](vcl::TObject* Sender) { FXNumberEdit1Change(Sender); };
        return e;
    };
    auto letter = [&](vcl::TWinControl* parent, const char* name, const char* caption) {
        FXTextBox* box = text(parent, name, caption, vcl::alLeft, 20);
        box->SetLayoutHorizontal(TLayout::Center);
        return box;
    };

    // The editor column on the right, shown while an asset is selected.
    EditorColumn = layout(Page, "asset_editor", vcl::alRight, 100);
    EditorColumn->SetWidth(300);
    EditorColumn->SetAlignWithMargins(true);
    EditorColumn->Margins()->SetBounds(15, 0, 0, 0);
    EditorColumn->SetVisible(false);

    EditorButtons = layout(EditorColumn, "asset_editor_buttons", vcl::alBottom, 40);
    EditorButtons->SetAlignWithMargins(true);
    EditorButtons->Margins()->SetBounds(0, 5, 20, 5);
    FXButton19 = glyphButton(EditorButtons, "FXButton19", GlyphUndo, vcl::alRight, "[[assets@hint_reset]]");
    FXButton19->SetWidth(50);
    FXButton19->SetButtonKind(FXButtonKind::Normal);
    FXButton19->OnClick = [this](vcl::TObject* Sender) { FXButton19Click(Sender); };
    FXButton13 = glyphButton(EditorButtons, "FXButton13", GlyphSave, vcl::alRight, "[[assets@hint_save]]");
    FXButton13->SetWidth(50);
    FXButton13->SetButtonKind(FXButtonKind::Flat);
    FXButton13->SetEnabled(false);
    FXButton13->OnClick = [this](vcl::TObject* Sender) { FXButton13Click(Sender); };

    FXScrollLayout4 = vcl::Create<FXScrollLayout>(this);
    FXScrollLayout4->SetName("FXScrollLayout4");
    FXScrollLayout4->SetParent(EditorColumn);
    FXScrollLayout4->SetAlign(vcl::alClient);

    // Built bottom up: each top-aligned control goes below the ones before it.
    int top = 0;
    // Keeps a running Top so that the controls line up in the order they are stacked: the title,
    // 40 high, goes to 0, the next header, 30 high, to 41 and the first value box to 72. A control
    // needs its final height before it is passed in.
    auto stack = [&top](vcl::TControl* control) {
        control->SetTop(top);
        top += control->Height() + 1;
    };
    EditorTitle = text(FXScrollLayout4, "asset_editor_title", "[[assets@editor_title]]", vcl::alTop, 40);
    EditorTitle->TextFont().SetSize(16);
    EditorTitle->TextFont().SetStyle(vcl::fsBold);
    stack(EditorTitle);
    HeaderInfo = text(FXScrollLayout4, "asset_header_info", "[[assets@header_info]]", vcl::alTop, 30);
    HeaderInfo->TextFont().SetSize(12);
    HeaderInfo->TextFont().SetStyle(vcl::fsBold);
    stack(HeaderInfo);
    auto valueBox = [&](const char* name, const char* caption) {
        auto* box = vcl::Create<FXValueTextBox>(this);
        box->SetName(name);
        box->SetParent(FXScrollLayout4);
        box->SetAutoSize(false);
        box->SetAlign(vcl::alTop);
        box->SetHeight(24);
        box->SetElipsis(true);
        box->SetValueName(caption);
        box->SetValue("");
        stack(box);
        return box;
    };
    FXValueTextBox5 = valueBox("FXValueTextBox5", "[[assets@info_filename]]");
    FXValueTextBox6 = valueBox("FXValueTextBox6", "[[assets@info_size]]");
    FXValueTextBox7 = valueBox("FXValueTextBox7", "[[assets@info_kind]]");
    HeaderConfig = text(FXScrollLayout4, "asset_header_config", "[[assets@header_config]]", vcl::alTop, 40);
    HeaderConfig->TextFont().SetSize(12);
    HeaderConfig->TextFont().SetStyle(vcl::fsBold);
    HeaderConfig->SetLayoutVertical(TLayout::Ending);
    stack(HeaderConfig);

    // The image section: opacity, size, position and anchor.
    asset_edit_image = layout(FXScrollLayout4, "asset_edit_image", vcl::alTop, 0);
    int inner = 0;
    // A second count, since Tops inside a section are relative to that section. It refers to
    // inner, so setting inner back to 0 restarts it for the sound section.
    auto stackIn = [&inner](vcl::TControl* control) {
        control->SetTop(inner);
        inner += control->Height() + 1;
    };
    LabelOpacity = text(asset_edit_image, "asset_label_opacity", "[[assets@edit_opacity]]", vcl::alTop, 26);
    stackIn(LabelOpacity);
    OpacityLayout = layout(asset_edit_image, "asset_opacity_layout", vcl::alTop, 36);
    OpacityLayout->SetAlignWithMargins(true);
    OpacityLayout->Margins()->SetBounds(0, 0, 20, 6);
    stackIn(OpacityLayout);
    FXSlider2 = vcl::Create<FXSlider>(this);
    FXSlider2->SetName("FXSlider2");
    FXSlider2->SetParent(OpacityLayout);
    FXSlider2->SetAlign(vcl::alClient);
    // The slider counts whole percent where the settings hold a fraction, so 60 here is 0.6 there.
    // The minimum of 10 keeps a picture from being made fully invisible with it.
    FXSlider2->SetMin(10);
    FXSlider2->SetMax(100);
    FXSlider2->SetPosition(60);
    FXSlider2->OnChange = [this](vcl::TObject* Sender) { FXSlider2Change(Sender); };
    FXSlider2->OnHint = [this](FXSlider* Sender, std::string& Hint) { FXSlider1Hint(Sender, Hint); };

    LabelSize = text(asset_edit_image, "asset_label_size", "[[assets@edit_size]]", vcl::alTop, 26);
    stackIn(LabelSize);
    SizeLayout = layout(asset_edit_image, "asset_size_layout", vcl::alTop, 32);
    SizeLayout->SetAlignWithMargins(true);
    SizeLayout->Margins()->SetBounds(0, 0, 0, 8);
    stackIn(SizeLayout);
    // Left-aligned controls line up in the order of their Left.
    LetterW = letter(SizeLayout, "asset_letter_w", "w");
    FXNumberEdit1 = numberEdit(SizeLayout, "FXNumberEdit1", 100, 1, 32767);
    FXNumberEdit1->SetLeft(30);
    FXNumberEdit1->SetValueInt(250);
    FXButton15 =
        glyphButton(SizeLayout, "FXButton15", GlyphRefresh, vcl::alLeft, "[[assets@hint_reset_size]]");
    FXButton15->SetLeft(140);
    FXButton15->OnClick = [this](vcl::TObject* Sender) { FXButton15Click(Sender); };

    LabelPosition =
        text(asset_edit_image, "asset_label_position", "[[assets@edit_position]]", vcl::alTop, 26);
    stackIn(LabelPosition);
    PositionLayout = layout(asset_edit_image, "asset_position_layout", vcl::alTop, 32);
    PositionLayout->SetAlignWithMargins(true);
    PositionLayout->Margins()->SetBounds(0, 0, 0, 8);
    stackIn(PositionLayout);
    LetterX = letter(PositionLayout, "asset_letter_x", "x");
    FXNumberEdit2 = numberEdit(PositionLayout, "FXNumberEdit2", 80, -32767, 32767);
    FXNumberEdit2->SetLeft(30);
    FXNumberEdit2->SetValueInt(25);
    LetterY = letter(PositionLayout, "asset_letter_y", "y");
    LetterY->SetLeft(120);
    FXNumberEdit3 = numberEdit(PositionLayout, "FXNumberEdit3", 80, -32767, 32767);
    FXNumberEdit3->SetLeft(150);
    FXNumberEdit3->SetValueInt(25);
    FXButton16 = glyphButton(PositionLayout, "FXButton16", GlyphRefresh, vcl::alLeft,
                             "[[assets@hint_reset_position]]");
    FXButton16->SetLeft(240);
    FXButton16->OnClick = [this](vcl::TObject* Sender) { FXButton16Click(Sender); };

    LabelAnchor = text(asset_edit_image, "asset_label_anchor", "[[assets@edit_anchor]]", vcl::alTop, 26);
    stackIn(LabelAnchor);
    AnchorLayout = layout(asset_edit_image, "asset_anchor_layout", vcl::alTop, 5 * 30);
    stackIn(AnchorLayout);
    FXRadioButton* anchors[5] = {};
    const char* anchorTexts[5] = {"[[assets@top_left]]", "[[assets@top_right]]", "[[assets@bottom_left]]",
                                  "[[assets@bottom_right]]", "[[assets@center]]"};
    for (int i = 0; i < 5; ++i) {
        auto* radio = vcl::Create<FXRadioButton>(this);
        radio->SetName("FXRadioButton" + std::to_string(i + 1));
        radio->SetParent(AnchorLayout);
        radio->SetAlign(vcl::alTop);
        radio->SetHeight(30);
        radio->SetTop(i * 30);
        // The tag is the anchor number that is stored and later turned into an anchor, so
        // reordering these buttons would change the meaning of settings already saved.
        radio->SetTag(i);
        radio->SetText(anchorTexts[i]);
        radio->SetChecked(i == 0);
        // Connected after the first button is checked, so that setting the default does not count
        // as an edit.
        radio->OnCheck = [this](vcl::TObject* Sender) { FXRadioButton1Check(Sender); };
        anchors[i] = radio;
    }
    FXRadioButton1 = anchors[0];
    FXRadioButton2 = anchors[1];
    FXRadioButton3 = anchors[2];
    FXRadioButton4 = anchors[3];
    FXRadioButton5 = anchors[4];
    // The section was made 0 high because its contents were not counted yet. The eight rows bring
    // inner to 362, which gives 372. This comes before stack, which reads the height to place what
    // follows.
    asset_edit_image->SetHeight(inner + 10);
    stack(asset_edit_image);

    // The sound section: volume and the preview playback.
    asset_edit_audio = layout(FXScrollLayout4, "asset_edit_audio", vcl::alTop, 0);
    inner = 0;
    LabelVolume = text(asset_edit_audio, "asset_label_volume", "[[assets@edit_volume]]", vcl::alTop, 26);
    stackIn(LabelVolume);
    VolumeLayout = layout(asset_edit_audio, "asset_volume_layout", vcl::alTop, 36);
    VolumeLayout->SetAlignWithMargins(true);
    VolumeLayout->Margins()->SetBounds(0, 0, 20, 6);
    stackIn(VolumeLayout);
    FXSlider1 = vcl::Create<FXSlider>(this);
    FXSlider1->SetName("FXSlider1");
    FXSlider1->SetParent(VolumeLayout);
    FXSlider1->SetAlign(vcl::alClient);
    FXSlider1->SetMin(10);
    FXSlider1->SetMax(100);
    FXSlider1->SetPosition(100);
    FXSlider1->OnChange = [this](vcl::TObject* Sender) { FXSlider1Change(Sender); };
    FXSlider1->OnHint = [this](FXSlider* Sender, std::string& Hint) { FXSlider1Hint(Sender, Hint); };
    FXButton14 = vcl::Create<FXButton>(this);
    FXButton14->SetName("FXButton14");
    FXButton14->SetParent(asset_edit_audio);
    FXButton14->SetAlign(vcl::alTop);
    FXButton14->SetHeight(35);
    FXButton14->SetAlignWithMargins(true);
    FXButton14->Margins()->SetBounds(0, 4, 100, 4);
    FXButton14->SetButtonKind(FXButtonKind::Toggle);
    FXButton14->SetText("[[assets@audio_playback]]");
    UseGlyph(*FXButton14->Image(), GlyphPlay);
    FXButton14->OnClick = [this](vcl::TObject* Sender) { FXButton14Click(Sender); };
    stackIn(FXButton14);
    asset_edit_audio->SetHeight(inner + 20);
    stack(asset_edit_audio);

    // The library: the search bar over the list of tiles.
    AssetLibraryLayout = layout(Page, "asset_library", vcl::alClient, 100);
    SearchBar = layout(AssetLibraryLayout, "asset_search_bar", vcl::alTop, 35);
    SearchBar->SetAlignWithMargins(true);
    SearchBar->Margins()->SetBounds(0, 0, 0, 10);
    FXButton12 = glyphButton(SearchBar, "FXButton12", GlyphSearch, vcl::alRight, "[[assets@hint_search]]");
    FXButton12->SetButtonKind(FXButtonKind::Accent);
    // Only the order of the two numbers matters: 1000 puts this button to the right of the filter
    // button, which gets 900.
    FXButton12->SetLeft(1000);
    FXButton12->OnClick = [this](vcl::TObject* Sender) { FXButton12Click(Sender); };
    FXButton20 =
        glyphButton(SearchBar, "FXButton20", GlyphFilterNone, vcl::alRight, "[[assets@hint_filter]]");
    FXButton20->SetButtonKind(FXButtonKind::Toggle);
    // StepAssetFilter sets the checked state from the tag. A button that also flipped itself on
    // each click would show no filter on every second step.
    FXButton20->SetAutomaticCheck(false);
    FXButton20->SetLeft(900);
    FXButton20->OnClick = [this](vcl::TObject* Sender) { FXButton20Click(Sender); };
    FXEdit1 = vcl::Create<FXEdit>(this);
    FXEdit1->SetName("FXEdit1");
    FXEdit1->SetParent(SearchBar);
    FXEdit1->SetAlign(vcl::alClient);
    FXEdit1->SetText("");
    FXEdit1->SetTextHint("[[assets@search]]");

    FXLinearControlList1 = vcl::Create<FXLinearControlList>(this);
    FXLinearControlList1->SetName("FXLinearControlList1");
    FXLinearControlList1->SetParent(AssetLibraryLayout);
    FXLinearControlList1->SetAlign(vcl::alClient);
    FXLinearControlList1->SetItemWidth(150);
    FXLinearControlList1->SetItemHeight(160);
    FXLinearControlList1->SetSpacingRow(8);
    FXLinearControlList1->SetSpacingColumn(8);
    FXLinearControlList1->SetNoItemsOutputText("[[assets@list_noitems]]");
    // A page-sized picture of tiles, drawn in bursts (scrolling, the thumbnails coming): let go soon
    // after the list comes to rest, drawn again when next needed.
    FXLinearControlList1->SetReleasesIdlePicture(true, vcl::BriefPictureMs);
    // The list has one template, the text box and icon view made below, which stands for every
    // tile. It is filled with the data of item AIndex just before that tile is drawn.
    FXLinearControlList1->OnBeforeDrawItem = [this](vcl::TObject* Sender, int AIndex, const vcl::TRect&,
                                                    vcl::TCanvas&) {
        FXLinearControlList1BeforeDrawItem(Sender, AIndex);
    };
    FXLinearControlList1->OnItemSelect = [this](vcl::TObject* Sender) {
        FXLinearControlList1ItemSelect(Sender);
    };
    // The item template: the name under the picture.
    FXTextBox17 = vcl::Create<FXTextBox>(this);
    FXTextBox17->SetName("FXTextBox17");
    FXTextBox17->SetParent(FXLinearControlList1);
    FXTextBox17->SetAutoSize(false);
    FXTextBox17->SetAlign(vcl::alBottom);
    FXTextBox17->SetHeight(30);
    FXTextBox17->SetElipsis(true);
    FXTextBox17->SetLayoutHorizontal(TLayout::Center);
    FXTextBox17->SetText("");
    FXIconView2 = vcl::Create<FXIconView>(this);
    FXIconView2->SetName("FXIconView2");
    FXIconView2->SetParent(FXLinearControlList1);
    FXIconView2->SetAlign(vcl::alClient);
    FXIconView2->SetAlignWithMargins(true);
    FXIconView2->Margins()->SetBounds(5, 10, 5, 0);
    FXIconView2->SetScale(1.0);
    UseGlyph(*FXIconView2->Image(), GlyphPlaceholder);

    PreviewUpdate32 = vcl::Create<vcl::TTimer>(this);
    PreviewUpdate32->SetName("PreviewUpdate32");
    PreviewUpdate32->SetEnabled(false);
    PreviewUpdate32->SetInterval(100);
    PreviewUpdate32->SetOnTimer([this](vcl::TObject* Sender) { PreviewUpdate32Timer(Sender); });
}

void TAssetPage::PageShown() {
    // Taken anew each time, as the library may have changed while the page was hidden.
    FXLinearControlList1->SetItemCount(static_cast<int>(AssetLibrary.size()));
    // The placement preview stopped while the page was hidden.
    const std::optional<TAssetData> asset = SelectedAsset();
    // The timer switches itself off when it finds the image section not showing, so a picture that
    // stayed selected would have no preview without this restart.
    if (asset && asset->Kind == TAssetKind::Image)
        PreviewUpdate32->SetEnabled(true);
}

void TAssetPage::ApplyTheme() {
    FXLinearControlList1->Redraw();
}

// Ends both previews but keeps the selection and the unsaved edits, from which PageShown can carry
// on.
void TAssetPage::Close() {
    PreviewUpdate32->SetEnabled(false);
    PreviewAssetPlacement->Hide();
    if (FPreviewPlayer->IsFileOpen())
        FPreviewPlayer->CloseFile();
    FXButton14->SetChecked(false);
}

std::optional<TAssetData> TAssetPage::SelectedAsset() const {
    if (FXLinearControlList1->SelectedItemCount() <= 0)
        return std::nullopt;
    const int index = FXLinearControlList1->ItemIndex();
    // The list may still hold an index from a longer library; such an index counts as nothing
    // selected, which the handlers already deal with.
    if (index < 0 || index >= static_cast<int>(AssetLibrary.size()))
        return std::nullopt;
    return AssetLibrary[static_cast<size_t>(index)];
}

bool TAssetPage::IsPreviewControl(const vcl::TControl* Control) const {
    if (!Control)
        return false;
    // Every control of the image section, labels and layouts included, so the preview does not
    // blink while the cursor crosses from one to the next. A control added to that section has to
    // be added here too.
    const vcl::TControl* controls[] = {
        FXNumberEdit1, FXRadioButton1, FXRadioButton2, FXRadioButton3, FXRadioButton4,  FXRadioButton5,
        FXNumberEdit2, FXNumberEdit3,  FXButton15,     FXButton16,     SizeLayout,      PositionLayout,
        AnchorLayout,  LabelPosition,  LabelSize,      LabelAnchor,    LetterW,         LetterX,
        LetterY,       LabelOpacity,   FXSlider2,      OpacityLayout,  asset_edit_image};
    return std::find(std::begin(controls), std::end(controls), Control) != std::end(controls);
}

// ---- handlers ----

void TAssetPage::FXButton12Click(vcl::TObject*) {
    // The text is read only here, on a click of the search button or a step of the filter, so both
    // conditions are applied together each time.
    const std::vector<int> hidden =
        GetHiddenItemsBySearch(FXEdit1->GetText(), AssetFilterKind(FXButton20->Tag()));
    FXLinearControlList1->SetVisibility(hidden, false, true);
}

void TAssetPage::FXButton20Click(vcl::TObject* Sender) {
    StepAssetFilter(FXButton20);
    FXButton12Click(Sender);
}

void TAssetPage::FXLinearControlList1BeforeDrawItem(vcl::TObject*, int AIndex) {
    LoadAssetInfo(AIndex, FXTextBox17, FXIconView2);
}

void TAssetPage::FXLinearControlList1ItemSelect(vcl::TObject*) {
    const std::optional<TAssetData> asset = SelectedAsset();
    const bool selected = asset.has_value();
    EditorColumn->SetVisible(selected);
    FXScrollLayout4->SetVisible(selected);
    FXButton13->SetVisible(selected);
    FXButton19->SetVisible(selected);

    // Both previews still belong to the asset selected before, so they end first, and also when
    // nothing is selected now.
    PreviewUpdate32->SetEnabled(false);
    PreviewAssetPlacement->Hide();
    FPreviewPlayer->Stop();
    if (FPreviewPlayer->IsFileOpen())
        FPreviewPlayer->CloseFile();
    FXButton14->SetChecked(false);

    if (!selected)
        return;
    // There is something to reset only when the asset has a settings file.
    FXButton19->SetEnabled(rtl::FileExists(GetAssetSettingsFile(asset->Id)));
    FXValueTextBox5->SetValue(asset->FileName);
    FXValueTextBox6->SetValue(InLanguageNumbers(Tarn::GetFileSizeText(asset->FilePath)));
    FXValueTextBox7->SetValue(AssetsText(asset->Kind == TAssetKind::Audio ? "kind_audio" : "kind_image"));
    asset_edit_image->SetVisible(asset->Kind == TAssetKind::Image);
    asset_edit_audio->SetVisible(asset->Kind == TAssetKind::Audio);

    const std::unique_ptr<Tarn::TSettingsManager> settings = GetAssetSettings(asset->Id);
    if (asset->Kind == TAssetKind::Image) {
        // The default appears twice for two cases: an absent value, and a stored one that is not a
        // finite number.
        FXSlider2->SetPosition(LevelToPosition(settings->Get<double>("opacity", Section, 0.6), 0.6));
        FXNumberEdit1->SetValueInt(settings->Get<int32_t>("width", Section, 250));
        const int32_t anchor = settings->Get<int32_t>("anchor", Section, 0);
        // The other buttons are cleared before the stored one is checked. A stored anchor outside
        // 0 to 4 matches no button and leaves none checked.
        for (FXRadioButton* radio :
             {FXRadioButton1, FXRadioButton2, FXRadioButton3, FXRadioButton4, FXRadioButton5})
            if (radio->Tag() != anchor)
                radio->SetChecked(false);
        for (FXRadioButton* radio :
             {FXRadioButton1, FXRadioButton2, FXRadioButton3, FXRadioButton4, FXRadioButton5})
            if (radio->Tag() == anchor)
                radio->SetChecked(true);
        FXNumberEdit3->SetValueInt(settings->Get<int32_t>("top", Section, 25));
        FXNumberEdit2->SetValueInt(settings->Get<int32_t>("left", Section, 25));
        PreviewUpdate32->SetEnabled(true);
    } else if (asset->Kind == TAssetKind::Audio) {
        FXSlider1->SetPosition(LevelToPosition(settings->Get<double>("volume", Section, 1.0), 1.0));
    }
    // Has to come last: filling the controls above can run their change handlers, which would
    // leave the save button lit for an asset nobody has edited.
    MarkAssetEditorSaved();
}

void TAssetPage::FXNumberEdit1Change(vcl::TObject*) {
    MarkAssetEditorChanged();
}

void TAssetPage::FXRadioButton1Check(vcl::TObject*) {
    MarkAssetEditorChanged();
}

void TAssetPage::FXSlider2Change(vcl::TObject*) {
    MarkAssetEditorChanged();
}

void TAssetPage::FXSlider1Change(vcl::TObject*) {
    MarkAssetEditorChanged();
    // Passed on at once so that a preview already playing follows the slider; 85 percent becomes
    // 0.85.
    FPreviewPlayer->SetVolume(static_cast<float>(FXSlider1->Position()) / 100.0f);
}

// Serves the opacity slider as well, since both count in percent.
void TAssetPage::FXSlider1Hint(FXSlider*, std::string& Hint) {
    Hint += "%";
}

// Nothing is compared with the stored settings, so moving a value and then moving it back still
// leaves the editor marked as changed.
void TAssetPage::MarkAssetEditorChanged() {
    FXButton13->SetEnabled(true);
    FXButton13->SetButtonKind(FXButtonKind::Accent);
}

void TAssetPage::MarkAssetEditorSaved() {
    FXButton13->SetEnabled(false);
    FXButton13->SetButtonKind(FXButtonKind::Flat);
}

void TAssetPage::FXButton15Click(vcl::TObject*) {
    FXNumberEdit1->SetValueInt(250);
    MarkAssetEditorChanged();
}

void TAssetPage::FXButton16Click(vcl::TObject*) {
    // The centre anchor gets no offset, which keeps the picture in the middle; a corner gets 25,
    // the same value an asset without settings starts with.
    const int offset = FXRadioButton5->Checked() ? 0 : 25;
    FXNumberEdit2->SetValueInt(offset);
    FXNumberEdit3->SetValueInt(offset);
    MarkAssetEditorChanged();
}

void TAssetPage::FXButton13Click(vcl::TObject*) {
    const std::optional<TAssetData> asset = SelectedAsset();
    if (!asset)
        return;
    // A failed write says why and offers to try again; the edits stay in the editor either way.
    for (;;) {
        // Only an rtl::Exception is taken as a failed write and leads to the question. Giving up
        // returns from inside the loop, past the two lines after it, so the save button stays lit.
        try {
            SaveAssetSettings(*asset);
            break;
        } catch (const rtl::Exception&) {
            if (!RetryFailedSave(*asset))
                return;
        }
    }
    MarkAssetEditorSaved();
    // The settings now exist, so there is something to reset.
    FXButton19->SetEnabled(true);
}

void TAssetPage::SaveAssetSettings(const TAssetData& asset) {
    // The store folder is made at start-up; one removed since is made again.
    rtl::ForceDirectories(rtl::ExcludeTrailingPathDelimiter(AssetStoreFolder));
    const std::unique_ptr<Tarn::TSettingsManager> settings = GetAssetSettings(asset.Id);
    // Only the values of the asset's own kind are written. The divisions by 100 undo
    // LevelToPosition: 60 is stored as 0.6.
    if (asset.Kind == TAssetKind::Image) {
        settings->Put<double>("opacity", Section, static_cast<double>(FXSlider2->Position()) / 100.0);
        settings->Put<int32_t>("width", Section, static_cast<int32_t>(FXNumberEdit1->ValueInt()));
        // A negative tag is stored as 0, the top left corner.
        settings->Put<int32_t>("anchor", Section,
                               static_cast<int32_t>(std::max<intptr_t>(0, FXRadioButton1->GetCheckedTag())));
        settings->Put<int32_t>("top", Section, static_cast<int32_t>(FXNumberEdit3->ValueInt()));
        settings->Put<int32_t>("left", Section, static_cast<int32_t>(FXNumberEdit2->ValueInt()));
    } else if (asset.Kind == TAssetKind::Audio) {
        settings->Put<double>("volume", Section, static_cast<double>(FXSlider1->Position()) / 100.0);
    }
}

bool TAssetPage::RetryFailedSave(const TAssetData& asset) {
    const std::string file = GetAssetSettingsFile(asset.Id);
    // The dialog belongs to the form that owns the page; an owner that is not a form gives a null
    // one.
    Lumo::FXModalDialog question(dynamic_cast<vcl::TForm*>(Owner()));
    question.Title = DialogsText("assetsavefailed_title");
    // A translated text gets the file name, the path and the reason in this order.
    question.Text = rtl::Format(DialogsText("assetsavefailed_text"),
                                {asset.FileName, PathOnLines(file), SaveFailureReason(file)});
    question.Buttons = {Lumo::mbRetry, Lumo::mbCancel};
    question.ButtonDynamicSizing = true;
    // Any other answer counts as giving up.
    return question.Execute() == vcl::mrRetry;
}

void TAssetPage::FXButton19Click(vcl::TObject* Sender) {
    const std::optional<TAssetData> asset = SelectedAsset();
    if (!asset)
        return;
    const std::string file = GetAssetSettingsFile(asset->Id);
    if (rtl::FileExists(file))
        rtl::DeleteFile(file);
    // Selecting the asset again reloads the editor. With the file gone the defaults come back,
    // unsaved edits are dropped, a playing preview stops and the reset button is disabled.
    FXLinearControlList1ItemSelect(Sender);
}

void TAssetPage::FXButton14Click(vcl::TObject*) {
    // The toggle button has already flipped when the click arrives, so unchecked means that the
    // player asked for silence.
    if (!FXButton14->Checked()) {
        FPreviewPlayer->Stop();
        return;
    }
    const std::optional<TAssetData> asset = SelectedAsset();
    if (!asset)
        return;
    bool opened = false;
    // An exception and a plain false are treated alike: the button springs back and nothing plays.
    try {
        opened = FPreviewPlayer->OpenFile(asset->FilePath);
    } catch (...) {
        opened = false;
    }
    if (!opened) {
        FXButton14->SetChecked(false);
        return;
    }
    // Set before Play, so the sound starts at the slider's level, saved or not.
    FPreviewPlayer->SetVolume(static_cast<float>(FXSlider1->Position()) / 100.0f);
    FPreviewPlayer->Play();
}

void TAssetPage::PreviewUpdate32Timer(vcl::TObject*) {
    // No editor on the screen: the timer rests until the page is shown again.
    if (!asset_edit_image->Showing()) {
        PreviewUpdate32->SetEnabled(false);
        PreviewAssetPlacement->Hide();
        return;
    }
    // Off these controls the window is hidden but the timer keeps running, so the preview is back
    // within about 100 ms of the cursor's return.
    if (!IsPreviewControl(ControlUnderCursor ? ControlUnderCursor() : nullptr)) {
        PreviewAssetPlacement->Hide();
        return;
    }
    // The editor has a single size, which serves as both width and height of the box.
    const int size = static_cast<int>(FXNumberEdit1->ValueInt());
    const vcl::TRect box = GetAssetDisplayBound(
        IconAnchorFromOrdinal(static_cast<int>(FXRadioButton1->GetCheckedTag())), size, size,
        static_cast<int>(FXNumberEdit2->ValueInt()), static_cast<int>(FXNumberEdit3->ValueInt()));
    // A box the window system cannot show is not previewed.
    if (box.Width() <= 0 || box.Height() <= 0) {
        PreviewAssetPlacement->Hide();
        return;
    }
    // Percent to a byte: 60 gives 153 and 100 gives 255.
    PreviewAssetPlacement->SetAlphaBlendValue(
        static_cast<uint8_t>(std::nearbyint(static_cast<double>(FXSlider2->Position()) / 100.0 * 255.0)));
    // Placed before it is shown, so that it does not appear for a moment where it last was.
    PreviewAssetPlacement->SetBounds(box.Left, box.Top, box.Width(), box.Height());
    // Read on every tick, so a change of accent colour shows without a new selection.
    if (GlobalThemeManager)
        PreviewAssetPlacement->SetColor(GlobalThemeManager->SystemColor.GetAccent());
    // Shown without activation, so a number edit keeps the keyboard while its value is being
    // typed.
    PreviewAssetPlacement->ShowNoActivate();
}

} // namespace Quellora
