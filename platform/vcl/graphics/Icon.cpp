/*
 * Keeps one icon picture as a 32-bit bitmap with straight alpha and moves it to and from icon
 * files, PNG data and other graphics. Loading finds the first image of an icon file and decodes it
 * as PNG or as a plain bitmap; data without an icon header is tried as PNG. Decoded pictures and
 * foreign graphics enter through TakeBitmap, which brings them to the one pixel layout that saving
 * and GetIconInfo index directly. Loaders decode into locals first, so a failed load leaves the
 * old picture.
 */
#include "platform/vcl/graphics/Icon.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/graphics/PngImage.h"

#include <algorithm>
#include <string_view>

namespace vcl {

namespace {

// An icon file: a 6-byte header (reserved 0, type 1, image count) and a 16-byte entry per image
// (width, height, colours, reserved, planes, bits per pixel, size, offset; little endian). The first
// image is read: PNG data or a 32-bit bitmap.
constexpr size_t IcoHeaderSize = 6;
constexpr size_t IcoEntrySize = 16;

// Starts at the highest byte and shifts down, so 28 00 00 00 reads as 40. It checks no bounds: the
// caller must know that the bytes are there, and at most 4 fit the result.
uint32_t ReadLE(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

void WriteLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool IsIconFile(const uint8_t* data, size_t size) {
    // The length test comes first because the reads after it, and the loader's reads of the first
    // entry, rely on these 22 bytes.
    return size >= IcoHeaderSize + IcoEntrySize && ReadLE(data, 2) == 0 && ReadLE(data + 2, 2) == 1 &&
           ReadLE(data + 4, 2) >= 1;
}

constexpr uint32_t DibHeaderSize = 40;

// The image of an icon entry as icons hold it: a 32-bit bitmap (no compression), height doubled for
// the mask that follows the colour rows. Other kinds are not read.
void ReadIconDib(const uint8_t* data, size_t size, TBitmap& bitmap) {
    if (size < DibHeaderSize || ReadLE(data, 4) != DibHeaderSize)
        throw rtl::EInvalidGraphic("Invalid icon: unknown image format");
    const uint32_t width = ReadLE(data + 4, 4), doubled = ReadLE(data + 8, 4);
    const uint32_t bits = ReadLE(data + 14, 2), compression = ReadLE(data + 16, 4);
    // A 32 x 32 icon states a height of 64. The fields are read unsigned, so a negative (top-down)
    // height becomes huge and fails the 4096 limit below.
    const uint32_t height = doubled / 2;
    if (bits != 32 || compression != 0 || width == 0 || height == 0 || width > 4096 || height > 4096)
        throw rtl::EInvalidGraphic("Invalid icon: only 32-bit images are read");
    // Computed in 64 bits so that the product cannot wrap; the subtraction is covered by the
    // header check above. The mask is neither read nor required.
    if (static_cast<uint64_t>(4) * width * height > size - DibHeaderSize)
        throw rtl::EInvalidGraphic("Invalid icon: the image is cut short");
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetAlphaFormat(afDefined);
    bitmap.SetSize(static_cast<int>(width), static_cast<int>(height));
    const uint8_t* rows = data + DibHeaderSize;
    for (uint32_t y = 0; y < height; ++y) {
        // Rows are stored bottom-up: row 0 of the bitmap comes from the last stored row.
        const uint8_t* from = rows + static_cast<size_t>(height - 1 - y) * 4 * width;
        std::copy(from, from + 4 * width, bitmap.ScanLine(static_cast<int>(y)));
    }
}

} // namespace

TIcon::TIcon() {
    FImage.SetPixelFormat(pf32bit);
    FImage.SetAlphaFormat(afDefined);
}

TIcon::~TIcon() = default;

// Replaces the picture with a copy of source in the icon's layout. It does not call Changed; the
// callers do so once they are finished.
void TIcon::TakeBitmap(const TBitmap& source) {
    TBitmap copy;
    copy.Assign(source);
    // Must be decided before the conversion below, after which the source's own pixel format can
    // no longer be told.
    const bool opaque = copy.PixelFormat() != pf32bit || copy.AlphaFormat() == afIgnored;
    copy.SetPixelFormat(pf32bit);
    if (opaque) {
        for (int y = 0; y < copy.Height(); ++y) {
            uint8_t* row = copy.ScanLine(y);
            // The fourth byte of a pixel is its alpha. Without meaningful alpha in the source it
            // is set to 255, so the picture shows fully opaque.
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
        // Other graphics are asked to convert themselves to a bitmap first, which then takes the
        // same path as a plain one.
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
    if (IsIconFile(data, size)) {
        const uint8_t* entry = data + IcoHeaderSize;
        const uint64_t length = ReadLE(entry + 8, 4);
        const uint64_t offset = ReadLE(entry + 12, 4);
        // Comparing length with what remains after offset avoids an addition; the first test keeps
        // size - offset from going below zero.
        if (offset > size || length > size - offset)
            throw rtl::EInvalidGraphic("Invalid icon: the image lies outside the file");
        // From here data and size describe the image alone, so an embedded PNG falls through to
        // the same code as a bare PNG file. The entry's own width and height are not consulted.
        data += offset;
        size = static_cast<size_t>(length);
        if (!(size >= 8 && data[0] == 0x89 && data[1] == 'P')) {
            TBitmap bitmap;
            ReadIconDib(data, size, bitmap);
            TakeBitmap(bitmap);
            Changed();
            return;
        }
    }
    TPngImage png;
    png.LoadFromMemory(data, size);
    TBitmap converted;
    converted.SetPixelFormat(pf32bit);
    png.AssignTo(converted);
    TakeBitmap(converted);
    Changed();
}

std::vector<uint8_t> TIcon::SaveToBytes() const {
    if (Empty())
        throw rtl::EInvalidGraphic("Cannot save an empty icon");
    const uint32_t width = static_cast<uint32_t>(Width()), height = static_cast<uint32_t>(Height());
    // Mask rows hold one bit per pixel, padded to whole 4-byte units: width 32 takes 4 bytes,
    // width 48 takes 8.
    const uint32_t maskRow = (width + 31) / 32 * 4;
    // For 32 x 32 this is 40 + 4096 + 128 = 4264 bytes; the rows and mask appended below must add
    // up to it.
    const uint32_t imageSize = DibHeaderSize + 4 * width * height + maskRow * height;
    std::vector<uint8_t> out;
    WriteLE(out, 0, 2);
    WriteLE(out, 1, 2);
    WriteLE(out, 1, 2);
    // 256 pixels and more are written as 0.
    out.push_back(static_cast<uint8_t>(width >= 256 ? 0 : width));
    out.push_back(static_cast<uint8_t>(height >= 256 ? 0 : height));
    out.push_back(0);
    out.push_back(0);
    WriteLE(out, 1, 2);
    WriteLE(out, 32, 2);
    WriteLE(out, imageSize, 4);
    WriteLE(out, IcoHeaderSize + IcoEntrySize, 4);
    // The image: a bitmap header with the doubled height of colour and mask, the colour rows
    // bottom-up (B, G, R, straight alpha), then an all-clear mask (the alpha decides).
    WriteLE(out, DibHeaderSize, 4);
    WriteLE(out, width, 4);
    WriteLE(out, 2 * height, 4);
    WriteLE(out, 1, 2);
    WriteLE(out, 32, 2);
    // These 24 zero bytes complete the header: 16 written above plus 24 make the 40 it declares.
    // The first of them is the compression field that ReadIconDib requires to be 0.
    for (int i = 0; i < 6; ++i)
        WriteLE(out, 0, 4);
    for (uint32_t y = height; y-- > 0;) {
        const uint8_t* row = FImage.ScanLine(static_cast<int>(y));
        out.insert(out.end(), row, row + 4 * width);
    }
    out.insert(out.end(), static_cast<size_t>(maskRow) * height, 0);
    return out;
}

void TIcon::SaveToFile(const std::string& fileName) const {
    // The bytes are built before the file is touched, so an empty icon raises without writing.
    const std::vector<uint8_t> bytes = SaveToBytes();
    rtl::WriteFileAtomically(fileName,
                             std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

cairo_surface_t* TIcon::CreateSurface() const {
    return FImage.CreateSurface();
}

// Splits the icon into its colour picture and a one-bit mask whose set bits mark fully transparent
// pixels; partly transparent ones stay clear.
void GetIconInfo(const TIcon& icon, TBitmap& color, TBitmap& mask) {
    color.Assign(icon.Image());
    TBitmap bits(icon.Width(), icon.Height(), pf1bit);
    for (int y = 0; y < icon.Height(); ++y) {
        const uint8_t* from = icon.Image().ScanLine(y);
        uint8_t* to = bits.ScanLine(y);
        // Cleared first because the loop below only sets bits.
        std::fill(to, to + bits.RowBytes(), 0);
        // The leftmost pixel is the highest bit of a byte: x = 10 sets 0x20 in byte 1.
        for (int x = 0; x < icon.Width(); ++x)
            if (from[4 * x + 3] == 0)
                to[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
    mask.Assign(bits);
}

} // namespace vcl
