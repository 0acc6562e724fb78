#include "design/controls/Lumo.RadioButton.h"

#include "design/core/Lumo.Graphics.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Lumo {

namespace {

// The glyphs: the filled circle, the dot cut out of it and the empty ring.
constexpr const char* GlyphChecked = "\xEE\xA4\x9F";   // U+E91F
constexpr const char* GlyphDot = "\xEE\xB3\x8C";       // U+ECCC
constexpr const char* GlyphUnchecked = "\xEE\xB3\x8A"; // U+ECCA

constexpr TColor DisabledColor = 0x808080;

int Round(double Value) {
    return int(std::nearbyint(Value));
}

bool IsDarkTheme() {
    return GlobalThemeManager && GlobalThemeManager->GetDarkTheme();
}

} // namespace

FXRadioButton::FXRadioButton(vcl::TComponent* AOwner) : FXWindowsControl(AOwner) {
    FAutoFocusLine = true;
    FBufferedComponent = true;
    FCustomColors = std::make_unique<FXColorSets>(this);
    FImage = std::make_unique<FXIconSelect>(this);
    FImage->OnChange = [this](vcl::TObject*) { RelayoutAndRedrawIfReady(); };
    FText = "Fluent Radio Button";
    SetBounds(Left(), Top(), 180, 30);
}

FXRadioButton::~FXRadioButton() {
    Destroying();
}

const vcl::TClassInfo& FXRadioButton::ClassInfo() const {
    using C = FXRadioButton;
    using namespace vcl::props;
    static const vcl::TClassInfo info{
        "FXRadioButton",
        &FXWindowsControl::ClassInfo(),
        {Boolean("AutomaticCursorPointer", &C::AutomaticCursorPointer, &C::SetAutomaticCursorPointer, false),
         Boolean("Checked", &C::Checked, &C::SetChecked, false),
         Object<C, FXColorSets>("CustomColors", "FXColorSets", &C::CustomColors, &C::SetCustomColors),
         Set("FocusFlags", "FXFocusFlags", {"CatchTab", "CatchLeft", "CatchUp", "CatchRight", "CatchDown"},
             &FXWindowsControl::FocusFlags, &FXWindowsControl::SetFocusFlags, FXFocusFlags{}),
         Listed("Font", "TFont"), Float("IconScale", &C::IconScale, &C::SetIconScale, "Single"),
         Object<C, FXIconSelect>("Image", "FXIconSelect", &C::Image, &C::SetImage),
         Float("ImageScale", &C::ImageScale, &C::SetImageScale, "Single"),
         Enum("Layout", "FXDrawLayout", {"Left", "Top", "Right", "Bottom"}, &C::Layout, &C::SetLayout,
              FXDrawLayout::Left),
         Event("OnCheck"), String("Text", &C::Text, &C::SetText),
         Integer("TextSpacing", &C::TextSpacing, &C::SetTextSpacing, 6),
         Boolean("WordWrap", &C::WordWrap, &C::SetWordWrap, true)}};
    return info;
}

// ---- group ----

void FXRadioButton::SetChecked(bool Value) {
    if (Value == FChecked)
        return;
    FChecked = Value;
    if (Value) {
        if (vcl::TWinControl* parent = Parent()) {
            // A snapshot: the siblings' setters must not disturb the walk.
            std::vector<FXRadioButton*> siblings;
            for (int i = 0; i < parent->ControlCount(); ++i)
                if (auto* other = dynamic_cast<FXRadioButton*>(parent->Controls(i)); other && other != this)
                    siblings.push_back(other);
            for (FXRadioButton* other : siblings)
                other->SetChecked(false);
        }
        if (!IsReading() && OnCheck)
            OnCheck(this);
    }
    RelayoutAndRedrawIfReady();
}

intptr_t FXRadioButton::GetCheckedTag() const {
    vcl::TWinControl* parent = Parent();
    if (!parent)
        return Tag();
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto* other = dynamic_cast<FXRadioButton*>(parent->Controls(i)); other && other->Checked())
            return other->Tag();
    // No choice in the group: a value no button's tag stands for, unlike the own tag.
    return -1;
}

// ---- properties ----

void FXRadioButton::SetTextSpacing(int Value) {
    FTextSpacing = Value;
    RelayoutAndRedrawIfReady();
}

void FXRadioButton::SetText(const std::string& Value) {
    if (Value == FText)
        return;
    FText = Value;
    RelayoutAndRedrawIfReady();
}

void FXRadioButton::SetWordWrap(bool Value) {
    FWordWrap = Value;
    RelayoutAndRedrawIfReady();
}

void FXRadioButton::SetImage(FXIconSelect* Value) {
    if (Value != FImage.get())
        FImage->Assign(Value);
    RelayoutAndRedrawIfReady();
}

void FXRadioButton::SetImageScale(float Value) {
    if (Value == FImageScale)
        return;
    FImageScale = Value;
    RelayoutAndRedrawIfReady();
}

void FXRadioButton::SetLayout(FXDrawLayout Value) {
    FLayout = Value;
    RelayoutAndRedrawIfReady();
}

// ---- input ----

void FXRadioButton::Click() {
    FXWindowsControl::Click();
    if (Enabled() && !FChecked)
        SetChecked(true);
}

void FXRadioButton::KeyPress(std::string& Key) {
    FXWindowsControl::KeyPress(Key);
    if ((Key == "\r" || Key == " ") && !FChecked)
        SetChecked(true);
}

void FXRadioButton::MouseMove(vcl::TShiftState Shift, int X, int Y) {
    FXWindowsControl::MouseMove(Shift, X, Y);
    if (FAutomaticMouseCursor)
        SetCursor(FIconRect.Contains(vcl::TPoint{X, Y}) ? vcl::crHandPoint : vcl::crDefault);
}

// ---- layout, colours, painting ----

void FXRadioButton::RecalculateLayout() {
    FDrawRect = GetClientRect();
    const vcl::TRect d = FDrawRect;
    vcl::TCanvas& canvas = Buffer();
    canvas.Font().Assign(TextFont());
    const int h = canvas.TextHeight("ABC...");
    const int s = Round(h * double(FIconScale));
    const int m = FImage->GetEnabled() ? Round(h * double(FImageScale)) : 0;
    const int p = FTextSpacing;
    const int centre = d.Left + (d.Width() - s) / 2;

    switch (FLayout) {
    case FXDrawLayout::Left:
        FIconRect = vcl::Rect(d.Left, d.Top, d.Left + s + 2 * p, d.Bottom);
        FTextRect = vcl::Rect(FIconRect.Right + p, d.Top, d.Right, d.Bottom);
        FTextLayout = TLayout::Beginning;
        break;
    case FXDrawLayout::Right:
        FIconRect = vcl::Rect(d.Right - s - p, d.Top, d.Right, d.Bottom);
        FTextRect = vcl::Rect(d.Left, d.Top, FIconRect.Left - 2 * p, d.Bottom);
        FTextLayout = TLayout::Beginning;
        break;
    case FXDrawLayout::Top:
        // The band of the glyph starts at the client top (also with inner margins).
        FTextRect = vcl::Rect(d.Left, d.Top + s + 3 * p, d.Right, d.Bottom);
        FIconRect = vcl::Rect(centre, d.Top, centre + s, d.Top + s);
        FTextLayout = TLayout::Center;
        break;
    case FXDrawLayout::Bottom:
        // The text ends one spacing above the glyph's band, as it starts below it for Top.
        FTextRect = vcl::Rect(d.Left, d.Top, d.Right, d.Bottom - s - 3 * p);
        FIconRect = vcl::Rect(centre, d.Bottom - s, centre + s, d.Bottom);
        FTextLayout = TLayout::Center;
        break;
    }

    FImageRect = vcl::TRect{};
    if (FImage->GetEnabled()) {
        if (FLayout == FXDrawLayout::Left || FLayout == FXDrawLayout::Right) {
            FImageRect = vcl::Rect(FTextRect.Left, d.Top, FTextRect.Left + m, d.Bottom);
            FTextRect.Left = FImageRect.Right + p;
        } else {
            FImageRect = vcl::Rect(d.Left, FTextRect.Top, d.Right, FTextRect.Top + m);
            FTextRect.Top = FImageRect.Bottom + p;
        }
    }
}

void FXRadioButton::RefreshColors() {
    if (GlobalThemeManager)
        GlobalThemeManager->LoadColorSet(FDrawColors);
    if (FCustomColors->GetEnabled())
        FDrawColors.LoadFrom(*FCustomColors, IsDarkTheme());
    const TColor accent = Enabled() ? FDrawColors.GetAccent() : DisabledColor;
    FIconAccentColors.LoadColors(accent, ShiftColorChannels(accent, 25), ShiftColorChannels(accent, -25));
    if (!Enabled())
        FDrawColors.SetForeGround(DisabledColor);
}

void FXRadioButton::ApplyScale(float Scaling) {
    FTextSpacing = Round(FTextSpacing * double(Scaling));
    FImageScale *= Scaling;
    FIconScale *= Scaling;
    FXWindowsControl::ApplyScale(Scaling);
}

void FXRadioButton::PaintContent() {
    SetColor(FDrawColors.GetBackGround());
    PaintBackground(false);
    vcl::TCanvas& canvas = Buffer();

    canvas.Brush().SetStyle(vcl::bsClear);
    canvas.Font().Assign(TextFont());
    canvas.Font().SetColor(FDrawColors.GetForeGround());
    FXTextFlags flags{FXTextFlag::VerticalCenter};
    switch (FTextLayout) {
    case TLayout::Beginning:
        flags.Include(FXTextFlag::Left);
        break;
    case TLayout::Center:
        flags.Include(FXTextFlag::Center);
        break;
    case TLayout::Ending:
        flags.Include(FXTextFlag::Right);
        break;
    }
    if (FWordWrap)
        flags.Include(FXTextFlag::WordWrap);
    DrawTextInRect(canvas, FTextRect, FText, flags);

    if (FImage->GetEnabled())
        FImage->DrawIcon(canvas, FImageRect);

    vcl::TRect r = FIconRect;
    if (FChecked) {
        DrawGlyphText(canvas, GlyphChecked, FIconAccentColors.GetColor(InteractionState()), r);
        if (InteractionState() == FXControlState::Hover) {
            const int grow = std::min(r.Width() / 12, r.Height() / 12);
            r.Inflate(grow, grow);
        } else if (InteractionState() == FXControlState::Press) {
            const int shrink = std::max(r.Width() / 16, r.Height() / 16);
            r.Inflate(-shrink, -shrink);
        }
        DrawGlyphText(canvas, GlyphDot, FDrawColors.GetBackGround(), r);
    } else {
        DrawGlyphText(canvas, GlyphUnchecked, FDrawColors.GetForeGround(), r);
    }

    FXWindowsControl::PaintContent();
}

} // namespace Lumo
