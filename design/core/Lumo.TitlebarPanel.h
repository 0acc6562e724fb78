#pragma once
// FXTitleBarPanel: the themed title-bar panel that every themed form gets. It follows the theme (or
// its own colours), draws the platform's title bar (caption and caption buttons) only on a bar
// taller than one pixel, and passes the design system's messages on to its children.

#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Linker.h"
#include "platform/vcl/TitleBarPanel.h"

#include <memory>

namespace Lumo {

class FXTitleBarPanel : public vcl::TCustomTitleBarPanel, public IFXControl, public IFXComponent {
public:
    explicit FXTitleBarPanel(vcl::TComponent* AOwner);
    ~FXTitleBarPanel() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // IFXControl
    bool IsContainer() override { return true; }
    TColor Background() override { return FDrawColors->GetBackGround(); }
    void Redraw() override { Invalidate(); }
    // IFXComponent: colours, DrawRect, repaint; with UpdateChildren the themed children too.
    void UpdateTheme(bool UpdateChildren) override;

    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    const FXCompleteColorSet& DrawColors() const { return *FDrawColors; }
    // The panel's own rectangle as of the last theme update.
    vcl::TRect DrawRect;

    vcl::TNotifyEvent OnPaint;

    // The platform's handling, then the design system's messages go on to every child.
    void WndProc(vcl::TMessage& Message) override;

protected:
    void Paint() override;

private:
    void UpdateColors();

    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    std::unique_ptr<FXColorSets> FCustomColors;
};

} // namespace Lumo
