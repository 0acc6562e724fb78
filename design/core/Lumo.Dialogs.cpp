/*
 * Builds modal dialogs around measured content. RunDialog resolves the parent and creates the
 * form, whose constructor calls back into BuildDialog; that asks the virtual ComputeClientRect,
 * MeasureContent and MeasureHeader for sizes, and each derived class then adds its controls after
 * its base class's build. FUnusedContents shrinks from the top as header controls are placed,
 * while FActualContents keeps the whole content area. A pressed button ends in ButtonClicked,
 * which stores its index and tag in the dialog object, so the Execute methods can still read the
 * answer after the form is freed.
 */
#include "design/core/Lumo.Dialogs.h"

#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.Panels.h"
#include "design/controls/Lumo.StandardIcons.h"
#include "design/controls/Lumo.TextBox.h"
#include "design/core/Lumo.Graphics.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Font.h"

#include <algorithm>
#include <cmath>

namespace Lumo {

using vcl::TRect;
using vcl::TSize;

// The position equals the TMsgDlgBtn ordinal, so index 8 is the caption of mbNoToAll. Changing an
// entry affects dialogs constructed afterwards; existing ones keep their copy.
TButtonLabelsArray DialogButtonLabels = {"Yes",    "No",  "Ok",        "Cancel",     "Abort", "Retry",
                                         "Ignore", "All", "No to All", "Yes to All", "Help",  "Close"};

namespace {

// Used both for the form height in BuildDialog and for the bar set up in RunDialog. The two must
// agree, or the content would not start right below the bar.
constexpr int TitleBarHeight = 35;
// Bounds the title and text width found by FXHeaderedDialog::MeasureHeader. Padding, an icon or a
// wide button row can still make the form wider.
constexpr int MaxDialogWidth = 1000;

// A scratch canvas for measuring text.
vcl::TCanvas& MeasureCanvas(vcl::TBitmap& bitmap) {
    // Only text metrics are needed, so one pixel is enough. The returned canvas belongs to the
    // bitmap, which the caller must keep alive while measuring.
    bitmap.SetSize(1, 1);
    return bitmap.Canvas();
}

// The height of a line of Text in a font: at least that of "Abc.", more for letters of a taller
// font (Japanese or Chinese letters are drawn with one).
int TextLineHeight(const vcl::TFont& Font, const std::string& Text) {
    vcl::TBitmap bitmap;
    vcl::TCanvas& canvas = MeasureCanvas(bitmap);
    canvas.Font().Assign(Font);
    return std::max(canvas.TextHeight("Abc."), LineHeight(canvas, Text));
}

// The height of a text word-wrapped to a width, as it is drawn.
int TextBlockHeight(const vcl::TFont& Font, const std::string& Text, int Width) {
    vcl::TBitmap bitmap;
    vcl::TCanvas& canvas = MeasureCanvas(bitmap);
    canvas.Font().Assign(Font);
    const int lines = static_cast<int>(WrapTextLines(canvas, Text, TRect(0, 0, Width, 0)).size());
    // The height of 100000 leaves ample room downwards, so the width is the limit that shapes the
    // text.
    const TRect drawn = MeasureTextInRect(canvas, TRect(0, 0, Width, 100000), Text,
                                          FXTextFlags{FXTextFlag::WordWrap, FXTextFlag::Top});
    // Three lines at an "Abc." height of 20 give 60; if taller letters draw 66 high, the result is
    // 66.
    return std::max(lines * canvas.TextHeight("Abc."), drawn.Height());
}

} // namespace

// ---- FXDialogComponentForm ----

FXDialogComponentForm::FXDialogComponentForm(vcl::TComponent* AOwner, FXBaseDialog* ADialog)
    : FXDialogForm(AOwner), FDialog(ADialog) {
    // BuildDialog and its overrides reach the form through FForm, so the pointer must be set
    // before the reading bracket runs them.
    FDialog->FForm = this;
    vcl::ReadComponent(this, [this] { FDialog->BuildDialog(); });
}

const vcl::TClassInfo& FXDialogComponentForm::ClassInfo() const {
    static const vcl::TClassInfo info{"FXDialogComponentForm", &FXDialogForm::ClassInfo(), {}};
    return info;
}

void FXDialogComponentForm::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    FXDialogForm::MouseDown(Button, Shift, X, Y);
    // The client area drags the window, as the caption would.
    if (Button != vcl::mbLeft)
        return;
    // The press has captured the mouse, and the capture must be given up before the window system
    // can take over the drag.
    vcl::ReleaseCapture();
    if (NativeWindow())
        NativeWindow()->BeginMoveDrag(ClientToScreen({X, Y}));
}

void FXDialogComponentForm::KeyDown(uint16_t& Key, vcl::TShiftState Shift) {
    FXDialogForm::KeyDown(Key, Shift);
    // A key of zero was already consumed by the inherited handler, and a key with a modifier is
    // left alone.
    if (Key && Shift.Empty())
        FDialog->DialogKey(Key);
}

// ---- FXBaseDialog ----

FXBaseDialog::~FXBaseDialog() {
    // RunDialog frees the form on both of its exits, so FForm is normally null by now. Inside this
    // destructor the virtual call stops at FXBaseDialog, so an override of FreeDialogForm does not
    // run here.
    FreeDialogForm();
}

// Blocks until the dialog is closed. If building or showing throws, the form is freed, the
// resolved parent is forgotten and the exception goes on to the caller.
void FXBaseDialog::RunDialog() {
    try {
        // Comes first because the resolved parent becomes the owner of the form.
        ResolveParent();
        // The form builds itself through BuildDialog while its designed values are read.
        vcl::TComponent* owner = FActualParent;
        if (!owner)
            owner = vcl::Application;
        vcl::Create<FXDialogComponentForm>(owner, this);
        // What the form's own set-up decides, after it ran.
        FForm->AutoMoveParent = Flags.Contains(FXDialogFlag::MoveParent);
        FForm->AutoSmoke = Flags.Contains(FXDialogFlag::ParentSmoke);
        FForm->AutoCenter = Flags.Contains(FXDialogFlag::ParentCenter);
        // ParentCenter takes precedence over ScreenCenter. With neither flag the poDesigned
        // position set in BuildDialog stays.
        if (!FForm->AutoCenter && Flags.Contains(FXDialogFlag::ScreenCenter))
            FForm->SetPosition(vcl::poScreenCenter);
        vcl::TTitleBar& bar = FForm->CustomTitleBar();
        bar.ShowIcon = TitlebarIcon;
        bar.SystemHeight = false;
        bar.Height = TitleBarHeight;
        if (auto* panel = FForm->TitleBarPanel())
            panel->SetHeight(TitleBarHeight);
        FForm->TitleBarChanged();
        // ShowModal returns once the form has been closed, so DialogShown runs with the answer
        // already recorded and the form still alive.
        ShowDialogForm();
        DialogShown();
    } catch (...) {
        FreeDialogForm();
        FActualParent = nullptr;
        throw;
    }
    FreeDialogForm();
    FActualParent = nullptr;
}

// An explicit parent wins over both flags, and GetParentActive wins over GetParentMain: when the
// active form is null or no TForm, the main form is not tried. FActualParent then stays null and
// RunDialog makes the application the owner.
void FXBaseDialog::ResolveParent() {
    FActualParent = nullptr;
    if (FParent)
        FActualParent = FParent;
    else if (Flags.Contains(FXDialogFlag::GetParentActive) && vcl::Screen)
        FActualParent = dynamic_cast<vcl::TForm*>(vcl::Screen->ActiveForm());
    else if (Flags.Contains(FXDialogFlag::GetParentMain) && vcl::Application)
        FActualParent = dynamic_cast<vcl::TForm*>(vcl::Application->MainForm());
}

// An override must call this before adding controls, because it sizes the form and sets the three
// rectangles that they are placed by.
void FXBaseDialog::BuildDialog() {
    FXDialogComponentForm& form = *FForm;
    form.SetName("DialogForm");
    form.SetText(TitlebarText);
    form.SetBackgroundColor(FXBackgroundColor::Content);
    form.SetPosition(vcl::poDesigned);
    form.SetBorderIcons(TitlebarClose ? vcl::TBorderIcons{vcl::biSystemMenu} : vcl::TBorderIcons{});
    form.SetBorderStyle(vcl::bsSingle);
    // Lets the form see Enter and Escape before the focused control does, which DialogKey depends
    // on.
    form.SetKeyPreview(true);

    FActualClient = ComputeClientRect();
    // Left and Top are the padding of one side, so doubling them covers both. Content of 400 by 55
    // with padding 20 by 5 gives a client area 440 wide and 55 + 10 + 35 = 100 high.
    form.SetClientHeight(FActualClient.Height() + 2 * FActualClient.Top + TitleBarHeight);
    form.SetClientWidth(FActualClient.Width() + 2 * FActualClient.Left);
    FActualContents = FActualClient;
    // Half the difference between outer and client width is the frame on one side; the vertical
    // shift moves the content below the title bar.
    FActualContents.Offset((form.Width() - form.ClientWidth()) / 2, TitleBarHeight);
    FUnusedContents = FActualContents;
}

void FXBaseDialog::ShowDialogForm() {
    FForm->ShowModal();
}

void FXBaseDialog::FreeDialogForm() {
    if (!FForm)
        return;
    FXDialogComponentForm* form = FForm;
    // Cleared before the form is freed, so code that runs during its destruction finds no form and
    // a second call does nothing.
    FForm = nullptr;
    vcl::Free(form);
}

TRect FXBaseDialog::ComputeClientRect() {
    // The virtual call brings in the button row and header of the derived classes, so the
    // rectangle already has its final size and is merely shifted by the padding.
    const TSize size = MeasureContent();
    TRect rect(0, 0, size.cx, size.cy);
    rect.Offset(ContentPadding.cx, ContentPadding.cy);
    return rect;
}

// ---- FXButtonedDialog ----

void FXButtonedDialog::AddButton(const std::string& Text, const std::string& FontIcon, bool Highlighed,
                                 int32_t Tag) {
    // The new button's index is the count before the call. The tag is free for the caller and need
    // not be unique.
    FButtons.push_back({Text, FontIcon, Highlighed, Tag});
}

// Later buttons move down by one, while ButtonDefault and ButtonCancel keep their numbers and must
// be adjusted by the caller if they pointed past Index.
void FXButtonedDialog::RemoveButton(int Index) {
    if (Index < 0 || Index >= ButtonCount())
        throw rtl::EArgumentOutOfRangeException("Button index out of range");
    FButtons.erase(FButtons.begin() + Index);
}

// Returns a copy, so a change takes effect only when it is handed back through SetButton.
FXDialogButtonInfo FXButtonedDialog::GetButton(int Index) const {
    if (Index < 0 || Index >= ButtonCount())
        throw rtl::EArgumentOutOfRangeException("Button index out of range");
    return FButtons[Index];
}

void FXButtonedDialog::SetButton(int Index, const FXDialogButtonInfo& Value) {
    if (Index < 0 || Index >= ButtonCount())
        throw rtl::EArgumentOutOfRangeException("Button index out of range");
    FButtons[Index] = Value;
}

// Fits the caption plus 20 pixels, and an icon if there is one, but never goes below ButtonWidth.
// A 100 pixel caption with an icon and a text height of 20 needs 100 + 20 + 25 + 5 = 150; a 60
// pixel caption alone needs 80 and gets the default 110.
int FXButtonedDialog::DynamicButtonWidth(const FXDialogButtonInfo& Button) {
    vcl::TBitmap bitmap;
    vcl::TCanvas& canvas = MeasureCanvas(bitmap);
    if (GlobalThemeManager) {
        canvas.Font().SetName(GlobalThemeManager->GetFormFont());
        canvas.Font().SetHeight(GlobalThemeManager->GetFormFontHeight());
    }
    canvas.Font().SetStyle({});
    int width = canvas.TextWidth(Button.Text) + 20;
    if (!Button.FontIcon.empty())
        width += static_cast<int>(std::round(1.25 * canvas.TextHeight("Aa."))) + 5;
    return std::max(width, ButtonWidth);
}

// With the default sizes three buttons take (110 + 10) * 3 + 10 = 370, which fits the base width
// of 400, while four take 490 and widen the dialog.
int FXButtonedDialog::TotalButtonWidth() {
    if (!ButtonDynamicSizing)
        return (ButtonWidth + ButtonSpacing) * ButtonCount() + ButtonSpacing;
    int total = 0;
    for (const FXDialogButtonInfo& button : FButtons)
        total += DynamicButtonWidth(button) + ButtonSpacing;
    return total;
}

TSize FXButtonedDialog::MeasureContent() {
    TSize size = FXBaseDialog::MeasureContent();
    if (!FButtons.empty()) {
        // Buttons and header lie above each other, so the widest part decides the width, but the
        // heights add up: a header of 60 over the default row of 55 gives 115.
        size.cx = std::max(size.cx, TotalButtonWidth());
        size.cy = std::max(size.cy, 2 * ButtonSpacing + ButtonHeight);
    }
    const TSize header = MeasureHeader();
    size.cx = std::max(size.cx, header.cx);
    size.cy += header.cy;
    return size;
}

TSize FXButtonedDialog::MeasureHeader() {
    return {0, 0};
}

void FXButtonedDialog::BuildDialog() {
    FXBaseDialog::BuildDialog();
    FXDialogComponentForm& form = *FForm;
    // Forgets the answer of an earlier run, so a dialog closed without a button reports -1.
    FClickedButton = -1;

    FPanelOfButtons = vcl::Create<FXPanel>(&form);
    FPanelOfButtons->SetName("PanelOfButtons");
    FPanelOfButtons->SetParent(&form);
    FPanelOfButtons->SetBackgroundColor(FXBackgroundColor::Background);
    FPanelOfButtons->SetHeight(2 * ButtonSpacing + ButtonHeight);
    FPanelOfButtons->SetAlign(vcl::alBottom);
    // The right padding is zero because the right margin of the last button already supplies that
    // gap.
    FPanelOfButtons->Padding()->SetBounds(ButtonSpacing, ButtonSpacing, 0, ButtonSpacing);
    // Pushes the right-aligned row to the middle. For one button in a width of 440 the padding is
    // (440 - 130) / 2 = 155; with the margin of 10 the button spans 165 to 275.
    if (ButtonAlignment == TLayout::Center)
        FPanelOfButtons->Padding()->SetRight((form.ClientWidth() - TotalButtonWidth()) / 2);

    for (int i = 0; i < ButtonCount(); ++i) {
        const FXDialogButtonInfo& info = FButtons[i];
        auto* button = vcl::Create<FXButton>(&form);
        button->SetName("Button" + std::to_string(i));
        button->SetParent(FPanelOfButtons);
        button->SetText(info.Text);
        if (!info.FontIcon.empty()) {
            button->Image()->SetIconType(FXIconType::SegoeIcon);
            button->Image()->SetSelectSegoe(info.FontIcon);
        }
        if (info.Highlight)
            button->SetButtonKind(FXButtonKind::Accent);
        button->SetDefault(i == ButtonDefault);
        button->SetCancel(i == ButtonCancel);
        button->SetAlignWithMargins(true);
        button->Margins()->SetBounds(0, 0, ButtonSpacing, 0);
        const int width = ButtonDynamicSizing ? DynamicButtonWidth(info) : ButtonWidth;
        if (ButtonAlignment == TLayout::Beginning) {
            // Controls with the same alignment are ordered by their position, so a start at the
            // far right puts each new button after the earlier ones.
            button->SetLeft(FActualClient.Right);
            button->SetAlign(vcl::alLeft);
        } else {
            // Each new button comes to the left of those before it.
            button->SetLeft(0);
            button->SetAlign(vcl::alRight);
        }
        button->SetWidth(width);
        // The tag carries the index to the click handler; the caller's own Tag stays in FButtons
        // and is looked up in ButtonClicked.
        button->SetTag(i);
        button->OnClick = [this](vcl::TObject* Sender) {
            ButtonClicked(static_cast<int>(static_cast<vcl::TComponent*>(Sender)->Tag()));
        };
        // The same result for each button: it just ends ShowModal, and the real answer is read
        // from FClickedButton.
        button->SetModalResult(vcl::mrClose);
    }
}

void FXButtonedDialog::ButtonClicked(int Index) {
    FClickedButton = Index;
    // An index outside the list leaves the previous tag in place, so FClickedButton has to be
    // checked before the tag is trusted.
    if (Index >= 0 && Index < ButtonCount())
        FClickedButtonTag = FButtons[Index].Tag;
}

void FXButtonedDialog::DialogKey(uint16_t& Key) {
    if (!FForm || !FPanelOfButtons)
        return;
    auto buttonAt = [this](int index) -> FXButton* {
        if (index < 0)
            return nullptr;
        return dynamic_cast<FXButton*>(FForm->FindComponent("Button" + std::to_string(index)));
    };
    if (Key == vcl::VK_RETURN) {
        // The focused button answers Enter, else the default one.
        auto* target = dynamic_cast<FXButton*>(FForm->ActiveControl());
        // Focus on a control outside the button row does not count. With ButtonDefault at -1 there
        // is no fallback either, and Enter passes through unchanged.
        if (!target || target->Parent() != FPanelOfButtons)
            target = buttonAt(ButtonDefault);
        if (target) {
            // Zeroed before the click, so the focused control does not handle the same key again.
            Key = 0;
            target->Click();
        }
    } else if (Key == vcl::VK_ESCAPE) {
        Key = 0;
        if (FXButton* cancel = buttonAt(ButtonCancel))
            cancel->Click();
        else
            FForm->Close(); // unanswered, as the window's close button
    }
}

// ---- FXHeaderedDialog ----

FXHeaderedDialog::FXHeaderedDialog()
    : FTitleFont(std::make_unique<vcl::TFont>()), FTextFont(std::make_unique<vcl::TFont>()) {
    FTitleFont->SetName("Segoe UI Bold");
    FTitleFont->SetSize(14);
    FTitleFont->SetColor(vcl::clBlack);
    FTextFont->SetName("Segoe UI");
    FTextFont->SetSize(11);
    FTextFont->SetColor(vcl::clBlack);
}

FXHeaderedDialog::~FXHeaderedDialog() = default;

// The heights added here must match the steps by which BuildDialog lowers FUnusedContents: title
// plus 8, text, then 25. Otherwise the text would run into the button row or leave a gap.
TSize FXHeaderedDialog::MeasureHeader() {
    TSize size = FXButtonedDialog::MeasureHeader();
    size.cy = 0;
    if (Title.empty() && Text.empty())
        return size;
    // The text is widened in steps of 50 pixels from the inherited width until its block is at most
    // a third as tall as it is wide.
    int width = size.cx;
    vcl::TBitmap bitmap;
    vcl::TCanvas& canvas = MeasureCanvas(bitmap);
    if (!Title.empty()) {
        canvas.Font().Assign(*FTitleFont);
        size.cy += TextLineHeight(*FTitleFont, Title) + 8;
        const int titleWidth = canvas.TextWidth(Title);
        if (titleWidth > width)
            width = std::min(titleWidth, MaxDialogWidth);
    }
    if (!Text.empty()) {
        auto blockHeight = [&](int w) { return TextBlockHeight(*FTextFont, Text, w); };
        int w = width;
        int h = blockHeight(w);
        // Starting at 230 with a height of 120, the limit is 76, so the width grows to 280; a
        // height of 100 still exceeds 93, and at 330 a height of 80 is within 110 and ends the
        // loop.
        while (w < MaxDialogWidth && h > w / 3) {
            w += 50;
            h = blockHeight(w);
        }
        if (w != width)
            width = std::min(w, MaxDialogWidth);
        size.cy += h;
    }
    size.cy += 25;
    size.cx = width;
    return size;
}

// Stacks title and text from the top of FUnusedContents, moving its top down after each, so a
// further override can continue below them.
void FXHeaderedDialog::BuildDialog() {
    FXButtonedDialog::BuildDialog();
    if (Title.empty() && Text.empty())
        return;
    FXDialogComponentForm& form = *FForm;
    if (!Title.empty()) {
        auto* title = vcl::Create<FXTextBox>(&form);
        title->SetName("TitleBox");
        title->SetParent(&form);
        title->TextFont().Assign(*FTitleFont);
        title->SetAutoSize(false);
        title->SetText(Title);
        title->SetBounds(FUnusedContents.Left, FUnusedContents.Top, FUnusedContents.Width(),
                         TextLineHeight(*FTitleFont, Title));
        FUnusedContents.Top += title->Height() + 8;
    }
    if (!Text.empty()) {
        auto* text = vcl::Create<FXTextBox>(&form);
        text->SetName("TextBox");
        text->SetParent(&form);
        text->TextFont().Assign(*FTextFont);
        text->SetLayoutVertical(TLayout::Beginning);
        text->SetAutoSize(false);
        text->SetText(Text);
        text->SetWordWrap(true);
        // Wrapped again at the final width, which can exceed the measured one when the base width
        // or the button row is wider.
        text->SetBounds(FUnusedContents.Left, FUnusedContents.Top, FUnusedContents.Width(),
                        TextBlockHeight(*FTextFont, Text, FUnusedContents.Width()));
        FUnusedContents.Top += text->Height();
    }
    FUnusedContents.Top += 25;
}

// ---- FXMessageBox ----

FXMessageBox::FXMessageBox() {
    AddButton("OK", "", true, 0);
    ButtonDefault = 0;
}

// Any pressed button answers mrOk, including ones the caller added; closing the form without a
// button answers mrNone.
vcl::TModalResult FXMessageBox::Execute() {
    RunDialog();
    return FClickedButton == -1 ? vcl::mrNone : vcl::mrOk;
}

// ---- FXModalDialog ----

namespace {

// The modal result of each standard button, in the platform's order.
constexpr vcl::TModalResult StandardResults[12] = {
    vcl::mrYes,    vcl::mrNo,  vcl::mrOk,      vcl::mrCancel,   vcl::mrAbort, vcl::mrRetry,
    vcl::mrIgnore, vcl::mrAll, vcl::mrNoToAll, vcl::mrYesToAll, vcl::mrHelp,  vcl::mrClose};

} // namespace

// Rebuilds the button list from the Buttons set on each call, so buttons added by hand and an
// earlier ButtonDefault are dropped. ButtonCancel is left as the caller set it.
vcl::TModalResult FXModalDialog::Execute() {
    ClearButtons();
    ButtonDefault = -1;
    TMsgDlgBtn defaultButton{};
    bool hasDefault = false;
    // The first of these five found in the set becomes the default. A set such as No and Cancel
    // has none, and ButtonDefault stays -1.
    for (TMsgDlgBtn candidate : {mbYes, mbOK, mbRetry, mbAll, mbYesToAll})
        if (Buttons.Contains(candidate)) {
            defaultButton = candidate;
            hasDefault = true;
            break;
        }
    for (int ordinal = 0; ordinal < 12; ++ordinal) {
        const auto button = static_cast<TMsgDlgBtn>(ordinal);
        if (!Buttons.Contains(button))
            continue;
        const bool isDefault = hasDefault && button == defaultButton;
        // Taken before AddButton, when the count equals the index the button is about to get. For
        // No, OK and Cancel the default becomes 1.
        if (isDefault)
            ButtonDefault = ButtonCount();
        AddButton(ButtonLabels[ordinal], "", isDefault, ordinal);
    }
    RunDialog();
    // The index is tested first because the tag may remain from an earlier run. Tags are ordinals
    // here, so pressing Cancel gives 3 and StandardResults[3] is mrCancel.
    if (FClickedButton < 0 || FClickedButtonTag < 0 || FClickedButtonTag >= 12)
        return vcl::mrNone;
    return StandardResults[FClickedButtonTag];
}

// ---- FXIconDialog ----

int FXIconDialog::Execute() {
    RunDialog();
    return FClickedButton;
}

// Reserves room for the icon beside the text and its 10 pixel gap, and makes the header at least
// as tall as the icon plus 10, which is 60 by default.
TSize FXIconDialog::MeasureHeader() {
    TSize size = FXHeaderedDialog::MeasureHeader();
    if (Kind == FXDialogKind::None)
        return size;
    size.cx += IconSize + 10;
    size.cy = std::max(size.cy, IconSize + 10);
    return size;
}

TRect FXIconDialog::ComputeClientRect() {
    TRect rect = FXHeaderedDialog::ComputeClientRect();
    // Moves the content right of the icon. BuildDialog doubles Left, so the default Left of 80
    // widens a 400 pixel content to a client area of 560, with equal space on both sides.
    if (Kind != FXDialogKind::None)
        rect.Offset(IconSize + 10, 0);
    return rect;
}

void FXIconDialog::BuildDialog() {
    FXHeaderedDialog::BuildDialog();
    if (Kind == FXDialogKind::None)
        return;
    FXStandardIconType type = FXStandardIconType::Information;
    switch (Kind) {
    case FXDialogKind::Information:
        type = FXStandardIconType::Information;
        break;
    case FXDialogKind::Error:
        type = FXStandardIconType::Error;
        break;
    case FXDialogKind::Question:
        type = FXStandardIconType::Question;
        break;
    case FXDialogKind::Success:
        type = FXStandardIconType::Checkmark;
        break;
    case FXDialogKind::Warning:
        type = FXStandardIconType::Warning;
        break;
    case FXDialogKind::Star:
        type = FXStandardIconType::Star;
        break;
    case FXDialogKind::None:
        break;
    }
    auto* icon = vcl::Create<FXStandardIcon>(FForm);
    icon->SetName("StatusIcon");
    icon->SetParent(FForm);
    icon->SetSelectedIcon(type);
    // Placed from FActualContents because the header has already moved the top of FUnusedContents.
    // Apart from the frame, the left edge is 80 - 50 - 10 = 20, the horizontal padding.
    icon->SetBounds(FActualContents.Left - IconSize - 10, FActualContents.Top, IconSize, IconSize);
}

} // namespace Lumo
