/*
 * Draws a single icon as a square inside the control and publishes its settings through a property
 * table. A setter stores a changed value and asks for a redraw, or for a new layout as well when
 * the icon's square depends on that value. RecalculateLayout turns client area, scale and the two
 * layouts into FIconRect, and RefreshColors fills FDrawColors. PaintContent reads both, so they
 * have to be current before it runs.
 */
#include "design/controls/Lumo.IconView.h"

#include "design/core/Lumo.ThemeManager.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

#include <algorithm>
#include <cmath>

namespace Lumo {

namespace {

const std::vector<std::string> LayoutNames{"Beginning", "Center", "Ending"};
const std::vector<std::string> FocusFlagNames{"CatchTab", "CatchLeft", "CatchUp", "CatchRight", "CatchDown"};

// How far an item of Size moves inside Space for a layout.
int LayoutOffset(TLayout Layout, int Space, int Size) {
    // With Space 100 and Size 40, Center gives 30 and Ending 60. A Size above Space gives a
    // negative offset: 60 and 90 centre at -15, so the icon sticks out equally on both sides.
    switch (Layout) {
    case TLayout::Center:
        return (Space - Size) / 2;
    case TLayout::Ending:
        return Space - Size;
    default:
        return 0;
    }
}

} // namespace

FXCustomIconView::FXCustomIconView(vcl::TComponent* AOwner)
    : FXWindowsControl(AOwner), FDrawColors(std::make_unique<FXCompleteColorSet>(this)),
      FCustomColors(std::make_unique<FXColorSets>(this)), FImage(std::make_unique<FXIconSelect>(this)) {
    FImage->SetEnabled(true);
    // The icon choice can also be edited in place through Image(), past SetImage, so its own
    // change event has to trigger the update.
    FImage->OnChange = [this](vcl::TObject*) { RelayoutAndRedrawIfReady(); };
    SetHeight(60);
    SetWidth(60);
}

FXCustomIconView::~FXCustomIconView() = default;

const vcl::TClassInfo& FXCustomIconView::ClassInfo() const {
    using C = FXCustomIconView;
    using namespace vcl::props;
    // Built once, on the first call. The defaults given here equal the initial field values in the
    // header, so change both together.
    static const vcl::TClassInfo info{
        "FXCustomIconView",
        &FXWindowsControl::ClassInfo(),
        {Object<C, FXColorSets>("CustomColors", "FXColorSets", &C::CustomColors, &C::SetCustomColors),
         Set("FocusFlags", "FXFocusFlags", FocusFlagNames, &FXWindowsControl::FocusFlags,
             &FXWindowsControl::SetFocusFlags, FXFocusFlags{}),
         Object<C, FXIconSelect>("Image", "FXIconSelect", &C::Image, &C::SetImage),
         Enum("LayoutHorizontal", "TLayout", LayoutNames, &C::LayoutHorizontal, &C::SetLayoutHorizontal,
              TLayout::Center),
         Enum("LayoutVertical", "TLayout", LayoutNames, &C::LayoutVertical, &C::SetLayoutVertical,
              TLayout::Center),
         Float("Scale", &C::Scale, &C::SetScale),
         Boolean("UseAccentAsForeground", &C::UseAccentAsForeground, &C::SetUseAccentAsForeground, false)}};
    return info;
}

const vcl::TClassInfo& FXIconView::ClassInfo() const {
    // Adds no properties; it gives the class its own name and links it to the base table.
    static const vcl::TClassInfo info{"FXIconView", &FXCustomIconView::ClassInfo(), {}};
    return info;
}

// ---- properties ----

void FXCustomIconView::SetUseAccentAsForeground(bool Value) {
    if (Value == FUseAccentAsForeground)
        return;
    FUseAccentAsForeground = Value;
    RedrawIfReady();
}

void FXCustomIconView::SetImage(FXIconSelect* Value) {
    if (Value == FImage.get())
        return;
    // The object passed in is not kept. Null switches the control's own icon choice off rather
    // than removing it, so FImage stays valid for painting.
    if (Value)
        FImage->Assign(Value);
    else
        FImage->SetEnabled(false);
    RedrawIfReady();
}

void FXCustomIconView::SetScale(double Value) {
    if (Value == FScale)
        return;
    FScale = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomIconView::SetLayoutHorizontal(TLayout Value) {
    if (Value == FHorizLayout)
        return;
    FHorizLayout = Value;
    RelayoutAndRedrawIfReady();
}

void FXCustomIconView::SetLayoutVertical(TLayout Value) {
    if (Value == FVertLayout)
        return;
    FVertLayout = Value;
    RelayoutAndRedrawIfReady();
}

// ---- layout, colours, painting ----

void FXCustomIconView::RecalculateLayout() {
    FDrawRect = ClientRect();
    // A 100 by 60 area at scale 0.5 gives 50 and 30, so the side is 30 and centring moves the
    // square by 35 and 15. A negative scale ends as side 0, not as an inverted rectangle.
    const int width = int(std::nearbyint(FDrawRect.Width() * FScale));
    const int height = int(std::nearbyint(FDrawRect.Height() * FScale));
    const int side = std::max(std::min(width, height), 0);
    FIconRect = vcl::Bounds(FDrawRect.Left, FDrawRect.Top, side, side);
    FIconRect.Offset(LayoutOffset(FHorizLayout, FDrawRect.Width(), side),
                     LayoutOffset(FVertLayout, FDrawRect.Height(), side));
}

void FXCustomIconView::RefreshColors() {
    // The order matters: theme colours are the base, enabled custom colours go over them, and the
    // disabled grey comes last so that neither replaces it. Without a theme manager the set keeps
    // its previous base, and custom colours load as for a light theme.
    if (GlobalThemeManager)
        GlobalThemeManager->LoadColorSet(*FDrawColors);
    // Custom colours stay when the control is disabled: only the foreground turns grey.
    if (FCustomColors->GetEnabled())
        FDrawColors->LoadFrom(*FCustomColors, GlobalThemeManager && GlobalThemeManager->GetDarkTheme());
    if (!Enabled())
        FDrawColors->SetForeGround(0x808080);
}

void FXCustomIconView::PaintContent() {
    SetColor(Background());
    PaintBackground(false);
    vcl::TCanvas& canvas = Buffer();
    // A clear brush keeps text drawn on the canvas from filling the box behind it; the icon's
    // colour is passed on through the canvas font.
    canvas.Brush().SetStyle(vcl::bsClear);
    canvas.Font().SetColor(FUseAccentAsForeground ? FDrawColors->GetAccent() : FDrawColors->GetForeGround());
    FImage->DrawIcon(canvas, FIconRect);
    FXWindowsControl::PaintContent();
}

void FXCustomIconView::ApplyScale(float Scaling) {
    RecalculateLayout();
    FXWindowsControl::ApplyScale(Scaling);
}

} // namespace Lumo
