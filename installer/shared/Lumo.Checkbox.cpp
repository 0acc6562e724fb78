#include "installer/shared/Lumo.Checkbox.h"

#include "design/core/Lumo.Graphics.h"
#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.Types.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

#include <algorithm>
#include <cmath>

namespace Lumo {

namespace {

// The glyphs: the empty box, the filled box, the bar of the grayed state and the ticked box.
constexpr const char* GlyphEmpty = "\xEE\x80\x83";  // U+E003
constexpr const char* GlyphFilled = "\xEE\x9C\xBB"; // U+E73B
constexpr const char* GlyphBar = "\xEE\x9C\xBC";    // U+E73C
constexpr const char* GlyphTicked = "\xEE\x80\x85"; // U+E005

constexpr TColor DisabledColor = 0x808080;
constexpr int AnimationStep = 5;

int Round(double Value) {
    return int(std::nearbyint(Value));
}

bool IsDarkTheme() {
    return GlobalThemeManager && GlobalThemeManager->GetDarkTheme();
}

bool ThemeDesigning() {
    return GlobalThemeManager && GlobalThemeManager->GetDesigning();
}

} // namespace

FXCheckBox::FXCheckBox(vcl::TComponent* AOwner) : FXWindowsControl(AOwner) {
    FAutoFocusLine = true;
    FBufferedComponent = true;
    FCustomColors = std::make_unique<FXColorSets>(this);
    FImage = std::make_unique<FXIconSelect>(this);
    FImage->OnChange = [this](vcl::TObject*) { RelayoutAndRedrawIfReady(); };
    FAnimation = vcl::Make<vcl::TTimer>();
    FAnimation->SetEnabled(false);
    FAnimation->SetInterval(1);
    FAnimation->SetOnTimer([this](vcl::TObject*) { AnimationTick(); });
    FText = "Fluent Checkbox";
    SetBounds(Left(), Top(), 180, 30);
}

FXCheckBox::~FXCheckBox() {
    FAnimation->SetEnabled(false);
    Destroying();
}

const vcl::TClassInfo& FXCheckBox::ClassInfo() const {
    using C = FXCheckBox;
    using namespace vcl::props;
    static const vcl::TClassInfo info{
        "FXCheckBox",
        &FXWindowsControl::ClassInfo(),
        {Boolean("AllowGrayed", &C::AllowGrayed, &C::SetAllowGrayed, false),
         Boolean("AnimationEnabled", &C::AnimationEnabled, &C::SetAnimationEnabled, true),
         Boolean("AutomaticCursorPointer", &C::AutomaticCursorPointer, &C::SetAutomaticCursorPointer, false),
         Boolean("Checked", &C::Checked, &C::SetChecked, false),
         Object<C, FXColorSets>("CustomColors", "FXColorSets", &C::CustomColors, &C::SetCustomColors),
         Set("FocusFlags", "FXFocusFlags", {"CatchTab", "CatchLeft", "CatchUp", "CatchRight", "CatchDown"},
             &FXWindowsControl::FocusFlags, &FXWindowsControl::SetFocusFlags, FXFocusFlags{}),
         Listed("Font", "TFont"), Float("IconScale", &C::IconScale, &C::SetIconScale, "Single"),
         Object<C, FXIconSelect>("Image", "FXIconSelect", &C::Image, &C::SetImage),
         Float("ImageScale", &C::ImageScale, &C::SetImageScale, "Single"),
         Enum("Layout", "FXDrawLayout", {"Left", "Top", "Right", "Bottom"}, &C::Layout, &C::SetLayout,
              FXDrawLayout::Left),
         Event("OnChange"), Event("OnChangeValue"),
         Enum("State", "FXCheckBoxState", {"Checked", "Unchecked", "Grayed"}, &C::State, &C::SetState,
              FXCheckBoxState::Unchecked),
         String("Text", &C::Text, &C::SetText),
         Integer("TextSpacing", &C::TextSpacing, &C::SetTextSpacing, 6),
         Boolean("WordWrap", &C::WordWrap, &C::SetWordWrap, true)}};
    return info;
}

// ---- state ----

void FXCheckBox::SetState(FXCheckBoxState Value) {
    if (Value == FState)
        return;
    const bool animates = FAnimationEnabled && !ThemeDesigning() && !IsReading() &&
                          ((FState == FXCheckBoxState::Unchecked && Value == FXCheckBoxState::Checked) ||
                           (FState == FXCheckBoxState::Checked && Value == FXCheckBoxState::Grayed));
    if (animates) {
        FAnimationStatus = 0;
        FAnimation->SetEnabled(true);
    } else {
        FAnimationStatus = 100;
        FAnimation->SetEnabled(false);
    }
    FState = Value;
    if (OnChangeValue)
        OnChangeValue(this);
    RedrawIfReady();
}

void FXCheckBox::SetChecked(bool Value) {
    if (FState == FXCheckBoxState::Grayed && IsReading())
        return;
    SetState(Value ? FXCheckBoxState::Checked : FXCheckBoxState::Unchecked);
}

void FXCheckBox::SetAllowGrayed(bool Value) {
    if (Value == FAllowGrayed)
        return;
    FAllowGrayed = Value;
    if (!Value && FState == FXCheckBoxState::Grayed)
        SetState(FXCheckBoxState::Unchecked);
    RelayoutAndRedrawIfReady();
}

void FXCheckBox::AnimationTick() {
    FAnimationStatus += AnimationStep;
    if (FAnimationStatus >= 100) {
        FAnimationStatus = 100;
        FAnimation->SetEnabled(false);
    }
    RedrawIfReady();
}

void FXCheckBox::Toggle() {
    switch (FState) {
    case FXCheckBoxState::Unchecked:
        SetState(FXCheckBoxState::Checked);
        break;
    case FXCheckBoxState::Checked:
        SetState(FAllowGrayed ? FXCheckBoxState::Grayed : FXCheckBoxState::Unchecked);
        break;
    case FXCheckBoxState::Grayed:
        SetState(FXCheckBoxState::Unchecked);
        break;
    }
    if (OnChange)
        OnChange(this);
}

// ---- properties ----

void FXCheckBox::SetTextSpacing(int Value) {
    FTextSpacing = Value;
    RelayoutAndRedrawIfReady();
}

void FXCheckBox::SetText(const std::string& Value) {
    if (Value == FText)
        return;
    FText = Value;
    RelayoutAndRedrawIfReady();
}

void FXCheckBox::SetWordWrap(bool Value) {
    FWordWrap = Value;
    RelayoutAndRedrawIfReady();
}

void FXCheckBox::SetImage(FXIconSelect* Value) {
    if (Value != FImage.get())
        FImage->Assign(Value);
    RelayoutAndRedrawIfReady();
}

void FXCheckBox::SetImageScale(float Value) {
    if (Value == FImageScale)
        return;
    FImageScale = Value;
    RelayoutAndRedrawIfReady();
}

void FXCheckBox::SetLayout(FXDrawLayout Value) {
    if (Value == FLayout)
        return;
    FLayout = Value;
    RelayoutAndRedrawIfReady();
}

// ---- input ----

void FXCheckBox::Click() {
    FXWindowsControl::Click();
    if (Enabled())
        Toggle();
}

void FXCheckBox::KeyPress(std::string& Key) {
    FXWindowsControl::KeyPress(Key);
    if (Key == "\r" || Key == " ")
        Toggle();
}

void FXCheckBox::MouseMove(vcl::TShiftState Shift, int X, int Y) {
    FXWindowsControl::MouseMove(Shift, X, Y);
    if (FAutomaticMouseCursor)
        SetCursor(FIconRect.Contains(vcl::TPoint{X, Y}) ? vcl::crHandPoint : vcl::crDefault);
}

// ---- layout, colours, painting ----

void FXCheckBox::RecalculateLayout() {
    FDrawRect = GetClientRect();
    const vcl::TRect d = FDrawRect;
    vcl::TCanvas& canvas = Buffer();
    canvas.Font().Assign(TextFont());
    const int h = canvas.TextHeight("ABC...");
    const int e = Round(h * double(FIconScale));
    const int c = FImage->GetEnabled() ? Round(h * double(FImageScale)) : 0;
    const int p = FTextSpacing;
    const int centre = d.Left + (d.Width() - e) / 2;

    switch (FLayout) {
    case FXDrawLayout::Left:
        FIconRect = vcl::Rect(d.Left, d.Top, d.Left + e + 2 * p, d.Bottom);
        FTextRect = vcl::Rect(FIconRect.Right + p, d.Top, d.Right, d.Bottom);
        FTextLayout = TLayout::Beginning;
        break;
    case FXDrawLayout::Right:
        FIconRect = vcl::Rect(d.Right - e - p, d.Top, d.Right, d.Bottom);
        FTextRect = vcl::Rect(d.Left, d.Top, FIconRect.Left - 2 * p, d.Bottom);
        FTextLayout = TLayout::Beginning;
        break;
    case FXDrawLayout::Top:
        // The box sits in the middle of its band; the text starts a spacing below the band.
        FTextRect = vcl::Rect(d.Left, d.Top + e + 3 * p, d.Right, d.Bottom);
        FIconRect = vcl::Rect(centre, d.Top + p, centre + e, d.Top + p + e);
        FTextLayout = TLayout::Center;
        break;
    case FXDrawLayout::Bottom:
        // The mirror of Top: the text ends a spacing above the box's band.
        FTextRect = vcl::Rect(d.Left, d.Top, d.Right, d.Bottom - e - 3 * p);
        FIconRect = vcl::Rect(centre, d.Bottom - p - e, centre + e, d.Bottom - p);
        FTextLayout = TLayout::Center;
        break;
    }

    FImageRect = vcl::TRect{};
    if (FImage->GetEnabled()) {
        if (FLayout == FXDrawLayout::Left || FLayout == FXDrawLayout::Right) {
            FImageRect = vcl::Rect(FTextRect.Left, FTextRect.Top, FTextRect.Left + c, FTextRect.Bottom);
            FTextRect.Left = FImageRect.Right;
        } else {
            FImageRect = vcl::Rect(FTextRect.Left, FTextRect.Top, FTextRect.Right, FTextRect.Top + c);
            FTextRect.Top = FImageRect.Bottom;
        }
    }
}

void FXCheckBox::RefreshColors() {
    if (GlobalThemeManager)
        GlobalThemeManager->LoadColorSet(FDrawColors);
    if (Enabled() && FCustomColors->GetEnabled())
        FDrawColors.LoadFrom(*FCustomColors, IsDarkTheme());
    const TColor accent = Enabled() ? FDrawColors.GetAccent() : DisabledColor;
    FIconAccentColors.LoadColors(accent, ShiftColorChannels(accent, 25), ShiftColorChannels(accent, -25));
    if (!Enabled())
        FDrawColors.SetForeGround(DisabledColor);
}

void FXCheckBox::ApplyScale(float Scaling) {
    FTextSpacing = Round(FTextSpacing * double(Scaling));
    FImageScale *= Scaling;
    FIconScale *= Scaling;
    FXWindowsControl::ApplyScale(Scaling);
}

void FXCheckBox::PaintContent() {
    SetColor(FDrawColors.GetBackGround());
    PaintBackground(false);
    vcl::TCanvas& canvas = Buffer();

    canvas.Brush().SetStyle(vcl::bsClear);
    canvas.Font().Assign(TextFont());
    canvas.Font().SetColor(FDrawColors.GetForeGround());
    FXTextFlags flags{FXTextFlag::VerticalCenter};
    flags.Include(FTextLayout == TLayout::Center ? FXTextFlag::Center : FXTextFlag::Left);
    if (FWordWrap)
        flags.Include(FXTextFlag::WordWrap);
    DrawTextInRect(canvas, FTextRect, FText, flags);
    if (FImage->GetEnabled())
        FImage->DrawIcon(canvas, FImageRect);

    vcl::TRect r = FIconRect;
    const TColor accent = FIconAccentColors.GetColor(InteractionState());
    const TColor back = FDrawColors.GetBackGround();
    const int b = std::min(r.Width(), r.Height()) / 12;
    const auto drawAccentBox = [&] {
        DrawGlyphText(canvas, GlyphEmpty, accent, r);
        vcl::TRect big = r;
        big.Inflate(b, b);
        DrawGlyphText(canvas, GlyphFilled, accent, big);
    };
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    const int w = r.Width(), hgt = r.Height();

    switch (FState) {
    case FXCheckBoxState::Unchecked:
        DrawGlyphText(canvas, GlyphEmpty, FDrawColors.GetForeGround(), r);
        break;
    case FXCheckBoxState::Grayed:
        drawAccentBox();
        if (FAnimationEnabled) {
            TLine bar = MakeLine({cx - Round(w / 3.0), cy - 1}, {cx + Round(w / 3.0) - 1, cy - 1});
            ShortenLine(bar, float(FAnimationStatus));
            const vcl::TGPPen pen(MakeGPColor(back), 2);
            DrawLine(canvas, bar, &pen, false);
        } else {
            DrawGlyphText(canvas, GlyphBar, back, r);
        }
        break;
    case FXCheckBoxState::Checked:
        if (FAnimationEnabled) {
            drawAccentBox();
            const vcl::TPoint a{cx - int(std::trunc(w / 4.0)), cy - int(std::trunc(hgt / 10.0))};
            const vcl::TPoint m{cx - int(std::trunc(w / 10.0)), cy + int(std::trunc(hgt / 10.0))};
            const vcl::TPoint z{cx + int(std::trunc(w / 4.0)), cy - int(std::trunc(hgt / 4.0))};
            const vcl::TGPPen pen(MakeGPColor(back), 1.8f);
            TLine first = MakeLine(a, m);
            ShortenLine(first, FAnimationStatus > 50 ? 100.f : FAnimationStatus / 50.f * 100);
            DrawLine(canvas, first, &pen, false);
            if (FAnimationStatus > 50) {
                TLine second = MakeLine(m, z);
                ShortenLine(second, (FAnimationStatus - 50) / 50.f * 100);
                DrawLine(canvas, second, &pen, false);
            }
        } else {
            DrawGlyphText(canvas, GlyphTicked, accent, r);
        }
        break;
    }

    FXWindowsControl::PaintContent();
}

} // namespace Lumo
