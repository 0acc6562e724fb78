#pragma once
// A control that shows one icon choice (picture, bitmap or icon-font glyph) as a square scaled to
// the control and aligned inside it.

#include "design/core/Lumo.Classes.h"
#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Controls.h"

#include <memory>

namespace Lumo {

class FXCustomIconView : public FXWindowsControl {
public:
    explicit FXCustomIconView(vcl::TComponent* AOwner);
    ~FXCustomIconView() override;
    const vcl::TClassInfo& ClassInfo() const override;

    vcl::TColor Background() override { return FDrawColors->GetBackGround(); }

    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    // Copies the given colours into the control's own set.
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    bool UseAccentAsForeground() const { return FUseAccentAsForeground; }
    void SetUseAccentAsForeground(bool Value);
    // The control keeps its own icon choice; assigning copies the given one into it.
    FXIconSelect* Image() const { return FImage.get(); }
    void SetImage(FXIconSelect* Value);
    // The icon's side as a share of the control's smaller side.
    double Scale() const { return FScale; }
    void SetScale(double Value);
    TLayout LayoutHorizontal() const { return FHorizLayout; }
    void SetLayoutHorizontal(TLayout Value);
    TLayout LayoutVertical() const { return FVertLayout; }
    void SetLayoutVertical(TLayout Value);

    // Where the icon is drawn, in client coordinates of the buffer.
    vcl::TRect IconRect() const { return FIconRect; }

protected:
    void PaintContent() override;
    void RecalculateLayout() override;
    void RefreshColors() override;
    void ApplyScale(float Scaling) override;

private:
    vcl::TRect FDrawRect;
    vcl::TRect FIconRect;
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    std::unique_ptr<FXColorSets> FCustomColors;
    bool FUseAccentAsForeground = false;
    double FScale = 1.0;
    std::unique_ptr<FXIconSelect> FImage;
    TLayout FVertLayout = TLayout::Center;
    TLayout FHorizLayout = TLayout::Center;
};

class FXIconView : public FXCustomIconView {
public:
    using FXCustomIconView::FXCustomIconView;
    const vcl::TClassInfo& ClassInfo() const override;
};

} // namespace Lumo
