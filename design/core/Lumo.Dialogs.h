#pragma once
// Message boxes. A dialog is a short-lived builder: the caller sets its texts and buttons and
// executes it; the builder measures its content, builds a themed dialog form with design-system
// controls, shows it modally over its parent (dimmed meanwhile), records the pressed button, frees
// the form and answers.
// FXBaseDialog: parent, flags, form, content frame and the run; FXButtonedDialog: a button row;
// FXHeaderedDialog: a bold title and a wrapped text; FXMessageBox: one OK button; FXModalDialog:
// the standard buttons as a set, answers a modal result; FXIconDialog: a status icon beside the
// text, answers the index of the pressed button.

#include "design/core/Lumo.Forms.h"
#include "design/core/Lumo.Types.h"
#include "platform/vcl/Forms.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vcl {
class TFont;
}

namespace Lumo {

class FXPanel;
class FXBaseDialog;

enum class FXDialogKind { None, Information, Error, Question, Success, Warning, Star };
enum class FXDialogFlag {
    ParentCenter,
    ParentSmoke,
    AllowMove,
    MoveParent,
    ScreenCenter,
    GetParentActive,
    GetParentMain
};
using FXDialogFlags = vcl::TSet<FXDialogFlag>;

struct FXDialogButtonInfo {
    std::string Text;
    std::string FontIcon; // an icon-font glyph, empty for none
    bool Highlight = false;
    int32_t Tag = 0;
    bool operator==(const FXDialogButtonInfo&) const = default;
};

// The standard dialog buttons in the platform's order.
enum class TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};
using enum TMsgDlgBtn;
using TMsgDlgButtons = vcl::TSet<TMsgDlgBtn>;

using TButtonLabelsArray = std::array<std::string, 12>;
// The captions every new FXModalDialog copies, one per standard button in the platform's order.
extern TButtonLabelsArray DialogButtonLabels;

// The dialog's form: a themed dialog that can be dragged by its client area.
class FXDialogComponentForm : public FXDialogForm {
public:
    // Owned by the dialog's actual parent (the application when there is none).
    FXDialogComponentForm(vcl::TComponent* AOwner, FXBaseDialog* ADialog);
    const vcl::TClassInfo& ClassInfo() const override;
    FXBaseDialog* Dialog() const { return FDialog; }

protected:
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void KeyDown(uint16_t& Key, vcl::TShiftState Shift) override;

private:
    FXBaseDialog* FDialog;
};

class FXBaseDialog {
public:
    FXBaseDialog() = default;
    explicit FXBaseDialog(vcl::TForm* AParent) { FParent = AParent; }
    virtual ~FXBaseDialog();
    FXBaseDialog(const FXBaseDialog&) = delete;
    FXBaseDialog& operator=(const FXBaseDialog&) = delete;

    std::string TitlebarText;
    bool TitlebarIcon = false;
    bool TitlebarClose = false;
    vcl::TForm* Parent() const { return FParent; }
    void SetParent(vcl::TForm* Value) { FParent = Value; }
    FXDialogFlags Flags{FXDialogFlag::ParentCenter, FXDialogFlag::ParentSmoke, FXDialogFlag::MoveParent,
                        FXDialogFlag::GetParentActive};
    // Horizontal and vertical padding around the content.
    vcl::TSize ContentPadding{20, 5};

    // The form while the dialog runs (nullptr otherwise).
    FXDialogComponentForm* Form() const { return FForm; }
    vcl::TForm* ActualParent() const { return FActualParent; }

protected:
    friend class FXDialogComponentForm;

    // Resolve the parent, build, show; the form is freed in every case.
    virtual void RunDialog();
    virtual void ResolveParent();
    // Runs inside the form's reading bracket: sets its designed values and builds its controls.
    virtual void BuildDialog();
    virtual void ShowDialogForm();
    virtual void DialogShown() {}
    virtual void FreeDialogForm();
    virtual vcl::TSize MeasureContent() { return {400, 0}; }
    virtual vcl::TRect ComputeClientRect();
    // Enter on the form: the default button; Escape: the cancel button, else close unanswered.
    virtual void DialogKey(uint16_t& Key) {}

    FXDialogComponentForm* FForm = nullptr;
    vcl::TForm* FActualParent = nullptr;
    vcl::TRect FActualClient, FActualContents, FUnusedContents;

private:
    vcl::TForm* FParent = nullptr;
};

class FXButtonedDialog : public FXBaseDialog {
public:
    using FXBaseDialog::FXBaseDialog;

    int ButtonDefault = -1;
    int ButtonCancel = -1;
    int ButtonSpacing = 10;
    int ButtonWidth = 110;
    int ButtonHeight = 35;
    TLayout ButtonAlignment = TLayout::Ending;
    bool ButtonDynamicSizing = false;
    // The index of the pressed button, -1 when none was.
    int ClickedButton() const { return FClickedButton; }
    // The button row while the dialog runs.
    FXPanel* PanelOfButtons() const { return FPanelOfButtons; }

    void AddButton(const std::string& Text, const std::string& FontIcon = "", bool Highlighed = false,
                   int32_t Tag = 0);
    // Out-of-range indexes raise rtl::EArgumentOutOfRangeException.
    void RemoveButton(int Index);
    void ClearButtons() { FButtons.clear(); }
    FXDialogButtonInfo GetButton(int Index) const;
    void SetButton(int Index, const FXDialogButtonInfo& Value);
    int ButtonCount() const { return static_cast<int>(FButtons.size()); }

protected:
    void BuildDialog() override;
    vcl::TSize MeasureContent() override;
    void DialogKey(uint16_t& Key) override;
    virtual void ButtonClicked(int Index);
    virtual vcl::TSize MeasureHeader();

    int TotalButtonWidth();
    int DynamicButtonWidth(const FXDialogButtonInfo& Button);

    std::vector<FXDialogButtonInfo> FButtons;
    FXPanel* FPanelOfButtons = nullptr;
    int FClickedButton = -1;
    int32_t FClickedButtonTag = 0;
};

class FXHeaderedDialog : public FXButtonedDialog {
public:
    FXHeaderedDialog();
    explicit FXHeaderedDialog(vcl::TForm* AParent) : FXHeaderedDialog() { SetParent(AParent); }
    ~FXHeaderedDialog() override;

    std::string Title;
    std::string Text;
    vcl::TFont& TitleFont() const { return *FTitleFont; }
    vcl::TFont& TextFont() const { return *FTextFont; }

protected:
    void BuildDialog() override;
    vcl::TSize MeasureHeader() override;

private:
    std::unique_ptr<vcl::TFont> FTitleFont;
    std::unique_ptr<vcl::TFont> FTextFont;
};

// One highlighted "OK" button, the default.
class FXMessageBox : public FXHeaderedDialog {
public:
    FXMessageBox();
    explicit FXMessageBox(vcl::TForm* AParent) : FXMessageBox() { SetParent(AParent); }
    vcl::TModalResult Execute();
};

// The standard buttons as a set, captioned from ButtonLabels; answers the pressed one's modal
// result (mrNone when the form was closed without one).
class FXModalDialog : public FXHeaderedDialog {
public:
    FXModalDialog() : ButtonLabels(DialogButtonLabels) {}
    explicit FXModalDialog(vcl::TForm* AParent) : FXModalDialog() { SetParent(AParent); }

    TMsgDlgButtons Buttons{mbOK};
    TButtonLabelsArray ButtonLabels;

    vcl::TModalResult Execute();
};

// A status icon beside the text; answers the index of the pressed button (-1 for none).
class FXIconDialog : public FXHeaderedDialog {
public:
    using FXHeaderedDialog::FXHeaderedDialog;

    FXDialogKind Kind = FXDialogKind::Information;
    int IconSize = 50;

    int Execute();

protected:
    void BuildDialog() override;
    vcl::TRect ComputeClientRect() override;
    vcl::TSize MeasureHeader() override;
};

} // namespace Lumo
