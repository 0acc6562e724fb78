#pragma once
// An icon: a 32-bit picture with straight alpha. Icons are loaded from PNG data or taken from
// another picture; the shell's file icons (platform/vcl/ShellIcon.h) arrive this way.

#include "platform/vcl/graphics/Bitmap.h"

namespace vcl {

class TIcon : public TGraphic {
public:
    TIcon();
    ~TIcon() override;
    TIcon(const TIcon&) = delete;
    TIcon& operator=(const TIcon&) = delete;

    const char* ClassName() const override { return "TIcon"; }
    int Width() const override { return FImage.Width(); }
    int Height() const override { return FImage.Height(); }
    bool SupportsPartialTransparency() const override { return true; }

    // The pixels: pf32bit, afDefined.
    const TBitmap& Image() const { return FImage; }

    // Takes icons and bitmaps (24-bit bitmaps and 32-bit ones without alpha become opaque);
    // other pictures through their conversion to a bitmap.
    void Assign(const TGraphic& source) override;
    void AssignTo(TBitmap& dest) const override;
    std::unique_ptr<TGraphic> Clone() const override;
    // PNG data, or an icon file whose first image is PNG data or a 32-bit bitmap; anything else
    // raises rtl::EInvalidGraphic.
    void LoadFromMemory(const uint8_t* data, size_t size) override;
    // An icon file (".ico") holding the pixels as one 32-bit image, as every desktop reads it. Raises
    // rtl::EInvalidGraphic for an empty icon, rtl::EFCreateError or rtl::EWriteError when the file cannot be
    // written.
    std::vector<uint8_t> SaveToBytes() const;
    void SaveToFile(const std::string& fileName) const;
    cairo_surface_t* CreateSurface() const override;

private:
    void TakeBitmap(const TBitmap& source);

    TBitmap FImage;
};

// The icon's two pictures as the system hands them out: the colour bitmap (32 bit, the icon's pixels
// with their alpha bytes) and the mask bitmap (1 bit, white where the icon is fully transparent).
void GetIconInfo(const TIcon& icon, TBitmap& color, TBitmap& mask);

} // namespace vcl
