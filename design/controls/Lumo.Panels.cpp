/*
 * Themed container panels: the base invalidates, hands a theme change down to its children and
 * relays the design system's messages, while the derived panel adds colours and an accent bar.
 * Colour flows one way: Recolor fills FDrawColors from the custom sets or the theme manager, then
 * pushes the results into the font and the panel colour. Painting reads FDrawColors directly, so a
 * change of theme or background choice has to go through Recolor before it shows.
 */
#include "design/controls/Lumo.Panels.h"

#include "design/core/Lumo.Controls.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Font.h"

namespace Lumo {

namespace {

// False when no theme manager exists, so callers get the light variant.
bool DarkTheme() {
    return GlobalThemeManager && GlobalThemeManager->GetDarkTheme();
}

} // namespace

// ---- FXPanelBase ----

const vcl::TClassInfo& FXPanelBase::ClassInfo() const {
    static const vcl::TClassInfo info{"FXPanelBase", &vcl::TPanel::ClassInfo(), {}};
    return info;
}

void FXPanelBase::Redraw() {
    Invalidate();
}

void FXPanelBase::UpdateTheme(bool UpdateChildren) {
    Invalidate();
    if (!UpdateChildren || !IsContainer())
        return;
    // A copy: a child may change the list while it re-themes.
    const vcl::TControlList children = ControlList();
    // Children without the IFXComponent interface are skipped. A themed container continues the
    // walk through its own UpdateTheme, so the whole tree is reached by recursion.
    for (vcl::TControl* child : children)
        if (auto* themed = dynamic_cast<IFXComponent*>(child))
            themed->UpdateTheme(UpdateChildren);
}

void FXPanelBase::WndProc(vcl::TMessage& Message) {
    vcl::TPanel::WndProc(Message);
    if (Message.Msg >= FXMessageFirst && Message.Msg <= FXMessageLast)
        Broadcast(Message);
}

// ---- FXPanel ----

FXPanel::FXPanel(vcl::TComponent* AOwner) : FXPanelBase(AOwner) {
    SetFullRepaint(false);
    SetParentBackground(false);
    SetParentColor(true);
    SetShowCaption(false);
    if (GlobalThemeManager)
        Font().SetName(GlobalThemeManager->GetFormFont());
    // Both colour objects must exist before Recolor at the end, which dereferences them.
    FCustomColors = std::make_unique<FXCompleteColorSets>(this);
    FDrawColors = std::make_unique<FXCompleteColorSet>(this);
    if (GlobalThemeManager)
        FDrawColors->LoadFrom(GlobalThemeManager->SystemColorSet, DarkTheme());
    SetBevelKind(vcl::bkNone);
    SetBevelOuter(vcl::bvNone);
    Recolor();
}

// Runs while FDrawColors and FCustomColors still exist; the members are released after this body.
FXPanel::~FXPanel() {
    Destroying();
}

const vcl::TClassInfo& FXPanel::ClassInfo() const {
    using C = FXPanel;
    using namespace vcl::props;
    static const vcl::TClassInfo info{
        "FXPanel",
        &FXPanelBase::ClassInfo(),
        {Boolean("AccentLine", &C::AccentLine, &C::SetAccentLine, false),
         // Always stored.
         Integer("AccentLineWidth", &C::AccentLineWidth, &C::SetAccentLineWidth, std::nullopt),
         Enum("BackgroundColor", "FXBackgroundColor", {"Background", "Content"}, &C::BackgroundColor,
              &C::SetBackgroundColor, FXBackgroundColor::Background),
         Object<C, FXCompleteColorSets>("CustomColors", "FXCompleteColorSets", &C::CustomColors,
                                        &C::SetCustomColors),
         Boolean("ParentColor", &vcl::TControl::ParentColor, &vcl::TControl::SetParentColor, true),
         Boolean("ShowCaption", &vcl::TPanel::ShowCaption, &vcl::TPanel::SetShowCaption, false)}};
    return info;
}

vcl::TColor FXPanel::Background() {
    return FBackground == FXBackgroundColor::Content ? FDrawColors->GetBackGroundInterior()
                                                     : FDrawColors->GetBackGround();
}

// Enabled custom colours win over the theme. With neither custom colours nor a theme manager,
// FDrawColors keeps what it holds and is applied again.
void FXPanel::Recolor() {
    if (FCustomColors->GetEnabled())
        FDrawColors->LoadFrom(*FCustomColors, DarkTheme());
    else if (GlobalThemeManager)
        FDrawColors->Assign(&GlobalThemeManager->SystemColor);
    Font().SetColor(FDrawColors->GetForeGround());
    SetColor(Background());
}

// The colours are renewed first, so that the repaint and the children already find the new ones.
void FXPanel::UpdateTheme(bool UpdateChildren) {
    Recolor();
    FXPanelBase::UpdateTheme(UpdateChildren);
}

void FXPanel::SetBackgroundColor(FXBackgroundColor Value) {
    if (Value == FBackground)
        return;
    FBackground = Value;
    Invalidate();
    // ParentColor is a stored property of its own: clearing it while reading would overrule the
    // value being loaded.
    if (!IsReading()) {
        SetParentColor(false);
        Recolor();
    }
}

void FXPanel::SetAccentLine(bool Value) {
    FAccentLine = Value;
    if (!IsReading()) {
        Repaint();
        DrawAccentLine();
    }
}

void FXPanel::SetAccentLineWidth(int Value) {
    FLineWidth = Value;
    if (!IsReading())
        Repaint();
}

void FXPanel::DrawAccentLine() {
    if (!FAccentLine)
        return;
    vcl::TCanvas& canvas = Canvas();
    canvas.Brush().SetStyle(vcl::bsSolid);
    canvas.Brush().SetColor(FDrawColors->GetAccent());
    // No outline, so the bar is the filled shape alone. With a line width of 8 and a height of 100
    // it spans x 10 to 18 and y 10 to 90.
    canvas.Pen().SetStyle(vcl::psClear);
    canvas.RoundRect(10, 10, 10 + FLineWidth, Height() - 10, 8, 8);
}

void FXPanel::Paint() {
    FXPanelBase::Paint();
    DrawAccentLine();
}

void FXPanel::Resize() {
    FXPanelBase::Resize();
    // Without full repaint a resize need not redraw the old area, yet the bar's length follows the
    // height, so it is drawn again here.
    if (FAccentLine && !FullRepaint())
        DrawAccentLine();
}

} // namespace Lumo
