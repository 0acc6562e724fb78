#pragma once
// The design system's single-line text editors. FXCustomEdit draws its rounded body, underline or
// outline, text, selection and caret on the control's buffer and implements editing, selection by
// mouse and keyboard, word jumps, a bounded undo history, the clipboard and a ready-made
// context menu. FXEdit is the plain text field; FXNumberEdit keeps a number beside its text.
//
// The text is kept as UTF-16: positions and lengths count UTF-16 code units, and the caret only
// stands between grapheme clusters (never inside a surrogate pair, a combined character or an
// emoji sequence).

#include "design/controls/Lumo.EditHistory.h"
#include "design/core/Lumo.Classes.h"
#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Controls.h"
#include "design/core/Lumo.Types.h"
#include "platform/rtl/Currency.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Lumo {

class FXPopupMenu;

class FXCustomEdit : public FXWindowsControl {
public:
    explicit FXCustomEdit(vcl::TComponent* AOwner);
    ~FXCustomEdit() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // ---- new virtual operations, in slot order ----
    // Stores a text the user produced: history, CharCase, OnChange, OnChangeValue, redraw.
    virtual void ApplyEditedText(const std::u16string& New);
    // Assignment from code or a form: clears the history, fires OnChangeValue but never OnChange.
    void SetText(const std::string& Value) override;
    virtual std::string GetText() const;
    virtual void EnterPressed();

    // The edited text (hides the platform control's caption).
    std::string Text() const { return GetText(); }
    const std::u16string& Text16() const { return FText; }

    // ---- operations ----
    int SelectionStart() const;
    int SelectionEnd() const;
    std::string Selection() const;
    int TextLength() const { return int(FText.size()); }
    bool HasSelection() const { return FSelLength > 0; }
    bool ExtendsBounds();
    void ClearSelection();
    void DeleteSelection();
    void SelectAll();
    void Clear() { SetText(""); }
    void Undo();
    void CopyToClipBoard();
    void CutToClipBoard();
    void PasteFromClipBoard();

    // ---- properties ----
    FXCompleteColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXCompleteColorSets* Value) { FCustomColors->Assign(Value); }
    FXSingleColorStateSets* CustomEditColors() const { return FCustomEditColors.get(); }
    void SetCustomEditColors(FXSingleColorStateSets* Value) { FCustomEditColors->Assign(Value); }
    bool HandleUpDown() const { return FHandleUpDown; }
    void SetHandleUpDown(bool Value) { FHandleUpDown = Value; }
    char16_t PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char16_t Value);
    int Position() const { return FPosition; }
    // Accepted for 0 .. TextLength; drops the selection.
    void SetPosition(int Value);
    int SelectionLength() const { return FSelLength; }
    // Kept within 0 .. TextLength - Position.
    void SetSelectionLength(int Value);
    TLayout Layout() const { return FLayout; }
    void SetLayout(TLayout Value);
    TLayout LayoutHorizontal() const { return FLayoutHorizontal; }
    void SetLayoutHorizontal(TLayout Value);
    std::string TextHint() const { return FTextHint; }
    void SetTextHint(const std::string& Value);
    bool ClearSelectionOnExit() const { return FClearSelectionOnExit; }
    void SetClearSelectionOnExit(bool Value) { FClearSelectionOnExit = Value; }
    bool CanUndo() const { return FCanUndo; }
    void SetCanUndo(bool Value);
    FXCharCase CharCase() const { return FCharCase; }
    void SetCharCase(FXCharCase Value);
    bool NumbersOnly() const { return FNumbersOnly; }
    void SetNumbersOnly(bool Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool EnableSelection() const { return FEnableSelection; }
    void SetEnableSelection(bool Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value) override;
    int LineSize() const { return FLineSize; }
    void SetLineSize(int Value);
    int Roundness() const { return FRoundness; }
    void SetRoundness(int Value);
    int TextMarginX() const { return FTextMarginX; }
    void SetTextMarginX(int Value);
    int TextMarginY() const { return FTextMarginY; }
    void SetTextMarginY(int Value);
    FXDetailType Detail() const { return FDetail; }
    void SetDetail(FXDetailType Value);

    vcl::TNotifyEvent OnChange;
    vcl::TNotifyEvent OnChangeValue;
    vcl::TNotifyEvent OnEnterPressed;

    // ---- state of the last layout, for tests and descendants ----
    int HistoryCount() const { return FHistory.Count(); }
    bool SelectionGoesLeft() const { return FSelGoesLeft; }
    int CutPosition() const { return FCutPosition; }
    int DrawPosition() const { return FDrawPosition; }
    vcl::TRect TxtRect() const { return FTxtRect; }
    vcl::TRect LineRect() const { return FLineRect; }
    vcl::TColor LineColor() const { return FLineColor; }
    const FXCompleteColorSet& DrawColors() const { return FDrawColors; }
    const FXSingleColorStateSet& EditColors() const { return FEditColors; }
    // The position at pixel x of the text (its start at 0, scroll included).
    int PositionAt(int X);

    // The built-in context menu (Cut, Copy, Paste, Undo, Select All), shown on a right click when
    // no PopupMenu is assigned. UpdateDefaultMenu sets the items' visibility and enabling before
    // it opens; DefaultMenuItemClick runs an item's action.
    FXPopupMenu* DefaultMenu() const { return FDefaultMenu; }
    void UpdateDefaultMenu();
    void DefaultMenuItemClick(int Index);

    // ---- overrides ----
    vcl::TColor Background() override { return FDrawColors.GetBackGround(); }
    void KeyPress(std::string& Key) override;
    void MouseMove(vcl::TShiftState Shift, int X, int Y) override;
    // A middle click pastes the primary selection at the click.
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void DoEnter() override;
    void DoExit() override;
    // The caret's rectangle while the edit has the focus.
    vcl::TRect TextCursorRect() override;

protected:
    void PaintContent() override;
    void RecalculateLayout() override;
    void RefreshColors() override;
    void AfterResize() override;
    void TextFontChanged() override;
    void ShowContextMenu(int X, int Y) override;
    void FilterKeyDown(bool& Allow, uint16_t Key, vcl::TShiftState Shift) override;
    void FilterKeyUp(bool& Allow, uint16_t Key, vcl::TShiftState Shift) override;

    // Sets the text without history, events or redraw (CharCase applied).
    void StoreText(std::u16string Value);

private:
    // The displayed text laid out once per change of the text or the font: every measurement and
    // the drawing use it.
    class FXTextLayout;
    FXTextLayout& TextLayout();
    std::u16string DisplayText() const;
    // The height of the shown text (the hint when it shows), or of a line of text when empty.
    int ShownTextHeight();
    vcl::TRect CaretRect(int TextHeight) const;
    // Width of the first Count displayed code units.
    int DisplayWidth(int Count);
    // Whether the caret may stand at Index: a boundary of grapheme clusters.
    bool IsCursorStop(int Index);
    int PreviousPosition(int Index);
    int NextPosition(int Index);
    // Index moved into 0 .. TextLength and back to the start of the cluster it lies in.
    int Snap(int Index);
    // After every change of FText: the cursor stops are worked out anew when next asked.
    void TextChanged() { FCursorStops.clear(); }
    // The user's text in place of the selection (or at the caret), as one step; the caret after it.
    void ReplaceSelection(std::u16string Inserted);
    // Offers the selected text as the primary selection (never a password).
    void OfferSelection();
    void ClampSelection();
    int WordLeft(int Index) const;
    int WordRight(int Index) const;
    // Selects from Anchor to the active end Active (only with EnableSelection).
    void SelectRange(int Active, int Anchor);
    void MoveCaret(int Value);
    void ScrollToPosition(int Index);
    void ScrollToPixel(int X);
    void UpdateDrawPosition();
    void ApplyAutoSize();
    void UpdateLineColor();
    void ApplyCharCase(std::u16string& Value) const;
    // The Left or (Forward) the Right key: the caret, or with Shift the selection's moving end, one
    // character on; with Ctrl one word.
    void KeyStep(bool Forward, vcl::TShiftState Shift);

    std::u16string FText;
    std::unique_ptr<FXTextLayout> FTextLayout;
    int FPosition = 0;
    int FSelLength = 0;
    bool FSelGoesLeft = false;
    int FDownStart = -1;
    int FCutPosition = 0;
    int FDrawPosition = 0;
    FXEditHistory FHistory;
    // One entry per position 0 .. TextLength; empty until asked for after a change.
    std::vector<bool> FCursorStops;
    FXPopupMenu* FDefaultMenu = nullptr;
    void CreateDefaultMenu();
    vcl::TRect FDrawRect, FMainRect, FLineRect, FTxtRect;
    std::unique_ptr<FXCompleteColorSets> FCustomColors;
    std::unique_ptr<FXSingleColorStateSets> FCustomEditColors;
    FXCompleteColorSet FDrawColors;
    FXSingleColorStateSet FEditColors;
    vcl::TColor FLineColor = 0;
    int FIndicatorWidth = 1;
    vcl::TShiftState LastShiftState;

    bool FHandleUpDown = true;
    char16_t FPasswordChar = 0;
    TLayout FLayout = TLayout::Center;
    TLayout FLayoutHorizontal = TLayout::Beginning;
    std::string FTextHint;
    bool FClearSelectionOnExit = true;
    bool FCanUndo = true;
    FXCharCase FCharCase = FXCharCase::Both;
    bool FNumbersOnly = false;
    bool FReadOnly = false;
    bool FEnableSelection = true;
    bool FAutoSize = true;
    int FLineSize = 2;
    int FRoundness = 10;
    int FTextMarginX = 5;
    int FTextMarginY = 5;
    FXDetailType FDetail = FXDetailType::Underline;
};

class FXEdit : public FXCustomEdit {
public:
    explicit FXEdit(vcl::TComponent* AOwner) : FXCustomEdit(AOwner) {}
    const vcl::TClassInfo& ClassInfo() const override;

    // Text as a 64-bit integer: 0 for an empty or invalid text.
    int64_t Value() const;
    void SetValue(int64_t Value);
};

class FXNumberEdit : public FXCustomEdit {
public:
    explicit FXNumberEdit(vcl::TComponent* AOwner);
    ~FXNumberEdit() override;
    const vcl::TClassInfo& ClassInfo() const override;

    void ApplyEditedText(const std::u16string& New) override;
    void SetText(const std::string& Value) override;
    void EnterPressed() override;
    void DoExit() override;

    double Value() const { return FValue; }
    // Clamped into an enabled Range; rewrites the text.
    void SetValue(double Value) { ApplyValue(Value, true); }
    int64_t ValueInt() const;
    void SetValueInt(int64_t Value);
    double ValueExtended() const { return FValue; }
    void SetValueExtended(double Value);
    rtl::Currency ValueCurrency() const;
    void SetValueCurrency(rtl::Currency Value);
    FXNumberType NumberType() const { return FNumberType; }
    void SetNumberType(FXNumberType Value);
    // Decimal places of Extended and Currency; 0 or less gives the general number text.
    int Decimals() const { return FDecimals; }
    void SetDecimals(int Value);
    FNumberRange* Range() const { return FRange.get(); }
    // Copies Enabled, Min and Max.
    void SetRange(FNumberRange* Value);

    vcl::TNotifyEvent OnNumberChanged;

    // The text the value gives.
    std::string ValueText() const;

private:
    void ApplyValue(double V, bool Rewrite);
    void ParseText();
    void RewriteText();

    double FValue = 0;
    FXNumberType FNumberType = FXNumberType::Integer;
    int FDecimals = 2;
    std::unique_ptr<FNumberRange> FRange;
};

} // namespace Lumo
