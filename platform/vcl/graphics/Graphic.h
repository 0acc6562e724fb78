#pragma once
// The base of every picture class: a size, transparency, stretched drawing on a canvas, loading
// from files or memory and the change notification.

#include "platform/vcl/graphics/Graphics.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace vcl {

class TCanvas;
class TBitmap;

class TGraphic {
public:
    virtual ~TGraphic();

    virtual const char* ClassName() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const { return Width() <= 0 || Height() <= 0; }
    // Whether parts of the picture are see-through (PNG and GIF: by their data; bitmaps: as set).
    virtual bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool value);
    // True for graphics that carry per-pixel alpha (PNG, GIF, 32-bit bitmaps with alpha).
    virtual bool SupportsPartialTransparency() const { return false; }

    // Draws the graphic stretched into rect (the canvas's Draw and StretchDraw call this).
    virtual void Draw(TCanvas& canvas, const TRect& rect) const;

    // Loading raises rtl::EFOpenError for a missing file and rtl::EInvalidGraphic for damaged data;
    // the graphic is unchanged after a failed load.
    void LoadFromFile(const std::string& fileName);
    virtual void LoadFromMemory(const uint8_t* data, size_t size) = 0;
    void LoadFromBytes(const std::vector<uint8_t>& bytes) { LoadFromMemory(bytes.data(), bytes.size()); }

    // Copies another graphic of a class this one understands; otherwise raises rtl::EConvertError
    // "Cannot assign a X to a Y.".
    virtual void Assign(const TGraphic& source);
    // Converts this graphic into a bitmap (the plain assignment of a graphic to a bitmap).
    virtual void AssignTo(TBitmap& dest) const;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

    // The picture as premultiplied ARGB32 cairo surface (transparency applied), or nullptr when empty.
    // The caller releases it with cairo_surface_destroy.
    virtual cairo_surface_t* CreateSurface() const = 0;

    std::function<void(TGraphic&)> OnChange;

protected:
    void Changed();
    [[noreturn]] void RaiseAssignError(const TGraphic& source) const;

    bool FTransparent = false;
};

// The largest picture the loaders accept: sides a drawing surface can hold, and a pixel budget for
// all frames of a picture together. Loaders check a file's claimed size against these before they
// take memory for it and raise rtl::EInvalidGraphic for larger claims.
constexpr int MaxPictureSide = 32767;
constexpr uint64_t MaxPicturePixels = uint64_t(64) << 20;
// Whether frames pictures of width x height fit both limits (zero sides do not).
bool PictureSizeAllowed(uint64_t width, uint64_t height, uint64_t frames = 1);

// Reads a whole file; raises rtl::EFOpenError "Cannot open file "%s". <reason>" when it cannot.
std::vector<uint8_t> ReadGraphicFile(const std::string& fileName);

} // namespace vcl
