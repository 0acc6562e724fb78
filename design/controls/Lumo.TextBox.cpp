/*
 * Implements text labels that can size themselves to their text, plus variants that compose the
 * text from a name and value or cycle through a list. The base class does the measuring, layout
 * and painting; the variants only decide which string to pass to SetText. SetText then fits the
 * control through UpdateAutoSize and asks for a redraw. Text flags and font are shared by
 * measuring and painting, so a change to either affects both. Constructors write FText directly,
 * which gives a starting text without any measuring.
 */
#include "design/controls/Lumo.TextBox.h"

#include "design/core/Lumo.Graphics.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

#include <algorithm>

namespace Lumo {

using vcl::TRect;

namespace {

// The order must match TLayout, whose values also index the flag tables in TextFlags.
const std::vector<std::string> LayoutNames{"Beginning", "Center", "Ending"};

// The label properties that every published text box shows.
std::vector<vcl::TPropInfo> LabelProperties() {
    using C = FXCustomTextBox;
    using namespace vcl::props;
    // A property given nullopt has no default to compare with, so it is stored whatever its value.
    return {Boolean<C>("AutoSize", &C::AutoSize, &C::SetAutoSize, std::nullopt),
            Boolean("Elipsis", &C::Elipsis, &C::SetElipsis, std::nullopt),
            Integer("InnerMargin", &C::InnerMargin, &C::SetInnerMargin, std::nullopt),
            Enum("LayoutHorizontal", "TLayout", LayoutNames, &C::LayoutHorizontal, &C::SetLayoutHorizontal,
                 TLayout::Beginning),
            Enum("LayoutVertical", "TLayout", LayoutNames, &C::LayoutVertical, &C::SetLayoutVertical,
                 TLayout::Center),
            Boolean("ShowAccelChar", &C::ShowAccelChar, &C::SetShowAccelChar, false),
            Boolean("UseAccentAsForeground", &C::UseAccentAsForeground, &C::SetUseAccentAsForeground, false),
            Boolean("WordWrap", &C::WordWrap, &C::SetWordWrap, false)};
}

std::vector<vcl::TPropInfo> WithLabelProperties(std::vector<vcl::TPropInfo> Own) {
    // The shared label properties come first and the class's own follow. Own is taken by value so
    // that its entries can be moved out.
    std::vector<vcl::TPropInfo> result = LabelProperties();
    for (vcl::TPropInfo& p : Own)
        result.push_back(std::move(p));
    return result;
}

} // namespace

// ---- FXCustomTextBox ----

FXCustomTextBox::FXCustomTextBox(vcl::TComponent* AOwner) : FXWindowsControl(AOwner) {
    SetTabStop(false);
    FAutoFocusLine = true;
    FBufferedComponent = true;
    // Already on when the size is set below, but AfterResize does not measure until the label has
    // a parent.
    FAutoSize = true;
    FCustomColors = std::make_unique<FXColorSets>(this);
    FDrawColors = std::make_unique<FXCompleteColorSet>(this);
    FText = "Hello World";
    SetHeight(30);
    SetWidth(180);
}

FXCustomTextBox::~FXCustomTextBox() = default;

const vcl::TClassInfo& FXCustomTextBox::ClassInfo() const {
    using C = FXCustomTextBox;
    using namespace vcl::props;
    static const vcl::TClassInfo info{
        "FXCustomTextBox",
        &FXWindowsControl::ClassInfo(),
        {Object<C, FXColorSets>("CustomColors", "FXColorSets", &C::CustomColors, &C::SetCustomColors),
         Boolean("TabStop", &vcl::TWinControl::TabStop, &vcl::TWinControl::SetTabStop, false)}};
    return info;
}

FXTextFlags FXCustomTextBox::TextFlags() const {
    FXTextFlags flags;
    // Wrapped text is also allowed to draw beyond its rectangle.
    if (FWordWrap)
        flags = flags + FXTextFlag::WordWrap + FXTextFlag::NoClip;
    if (FElipsis)
        flags.Include(FXTextFlag::TrimCutoff);
    if (FShowAccelChar)
        flags.Include(FXTextFlag::ShowAccelChar);
    static constexpr FXTextFlag Horizontal[] = {FXTextFlag::Left, FXTextFlag::Center, FXTextFlag::Right};
    static constexpr FXTextFlag Vertical[] = {FXTextFlag::Top, FXTextFlag::VerticalCenter,
                                              FXTextFlag::Bottom};
    // Beginning, Center and Ending count as 0, 1 and 2 here, so Ending picks Right in one table
    // and Bottom in the other. A new TLayout value needs an entry in both.
    flags.Include(Horizontal[static_cast<int>(FHorzLayout)]);
    flags.Include(Vertical[static_cast<int>(FVertLayout)]);
    return flags;
}

void FXCustomTextBox::PaintContent() {
    SetColor(FDrawColors->GetBackGround());
    PaintBackground(false);
    vcl::TCanvas& canvas = Buffer();
    canvas.Font().Assign(TextFont());
    // The colour is set after the font is assigned, because Assign copies the font's own colour
    // too.
    canvas.Font().SetColor(FUseAccentAsForeground ? FDrawColors->GetAccent() : FDrawColors->GetForeGround());
    canvas.Brush().SetStyle(vcl::bsClear);
    DrawTextInRect(canvas, FTextRect, Text(), TextFlags(), FInnerMargin);
    FXWindowsControl::PaintContent();
}

void FXCustomTextBox::RecalculateLayout() {
    // Both PaintContent and the wrapped measuring in UpdateAutoSize use this rectangle. The inner
    // margin is not taken off here but passed along with each call.
    FTextRect = ClientRect();
}

void FXCustomTextBox::RefreshColors() {
    // Enabled custom colours are loaded over the theme's, so this order matters. Without a theme
    // manager the custom set is loaded as not dark.
    if (GlobalThemeManager)
        FDrawColors->Assign(&GlobalThemeManager->SystemColor);
    if (FCustomColors->GetEnabled())
        FDrawColors->LoadFrom(*FCustomColors, GlobalThemeManager && GlobalThemeManager->GetDarkTheme());
}

void FXCustomTextBox::AfterResize() {
    FXWindowsControl::AfterResize();
    // While a form is being read the stored size stands, and without a parent there is nothing to
    // measure for. A resize made by UpdateAutoSize may come back through here; it stops once the
    // size already fits.
    if (FAutoSize && !IsReading() && Parent())
        UpdateAutoSize();
}

void FXCustomTextBox::InnerMarginsChanged() {
    FXWindowsControl::InnerMarginsChanged();
    if (FAutoSize)
        UpdateAutoSize();
}

void FXCustomTextBox::PaddingChanged() {
    FXWindowsControl::PaddingChanged();
    if (FAutoSize)
        UpdateAutoSize();
}

void FXCustomTextBox::TextFontChanged() {
    // The layout and redraw below run even when the size stays the same, since the new font
    // changes the glyphs anyway.
    if (FAutoSize && !IsReading())
        UpdateAutoSize();
    RecalculateLayout();
    Redraw();
}

void FXCustomTextBox::UpdateAutoSize() {
    vcl::TCanvas& canvas = Canvas();
    // Measuring needs the same font that PaintContent assigns, or the fitted size would not match
    // the drawn text.
    canvas.Font().Assign(TextFont());
    const TRect content = ContentRect();
    // The space around the content is added back to the measured text. If the control is 180 wide
    // and its content 172, text 70 wide gives a width of 78.
    const int extraWidth = AbsoluteRect().Width() - content.Width();
    const int extraHeight = AbsoluteRect().Height() - content.Height();

    int w, h;
    if (FWordWrap) {
        // Wrapped text fills the width the layout gave the label: only the height follows the
        // lines. (The measured width is that width less the inner margin, or 0 for an empty text:
        // taking it would shrink the label on every change, down to a width it never leaves.)
        const TRect filled = MeasureTextInRect(canvas, FTextRect, Text(), TextFlags(), FInnerMargin);
        w = Width();
        h = filled.Height() + extraHeight;
    } else {
        w = canvas.TextWidth(Text()) + extraWidth;
        h = canvas.TextHeight(Text()) + extraHeight;
    }

    // An aligned label keeps the dimension its parent dictates. At the top of a 400 wide parent it
    // stays 400 wide and only its height follows the text; alClient leaves nothing to fit.
    switch (Align()) {
    case vcl::alTop:
    case vcl::alBottom:
        w = Width();
        break;
    case vcl::alLeft:
    case vcl::alRight:
        h = Height();
        break;
    case vcl::alClient:
        return;
    default:
        break;
    }

    // The size the control will take: growing around the anchor by more than the constraints
    // allow would move it a little further on every call.
    DoConstrainedResize(w, h);

    // Grow or shrink around the layout anchor; a label aligned to an edge is placed by its parent,
    // which lays its controls out again around the new size.
    int left = Left(), top = Top();
    // Center moves by half the change and Ending by all of it. Growing from 100 to 120 wide shifts
    // left by 10 or 20, while Beginning keeps the left edge. Halves are cut towards zero, so a
    // change of 5 moves by 2.
    const int dw = w - Width(), dh = h - Height();
    const bool placed = Align() != vcl::alNone && Align() != vcl::alCustom;
    if (!placed && FHorzLayout == TLayout::Center)
        left -= dw / 2;
    else if (!placed && FHorzLayout == TLayout::Ending)
        left -= dw;
    if (!placed && FVertLayout == TLayout::Center)
        top -= dh / 2;
    else if (!placed && FVertLayout == TLayout::Ending)
        top -= dh;

    // Ends the chain of resizes: without this test, a resize that leads back to AfterResize would
    // go on setting the same bounds.
    if (w == Width() && h == Height())
        return;
    SetBounds(left, top, w, h);
    if (placed && Parent())
        Parent()->Realign();
}

void FXCustomTextBox::WndProc(vcl::TMessage& Message) {
    // Once the control is ready, SetText does its own fitting and redraw, so the message is
    // dropped before the base class can react to it.
    if (Message.Msg == vcl::CM_TEXTCHANGED && IsReadyToDraw())
        return;
    FXWindowsControl::WndProc(Message);
}

void FXCustomTextBox::SetText(const std::string& Value) {
    // An equal text costs neither measuring nor redraw, which the animated box relies on when it
    // repeats a single item.
    if (Value == Text())
        return;
    FXWindowsControl::SetText(Value);
    // Fitting comes before the relayout so that the text rectangle is taken from the new bounds.
    if (FAutoSize && IsReadyToDraw())
        UpdateAutoSize();
    RelayoutAndRedrawIfReady();
}

void FXCustomTextBox::SetAutoSize(bool Value) {
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    // Switching on fits the control at once; switching off keeps the current size.
    if (Value && IsReadyToDraw())
        UpdateAutoSize();
    else
        RelayoutAndRedrawIfReady();
}

void FXCustomTextBox::SetWordWrap(bool Value) {
    if (Value == FWordWrap)
        return;
    FWordWrap = Value;
    // The flag must be stored first, because UpdateAutoSize measures by it. Wrapping keeps the
    // width and changes the height; without wrapping both follow the single line, subject to
    // Align.
    if (FAutoSize && IsReadyToDraw())
        UpdateAutoSize();
    else
        RelayoutAndRedrawIfReady();
}

void FXCustomTextBox::SetElipsis(bool Value) {
    if (Value == FElipsis)
        return;
    FElipsis = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomTextBox::SetLayoutHorizontal(TLayout Value) {
    if (Value == FHorzLayout)
        return;
    // Besides aligning the text, this picks the edge that UpdateAutoSize holds still: with Ending
    // an unaligned label grows to the left.
    FHorzLayout = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomTextBox::SetLayoutVertical(TLayout Value) {
    if (Value == FVertLayout)
        return;
    FVertLayout = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomTextBox::SetInnerMargin(int Value) {
    if (Value == FInnerMargin)
        return;
    FInnerMargin = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomTextBox::SetShowAccelChar(bool Value) {
    if (Value == FShowAccelChar)
        return;
    FShowAccelChar = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomTextBox::SetUseAccentAsForeground(bool Value) {
    if (Value == FUseAccentAsForeground)
        return;
    FUseAccentAsForeground = Value;
    // The colour is chosen in PaintContent, so a redraw is enough and no layout is needed.
    RedrawIfReady();
}

// ---- FXTextBox ----

const vcl::TClassInfo& FXTextBox::ClassInfo() const {
    using C = FXTextBox;
    // Of the text boxes here only this one publishes Text; the others build theirs from their own
    // properties.
    static const vcl::TClassInfo info{
        "FXTextBox", &FXCustomTextBox::ClassInfo(),
        WithLabelProperties(
            {vcl::props::String<C, const std::string&, const std::string&>("Text", &C::Text, &C::SetText)})};
    return info;
}

// ---- FXValueTextBox ----

FXValueTextBox::FXValueTextBox(vcl::TComponent* AOwner) : FXCustomTextBox(AOwner) {
    // The default member values are already in place when this body runs, so the first text can be
    // built from them.
    FText = ValueText(FValueFormat, FValueName, FValue, FFlipOrder);
}

const vcl::TClassInfo& FXValueTextBox::ClassInfo() const {
    using C = FXValueTextBox;
    using namespace vcl::props;
    static const vcl::TClassInfo info{
        "FXValueTextBox", &FXCustomTextBox::ClassInfo(),
        WithLabelProperties({Boolean("FlipOrder", &C::FlipOrder, &C::SetFlipOrder, false),
                             String("Value", &C::Value, &C::SetValue),
                             String("ValueFormat", &C::ValueFormat, &C::SetValueFormat),
                             String("ValueName", &C::ValueName, &C::SetValueName)})};
    return info;
}

std::string FXValueTextBox::ValueText(const std::string& Format, const std::string& Name,
                                      const std::string& Value, bool Flip) {
    // Flip swaps the arguments, not the format. With "%s: %s", name Speed and value 5, the result
    // is "Speed: 5", or "5: Speed" when flipped.
    return Flip ? rtl::Format(Format, {Value, Name}) : rtl::Format(Format, {Name, Value});
}

// Each setter builds the text before it stores anything, so a format error leaves the control as
// it was.
void FXValueTextBox::SetValueFormat(const std::string& Value) {
    if (Value == FValueFormat)
        return;
    const std::string text = ValueText(Value, FValueName, FValue, FFlipOrder);
    FValueFormat = Value;
    SetText(text);
}

void FXValueTextBox::SetValueName(const std::string& Value) {
    if (Value == FValueName)
        return;
    const std::string text = ValueText(FValueFormat, Value, FValue, FFlipOrder);
    FValueName = Value;
    SetText(text);
}

void FXValueTextBox::SetValue(const std::string& Value) {
    if (Value == FValue)
        return;
    const std::string text = ValueText(FValueFormat, FValueName, Value, FFlipOrder);
    // Stored even when the format yields the same text as before; SetText then returns early, but
    // later setters build on the new value.
    FValue = Value;
    SetText(text);
}

void FXValueTextBox::SetFlipOrder(bool Value) {
    if (Value == FFlipOrder)
        return;
    const std::string text = ValueText(FValueFormat, FValueName, FValue, Value);
    FFlipOrder = Value;
    SetText(text);
}

// ---- FXAnimatedTextBox ----

FXAnimatedTextBox::FXAnimatedTextBox(vcl::TComponent* AOwner) : FXCustomTextBox(AOwner) {
    FTimer = vcl::Create<vcl::TTimer>(this);
    FItems = std::make_unique<vcl::TStringList>();
    FItems->OnChange = [this](vcl::TObject*) { ItemsChanged(); };
    FText = "No items";
    // Animation is on by default, so the timer starts enabled with the default delay.
    FTimer->SetEnabled(FAnimating);
    FTimer->SetInterval(static_cast<uint32_t>(FDelay));
    FTimer->SetOnTimer([this](vcl::TObject*) { TimerTick(); });
}

FXAnimatedTextBox::~FXAnimatedTextBox() {
    // The timer's callback captures this control and uses FItems. Stopping and freeing it here,
    // before the members are destroyed, ensures that no tick reaches a half-destroyed object.
    FTimer->SetEnabled(false);
    vcl::Free(FTimer);
}

const vcl::TClassInfo& FXAnimatedTextBox::ClassInfo() const {
    using C = FXAnimatedTextBox;
    using namespace vcl::props;
    static const vcl::TClassInfo info{
        "FXAnimatedTextBox", &FXCustomTextBox::ClassInfo(),
        WithLabelProperties({Boolean("AdderMode", &C::AdderMode, &C::SetAdderMode, false),
                             String("AdderText", &C::AdderText, &C::SetAdderText),
                             Boolean("Animating", &C::Animating, &C::SetAnimating, true),
                             Integer("Delay", &C::Delay, &C::SetDelay, 1000),
                             Object<C, vcl::TStringList>("Items", "TStrings", &C::Items, &C::SetItems)})};
    return info;
}

void FXAnimatedTextBox::ShowItem(int Index) {
    // An empty list also ends up here, because index 0 is not below a count of 0.
    if (Index < 0 || Index >= Count())
        SetText("No items");
    else
        SetText((FAdderMode ? FAdderText : std::string()) + FItems->Strings(Index));
}

void FXAnimatedTextBox::TimerTick() {
    // A hidden label skips the tick without advancing, so it resumes with the same item when shown
    // again.
    if (!Visible())
        return;
    // Shows first and advances afterwards, so FPosition is the next item to show. Three items run
    // 0, 1, 2 and back to 0; with an empty list the position returns to 0 each time.
    ShowItem(FPosition);
    ++FPosition;
    if (FPosition >= Count())
        FPosition = 0;
}

void FXAnimatedTextBox::ItemsChanged() {
    // The list may have shrunk: position 4 in a list cut to three items starts again at 0.
    if (FPosition >= Count())
        FPosition = 0;
    // In the designer an edited list does not replace the text from here.
    if (!IsDesigning())
        ShowItem(FPosition);
}

void FXAnimatedTextBox::SetItems(vcl::TStringList* Value) {
    // Assign fires OnChange, so ItemsChanged runs first and may keep the old position. The reset
    // below makes a new list start with its first item, also while designing.
    FItems->Assign(Value);
    FPosition = 0;
    ShowItem(0);
}

void FXAnimatedTextBox::SetAnimating(bool Value) {
    if (Value == FAnimating)
        return;
    FAnimating = Value;
    // Stopping leaves the text and FPosition alone, so the cycle continues from there when
    // switched on again.
    FTimer->SetEnabled(Value);
}

// A negative delay counts as 0, which holds the timer.
void FXAnimatedTextBox::SetDelay(int Value) {
    if (Value == FDelay)
        return;
    FDelay = Value;
    // Clamped before the cast, since -1 would otherwise become an interval of 4294967295. FDelay
    // keeps the value as given.
    FTimer->SetInterval(static_cast<uint32_t>(std::max(Value, 0)));
}

void FXAnimatedTextBox::SetAdderMode(bool Value) {
    if (Value == FAdderMode)
        return;
    FAdderMode = Value;
    // Rebuilds the text now, so that the prefix appears or goes without waiting for a tick.
    ShowItem(FPosition);
}

void FXAnimatedTextBox::SetAdderText(const std::string& Value) {
    if (Value == FAdderText)
        return;
    // The prefix is kept even with AdderMode off; ShowItem uses it only once the mode is on.
    FAdderText = Value;
    ShowItem(FPosition);
}

} // namespace Lumo
