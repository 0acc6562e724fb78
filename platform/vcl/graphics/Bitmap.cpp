/*
 * Keeps bitmap pixels in a byte vector and lends them to cairo for drawing. A 32-bit bitmap shares
 * its memory with the canvas surface, while 1- and 24-bit bitmaps draw on a separate 32-bit
 * shadow, and FSync records which copy is newer. CanvasSurface brings the shadow up to date and
 * SyncToPixels copies drawings back, so code that reads or replaces the vector has to sync first.
 * Operations that replace the storage also release the surface, because it may point into the old
 * memory.
 */
#include "platform/vcl/graphics/Bitmap.h"

#include "platform/rtl/Exception.h"
#include "platform/vcl/graphics/BmpReader.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/PixelMemory.h"

#include <cairo.h>
#include <cstring>
#include <fstream>

namespace vcl {

namespace {

// Rounds each row up to a multiple of 4 bytes. A 1-bit row of 33 pixels takes (33 + 31) / 32 * 4 =
// 8 bytes, and a 24-bit row of 5 pixels takes (15 + 3) / 4 * 4 = 16, one of them padding.
int RowBytesFor(int width, TPixelFormat format) {
    switch (format) {
    case pf1bit:
        return (width + 31) / 32 * 4;
    case pf24bit:
        return (width * 3 + 3) / 4 * 4;
    default:
        return width * 4;
    }
}

// Maps a requested format to the one stored. Callers run it before they touch the bitmap, so a
// refused format leaves the pixels as they were.
TPixelFormat Supported(TPixelFormat format) {
    switch (format) {
    case pf1bit:
    case pf24bit:
    case pf32bit:
        return format;
    case pfDevice:
        return pf32bit;
    default:
        throw rtl::EInvalidGraphic("Unsupported pixel format");
    }
}

// Copies a 32-bit premultiplied surface row into bitmap pixels of the given format.
void SurfaceRowToPixels(const uint8_t* src, uint8_t* dst, int width, TPixelFormat format) {
    if (format == pf24bit) {
        for (int x = 0; x < width; ++x) {
            dst[x * 3] = src[x * 4];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    } else { // pf1bit: the nearer of black and white
        // The loop only sets bits, so the row has to start at zero; this also clears the padding.
        std::memset(dst, 0, size_t((width + 31) / 32 * 4));
        for (int x = 0; x < width; ++x) {
            const int sum = src[x * 4] + src[x * 4 + 1] + src[x * 4 + 2];
            // Compares the plain channel sum with 384: grey 128, 128, 128 becomes white, while
            // 127, 128, 128 gives 383 and stays black.
            if (sum >= 3 * 128)
                dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
    }
}

// The way back from SurfaceRowToPixels. The stored formats handled here have no alpha, so each
// pixel gets 255, which also makes the result valid premultiplied data.
void PixelsRowToSurface(const uint8_t* src, uint8_t* dst, int width, TPixelFormat format) {
    if (format == pf24bit) {
        for (int x = 0; x < width; ++x) {
            dst[x * 4] = src[x * 3];
            dst[x * 4 + 1] = src[x * 3 + 1];
            dst[x * 4 + 2] = src[x * 3 + 2];
            dst[x * 4 + 3] = 255;
        }
    } else {
        for (int x = 0; x < width; ++x) {
            const uint8_t v = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            dst[x * 4] = dst[x * 4 + 1] = dst[x * 4 + 2] = v;
            dst[x * 4 + 3] = 255;
        }
    }
}

// The largest side a drawing surface can have (cairo's and X11's limit).
constexpr int MaxBitmapSide = 32767;

// Refuses sizes no surface can hold, before anything about the bitmap changes.
void CheckBitmapSize(int width, int height) {
    if (width > MaxBitmapSide || height > MaxBitmapSide)
        throw rtl::EOutOfResources("Out of system resources");
}

} // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format) {
    Allocate(width, height, Supported(format));
}

// The surface goes before the members are destroyed, since a 32-bit one points into FPixels
// without owning it.
TBitmap::~TBitmap() {
    ReleaseSurface();
}

// Drops the surface without copying anything back. A caller that wants to keep drawings made on a
// shadow must call SyncToPixels first.
void TBitmap::ReleaseSurface() {
    if (FSurface)
        cairo_surface_destroy(FSurface);
    FSurface = nullptr;
    FSync = TSync::InSync;
}

// Gives the bitmap zeroed storage of the new size and format. Old contents are lost, so SetSize
// and SetPixelFormat move them out beforehand. The surface is released before the vector can
// reallocate, or a 32-bit surface would point at freed memory.
void TBitmap::Allocate(int width, int height, TPixelFormat format) {
    CheckBitmapSize(width, height);
    ReleaseSurface();
    FWidth = std::max(0, width);
    FHeight = std::max(0, height);
    FFormat = format;
    FRowBytes = RowBytesFor(FWidth, FFormat);
    // Multiplied as size_t because the largest 32-bit bitmap, 131068 bytes by 32767 rows, does not
    // fit in an int.
    const size_t size = size_t(FRowBytes) * size_t(FHeight);
    if (FPixels.capacity() < size) {
        // Frees the old block before reserving the new one, so that both are not held at once. A
        // block that is already large enough is reused.
        std::vector<uint8_t>().swap(FPixels);
        FPixels.reserve(size);
        PrefaultForWriting(FPixels.data(), size);
    }
    FPixels.assign(size, 0);
}

// Copies the shadow back into FPixels when the canvas surface was handed out last. It is const
// because readers need it too, which is why FPixels and FSync are mutable. For 32-bit bitmaps
// FSync stays InSync, so nothing is copied.
void TBitmap::SyncToPixels() const {
    if (FSync != TSync::ShadowNewer || !FSurface)
        return;
    cairo_surface_flush(FSurface);
    const uint8_t* data = cairo_image_surface_get_data(FSurface);
    const int stride = cairo_image_surface_get_stride(FSurface);
    for (int y = 0; y < FHeight; ++y)
        SurfaceRowToPixels(data + size_t(y) * stride, FPixels.data() + size_t(y) * FRowBytes, FWidth,
                           FFormat);
    FSync = TSync::InSync;
}

// Returns a surface the bitmap still owns, or null when either side is 0. It is valid until the
// storage is replaced, so callers should ask again rather than keep it.
cairo_surface_t* TBitmap::CanvasSurface() {
    if (FWidth == 0 || FHeight == 0)
        return nullptr;
    if (FFormat == pf32bit) {
        if (!FSurface)
            FSurface = cairo_image_surface_create_for_data(FPixels.data(), CAIRO_FORMAT_ARGB32, FWidth,
                                                           FHeight, FRowBytes);
        // Pixels may have been written through ScanLine since the last drawing, and cairo has to
        // be told about changes made behind its back.
        cairo_surface_mark_dirty(FSurface);
        return FSurface;
    }
    if (!FSurface) {
        FSurface = CreatePictureSurface(FWidth, FHeight);
        // A new shadow has none of the bitmap's pixels yet; this forces the copy below.
        FSync = TSync::PixelsNewer;
    }
    if (FSync == TSync::PixelsNewer) {
        cairo_surface_flush(FSurface);
        uint8_t* data = cairo_image_surface_get_data(FSurface);
        const int stride = cairo_image_surface_get_stride(FSurface);
        for (int y = 0; y < FHeight; ++y)
            PixelsRowToSurface(FPixels.data() + size_t(y) * FRowBytes, data + size_t(y) * stride, FWidth,
                               FFormat);
        cairo_surface_mark_dirty(FSurface);
    }
    // Set before the caller has drawn anything, on the assumption that it will. The next
    // SyncToPixels therefore copies the shadow back even if nothing was drawn.
    FSync = TSync::ShadowNewer;
    return FSurface;
}

// Finishes pending cairo drawing and reports the change. A shadow is not copied back here but on
// the next access to the pixels, so many drawing calls in a row cost one conversion.
void TBitmap::CanvasDrawn() {
    if (FSurface)
        cairo_surface_flush(FSurface);
    Changed();
}

void TBitmap::SetSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == FWidth && height == FHeight)
        return;
    // Allocate checks this as well, but by then the old pixels have left FPixels; checking here
    // lets a refused size leave the bitmap intact.
    CheckBitmapSize(width, height);
    SyncToPixels();
    std::vector<uint8_t> old;
    old.swap(FPixels);
    const int oldRowBytes = FRowBytes, oldHeight = FHeight, oldWidth = FWidth;
    Allocate(width, height, FFormat);
    // Row lengths can differ between the old and new width, so rows are copied one by one, up to
    // the shorter length.
    const int copyBytes = std::min(oldRowBytes, FRowBytes);
    const int keepWidth = std::min(oldWidth, FWidth);
    for (int y = 0; copyBytes > 0 && y < std::min(oldHeight, FHeight); ++y) {
        std::memcpy(FPixels.data() + size_t(y) * FRowBytes, old.data() + size_t(y) * oldRowBytes,
                    size_t(copyBytes));
        // With a kept width of 10, 10 % 8 is 2 and 0xFF00 >> 2 is 0x3FC0; its low byte 0xC0 keeps
        // the two leftmost pixels of byte 1.
        if (FFormat == pf1bit && keepWidth % 8) // clear bits beyond the old width in the last kept byte
            FPixels[size_t(y) * FRowBytes + keepWidth / 8] &= uint8_t(0xFF00 >> (keepWidth % 8));
        // The copied bytes can include old row padding that now belongs to a pixel. Going from 5
        // to 6 pixels at 24 bit, byte 15 was padding and becomes the blue of the sixth pixel.
        if (copyBytes > 0 && FFormat != pf1bit && FWidth > oldWidth) {
            const int bpp = FFormat == pf24bit ? 3 : 4;
            std::memset(FPixels.data() + size_t(y) * FRowBytes + size_t(oldWidth) * bpp, 0,
                        size_t(FWidth - oldWidth) * bpp);
        }
    }
    Changed();
}

// Each row goes through one 32-bit buffer, so two row converters cover all pairs of formats.
// pfDevice resolves to pf32bit first, which makes it a no-op on a 32-bit bitmap.
void TBitmap::SetPixelFormat(TPixelFormat value) {
    value = Supported(value);
    if (value == FFormat)
        return;
    // Has to come before the vector is moved out, as the newest pixels may exist only in the
    // shadow that Allocate releases.
    SyncToPixels();
    // Through a 32-bit opaque copy: every conversion is defined on it.
    std::vector<uint8_t> wide(size_t(FWidth) * 4);
    std::vector<uint8_t> old;
    old.swap(FPixels);
    const TPixelFormat oldFormat = FFormat;
    const int oldRowBytes = FRowBytes;
    Allocate(FWidth, FHeight, value);
    for (int y = 0; y < FHeight; ++y) {
        const uint8_t* src = old.data() + size_t(y) * oldRowBytes;
        if (oldFormat == pf32bit)
            std::memcpy(wide.data(), src, wide.size());
        else
            PixelsRowToSurface(src, wide.data(), FWidth, oldFormat);
        uint8_t* dst = FPixels.data() + size_t(y) * FRowBytes;
        if (FFormat == pf32bit)
            std::memcpy(dst, wide.data(), wide.size());
        else
            SurfaceRowToPixels(wide.data(), dst, FWidth, FFormat);
    }
    Changed();
}

void TBitmap::SetAlphaFormat(TAlphaFormat value) {
    if (value == FAlphaFormat)
        return;
    const TAlphaFormat old = FAlphaFormat;
    FAlphaFormat = value;
    // Switching to or from afIgnored only changes how the fourth byte is read; the stored bytes
    // stay as they are.
    if (FFormat == pf32bit && old != afIgnored && value != afIgnored) {
        for (int y = 0; y < FHeight; ++y) {
            uint8_t* p = FPixels.data() + size_t(y) * FRowBytes;
            for (int x = 0; x < FWidth; ++x, p += 4) {
                const unsigned a = p[3];
                for (int c = 0; c < 3; ++c) {
                    if (value == afPremultiplied)
                        p[c] = uint8_t(p[c] * a / 255);
                    else if (a != 0)
                        p[c] = uint8_t(std::min(255u, (p[c] * 255 + a / 2) / a));
                }
            }
        }
        if (FSurface)
            cairo_surface_mark_dirty(FSurface);
    }
    Changed();
}

bool TBitmap::SupportsPartialTransparency() const {
    return FFormat == pf32bit && FAlphaFormat != afIgnored;
}

// Handing out a writable pointer counts as a write, so the shadow is refreshed on the next
// CanvasSurface call. For 1 and 24 bit, fetch the pointer again after using the canvas: later
// writes through an old one are overwritten when the shadow is copied back.
uint8_t* TBitmap::ScanLine(int row) {
    if (row < 0 || row >= FHeight)
        throw rtl::EInvalidGraphic("Scan line index out of range");
    if (FFormat == pf32bit) {
        if (FSurface)
            cairo_surface_flush(FSurface);
    } else {
        SyncToPixels();
        FSync = TSync::PixelsNewer;
    }
    return FPixels.data() + size_t(row) * FRowBytes;
}

// Leaves FSync alone after syncing, so reading pixels does not cause the shadow to be rebuilt.
const uint8_t* TBitmap::ScanLine(int row) const {
    if (row < 0 || row >= FHeight)
        throw rtl::EInvalidGraphic("Scan line index out of range");
    if (FFormat == pf32bit) {
        if (FSurface)
            cairo_surface_flush(FSurface);
    } else {
        SyncToPixels();
    }
    return FPixels.data() + size_t(row) * FRowBytes;
}

TColor TBitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
        return clNone;
    const uint8_t* p = ScanLine(y);
    // The leftmost pixel is the highest bit: x = 10 is byte 1, mask 0x80 >> 2 = 0x20.
    if (FFormat == pf1bit)
        return (p[x >> 3] & (0x80 >> (x & 7))) ? clWhite : clBlack;
    const int bpp = FFormat == pf24bit ? 3 : 4;
    return RGB(p[x * bpp + 2], p[x * bpp + 1], p[x * bpp]);
}

// Ignores points outside the bitmap. Each accepted call raises a change, so ScanLine followed by
// one Modified() suits bulk writes better.
void TBitmap::SetPixel(int x, int y, TColor color) {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
        return;
    color = ColorToRGB(color);
    uint8_t* p = ScanLine(y);
    if (FFormat == pf1bit) {
        // Same threshold as in SurfaceRowToPixels, so a colour set here and one converted from
        // another format come out alike.
        const int sum = GetRValue(color) + GetGValue(color) + GetBValue(color);
        if (sum >= 3 * 128)
            p[x >> 3] |= uint8_t(0x80 >> (x & 7));
        else
            p[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
    } else {
        const int bpp = FFormat == pf24bit ? 3 : 4;
        p[x * bpp] = GetBValue(color);
        p[x * bpp + 1] = GetGValue(color);
        p[x * bpp + 2] = GetRValue(color);
        if (bpp == 4)
            p[x * bpp + 3] = 255;
        if (FSurface && FFormat == pf32bit)
            cairo_surface_mark_dirty(FSurface);
    }
    Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode value) {
    if (value == FTransparentMode)
        return;
    FTransparentMode = value;
    Changed();
}

// A fixed mode whose colour is still clDefault falls through to the bottom-left pixel, just as the
// automatic mode does. An empty bitmap has no such pixel and gives clDefault.
TColor TBitmap::TransparentColor() const {
    if (FTransparentMode == tmFixed && FTransparentColor != clDefault)
        return FTransparentColor;
    if (Empty())
        return clDefault;
    return Pixel(0, FHeight - 1);
}

// The colour also decides the mode: clDefault returns to automatic, and other values fix it.
void TBitmap::SetTransparentColor(TColor value) {
    FTransparentColor = value;
    FTransparentMode = value == clDefault ? tmAuto : tmFixed;
    Changed();
}

// Created on first use and then kept. It refers to this bitmap object rather than to its pixels,
// so it stays in place when Swap exchanges the contents.
TCanvas& TBitmap::Canvas() {
    if (!FCanvas)
        FCanvas = std::make_unique<TBitmapCanvas>(*this);
    return *FCanvas;
}

void TBitmap::Swap(TBitmap& other) {
    // Both shadows are copied back and both surfaces released before the exchange; otherwise
    // drawings would be lost, or a surface would stay with the wrong bitmap's pixels. No change is
    // raised here, so callers do that themselves.
    SyncToPixels();
    other.SyncToPixels();
    ReleaseSurface();
    other.ReleaseSurface();
    std::swap(FWidth, other.FWidth);
    std::swap(FHeight, other.FHeight);
    std::swap(FRowBytes, other.FRowBytes);
    std::swap(FFormat, other.FFormat);
    std::swap(FAlphaFormat, other.FAlphaFormat);
    std::swap(FTransparentMode, other.FTransparentMode);
    std::swap(FTransparentColor, other.FTransparentColor);
    std::swap(FTransparent, other.FTransparent);
    FPixels.swap(other.FPixels);
}

void TBitmap::Assign(const TGraphic& source) {
    if (&source == this)
        return;
    // Another bitmap is copied directly, including its transparency settings but not its canvas.
    // Other graphics are asked to write themselves into this one through AssignTo.
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
        bitmap->SyncToPixels();
        SyncToPixels();
        ReleaseSurface();
        FWidth = bitmap->FWidth;
        FHeight = bitmap->FHeight;
        FRowBytes = bitmap->FRowBytes;
        FFormat = bitmap->FFormat;
        FAlphaFormat = bitmap->FAlphaFormat;
        FTransparentMode = bitmap->FTransparentMode;
        FTransparentColor = bitmap->FTransparentColor;
        FTransparent = bitmap->FTransparent;
        FPixels = bitmap->FPixels;
        Changed();
        return;
    }
    source.AssignTo(*this);
    Changed();
}

// Ends in the bitmap branch of Assign, so the two methods do not call each other endlessly.
void TBitmap::AssignTo(TBitmap& dest) const {
    dest.Assign(*this);
}

std::unique_ptr<TGraphic> TBitmap::Clone() const {
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(*this);
    return copy;
}

// Reads into a temporary, so an exception while reading leaves this bitmap untouched. FTransparent
// is carried over, while the alpha format, transparent mode and transparent colour are replaced by
// those of the loaded bitmap.
void TBitmap::LoadFromMemory(const uint8_t* data, size_t size) {
    TBitmap loaded;
    ReadBmp(data, size, loaded);
    loaded.FTransparent = FTransparent;
    Swap(loaded);
    Changed();
}

std::vector<uint8_t> TBitmap::SaveToBytes() const {
    SyncToPixels();
    return WriteBmp(*this);
}

void TBitmap::SaveToFile(const std::string& fileName) const {
    // Encoded before the file is opened, so a failure while encoding does not truncate an existing
    // file.
    const std::vector<uint8_t> bytes = SaveToBytes();
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out)
        throw rtl::EFCreateError("Cannot create file \"" + fileName + "\".");
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw rtl::EWriteError("Stream write error");
}

// Returns a new surface that the caller must destroy, or null for an empty bitmap. It is either a
// view of FPixels or a separate converted copy; a view must not be used after the bitmap is
// resized, reassigned or destroyed.
cairo_surface_t* TBitmap::CreateSurface() const {
    if (Empty())
        return nullptr;
    SyncToPixels();
    // The colour key applies only where the pixels carry no alpha of their own. A 32-bit bitmap
    // with straight or premultiplied alpha ignores it.
    const bool keyed = FTransparent && !(FFormat == pf32bit && FAlphaFormat != afIgnored);
    if (FFormat == pf32bit && !keyed && FAlphaFormat != afDefined) {
        if (FSurface)
            cairo_surface_flush(FSurface);
        // A view of the pixels themselves: premultiplied, or opaque when alpha is ignored.
        return cairo_image_surface_create_for_data(const_cast<uint8_t*>(FPixels.data()),
                                                   FAlphaFormat == afPremultiplied ? CAIRO_FORMAT_ARGB32
                                                                                   : CAIRO_FORMAT_RGB24,
                                                   FWidth, FHeight, FRowBytes);
    }
    cairo_surface_t* surface = CreatePictureSurface(FWidth, FHeight);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const TColor key = keyed ? ColorToRGB(TransparentColor()) : clNone;
    const uint8_t kb = GetBValue(key), kg = GetGValue(key), kr = GetRValue(key);
    for (int y = 0; y < FHeight; ++y) {
        const uint8_t* src = FPixels.data() + size_t(y) * FRowBytes;
        uint8_t* dst = data + size_t(y) * stride;
        if (FFormat == pf32bit) {
            for (int x = 0; x < FWidth; ++x) {
                const uint8_t* s = src + x * 4;
                uint8_t* d = dst + x * 4;
                if (FAlphaFormat == afDefined) {
                    const unsigned a = s[3];
                    // Cairo expects premultiplied colours, so straight alpha is multiplied in: 200
                    // at alpha 128 gives 200 * 128 / 255 = 100.
                    d[0] = uint8_t(s[0] * a / 255);
                    d[1] = uint8_t(s[1] * a / 255);
                    d[2] = uint8_t(s[2] * a / 255);
                    d[3] = uint8_t(a);
                } else {
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                    d[3] = 255;
                }
            }
        } else {
            PixelsRowToSurface(src, dst, FWidth, FFormat);
        }
        // Runs on the converted row, so one comparison serves all formats. Only exact matches are
        // cleared, and all four bytes become 0 because a fully transparent premultiplied pixel has
        // no colour.
        if (keyed) {
            for (int x = 0; x < FWidth; ++x) {
                uint8_t* d = dst + x * 4;
                if (d[0] == kb && d[1] == kg && d[2] == kr)
                    std::memset(d, 0, 4);
            }
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

} // namespace vcl
