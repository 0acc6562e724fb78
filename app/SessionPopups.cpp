/*
 * Edits one field group of an action in a small popup and writes the choice back into the shared
 * SessionActions. Each constructor runs Build for the controls; FormCreate then translates them
 * and resets UpdateActionIndex, so the caller sets the index, and calls LoadAction where there is
 * one, after creation. Changes in the controls enable or disable OK. An accepted OK goes through
 * the base class, which checks CanWrite again, passes the action to the derived WriteAction,
 * reports the change and closes. SessionActions and AssetLibrary are used by index, so the indexes
 * are checked again at the moment of use.
 */
#include "app/SessionPopups.h"

#include "app/ActionExecutor.h"
#include "app/IconGlyph.h"
#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.ButtonFit.h"
#include "design/controls/Lumo.Edit.h"
#include "design/controls/Lumo.IconView.h"
#include "design/controls/Lumo.Lists.Linear.h"
#include "design/controls/Lumo.Selector.h"
#include "design/controls/Lumo.TextBox.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Utf16.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/StringList.h"
#include "platform/vcl/TimePicker.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"

#include <algorithm>
#include <cmath>

namespace Quellora {

namespace {

// Hours, minutes and seconds of a picker's time of day.
struct TClock {
    unsigned Hour = 0, Minute = 0, Second = 0;
};
// Splits a time of day with DecodeTime and drops the milliseconds; a date part in the value has no
// effect on the result.
TClock ClockOf(rtl::TDateTime time) {
    TClock c;
    unsigned ms = 0;
    rtl::DecodeTime(time, c.Hour, c.Minute, c.Second, ms);
    return c;
}

// The fixed name allows one such picker per owner, since component names must be unique within an
// owner. The bounds are only a start; both callers set their own afterwards.
vcl::TTimePicker* MakeTimePicker(vcl::TComponent* owner, vcl::TWinControl* parent,
                                 const std::string& format) {
    auto* picker = vcl::Create<vcl::TTimePicker>(owner);
    picker->SetName("TimePicker1");
    picker->SetParent(parent);
    picker->SetBounds(16, 0, 150, 34);
    picker->SetTimeFormat(format);
    picker->Font().SetSize(14);
    return picker;
}

Lumo::FXTextBox* MakeLabel(vcl::TComponent* owner, vcl::TWinControl* parent, const std::string& name,
                           const std::string& text, const vcl::TRect& bounds) {
    auto* label = vcl::Create<Lumo::FXTextBox>(owner);
    label->SetName(name);
    label->SetParent(parent);
    label->SetBoundsRect(bounds);
    label->SetText(text);
    return label;
}

// The time picker in the theme's colours.
void ThemeTimePicker(vcl::TTimePicker* picker) {
    // Without a theme manager the picker keeps its own colours.
    if (!Lumo::GlobalThemeManager || !picker)
        return;
    const Lumo::FXCompleteColorSet& colors = Lumo::GlobalThemeManager->SystemColor;
    picker->SetColor(colors.GetBackGround());
    picker->SetBorderColor(colors.GetBackGroundInterior());
    picker->SetHighlightColor(colors.GetBackGroundInterior());
    picker->SetHotColor(colors.GetBackGroundInterior());
    picker->SetPopupColor(colors.GetBackGroundInterior());
    picker->Font().SetColor(colors.GetForeGround());
    picker->SetSelectionColor(colors.GetAccent());
    // White in every theme, as this text stands on the accent colour and not on the theme's
    // background.
    picker->SetSelectionFontColor(0xFFFFFF);
}

// Cuts at the last dot only: "a.b.mp3" becomes "a.b". A name without a dot, or with its only dot
// in front such as ".mp3", stays whole so that the result is not empty.
std::string FileNameWithoutExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

// 5400 gives 01:30. 3725 gives 01:02, so the 5 seconds are lost, and a wait below 60 shows as
// 00:00. From 86400 on the hour would be 24, which EncodeTime refuses with an exception.
rtl::TDateTime WaitToPickerTime(uint32_t wait) {
    return rtl::EncodeTime(wait / 3600, wait % 3600 / 60, 0, 0);
}

// Yields whole minutes in seconds: 01:02 gives 3720 and the largest value is 86340 for 23:59.
// Passing a wait through both functions therefore rounds it down to the minute.
uint32_t PickerTimeToWait(rtl::TDateTime time) {
    const TClock c = ClockOf(time);
    return c.Hour * 3600 + c.Minute * 60;
}

// 95 gives 01:35. The hour stays 0, so 3600 would need minute 60 and EncodeTime raises.
rtl::TDateTime DurationToPickerTime(uint32_t duration) {
    return rtl::EncodeTime(0, duration / 60, duration % 60, 0);
}

// The hour is ignored because the picker shows only nn:ss; 59:59 gives the top value of 3599.
uint32_t PickerTimeToDuration(rtl::TDateTime time) {
    const TClock c = ClockOf(time);
    return std::min<uint32_t>(c.Minute * 60 + c.Second, 3599);
}

// ---- TSessionPopup ----

TSessionPopup::~TSessionPopup() {
    if (OnGone)
        OnGone(this);
}

void TSessionPopup::BuildButtons(int clientWidth, int clientHeight) {
    FXButton2 = vcl::Create<Lumo::FXButton>(this);
    FXButton2->SetName("FXButton2");
    FXButton2->SetParent(this);
    // Both buttons are 110 wide, with 8 free at the right. A client width of 284 puts cancel at 56
    // and OK at 166, so they touch; a height of 161 puts both at 117.
    FXButton2->SetBounds(clientWidth - 2 * 110 - 8, clientHeight - 44, 110, 34);
    FXButton2->SetText("[[DIALOGS@L_CANCEL]]");
    SetGlyph(FXButton2->Image(), 0xE8BB);
    FXButton2->SetCancel(true);
    FXButton2->OnClick = [this](vcl::TObject* Sender) { FXButton2Click(Sender); };

    FXButton1 = vcl::Create<Lumo::FXButton>(this);
    FXButton1->SetName("FXButton1");
    FXButton1->SetParent(this);
    FXButton1->SetBounds(clientWidth - 110 - 8, clientHeight - 44, 110, 34);
    FXButton1->SetText("[[DIALOGS@L_OK]]");
    FXButton1->SetButtonKind(Lumo::FXButtonKind::Accent);
    SetGlyph(FXButton1->Image(), 0xE73E);
    FXButton1->SetDefault(true);
    FXButton1->OnClick = [this](vcl::TObject* Sender) { FXButton1Click(Sender); };

    // The form sees these keys before the focused control because each Build turns key preview on.
    OnKeyDown = [this](vcl::TObject* Sender, uint16_t& Key, vcl::TShiftState Shift) {
        FormKeyDown(Sender, Key, Shift);
    };
}

// Call this after translation, as the widths come from the current texts. Cancel grows to the
// left: with OK at 166, a gap of 0 and a needed width of 140 it moves from 56 to 26.
void TSessionPopup::FitButtonsToText() {
    // OK keeps its place at the right; cancel stays left of it with the same gap.
    const int gap = FXButton1->Left() - FXButton2->Left() - FXButton2->Width();
    // The gap has to be measured before this call, which can move the left edge of OK.
    Lumo::WidenToText(*FXButton1, true);
    const int width = std::max(FXButton2->Width(), Lumo::TextFitWidth(*FXButton2));
    FXButton2->SetBounds(FXButton1->Left() - gap - width, FXButton2->Top(), width, FXButton2->Height());
}

// Asked at the click and not just when the popup opens, since a session may start or the action
// list may shrink in between.
bool TSessionPopup::CanWrite() const {
    return UpdateActionIndex >= 0 && UpdateActionIndex < static_cast<int>(SessionActions.size()) &&
           !IsSessionRunning();
}

void TSessionPopup::FXButton1Click(vcl::TObject*) {
    if (UpdateActionIndex != -1 && CanWrite()) {
        // The action is changed in place, before OnActionChanged, so that the handler already
        // reads the new values.
        WriteAction(SessionActions[UpdateActionIndex]);
        if (OnActionChanged)
            OnActionChanged();
    }
    // Also reached when nothing could be written; the edit is then dropped without a message. It
    // stays last because a popup frees itself when it closes.
    Close();
}

void TSessionPopup::FXButton2Click(vcl::TObject*) {
    Close();
}

void TSessionPopup::FormKeyDown(vcl::TObject*, uint16_t& Key, vcl::TShiftState) {
    // The focused picker or search field gets both keys untouched. Enter in the search field thus
    // starts the search and does not confirm the popup.
    if (KeysBelongToFocus())
        return;
    if (Key == vcl::VK_RETURN) {
        // Setting the key to 0 marks it as handled, so the focused control does not act on it too.
        // This holds even while OK is disabled, when Enter does nothing.
        Key = 0;
        if (FXButton1->Enabled())
            FXButton1Click(FXButton1);
    } else if (Key == vcl::VK_ESCAPE) {
        Key = 0;
        Close();
    }
}

// ---- TPickKind ----

TPickKind::TPickKind(vcl::TComponent* AOwner) : TSessionPopup(AOwner) {
    vcl::ReadComponent(this, [this] { Build(); });
}

void TPickKind::Build() {
    SetName("PickKind");
    SetText("Kind");
    SetPosition(vcl::poDesigned);
    SetClientWidth(284);
    SetClientHeight(161);
    SetKeyPreview(true);
    OnCreate = [this](vcl::TObject* Sender) { FormCreate(Sender); };

    FXSelector1 = vcl::Create<Lumo::FXSelector>(this);
    FXSelector1->SetName("FXSelector1");
    FXSelector1->SetParent(this);
    FXSelector1->SetBounds(8, 10, 268, 36);
    FXSelector1->TextFont().SetSize(8);
    {
        vcl::TStringList items;
        // The order is fixed: item index plus 1 is the TActionKind value, and LoadAction and
        // WriteAction convert by that rule. A new kind has to keep the two in step.
        for (const char* key : {"t_alarm", "t_timer", "t_interval", "t_random"})
            items.Add(std::string("[[POPUPS@") + key + "]]");
        FXSelector1->SetItems(&items);
    }
    // Selected before the handler is attached, because FXSelector1ChangeValue uses the picker and
    // labels that are created further down.
    FXSelector1->SetSelectedItem(-1);
    FXSelector1->OnChangeValue = [this](vcl::TObject* Sender) { FXSelector1ChangeValue(Sender); };

    TimePicker1 = MakeTimePicker(this, this, "hh:nn");
    TimePicker1->SetBounds(16, 60, 150, 34);
    // The picker with its label and FXTextBox2 share the same place; FXSelector1ChangeValue shows
    // one or the other. With no kind chosen it is FXTextBox2.
    TimePicker1->SetVisible(false);
    TimePicker1->OnChange = [this](vcl::TObject* Sender) { TimePicker1Change(Sender); };

    FXTextBox1 = MakeLabel(this, this, "FXTextBox1", "hh:mm", vcl::Bounds(176, 60, 90, 34));
    FXTextBox1->SetVisible(false);
    FXTextBox2 = MakeLabel(this, this, "FXTextBox2", "/ᐠ-˕ -マ Ⳋ", vcl::Bounds(16, 60, 250, 34));

    BuildButtons(284, 161);
}

void TPickKind::FormCreate(vcl::TObject*) {
    OnThemeChange = [this](vcl::TObject* Sender, Lumo::FXThemeType ThemeChange, bool DarkTheme,
                           vcl::TColor Accent) { ApplyThemeColors(Sender, ThemeChange, DarkTheme, Accent); };
    // Gives the picker its first colours; the handler above covers later theme changes. The
    // arguments do not matter, as ApplyThemeColors reads the current theme itself.
    ApplyThemeColors(this, Lumo::FXThemeType::AppTheme, false, 0);
    UpdateActionIndex = -1;
    if (Tarn::GlobalLanguageManager()) {
        Tarn::LangApplyToComponent(this, true);
        FitButtonsToText();
        // The selector's entries are translated one by one into a new list, which then replaces
        // the old one.
        vcl::TStringList parsed;
        for (const std::string& item : FXSelector1->Items()->Items())
            parsed.Add(Tarn::LangParse(item));
        FXSelector1->SetItems(&parsed);
    }
    RefreshOkButton();
}

void TPickKind::LoadAction(const TActionData& action) {
    const int kind = static_cast<int>(action.Kind);
    // The kind goes first: FXSelector1ChangeValue sets the picker to 0, so a time loaded earlier
    // could be lost. Kind 2 selects item 1; a value outside 1 to 4 selects nothing, which leaves
    // OK disabled.
    FXSelector1->SetSelectedItem(kind >= 1 && kind <= 4 ? kind - 1 : -1);
    if (action.Kind == TActionKind::Alarm)
        TimePicker1->SetTime(action.TAlarmTime);
    else if (action.Kind == TActionKind::Timer || action.Kind == TActionKind::Interval)
        TimePicker1->SetTime(WaitToPickerTime(action.TWaitDuration));
    RefreshOkButton();
}

void TPickKind::FXSelector1ChangeValue(vcl::TObject*) {
    // A time does not carry over to another kind. After a switch from Timer to Interval the picker
    // is at 00:00 and OK stays disabled until a time is chosen.
    TimePicker1->SetTime(0);
    const int item = FXSelector1->SelectedItem();
    // Items 0 to 2 take a time; Random (3) and no selection (-1) do not.
    const bool needsTime = item >= 0 && item <= 2;
    TimePicker1->SetVisible(needsTime);
    FXTextBox1->SetVisible(needsTime);
    FXTextBox2->SetVisible(!needsTime);
    RefreshOkButton();
}

void TPickKind::TimePicker1Change(vcl::TObject*) {
    RefreshOkButton();
}

// An alarm at 00:00 is valid, as it means midnight, while a timer or interval needs at least one
// minute. Without a selection there is nothing to confirm.
void TPickKind::RefreshOkButton() {
    switch (FXSelector1->SelectedItem()) {
    case 0: // Alarm
    case 3: // Random
        FXButton1->SetEnabled(true);
        break;
    case 1: // Timer
    case 2: // Interval
        FXButton1->SetEnabled(PickerTimeToWait(TimePicker1->Time()) > 0);
        break;
    default:
        FXButton1->SetEnabled(false);
    }
}

void TPickKind::ApplyThemeColors(vcl::TObject*, Lumo::FXThemeType, bool, vcl::TColor) {
    ThemeTimePicker(TimePicker1);
}

bool TPickKind::KeysBelongToFocus() const {
    return TimePicker1->Focused();
}

// Only the field that belongs to the chosen kind is written; the other time field keeps its old
// value, and Random changes neither.
void TPickKind::WriteAction(TActionData& action) {
    const int item = FXSelector1->SelectedItem();
    if (item < 0 || item > 3)
        return;
    action.Kind = static_cast<TActionKind>(item + 1);
    // Frac removes the date and keeps the time of day: 45000.25 becomes 0.25, which is 06:00.
    if (action.Kind == TActionKind::Alarm)
        action.TAlarmTime = rtl::Frac(TimePicker1->Time());
    else if (action.Kind == TActionKind::Timer || action.Kind == TActionKind::Interval)
        action.TWaitDuration = PickerTimeToWait(TimePicker1->Time());
}

// ---- TPickDuration ----

TPickDuration::TPickDuration(vcl::TComponent* AOwner) : TSessionPopup(AOwner) {
    // The form is built in code, with no form resource; FormCreate relies on the controls made
    // here.
    vcl::ReadComponent(this, [this] { Build(); });
}

void TPickDuration::Build() {
    SetName("PickDuration");
    SetText("Duration");
    SetPosition(vcl::poDesigned);
    SetClientWidth(284);
    SetClientHeight(111);
    SetKeyPreview(true);
    OnCreate = [this](vcl::TObject* Sender) { FormCreate(Sender); };

    TimePicker1 = MakeTimePicker(this, this, "nn:ss");
    TimePicker1->SetBounds(16, 14, 150, 34);
    TimePicker1->OnChange = [this](vcl::TObject* Sender) { TimePicker1Change(Sender); };
    FXTextBox1 = MakeLabel(this, this, "FXTextBox1", "mm:ss", vcl::Bounds(176, 14, 90, 34));

    BuildButtons(284, 111);
}

void TPickDuration::FormCreate(vcl::TObject*) {
    OnThemeChange = [this](vcl::TObject* Sender, Lumo::FXThemeType ThemeChange, bool DarkTheme,
                           vcl::TColor Accent) { ApplyThemeColors(Sender, ThemeChange, DarkTheme, Accent); };
    ApplyThemeColors(this, Lumo::FXThemeType::AppTheme, false, 0);
    // The index must be set after creation, or OK closes the popup without writing.
    UpdateActionIndex = -1;
    if (Tarn::GlobalLanguageManager())
        Tarn::LangApplyToComponent(this, true);
    // Comes after the translation, because the button widths depend on the final texts.
    FitButtonsToText();
    RefreshOkButton();
}

// Raises for a duration of 3600 or more, before the picker or OK is changed.
void TPickDuration::LoadAction(const TActionData& action) {
    TimePicker1->SetTime(DurationToPickerTime(action.Duration));
    RefreshOkButton();
}

void TPickDuration::TimePicker1Change(vcl::TObject*) {
    RefreshOkButton();
}

void TPickDuration::RefreshOkButton() {
    FXButton1->SetEnabled(PickerTimeToDuration(TimePicker1->Time()) > 0);
}

void TPickDuration::ApplyThemeColors(vcl::TObject*, Lumo::FXThemeType, bool, vcl::TColor) {
    ThemeTimePicker(TimePicker1);
}

bool TPickDuration::KeysBelongToFocus() const {
    return TimePicker1->Focused();
}

// A duration of 0 leaves the old one in place, so an action cannot get an empty duration from here
// even if OK's state were out of date.
void TPickDuration::WriteAction(TActionData& action) {
    const uint32_t duration = PickerTimeToDuration(TimePicker1->Time());
    if (duration > 0)
        action.Duration = duration;
}

// ---- TPickAssetFromStore ----

TPickAssetFromStore::TPickAssetFromStore(vcl::TComponent* AOwner, TAssetListAccess Access)
    : TSessionPopup(AOwner), FAccess(std::move(Access)) {
    // FAccess is set before Build runs, and the popup holds its own copies of the functions.
    // Whatever these capture must live as long as the popup.
    vcl::ReadComponent(this, [this] { Build(); });
}

void TPickAssetFromStore::Build() {
    SetName("PickAssetFromStore");
    SetText("Select");
    SetPosition(vcl::poDesigned);
    SetClientWidth(484);
    SetClientHeight(261);
    SetKeyPreview(true);
    OnCreate = [this](vcl::TObject* Sender) { FormCreate(Sender); };

    FXButton12 = vcl::Create<Lumo::FXButton>(this);
    FXButton12->SetName("FXButton12");
    FXButton12->SetParent(this);
    FXButton12->SetBounds(8, 8, 34, 32);
    FXButton12->SetText("");
    FXButton12->SetShowText(false);
    SetGlyph(FXButton12->Image(), 0xE721);
    FXButton12->SetHint("[[assets@hint_search]]");
    FXButton12->SetShowHint(true);
    FXButton12->OnClick = [this](vcl::TObject* Sender) { FXButton12Click(Sender); };

    FXEdit1 = vcl::Create<Lumo::FXEdit>(this);
    FXEdit1->SetName("FXEdit1");
    FXEdit1->SetParent(this);
    FXEdit1->SetBounds(48, 8, 386, 32);
    FXEdit1->SetText("");
    FXEdit1->SetTextHint("[[assets@search]]");
    FXEdit1->OnEnterPressed = [this](vcl::TObject* Sender) { FXButton12Click(Sender); };

    FXButton3 = vcl::Create<Lumo::FXButton>(this);
    FXButton3->SetName("FXButton3");
    FXButton3->SetParent(this);
    FXButton3->SetBounds(442, 8, 34, 32);
    FXButton3->SetText("");
    FXButton3->SetShowText(false);
    FXButton3->SetButtonKind(Lumo::FXButtonKind::Toggle);
    // The button has three filter states but only two check states, so FXButton3Click sets the
    // check itself from the Tag.
    FXButton3->SetAutomaticCheck(false);
    SetGlyph(FXButton3->Image(), 0xE71C);
    FXButton3->SetHint("[[assets@hint_filter]]");
    FXButton3->SetShowHint(true);
    FXButton3->OnClick = [this](vcl::TObject* Sender) { FXButton3Click(Sender); };

    FXLinearControlList1 = vcl::Create<Lumo::FXLinearControlList>(this);
    FXLinearControlList1->SetName("FXLinearControlList1");
    FXLinearControlList1->SetParent(this);
    FXLinearControlList1->SetBounds(8, 48, 468, 150);
    FXLinearControlList1->SetItemWidth(110);
    FXLinearControlList1->SetItemHeight(115);
    FXLinearControlList1->SetEnableControlInteraction(true);
    FXLinearControlList1->SetNoItemsOutputText("[[assets@list_noitems]]");
    FXLinearControlList1->OnBeforeDrawItem = [this](vcl::TObject* Sender, int AIndex, const vcl::TRect& ARect,
                                                    vcl::TCanvas& Canvas) {
        FXLinearControlList1BeforeDrawItem(Sender, AIndex, ARect, Canvas);
    };
    FXLinearControlList1->OnItemSelect = [this](vcl::TObject* Sender) {
        FXLinearControlList1ItemSelect(Sender);
    };

    // The row template: the picture over the name.
    FXIconView2 = vcl::Create<Lumo::FXIconView>(this);
    FXIconView2->SetName("FXIconView2");
    FXIconView2->SetParent(FXLinearControlList1->Container());
    FXIconView2->SetAlign(vcl::alClient);
    FXIconView2->SetScale(0.7);
    SetGlyph(FXIconView2->Image(), 0xE783);

    FXTextBox17 = vcl::Create<Lumo::FXTextBox>(this);
    FXTextBox17->SetName("FXTextBox17");
    FXTextBox17->SetParent(FXLinearControlList1->Container());
    FXTextBox17->SetAlign(vcl::alBottom);
    FXTextBox17->SetHeight(24);
    FXTextBox17->SetElipsis(true);
    FXTextBox17->SetLayoutHorizontal(Lumo::TLayout::Center);

    // Ends at x 244, 12 short of the cancel button's designed left edge at 256.
    FXTextBox1 =
        MakeLabel(this, this, "FXTextBox1", "[[assets@prompt_supporter_club]]", vcl::Bounds(8, 204, 236, 52));
    FXTextBox1->SetAutoSize(false);
    FXTextBox1->SetWordWrap(true);
    FXTextBox1->TextFont().SetSize(8);

    BuildButtons(484, 261);
    // Nothing is selected yet; FXLinearControlList1ItemSelect enables OK.
    FXButton1->SetEnabled(false);
}

void TPickAssetFromStore::FormCreate(vcl::TObject*) {
    UpdateActionIndex = -1;
    if (Tarn::GlobalLanguageManager())
        Tarn::LangApplyToComponent(this, true);
    FitButtonsToText();
    // Item index and library index are the same number throughout. A search hides items and does
    // not remove them, so this stays true while a filter is active.
    FXLinearControlList1->SetItemCount(static_cast<int>(AssetLibrary.size()));
    // The template controls can draw only once the window exists: the rows are drawn again then.
    OnShow = [this](vcl::TObject*) { FXLinearControlList1->Redraw(); };
}

void TPickAssetFromStore::FXLinearControlList1BeforeDrawItem(vcl::TObject*, int AIndex, const vcl::TRect&,
                                                             vcl::TCanvas&) {
    // The item count was taken at creation, so an index may lie beyond a library that has shrunk
    // since.
    if (AIndex < 0 || AIndex >= static_cast<int>(AssetLibrary.size()))
        return;
    if (FAccess.LoadAssetInfo) {
        FAccess.LoadAssetInfo(AIndex, FXTextBox17, FXIconView2);
        return;
    }
    const TAssetData& asset = AssetLibrary[AIndex];
    FXTextBox17->SetText(FileNameWithoutExtension(asset.FileName));
    SetGlyph(FXIconView2->Image(), asset.Kind == TAssetKind::Audio ? 0xE8D6 : 0xE8B9);
}

// Collects the items to hide, not the matches. Searching "RAIN" with no kind filter among
// "Rain.mp3" and "wind.mp3" hides index 1.
void TPickAssetFromStore::FXButton12Click(vcl::TObject*) {
    // The Tag is used directly as a TAssetKind value, so the filter button's cycle depends on the
    // numbering of that enumeration.
    const auto filter = static_cast<TAssetKind>(std::clamp<intptr_t>(FXButton3->Tag(), 0, 2));
    std::vector<int> hidden;
    if (FAccess.GetHiddenItemsBySearch) {
        hidden = FAccess.GetHiddenItemsBySearch(FXEdit1->Text(), filter);
    } else {
        const std::string search = rtl::LowerCase(FXEdit1->Text());
        for (size_t i = 0; i < AssetLibrary.size(); ++i) {
            // Case is ignored and an empty search matches every name. The full file name is
            // compared, so "mp3" finds files by an extension that the fallback row text does not
            // show.
            const bool nameMisses =
                !search.empty() && rtl::LowerCase(AssetLibrary.FileName(i)).find(search) == std::string::npos;
            const bool kindMisses = filter != TAssetKind::Unknown && AssetLibrary.Kind(i) != filter;
            if (nameMisses || kindMisses)
                hidden.push_back(static_cast<int>(i));
        }
    }
    FXLinearControlList1->SetVisibility(hidden, false, true);
    // A hidden selection cannot be confirmed.
    const int selected = FXLinearControlList1->ItemIndex();
    if (selected != -1 && !FXLinearControlList1->GetItemVisible(selected))
        FXButton1->SetEnabled(false);
}

void TPickAssetFromStore::FXButton3Click(vcl::TObject* Sender) {
    // Cycles 0, 1, 2 and back to 0. The check marks any active filter, and the glyph tells which
    // one it is.
    const intptr_t tag = (FXButton3->Tag() + 1) % 3;
    FXButton3->SetTag(tag);
    FXButton3->SetChecked(tag > 0);
    SetGlyph(FXButton3->Image(), tag == 0 ? 0xE71C : tag == 1 ? 0xE8B9 : 0xEC4F);
    // Runs the search again so that the new filter and the current search text apply together.
    FXButton12Click(Sender);
}

// Losing the selection (-1) disables OK again.
void TPickAssetFromStore::FXLinearControlList1ItemSelect(vcl::TObject*) {
    const int selected = FXLinearControlList1->ItemIndex();
    FXButton1->SetEnabled(selected >= 0 && selected < static_cast<int>(AssetLibrary.size()));
}

bool TPickAssetFromStore::KeysBelongToFocus() const {
    return FXEdit1->Focused();
}

// Stores the asset's Id and not its list index, so the action does not depend on the asset's
// position in the library. An index out of range leaves the action as it was.
void TPickAssetFromStore::WriteAction(TActionData& action) {
    const int selected = FXLinearControlList1->ItemIndex();
    if (selected >= 0 && selected < static_cast<int>(AssetLibrary.size()))
        action.AssetId = AssetLibrary[selected].Id;
}

} // namespace Quellora
