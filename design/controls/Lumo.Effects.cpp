#include "design/controls/Lumo.Effects.h"

#include "design/core/Lumo.ThemeManager.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

#include <cstring>

namespace Lumo {

// ---- FXEffect ----

FXEffect::FXEffect(vcl::TComponent* AOwner)
    : FXWindowsControl(AOwner), FDrawColors(std::make_unique<FXCompleteColorSet>(this)),
      FCustomColors(std::make_unique<FXColorSets>(this)) {
    SetHitTest(false);
    SetTabStop(false);
    FAutoFocusLine = false;
    SetHeight(40);
    SetWidth(200);
}

FXEffect::~FXEffect() = default;

const vcl::TClassInfo& FXEffect::ClassInfo() const {
    using C = FXEffect;
    using namespace vcl::props;
    static const vcl::TClassInfo info{
        "FXEffect",
        &FXWindowsControl::ClassInfo(),
        {Object<C, FXColorSets>("CustomColors", "FXColorSets", &C::CustomColors, &C::SetCustomColors),
         Boolean("HitTest", &FXWindowsControl::HitTest, &FXWindowsControl::SetHitTest, std::nullopt),
         Boolean("TabStop", &vcl::TWinControl::TabStop, &vcl::TWinControl::SetTabStop, false)}};
    return info;
}

vcl::TBitmap& FXEffect::ParentPicture(FXWindowsControl& Parent) {
    // Reached through this class: the presented buffer is shared with descendants only.
    return (Parent.*(&FXEffect::PresentedBuffer))();
}

void FXEffect::ComposeBackground(vcl::TBitmap& ABitmap, bool Solid) {
    FXWindowsControl::ComposeBackground(ABitmap, Solid);
    if (Enabled() && !IsReading())
        ApplyEffect(ABitmap);
}

void FXEffect::PaintContent() {
    SetColor(Background());
    PaintBackground(false);
    FXWindowsControl::PaintContent();
}

void FXEffect::RefreshColors() {
    if (GlobalThemeManager)
        GlobalThemeManager->LoadColorSet(*FDrawColors);
    const bool dark = GlobalThemeManager && GlobalThemeManager->GetDarkTheme();
    // Custom colours stay when the control is disabled: only the foreground turns grey.
    if (FCustomColors->GetEnabled())
        FDrawColors->LoadFrom(*FCustomColors, dark);
    else if (GlobalThemeManager)
        FDrawColors->LoadFrom(GlobalThemeManager->SystemColorSet, dark);
    if (!Enabled())
        FDrawColors->SetForeGround(0x808080);
}

// ---- FXMaskEffect ----

FXMaskEffect::FXMaskEffect(vcl::TComponent* AOwner)
    : FXEffect(AOwner), FMask(std::make_unique<vcl::TBitmap>(0, 0, vcl::pf1bit)),
      FTranslatedMask(std::make_unique<vcl::TBitmap>(0, 0, vcl::pf1bit)) {}

FXMaskEffect::~FXMaskEffect() = default;

const vcl::TClassInfo& FXMaskEffect::ClassInfo() const {
    // The bitmap is not a framework object: listed for its name and type, set through SetMask.
    static const vcl::TClassInfo info{
        "FXMaskEffect", &FXEffect::ClassInfo(), {vcl::props::Listed("Mask", "TBitmap")}};
    return info;
}

void FXMaskEffect::SetMask(vcl::TBitmap* Value) {
    if (Value == FMask.get())
        return;
    if (Value) {
        FMask->Assign(*Value);
        if (FMask->PixelFormat() != vcl::pf1bit)
            FMask->SetPixelFormat(vcl::pf1bit);
    } else {
        FMask->SetSize(0, 0);
    }
    RebuildTranslatedMask();
    RedrawIfReady();
}

void FXMaskEffect::RebuildTranslatedMask() {
    // An empty mask stays empty when translated, so that it leaves the picture below unchanged.
    if (FMask->Empty()) {
        FTranslatedMask->SetSize(0, 0);
        return;
    }
    const vcl::TRect client = ClientRect();
    FTranslatedMask->SetSize(client.Width(), client.Height());
    FTranslatedMask->Canvas().StretchDraw(vcl::Rect(0, 0, client.Width(), client.Height()), *FMask);
}

void FXMaskEffect::Resize() {
    FXEffect::Resize();
    const vcl::TRect client = ClientRect();
    if (client.Width() != FTranslatedMask->Width() || client.Height() != FTranslatedMask->Height())
        RebuildTranslatedMask();
}

void FXMaskEffect::ApplyEffect(vcl::TBitmap& Bitmap) {
    // A size given while the form was read did not resize the mask.
    const vcl::TRect client = ClientRect();
    if (!FMask->Empty() &&
        (client.Width() != FTranslatedMask->Width() || client.Height() != FTranslatedMask->Height()))
        RebuildTranslatedMask();
    if (FTranslatedMask->Empty())
        return;
    const int width = Bitmap.Width(), height = Bitmap.Height();
    vcl::TBitmap copy(width, height, vcl::pf32bit);
    copy.Canvas().CopyRect(vcl::Rect(0, 0, width, height), Bitmap.Canvas(), vcl::Rect(0, 0, width, height));

    // The parent alone.
    vcl::TCanvas& canvas = Bitmap.Canvas();
    if (auto* fxParent = dynamic_cast<FXWindowsControl*>(Parent())) {
        canvas.CopyRect(vcl::Rect(0, 0, width, height), ParentPicture(*fxParent).Canvas(), BoundsRect());
    } else {
        auto* themed = dynamic_cast<IFXControl*>(Parent());
        canvas.Brush().SetStyle(vcl::bsSolid);
        canvas.Brush().SetColor(themed ? themed->Background() : Background());
        canvas.FillRect(vcl::Rect(0, 0, width, height));
    }

    // Opaque where the mask is set, nothing elsewhere. The pixels are premultiplied, so a clear
    // pixel has no colour either: it must not add to the parent's picture below.
    const vcl::TBitmap& mask = *FTranslatedMask;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = copy.ScanLine(y);
        const uint8_t* bits = y < mask.Height() ? mask.ScanLine(y) : nullptr;
        for (int x = 0; x < width; ++x) {
            const bool set = bits && x < mask.Width() && (bits[x / 8] & (0x80 >> (x % 8)));
            if (set)
                row[x * 4 + 3] = 255;
            else
                std::memset(row + x * 4, 0, 4);
        }
    }
    copy.Modified();
    vcl::BLENDFUNCTION blend;
    blend.BlendOp = vcl::AC_SRC_OVER;
    blend.SourceConstantAlpha = 255;
    blend.AlphaFormat = vcl::AC_SRC_ALPHA;
    vcl::AlphaBlend(canvas, 0, 0, width, height, copy.Canvas(), 0, 0, width, height, blend);
}

} // namespace Lumo
