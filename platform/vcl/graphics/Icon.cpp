#include "platform/vcl/graphics/Icon.h"

#include "platform/vcl/graphics/PngImage.h"

namespace vcl {

TIcon::TIcon() {
    FImage.SetPixelFormat(pf32bit);
    FImage.SetAlphaFormat(afDefined);
}

TIcon::~TIcon() = default;

void TIcon::TakeBitmap(const TBitmap& source) {
    TBitmap copy;
    copy.Assign(source);
    const bool opaque = copy.PixelFormat() != pf32bit || copy.AlphaFormat() == afIgnored;
    copy.SetPixelFormat(pf32bit);
    if (opaque) {
        for (int y = 0; y < copy.Height(); ++y) {
            uint8_t* row = copy.ScanLine(y);
            for (int x = 0; x < copy.Width(); ++x)
                row[4 * x + 3] = 255;
        }
    }
    copy.SetAlphaFormat(afDefined);
    FImage.Swap(copy);
}

void TIcon::Assign(const TGraphic& source) {
    if (&source == this)
        return;
    if (const auto* icon = dynamic_cast<const TIcon*>(&source)) {
        FImage.Assign(icon->FImage);
        FTransparent = icon->FTransparent;
    } else if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
        TakeBitmap(*bitmap);
    } else {
        TBitmap converted;
        converted.SetPixelFormat(pf32bit);
        source.AssignTo(converted);
        TakeBitmap(converted);
    }
    Changed();
}

void TIcon::AssignTo(TBitmap& dest) const {
    dest.Assign(FImage);
}

std::unique_ptr<TGraphic> TIcon::Clone() const {
    auto copy = std::make_unique<TIcon>();
    copy->Assign(*this);
    return copy;
}

void TIcon::LoadFromMemory(const uint8_t* data, size_t size) {
    TPngImage png;
    png.LoadFromMemory(data, size);
    TBitmap converted;
    converted.SetPixelFormat(pf32bit);
    png.AssignTo(converted);
    TakeBitmap(converted);
    Changed();
}

cairo_surface_t* TIcon::CreateSurface() const {
    return FImage.CreateSurface();
}

} // namespace vcl
