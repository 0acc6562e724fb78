#pragma once
// The three editing popups of the session page. Each edits one field of one action of
// SessionActions: TPickKind the kind with its time, TPickAssetFromStore the asset, TPickDuration
// the duration. A popup is created without owner, shown below the clicked row and frees itself when
// it closes; OK writes only while its action still exists and no session runs.

#include "app/AssetRecords.h"
#include "app/SessionModel.h"
#include "design/core/Lumo.Forms.h"
#include "platform/rtl/DateTime.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vcl {
class TTimePicker;
}
namespace Lumo {
class FXButton;
class FXEdit;
class FXIconView;
class FXLinearControlList;
class FXSelector;
class FXTextBox;
} // namespace Lumo

namespace Quellora {

// Picker values. A wait shows as hh:nn (seconds dropped), a duration as nn:ss; values the pickers
// cannot show (a wait of 24 hours or more, a duration of 60 minutes or more, only from a
// hand-edited "actions.json") raise rtl::EConvertError.
rtl::TDateTime WaitToPickerTime(uint32_t wait);
uint32_t PickerTimeToWait(rtl::TDateTime time);
rtl::TDateTime DurationToPickerTime(uint32_t duration);
// Minutes and seconds of the picker, at most 3599.
uint32_t PickerTimeToDuration(rtl::TDateTime time);

// What the asset popup needs of the asset page: filling a row of its list and the search. Empty
// members fall back to the file name with the kind's glyph and a plain name search.
struct TAssetListAccess {
    std::function<void(int index, Lumo::FXTextBox* text, Lumo::FXIconView* image)> LoadAssetInfo;
    std::function<std::vector<int>(const std::string& search, TAssetKind filter)> GetHiddenItemsBySearch;
};

// Common to the three popups: the action to edit, OK and cancel, Enter and Escape.
class TSessionPopup : public Lumo::FXPopupForm {
public:
    explicit TSessionPopup(vcl::TComponent* AOwner) : Lumo::FXPopupForm(AOwner) {}
    ~TSessionPopup() override;

    // The index in SessionActions to edit; -1 until the page sets it.
    int UpdateActionIndex = -1;
    Lumo::FXButton* FXButton1 = nullptr; // OK
    Lumo::FXButton* FXButton2 = nullptr; // cancel

    // Run after OK wrote into the action (the page redraws its list).
    std::function<void()> OnActionChanged;
    // Run when the popup is destroyed (the page forgets it).
    std::function<void(TSessionPopup*)> OnGone;

protected:
    // Creates OK and cancel at the bottom right of a form of the given client width and height.
    void BuildButtons(int clientWidth, int clientHeight);
    // OK and cancel as wide as their translated texts need (never narrower than designed).
    void FitButtonsToText();
    // Whether OK may write now: the action still exists and no session runs.
    bool CanWrite() const;
    // The control that takes Enter and Escape itself while it has the focus.
    virtual bool KeysBelongToFocus() const = 0;
    virtual void WriteAction(TActionData& action) = 0;

    void FXButton1Click(vcl::TObject* Sender);
    void FXButton2Click(vcl::TObject* Sender);
    void FormKeyDown(vcl::TObject* Sender, uint16_t& Key, vcl::TShiftState Shift);
};

class TPickKind : public TSessionPopup {
public:
    explicit TPickKind(vcl::TComponent* AOwner);

    Lumo::FXSelector* FXSelector1 = nullptr;
    vcl::TTimePicker* TimePicker1 = nullptr;
    Lumo::FXTextBox* FXTextBox1 = nullptr;
    Lumo::FXTextBox* FXTextBox2 = nullptr;

    // Shows the action's kind and time.
    void LoadAction(const TActionData& action);
    void RefreshOkButton();

private:
    void Build();
    void FormCreate(vcl::TObject* Sender);
    void FXSelector1ChangeValue(vcl::TObject* Sender);
    void TimePicker1Change(vcl::TObject* Sender);
    void ApplyThemeColors(vcl::TObject* Sender, Lumo::FXThemeType ThemeChange, bool DarkTheme,
                          vcl::TColor Accent);
    bool KeysBelongToFocus() const override;
    void WriteAction(TActionData& action) override;
};

class TPickDuration : public TSessionPopup {
public:
    explicit TPickDuration(vcl::TComponent* AOwner);

    vcl::TTimePicker* TimePicker1 = nullptr;
    Lumo::FXTextBox* FXTextBox1 = nullptr;

    void LoadAction(const TActionData& action);
    // OK only for a duration above 00:00.
    void RefreshOkButton();

private:
    void Build();
    void FormCreate(vcl::TObject* Sender);
    void TimePicker1Change(vcl::TObject* Sender);
    void ApplyThemeColors(vcl::TObject* Sender, Lumo::FXThemeType ThemeChange, bool DarkTheme,
                          vcl::TColor Accent);
    bool KeysBelongToFocus() const override;
    void WriteAction(TActionData& action) override;
};

class TPickAssetFromStore : public TSessionPopup {
public:
    TPickAssetFromStore(vcl::TComponent* AOwner, TAssetListAccess Access);

    Lumo::FXButton* FXButton12 = nullptr; // search
    Lumo::FXEdit* FXEdit1 = nullptr;
    Lumo::FXButton* FXButton3 = nullptr; // kind filter
    Lumo::FXLinearControlList* FXLinearControlList1 = nullptr;
    Lumo::FXTextBox* FXTextBox17 = nullptr;
    Lumo::FXIconView* FXIconView2 = nullptr;
    Lumo::FXTextBox* FXTextBox1 = nullptr;

    void FXButton12Click(vcl::TObject* Sender);
    void FXButton3Click(vcl::TObject* Sender);

private:
    void Build();
    void FormCreate(vcl::TObject* Sender);
    void FXLinearControlList1BeforeDrawItem(vcl::TObject* Sender, int AIndex, const vcl::TRect& ARect,
                                            vcl::TCanvas& Canvas);
    void FXLinearControlList1ItemSelect(vcl::TObject* Sender);
    bool KeysBelongToFocus() const override;
    void WriteAction(TActionData& action) override;

    TAssetListAccess FAccess;
};

} // namespace Quellora
