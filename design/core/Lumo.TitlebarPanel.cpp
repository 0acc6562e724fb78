/*
 * Keeps a title-bar panel's palette in step with the global theme and spreads theme updates and
 * messages to its children. The constructor and UpdateTheme both rebuild the palette through
 * UpdateColors, and Background answers from the result. Painting depends on the parent form's
 * title bar as well as on the panel's own height.
 */
#include "design/core/Lumo.TitlebarPanel.h"

#include "design/core/Lumo.Controls.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"

namespace Lumo {

namespace {

// The foreground of a disabled panel.
constexpr TColor DisabledForeground = 0x808080;

} // namespace

FXTitleBarPanel::FXTitleBarPanel(vcl::TComponent* AOwner)
    : vcl::TCustomTitleBarPanel(AOwner), FDrawColors(std::make_unique<FXCompleteColorSet>(this)),
      FCustomColors(std::make_unique<FXColorSets>(this)) {
    DrawRect = ClientRect();
    UpdateColors();
}

FXTitleBarPanel::~FXTitleBarPanel() {
    Destroying();
}

const vcl::TClassInfo& FXTitleBarPanel::ClassInfo() const {
    using C = FXTitleBarPanel;
    static const vcl::TClassInfo info{
        "FXTitleBarPanel",
        &vcl::TCustomTitleBarPanel::ClassInfo(),
        {vcl::props::Object<C, FXColorSets>("CustomColors", "FXColorSets", &C::CustomColors,
                                            &C::SetCustomColors)}};
    return info;
}

void FXTitleBarPanel::UpdateColors() {
    // The system palette goes in first and is then overridden. A disabled panel gets the grey
    // foreground and ignores its custom colours; without a theme manager, custom colours load
    // their light variant.
    if (GlobalThemeManager)
        FDrawColors->Assign(&GlobalThemeManager->SystemColor);
    if (!Enabled())
        FDrawColors->SetForeGround(DisabledForeground);
    else if (FCustomColors->GetEnabled())
        FDrawColors->LoadFrom(*FCustomColors, GlobalThemeManager && GlobalThemeManager->GetDarkTheme());
}

void FXTitleBarPanel::UpdateTheme(bool UpdateChildren) {
    UpdateColors();
    DrawRect = vcl::Rect(0, 0, Width(), Height());
    Invalidate();
    if (!UpdateChildren)
        return;
    // A copy: a child may change the list while it re-themes.
    const vcl::TControlList children = ControlList();
    // The cast leaves out children that are not themed; themed ones pass the update on with the
    // same flag.
    for (vcl::TControl* child : children)
        if (auto* themed = dynamic_cast<IFXComponent*>(child))
            themed->UpdateTheme(UpdateChildren);
}

void FXTitleBarPanel::Paint() {
    // A popup's one-pixel title bar is never drawn.
    auto* form = dynamic_cast<vcl::TCustomForm*>(Parent());
    // Leaving here skips OnPaint as well, also when the parent is not a form.
    if (!form || Height() <= 1 || form->CustomTitleBar().Height <= 1)
        return;
    vcl::TCustomTitleBarPanel::Paint();
    if (OnPaint)
        OnPaint(this);
}

void FXTitleBarPanel::WndProc(vcl::TMessage& Message) {
    vcl::TCustomTitleBarPanel::WndProc(Message);
    if (Message.Msg >= FXMessageFirst && Message.Msg <= FXMessageLast)
        Broadcast(Message);
}

} // namespace Lumo
