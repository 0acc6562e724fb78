/*
 * Measures, colours and partly paints a toggle made of a glyph, a text and an optional image. Most
 * setters store a value and ask for a new layout. RecalculateLayout turns the font height, the two
 * scales and the text spacing into rectangles, and RefreshColors fills the palette.
 * PaintTextAndImage only reads those results, so both must have run before it. The glyph is left
 * to the derived control, for which FIconRect and FIconAccentColors are prepared.
 */
#include "design/controls/Lumo.ToggleControl.h"

#include "design/core/Lumo.Graphics.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

#include <cmath>

namespace Lumo {

namespace {

constexpr TColor DisabledColor = 0x808080;

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 7.5 gives 8.
int Round(double Value) {
    return int(std::nearbyint(Value));
}

} // namespace

FXToggleControl::FXToggleControl(vcl::TComponent* AOwner, const FXToggleLook& Look)
    : FXWindowsControl(AOwner), FLook(Look) {
    FAutoFocusLine = true;
    FBufferedComponent = true;
    FCustomColors = std::make_unique<FXColorSets>(this);
    FImage = std::make_unique<FXIconSelect>(this);
    // Changes made directly on the object returned by Image() bypass SetImage; this handler brings
    // them into the layout.
    FImage->OnChange = [this](vcl::TObject*) { RelayoutAndRedrawIfReady(); };
}

const vcl::TClassInfo& FXToggleControl::ClassInfo() const {
    using C = FXToggleControl;
    using namespace vcl::props;
    // The defaults listed here repeat the field initialisers in the header (6, true, Left, false),
    // so change both together.
    static const vcl::TClassInfo info{
        "FXToggleControl",
        &FXWindowsControl::ClassInfo(),
        {Boolean("AutomaticCursorPointer", &C::AutomaticCursorPointer, &C::SetAutomaticCursorPointer, false),
         Object<C, FXColorSets>("CustomColors", "FXColorSets", &C::CustomColors, &C::SetCustomColors),
         Set("FocusFlags", "FXFocusFlags", {"CatchTab", "CatchLeft", "CatchUp", "CatchRight", "CatchDown"},
             &FXWindowsControl::FocusFlags, &FXWindowsControl::SetFocusFlags, FXFocusFlags{}),
         Listed("Font", "TFont"), Float("IconScale", &C::IconScale, &C::SetIconScale, "Single"),
         Object<C, FXIconSelect>("Image", "FXIconSelect", &C::Image, &C::SetImage),
         Float("ImageScale", &C::ImageScale, &C::SetImageScale, "Single"),
         Enum("Layout", "FXDrawLayout", {"Left", "Top", "Right", "Bottom"}, &C::Layout, &C::SetLayout,
              FXDrawLayout::Left),
         String("Text", &C::Text, &C::SetText),
         Integer("TextSpacing", &C::TextSpacing, &C::SetTextSpacing, 6),
         Boolean("WordWrap", &C::WordWrap, &C::SetWordWrap, true)}};
    return info;
}

// ---- properties ----

void FXToggleControl::SetTextSpacing(int Value) {
    FTextSpacing = Value;
    RelayoutAndRedrawIfReady();
}

void FXToggleControl::SetText(const std::string& Value) {
    if (Value == FText)
        return;
    FText = Value;
    RelayoutAndRedrawIfReady();
}

void FXToggleControl::SetWordWrap(bool Value) {
    FWordWrap = Value;
    RelayoutAndRedrawIfReady();
}

void FXToggleControl::SetImage(FXIconSelect* Value) {
    // Passing the control's own Image skips the copy onto itself but still lays out again.
    if (Value != FImage.get())
        FImage->Assign(Value);
    RelayoutAndRedrawIfReady();
}

void FXToggleControl::SetImageScale(float Value) {
    if (Value == FImageScale)
        return;
    FImageScale = Value;
    RelayoutAndRedrawIfReady();
}

void FXToggleControl::SetLayout(FXDrawLayout Value) {
    if (Value == FLayout)
        return;
    FLayout = Value;
    RelayoutAndRedrawIfReady();
}

// ---- input ----

void FXToggleControl::MouseMove(vcl::TShiftState Shift, int X, int Y) {
    FXWindowsControl::MouseMove(Shift, X, Y);
    // With Left or Right layout FIconRect has the client's full height, so the hand also shows
    // above and below the glyph; with Top or Bottom it covers just the glyph's square.
    if (FAutomaticMouseCursor)
        SetCursor(FIconRect.Contains(vcl::TPoint{X, Y}) ? vcl::crHandPoint : vcl::crDefault);
}

// ---- layout, colours, painting ----

void FXToggleControl::RecalculateLayout() {
    FDrawRect = GetClientRect();
    const vcl::TRect d = FDrawRect;
    vcl::TCanvas& canvas = Buffer();
    // The font must be set before measuring, as glyph and image sizes are multiples of the text
    // height: at height 16 the default scales 0.5 and 1.5 give s = 8 and m = 24.
    canvas.Font().Assign(TextFont());
    const int h = canvas.TextHeight("ABC...");
    const int s = Round(h * double(FIconScale));
    const int m = FImage->GetEnabled() ? Round(h * double(FImageScale)) : 0;
    const int p = FTextSpacing;
    const int inset = FLook.IconInsetFromEdge ? p : 0;
    const int centre = d.Left + (d.Width() - s) / 2;

    switch (FLayout) {
    case FXDrawLayout::Left:
        // With s = 8 and p = 6 the band is 20 wide and the text starts at 26.
        FIconRect = vcl::Rect(d.Left, d.Top, d.Left + s + 2 * p, d.Bottom);
        FTextRect = vcl::Rect(FIconRect.Right + p, d.Top, d.Right, d.Bottom);
        FTextLayout = TLayout::Beginning;
        break;
    case FXDrawLayout::Right:
        // In a client 200 wide, s = 8 and p = 6 put the band at 186 to 200 and end the text at
        // 174.
        FIconRect = vcl::Rect(d.Right - s - p, d.Top, d.Right, d.Bottom);
        FTextRect = vcl::Rect(d.Left, d.Top, FIconRect.Left - 2 * p, d.Bottom);
        FTextLayout = TLayout::Beginning;
        break;
    case FXDrawLayout::Top:
        // The text starts a spacing below the glyph's band.
        FTextRect = vcl::Rect(d.Left, d.Top + s + 3 * p, d.Right, d.Bottom);
        FIconRect = vcl::Rect(centre, d.Top + inset, centre + s, d.Top + inset + s);
        FTextLayout = TLayout::Center;
        break;
    case FXDrawLayout::Bottom:
        // The mirror of Top: the text ends a spacing above the glyph's band.
        FTextRect = vcl::Rect(d.Left, d.Top, d.Right, d.Bottom - s - 3 * p);
        FIconRect = vcl::Rect(centre, d.Bottom - inset - s, centre + s, d.Bottom - inset);
        FTextLayout = TLayout::Center;
        break;
    }

    // Reset first, so a disabled image keeps no rectangle from an earlier layout.
    FImageRect = vcl::TRect{};
    if (!FImage->GetEnabled())
        return;
    const bool across = FLook.ImageAcrossClient;
    const int gap = across ? p : 0;
    if (FLayout == FXDrawLayout::Left || FLayout == FXDrawLayout::Right) {
        const int top = across ? d.Top : FTextRect.Top, bottom = across ? d.Bottom : FTextRect.Bottom;
        // The image takes the left end of the text area, with Right layout too. For a text
        // starting at 26 and m = 24 it covers 26 to 50, and the text moves to 50, or to 56 with
        // ImageAcrossClient and p = 6.
        FImageRect = vcl::Rect(FTextRect.Left, top, FTextRect.Left + m, bottom);
        FTextRect.Left = FImageRect.Right + gap;
    } else {
        const int left = across ? d.Left : FTextRect.Left, right = across ? d.Right : FTextRect.Right;
        FImageRect = vcl::Rect(left, FTextRect.Top, right, FTextRect.Top + m);
        FTextRect.Top = FImageRect.Bottom + gap;
    }
}

void FXToggleControl::RefreshColors() {
    if (GlobalThemeManager)
        GlobalThemeManager->LoadColorSet(FDrawColors);
    // Custom colours go over the theme's, so they load second; the accent is read only after both.
    // Without a theme manager the custom set is loaded as for a light theme.
    if ((Enabled() || FLook.CustomColorsWhenDisabled) && FCustomColors->GetEnabled())
        FDrawColors.LoadFrom(*FCustomColors, GlobalThemeManager && GlobalThemeManager->GetDarkTheme());
    const TColor accent = Enabled() ? FDrawColors.GetAccent() : DisabledColor;
    FIconAccentColors.LoadColors(accent, ShiftColorChannels(accent, 25), ShiftColorChannels(accent, -25));
    // Comes last so that the grey also replaces a custom foreground.
    if (!Enabled())
        FDrawColors.SetForeGround(DisabledColor);
}

void FXToggleControl::ApplyScale(float Scaling) {
    // Writes the fields directly, so no layout is requested while only some of them are scaled. A
    // spacing of 6 scaled by 1.25 is 7.5 and becomes 8.
    FTextSpacing = Round(FTextSpacing * double(Scaling));
    FImageScale *= Scaling;
    FIconScale *= Scaling;
    FXWindowsControl::ApplyScale(Scaling);
}

void FXToggleControl::PaintTextAndImage() {
    SetColor(FDrawColors.GetBackGround());
    PaintBackground(false);
    vcl::TCanvas& canvas = Buffer();

    // A clear brush keeps the text from filling its own background over the one just painted.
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
}

} // namespace Lumo
