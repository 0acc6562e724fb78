/*
 * Decodes PNG data with libpng into rows of 8-bit samples, alpha rows and a palette, and turns
 * them into bitmaps and cairo surfaces. Loading runs the decoder on a temporary image, which hands
 * its storage over only after the whole picture was read. From then on the header's colour type
 * tells how the sample rows are read, so header and rows have to change together. Drawing converts
 * the samples once into a premultiplied surface that the image keeps; code that changes the
 * samples or hands out writable rows drops that surface first.
 */
#include "platform/vcl/graphics/PngImage.h"

#include "platform/rtl/Exception.h"
#include "platform/vcl/graphics/Bitmap.h"

#include <cairo.h>
#include <csetjmp>
#include <cstring>
#include <png.h>

namespace vcl {

namespace {
[[noreturn]] void Invalid(const char* why) {
    throw rtl::EInvalidGraphic(std::string("PNG image is not valid: ") + why);
}
} // namespace

// libpng reports errors by longjmp; this function keeps no C++ object alive across the jump (all
// storage lives in the image or is malloc'ed and freed on both paths).
struct TPngDecoder {
    // Borrowed from the caller, who must keep the bytes in place until Decode returns.
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    size_t Pos = 0;
    // The message of the failure that ended Decode; it stays empty when libpng reported none, and
    // LoadFromMemory then uses a general text.
    char Error[256] = {};

    // Feeds libpng from memory. Pos never passes Size, so the subtraction cannot wrap: with Size
    // 100 and Pos 90, a request for 16 bytes exceeds the 10 left and ends the decoding.
    static void Read(png_structp png, png_bytep out, png_size_t count) {
        auto* self = static_cast<TPngDecoder*>(png_get_io_ptr(png));
        if (count > self->Size - self->Pos)
            png_error(png, "the file is truncated");
        std::memcpy(out, self->Data + self->Pos, count);
        self->Pos += count;
    }
    // libpng requires that its error handler does not return. The text is copied into the decoder
    // before the jump, because the frames that are jumped over may hold it.
    static void OnError(png_structp png, png_const_charp message) {
        auto* self = static_cast<TPngDecoder*>(png_get_error_ptr(png));
        std::snprintf(self->Error, sizeof(self->Error), "%s", message);
        png_longjmp(png, 1);
    }
    static void OnWarning(png_structp, png_const_charp) {}

    // Splits one decoded row into the image's separate sample and alpha rows, which must already
    // have their full size. For 4 channels, width 5 and row 2, colour starts at byte 2 * 5 * 3 =
    // 30 and alpha at byte 10. Rows of 1 or 3 channels carry no alpha and are copied whole.
    static void SplitRow(TPngImage& image, const uint8_t* row, int y, int channels) {
        const int w = image.FHeader.Width;
        const int sampleBytes = channels >= 3 ? 3 : 1;
        uint8_t* pixels = image.FPixels.data() + size_t(y) * w * sampleBytes;
        if (channels == 1 || channels == 3) {
            std::memcpy(pixels, row, size_t(w) * channels);
            return;
        }
        uint8_t* alpha = image.FAlpha.data() + size_t(y) * w;
        if (channels == 2) {
            for (int x = 0; x < w; ++x) {
                pixels[x] = row[2 * x];
                alpha[x] = row[2 * x + 1];
            }
        } else {
            for (int x = 0; x < w; ++x) {
                pixels[3 * x] = row[4 * x];
                pixels[3 * x + 1] = row[4 * x + 1];
                pixels[3 * x + 2] = row[4 * x + 2];
                alpha[x] = row[4 * x + 3];
            }
        }
    }

    // Fills an image whose vectors are still empty. On false the image may be half filled and has
    // to be thrown away.
    bool Decode(TPngImage& image) {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
        if (!png)
            return false;
        png_infop info = png_create_info_struct(png);
        // Both pointers are set after setjmp, so they are volatile: otherwise their values would
        // be indeterminate after the jump, and the error path could free the wrong address or leak
        // the block.
        png_bytep volatile buffer = nullptr;
        png_bytepp volatile rows = nullptr;
        // Every png_error below comes back here through OnError. Null is fine for both calls of
        // free, so this path serves failures before, between and after the allocations.
        if (setjmp(png_jmpbuf(png))) {
            std::free(buffer);
            std::free(rows);
            png_destroy_read_struct(&png, &info, nullptr);
            return false;
        }
        // Tested only now because png_error needs the jump target set above.
        if (!info)
            png_error(png, "out of memory");
        png_set_read_fn(png, this, Read);
        png_set_user_limits(png, MaxPictureSide, MaxPictureSide);
        png_read_info(png, info);
        png_uint_32 width, height;
        int depth, colorType, interlace;
        png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
        if (!PictureSizeAllowed(width, height))
            png_error(png, "the image is too large");
        // The header keeps the file's own depth and colour type, although the transformations
        // below turn the samples into 8 bits and may add an alpha channel.
        image.FHeader.Width = int(width);
        image.FHeader.Height = int(height);
        image.FHeader.BitDepth = uint8_t(depth);
        image.FHeader.ColorType = uint8_t(colorType);
        image.FHeader.Interlaced = interlace != PNG_INTERLACE_NONE;

        if (colorType == PNG_COLOR_TYPE_PALETTE) {
            png_colorp palette = nullptr;
            int count = 0;
            if (!png_get_PLTE(png, info, &palette, &count))
                png_error(png, "the palette is missing");
            image.FPalette.resize(size_t(count));
            for (int i = 0; i < count; ++i)
                image.FPalette[size_t(i)] = {palette[i].red, palette[i].green, palette[i].blue};
            // The alpha table gets the palette's length even without a tRNS chunk; PixelBGRA
            // checks an index against the palette alone and then reads both.
            image.FPaletteAlpha.assign(size_t(count), 255);
        }
        png_bytep transAlpha = nullptr;
        int transCount = 0;
        png_color_16p transColor = nullptr;
        if (png_get_valid(png, info, PNG_INFO_tRNS) &&
            png_get_tRNS(png, info, &transAlpha, &transCount, &transColor)) {
            image.FHasTrns = true;
            if (colorType == PNG_COLOR_TYPE_PALETTE) {
                // A table shorter than the palette is legal: the rest stays opaque.
                for (int i = 0; i < transCount && size_t(i) < image.FPaletteAlpha.size(); ++i)
                    image.FPaletteAlpha[size_t(i)] = transAlpha[i];
            } else {
                // A colour key becomes a real alpha channel: grey then arrives with 2 channels and
                // colour with 4, while ColorType still says grey or RGB. The code below therefore
                // goes by the channel count.
                png_set_tRNS_to_alpha(png);
            }
        }
        // Scales to the nearest 8-bit value instead of cutting off the low byte: 0x00FF becomes 1,
        // not 0.
        if (depth == 16)
            png_set_scale_16(png);
        // Palette indexes are only unpacked to one per byte and keep their value, while grey is
        // also stretched to the full range, so that a 4-bit 15 becomes 255.
        if (depth < 8) {
            if (colorType == PNG_COLOR_TYPE_PALETTE)
                png_set_packing(png);
            else
                png_set_expand_gray_1_2_4_to_8(png);
        }
        if (colorType & PNG_COLOR_MASK_COLOR)
            png_set_bgr(png);
        const int passes = png_set_interlace_handling(png);
        // Has to follow all the transformations: only then do the channel count and row size
        // describe the rows that libpng will deliver.
        png_read_update_info(png, info);
        const int channels = png_get_channels(png, info);
        const size_t rowBytes = png_get_rowbytes(png, info);
        // SplitRow counts on one byte per sample, for example 40 bytes for 10 RGBA pixels; another
        // layout would make it read wrongly.
        if (rowBytes != size_t(width) * channels)
            png_error(png, "unexpected sample layout");
        const int sampleBytes = channels >= 3 ? 3 : 1;
        image.FPixels.assign(size_t(width) * height * sampleBytes, 0);
        if (channels == 2 || channels == 4)
            image.FAlpha.assign(size_t(width) * height, 0);
        if (passes == 1) {
            buffer = static_cast<png_bytep>(std::malloc(rowBytes));
            if (!buffer)
                png_error(png, "out of memory");
            for (png_uint_32 y = 0; y < height; ++y) {
                png_read_row(png, buffer, nullptr);
                SplitRow(image, buffer, int(y), channels);
            }
        } else {
            // An interlaced picture arrives in several passes that each fill in some pixels of the
            // rows, so all rows are held until the last pass is done and are split only then.
            buffer = static_cast<png_bytep>(std::calloc(height, rowBytes));
            rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * height));
            if (!buffer || !rows)
                png_error(png, "out of memory");
            for (png_uint_32 y = 0; y < height; ++y)
                rows[y] = buffer + size_t(y) * rowBytes;
            png_read_image(png, rows);
            for (png_uint_32 y = 0; y < height; ++y)
                SplitRow(image, rows[y], int(y), channels);
        }
        std::free(buffer);
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
};

TPngImage::TPngImage() = default;

TPngImage::~TPngImage() {
    DropCache();
}

// Gives up only the image's own reference; a surface that CreateSurface handed out lives on with
// the old pixels until its holder releases it.
void TPngImage::DropCache() {
    if (FCache)
        cairo_surface_destroy(FCache);
    FCache = nullptr;
}

// Goes by the format and not by the alpha values: an RGBA image that is opaque throughout still
// counts as ptmPartial. What reaches the default case with a tRNS chunk has a colour key.
TPngTransparencyMode TPngImage::TransparencyMode() const {
    switch (FHeader.ColorType) {
    case COLOR_GRAYSCALEALPHA:
    case COLOR_RGBALPHA:
        return ptmPartial;
    case COLOR_PALETTE:
        return FHasTrns ? ptmPartial : ptmNone;
    default:
        return FHasTrns ? ptmBit : ptmNone;
    }
}

int TPngImage::SampleBytes() const {
    // Bit 2 marks colour, but the palette type 3 (2 + 1) has it too and stores one index per
    // pixel, so it is taken out.
    return (FHeader.ColorType & 2) && FHeader.ColorType != COLOR_PALETTE ? 3 : 1;
}

// The cached surface is dropped at this call, not at the later write. A caller that draws in
// between must fetch the row again before it writes more. The cast picks the const overload, which
// checks the range.
uint8_t* TPngImage::Scanline(int row) {
    DropCache();
    return const_cast<uint8_t*>(static_cast<const TPngImage*>(this)->Scanline(row));
}

const uint8_t* TPngImage::Scanline(int row) const {
    if (row < 0 || row >= FHeader.Height)
        throw rtl::EInvalidGraphic("Scan line index out of range");
    return FPixels.data() + size_t(row) * FHeader.Width * SampleBytes();
}

uint8_t* TPngImage::AlphaScanline(int row) {
    DropCache();
    return const_cast<uint8_t*>(static_cast<const TPngImage*>(this)->AlphaScanline(row));
}

const uint8_t* TPngImage::AlphaScanline(int row) const {
    if (FAlpha.empty() || row < 0 || row >= FHeader.Height)
        return nullptr;
    return FAlpha.data() + size_t(row) * FHeader.Width;
}

// A wrong colour type throws before anything changes; negative sizes become 0. The header is set
// before the samples because SampleBytes reads it. A blank palette image draws as opaque black,
// since index 0 lies beyond its empty palette.
void TPngImage::CreateBlank(uint8_t colorType, int width, int height) {
    if (colorType != COLOR_GRAYSCALE && colorType != COLOR_RGB && colorType != COLOR_PALETTE &&
        colorType != COLOR_GRAYSCALEALPHA && colorType != COLOR_RGBALPHA)
        throw rtl::EInvalidGraphic("Invalid PNG colour type");
    DropCache();
    FHeader = {std::max(0, width), std::max(0, height), 8, colorType, false};
    FPalette.clear();
    FPaletteAlpha.clear();
    FHasTrns = false;
    FPixels.assign(size_t(FHeader.Width) * FHeader.Height * SampleBytes(), 0);
    FAlpha.clear();
    if (colorType == COLOR_GRAYSCALEALPHA || colorType == COLOR_RGBALPHA)
        FAlpha.assign(size_t(FHeader.Width) * FHeader.Height, 0);
    Changed();
}

void TPngImage::CreateAlpha() {
    DropCache();
    // A palette image keeps its alpha in the palette table, which Decode has already sized, so the
    // flag alone makes TransparencyMode report ptmPartial.
    if (FHeader.ColorType == COLOR_PALETTE) {
        FHasTrns = true;
        return;
    }
    if (FHeader.ColorType == COLOR_GRAYSCALE)
        FHeader.ColorType = COLOR_GRAYSCALEALPHA;
    else if (FHeader.ColorType == COLOR_RGB)
        FHeader.ColorType = COLOR_RGBALPHA;
    // An image with a colour key already has alpha rows, which are kept. The key now lives in
    // them, so the flag goes and the mode changes from ptmBit to ptmPartial.
    if (FAlpha.empty())
        FAlpha.assign(size_t(FHeader.Width) * FHeader.Height, 255);
    FHasTrns = false;
    Changed();
}

void TPngImage::LoadFromMemory(const uint8_t* data, size_t size) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!data || size < 8 || std::memcmp(data, signature, 8) != 0)
        Invalid("no PNG signature");
    // Decoding into a separate image leaves this one and its cached surface as they were when the
    // data turns out to be damaged.
    TPngImage loaded;
    TPngDecoder decoder;
    decoder.Data = data;
    decoder.Size = size;
    if (!decoder.Decode(loaded))
        Invalid(decoder.Error[0] ? decoder.Error : "the data is damaged");
    DropCache();
    FHeader = loaded.FHeader;
    FPixels.swap(loaded.FPixels);
    FAlpha.swap(loaded.FAlpha);
    FPalette.swap(loaded.FPalette);
    FPaletteAlpha.swap(loaded.FPaletteAlpha);
    FHasTrns = loaded.FHasTrns;
    Changed();
}

void TPngImage::Assign(const TGraphic& source) {
    if (&source == this)
        return;
    // The pointer is null for any other kind of graphic, so RaiseAssignError must not return. The
    // cached surface is not copied: the copy makes its own when it is first drawn.
    const auto* png = dynamic_cast<const TPngImage*>(&source);
    if (!png)
        RaiseAssignError(source);
    DropCache();
    FHeader = png->FHeader;
    FPixels = png->FPixels;
    FAlpha = png->FAlpha;
    FPalette = png->FPalette;
    FPaletteAlpha = png->FPaletteAlpha;
    FHasTrns = png->FHasTrns;
    FTransparent = png->FTransparent;
    Changed();
}

std::unique_ptr<TGraphic> TPngImage::Clone() const {
    auto copy = std::make_unique<TPngImage>();
    copy->Assign(*this);
    return copy;
}

// Does not check x and y; the caller keeps them inside the picture.
void TPngImage::PixelBGRA(int x, int y, uint8_t out[4]) const {
    const size_t i = size_t(y) * FHeader.Width + x;
    out[3] = FAlpha.empty() ? 255 : FAlpha[i];
    if (FHeader.ColorType == COLOR_PALETTE) {
        const uint8_t index = FPixels[i];
        if (index < FPalette.size()) {
            out[0] = FPalette[index].Blue;
            out[1] = FPalette[index].Green;
            out[2] = FPalette[index].Red;
            out[3] = FPaletteAlpha[index];
        } else { // an index beyond the palette: opaque black
            out[0] = out[1] = out[2] = 0;
            out[3] = 255;
        }
    } else if (SampleBytes() == 3) {
        out[0] = FPixels[3 * i];
        out[1] = FPixels[3 * i + 1];
        out[2] = FPixels[3 * i + 2];
    } else {
        out[0] = out[1] = out[2] = FPixels[i];
    }
}

// Writes rows of B, G, R, A, the byte order of cairo's ARGB32 on little-endian machines.
// destStride may exceed 4 * Width, so each row's start is computed anew. Colour images have loops
// of their own; grey and palette ones go through PixelBGRA pixel by pixel.
void TPngImage::ToBGRA(uint8_t* dest, int destStride, bool premultiply) const {
    const int w = FHeader.Width;
    const bool colour = SampleBytes() == 3 && FHeader.ColorType != COLOR_PALETTE;
    for (int y = 0; y < FHeader.Height; ++y) {
        uint8_t* d = dest + size_t(y) * destStride;
        const uint8_t* src = FPixels.data() + size_t(y) * w * SampleBytes();
        const uint8_t* alpha = FAlpha.empty() ? nullptr : FAlpha.data() + size_t(y) * w;
        if (colour && !alpha) {
            for (int x = 0; x < w; ++x, d += 4, src += 3) {
                d[0] = src[0];
                d[1] = src[1];
                d[2] = src[2];
                d[3] = 255;
            }
            continue;
        }
        if (colour) {
            for (int x = 0; x < w; ++x, d += 4, src += 3) {
                const unsigned a = alpha[x];
                // The division rounds down, so no colour exceeds its alpha, as premultiplied
                // pixels require: 200 at alpha 128 gives 100, and 255 gives 128.
                if (premultiply && a != 255) {
                    d[0] = uint8_t(src[0] * a / 255);
                    d[1] = uint8_t(src[1] * a / 255);
                    d[2] = uint8_t(src[2] * a / 255);
                } else {
                    d[0] = src[0];
                    d[1] = src[1];
                    d[2] = src[2];
                }
                d[3] = uint8_t(a);
            }
            continue;
        }
        for (int x = 0; x < w; ++x, d += 4) {
            PixelBGRA(x, y, d);
            if (premultiply && d[3] != 255) {
                const unsigned a = d[3];
                d[0] = uint8_t(d[0] * a / 255);
                d[1] = uint8_t(d[1] * a / 255);
                d[2] = uint8_t(d[2] * a / 255);
            }
        }
    }
}

void TPngImage::AssignTo(TBitmap& dest) const {
    const bool alpha = TransparencyMode() != ptmNone;
    // Built apart and swapped in at the end, so dest keeps its old picture if a step throws; only
    // its Transparent setting is carried over.
    TBitmap result;
    if (alpha || dest.PixelFormat() == pf32bit) {
        result.SetPixelFormat(pf32bit);
        result.SetAlphaFormat(alpha ? afDefined : afIgnored);
        result.SetSize(Width(), Height());
        // Writes the whole picture from row 0 on, relying on the bitmap's rows following each
        // other at RowBytes. An empty picture has no row 0 to ask for.
        if (!Empty())
            ToBGRA(result.ScanLine(0), result.RowBytes(), false);
    } else {
        result.SetPixelFormat(pf24bit);
        result.SetSize(Width(), Height());
        uint8_t px[4];
        for (int y = 0; y < Height(); ++y) {
            uint8_t* row = result.ScanLine(y);
            for (int x = 0; x < Width(); ++x) {
                PixelBGRA(x, y, px);
                std::memcpy(row + 3 * x, px, 3);
            }
        }
    }
    result.SetTransparent(dest.Transparent());
    dest.Swap(result);
}

// The caller gets a reference of its own and must destroy it; the image keeps another for the next
// call. Null means an empty picture or a surface that cairo could not make.
cairo_surface_t* TPngImage::CreateSurface() const {
    if (Empty())
        return nullptr;
    if (!FCache) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width(), Height());
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) { // too large for a surface
            cairo_surface_destroy(surface);
            return nullptr;
        }
        FCache = surface;
        // cairo wants a flush before its pixels are written directly and mark_dirty afterwards, or
        // it may draw from stale content.
        cairo_surface_flush(FCache);
        ToBGRA(cairo_image_surface_get_data(FCache), cairo_image_surface_get_stride(FCache), true);
        cairo_surface_mark_dirty(FCache);
    }
    return cairo_surface_reference(FCache);
}

} // namespace vcl
