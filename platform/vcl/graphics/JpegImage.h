#pragma once
// A JPEG picture on libjpeg-turbo, decoded once when loaded into an opaque 32-bit bitmap.

#include "platform/vcl/graphics/Graphic.h"

#include <memory>

namespace vcl {

class TJPEGImage : public TGraphic {
public:
    TJPEGImage();
    ~TJPEGImage() override;

    const char* ClassName() const override { return "TJPEGImage"; }
    int Width() const override;
    int Height() const override;
    bool Grayscale() const { return FGrayscale; }

    // Raises rtl::EInvalidGraphic "JPEG image is not valid: <reason>" for damaged data.
    void LoadFromMemory(const uint8_t* data, size_t size) override;
    void Assign(const TGraphic& source) override;
    // 24 bit, or 32 bit (opaque, alpha ignored) when the destination already is 32 bit.
    void AssignTo(TBitmap& dest) const override;
    std::unique_ptr<TGraphic> Clone() const override;
    cairo_surface_t* CreateSurface() const override;

private:
    std::unique_ptr<TBitmap> FBitmap; // pf32bit, alpha 255
    bool FGrayscale = false;
};

} // namespace vcl
