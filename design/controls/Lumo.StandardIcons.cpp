/*
 * Paints a status symbol on a filled disc and publishes the settings behind it. Each property
 * setter ignores an unchanged value and otherwise stores it and asks for a relayout and redraw.
 * Painting depends on state prepared earlier: RecalculateLayout supplies the two rectangles and
 * RefreshColors the colours. PaintContent fills the disc, sets up brush, pen and font, and then
 * calls DrawSymbol, which relies on that canvas state. While the proportional flag is on,
 * SetBounds turns each size change into a square.
 */
#include "design/controls/Lumo.StandardIcons.h"

#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.VarHelpers.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Font.h"
#include "platform/vcl/graphics/GdiPlus.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Lumo {

namespace {

// TColor keeps blue in the high byte and red in the low one, so WarningDisc is red FC, green E1,
// blue 00.
constexpr vcl::TColor CheckmarkDisc = 0x5FCB6C;
constexpr vcl::TColor ErrorDisc = 0xA499FF;
constexpr vcl::TColor InfoDisc = 0xD6C5B0;
constexpr vcl::TColor WarningDisc = 0x00E1FC;

int Trunc(double Value) {
    return static_cast<int>(std::trunc(Value));
}

// A solid five-pointed star (centre included) of size S, its top point at (X, Y).
void FillStar(vcl::TCanvas& Canvas, int X, int Y, int S, vcl::TColor Color) {
    // The offsets are measured from the top point. For S = 26, e is 21, f is 15 and g is 40, so
    // the star is 42 pixels wide and 40 high.
    const int e = Trunc(S * 0.809), f = Trunc(S * 0.588), g = Trunc(S * 3.078 / 2);
    const vcl::TGPPointF p0{float(X), float(Y)}, p1{float(X - e), float(Y + f)},
        p2{float(X - S / 2), float(Y + g)}, p3{float(X + S / 2), float(Y + g)},
        p4{float(X + e), float(Y + f)};
    vcl::TGPGraphics graphics(Canvas);
    // The outline joins every second point and so crosses itself around the centre. Winding fills
    // that inner pentagon; an alternating fill would leave it empty.
    graphics.FillPolygon(vcl::TGPSolidBrush(vcl::MakeGPColor(Color, 255)), {p0, p2, p4, p1, p3, p0},
                         vcl::FillMode::Winding);
}

} // namespace

FXStandardIcon::FXStandardIcon(vcl::TComponent* AOwner) : FXWindowsControl(AOwner) {
    FCustomColors = std::make_unique<FXColorSets>(this);
    FDrawColors = std::make_unique<FXColorSet>(this);
    SetWidth(60);
    SetHeight(60);
}

FXStandardIcon::~FXStandardIcon() = default;

const vcl::TClassInfo& FXStandardIcon::ClassInfo() const {
    using C = FXStandardIcon;
    using namespace vcl::props;
    static const vcl::TClassInfo info{
        "FXStandardIcon",
        &FXWindowsControl::ClassInfo(),
        {Object<C, FXColorSets>("CustomColors", "FXColorSets", &C::CustomColors, &C::SetCustomColors),
         Object<C, FXSideValues>("PaddingFill", "FXSideValues", &C::PaddingFill, &C::SetPaddingFill),
         // Always stored.
         Integer("PenWidth", &C::PenWidth, &C::SetPenWidth, std::nullopt),
         Boolean("Proportional", &C::Proportional, &C::SetProportional, true),
         Enum("SelectedIcon", "FXStandardIconType",
              {"None", "Checkmark", "Error", "Question", "Information", "Warning", "Star"}, &C::SelectedIcon,
              &C::SetSelectedIcon, std::nullopt),
         Boolean("UseAccentColor", &C::UseAccentColor, &C::SetUseAccentColor, false)}};
    return info;
}

void FXStandardIcon::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (FProportional) {
        // The width is tested first and wins when both change: from 60 by 60, a request for 80 by
        // 70 gives 80 by 80, while 60 by 40 gives 40 by 40.
        if (AWidth != Width())
            AHeight = AWidth;
        else if (AHeight != Height())
            AWidth = AHeight;
    }
    FXWindowsControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void FXStandardIcon::SetProportional(bool Value) {
    if (Value == FProportional)
        return;
    // Switching the flag on keeps the width and adapts the height: 80 by 60 becomes 80 by 80.
    if (Value && Height() != Width())
        SetHeight(Width());
    FProportional = Value;
    RecalculateLayout();
    RelayoutAndRedrawIfReady();
}

void FXStandardIcon::SetSelectedIcon(FXStandardIconType Value) {
    if (Value == FIcon)
        return;
    FIcon = Value;
    RelayoutAndRedrawIfReady();
}

void FXStandardIcon::SetUseAccentColor(bool Value) {
    if (Value == FUseAccentColor)
        return;
    FUseAccentColor = Value;
    RelayoutAndRedrawIfReady();
}

void FXStandardIcon::SetPenWidth(int Value) {
    if (Value == FPenWidth)
        return;
    FPenWidth = Value;
    RelayoutAndRedrawIfReady();
}

void FXStandardIcon::RecalculateLayout() {
    // The disc fills the client rectangle, but the symbol, pen and font scale with the content
    // rectangle.
    DrawRect = GetClientRectangle();
    MainRect = ContentRect();
}

void FXStandardIcon::RefreshColors() {
    // The theme colours go in first so that enabled custom colours can replace them. Without a
    // theme manager the previous colours stay as the base and the custom set is loaded as not
    // dark.
    if (GlobalThemeManager)
        FDrawColors->Assign(&GlobalThemeManager->SystemColor);
    if (FCustomColors->GetEnabled())
        FDrawColors->LoadFrom(*FCustomColors, GlobalThemeManager && GlobalThemeManager->GetDarkTheme());
}

vcl::TColor FXStandardIcon::DiscColor() const {
    if (FUseAccentColor)
        return FDrawColors->GetAccent();
    switch (FIcon) {
    case FXStandardIconType::Checkmark:
        return CheckmarkDisc;
    case FXStandardIconType::Error:
        return ErrorDisc;
    case FXStandardIconType::Question:
    case FXStandardIconType::Information:
        return InfoDisc;
    case FXStandardIconType::Warning:
    case FXStandardIconType::Star:
        return WarningDisc;
    // PaintContent returns before it asks for this colour, so clNone never reaches the disc brush.
    case FXStandardIconType::None:
        break;
    }
    return vcl::clNone;
}

void FXStandardIcon::PaintContent() {
    SetColor(FDrawColors->GetBackGround());
    PaintBackground(false);
    // With the accent colour on, None still paints a plain disc without a symbol.
    if (FIcon == FXStandardIconType::None && !FUseAccentColor)
        return;

    vcl::TCanvas& canvas = Buffer();
    const vcl::TGPSolidBrush disc(vcl::MakeGPColor(DiscColor(), 255));
    GDIEllipse(canvas, DrawRect, &disc, nullptr);

    const int W = MainRect.Width(), H = MainRect.Height();
    const vcl::TColor fore = FDrawColors->GetForeGround();
    canvas.Brush().SetStyle(vcl::bsClear);
    canvas.Pen().SetStyle(vcl::psSolid);
    canvas.Pen().SetColor(fore);
    // Integer arithmetic: a content width of 60 at 10 per cent gives a 6 pixel pen.
    canvas.Pen().SetWidth(W * FPenWidth / 100);
    canvas.Font().SetName("Calibri");
    canvas.Font().SetStyle(vcl::fsBold);
    canvas.Font().SetColor(fore);
    // Must be set before DrawSymbol, which centres characters by their measured size. The smaller
    // side counts: 60 gives size 33.
    canvas.Font().SetSize(Trunc(std::min(W, H) / 1.8));
    DrawSymbol(W, H);

    FXWindowsControl::PaintContent();
}

void FXStandardIcon::DrawSymbol(int W, int H) {
    vcl::TCanvas& canvas = Buffer();
    const auto at = [this](double X, double Y) {
        return vcl::TPoint{Trunc(MainRect.Left + X), Trunc(MainRect.Top + Y)};
    };
    const auto Line = [&canvas](vcl::TPoint From, vcl::TPoint To) {
        canvas.MoveTo(From.X, From.Y);
        canvas.LineTo(To.X, To.Y);
    };
    // Characters are placed from the control's top-left corner, not the content rectangle's.
    const auto character = [&](const std::string& Text) {
        canvas.TextOut(W / 2 - canvas.TextWidth(Text) / 2, H / 2 - canvas.TextHeight(Text) / 2, Text);
    };
    switch (FIcon) {
    case FXStandardIconType::Checkmark:
        // In a 60 by 60 content rectangle at the origin the tick runs through (12, 31), (24, 42)
        // and (44, 16).
        canvas.Polyline({at(W / 4.9, H / 1.9), at(W / 2.5, H / 1.4), at(W / 1.35, H / 3.6)});
        break;
    case FXStandardIconType::Error:
        Line(at(W / 3.0, H / 3.0), at(W - W / 3.0, H - H / 3.0));
        Line(at(W - W / 3.0, H / 3.0), at(W / 3.0, H - H / 3.0));
        break;
    case FXStandardIconType::Question:
        character("?");
        break;
    case FXStandardIconType::Information:
        character("i");
        break;
    case FXStandardIconType::Warning:
        character("!");
        break;
    case FXStandardIconType::Star:
        // The star takes its colour from the font, which PaintContent has set to the foreground.
        // For 60 by 60 the top point is (30, 8) and the size 26.
        FillStar(canvas, W / 2, static_cast<int>(std::nearbyint(H / 7.5)), Trunc(W / 2.25),
                 canvas.Font().Color());
        break;
    case FXStandardIconType::None:
        break;
    }
}

} // namespace Lumo
