/*
 * Draws graphics on a canvas with a given opacity and turns graphics into bitmaps, keeping PNG
 * transparency. Opaque drawing and bitmaps go straight to the canvas; other graphics are first
 * converted by AssignGraphicWithAlpha, which hands PNG images to AssignPngWithAlpha.
 * LoadPictureToBitmap stands apart: it loads a file and gives the caller ownership of the new
 * bitmap.
 */
#include "utility/Tarn.GDI.h"

#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Picture.h"
#include "platform/vcl/graphics/PngImage.h"

namespace Tarn {

using namespace vcl;

void DrawGraphicOpacity(TCanvas& canvas, const TRect& rect, const TGraphic* graphic, uint8_t opacity) {
    if (!graphic)
        return;
    canvas.Changing();
    if (opacity == 255) {
        canvas.StretchDraw(rect, *graphic);
    } else if (dynamic_cast<const TBitmap*>(graphic)) {
        canvas.StretchDraw(rect, *graphic, opacity);
    } else {
        TBitmap temporary;
        AssignGraphicWithAlpha(temporary, graphic);
        canvas.StretchDraw(rect, temporary, opacity);
    }
    canvas.Changed();
}

void DrawGraphicInRect(TCanvas& canvas, TRect rect, const TGraphic* graphic, uint8_t opacity) {
    DrawGraphicOpacity(canvas, rect, graphic, opacity);
}

void AssignPngWithAlpha(TBitmap& bitmap, const TPngImage* png, bool premultiplied) {
    if (!png || png->Empty()) {
        bitmap.SetSize(0, 0);
        return;
    }
    const TPngHeader& header = png->Header();
    // Only images with partial transparency and 8 bits per sample are converted by hand below; the
    // others take the bitmap's own assignment, where premultiplied has no effect.
    if (png->TransparencyMode() != ptmPartial || header.BitDepth != 8) {
        bitmap.Assign(*png);
        return;
    }
    // Emptied before the format changes, so that no old pixels need converting.
    bitmap.SetSize(0, 0);
    bitmap.SetAlphaFormat(premultiplied ? afPremultiplied : afDefined);
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(png->Width(), png->Height());
    const auto& palette = png->Palette();
    const auto& paletteAlpha = png->PaletteAlpha();
    for (int y = 0; y < png->Height(); ++y) {
        const uint8_t* src = png->Scanline(y);
        const uint8_t* alpha = png->AlphaScanline(y);
        uint8_t* dst = bitmap.ScanLine(y);
        for (int x = 0; x < png->Width(); ++x, dst += 4) {
            uint8_t a;
            if (header.ColorType == COLOR_RGBALPHA) {
                // Bitmap pixels lie as blue, green, red, alpha. The scanline already has its
                // colours in that order, so they are copied as they are.
                dst[0] = src[3 * x];
                dst[1] = src[3 * x + 1];
                dst[2] = src[3 * x + 2];
                a = alpha[x];
            } else if (header.ColorType == COLOR_PALETTE) {
                const uint8_t index = src[x];
                // Indices beyond the palette read as opaque black rather than past its end.
                const TPngPaletteEntry entry = index < palette.size() ? palette[index] : TPngPaletteEntry{};
                dst[0] = entry.Blue;
                dst[1] = entry.Green;
                dst[2] = entry.Red;
                // The alpha table may be shorter than the palette; entries past its end are
                // opaque.
                a = index < paletteAlpha.size() ? paletteAlpha[index] : 255;
            } else {
                dst[0] = dst[1] = dst[2] = src[x];
                a = alpha ? alpha[x] : 255;
            }
            dst[3] = a;
            if (premultiplied) {
                // Scales the colour by its alpha, rounding down: 200 at alpha 128 gives 25600 /
                // 255 = 100.
                dst[0] = uint8_t(dst[0] * a / 255);
                dst[1] = uint8_t(dst[1] * a / 255);
                dst[2] = uint8_t(dst[2] * a / 255);
            }
        }
    }
    bitmap.Modified();
}

// A null graphic leaves the bitmap as it was, whereas AssignPngWithAlpha empties it for a null
// image.
void AssignGraphicWithAlpha(TBitmap& bitmap, const TGraphic* graphic) {
    if (const auto* png = dynamic_cast<const TPngImage*>(graphic))
        AssignPngWithAlpha(bitmap, png, true);
    else if (graphic)
        bitmap.Assign(*graphic);
}

std::unique_ptr<TBitmap> LoadPictureToBitmap(const std::string& fileName) {
    TPicture picture;
    picture.LoadFromFile(fileName);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetTransparentMode(tmAuto);
    if (picture.Graphic())
        bitmap->Assign(*picture.Graphic());
    return bitmap;
}

} // namespace Tarn
