#pragma once
// A PNG picture on libpng that keeps what the file holds: colour type, bit depth, palette and its
// transparency table, and the samples as rows of 8-bit values (colour as B, G, R; palette and grey
// one byte per pixel, low bit depths unpacked, 16-bit samples reduced to their high byte) with the
// alpha samples in rows of their own. A grey or colour image with a colour key gets an alpha row
// from the key (its transparency mode stays ptmBit).

#include "platform/vcl/graphics/Graphic.h"

#include <vector>

namespace vcl {

constexpr uint8_t COLOR_GRAYSCALE = 0, COLOR_RGB = 2, COLOR_PALETTE = 3, COLOR_GRAYSCALEALPHA = 4,
                  COLOR_RGBALPHA = 6;

// ptmBit: palette entries or a colour key fully transparent; ptmPartial: per-pixel or palette alpha.
enum class TPngTransparencyMode : uint8_t { ptmNone, ptmBit, ptmPartial };
using enum TPngTransparencyMode;

struct TPngHeader {
    int Width = 0;
    int Height = 0;
    uint8_t BitDepth = 0;
    uint8_t ColorType = COLOR_RGB;
    bool Interlaced = false;
};

struct TPngPaletteEntry {
    uint8_t Red = 0, Green = 0, Blue = 0;
};

class TPngImage : public TGraphic {
public:
    TPngImage();
    ~TPngImage() override;

    const char* ClassName() const override { return "TPngImage"; }
    int Width() const override { return FHeader.Width; }
    int Height() const override { return FHeader.Height; }
    const TPngHeader& Header() const { return FHeader; }
    TPngTransparencyMode TransparencyMode() const;
    bool SupportsPartialTransparency() const override { return TransparencyMode() == ptmPartial; }
    bool Transparent() const override { return FTransparent || TransparencyMode() != ptmNone; }

    // Samples per pixel in Scanline: 3 for colour (B, G, R), 1 for grey and palette.
    int SampleBytes() const;
    uint8_t* Scanline(int row);
    const uint8_t* Scanline(int row) const;
    // One alpha byte per pixel, or nullptr when the image has no alpha channel.
    uint8_t* AlphaScanline(int row);
    const uint8_t* AlphaScanline(int row) const;
    const std::vector<TPngPaletteEntry>& Palette() const { return FPalette; }
    // Alpha per palette entry: the file's table, entries it does not list are opaque (255).
    const std::vector<uint8_t>& PaletteAlpha() const { return FPaletteAlpha; }

    // An empty image of the given colour type and size (bit depth 8, samples 0, palette empty).
    void CreateBlank(uint8_t colorType, int width, int height);
    // Adds an alpha channel of 255 to a grey or colour image (palette images get a full table).
    void CreateAlpha();

    void LoadFromMemory(const uint8_t* data, size_t size) override;
    void Assign(const TGraphic& source) override;
    // 24 bit without transparency; with any transparency 32 bit, straight alpha; to a 32-bit
    // destination always 32 bit.
    void AssignTo(TBitmap& dest) const override;
    std::unique_ptr<TGraphic> Clone() const override;
    cairo_surface_t* CreateSurface() const override;

    // Writes the pixel at (x, y) as straight B, G, R, A.
    void PixelBGRA(int x, int y, uint8_t out[4]) const;

private:
    friend struct TPngDecoder;
    void ToBGRA(uint8_t* dest, int destStride, bool premultiply) const;
    void DropCache();

    TPngHeader FHeader;
    std::vector<uint8_t> FPixels; // rows of Width * SampleBytes()
    std::vector<uint8_t> FAlpha;  // rows of Width, when the colour type has alpha
    std::vector<TPngPaletteEntry> FPalette;
    std::vector<uint8_t> FPaletteAlpha;
    bool FHasTrns = false;
    mutable cairo_surface_t* FCache = nullptr; // the drawn picture, until the pixels change
};

} // namespace vcl
