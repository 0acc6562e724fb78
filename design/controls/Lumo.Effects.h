#pragma once
// Controls that post-process the picture composed beneath them. FXMaskEffect lets the controls
// below it show through only where its one-bit mask is set (white) and shows the parent's own
// picture elsewhere.

#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Controls.h"
#include "platform/vcl/graphics/Bitmap.h"

#include <memory>

namespace Lumo {

class FXEffect : public FXWindowsControl {
public:
    explicit FXEffect(vcl::TComponent* AOwner);
    ~FXEffect() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // Post-processes the composed background; nothing here.
    virtual void ApplyEffect(vcl::TBitmap& Bitmap) {}

    vcl::TColor Background() override { return FDrawColors->GetBackGround(); }
    void ComposeBackground(vcl::TBitmap& ABitmap, bool Solid) override;

    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }

protected:
    void PaintContent() override;
    void RefreshColors() override;
    void InteractionChanged() override {}
    void RecalculateLayout() override {}

    // The picture a design-system parent presents.
    static vcl::TBitmap& ParentPicture(FXWindowsControl& Parent);

private:
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    std::unique_ptr<FXColorSets> FCustomColors;
};

class FXMaskEffect : public FXEffect {
public:
    explicit FXMaskEffect(vcl::TComponent* AOwner);
    ~FXMaskEffect() override;
    const vcl::TClassInfo& ClassInfo() const override;

    void ApplyEffect(vcl::TBitmap& Bitmap) override;

    // One bit per pixel; set bits let the picture below show.
    vcl::TBitmap* Mask() const { return FMask.get(); }
    // Copies the given bitmap (as one bit per pixel; nullptr empties the mask) and rebuilds the
    // translated mask.
    void SetMask(vcl::TBitmap* Value);
    // The mask stretched to the client size; empty while the mask is.
    const vcl::TBitmap& TranslatedMask() const { return *FTranslatedMask; }

protected:
    void Resize() override;

private:
    void RebuildTranslatedMask();

    std::unique_ptr<vcl::TBitmap> FMask;
    std::unique_ptr<vcl::TBitmap> FTranslatedMask;
};

} // namespace Lumo
