#pragma once
// A status symbol in a coloured disc, drawn with the canvas alone: tick, error cross, question
// sign, information sign, warning sign or star. Proportional keeps the control square.

#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Controls.h"
#include "design/core/Lumo.Types.h"

#include <memory>

namespace Lumo {

class FXStandardIcon : public FXWindowsControl {
public:
    explicit FXStandardIcon(vcl::TComponent* AOwner);
    ~FXStandardIcon() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // With Proportional a new width gives the height too, else a new height gives the width.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    vcl::TColor Background() override { return FDrawColors->GetBackGround(); }

    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    bool Proportional() const { return FProportional; }
    void SetProportional(bool Value);
    FXStandardIconType SelectedIcon() const { return FIcon; }
    void SetSelectedIcon(FXStandardIconType Value);
    bool UseAccentColor() const { return FUseAccentColor; }
    void SetUseAccentColor(bool Value);
    // Per cent of the content width.
    int PenWidth() const { return FPenWidth; }
    void SetPenWidth(int Value);

protected:
    void PaintContent() override;
    void RecalculateLayout() override;
    void RefreshColors() override;
    void InteractionChanged() override {}

private:
    // The disc colour of the selected icon (the accent with UseAccentColor).
    vcl::TColor DiscColor() const;
    void DrawSymbol(int W, int H);

    vcl::TRect DrawRect;
    vcl::TRect MainRect;
    FXStandardIconType FIcon = FXStandardIconType::Checkmark;
    int FPenWidth = 10;
    std::unique_ptr<FXColorSet> FDrawColors;
    std::unique_ptr<FXColorSets> FCustomColors;
    bool FProportional = true;
    bool FUseAccentColor = false;
};

} // namespace Lumo
