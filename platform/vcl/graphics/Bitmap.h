#pragma once
// A device-independent bitmap: 1-, 24- or 32-bit rows stored top-down, byte order B, G, R(, A),
// an alpha format, colour-key transparency and a canvas that draws into the same pixels.

#include "platform/vcl/graphics/Graphic.h"

#include <memory>
#include <vector>

namespace vcl {

// pfDevice is stored as 32 bit; pf4bit..pf16bit and pfCustom are not supported.
enum class TPixelFormat : uint8_t {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom
};
using enum TPixelFormat;

// How the fourth byte of a 32-bit pixel is read: not at all, straight alpha, premultiplied alpha.
enum class TAlphaFormat : uint8_t { afIgnored, afDefined, afPremultiplied };
using enum TAlphaFormat;

enum class TTransparentMode : uint8_t { tmAuto, tmFixed };
using enum TTransparentMode;

class TBitmapCanvas;

class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int width, int height, TPixelFormat format = pf32bit);
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    const char* ClassName() const override { return "TBitmap"; }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    void SetWidth(int value) { SetSize(value, FHeight); }
    void SetHeight(int value) { SetSize(FWidth, value); }
    // Negative sizes count as 0. Pixels that stay inside the new size keep their values, new ones are 0.
    void SetSize(int width, int height);

    TPixelFormat PixelFormat() const { return FFormat; }
    // Converts the pixels: 24 -> 32 bit gives opaque alpha, 32 -> 24 drops alpha, 1 bit is black/white.
    void SetPixelFormat(TPixelFormat value);
    TAlphaFormat AlphaFormat() const { return FAlphaFormat; }
    // Switching between straight and premultiplied alpha converts the pixels as the platform does.
    void SetAlphaFormat(TAlphaFormat value);
    bool SupportsPartialTransparency() const override;

    // The pixels of one row, top row 0: B,G,R per pixel (24 bit), B,G,R,A (32 bit), or bits, most
    // significant first (1 bit). Rows are 4-byte aligned. Raises rtl::EInvalidGraphic for a bad row.
    uint8_t* ScanLine(int row);
    const uint8_t* ScanLine(int row) const;
    int RowBytes() const { return FRowBytes; }

    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode value);
    // tmAuto: the colour of the bottom-left pixel; tmFixed: the colour set.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor value);

    TCanvas& Canvas();
    // A bitmap always has pixel memory; the handle exists as soon as it has a size.
    bool HandleAllocated() const { return !Empty(); }

    void Assign(const TGraphic& source) override;
    void AssignTo(TBitmap& dest) const override;
    std::unique_ptr<TGraphic> Clone() const override;
    void LoadFromMemory(const uint8_t* data, size_t size) override;
    // Writes a BMP file (24 or 32 bit; 1 bit with a two-colour palette).
    std::vector<uint8_t> SaveToBytes() const;
    void SaveToFile(const std::string& fileName) const;

    cairo_surface_t* CreateSurface() const override;

    // The surface the canvas draws on; pixels written through ScanLine are taken over first.
    cairo_surface_t* CanvasSurface();
    // Called by the canvas after it drew.
    void CanvasDrawn();
    // Raises OnChange (also used by code that wrote through ScanLine).
    void Modified() { Changed(); }
    // Exchanges pixels, size and formats with another bitmap (canvases and handlers stay).
    void Swap(TBitmap& other);

private:
    void Allocate(int width, int height, TPixelFormat format);
    void SyncToPixels() const;
    void ReleaseSurface();

    int FWidth = 0;
    int FHeight = 0;
    int FRowBytes = 0;
    TPixelFormat FFormat = pf24bit;
    TAlphaFormat FAlphaFormat = afIgnored;
    TTransparentMode FTransparentMode = tmAuto;
    TColor FTransparentColor = clDefault;
    mutable std::vector<uint8_t> FPixels;
    // 32 bit: a surface over FPixels. 1 and 24 bit: a 32-bit shadow that the canvas draws on.
    cairo_surface_t* FSurface = nullptr;
    // Which copy of a 1- or 24-bit bitmap holds the newest pixels.
    enum class TSync : uint8_t { InSync, PixelsNewer, ShadowNewer };
    mutable TSync FSync = TSync::InSync;
    std::unique_ptr<TBitmapCanvas> FCanvas;
};

} // namespace vcl
