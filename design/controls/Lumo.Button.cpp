/*
 * Implements a button whose kind, from plain push button to toggle, drop-down and link, decides
 * its colours, its layout and what a click does. Keyboard, dialog keys and the repeat timer all
 * lead to Click, which runs the kind's action before the state display, the modal result and the
 * base class. Drawing is split in three: RefreshColors works out the colours, RecalculateLayout
 * the rectangles and text flags, and PaintContent draws from their results. A setter therefore has
 * to trigger the step that its value feeds. A short animation blends the colours between
 * interaction states.
 */
#include "design/controls/Lumo.Button.h"

#include "design/controls/Lumo.PopupMenu.h"
#include "design/core/Lumo.GDI.h"
#include "design/core/Lumo.Graphics.h"
#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.Utilities.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

#include <algorithm>
#include <cmath>

namespace Lumo {

namespace {

// A private-use character: it is an arrow in the theme's icon font, which PaintContent selects
// before drawing it.
constexpr const char* GlyphArrow = "\xEE\x9C\x8D"; // U+E70D

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Round(double Value) {
    return int(std::nearbyint(Value));
}

// Without a theme manager the button counts as light.
bool IsDarkTheme() {
    return GlobalThemeManager && GlobalThemeManager->GetDarkTheme();
}

} // namespace

FXCustomButton::FXCustomButton(vcl::TComponent* AOwner) : FXWindowsControl(AOwner) {
    FAutoFocusLine = true;
    FBufferedComponent = true;
    FAnim = vcl::Make<FXIntAnim>();
    FAnim->SetDuration(0.15f);
    FAnim->SetStartValue(0);
    FAnim->SetEndValue(255);
    FAnim->SetLatencyAdjustments(true);
    FAnim->SetLatencyCanSkipSteps(true);
    // The callbacks here and below capture this button, which is why the destructor stops their
    // sources before the members go.
    FAnim->SetOnStep([this](vcl::TObject*, int, int) { AnimationStep(); });
    FStateTimer = vcl::Make<vcl::TTimer>();
    FStateTimer->SetEnabled(false);
    FStateTimer->SetInterval(uint32_t(FStateDuration));
    FStateTimer->SetOnTimer([this](vcl::TObject*) { StateTimerTick(); });
    // Gets no interval yet: MouseDown sets the first delay and RepeatTimerTick the shorter one
    // that follows.
    FRepeatTimer = vcl::Make<vcl::TTimer>();
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->SetOnTimer([this](vcl::TObject*) { RepeatTimerTick(); });
    FImage = std::make_unique<FXIconSelect>(this);
    // An icon that is switched on or off changes the space left for the text, so a redraw alone
    // would not do.
    FImage->OnChange = [this](vcl::TObject*) { RelayoutAndRedrawIfReady(); };
    FStateImage = std::make_unique<FXIconSelect>(this);
    FStateImage->OnChange = [this](vcl::TObject*) { RelayoutAndRedrawIfReady(); };
    FCustomColors = std::make_unique<FXCompleteColorSets>(this);
    FCustomButtonColors = std::make_unique<FXColorStateSets>(this);
    FDrawColors = std::make_unique<FXCompleteColorSet>(this);
    FButtonColors = std::make_unique<FXColorStateSet>();
    SetTabStop(true);
    FText = "Button";
    SetBounds(Left(), Top(), 140, 35);
}

// The step callback is removed before the animation is stopped, so that stopping it cannot call
// back into a button being destroyed. The menu is told last to forget this button; it would
// otherwise notify a freed object when it goes itself.
FXCustomButton::~FXCustomButton() {
    Destroying();
    FAnim->SetOnStep(nullptr);
    FAnim->Stop();
    FAnim.reset();
    FStateTimer.reset();
    FRepeatTimer.reset();
    if (FDropDown)
        FDropDown->RemoveFreeNotification(this);
}

const vcl::TClassInfo& FXCustomButton::ClassInfo() const {
    using C = FXCustomButton;
    using namespace vcl::props;
    // Holds the properties common to descendants of this class; FXButton publishes the rest.
    // Defaults given here must agree with the values a new button starts with.
    static const vcl::TClassInfo info{
        "FXCustomButton",
        &FXWindowsControl::ClassInfo(),
        {Boolean("Animation", &C::Animation, &C::SetAnimation, true),
         Object<C, FXColorStateSets>("CustomButtonColors", "FXColorStateSets", &C::CustomButtonColors,
                                     &C::SetCustomButtonColors),
         Object<C, FXCompleteColorSets>("CustomColors", "FXCompleteColorSets", &C::CustomColors,
                                        &C::SetCustomColors),
         Enum("Detail", "FXDetailType", {"None", "Underline", "Outline"}, &C::Detail, &C::SetDetail,
              FXDetailType::None),
         Set("FocusFlags", "FXFocusFlags", {"CatchTab", "CatchLeft", "CatchUp", "CatchRight", "CatchDown"},
             &FXWindowsControl::FocusFlags, &FXWindowsControl::SetFocusFlags, FXFocusFlags{}),
         Listed("Font", "TFont"),
         Boolean("LeftAccentPill", &C::LeftAccentPill, &C::SetLeftAccentPill, false),
         Float("LineWidth", &C::LineWidth, &C::SetLineWidth),
         Event("OnClick"),
         Event("OnEnter"),
         Event("OnExit"),
         Event("OnKeyDown", "TKeyEvent"),
         Event("OnKeyPress", "TKeyPressEvent"),
         Event("OnKeyUp", "TKeyEvent"),
         Event("OnMouseDown", "TMouseEvent"),
         Event("OnMouseEnter"),
         Event("OnMouseLeave"),
         Event("OnMouseMove", "TMouseMoveEvent"),
         Event("OnMouseUp", "TMouseEvent"),
         Integer("Roundness", &C::Roundness, &C::SetRoundness, 10),
         String("Text", &C::Text, &C::SetText),
         Boolean("WordWrap", &C::WordWrap, &C::SetWordWrap, true)}};
    return info;
}

// Adds no behaviour: the accessors named here belong to FXCustomButton, hence the alias to that
// class, and FXButton just makes them visible as properties.
const vcl::TClassInfo& FXButton::ClassInfo() const {
    using C = FXCustomButton;
    using namespace vcl::props;
    static const vcl::TClassInfo info{
        "FXButton",
        &FXCustomButton::ClassInfo(),
        {Boolean("AutomaticCheck", &C::AutomaticCheck, &C::SetAutomaticCheck, true),
         Boolean("AutomaticCursorPointer", &C::AutomaticCursorPointer, &C::SetAutomaticCursorPointer, true),
         Boolean("AutoStateToggle", &C::AutoStateToggle, &C::SetAutoStateToggle, false),
         Enum("ButtonKind", "FXButtonKind",
              {"Normal", "Accent", "Toggle", "FlatToggle", "Dropdown", "Link", "Flat"}, &C::ButtonKind,
              &C::SetButtonKind, FXButtonKind::Normal),
         Boolean("Cancel", &C::Cancel, &C::SetCancel, false),
         Boolean("Checked", &C::Checked, &C::SetChecked, false),
         Boolean("Default", &C::Default, &C::SetDefault, false),
         Object<C, FXPopupMenu>("DropDown", "FXPopupMenu", &C::DropDown, &C::SetDropDown),
         String("HyperLinkURL", &C::HyperLinkURL, &C::SetHyperLinkURL),
         Object<C, FXIconSelect>("Image", "FXIconSelect", &C::Image, &C::SetImage),
         Enum("ImageLayout", "FXDrawLayout", {"Left", "Top", "Right", "Bottom"}, &C::ImageLayout,
              &C::SetImageLayout, FXDrawLayout::Left),
         Float("ImageScale", &C::ImageScale, &C::SetImageScale),
         Enum("LayoutHorizontal", "TLayout", {"Beginning", "Center", "Ending"}, &C::LayoutHorizontal,
              &C::SetLayoutHorizontal, TLayout::Center),
         Enum("LayoutVertical", "TLayout", {"Beginning", "Center", "Ending"}, &C::LayoutVertical,
              &C::SetLayoutVertical, TLayout::Center),
         Integer("Margin", &C::Margin, &C::SetMargin, 0),
         Integer("ModalResult", &C::ModalResult, &C::SetModalResult, 0),
         Event("OnBeforeModalResult", "FXBeforeModalResult"),
         Event("OnCheck"),
         Event("OnDropDown"),
         Event("OnOpenLink"),
         Boolean("RepeatWhenPressed", &C::RepeatWhenPressed, &C::SetRepeatWhenPressed, false),
         Boolean("ShowText", &C::ShowText, &C::SetShowText, true),
         Integer("StateDuration", &C::StateDuration, &C::SetStateDuration, 1000),
         Boolean("StateEnabled", &C::StateEnabled, &C::SetStateEnabled, false),
         Object<C, FXIconSelect>("StateImage", "FXIconSelect", &C::StateImage, &C::SetStateImage),
         String("StateText", &C::StateText, &C::SetStateText)}};
    return info;
}

// Lets a group of buttons act as one choice: the answer is the tag of the first checked button
// under the same parent, this one included. With tags 1, 2 and 3 and the second checked, each of
// the three returns 2. If none is checked, or there is no parent, the button's own tag is
// returned.
int FXCustomButton::GetCheckedTag() const {
    const int own = int(Tag());
    vcl::TWinControl* parent = Parent();
    if (!parent)
        return own;
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto* other = dynamic_cast<FXCustomButton*>(parent->Controls(i)); other && other->Checked())
            return int(other->Tag());
    return own;
}

// ---- properties ----

void FXCustomButton::SetText(const std::string& Value) {
    if (Value == FText)
        return;
    FText = Value;
    RelayoutAndRedrawIfReady();
}

// Writes the common setter: an equal value does nothing, another one is stored and followed by a
// new layout and a redraw. The equality test also keeps handlers that write a value back from
// causing needless layouts.
#define FX_RELAYOUT_SETTER(Name, Type, Field)                                                                \
    void FXCustomButton::Set##Name(Type Value) {                                                             \
        if (Value == Field)                                                                                  \
            return;                                                                                          \
        Field = Value;                                                                                       \
        RelayoutAndRedrawIfReady();                                                                          \
    }

FX_RELAYOUT_SETTER(WordWrap, bool, FWordWrap)
FX_RELAYOUT_SETTER(LayoutHorizontal, TLayout, FLayoutHorizontal)
FX_RELAYOUT_SETTER(LayoutVertical, TLayout, FLayoutVertical)
FX_RELAYOUT_SETTER(ImageLayout, FXDrawLayout, FImageLayout)
FX_RELAYOUT_SETTER(ImageScale, double, FImageScale)
FX_RELAYOUT_SETTER(LineWidth, double, FLineWidth)
FX_RELAYOUT_SETTER(Margin, int, FMargin)
FX_RELAYOUT_SETTER(Roundness, int, FRoundness)
FX_RELAYOUT_SETTER(ShowText, bool, FShowText)
FX_RELAYOUT_SETTER(StateText, const std::string&, FStateText)

#undef FX_RELAYOUT_SETTER

void FXCustomButton::SetImage(FXIconSelect* Value) {
    // Copies the settings into the button's own icon object, so the caller keeps its object. Null,
    // or the button's own icon, copies nothing but still renews the layout.
    if (Value && Value != FImage.get())
        FImage->Assign(Value);
    RelayoutAndRedrawIfReady();
}

void FXCustomButton::SetStateImage(FXIconSelect* Value) {
    if (Value && Value != FStateImage.get())
        FStateImage->Assign(Value);
    RelayoutAndRedrawIfReady();
}

// The layout does not read the detail, so a redraw is enough; the same goes for the default mark
// and the accent pill below.
void FXCustomButton::SetDetail(FXDetailType Value) {
    if (Value == FDetail)
        return;
    FDetail = Value;
    RedrawIfReady();
}

void FXCustomButton::SetDefault(bool Value) {
    if (Value == FDefault)
        return;
    FDefault = Value;
    RedrawIfReady();
}

void FXCustomButton::SetLeftAccentPill(bool Value) {
    if (Value == FLeftAccentPill)
        return;
    FLeftAccentPill = Value;
    RedrawIfReady();
}

// Needs all three steps: the kind selects colours, border width and cursor, and Dropdown also
// takes room from the caption for its arrow.
void FXCustomButton::SetButtonKind(FXButtonKind Value) {
    if (Value == FButtonKind)
        return;
    FButtonKind = Value;
    RecolorRelayoutAndRedrawIfReady();
}

// Refreshes the colours because a toggle looks like an accent button when checked. OnCheck is not
// raised here; that happens in Click, so code can set the value without triggering its own
// handler.
void FXCustomButton::SetChecked(bool Value) {
    if (Value == FChecked)
        return;
    FChecked = Value;
    RefreshColors();
    Redraw();
}

void FXCustomButton::SetStateDuration(int Value) {
    if (Value == FStateDuration)
        return;
    FStateDuration = Value;
    // A negative duration is kept in the field, but the timer gets 0, as its interval is unsigned.
    FStateTimer->SetInterval(uint32_t(std::max(0, Value)));
}

// Switches the alternative text and icon on or off and, when switching on, starts the wait after
// which StateTimerTick switches them off. A duration of 0 starts no timer: the state then stays
// until it is switched off.
void FXCustomButton::SetStateEnabled(bool Value) {
    if (Value == FStateEnabled) {
        if (Value) {
            // Restart the wait.
            FStateTimer->SetEnabled(false);
            // Switching the timer off and on starts its interval anew, so a second click during
            // the display prolongs it.
            FStateTimer->SetEnabled(FStateDuration != 0);
        }
        return;
    }
    FStateEnabled = Value;
    FStateTimer->SetEnabled(false);
    if (Value && FStateDuration != 0)
        FStateTimer->SetEnabled(true);
    RelayoutAndRedrawIfReady();
}

// The button does not own the menu. It registers for the menu's end so that Notification can clear
// the pointer, and it withdraws from the old menu before taking the new one.
void FXCustomButton::SetDropDown(FXPopupMenu* Value) {
    if (Value == FDropDown)
        return;
    if (FDropDown)
        FDropDown->RemoveFreeNotification(this);
    FDropDown = Value;
    if (FDropDown)
        FDropDown->FreeNotification(this);
}

void FXCustomButton::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
    FXWindowsControl::Notification(AComponent, Operation);
    // The menu is being removed, so the pointer is just dropped; a later click then finds no menu
    // to open.
    if (Operation == vcl::opRemove && AComponent == FDropDown)
        FDropDown = nullptr;
}

// ---- state display and repeat ----

void FXCustomButton::StateTimerTick() {
    SetStateEnabled(false);
    // SetStateEnabled returns early when the state is already off and would leave the timer
    // running; this stops it in that case too.
    FStateTimer->SetEnabled(false);
}

// Clicks first and then decides whether to go on. The first tick comes 500 ms after the press, and
// from then on the interval is 50 ms.
void FXCustomButton::RepeatTimerTick() {
    Click();
    FRepeatTimer->SetInterval(50);
    // Ends the repeat when the button has left the pressed state, or when a click handler has
    // switched repeating off, a case in which MouseUp would not stop the timer.
    if (!FRepeatWhenPressed || InteractionState() != FXControlState::Press)
        FRepeatTimer->SetEnabled(false);
    Redraw();
}

// ---- input ----

void FXCustomButton::Click() {
    // The action of the kind comes first, so the handlers that follow see the new checked state.
    switch (FButtonKind) {
    case FXButtonKind::Toggle:
    case FXButtonKind::FlatToggle:
        // With the automatic check off, the click changes nothing by itself and the OnCheck
        // handler can decide on the new value.
        if (FAutomaticCheck)
            FChecked = !FChecked;
        RefreshColors();
        Redraw();
        if (OnCheck)
            OnCheck(this);
        break;
    case FXButtonKind::Dropdown:
        if (FDropDown) {
            // The menu is at least as wide as the button and opens 5 pixels below its lower edge.
            FDropDown->SetMinimumWidth(Width());
            FDropDown->PopupAtPoint(ClientToScreen(vcl::TPoint{0, Height() + 5}));
        }
        if (OnDropDown)
            OnDropDown(this);
        break;
    case FXButtonKind::Link:
        if (!FHyperLinkURL.empty())
            ShellOpen(FHyperLinkURL, "");
        if (OnOpenLink)
            OnOpenLink(this);
        break;
    default:
        break;
    }
    if (FAutoStateToggle) {
        // With a duration the click shows the state, or prolongs it, and the timer ends it.
        // Without one there is nothing to end it, so each click flips it.
        if (FStateDuration != 0)
            SetStateEnabled(true);
        else
            SetStateEnabled(!FStateEnabled);
    }
    // The handler may clear sendModal to keep the form's result as it is, for instance when input
    // is incomplete.
    if (vcl::TCustomForm* form = GetParentForm()) {
        bool sendModal = true;
        if (OnBeforeModalResult)
            OnBeforeModalResult(this, sendModal);
        if (sendModal)
            form->SetModalResult(FModalResult);
    }
    // Runs after the check, the state display and the modal result, so whatever the base class
    // does on a click finds them already set.
    FXWindowsControl::Click();
}

void FXCustomButton::KeyDown(uint16_t& Key, vcl::TShiftState Shift) {
    FXWindowsControl::KeyDown(Key, Shift);
    if (Key == vcl::VK_RETURN || Key == vcl::VK_SPACE) {
        // Marks that a key press has a matching KeyUp to come, which KeyPress relies on to count a
        // held key once.
        FKeyHeld = true;
        ApplyInteractionState(FXControlState::Press, false, false);
    }
}

void FXCustomButton::KeyUp(uint16_t& Key, vcl::TShiftState Shift) {
    FXWindowsControl::KeyUp(Key, Shift);
    if (Key == vcl::VK_RETURN || Key == vcl::VK_SPACE) {
        // Both flags are cleared, so the next press of the key clicks again.
        FKeyHeld = false;
        FKeyClicked = false;
        ApplyInteractionState(FXControlState::None, true, false);
    }
}

// Turns Return or Space into a click. For a held key the order is KeyDown, then one or more
// KeyPress, then KeyUp: the first KeyPress clicks and sets FKeyClicked, and the following ones
// stop at that flag unless the button repeats.
void FXCustomButton::KeyPress(std::string& Key) {
    FXWindowsControl::KeyPress(Key);
    if (Key != "\r" && Key != " ")
        return;
    // The keyboard repeats a held key: one press is one click, unless the button repeats.
    if (FKeyClicked && !FRepeatWhenPressed)
        return;
    // Set before the click, so that a repeat arriving while a handler runs is already ignored. It
    // takes the value of FKeyHeld because a KeyPress without a KeyDown may have no KeyUp to clear
    // the flag, and the next press would be lost.
    FKeyClicked = FKeyHeld;
    Click();
}

void FXCustomButton::DoExit() {
    FXWindowsControl::DoExit();
    // When the focus leaves with the key still down, the KeyUp goes to another control. Flags left
    // set would swallow the first key press after the focus returns.
    FKeyHeld = false;
    FKeyClicked = false;
}

// Decides whether a form-wide key belongs to this button: Escape if it is the cancel button,
// Return if it is the default one. A hidden or disabled button takes neither.
bool FXCustomButton::PressedByDialogKey(uint16_t Key) const {
    if (!Showing() || !Enabled())
        return false;
    if (Key == vcl::VK_ESCAPE)
        return FCancel;
    if (Key != vcl::VK_RETURN || !FDefault)
        return false;
    // A button with the focus takes Return itself.
    const vcl::TCustomForm* form = GetParentForm();
    // With no form or no active control the cast gives null, and the default button takes the key.
    return !(form && dynamic_cast<const FXCustomButton*>(form->ActiveControl()));
}

void FXCustomButton::WndProc(vcl::TMessage& Message) {
    if (Message.Msg == vcl::CM_DIALOGKEY && PressedByDialogKey(uint16_t(Message.WParam))) {
        Click();
        // Marks the key as handled. The base class does not see the message, so the key is not
        // acted on twice.
        Message.Result = 1;
        return;
    }
    FXWindowsControl::WndProc(Message);
}

void FXCustomButton::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    FXWindowsControl::MouseDown(Button, Shift, X, Y);
    // Only the left button presses: the right one opens the context menu.
    if (FRepeatWhenPressed && Button == vcl::mbLeft) {
        // The longer first delay leaves time for an ordinary click. Held for 600 ms, the button
        // gets repeat clicks at about 500, 550 and 600 ms.
        FRepeatTimer->SetInterval(500);
        FRepeatTimer->SetEnabled(true);
    }
}

// Releasing whichever mouse button ends the repeat.
void FXCustomButton::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    FXWindowsControl::MouseUp(Button, Shift, X, Y);
    if (FRepeatWhenPressed)
        FRepeatTimer->SetEnabled(false);
}

// ---- colours ----

void FXCustomButton::RefreshColors() {
    const bool dark = IsDarkTheme();
    // Starting from the theme's colours again also undoes the grey accent that a disabled button
    // left in FDrawColors.
    if (GlobalThemeManager)
        FDrawColors->Assign(&GlobalThemeManager->SystemColor);
    if (FCustomColors->GetEnabled())
        FDrawColors->LoadFrom(*FCustomColors, dark);

    // Custom button colours replace the ones derived from the kind. Border width and cursor are
    // then left as they are, while the contrast corrections below still apply.
    if (FCustomButtonColors->GetEnabled()) {
        FButtonColors->LoadFrom(*FCustomButtonColors, dark);
    } else {
        // Reduces the kinds to four looks: a checked toggle is drawn as Accent, an unchecked one
        // as Normal or Flat, and a drop-down as Normal.
        FXButtonKind kind = FButtonKind;
        if (kind == FXButtonKind::Toggle)
            kind = FChecked ? FXButtonKind::Accent : FXButtonKind::Normal;
        else if (kind == FXButtonKind::FlatToggle)
            kind = FChecked ? FXButtonKind::Accent : FXButtonKind::Flat;
        else if (kind == FXButtonKind::Dropdown)
            kind = FXButtonKind::Normal;
        // The shifts change sign with the theme: a is 10 and b is 5 in the dark, -10 and -5 in the
        // light, so one set of formulas serves both.
        const int a = dark ? 10 : -10;
        const int b = dark ? 5 : -5;
        const TColor accent = FDrawColors->GetAccent();
        const TColor back = FDrawColors->GetBackGround();
        const TColor fore = FDrawColors->GetForeGround();
        const TColor interior = FDrawColors->GetBackGroundInterior();
        TColor none = 0, hover = 0, press = 0, foreNone = 0, forePress = 0;
        vcl::TCursor cursor = vcl::crDefault;
        switch (kind) {
        case FXButtonKind::Accent:
            none = accent;
            // Accent shifts the other way from the page-coloured kinds: by -10 on hover and -15 on
            // press in the dark, by +10 and +15 in the light.
            hover = ShiftColorChannels(accent, -a);
            press = ShiftColorChannels(accent, -(a + b));
            foreNone = back;
            forePress = MixColors(back, accent, 100);
            FBorderWidth = 1;
            break;
        case FXButtonKind::Flat:
            none = back;
            hover = ShiftColorChannels(none, a);
            // Pressed, a flat button starts from the interior colour and not from the page, so it
            // differs from the hover fill by more than the shift.
            press = ShiftColorChannels(interior, -a);
            foreNone = fore;
            forePress = MixColors(fore, none, 100);
            FBorderWidth = 0;
            break;
        case FXButtonKind::Link:
            none = back;
            hover = ShiftColorChannels(back, a);
            press = ShiftColorChannels(none, -b);
            // Here none is the page colour, so the shift is -5 in the dark and +5 in the light,
            // against +10 and -10 on hover.
            foreNone = accent;
            forePress = ShiftColorChannels(accent, -a);
            FBorderWidth = 0;
            cursor = vcl::crHandPoint;
            break;
        default:
            // Counted from the interior colour, the dark shifts are -5 at rest, +5 on hover (-5
            // and then +10) and -10 when pressed; in the light the signs are reversed.
            none = ShiftColorChannels(interior, -b);
            hover = ShiftColorChannels(none, a);
            press = ShiftColorChannels(interior, -a);
            foreNone = fore;
            forePress = MixColors(fore, none, 100);
            FBorderWidth = 1;
            break;
        }
        FButtonColors->SetBackgroundNone(none);
        FButtonColors->SetBackgroundHover(hover);
        FButtonColors->SetBackgroundPress(press);
        FButtonColors->SetForeGroundNone(foreNone);
        // Hover keeps the resting text colour; the fill alone shows that the pointer is over the
        // button.
        FButtonColors->SetForeGroundHover(foreNone);
        FButtonColors->SetForeGroundPress(forePress);
        // The cursor is set even for kinds without a hand, so a former link gets the default one
        // back. While the form is being read, the stored cursor is left alone.
        if (FAutomaticCursorPointer && !IsReading())
            SetCursor(cursor);
    }

    // Text and glyphs readable on each state's fill; a fill that hardly stands out from the page
    // gets an edge that does. The fills (the accent too) stay as they are.
    const TColor page = FDrawColors->GetBackGround();
    FButtonColors->SetForeGroundNone(
        ReadableColor(FButtonColors->GetForeGroundNone(), FButtonColors->GetBackgroundNone()));
    FButtonColors->SetForeGroundHover(
        ReadableColor(FButtonColors->GetForeGroundHover(), FButtonColors->GetBackgroundHover()));
    FButtonColors->SetForeGroundPress(
        ReadableColor(FButtonColors->GetForeGroundPress(), FButtonColors->GetBackgroundPress()));
    FEdgeColor = FDrawColors->GetBackGroundInterior();
    // The edge is strengthened when the resting fill is too close to the page to show the button's
    // shape. A fill that stands out by itself keeps the softer interior colour.
    if (ContrastRatio(FButtonColors->GetBackgroundNone(), page) < GraphicContrast)
        FEdgeColor = ReadableColor(FEdgeColor, page, GraphicContrast);

    // Comes after the contrast corrections, which would otherwise strengthen the faded text again.
    // Just the resting colours and the accent are greyed; hover and press colours stay.
    if (!Enabled()) {
        FDrawColors->SetAccent(ColorToGrey(FDrawColors->GetAccent()));
        const TColor greyBack = ColorToGrey(FButtonColors->GetBackgroundNone());
        FButtonColors->SetBackgroundNone(greyBack);
        FButtonColors->SetForeGroundNone(
            MixColors(greyBack, ColorToGrey(FButtonColors->GetForeGroundNone()), 100));
    }
}

// ---- layout ----

void FXCustomButton::RecalculateLayout() {
    FDrawRect = GetClientRect();
    FMainRect = ContentRect();
    vcl::TCanvas& canvas = Buffer();
    canvas.Font().Assign(TextFont());
    // A fixed sample gives the line height, so an empty caption still has one and the icon, scaled
    // from it, does not shrink with the text.
    const int th = canvas.TextHeight("ABC...");
    // Hidden text has no width, which lets the icon be placed as if it stood alone.
    int tw = FShowText ? canvas.TextWidth(DisplayedText()) : 0;

    FCaptionRect = FMainRect;
    // With a margin of 4 and a line width of 3 the caption starts 4 + 3 + 5 = 12 pixels inside the
    // content.
    const int inset = FMargin + Round(FLineWidth) + 5;
    FCaptionRect.Inflate(-inset, -inset);
    FIndicatorRect = vcl::TRect{};
    if (FButtonKind == FXButtonKind::Dropdown) {
        FIndicatorRect = FCaptionRect;
        // The arrow gets a square-like share of at least 30 pixels. With a caption edge at 200 and
        // a line height of 16, the caption ends at 165 and the arrow runs from 170 to 200.
        const int w = std::max(th, 30);
        FCaptionRect.Right = FCaptionRect.Right - w - 5;
        FIndicatorRect.Left = FCaptionRect.Right + 5;
    }

    FImageRect = vcl::TRect{};
    // Without an icon the text gets the whole caption rectangle, and the flags alone place it
    // there.
    if (!FImage->GetEnabled()) {
        FTextRect = FCaptionRect;
        FTextDrawFlags = FXTextFlags{FXTextFlag::WordWrap};
        FTextDrawFlags.Include(FLayoutHorizontal == TLayout::Beginning ? FXTextFlag::Left
                               : FLayoutHorizontal == TLayout::Center  ? FXTextFlag::Center
                                                                       : FXTextFlag::Right);
        FTextDrawFlags.Include(FLayoutVertical == TLayout::Beginning ? FXTextFlag::Top
                               : FLayoutVertical == TLayout::Center  ? FXTextFlag::VerticalCenter
                                                                     : FXTextFlag::Bottom);
        return;
    }

    FTextDrawFlags = FWordWrap ? FXTextFlags{FXTextFlag::WordWrap} : FXTextFlags{};
    // The icon is a square whose side follows the line height, so it grows with the font as well
    // as with ImageScale.
    const int s = Round(th * FImageScale);
    const vcl::TRect c = FCaptionRect;
    FImageRect = c;
    FTextRect = c;
    if (FImageLayout == FXDrawLayout::Left || FImageLayout == FXDrawLayout::Right) {
        FTextDrawFlags.Include(FXTextFlag::Left);
        const bool oneLine = tw <= c.Width() - s;
        // The text rectangle is then exactly as wide as the line: it is drawn as one line (pieces
        // measured one by one, as wrapping does, may add up to a little more), which the button's
        // edges clip rather than the rectangle (letters of a taller font may stand above it).
        if (oneLine) {
            FTextDrawFlags.Exclude(FXTextFlag::WordWrap);
            FTextDrawFlags.Include(FXTextFlag::NoClip);
        }
        int x;
        // Text too wide for one line fills what the icon leaves and starts at the left edge, so
        // the horizontal layout has no effect on it.
        if (!oneLine) {
            x = c.Left;
            tw = c.Width() - s;
        } else if (FLayoutHorizontal == TLayout::Beginning)
            x = c.Left;
        else if (FLayoutHorizontal == TLayout::Center)
            x = c.Left + Round((c.Width() - tw - s) / 2.0);
        else
            x = c.Left + c.Width() - tw - s;
        // For a centred caption from 0 to 100, an icon of 20 and text of 50, x is (100 - 50 - 20)
        // / 2 = 15. With the icon on the left it runs from 15 to 35 and the text from 40 to 90; on
        // the right the text runs from 15 to 65 and the icon from 70 to 90.
        if (FImageLayout == FXDrawLayout::Left) {
            FImageRect.Left = x;
            FTextRect.Left = x + s + 5;
        } else {
            FTextRect.Left = x;
            FImageRect.Left = x + tw + 5;
        }
        FImageRect.Right = FImageRect.Left + s;
        FTextRect.Right = FTextRect.Left + tw;
        // Just the icon is moved here: the text rectangle keeps the full height, and its flag
        // aligns the text inside it.
        switch (FLayoutVertical) {
        case TLayout::Beginning:
            FImageRect.Bottom = FImageRect.Top + s;
            FTextDrawFlags.Include(FXTextFlag::Top);
            break;
        case TLayout::Center:
            FImageRect.Top = c.Top + (c.Height() - s) / 2;
            FImageRect.Bottom = FImageRect.Top + s;
            FTextDrawFlags.Include(FXTextFlag::VerticalCenter);
            break;
        case TLayout::Ending:
            FImageRect.Top = c.Bottom - s;
            FTextDrawFlags.Include(FXTextFlag::Bottom);
            break;
        }
    } else {
        // Estimates the lines from the total width: text of 250 pixels in a caption of 100 counts
        // as 3. Word breaks are not considered. The lower bound of 1 prevents a division by zero
        // in a very narrow button.
        const int lines = tw == 0 ? 0 : int(std::ceil(double(tw) / std::max(1, c.Width())));
        int tt = th * lines;
        int y;
        // When icon and text do not fit together, the icon keeps its size and the text gets the
        // height that remains.
        if (tt > c.Height() - s) {
            y = c.Top;
            tt = c.Height() - s;
        } else if (FLayoutVertical == TLayout::Beginning)
            y = c.Top;
        else if (FLayoutVertical == TLayout::Center)
            y = c.Top + (c.Height() - tt - s) / 2;
        else
            y = c.Top + c.Height() - tt - s;
        // The text is aligned towards the icon in both cases, so spare room ends up on the far
        // side. With a height of 100, an icon of 20 and 32 of centred text, y is 24: icon on top
        // runs from 24 to 44 and text from 49 to 81.
        if (FImageLayout == FXDrawLayout::Top) {
            FTextDrawFlags.Include(FXTextFlag::Top);
            FImageRect.Top = y;
            FTextRect.Top = y + s + 5;
        } else {
            FTextDrawFlags.Include(FXTextFlag::Bottom);
            FTextRect.Top = y;
            FImageRect.Top = y + tt + 5;
        }
        FImageRect.Bottom = FImageRect.Top + s;
        FTextRect.Bottom = FTextRect.Top + tt;
        // The counterpart of the vertical placement above: the icon moves, while the text keeps
        // the full width and is aligned by its flag.
        switch (FLayoutHorizontal) {
        case TLayout::Beginning:
            FImageRect.Right = FImageRect.Left + s;
            FTextDrawFlags.Include(FXTextFlag::Left);
            break;
        case TLayout::Center:
            FImageRect.Left = c.Left + (c.Width() - s) / 2;
            FImageRect.Right = FImageRect.Left + s;
            FTextDrawFlags.Include(FXTextFlag::Center);
            break;
        case TLayout::Ending:
            FImageRect.Left = c.Right - s;
            FTextDrawFlags.Include(FXTextFlag::Right);
            break;
        }
    }
}

void FXCustomButton::ApplyScale(float Scaling) {
    FLineWidth *= Scaling;
    // The margin is a whole number, so scaling rounds it: 5 at 1.5 becomes 8. The two widths keep
    // their fractions.
    FMargin = Round(FMargin * double(Scaling));
    FBorderWidth *= Scaling;
    FXWindowsControl::ApplyScale(Scaling);
}

// ---- painting ----

void FXCustomButton::InteractionChanged() {
    FArrowOffset = 0;
    if (FAnimation && !IsReading() && !IsDestroying() && Parent() && !FAnim->Running())
        FAnim->Start();
    FXWindowsControl::InteractionChanged();
}

void FXCustomButton::AnimationStep() {
    // A step can still arrive while the button is going away or has no parent, and then there is
    // no surface to measure or paint on.
    if (IsDestroyingOrOrphan())
        return;
    const double percent = FAnim->Percent();
    // Percent runs from 0 to 1 and is turned into the weight PaintContent mixes with: 0.5 gives
    // 127.
    FAnimPosition = int(std::trunc(percent * 255));
    if (FButtonKind == FXButtonKind::Dropdown) {
        Buffer().Font().Assign(TextFont());
        // The arrow dips by an eighth of the line height. At 16 pixels that is 2: a press moves it
        // from 0 to 2, halfway at 1, and leaving the pressed state brings it back from 2 to 0.
        const double h = Buffer().TextHeight("ABC...") / 8.0;
        const FXControlState previous = PreviousInteractionState();
        if (previous == FXControlState::Hover && InteractionState() == FXControlState::Press)
            FArrowOffset = Round(percent * h);
        else if (previous == FXControlState::Press)
            FArrowOffset = Round(h - percent * h);
        else if (previous == FXControlState::None)
            FArrowOffset = 0;
    }
    Redraw();
}

// Draws from back to front: page colour, fill with its edge or underline, text, arrow, icon,
// accent pill, and finally whatever the base class adds.
void FXCustomButton::PaintContent() {
    SetColor(FDrawColors->GetBackGround());
    PaintBackground(false);
    vcl::TCanvas& canvas = Buffer();

    const FXControlState state = InteractionState();
    TColor back = FButtonColors->GetColor(false, state);
    TColor fore = FButtonColors->GetColor(true, state);
    // Blends from the previous state's colours to the current ones as the weight grows. Once the
    // animation has stopped, the current colours are used unmixed, so a skipped last step leaves
    // no half-blended fill.
    if (FAnim->Running()) {
        const FXControlState previous = PreviousInteractionState();
        const uint8_t w = uint8_t(std::clamp(FAnimPosition, 0, 255));
        back = MixColors(FButtonColors->GetColor(false, previous), back, w);
        fore = MixColors(FButtonColors->GetColor(true, previous), fore, w);
    }

    vcl::TRect r = FDrawRect;
    // The outline is drawn on the rectangle's far edges too, so they are pulled in by one pixel to
    // stay inside the control.
    r.Right -= 1;
    r.Bottom -= 1;
    int inset = 0;
    std::unique_ptr<vcl::TGPPen> pen;
    switch (FDetail) {
    case FXDetailType::None:
        if (FDefault && Enabled()) {
            // The default button (Return presses it) has an accent edge twice as wide.
            const double width = 2 * std::max(FBorderWidth, 1.0);
            pen = std::make_unique<vcl::TGPPen>(MakeGPColor(FDrawColors->GetAccent(), 255), float(width));
            inset = int(std::trunc(width));
        } else if (FBorderWidth != 0) {
            pen = std::make_unique<vcl::TGPPen>(MakeGPColor(FEdgeColor, 255), float(FBorderWidth));
            inset = int(std::trunc(FBorderWidth));
        }
        break;
    // The underline is what remains of a full accent shape after the fill covers all but its
    // bottom: with a lower edge at 34 and a line width of 3, the fill ends at 31. The accent
    // therefore has to be drawn first.
    case FXDetailType::Underline: {
        const vcl::TGPSolidBrush accent(MakeGPColor(FDrawColors->GetAccent(), 255));
        GDIRoundRect(canvas, FXRoundRect(r, FRoundness), &accent, nullptr, false);
        r.Bottom = Round(r.Bottom - FLineWidth);
        break;
    }
    case FXDetailType::Outline:
        pen = std::make_unique<vcl::TGPPen>(MakeGPColor(FDrawColors->GetBackGroundInterior(), 255),
                                            float(FLineWidth));
        inset = Round(FLineWidth);
        break;
    }
    r.Inflate(-inset, -inset);
    // On a very narrow button the inset can use up the whole width; there is then nothing to fill.
    if (r.Width() > 0) {
        const vcl::TGPSolidBrush fill(MakeGPColor(back, 255));
        GDIRoundRect(canvas, FXRoundRect(r, FRoundness), &fill, pen.get(), false);
    }

    if (FShowText) {
        // A clear brush keeps the text from painting a box over the fill; the arrow and the icon
        // below need the same.
        canvas.Brush().SetStyle(vcl::bsClear);
        canvas.Font().Assign(TextFont());
        canvas.Font().SetColor(fore);
        DrawTextInRect(canvas, FTextRect, DisplayedText(), FTextDrawFlags);
    }

    // The icon font's name comes from the theme manager, so without one there is no arrow to draw.
    if (FButtonKind == FXButtonKind::Dropdown && GlobalThemeManager) {
        canvas.Brush().SetStyle(vcl::bsClear);
        canvas.Font().SetName(GlobalThemeManager->GetIconFont());
        canvas.Font().SetHeight(GlobalThemeManager->GetFormFontHeight());
        // Removes bold or italic taken over from the text font, which would distort the glyph.
        canvas.Font().SetStyle({});
        canvas.Font().SetColor(fore);
        vcl::TRect arrow = FIndicatorRect;
        arrow.Offset(0, FArrowOffset);
        canvas.TextRect(arrow, GlyphArrow, vcl::tfCenter | vcl::tfSingleLine | vcl::tfVerticalCenter);
    }

    const FXIconSelect& icon = DisplayedImage();
    if (icon.GetEnabled()) {
        canvas.Brush().SetStyle(vcl::bsClear);
        // Set again because the arrow above may have left the icon font selected.
        canvas.Font().Assign(TextFont());
        canvas.Font().SetColor(fore);
        // A state icon on a button without an icon of its own takes the caption area.
        icon.DrawIcon(canvas, FImage->GetEnabled() ? FImageRect : FCaptionRect);
    }

    if (FLeftAccentPill) {
        // The bar is 60 percent of the height and centred: a button 35 high gets one of 21 pixels
        // from 7 to 28, 3 pixels wide at the left edge.
        const int h = Round(0.6 * FDrawRect.Height());
        const int top = FDrawRect.Top + (FDrawRect.Height() - h) / 2;
        const vcl::TGPSolidBrush accent(MakeGPColor(FDrawColors->GetAccent(), 255));
        GDIRoundRect(canvas, FXRoundRect(vcl::Rect(FDrawRect.Left, top, FDrawRect.Left + 3, top + h), 3),
                     &accent, nullptr, false);
    }

    FXWindowsControl::PaintContent();
}

} // namespace Lumo
