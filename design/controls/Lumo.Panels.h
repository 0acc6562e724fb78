#pragma once
// Container panels on the platform's panel: FXPanelBase takes part in the theme and container
// protocols and passes the design system's own messages on to its children; FXPanel is a themed
// panel with a choice of background colour and an optional accent bar at its left edge.

#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Linker.h"
#include "design/core/Lumo.Types.h"
#include "platform/vcl/ExtCtrls.h"

#include <memory>

namespace Lumo {

class FXPanelBase : public vcl::TPanel, public IFXComponent, public IFXControl {
public:
    using vcl::TPanel::TPanel;
    const vcl::TClassInfo& ClassInfo() const override;

    // Invalidate.
    void Redraw() override;
    bool IsContainer() override { return true; }
    // Invalidate; with UpdateChildren, the themed child controls in child order.
    void UpdateTheme(bool UpdateChildren) override;
    vcl::TColor Background() override { return Color(); }

    // The platform's handling, then the design system's messages go on to every child.
    void WndProc(vcl::TMessage& Message) override;
};

class FXPanel : public FXPanelBase {
public:
    explicit FXPanel(vcl::TComponent* AOwner);
    ~FXPanel() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // FDrawColors' background or interior background, as BackgroundColor says.
    vcl::TColor Background() override;
    bool IsContainer() override { return true; }
    // Recolours, then the base's.
    void UpdateTheme(bool UpdateChildren) override;
    // The accent bar on the panel's canvas, when AccentLine is on.
    virtual void DrawAccentLine();

    FXCompleteColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXCompleteColorSets* Value) { FCustomColors->Assign(Value); }
    FXBackgroundColor BackgroundColor() const { return FBackground; }
    // Outside reading the panel stops following its parent's colour and takes the theme's.
    void SetBackgroundColor(FXBackgroundColor Value);
    bool AccentLine() const { return FAccentLine; }
    void SetAccentLine(bool Value);
    int AccentLineWidth() const { return FLineWidth; }
    void SetAccentLineWidth(int Value);
    const FXCompleteColorSet& DrawColors() const { return *FDrawColors; }

protected:
    void Paint() override;
    void Resize() override;

private:
    void Recolor();

    std::unique_ptr<FXCompleteColorSets> FCustomColors;
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    FXBackgroundColor FBackground = FXBackgroundColor::Background;
    bool FAccentLine = false;
    int FLineWidth = 8;
};

} // namespace Lumo
