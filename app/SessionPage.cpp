#include "app/SessionPage.h"

#include "app/ActionExecutor.h"
#include "app/AssetDisplayUI.h"
#include "app/AssetPresentation.h"
#include "app/IconGlyph.h"
#include "app/OverlayPictures.h"
#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.IconView.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.Lists.Linear.h"
#include "design/controls/Lumo.Selector.h"
#include "design/controls/Lumo.TextBox.h"
#include "design/core/Lumo.Graphics.h"
#include "design/core/Lumo.QuickDialogs.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Utf16.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/StringList.h"
#include "platform/vcl/graphics/Canvas.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"
#include "utility/Tarn.TimeUtils.h"

#include <algorithm>
#include <cstdlib>

namespace Quellora {

namespace {

// A language text, or its reference while no language manager exists (tests, early start-up).
std::string Text(const std::string& key, const std::string& page) {
    return Tarn::GlobalLanguageManager() ? Tarn::LangStr(key, page) : "[[" + page + "@" + key + "]]";
}

constexpr uint16_t VK_1 = '1', VK_2 = '2', VK_3 = '3';
constexpr int RowHeight = 75;
constexpr int ListAreaHeight = 300;
// Room of the add and delete buttons (Sequence mode only) and of the state column.
constexpr int ButtonColumn = 100;
// Rows narrower than this (a small window) keep their room for the texts: the add and delete
// column narrows to the button, and the cells and headers show no glyphs and key hints.
constexpr int CompactRowWidth = 600;
constexpr int CompactButtonColumn = 50;
constexpr int ButtonWidth = 40;
constexpr int StateColumn = 35;
// The gap right of each editable column (cells and headers alike).
constexpr int ColumnGap = 4;
constexpr int PageMargin = 20;

template <class T>
T* Place(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name,
         vcl::TAlign align = vcl::alNone) {
    T* control = vcl::Create<T>(owner);
    control->SetName(name);
    control->SetParent(parent);
    if (align != vcl::alNone)
        control->SetAlign(align);
    return control;
}

void SetMargins(vcl::TControl* control, int left, int top, int right, int bottom) {
    control->SetAlignWithMargins(true);
    vcl::TMargins* m = control->Margins();
    m->SetLeft(left);
    m->SetTop(top);
    m->SetRight(right);
    m->SetBottom(bottom);
}

Lumo::FXTextBox* MakeHeader(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name,
                            const std::string& text) {
    auto* header = Place<Lumo::FXTextBox>(owner, parent, name, vcl::alTop);
    header->SetText(text);
    header->TextFont().SetSize(15);
    SetMargins(header, PageMargin, 20, PageMargin, 4);
    return header;
}

Lumo::FXTextBox* MakeDescription(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name,
                                 const std::string& text) {
    auto* description = Place<Lumo::FXTextBox>(owner, parent, name, vcl::alTop);
    description->SetWordWrap(true);
    description->SetText(text);
    SetMargins(description, PageMargin, 0, PageMargin, 8);
    return description;
}

// A button that shows only a glyph: its hint says what it does.
Lumo::FXButton* MakeGlyphButton(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name,
                                char32_t glyph, const std::string& hint) {
    auto* button = Place<Lumo::FXButton>(owner, parent, name, vcl::alLeft);
    button->SetText("");
    button->SetShowText(false);
    SetGlyph(button->Image(), glyph);
    button->SetHint(hint);
    button->SetShowHint(true);
    return button;
}

// A header cell of the column row: its text and the key hint after it.
Lumo::FXLayout* MakeColumnHeader(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name,
                                 const std::string& text, const std::string& key) {
    auto* column = Place<Lumo::FXLayout>(owner, parent, name, vcl::alLeft);
    column->SetBounds(parent->ControlCount() * 200, 0, 200, 36);
    // The same gap as the cells below, so that each header stays over its column.
    SetMargins(column, 0, 0, ColumnGap, 0);
    auto* hint = Place<Lumo::FXTextBox>(owner, column, (std::string(name) + "Key").c_str(), vcl::alRight);
    hint->SetAutoSize(false);
    hint->SetWidth(34);
    hint->SetText(key);
    hint->SetLayoutVertical(Lumo::TLayout::Center);
    hint->SetUseAccentAsForeground(true);
    auto* caption =
        Place<Lumo::FXTextBox>(owner, column, (std::string(name) + "Text").c_str(), vcl::alClient);
    caption->SetAutoSize(false);
    // A narrow column cuts its caption with an ellipsis, as its cells.
    caption->SetElipsis(true);
    caption->SetText(text);
    caption->SetLayoutVertical(Lumo::TLayout::Center);
    SetMargins(caption, 10, 0, 6, 0);
    return column;
}

// Whether Text, broken at spaces into lines in the canvas font, fits Room: every line as wide as
// it at most (the space a line ends with does not count) and all lines as high.
bool WrappedTextFits(vcl::TCanvas& canvas, const std::string& text, const vcl::TRect& room) {
    int height = 0;
    for (std::string line : Lumo::WrapTextLines(canvas, text, room)) {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (canvas.TextWidth(line) > room.Width())
            return false;
        height += Lumo::LineHeight(canvas, line);
    }
    return height <= room.Height();
}

// Puts a text into a cell's label so that it shows whole where it can: on one line in the cells'
// font (FontHeight), else wrapped onto the lines the label holds, in a smaller font (down to three
// quarters) when the cells' one needs more lines; a text that fits none of these is cut with an
// ellipsis on one line.
void ShowCellText(Lumo::FXTextBox* box, const std::string& text, int fontHeight) {
    box->SetText(text);
    vcl::TCanvas& canvas = box->Canvas();
    canvas.Font().Assign(box->TextFont());
    canvas.Font().SetHeight(fontHeight);
    const vcl::TRect room = box->TextRect();
    int fitting = 0;
    bool wrap = false;
    if (canvas.TextWidth(text) <= room.Width()) {
        fitting = fontHeight;
    } else {
        const int normal = std::abs(fontHeight);
        for (int size = normal; size * 4 >= normal * 3 && fitting == 0; --size) {
            const int height = fontHeight < 0 ? -size : size;
            canvas.Font().SetHeight(height);
            if (WrappedTextFits(canvas, text, room)) {
                fitting = height;
                wrap = true;
            }
        }
    }
    box->SetWordWrap(wrap);
    box->TextFont().SetHeight(fitting != 0 ? fitting : fontHeight);
}

} // namespace

// ---- rules of the page ----

TSessionControlStates SessionControlStates(bool running, bool paused, bool stopping) {
    TSessionControlStates s;
    s.Start = !running;
    s.Pause = running && !stopping;
    s.PauseChecked = running && paused;
    // Stop stays possible during a pause.
    s.Stop = running && !stopping;
    s.ModeSelector = !running;
    s.Editing = !running;
    s.ElapsedShown = running;
    return s;
}

bool SessionRowCompact(int rowWidth) {
    return rowWidth < CompactRowWidth;
}

int SessionColumnWidth(int rowWidth, bool sequenceMode) {
    const int buttons = SessionRowCompact(rowWidth) ? CompactButtonColumn : ButtonColumn;
    return (rowWidth + (sequenceMode ? 0 : buttons) - buttons - StateColumn - 3 * ColumnGap) / 3;
}

bool SessionListAreaFixed(int scrollLayoutHeight, int descriptionBottom) {
    return scrollLayoutHeight - descriptionBottom < 200;
}

bool KindCellContent(const TActionData& action, TCellContent& content) {
    switch (action.Kind) {
    case TActionKind::None:
        content = {Text("click_to_select_kind", "home"), 0xF271, false};
        return true;
    case TActionKind::Alarm:
        content = {rtl::TimeToStr(action.TAlarmTime), 0xE917, false};
        return true;
    case TActionKind::Timer:
        content = {Tarn::SecondsToTimeText(action.TWaitDuration, true), 0xF182, false};
        return true;
    case TActionKind::Interval:
        content = {Tarn::SecondsToTimeText(action.TWaitDuration, true), 0xE8EE, false};
        return true;
    case TActionKind::Random:
        content = {Text("pick_auto", "home"), 0xE0B4, false};
        return true;
    }
    return false;
}

TCellContent AssetCellContent(const TActionData& action) {
    const int index = GetAssetIndex(action.AssetId);
    if (index == -1)
        return {Text("click_to_select_asset", "home"), 0xF271, true};
    const TAssetData& asset = AssetLibrary[index];
    return {asset.FileName, asset.Kind == TAssetKind::Audio ? char32_t(0xE8D6) : char32_t(0xE8B9), false};
}

std::string DurationCellText(const TActionData& action) {
    return Tarn::SecondsToTimeText(action.Duration, false);
}

// ---- the page ----

TSessionPage::TSessionPage(vcl::TComponent* owner, vcl::TWinControl* page) : vcl::TComponent(owner) {
    SetName("SessionPage");
    FPageLayout = page;
    vcl::ReadComponent(this, [this, page] { Build(page); });
    OnSessionChanged = [this] { SessionChanged(); };
    // The pass runs as soon as the main loop takes the worker's signal: a firing shows at once.
    OnSessionSignal = [this] { ThreadReSyncTimer(ThreadReSync); };
}

TSessionPage::~TSessionPage() {
    Shutdown();
}

void TSessionPage::Build(vcl::TWinControl* page) {
    ScrollLayout = Place<Lumo::FXScrollLayout>(this, page, "FXScrollLayout1", vcl::alClient);

    FXTextBox3 = MakeHeader(this, ScrollLayout, "FXTextBox3", "[[home@header_mode]]");
    FXTextBox4 = MakeDescription(this, ScrollLayout, "FXTextBox4", "[[home@description]]");

    FXSelector1 = Place<Lumo::FXSelector>(this, ScrollLayout, "FXSelector1", vcl::alTop);
    FXSelector1->SetHeight(36);
    SetMargins(FXSelector1, PageMargin, 0, PageMargin, 0);
    {
        vcl::TStringList items;
        items.Add("[[home@mode_standard]]");
        items.Add("[[home@mode_sequence]]");
        FXSelector1->SetItems(&items);
    }
    FXSelector1->SetSelectedItem(0);
    FXSelector1->OnChange = [this](vcl::TObject* Sender) { FXSelector1Change(Sender); };

    FXTextBox7 = MakeHeader(this, ScrollLayout, "FXTextBox7", "[[home@header_controls]]");

    FXLayout8 = Place<Lumo::FXLayout>(this, ScrollLayout, "FXLayout8", vcl::alTop);
    FXLayout8->SetHeight(44);
    SetMargins(FXLayout8, PageMargin, 0, PageMargin, 0);
    FXButton4 = MakeGlyphButton(this, FXLayout8, "FXButton4", 0xF5B0, "[[home@hint_start]]");
    FXButton4->SetBounds(0, 0, 60, 44);
    FXButton4->SetButtonKind(Lumo::FXButtonKind::Accent);
    FXButton4->OnClick = [this](vcl::TObject* Sender) { FXButton4Click(Sender); };
    FXButton5 = MakeGlyphButton(this, FXLayout8, "FXButton5", 0xE769, "[[home@hint_pause]]");
    FXButton5->SetBounds(70, 0, 60, 44);
    FXButton5->SetButtonKind(Lumo::FXButtonKind::Toggle);
    SetGlyph(FXButton5->StateImage(), 0xE768);
    // The resume glyph stays while the session is paused (the state display never times out).
    FXButton5->SetStateDuration(0);
    SetMargins(FXButton5, 8, 0, 0, 0);
    FXButton5->OnClick = [this](vcl::TObject* Sender) { FXButton5Click(Sender); };
    FXButton6 = MakeGlyphButton(this, FXLayout8, "FXButton6", 0xE71A, "[[home@hint_stop]]");
    FXButton6->SetBounds(140, 0, 60, 44);
    SetMargins(FXButton6, 8, 0, 0, 0);
    FXButton6->OnClick = [this](vcl::TObject* Sender) { FXButton6Click(Sender); };
    FXTextBox34 = Place<Lumo::FXTextBox>(this, FXLayout8, "FXTextBox34", vcl::alLeft);
    // Designed after the buttons, so that it stays right of them when it is shown.
    FXTextBox34->SetBounds(210, 0, 120, 44);
    // Wide enough for any elapsed time: the text changing every second is not measured again.
    FXTextBox34->SetAutoSize(false);
    FXTextBox34->SetText("00:00");
    FXTextBox34->TextFont().SetSize(14);
    FXTextBox34->SetLayoutVertical(Lumo::TLayout::Center);
    SetMargins(FXTextBox34, 16, 0, 0, 0);
    FXTextBox34->SetVisible(false);

    FXValueTextBox3 = Place<Lumo::FXValueTextBox>(this, ScrollLayout, "FXValueTextBox3", vcl::alTop);
    FXValueTextBox3->SetWordWrap(true);
    FXValueTextBox3->SetValueName("[[home@disclaimer]]");
    FXValueTextBox3->SetValue("[[home@disclaimer_text]]");
    SetMargins(FXValueTextBox3, PageMargin, 12, PageMargin, 0);

    FXTextBox5 = MakeHeader(this, ScrollLayout, "FXTextBox5", "[[home@header_configure]]");
    FXTextBox6 = MakeDescription(this, ScrollLayout, "FXTextBox6", "[[home@cfg_description]]");

    FXLayout7 = Place<Lumo::FXLayout>(this, ScrollLayout, "FXLayout7", vcl::alTop);
    FXLayout7->SetHeight(ListAreaHeight);
    SetMargins(FXLayout7, PageMargin, 0, PageMargin, PageMargin);

    FXLayout9 = Place<Lumo::FXLayout>(this, FXLayout7, "FXLayout9", vcl::alTop);
    FXLayout9->SetHeight(36);
    FXButton17 = MakeGlyphButton(this, FXLayout9, "FXButton17", 0xE710, "[[home@hint_add]]");
    FXButton17->SetWidth(ButtonWidth);
    SetMargins(FXButton17, 30, 2, 30, 2);
    FXButton17->OnClick = [this](vcl::TObject* Sender) { FXButton17Click(Sender); };
    FXLayout10 = MakeColumnHeader(this, FXLayout9, "FXLayout10", "[[home@col_type]]", "[1]");
    FXLayout20 = MakeColumnHeader(this, FXLayout9, "FXLayout20", "[[home@col_action]]", "[2]");
    FXLayout28 = MakeColumnHeader(this, FXLayout9, "FXLayout28", "[[home@col_duration]]", "[3]");

    BuildList();
    // The columns follow the header row, the list area the room on the page.
    FXLayout9->OnResize = [this](vcl::TObject*) { LayoutColumns(); };
    ScrollLayout->OnResize = [this](vcl::TObject*) { FormResize(); };

    ThreadReSync = vcl::Create<vcl::TTimer>(this);
    ThreadReSync->SetName("ThreadReSync");
    ThreadReSync->SetInterval(10);
    ThreadReSync->SetEnabled(false);
    ThreadReSync->SetOnTimer([this](vcl::TObject* Sender) { ThreadReSyncTimer(Sender); });

    OcassionalRedraw = vcl::Create<vcl::TTimer>(this);
    OcassionalRedraw->SetName("OcassionalRedraw");
    OcassionalRedraw->SetInterval(1000);
    OcassionalRedraw->SetEnabled(false);
    OcassionalRedraw->SetOnTimer([this](vcl::TObject* Sender) { OcassionalRedrawTimer(Sender); });
}

void TSessionPage::BuildList() {
    FXLinearControlList2 =
        Place<Lumo::FXLinearControlList>(this, FXLayout7, "FXLinearControlList2", vcl::alClient);
    FXLinearControlList2->SetFullLine(true);
    FXLinearControlList2->SetItemHeight(RowHeight);
    FXLinearControlList2->SetSpacingRow(4);
    FXLinearControlList2->SetEnableControlInteraction(true);
    FXLinearControlList2->SetNoItemsOutputText("[[home@actions_noactions]]");
    FXLinearControlList2->OnBeforeDrawItem = [this](vcl::TObject* Sender, int AIndex, const vcl::TRect& ARect,
                                                    vcl::TCanvas& Canvas) {
        FXLinearControlList2BeforeDrawItem(Sender, AIndex, ARect, Canvas);
    };
    FXLinearControlList2->OnKeyDown = [this](vcl::TObject* Sender, uint16_t& Key, vcl::TShiftState Shift) {
        FXLinearControlList2KeyDown(Sender, Key, Shift);
    };

    vcl::TWinControl* row = FXLinearControlList2->Container();
    FXButton18 = MakeGlyphButton(this, row, "FXButton18", 0xE74D, "[[home@hint_delete]]");
    FXButton18->SetWidth(ButtonWidth);
    SetMargins(FXButton18, 30, 19, 30, 19);
    FXButton18->OnClick = [this](vcl::TObject* Sender) { FXButton18Click(Sender); };
    // The rows are pictures of the template: the list shows the hint of its delete button while
    // the mouse is over that button in any row.
    FXLinearControlList2->SetShowHint(true);
    FXButton18->OnMouseEnter = [this](vcl::TObject*) { FXLinearControlList2->SetHint(FXButton18->Hint()); };
    FXButton18->OnMouseLeave = [this](vcl::TObject*) { FXLinearControlList2->SetHint(""); };

    int nextLeft = ButtonColumn;
    const auto cell = [this, row, &nextLeft](const char* name) {
        auto* layout = Place<Lumo::FXLayout>(this, row, name, vcl::alLeft);
        layout->SetBounds(nextLeft, 0, 200, RowHeight);
        nextLeft += 200;
        layout->SetCursor(vcl::crHandPoint);
        layout->SetBackgroundColor(Lumo::FXBackgroundColor::Content);
        // Only the cell under the mouse shows its own background; the others show the row's.
        layout->SetTransparent(true);
        SetMargins(layout, 0, 6, ColumnGap, 6);
        layout->OnMouseEnter = [this](vcl::TObject* Sender) { FXLayout29MouseEnter(Sender); };
        layout->OnMouseLeave = [this](vcl::TObject* Sender) { FXLayout29MouseLeave(Sender); };
        return layout;
    };
    const auto icon = [this](vcl::TWinControl* parent, const char* name) {
        auto* view = Place<Lumo::FXIconView>(this, parent, name, vcl::alLeft);
        view->SetWidth(36);
        view->SetScale(0.6);
        SetMargins(view, 8, 0, 0, 0);
        return view;
    };
    const auto text = [this](vcl::TWinControl* parent, const char* name) {
        auto* box = Place<Lumo::FXTextBox>(this, parent, name, vcl::alClient);
        box->SetAutoSize(false);
        box->SetElipsis(true);
        box->SetLayoutVertical(Lumo::TLayout::Center);
        SetMargins(box, 8, 0, 8, 0);
        return box;
    };

    FXLayout29 = cell("FXLayout29");
    FXLayout29->OnClick = [this](vcl::TObject* Sender) { FXLayout29Click(Sender); };
    FXIconView3 = icon(FXLayout29, "FXIconView3");
    FXTextBox31 = text(FXLayout29, "FXTextBox31");

    FXLayout30 = cell("FXLayout30");
    FXLayout30->OnClick = [this](vcl::TObject* Sender) { FXLayout30Click(Sender); };
    FXIconView4 = icon(FXLayout30, "FXIconView4");
    FXTextBox32 = text(FXLayout30, "FXTextBox32");

    FXLayout31 = cell("FXLayout31");
    FXLayout31->OnClick = [this](vcl::TObject* Sender) { FXLayout31Click(Sender); };
    FXTextBox33 = text(FXLayout31, "FXTextBox33");

    FXLayout35 = Place<Lumo::FXLayout>(this, row, "FXLayout35", vcl::alRight);
    FXLayout35->SetWidth(StateColumn);
    // Only a holder of the glyph: the row's colour (hovered, selected) shows behind it.
    FXLayout35->SetTransparent(true);
    FXIconView5 = Place<Lumo::FXIconView>(this, FXLayout35, "FXIconView5", vcl::alClient);
    FXIconView5->SetScale(0.6);
    SetGlyph(FXIconView5->Image(), 0xF5B0);
}

// ---- the main window's calls ----

void TSessionPage::Startup() {
    if (Tarn::GlobalLanguageManager()) {
        vcl::TStringList parsed;
        for (const std::string& item : FXSelector1->Items()->Items())
            parsed.Add(Tarn::LangParse(item));
        const int selected = FXSelector1->SelectedItem();
        FXSelector1->SetItems(&parsed);
        FXSelector1->SetSelectedItem(selected);
    }
    ChooseModeOnLoad();
    FXSelector1->SetSelectedItem(SequenceMode ? 1 : 0);
    UpdateSessionControls();
    FormResize();
}

void TSessionPage::FormResize() {
    // Where the description ends in the page's content, not in its scrolled view.
    const int descriptionBottom = FXTextBox6->Top() + FXTextBox6->Height() + ScrollLayout->PositionY();
    if (SessionListAreaFixed(ScrollLayout->ClientHeight(), descriptionBottom)) {
        FXLayout7->SetAlign(vcl::alTop);
        FXLayout7->SetHeight(ListAreaHeight);
    } else {
        FXLayout7->SetAlign(vcl::alClient);
    }
    LayoutColumns();
}

void TSessionPage::LayoutColumns() {
    // The list and the header row share the list area's width, but the list keeps room for its
    // vertical scroll bar, shown or not: its rows are that much narrower than the header row.
    const int scrollRoom =
        FXLinearControlList2->ShowScrollbars() ? FXLinearControlList2->VertScrollBar()->Width() : 0;
    const int rowWidth = FXLayout9->Width() - scrollRoom;
    const bool compact = SessionRowCompact(rowWidth);
    const int side = ((compact ? CompactButtonColumn : ButtonColumn) - ButtonWidth) / 2;
    for (Lumo::FXButton* button : {FXButton17, FXButton18}) {
        button->Margins()->SetLeft(side);
        button->Margins()->SetRight(side);
    }
    for (Lumo::FXIconView* glyph : {FXIconView3, FXIconView4})
        glyph->SetVisible(!compact);
    for (Lumo::FXLayout* header : {FXLayout10, FXLayout20, FXLayout28})
        if (auto* key = dynamic_cast<vcl::TControl*>(FindComponent(header->Name() + "Key")))
            key->SetVisible(!compact);
    const int width = std::max(SessionColumnWidth(rowWidth, SequenceMode), 0);
    for (Lumo::FXLayout* column : {FXLayout10, FXLayout20, FXLayout28, FXLayout29, FXLayout30, FXLayout31})
        column->SetWidth(width);
    FXLinearControlList2->Redraw();
}

void TSessionPage::ThemeChanged() {
    FXLinearControlList2->Redraw();
}

void TSessionPage::SightChanged() {
    if (FShutDown)
        return;
    if (Unseen())
        OcassionalRedraw->SetEnabled(false);
    else if (IsSessionRunning())
        OcassionalRedrawTimer(OcassionalRedraw);
}

bool TSessionPage::Unseen() const {
    const vcl::TCustomForm* form = FPageLayout->GetParentForm();
    return !FPageLayout->Visible() || (form && form->OutOfSight());
}

void TSessionPage::Shutdown() {
    if (FShutDown)
        return;
    FShutDown = true;
    ClosePopups();
    if (OnSessionChanged)
        OnSessionChanged = nullptr;
    OnSessionSignal = nullptr;
    ThreadReSync->SetEnabled(false);
    OcassionalRedraw->SetEnabled(false);
    // The workers first, then what they started: the overlays and the sound playbacks.
    ShutdownExecutor();
    ReleaseSessionOverlays();
    if (vcl::Application) {
        std::vector<TAssetDisplay*> overlays;
        for (int i = 0; i < vcl::Application->ComponentCount(); ++i)
            if (auto* overlay = dynamic_cast<TAssetDisplay*>(vcl::Application->Components(i)))
                overlays.push_back(overlay);
        for (TAssetDisplay* overlay : overlays)
            vcl::Free(overlay);
    }
    ShutdownPlayback();
}

// ---- session controls ----

void TSessionPage::UpdateSessionControls() {
    const bool running = IsSessionRunning();
    const bool paused = running && IsSessionPaused();
    const TSessionControlStates s = SessionControlStates(running, paused, running && IsSessionStopping());
    FXButton4->SetEnabled(s.Start);
    FXButton5->SetEnabled(s.Pause);
    if (FXButton5->Checked() != s.PauseChecked) {
        FXButton5->SetChecked(s.PauseChecked);
        ShowPauseState(s.PauseChecked);
    }
    FXButton6->SetEnabled(s.Stop);
    FXSelector1->SetEnabled(s.ModeSelector);
    if (running && !paused)
        FXTextBox34->SetText(Tarn::SecondsToTimeText(
            static_cast<uint32_t>(std::clamp<int64_t>(SessionElapsedSeconds(), 0, UINT32_MAX)), false));
    FXTextBox34->SetVisible(s.ElapsedShown);
    for (vcl::TControl* control :
         std::initializer_list<vcl::TControl*>{FXLayout29, FXLayout30, FXLayout31, FXButton17, FXButton18})
        if (control->Enabled() != s.Editing) {
            control->SetEnabled(s.Editing);
            // A disabled cell takes no hover: it shows no background either.
            if (auto* cell = dynamic_cast<Lumo::FXLayout*>(control); cell && !s.Editing)
                cell->SetTransparent(true);
            FXLinearControlList2->Redraw();
        }
    if (running && !paused)
        ArmOcassionalRedraw();
    else
        OcassionalRedraw->SetEnabled(false);
}

void TSessionPage::ShowPauseState(bool paused) {
    FXButton5->SetStateEnabled(paused);
    FXButton5->SetHint(Text(paused ? "hint_resume" : "hint_pause", "home"));
}

void TSessionPage::ArmOcassionalRedraw() {
    if (Unseen()) {
        OcassionalRedraw->SetEnabled(false);
        return;
    }
    // Due at the next whole second of session time, so the elapsed label turns with it (a refresh
    // already armed is moved there).
    const int64_t elapsedMs = std::max<int64_t>(0, rtl::MilliSecondsBetween(rtl::Now(), SessionStartTime));
    OcassionalRedraw->SetInterval(static_cast<uint32_t>(1000 - elapsedMs % 1000 + 1));
    OcassionalRedraw->SetEnabled(true);
}

void TSessionPage::OcassionalRedrawTimer(vcl::TObject*) {
    if (RowStatesChanged()) {
        // Rows that scrolled away since are not drawn again: forget what they showed.
        FDrawnRowStates.assign(SessionActions.size(), RowNotDrawn);
        FXLinearControlList2->Redraw();
    }
    UpdateSessionControls();
}

TSessionPage::TRowState TSessionPage::RowState(int AIndex) const {
    if (FXButton4->Enabled() || AIndex < 0 || AIndex >= static_cast<int>(ExecutorThreads.size()))
        return RowHidden;
    TActionExecutorThread* worker = ExecutorThreads[AIndex].load();
    if (!worker)
        return RowEnded;
    try {
        return worker->Suspended() ? RowSuspended : RowRunning;
    } catch (...) {
        return RowRunning;
    }
}

bool TSessionPage::RowStatesChanged() const {
    if (FDrawnRowStates.size() != SessionActions.size())
        return true;
    for (size_t i = 0; i < FDrawnRowStates.size(); ++i)
        if (FDrawnRowStates[i] != RowNotDrawn && FDrawnRowStates[i] != RowState(static_cast<int>(i)))
            return true;
    return false;
}

void TSessionPage::ThreadReSyncTimer(vcl::TObject*) {
    ThreadReSync->SetEnabled(false);
    UpdateSessionControls();
    // A pass that ends early (an asset gone from the library, a picture that cannot be loaded)
    // leaves later flags raised: they get the next pass, as no worker will wake us for them.
    struct TRearm {
        vcl::TTimer* Timer;
        ~TRearm() {
            for (const auto& flag : FireFlags)
                if (flag.load(std::memory_order_relaxed)) {
                    Timer->SetEnabled(true);
                    return;
                }
        }
    } rearm{ThreadReSync};
    ExecutorPass(ShowAsset);
    // The last worker has ended: the pictures made ahead are no longer needed.
    if (!IsSessionRunning())
        ReleaseSessionOverlays();
}

void TSessionPage::FXButton4Click(vcl::TObject*) {
    if (IsSessionRunning())
        return;
    ClosePopups();
    const TStartResult started = StartSession();
    if (started == TStartResult::NoActions)
        Lumo::ShowMessageDialog(Text("noactions_title", "DIALOGS"), Text("noactions_text", "DIALOGS"));
    else if (started == TStartResult::Started)
        PrepareSessionOverlays();
    UpdateSessionControls();
    FXLinearControlList2->Redraw();
}

void TSessionPage::FXButton5Click(vcl::TObject*) {
    const bool wantPaused = FXButton5->Checked();
    ShowPauseState(wantPaused);
    if (IsSessionRunning() && IsSessionPaused() != wantPaused)
        TogglePauseSession();
    UpdateSessionControls();
    FXLinearControlList2->Redraw();
}

void TSessionPage::FXButton6Click(vcl::TObject*) {
    StopSession();
    ReleaseSessionOverlays();
    UpdateSessionControls();
    FXLinearControlList2->Redraw();
}

// ---- the action list ----

void TSessionPage::SessionChanged() {
    // Any change to the list makes the open popups' row numbers meaningless.
    ClosePopups();
    FXButton17->SetVisible(SequenceMode);
    FXButton18->SetVisible(SequenceMode);
    FXLinearControlList2->SetItemCount(static_cast<int>(SessionActions.size()));
    FXLinearControlList2->Redraw();
}

void TSessionPage::FXButton17Click(vcl::TObject*) {
    AddAction();
}

void TSessionPage::FXButton18Click(vcl::TObject*) {
    const int selected = FXLinearControlList2->ItemIndex();
    if (selected != -1)
        DeleteAction(selected);
}

void TSessionPage::FXSelector1Change(vcl::TObject*) {
    if (IsSessionRunning()) {
        FXSelector1->SetSelectedItem(SequenceMode ? 1 : 0);
        return;
    }
    const int item = FXSelector1->SelectedItem();
    if (item == 0 && SessionActions.size() > 1 &&
        Lumo::ShowModalDialog(Text("g_areyousure", "DIALOGS"), Text("standarddeleteactions_text", "DIALOGS"),
                              {Lumo::mbYes, Lumo::mbNo}) != vcl::mrYes) {
        FXSelector1->SetSelectedItem(1);
        return;
    }
    if (item == 0 || item == 1)
        SwitchMode(item == 1);
    FormResize();
}

void TSessionPage::FXLinearControlList2BeforeDrawItem(vcl::TObject*, int AIndex, const vcl::TRect&,
                                                      vcl::TCanvas&) {
    if (AIndex < 0 || AIndex >= static_cast<int>(SessionActions.size()))
        return;
    const TActionData& action = SessionActions[AIndex];

    // State of the row's worker while a session runs.
    const TRowState state = RowState(AIndex);
    if (FDrawnRowStates.size() != SessionActions.size())
        FDrawnRowStates.assign(SessionActions.size(), RowNotDrawn);
    FDrawnRowStates[AIndex] = state;
    if (state == RowHidden) {
        FXIconView5->SetVisible(false);
    } else {
        FXIconView5->SetVisible(true);
        const char32_t glyph = state == RowEnded ? 0xEE95 : state == RowSuspended ? 0xE62E : 0xF5B0;
        const vcl::TColor color = state == RowEnded ? 0x0000FF : state == RowSuspended ? 0x00A5FF : 0x00FF00;
        SetGlyph(FXIconView5->Image(), glyph);
        Lumo::FXColorSets* colors = FXIconView5->CustomColors();
        const Lumo::FXColorSets* system =
            Lumo::GlobalThemeManager ? &Lumo::GlobalThemeManager->SystemColorSet : nullptr;
        const vcl::TColor lightBack = system ? system->GetLightBackGround() : vcl::TColor(0xFFFFFF);
        const vcl::TColor darkBack = system ? system->GetDarkBackGround() : vcl::TColor(0x000000);
        // The state's colour, or its shade that keeps a glyph readable on the row (pure green is
        // not on a light one).
        const vcl::TColor light = Lumo::ReadableColor(color, lightBack, Lumo::GraphicContrast);
        const vcl::TColor dark = Lumo::ReadableColor(color, darkBack, Lumo::GraphicContrast);
        if (!colors->GetEnabled() || colors->GetLightForeGround() != light ||
            colors->GetDarkForeGround() != dark) {
            colors->SetLightForeGround(light);
            colors->SetDarkForeGround(dark);
            colors->SetAccent(color);
            colors->SetLightBackGround(lightBack);
            colors->SetDarkBackGround(darkBack);
            colors->SetEnabled(true);
            FXIconView5->UpdateTheme(false);
        }
    }

    // The duration cell's short text never needs a smaller font: its label keeps the cells' one.
    const int fontHeight = FXTextBox33->TextFont().Height();
    TCellContent kind;
    if (KindCellContent(action, kind)) {
        SetGlyph(FXIconView3->Image(), kind.Glyph);
        ShowCellText(FXTextBox31, kind.Text, fontHeight);
    }

    const TCellContent asset = AssetCellContent(action);
    FXTextBox32->SetUseAccentAsForeground(asset.Accent);
    FXIconView4->SetUseAccentAsForeground(asset.Accent);
    ShowCellText(FXTextBox32, asset.Text, fontHeight);
    SetGlyph(FXIconView4->Image(), asset.Glyph);

    FXTextBox33->SetText(DurationCellText(action));
}

void TSessionPage::FXLinearControlList2KeyDown(vcl::TObject*, uint16_t& Key, vcl::TShiftState) {
    if (FXLinearControlList2->ItemIndex() == -1)
        return;
    switch (Key) {
    case vcl::VK_DELETE:
        if (FXButton18->Enabled())
            FXButton18Click(FXButton18);
        break;
    case VK_1:
        if (FXLayout29->Enabled())
            FXLayout29Click(FXLayout29);
        break;
    case VK_2:
        if (FXLayout30->Enabled())
            FXLayout30Click(FXLayout30);
        break;
    case VK_3:
        if (FXLayout31->Enabled())
            FXLayout31Click(FXLayout31);
        break;
    default:
        return;
    }
}

void TSessionPage::FXLayout29MouseEnter(vcl::TObject* Sender) {
    if (auto* cell = dynamic_cast<Lumo::FXLayout*>(Sender); cell && cell->Enabled())
        cell->SetTransparent(false);
}

void TSessionPage::FXLayout29MouseLeave(vcl::TObject* Sender) {
    if (auto* cell = dynamic_cast<Lumo::FXLayout*>(Sender))
        cell->SetTransparent(true);
}

// ---- popups ----

void TSessionPage::FXLayout29Click(vcl::TObject*) {
    const int row = FXLinearControlList2->ItemIndex();
    if (row < 0 || row >= static_cast<int>(SessionActions.size()) || IsSessionRunning())
        return;
    const TActionData action = SessionActions[row];
    vcl::TOwned<TPickKind> popup(vcl::Create<TPickKind>(vcl::Application));
    // A wait that the picker cannot show raises here; the popup goes with the error.
    popup->LoadAction(action);
    ShowPopup(popup.release(), FXLayout29, row);
}

void TSessionPage::FXLayout30Click(vcl::TObject*) {
    const int row = FXLinearControlList2->ItemIndex();
    if (row < 0 || row >= static_cast<int>(SessionActions.size()) || IsSessionRunning())
        return;
    ShowPopup(vcl::Create<TPickAssetFromStore>(vcl::Application, AssetAccess), FXLayout30, row);
}

void TSessionPage::FXLayout31Click(vcl::TObject*) {
    const int row = FXLinearControlList2->ItemIndex();
    if (row < 0 || row >= static_cast<int>(SessionActions.size()) || IsSessionRunning())
        return;
    const TActionData action = SessionActions[row];
    vcl::TOwned<TPickDuration> popup(vcl::Create<TPickDuration>(vcl::Application));
    popup->LoadAction(action);
    ShowPopup(popup.release(), FXLayout31, row);
}

void TSessionPage::ShowPopup(TSessionPopup* popup, vcl::TControl* cell, int row) {
    popup->UpdateActionIndex = row;
    TrackPopup(popup);
    const vcl::TRect rect = FXLinearControlList2->GetItemDisplayRect(row);
    popup->ShowAtControl(FXLinearControlList2, rect.Left + cell->Left(), rect.Bottom);
}

void TSessionPage::TrackPopup(TSessionPopup* popup) {
    FPopups.push_back(popup);
    popup->OnGone = [this](TSessionPopup* gone) { std::erase(FPopups, gone); };
    popup->OnActionChanged = [this] { FXLinearControlList2->Redraw(); };
}

void TSessionPage::ClosePopups() {
    // Deleted at once: a popup of a row that moved must not write any more.
    const std::vector<TSessionPopup*> popups = FPopups;
    FPopups.clear();
    for (TSessionPopup* popup : popups) {
        popup->OnGone = nullptr;
        vcl::Free(popup);
    }
}

} // namespace Quellora
