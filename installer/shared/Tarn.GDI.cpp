#include "installer/shared/Tarn.GDI.h"

#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/GdiPlus.h"
#include "utility/Tarn.GDI.h"

namespace Tarn {

using namespace vcl;

void DrawBitmapGdiPlus(TCanvas* dc, const TRect& rect, const TBitmap& bitmap, uint8_t opacity,
                       bool altInterpolation, bool tile) {
    if (!dc || bitmap.Empty())
        return;
    TGPGraphics graphics(dc);
    graphics.SetSmoothingMode(SmoothingMode::Default);
    graphics.SetPixelOffsetMode(PixelOffsetMode::HighQuality);
    graphics.SetInterpolationMode(altInterpolation ? InterpolationMode::HighQuality
                                                   : InterpolationMode::HighQualityBilinear);
    const TGPBitmap image(bitmap);
    const TGPRectF dest =
        MakeRect(float(rect.Left), float(rect.Top), float(rect.Width()), float(rect.Height()));
    const float width = float(image.GetWidth()), height = float(image.GetHeight());
    if (!tile && opacity == 255) {
        graphics.DrawImage(image, dest, 0, 0, width, height, UnitPixel);
        return;
    }
    TGPImageAttributes attributes;
    ColorMatrix matrix;
    matrix.m[3][3] = float(opacity) / 255.0f;
    attributes.SetColorMatrix(matrix);
    if (tile)
        attributes.SetWrapMode(WrapMode::TileFlipXY, MakeColor(255, 0, 0, 0));
    graphics.DrawImage(image, dest, 0, 0, width, height, UnitPixel, &attributes);
}

void CanvasDrawBitmapGdiPlus(TCanvas& canvas, const TRect& rect, const TBitmap& bitmap, uint8_t opacity,
                             bool altInterpolation) {
    DrawBitmapGdiPlus(canvas.Handle(), rect, bitmap, opacity, altInterpolation, false);
    canvas.Changed();
}

void CanvasDrawGraphicGdiPlus(TCanvas& canvas, const TRect& rect, const TGraphic* graphic, uint8_t opacity,
                              bool altInterpolation) {
    if (!graphic || graphic->Empty())
        return;
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(graphic)) {
        CanvasDrawBitmapGdiPlus(canvas, rect, *bitmap, opacity, altInterpolation);
        return;
    }
    TBitmap temporary;
    AssignGraphicWithAlpha(temporary, graphic);
    // A graphic made see-through by its colour key stays so as a bitmap (alpha bitmaps ignore it).
    temporary.SetTransparent(graphic->Transparent());
    CanvasDrawBitmapGdiPlus(canvas, rect, temporary, opacity, altInterpolation);
}

} // namespace Tarn
