#pragma once
// FXFillForm: a borderless page placed inside another form that covers its client area, below its
// custom title bar or including it. The page's controls go into Container, a panel that keeps
// Margin pixels from every edge; derived pages build them in BuildControls.

#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Linker.h"
#include "design/core/Lumo.Types.h"
#include "platform/vcl/Forms.h"

#include <memory>

namespace Lumo {

class FXPanel;

class FXFillForm : public vcl::TForm, public IFXControl, public IFXComponent {
public:
    // A page with designed values (read by the derived constructor): closing hides it.
    explicit FXFillForm(vcl::TComponent* AOwner);
    // A page without designed values: closing frees it. Dummy only tells the two apart.
    FXFillForm(vcl::TComponent* AOwner, int Dummy);
    ~FXFillForm() override;
    const vcl::TClassInfo& ClassInfo() const override;
    // The owner, when it is a form, becomes the parent form; then InitForm, then the create event.
    void AfterConstruction() override;

    // Margin, borderless look, placement over the parent, the container (when the page has no
    // controls yet), BuildControls and the theme.
    void InitForm();
    void SetBoundsRect(const vcl::TRect& Rect);

    // IFXComponent
    void UpdateTheme(bool UpdateChildren) override;
    // IFXControl
    bool IsContainer() override { return true; }
    vcl::TColor Background() override { return Color(); }
    void Redraw() override { Invalidate(); }

    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    const FXColorSet& DrawColors() const { return *FDrawColors; }
    vcl::TCustomForm* ParentForm() const { return FParentForm; }
    void SetParentForm(vcl::TCustomForm* Value);
    FXFormFill FillMode() const { return FFillMode; }
    void SetFillMode(FXFormFill Value);
    FXFormCloseAction CloseAction() const { return FCloseAction; }
    void SetCloseAction(FXFormCloseAction Value) { FCloseAction = Value; }
    // The parent's custom title-bar height at the last relocation.
    int TitlebarHeight() const { return FTitlebarHeight; }
    FXPanel* Container() const { return FContainer; }
    int Margin() const { return FMargin; }

    FXThemeChange OnThemeChange;

protected:
    // Fills the page; empty here.
    virtual void BuildControls() {}
    // Takes the parent's client area (below its title bar in TitleBar mode).
    void Relocate();
    void ApplyContainerMargins();

    void DoClose(vcl::TCloseAction& Action) override;
    // Dragging the page drags its parent window.
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;

    int FMargin = 20;
    FXPanel* FContainer = nullptr;

private:
    std::unique_ptr<FXColorSets> FCustomColors;
    std::unique_ptr<FXColorSet> FDrawColors;
    vcl::TCustomForm* FParentForm = nullptr;
    FXFormFill FFillMode = FXFormFill::TitleBar;
    FXFormCloseAction FCloseAction = FXFormCloseAction::Hide;
    int FTitlebarHeight = 0;
};

} // namespace Lumo
