/*
 * Passes bitmap drawing down through three layers to Lumo::DrawBitmapHighQuality.
 * CanvasDrawGraphicGdiPlus turns other graphics into a bitmap, CanvasDrawBitmapGdiPlus draws
 * without tiling and reports the change, and DrawBitmapGdiPlus makes the actual call.
 */
#include "installer/shared/Tarn.GDI.h"

#include "design/core/Lumo.GDI.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "utility/Tarn.GDI.h"

namespace Tarn {

using namespace vcl;

void DrawBitmapGdiPlus(TCanvas* dc, const TRect& rect, const TBitmap& bitmap, uint8_t opacity,
                       bool altInterpolation, bool tile) {
    // No change notification is sent at this level, so a direct caller has to call Changed on the
    // canvas itself.
    if (dc)
        Lumo::DrawBitmapHighQuality(*dc, rect, bitmap, opacity, altInterpolation, tile);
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
    // A bitmap is drawn as it is, which spares the copy made below for other graphics.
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
