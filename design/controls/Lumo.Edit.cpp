#include "design/controls/Lumo.Edit.h"

#include "design/controls/Lumo.PopupMenu.h"

#include "design/core/Lumo.GDI.h"
#include "design/core/Lumo.Graphics.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Utf16.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Font.h"
#include "platform/vcl/graphics/TextContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <pango/pango.h>

namespace Lumo {

namespace {

bool IsDarkTheme() {
    return GlobalThemeManager && GlobalThemeManager->GetDarkTheme();
}

// The grey of a disabled control's text, as the check box and the radio button show it.
constexpr TColor DisabledTextColor = 0x808080;

bool IsSeparator(char16_t C) {
    return C == u' ' || C == u'_';
}

bool IsHighSurrogate(char16_t C) {
    return C >= 0xD800 && C <= 0xDBFF;
}

bool IsLowSurrogate(char16_t C) {
    return C >= 0xDC00 && C <= 0xDFFF;
}

bool IsInteger(const std::u16string& Text) {
    int64_t value = 0;
    return rtl::TryStrToInt64(rtl::Utf16ToUtf8(Text), value);
}

// For every UTF-16 position of Text (its end included), whether the caret may stand there: the
// boundaries of grapheme clusters as pango finds them. A lone surrogate counts as one character.
std::vector<bool> CursorStops(const std::u16string& Text) {
    std::string utf8;
    std::vector<size_t> starts; // the UTF-16 start of every character
    for (size_t i = 0; i < Text.size();) {
        starts.push_back(i);
        char32_t c = Text[i];
        size_t units = 1;
        if (IsHighSurrogate(Text[i]) && i + 1 < Text.size() && IsLowSurrogate(Text[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (Text[i + 1] - 0xDC00);
            units = 2;
        } else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        rtl::AppendCodePoint(utf8, c);
        i += units;
    }
    std::vector<PangoLogAttr> attrs(starts.size() + 1);
    pango_get_log_attrs(utf8.data(), int(utf8.size()), -1, pango_language_get_default(), attrs.data(),
                        int(attrs.size()));
    std::vector<bool> stops(Text.size() + 1, false);
    for (size_t k = 0; k < starts.size(); ++k)
        stops[starts[k]] = attrs[k].is_cursor_position;
    stops.front() = true;
    stops.back() = true;
    return stops;
}

// Line breaks of a pasted text become spaces: the edit holds one line.
std::u16string OneLine(const std::u16string& Text) {
    std::u16string line;
    line.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n')
            continue; // the pair is one break
        const bool breaks = Text[i] == u'\r' || Text[i] == u'\n' || Text[i] == u'\v' || Text[i] == u'\f' ||
                            Text[i] == 0x85 || Text[i] == 0x2028 || Text[i] == 0x2029;
        line += breaks ? u' ' : Text[i];
    }
    return line;
}

void FillRoundRect(vcl::TCanvas& Canvas, const vcl::TRect& Rect, int Radius, TColor Color) {
    auto brush = MakeGPBrush(MakeGPColor(Color, 255));
    GDIRoundRect(Canvas, FXRoundRect(Rect, Radius), brush.get(), nullptr, false);
}

} // namespace

// ---- FXCustomEdit ----

class FXCustomEdit::FXTextLayout {
public:
    FXTextLayout(const std::u16string& AText, const vcl::TFont& AFont) : Text(AText) {
        Font.Assign(AFont);
        // The UTF-8 byte offset of every UTF-16 position.
        Bytes.resize(Text.size() + 1);
        std::string utf8;
        utf8.reserve(Text.size());
        size_t i = 0;
        while (i < Text.size()) {
            Bytes[i] = int(utf8.size());
            char32_t c = Text[i];
            size_t units = 1;
            if (IsHighSurrogate(Text[i]) && i + 1 < Text.size() && IsLowSurrogate(Text[i + 1])) {
                c = 0x10000 + ((c - 0xD800) << 10) + (Text[i + 1] - 0xDC00);
                units = 2;
                Bytes[i + 1] = Bytes[i];
            } else if (c >= 0xD800 && c <= 0xDFFF)
                c = 0xFFFD; // a lone surrogate shows as the replacement character
            rtl::AppendCodePoint(utf8, c);
            i += units;
        }
        Bytes[Text.size()] = int(utf8.size());
        // A plain line is measured without a layout; most edits are never drawn with a caret inside.
        if (const auto size = vcl::PlainLineExtent(Font, utf8)) {
            Width = size->cx;
            Height = size->cy;
            FUtf8 = std::move(utf8);
            return;
        }
        CreateLayout(utf8);
        PangoRectangle logical;
        pango_layout_get_pixel_extents(FLayout, nullptr, &logical);
        Width = logical.width;
        Height = logical.height;
    }
    ~FXTextLayout() {
        if (FLayout)
            g_object_unref(FLayout);
    }
    FXTextLayout(const FXTextLayout&) = delete;
    FXTextLayout& operator=(const FXTextLayout&) = delete;

    // The pango layout of the text, made when it is first needed.
    PangoLayout* Layout() {
        if (!FLayout)
            CreateLayout(FUtf8);
        return FLayout;
    }

    // The x of the position Count (the width of the text before it).
    int X(int Count) {
        if (Count <= 0)
            return 0;
        if (size_t(Count) >= Text.size())
            return Width;
        PangoRectangle pos;
        pango_layout_index_to_pos(Layout(), Bytes[size_t(Count)], &pos);
        return PANGO_PIXELS(pos.x);
    }

    std::u16string Text;
    vcl::TFont Font;
    std::vector<int> Bytes;
    int Width = 0;
    int Height = 0;

private:
    void CreateLayout(const std::string& utf8) {
        FLayout = vcl::CreateTextLayout(Font, utf8);
        // Line breaks pasted into the edit stay on its one line.
        pango_layout_set_single_paragraph_mode(FLayout, TRUE);
    }

    std::string FUtf8; // the text, for the layout made when first needed
    PangoLayout* FLayout = nullptr;
};

FXCustomEdit::FXCustomEdit(vcl::TComponent* AOwner) : FXWindowsControl(AOwner) {
    // The name is no text for an edit.
    SetControlStyle(ControlStyle() - vcl::csSetCaption);
    SetParentColor(false);
    SetTabStop(true);
    FAutoFocusLine = false;
    FBufferedComponent = true;
    SetCursor(vcl::crIBeam);
    FCustomColors = std::make_unique<FXCompleteColorSets>(this);
    FCustomEditColors = std::make_unique<FXSingleColorStateSets>(this);
    CreateDefaultMenu();
    FText = u"Hello World!";
    SetBounds(Left(), Top(), 150, 35);
}

FXCustomEdit::~FXCustomEdit() {
    Destroying();
}

const vcl::TClassInfo& FXCustomEdit::ClassInfo() const {
    using C = FXCustomEdit;
    using namespace vcl::props;
    static const vcl::TClassInfo info{
        "FXCustomEdit",
        &FXWindowsControl::ClassInfo(),
        {Object<C, FXCompleteColorSets>("CustomColors", "FXCompleteColorSets", &C::CustomColors,
                                        &C::SetCustomColors),
         Object<C, FXSingleColorStateSets>("CustomEditColors", "FXSingleColorStateSets", &C::CustomEditColors,
                                           &C::SetCustomEditColors),
         Set("FocusFlags", "FXFocusFlags", {"CatchTab", "CatchLeft", "CatchUp", "CatchRight", "CatchDown"},
             &FXWindowsControl::FocusFlags, &FXWindowsControl::SetFocusFlags, FXFocusFlags{}),
         Listed("Font", "TFont"), Boolean("HandleUpDown", &C::HandleUpDown, &C::SetHandleUpDown, true),
         Event("OnChange"), Event("OnChangeValue"), Event("OnEnterPressed"),
         Object<FXWindowsControl, FXSideValues>("PaddingFill", "FXSideValues", &FXWindowsControl::PaddingFill,
                                                &FXWindowsControl::SetPaddingFill),
         Boolean("ParentColor", &vcl::TControl::ParentColor, &vcl::TControl::SetParentColor, true),
         Boolean("TabStop", &vcl::TWinControl::TabStop, &vcl::TWinControl::SetTabStop, true)}};
    return info;
}

// ---- positions ----

bool FXCustomEdit::IsCursorStop(int Index) {
    if (Index <= 0 || Index >= TextLength())
        return true;
    if (FCursorStops.empty())
        FCursorStops = CursorStops(FText);
    return FCursorStops[size_t(Index)];
}

int FXCustomEdit::PreviousPosition(int Index) {
    Index = std::min(Index, TextLength());
    do
        --Index;
    while (Index > 0 && !IsCursorStop(Index));
    return std::max(Index, 0);
}

int FXCustomEdit::NextPosition(int Index) {
    Index = std::max(Index, 0);
    do
        ++Index;
    while (Index < TextLength() && !IsCursorStop(Index));
    return std::min(Index, TextLength());
}

int FXCustomEdit::Snap(int Index) {
    Index = std::clamp(Index, 0, TextLength());
    return IsCursorStop(Index) ? Index : PreviousPosition(Index);
}

void FXCustomEdit::ClampSelection() {
    FPosition = Snap(FPosition);
    int end = std::clamp(FPosition + FSelLength, FPosition, TextLength());
    if (!IsCursorStop(end))
        end = NextPosition(end);
    FSelLength = end - FPosition;
}

int FXCustomEdit::WordLeft(int Index) const {
    if (FPasswordChar != 0)
        return 0;
    int p = std::min(Index - 1, TextLength());
    while (p > 0 && !IsSeparator(FText[size_t(p - 1)]))
        --p;
    return std::max(p, 0);
}

int FXCustomEdit::WordRight(int Index) const {
    if (FPasswordChar != 0)
        return TextLength();
    int p = std::max(Index + 1, 0);
    while (p < TextLength() && !IsSeparator(FText[size_t(p - 1)]))
        ++p;
    return std::min(p, TextLength());
}

int FXCustomEdit::SelectionStart() const {
    return FSelGoesLeft ? FPosition + FSelLength : FPosition;
}

int FXCustomEdit::SelectionEnd() const {
    return FSelGoesLeft ? FPosition : FPosition + FSelLength;
}

std::string FXCustomEdit::Selection() const {
    return rtl::Utf16ToUtf8(DisplayText().substr(size_t(FPosition), size_t(FSelLength)));
}

void FXCustomEdit::SelectRange(int Active, int Anchor) {
    if (!FEnableSelection)
        return;
    Active = Snap(Active);
    Anchor = Snap(Anchor);
    FPosition = std::min(Active, Anchor);
    FSelLength = std::abs(Active - Anchor);
    FSelGoesLeft = Active < Anchor;
    OfferSelection();
    RelayoutAndRedrawIfReady();
}

void FXCustomEdit::OfferSelection() {
    if (HasSelection() && FPasswordChar == 0)
        vcl::PrimarySelection().SetAsText(Selection());
}

void FXCustomEdit::MoveCaret(int Value) {
    FPosition = Snap(Value);
    FSelLength = 0;
    FSelGoesLeft = false;
    RelayoutAndRedrawIfReady();
}

void FXCustomEdit::ClearSelection() {
    SetSelectionLength(0);
}

void FXCustomEdit::SelectAll() {
    FPosition = 0;
    FSelGoesLeft = false;
    SetSelectionLength(TextLength());
    OfferSelection();
}

// ---- text ----

std::u16string FXCustomEdit::DisplayText() const {
    if (FPasswordChar == 0)
        return FText;
    return std::u16string(FText.size(), FPasswordChar);
}

std::string FXCustomEdit::GetText() const {
    return rtl::Utf16ToUtf8(FText);
}

void FXCustomEdit::ApplyCharCase(std::u16string& Value) const {
    if (FCharCase == FXCharCase::Uppercase)
        Value = rtl::Utf8ToUtf16(rtl::AnsiUpperCase(rtl::Utf16ToUtf8(Value)));
    else if (FCharCase == FXCharCase::Lowercase)
        Value = rtl::Utf8ToUtf16(rtl::AnsiLowerCase(rtl::Utf16ToUtf8(Value)));
}

void FXCustomEdit::StoreText(std::u16string Value) {
    ApplyCharCase(Value);
    FText = std::move(Value);
    TextChanged();
}

void FXCustomEdit::ApplyEditedText(const std::u16string& New) {
    const std::u16string old = FText;
    StoreText(New);
    if (FCanUndo)
        FHistory.Record(old, FText);
    if (OnChange)
        OnChange(this);
    if (OnChangeValue)
        OnChangeValue(this);
    ScrollToPosition(FPosition);
    RelayoutAndRedrawIfReady();
}

void FXCustomEdit::SetText(const std::string& Value) {
    StoreText(rtl::Utf8ToUtf16(Value));
    FHistory.Clear();
    ClampSelection();
    if (!IsReading() && OnChangeValue)
        OnChangeValue(this);
    RelayoutAndRedrawIfReady();
}

void FXCustomEdit::EnterPressed() {
    if (OnEnterPressed)
        OnEnterPressed(this);
}

void FXCustomEdit::Undo() {
    if (!FCanUndo || !FHistory.Undo(FText))
        return;
    TextChanged();
    ClampSelection();
    RelayoutAndRedrawIfReady();
}

void FXCustomEdit::DeleteSelection() {
    if (FSelLength <= 0)
        return;
    std::u16string text = FText;
    text.erase(size_t(FPosition), size_t(FSelLength));
    FSelLength = 0;
    ApplyEditedText(text);
    Redraw();
}

void FXCustomEdit::CopyToClipBoard() {
    // An empty selection leaves the clipboard as it is.
    if (FPasswordChar != 0 || !HasSelection())
        return;
    vcl::Clipboard().SetAsText(Selection());
}

void FXCustomEdit::CutToClipBoard() {
    if (FPasswordChar != 0)
        return;
    CopyToClipBoard();
    DeleteSelection();
}

void FXCustomEdit::PasteFromClipBoard() {
    const std::u16string clip = OneLine(rtl::Utf8ToUtf16(vcl::Clipboard().AsText()));
    if (FNumbersOnly && !IsInteger(clip))
        return;
    ReplaceSelection(clip);
}

void FXCustomEdit::ReplaceSelection(std::u16string Inserted) {
    // Converted first, so that the caret follows the text as stored ("ß" is "SS" in capitals).
    ApplyCharCase(Inserted);
    std::u16string text = FText.substr(0, size_t(FPosition));
    text += Inserted;
    text += FText.substr(size_t(FPosition + FSelLength));
    FSelLength = 0;
    FPosition += int(Inserted.size());
    ApplyEditedText(text);
    MoveCaret(FPosition);
}

bool FXCustomEdit::ExtendsBounds() {
    return DisplayWidth(TextLength()) > FTxtRect.Width();
}

// ---- properties ----

void FXCustomEdit::SetPasswordChar(char16_t Value) {
    if (Value == FPasswordChar)
        return;
    FPasswordChar = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomEdit::SetPosition(int Value) {
    if (Value == FPosition || Value < 0 || Value > TextLength())
        return;
    MoveCaret(Value);
}

void FXCustomEdit::SetSelectionLength(int Value) {
    if (Value == FSelLength)
        return;
    FSelLength = std::max(Value, 0);
    ClampSelection();
    RelayoutAndRedrawIfReady();
}

void FXCustomEdit::SetLayout(TLayout Value) {
    if (Value == FLayout)
        return;
    FLayout = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomEdit::SetLayoutHorizontal(TLayout Value) {
    if (Value == FLayoutHorizontal)
        return;
    FLayoutHorizontal = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomEdit::SetTextHint(const std::string& Value) {
    if (Value == FTextHint)
        return;
    FTextHint = Value;
    RedrawIfReady();
}

void FXCustomEdit::SetCanUndo(bool Value) {
    if (Value == FCanUndo)
        return;
    if (!Value)
        FHistory.Clear();
    FCanUndo = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomEdit::SetCharCase(FXCharCase Value) {
    if (Value == FCharCase)
        return;
    FCharCase = Value;
    const std::u16string old = FText;
    ApplyCharCase(FText);
    TextChanged();
    if (FCanUndo && !IsReading())
        FHistory.Record(old, FText);
    ClampSelection();
    RelayoutAndRedrawIfReady();
}

void FXCustomEdit::SetNumbersOnly(bool Value) {
    if (Value == FNumbersOnly)
        return;
    FNumbersOnly = Value;
    if (!IsInteger(FText)) {
        if (FCanUndo && !IsReading())
            FHistory.Record(FText, u"0");
        FText = u"0";
        TextChanged();
        ClampSelection();
    }
    RelayoutAndRedrawIfReady();
}

void FXCustomEdit::SetEnableSelection(bool Value) {
    if (Value == FEnableSelection)
        return;
    FEnableSelection = Value;
    if (HasSelection())
        SetSelectionLength(0);
    else
        RelayoutAndRedrawIfReady();
}

void FXCustomEdit::SetAutoSize(bool Value) {
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    ApplyAutoSize();
    RelayoutAndRedrawIfReady();
}

void FXCustomEdit::SetLineSize(int Value) {
    if (Value == FLineSize)
        return;
    FLineSize = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomEdit::SetRoundness(int Value) {
    if (Value == FRoundness)
        return;
    FRoundness = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomEdit::SetTextMarginX(int Value) {
    if (Value == FTextMarginX)
        return;
    FTextMarginX = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomEdit::SetTextMarginY(int Value) {
    if (Value == FTextMarginY)
        return;
    FTextMarginY = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomEdit::SetDetail(FXDetailType Value) {
    if (Value == FDetail)
        return;
    FDetail = Value;
    RelayoutAndRedrawIfReady();
}

// ---- measuring and scrolling ----

FXCustomEdit::FXTextLayout& FXCustomEdit::TextLayout() {
    const bool masked = FPasswordChar != 0;
    const bool same = FTextLayout && FTextLayout->Font == TextFont() &&
                      FTextLayout->Text.size() == FText.size() &&
                      (masked ? FTextLayout->Text == DisplayText() : FTextLayout->Text == FText);
    if (!same)
        FTextLayout = std::make_unique<FXTextLayout>(DisplayText(), TextFont());
    return *FTextLayout;
}

int FXCustomEdit::DisplayWidth(int Count) {
    if (!Parent() || Count <= 0)
        return 0;
    return TextLayout().X(Count);
}

int FXCustomEdit::PositionAt(int X) {
    const int length = TextLength();
    if (X >= DisplayWidth(length))
        return length;
    // The first character whose right half reaches X; the widths grow with the count, so the
    // search halves the range. Characters are code points: a surrogate pair is one.
    std::vector<int> ends;
    for (int p = NextPosition(0); p > 0 && (ends.empty() || p != ends.back()); p = NextPosition(p))
        ends.push_back(p);
    size_t low = 0, high = ends.size();
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        const int start = mid == 0 ? 0 : ends[mid - 1];
        const int full = DisplayWidth(ends[mid]);
        if (full - (full - DisplayWidth(start)) / 2 >= X)
            high = mid;
        else
            low = mid + 1;
    }
    if (low == ends.size())
        return length;
    return low == 0 ? 0 : ends[low - 1];
}

void FXCustomEdit::UpdateDrawPosition() {
    FDrawPosition = DisplayWidth(FPosition) - FCutPosition;
}

void FXCustomEdit::ScrollToPixel(int X) {
    const int width = FTxtRect.Width();
    if (X < 0)
        FCutPosition += X - 2 * FLineSize;
    else if (X > width)
        FCutPosition += X + 2 * FLineSize - width;
    const int whole = DisplayWidth(TextLength());
    if (whole <= width) {
        switch (FLayoutHorizontal) {
        case TLayout::Center:
            FCutPosition = (whole - width) / 2;
            break;
        case TLayout::Ending:
            FCutPosition = whole - width;
            break;
        default:
            // A text that fits starts at the left edge.
            FCutPosition = 0;
            break;
        }
    }
    UpdateDrawPosition();
}

void FXCustomEdit::ScrollToPosition(int Index) {
    ScrollToPixel(DisplayWidth(Index) - FCutPosition);
}

// ---- layout, colours, size ----

void FXCustomEdit::RecalculateLayout() {
    FDrawRect = GetClientRect();
    FMainRect = GetContentRect();
    FLineRect = FMainRect;
    FLineRect.Top = Height() - FLineSize;
    FTxtRect = FMainRect;
    FTxtRect.Left += FTextMarginX;
    FTxtRect.Right -= FTextMarginX;
    FTxtRect.Top += FTextMarginY;
    FTxtRect.Bottom -= FTextMarginY + FLineSize;
    if (FDetail == FXDetailType::Underline)
        FTxtRect.Bottom -= FLineSize;
    else if (FDetail == FXDetailType::Outline) {
        FTxtRect.Left += FLineSize;
        FTxtRect.Top += FLineSize;
        FTxtRect.Right -= FLineSize;
        FTxtRect.Bottom -= FLineSize;
    }
    UpdateDrawPosition();
    if (!HasSelection())
        ScrollToPosition(FPosition);
}

void FXCustomEdit::UpdateLineColor() {
    FLineColor = Focused() ? FDrawColors.GetAccent() : FDrawColors.GetBackGroundInterior();
    RedrawIfReady();
}

void FXCustomEdit::RefreshColors() {
    const bool dark = IsDarkTheme();
    if (GlobalThemeManager)
        FDrawColors.Assign(&GlobalThemeManager->SystemColor);
    if (FCustomColors->GetEnabled())
        FDrawColors.LoadFrom(*FCustomColors, dark);
    else if (GlobalThemeManager)
        FDrawColors.SetBackGroundInterior(
            ShiftColorChannels(GlobalThemeManager->SystemColor.GetBackGroundInterior(), dark ? 40 : -40));
    if (FCustomEditColors->GetEnabled())
        FEditColors.LoadColors(*FCustomEditColors, dark);
    else if (GlobalThemeManager) {
        const TColor none = ShiftColorChannels(GlobalThemeManager->SystemColor.GetBackGroundInterior(), 10);
        FEditColors.LoadColors(none, ShiftColorChannels(none, 10),
                               GlobalThemeManager->SystemColor.GetBackGround());
    }
    if (!Enabled()) {
        // Muted as the design system shows a disabled control: grey text on a body that sinks
        // halfway into the page.
        const TColor page = FDrawColors.GetBackGround();
        const TColor body = MixColors(FEditColors.GetNone(), page, 128);
        FEditColors.LoadColors(body, body, body);
        FDrawColors.SetForeGround(DisabledTextColor);
    }
    if (FDefaultMenu)
        FDefaultMenu->UpdateTheme(false);
    TextFont().SetColor(FDrawColors.GetForeGround());
    UpdateLineColor();
}

void FXCustomEdit::ApplyAutoSize() {
    if (!FAutoSize || !IsReadyToDraw())
        return;
    vcl::TCanvas& canvas = Buffer();
    canvas.Font().Assign(TextFont());
    const int height = canvas.TextHeight("Aa.") + FLineSize + 2 * FTextMarginX;
    SetBounds(Left(), Top(), Width(), height);
}

void FXCustomEdit::AfterResize() {
    FXWindowsControl::AfterResize();
    ApplyAutoSize();
}

void FXCustomEdit::TextFontChanged() {
    RedrawIfReady();
    ApplyAutoSize();
}

// ---- painting ----

int FXCustomEdit::ShownTextHeight() {
    if (!FText.empty())
        return TextLayout().Height;
    vcl::TCanvas& canvas = Buffer();
    canvas.Font().Assign(TextFont());
    // An empty edit still shows a caret as high as a line of text.
    return canvas.TextHeight(FTextHint.empty() ? std::string("Aa") : FTextHint);
}

vcl::TRect FXCustomEdit::CaretRect(int TextHeight) const {
    const int w = FIndicatorWidth;
    vcl::TRect caret = vcl::Rect(FDrawPosition - int(std::trunc(w / 2.0)), 0,
                                 FDrawPosition + int(std::ceil(w / 2.0)), TextHeight);
    caret.Offset(FTxtRect.Left, (Height() - TextHeight) / 2);
    return caret;
}

vcl::TRect FXCustomEdit::TextCursorRect() {
    if (!Focused() || !IsReadyToDraw())
        return vcl::TRect();
    return CaretRect(ShownTextHeight());
}

void FXCustomEdit::PaintContent() {
    SetColor(FDrawColors.GetBackGround());
    PaintBackground(false);
    vcl::TCanvas& canvas = Buffer();

    const TColor body = Focused() ? FEditColors.GetPress() : FEditColors.GetColor(InteractionState());
    FillRoundRect(canvas, FDrawRect, FRoundness, body);

    float penWidth = 1;
    TColor penColor = ShiftColorChannels(FDrawColors.GetBackGround(), 15);
    if (FDetail == FXDetailType::Outline) {
        penWidth = float(FLineSize);
        penColor = ShiftColorChannels(FLineColor, 15);
    }
    {
        const int inset = int(std::trunc(penWidth));
        vcl::TRect border = FDrawRect;
        border.Left += inset;
        border.Top += inset;
        border.Right -= inset;
        border.Bottom -= inset;
        auto pen = MakeGPPen(MakeGPColor(penColor, 255), penWidth);
        GDIRoundRect(canvas, FXRoundRect(border, std::max(FRoundness - inset, 1)), nullptr, pen.get(), false);
    }
    if (FDetail == FXDetailType::Underline)
        FillRoundRect(canvas, FLineRect, FLineSize, FLineColor);

    const int th = ShownTextHeight();
    canvas.Font().Assign(TextFont());
    canvas.Font().SetColor(FDrawColors.GetForeGround());
    const bool hint = FText.empty() && !FTextHint.empty();
    if (hint)
        canvas.Font().SetColor(MixColors(FDrawColors.GetForeGround(), body, 100));
    int offset = 0;
    if (FLayout == TLayout::Center)
        offset = (FTxtRect.Height() - th) / 2;
    else if (FLayout == TLayout::Ending)
        offset = FTxtRect.Height() - th;

    if (HasSelection()) {
        const int left = FTxtRect.Left + FDrawPosition;
        const int top = FTxtRect.Top + (FTxtRect.Height() - th) / 2;
        const int width = DisplayWidth(FPosition + FSelLength) - DisplayWidth(FPosition);
        canvas.SetClipRect(FTxtRect);
        canvas.Brush().SetStyle(vcl::bsSolid);
        canvas.Brush().SetColor(FDrawColors.GetAccent());
        canvas.FillRect(vcl::Rect(left, top, left + width, top + th));
        canvas.SetClipRect(vcl::TRect());
    }
    canvas.Brush().SetStyle(vcl::bsClear);
    if (hint)
        canvas.TextRect(FTxtRect, FTxtRect.Left - FCutPosition, FTxtRect.Top + offset, FTextHint);
    else if (!FText.empty()) {
        canvas.DrawTextLayout(FTxtRect, FTxtRect.Left - FCutPosition, FTxtRect.Top + offset,
                              TextLayout().Layout());
        if (HasSelection()) {
            // The selected text again, in a colour readable on the accent.
            const int left = FTxtRect.Left + FDrawPosition;
            const int width = DisplayWidth(FPosition + FSelLength) - DisplayWidth(FPosition);
            const vcl::TRect selected =
                vcl::IntersectRect(FTxtRect, vcl::Rect(left, FTxtRect.Top, left + width, FTxtRect.Bottom));
            canvas.Font().SetColor(ReadableColor(FDrawColors.GetForeGround(), FDrawColors.GetAccent()));
            if (!selected.IsEmpty())
                canvas.DrawTextLayout(selected, FTxtRect.Left - FCutPosition, FTxtRect.Top + offset,
                                      TextLayout().Layout());
        }
    }

    if (Focused()) {
        const vcl::TRect caret = CaretRect(th);
        vcl::TBitmap inverter;
        inverter.SetSize(caret.Width(), caret.Height());
        inverter.Canvas().Brush().SetStyle(vcl::bsSolid);
        inverter.Canvas().Brush().SetColor(vcl::clWhite);
        inverter.Canvas().FillRect(vcl::Rect(0, 0, caret.Width(), caret.Height()));
        DrawInverted(inverter, canvas, caret);
    }

    FXWindowsControl::PaintContent();
}

// ---- keyboard ----

void FXCustomEdit::KeyPress(std::string& Key) {
    FXWindowsControl::KeyPress(Key);
    if (Key.empty())
        return;
    if (Key == "\r") {
        EnterPressed();
        return;
    }
    // Control characters (Backspace, Tab, Escape, ...) are keys, not text.
    const auto first = static_cast<unsigned char>(Key[0]);
    if (first < 0x20 || first == 0x7F)
        return;
    if (LastShiftState.Contains(vcl::ssCtrl) || LastShiftState.Contains(vcl::ssAlt) || FReadOnly)
        return;
    const std::u16string typed = rtl::Utf8ToUtf16(Key);
    if (FNumbersOnly &&
        !std::all_of(typed.begin(), typed.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
        return;
    // Typing over a selection replaces it: one change, one undo step.
    ReplaceSelection(typed);
}

void FXCustomEdit::KeyStep(bool Forward, vcl::TShiftState Shift) {
    const bool ctrl = Shift.Contains(vcl::ssCtrl), shift = Shift.Contains(vcl::ssShift);
    if (!HasSelection())
        FSelGoesLeft = !Forward;
    if (ctrl) {
        // A word at a time; with Shift the selection's moving end goes.
        const int target = Forward ? WordRight(SelectionEnd()) : WordLeft(SelectionEnd());
        if (shift)
            SelectRange(target, SelectionStart());
        else
            MoveCaret(target);
    } else if (shift && FEnableSelection) {
        // The selection's moving end goes one character; the other end stays.
        const int end = SelectionEnd();
        const int to = Forward ? NextPosition(end) : PreviousPosition(end);
        if (FSelGoesLeft) {
            FSelLength += FPosition - to;
            FPosition = to;
        } else
            FSelLength = to - FPosition;
        ClampSelection();
        OfferSelection();
        RelayoutAndRedrawIfReady();
    } else if (HasSelection())
        MoveCaret(Forward ? FPosition + FSelLength : FPosition);
    else
        MoveCaret(Forward ? NextPosition(FPosition) : PreviousPosition(FPosition));
}

void FXCustomEdit::FilterKeyDown(bool& Allow, uint16_t Key, vcl::TShiftState Shift) {
    FXWindowsControl::FilterKeyDown(Allow, Key, Shift);
    LastShiftState = Shift;
    if (FHandleUpDown) {
        if (Key == vcl::VK_UP)
            Key = vcl::VK_LEFT;
        else if (Key == vcl::VK_DOWN)
            Key = vcl::VK_RIGHT;
    }
    const bool ctrl = Shift.Contains(vcl::ssCtrl);
    switch (Key) {
    case vcl::VK_BACK:
        if (FReadOnly)
            break;
        if (HasSelection())
            DeleteSelection();
        else if (FPosition > 0) {
            if (ctrl) {
                SelectRange(FPosition, WordLeft(FPosition));
                DeleteSelection();
            } else {
                const int to = PreviousPosition(FPosition);
                std::u16string text = FText;
                text.erase(size_t(to), size_t(FPosition - to));
                ApplyEditedText(text);
                FPosition = to;
                RelayoutAndRedrawIfReady();
                Redraw();
                Allow = false;
            }
        }
        break;
    case vcl::VK_DELETE:
        if (FReadOnly)
            break;
        if (HasSelection())
            DeleteSelection();
        else if (FPosition < TextLength()) {
            // Nothing after the caret: nothing changes, no history and no events.
            std::u16string text = FText;
            text.erase(size_t(FPosition), size_t(NextPosition(FPosition) - FPosition));
            ApplyEditedText(text);
            Redraw();
            Allow = false;
        }
        break;
    case vcl::VK_LEFT:
    case vcl::VK_RIGHT:
        KeyStep(Key == vcl::VK_RIGHT, Shift);
        if (HasSelection() && IsReadyToDraw()) {
            ScrollToPosition(SelectionEnd());
            Redraw();
        }
        Allow = false;
        break;
    case 'A':
        if (ctrl)
            SelectAll();
        break;
    case 'C':
        if (ctrl)
            CopyToClipBoard();
        break;
    case 'V':
        if (ctrl && !FReadOnly)
            PasteFromClipBoard();
        break;
    case 'X':
        if (ctrl && !FReadOnly)
            CutToClipBoard();
        break;
    case 'Z':
        if (ctrl && !FReadOnly)
            Undo();
        break;
    default:
        break;
    }
}

void FXCustomEdit::FilterKeyUp(bool& Allow, uint16_t Key, vcl::TShiftState Shift) {
    FXWindowsControl::FilterKeyUp(Allow, Key, Shift);
    // A released modifier holds no more. Characters that have no key of their own ("/" and the
    // like arrive as text only) must not be refused for a Ctrl that was let go (after Ctrl+A).
    LastShiftState = Shift;
    if (Key == vcl::VK_CONTROL)
        LastShiftState.Exclude(vcl::ssCtrl);
    else if (Key == vcl::VK_MENU)
        LastShiftState.Exclude(vcl::ssAlt);
    else if (Key == vcl::VK_SHIFT)
        LastShiftState.Exclude(vcl::ssShift);
}

// ---- mouse and focus ----

void FXCustomEdit::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    if (Button == vcl::mbMiddle && !FReadOnly && X >= FTxtRect.Left) {
        const std::u16string text = OneLine(rtl::Utf8ToUtf16(vcl::PrimarySelection().AsText()));
        if (!text.empty() && (!FNumbersOnly || IsInteger(text))) {
            MoveCaret(PositionAt(X - FTxtRect.Left + FCutPosition));
            ReplaceSelection(text);
        }
    }
    // The second press of a double click keeps the word that DblClick has just selected.
    if (Button == vcl::mbLeft && !Shift.Contains(vcl::ssDouble)) {
        FSelLength = 0;
        FDownStart = -1;
        if (X >= FTxtRect.Left) {
            FDownStart = PositionAt(X - FTxtRect.Left + FCutPosition);
            MoveCaret(FDownStart);
        }
    }
    FXWindowsControl::MouseDown(Button, Shift, X, Y);
}

void FXCustomEdit::MouseMove(vcl::TShiftState Shift, int X, int Y) {
    FXWindowsControl::MouseMove(Shift, X, Y);
    if (!Shift.Contains(vcl::ssLeft) || DoubleClickInProgress() || FDownStart == -1 || !FEnableSelection)
        return;
    const int at = PositionAt(std::max(X - FTxtRect.Left + FCutPosition, 0));
    FPosition = std::min(at, FDownStart);
    FSelLength = std::abs(at - FDownStart);
    FSelGoesLeft = at < FDownStart;
    ScrollToPosition(at);
    RedrawIfReady();
}

void FXCustomEdit::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    FXWindowsControl::MouseUp(Button, Shift, X, Y);
    // A selection dragged with the mouse is offered once it is made.
    if (Button == vcl::mbLeft)
        OfferSelection();
}

void FXCustomEdit::DblClick() {
    FXWindowsControl::DblClick();
    int p = FPosition;
    if (FPosition >= TextLength() || !IsSeparator(FText[size_t(FPosition)]))
        ++p;
    SelectRange(WordLeft(p), WordRight(FPosition));
}

void FXCustomEdit::DoEnter() {
    FXWindowsControl::DoEnter();
    UpdateLineColor();
}

void FXCustomEdit::DoExit() {
    FXWindowsControl::DoExit();
    if (FNumbersOnly && FText.empty()) {
        if (FCanUndo)
            FHistory.Record(FText, u"0");
        FText = u"0";
        TextChanged();
    }
    if (FClearSelectionOnExit)
        FSelLength = 0;
    ClampSelection();
    UpdateLineColor();
}

// ---- context menu ----

void FXCustomEdit::CreateDefaultMenu() {
    struct TEntry {
        const char* Text;
        const char* ShortCut;
        char32_t Glyph;
    };
    static constexpr TEntry Entries[] = {{"Cut", "Ctrl+X", 0xE8C6},
                                         {"Copy", "Ctrl+C", 0xE8C8},
                                         {"Paste", "Ctrl+V", 0xE77F},
                                         {"Undo", "Ctrl+Z", 0xE7A7},
                                         {"Select All", "Ctrl+A", 0xE8B3}};
    FDefaultMenu = vcl::Create<FXPopupMenu>(this);
    for (const TEntry& entry : Entries) {
        FXPopupItem* item = FDefaultMenu->Items()->AddNew();
        item->SetText(entry.Text);
        item->SetShortcut(entry.ShortCut);
        std::string glyph;
        rtl::AppendCodePoint(glyph, entry.Glyph);
        item->Image()->SetSelectSegoe(glyph);
        item->Image()->SetTo(FXIconType::SegoeIcon, true);
    }
    FDefaultMenu->OnBeforePopup = [this](vcl::TObject*, bool&, vcl::TPoint) { UpdateDefaultMenu(); };
    FDefaultMenu->OnItemClick = [this](vcl::TObject*, FXPopupComponent*, int Index) {
        DefaultMenuItemClick(Index);
    };
}

void FXCustomEdit::UpdateDefaultMenu() {
    const bool copyable = HasSelection() && FPasswordChar == 0;
    const bool pastable = vcl::Clipboard().HasText() && !vcl::Clipboard().AsText().empty();
    const bool visible[] = {copyable, copyable, pastable, !FHistory.Empty() && FCanUndo, true};
    const bool enabled[] = {!FReadOnly, true, !FReadOnly, !FReadOnly, true};
    for (int i = 0; i < FDefaultMenu->GetMenuItemCount(); ++i) {
        FDefaultMenu->GetMenuItem(i)->SetVisible(visible[i]);
        FDefaultMenu->GetMenuItem(i)->SetEnabled(enabled[i]);
    }
}

void FXCustomEdit::DefaultMenuItemClick(int Index) {
    switch (Index) {
    case 0:
        CutToClipBoard();
        break;
    case 1:
        CopyToClipBoard();
        break;
    case 2:
        PasteFromClipBoard();
        break;
    case 3:
        Undo();
        break;
    case 4:
        SelectAll();
        break;
    default:
        break;
    }
}

void FXCustomEdit::ShowContextMenu(int X, int Y) {
    if (PopupMenu()) {
        FXWindowsControl::ShowContextMenu(X, Y);
        return;
    }
    FDefaultMenu->PopupAtPoint(ClientToScreen({X, Y}));
}

// ---- FXEdit ----

const vcl::TClassInfo& FXEdit::ClassInfo() const {
    using C = FXEdit;
    using namespace vcl::props;
    static const vcl::TClassInfo info{
        "FXEdit",
        &FXCustomEdit::ClassInfo(),
        {Boolean("AutoSize", &C::AutoSize, &C::SetAutoSize, true),
         Boolean("CanUndo", &C::CanUndo, &C::SetCanUndo, true),
         Enum("CharCase", "FXCharCase", {"Both", "Uppercase", "Lowercase"}, &C::CharCase, &C::SetCharCase,
              FXCharCase::Both),
         Boolean("ClearSelectionOnExit", &C::ClearSelectionOnExit, &C::SetClearSelectionOnExit, true),
         Enum("Detail", "FXDetailType", {"None", "Underline", "Outline"}, &C::Detail, &C::SetDetail,
              FXDetailType::Underline),
         Boolean("EnableSelection", &C::EnableSelection, &C::SetEnableSelection, true),
         Enum("Layout", "TLayout", {"Beginning", "Center", "Ending"}, &C::Layout, &C::SetLayout,
              TLayout::Center),
         Enum("LayoutHorizontal", "TLayout", {"Beginning", "Center", "Ending"}, &C::LayoutHorizontal,
              &C::SetLayoutHorizontal, TLayout::Beginning),
         Integer("LineSize", &C::LineSize, &C::SetLineSize, 2),
         Boolean("NumbersOnly", &C::NumbersOnly, &C::SetNumbersOnly, false),
         Ordinal<C, char16_t>("PasswordChar", vcl::tkInteger, "Char", &C::PasswordChar, &C::SetPasswordChar,
                              0),
         Integer("Position", &C::Position, &C::SetPosition, 0),
         Boolean("ReadOnly", &C::ReadOnly, &C::SetReadOnly, false),
         Integer("Roundness", &C::Roundness, &C::SetRoundness, 10),
         Integer("SelectionLength", &C::SelectionLength, &C::SetSelectionLength, 0),
         String("Text", &C::GetText, &C::SetText),
         String("TextHint", &C::TextHint, &C::SetTextHint),
         Integer("TextMarginX", &C::TextMarginX, &C::SetTextMarginX, 5),
         Integer("TextMarginY", &C::TextMarginY, &C::SetTextMarginY, 5),
         Integer("Value", &C::Value, &C::SetValue, std::nullopt)}};
    return info;
}

int64_t FXEdit::Value() const {
    int64_t value = 0;
    return rtl::TryStrToInt64(GetText(), value) ? value : 0;
}

void FXEdit::SetValue(int64_t Value) {
    if (!IsReading())
        SetText(rtl::IntToStr(Value));
}

} // namespace Lumo
