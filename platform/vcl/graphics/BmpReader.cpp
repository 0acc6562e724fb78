/*
 * Converts between BMP bytes and a TBitmap in both directions. Reading checks the header, masks,
 * palette and pixel extent in that order, expands RLE data to palette indices, and only then
 * allocates the picture; a failed check throws through Invalid. Every pixel becomes a packed value
 * with blue in the low byte, plus an alpha byte, and goes into a local bitmap that is swapped into
 * the destination last, so a throw leaves the destination unchanged. Writing appends the headers,
 * the masks or two-colour palette where needed, and the rows from bottom to top to one byte
 * vector.
 */
#include "platform/vcl/graphics/BmpReader.h"

#include "platform/rtl/Exception.h"
#include "platform/vcl/graphics/Bitmap.h"

#include <cstring>

namespace vcl {

namespace {

[[noreturn]] void Invalid() {
    throw rtl::EInvalidGraphic("Bitmap image is not valid");
}

uint32_t U32(const uint8_t* p) {
    // The top byte is widened to unsigned before the shift, because a value of 0x80 or more
    // shifted by 24 does not fit in a signed int. Reading byte by byte also works at odd
    // addresses.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// One channel of a bit-field pixel scaled to 0..255.
struct TField {
    uint32_t Mask = 0;
    // Position of the mask's lowest set bit and, in Bits, the length of the run of ones starting
    // there: 0x03E0 gives Shift 5 and Bits 5.
    int Shift = 0;
    int Bits = 0;
    explicit TField(uint32_t mask = 0) : Mask(mask) {
        // A zero mask has no set bit, so the search below would never find an end. Get answers 0
        // for such a field.
        if (!mask)
            return;
        while (!((mask >> Shift) & 1))
            ++Shift;
        while (Shift + Bits < 32 && ((mask >> (Shift + Bits)) & 1))
            ++Bits;
    }
    uint8_t Get(uint32_t v) const {
        if (!Mask)
            return 0;
        const uint32_t raw = (v & Mask) >> Shift;
        // The largest raw value maps to 255: with 5 bits, 31 gives 255 and 16 gives 16 * 255 / 31
        // = 131. A full 32-bit mask is handled apart because shifting by 32 is undefined, and the
        // product needs 64 bits.
        const uint32_t max = Bits >= 32 ? 0xFFFFFFFFu : (1u << Bits) - 1;
        return uint8_t(uint64_t(raw) * 255 / max);
    }
};

constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;

// Expands RLE data into one palette index per pixel (rows bottom-up as stored).
void DecodeRle(const uint8_t* p, const uint8_t* end, int width, int height, bool rle4,
               std::vector<uint8_t>& idx) {
    // Pixels that the data skips or never reaches keep index 0.
    idx.assign(size_t(width) * height, 0);
    int x = 0, y = 0;
    auto put = [&](uint8_t v) {
        if (x < width && y < height)
            idx[size_t(y) * width + x] = v;
        // The column advances even when the pixel is dropped, so an overlong run is cut at the
        // right edge and does not spill into the next row.
        ++x;
    };
    // Data that stops between commands ends the decoding quietly, while a command cut off in its
    // own bytes raises the error.
    while (p + 2 <= end && y < height) {
        const int count = p[0];
        const int value = p[1];
        p += 2;
        if (count > 0) {
            // A run repeats one value; in RLE4 the two nibbles alternate, high one first, so count
            // 5 with value 0x12 gives 1, 2, 1, 2, 1.
            for (int i = 0; i < count; ++i)
                put(uint8_t(rle4 ? ((i & 1) ? value & 0x0F : value >> 4) : value));
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (p + 2 > end)
                Invalid();
            // A delta moves the position right and on to later stored rows without writing.
            x += p[0];
            y += p[1];
            p += 2;
        } else {
            const int bytes = rle4 ? (value + 1) / 2 : value;
            if (p + bytes > end)
                Invalid();
            for (int i = 0; i < value; ++i)
                put(uint8_t(rle4 ? ((i & 1) ? p[i / 2] & 0x0F : p[i / 2] >> 4) : p[i]));
            // Literal pixels are padded to an even byte count: five RLE4 pixels take 3 bytes and
            // advance by 4.
            p += (bytes + 1) & ~1;
        }
    }
}

} // namespace

void ReadBmp(const uint8_t* data, size_t size, TBitmap& dest) {
    if (!data || size < 14 + 12 || data[0] != 'B' || data[1] != 'M')
        Invalid();
    const uint32_t pixelOffset = U32(data + 10);
    const uint8_t* h = data + 14;
    const uint32_t headerSize = U32(h);
    if (headerSize < 12 || 14 + size_t(headerSize) > size)
        Invalid();
    // 64 bits let the height be negated below even when the file holds -2147483648.
    int64_t width, height;
    int bpp;
    uint32_t compression = BI_RGB, colorsUsed = 0;
    uint32_t masks[4] = {0, 0, 0, 0};
    bool haveMasks = false;
    if (headerSize == 12) {
        width = U16(h + 4);
        height = int16_t(U16(h + 6));
        bpp = U16(h + 10);
    } else {
        if (headerSize < 40)
            Invalid();
        width = int32_t(U32(h + 4));
        height = int32_t(U32(h + 8));
        bpp = U16(h + 14);
        compression = U32(h + 16);
        colorsUsed = U32(h + 32);
        if (headerSize >= 52) {
            masks[0] = U32(h + 40), masks[1] = U32(h + 44), masks[2] = U32(h + 48);
            haveMasks = true;
        }
        if (headerSize >= 56)
            masks[3] = U32(h + 52);
    }
    const bool topDown = height < 0;
    if (height < 0)
        height = -height;
    // The size limit is checked before the values are narrowed to int and used in size
    // calculations.
    if (width <= 0 || height <= 0 || !PictureSizeAllowed(uint64_t(width), uint64_t(height)))
        Invalid();
    const int w = int(width), hgt = int(height);
    size_t paletteStart = 14 + headerSize;
    if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
        // Longer headers hold the masks inside themselves, where they were read above. After a
        // 40-byte header they sit in front of the palette and push its start back.
        if (headerSize == 40) { // masks follow the header
            const int n = compression == BI_ALPHABITFIELDS ? 4 : 3;
            if (paletteStart + 4 * n > size)
                Invalid();
            for (int i = 0; i < n; ++i)
                masks[i] = U32(data + paletteStart + 4 * i);
            paletteStart += 4 * n;
        }
        haveMasks = true;
    } else if (compression != BI_RGB && compression != BI_RLE8 && compression != BI_RLE4) {
        Invalid();
    }
    if (!(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32))
        Invalid();
    if ((compression == BI_RLE8 && bpp != 8) || (compression == BI_RLE4 && bpp != 4))
        Invalid();

    // Palette (BGR quads, or BGR triples with the core header).
    std::vector<uint32_t> palette;
    if (bpp <= 8) {
        const size_t entrySize = headerSize == 12 ? 3 : 4;
        // Zero means a full palette, for example 16 entries at 4 bits.
        size_t count = colorsUsed ? colorsUsed : (1u << bpp);
        if (count > 256)
            Invalid();
        if (paletteStart + count * entrySize > size)
            Invalid();
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* e = data + paletteStart + i * entrySize;
            palette.push_back(e[0] | (e[1] << 8) | (e[2] << 16));
        }
    }
    if (pixelOffset >= size)
        Invalid();
    const uint8_t* pixels = data + pixelOffset;
    const uint8_t* end = data + size;

    if (!haveMasks && bpp == 16)
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (!haveMasks && bpp == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    const TField red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    const bool hasAlpha = (bpp == 16 || bpp == 32) && masks[3] != 0;

    // The data must hold every row before any memory is taken for the picture.
    std::vector<uint8_t> rleIndices;
    // Rows are padded to 4 bytes: five 24-bit pixels are 120 bits, or 15 bytes, and take 16.
    const size_t stride = (size_t(w) * bpp + 31) / 32 * 4;
    if (compression == BI_RLE8 || compression == BI_RLE4)
        DecodeRle(pixels, end, w, hgt, compression == BI_RLE4, rleIndices);
    else if (stride * hgt > size_t(end - pixels))
        Invalid();

    TBitmap result(w, hgt, hasAlpha ? pf32bit : pf24bit);
    if (hasAlpha)
        result.SetAlphaFormat(afDefined);

    for (int row = 0; row < hgt; ++row) {
        // Bottom-up files store the last picture row first, so picture row 0 comes from file row
        // hgt - 1.
        const int fileRow = topDown ? row : hgt - 1 - row;
        uint8_t* out = result.ScanLine(row);
        const int outBpp = hasAlpha ? 4 : 3;
        for (int x = 0; x < w; ++x) {
            uint32_t bgr;
            uint8_t a = 255;
            if (!rleIndices.empty() || bpp <= 8) {
                unsigned index;
                if (!rleIndices.empty()) {
                    index = rleIndices[size_t(fileRow) * w + x];
                } else {
                    const uint8_t* line = pixels + size_t(fileRow) * stride;
                    const int bitPos = x * bpp;
                    // The leftmost pixel lies in the highest bits. At 4 bits, x = 1 gives bitPos 4
                    // and a shift of 0, which selects the low nibble of byte 0.
                    index = (line[bitPos / 8] >> (8 - bpp - bitPos % 8)) & ((1u << bpp) - 1);
                }
                // A palette may be shorter than the index range; indices past its end become
                // black.
                bgr = index < palette.size() ? palette[index] : 0;
            } else {
                const uint8_t* p = pixels + size_t(fileRow) * stride + size_t(x) * (bpp / 8);
                if (bpp == 24) {
                    bgr = p[0] | (p[1] << 8) | (p[2] << 16);
                } else {
                    const uint32_t v = bpp == 16 ? U16(p) : U32(p);
                    bgr = blue.Get(v) | (green.Get(v) << 8) | (red.Get(v) << 16);
                    if (hasAlpha)
                        a = alpha.Get(v);
                }
            }
            uint8_t* o = out + x * outBpp;
            o[0] = uint8_t(bgr);
            o[1] = uint8_t(bgr >> 8);
            o[2] = uint8_t(bgr >> 16);
            if (hasAlpha)
                o[3] = a;
        }
    }
    dest.Swap(result);
}

std::vector<uint8_t> WriteBmp(const TBitmap& source) {
    const int w = source.Width(), h = source.Height();
    // Formats other than 1-bit and 24-bit are written as 32-bit.
    const int bpp = source.PixelFormat() == pf1bit ? 1 : source.PixelFormat() == pf24bit ? 24 : 32;
    const bool alpha = bpp == 32 && source.AlphaFormat() != afIgnored;
    const uint32_t headerSize = alpha ? 108 : 40;
    const uint32_t paletteSize = bpp == 1 ? 8 : 0;
    const size_t stride = (size_t(w) * bpp + 31) / 32 * 4;
    const uint32_t offset = 14 + headerSize + paletteSize;
    std::vector<uint8_t> out;
    out.reserve(offset + stride * h);
    out.push_back('B');
    out.push_back('M');
    Put32(out, uint32_t(offset + stride * h));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, headerSize);
    Put32(out, uint32_t(w));
    Put32(out, uint32_t(h)); // bottom-up
    Put16(out, 1);
    Put16(out, uint16_t(bpp));
    Put32(out, alpha ? BI_BITFIELDS : BI_RGB);
    Put32(out, uint32_t(stride * h));
    Put32(out, 3780);
    Put32(out, 3780);
    Put32(out, bpp == 1 ? 2 : 0);
    Put32(out, 0);
    if (alpha) {
        Put32(out, 0x00FF0000);
        Put32(out, 0x0000FF00);
        Put32(out, 0x000000FF);
        Put32(out, 0xFF000000);
        Put32(out, 0x73524742); // "sRGB"
        // Zeros fill the header up to its declared size: 40 + 16 bytes of masks + 4 + 48 = 108.
        out.resize(out.size() + 36 + 12, 0);
    }
    if (bpp == 1) {
        Put32(out, 0x000000);
        Put32(out, 0xFFFFFF);
    }
    // Declared outside the block because src may point to it until the rows are written. The
    // conversion works on this copy, so the source stays as it is.
    TBitmap straight;
    const TBitmap* src = &source;
    if (source.AlphaFormat() == afPremultiplied && bpp == 32) { // files carry straight alpha
        straight.Assign(source);
        straight.SetAlphaFormat(afDefined);
        src = &straight;
    }
    for (int row = h - 1; row >= 0; --row) {
        const uint8_t* line = src->ScanLine(row);
        const size_t start = out.size();
        // The file's row size can differ from the bitmap's, so at most stride bytes are copied and
        // a shorter row is padded with zeros.
        out.insert(out.end(), line, line + std::min<size_t>(stride, size_t(src->RowBytes())));
        out.resize(start + stride, 0);
    }
    return out;
}

} // namespace vcl
