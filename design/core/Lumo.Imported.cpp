/*
 * Converts a picture to a 24-bit PNG, with an alpha channel where the source calls for one.
 * ConvertToPNG collects colours in a work bitmap and opacity in a TMask of the same size, which
 * starts fully opaque. The bitmap and icon helpers write to both and set hasAlpha, which decides
 * whether the mask reaches the PNG at the end. A source that is already a PNG is assigned
 * directly.
 */
#include "design/core/Lumo.Imported.h"

#include "platform/rtl/Exception.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Icon.h"
#include "platform/vcl/graphics/PngImage.h"
#include "platform/win/Version.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Lumo {

namespace {

// One alpha byte per pixel, row by row.
struct TMask {
    int Width;
    std::vector<uint8_t> Bytes;
    // The index is widened to size_t before multiplying so that large pictures do not overflow
    // int. The coordinates are not range-checked.
    uint8_t& At(int x, int y) { return Bytes[static_cast<size_t>(y) * Width + x]; }
};

// Per-pixel alpha in icons is honoured from Windows XP (5.1) on.
bool IconAlphaSupported() {
    const winapi::TOSVersionInfo version = winapi::GetOSVersion();
    // The minor version counts just for major 5: 5.0 fails, while 6.0 passes despite its minor 0.
    return version.Major > 5 || (version.Major == 5 && version.Minor >= 1);
}

void CopyTransparentBitmap(const vcl::TBitmap& source, vcl::TBitmap& work, TMask& mask, bool& hasAlpha) {
    // A system colour must be resolved to its RGB value first, or it would never equal a pixel's
    // colour.
    const vcl::TColor transparent = vcl::ColorToRGB(source.TransparentColor()) & 0xFFFFFF;
    for (int y = 0; y < source.Height(); ++y) {
        uint8_t* to = work.ScanLine(y);
        for (int x = 0; x < source.Width(); ++x) {
            const vcl::TColor color = source.Pixel(x, y);
            // Rows of a 24-bit bitmap hold blue, green, red, so pure red is stored as 0, 0, 255.
            to[3 * x] = vcl::GetBValue(color);
            to[3 * x + 1] = vcl::GetGValue(color);
            to[3 * x + 2] = vcl::GetRValue(color);
            if (color == transparent) {
                mask.At(x, y) = 0;
                hasAlpha = true;
            }
        }
    }
}

void CopyIcon(const vcl::TIcon& source, vcl::TBitmap& work, TMask& mask, bool& hasAlpha) {
    vcl::TBitmap color, iconMask;
    vcl::GetIconInfo(source, color, iconMask);
    // The colour bitmap's colour bytes as they are (a plain copy, no blending by its alpha).
    for (int y = 0; y < color.Height(); ++y) {
        const uint8_t* from = color.ScanLine(y);
        uint8_t* to = work.ScanLine(y);
        for (int x = 0; x < color.Width(); ++x)
            std::memcpy(to + 3 * x, from + 4 * x, 3);
    }
    // A mask pixel that is not black lets the background show through, so it becomes fully
    // transparent.
    for (int y = 0; y < iconMask.Height(); ++y)
        for (int x = 0; x < iconMask.Width(); ++x)
            if (iconMask.Pixel(x, y) != vcl::clBlack) {
                mask.At(x, y) = 0;
                hasAlpha = true;
            }
    // The display device here always has 32 bits per pixel, so a 32-bit colour bitmap qualifies.
    if (color.PixelFormat() != vcl::pf32bit || !IconAlphaSupported())
        return;
    hasAlpha = true;
    // If every alpha byte is zero, the icon carries no real alpha and using it would make the
    // whole picture invisible. The opacity taken from the icon's mask then stands.
    bool anyAlpha = false;
    for (int y = 0; y < color.Height() && !anyAlpha; ++y) {
        const uint8_t* row = color.ScanLine(y);
        for (int x = 0; x < color.Width() && !anyAlpha; ++x)
            anyAlpha = row[4 * x + 3] != 0;
    }
    if (!anyAlpha)
        return;
    // Real alpha replaces what the icon's mask set above, which allows partly transparent edges.
    for (int y = 0; y < color.Height(); ++y) {
        const uint8_t* row = color.ScanLine(y);
        for (int x = 0; x < color.Width(); ++x)
            mask.At(x, y) = row[4 * x + 3];
    }
}

} // namespace

void ConvertToPNG(const vcl::TGraphic& source, vcl::TPngImage* dest) {
    if (!dest)
        throw rtl::EAssertionFailed("Dest is nil!");
    if (const auto* png = dynamic_cast<const vcl::TPngImage*>(&source)) {
        dest->Assign(*png);
        return;
    }
    // A negative size would turn into a huge count when cast to size_t, so it is treated as 0.
    const int width = std::max(source.Width(), 0), height = std::max(source.Height(), 0);
    TMask mask{width, std::vector<uint8_t>(static_cast<size_t>(width) * height, 255)};
    bool hasAlpha = false;
    vcl::TBitmap work(width, height, vcl::pf24bit);

    if (const auto* bitmap = dynamic_cast<const vcl::TBitmap*>(&source)) {
        if (bitmap->Transparent())
            CopyTransparentBitmap(*bitmap, work, mask, hasAlpha);
        else
            work.Canvas().Draw(0, 0, *bitmap);
    } else if (const auto* icon = dynamic_cast<const vcl::TIcon*>(&source)) {
        CopyIcon(*icon, work, mask, hasAlpha);
    } else {
        // Other pictures (JPEG, GIF) are drawn as they look, without transparency.
        work.Canvas().Draw(0, 0, source);
    }

    dest->CreateBlank(vcl::COLOR_RGB, width, height);
    // Copied row by row, 3 bytes per pixel, so that padding at the end of a bitmap row stays out
    // of the PNG.
    for (int y = 0; y < height; ++y)
        std::memcpy(dest->Scanline(y), work.ScanLine(y), static_cast<size_t>(3) * width);
    if (hasAlpha) {
        dest->CreateAlpha();
        for (int y = 0; y < height; ++y)
            std::memcpy(dest->AlphaScanline(y), &mask.At(0, y), static_cast<size_t>(width));
    }
}

} // namespace Lumo
