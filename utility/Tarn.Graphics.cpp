/*
 * Paints a picture into a rectangle of a canvas and fills bitmaps with one colour. A draw mode is
 * first turned into placement options; CalculateDrawRects then gives the target rectangles, and
 * DrawGraphicOpacity paints each of them. Without clipping they go straight to the canvas,
 * otherwise into a temporary bitmap the size of the area, which is drawn once at the end.
 */
#include "utility/Tarn.Graphics.h"

#include "platform/rtl/Exception.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "utility/Tarn.GDI.h"

namespace Tarn {

using namespace vcl;

void FillBitmapColor(TBitmap& bitmap, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const TPixelFormat format = bitmap.PixelFormat();
    if (format != pf24bit && format != pf32bit)
        throw rtl::Exception("Unsupported pixel format.");
    const int bpp = format == pf24bit ? 3 : 4;
    for (int y = 0; y < bitmap.Height(); ++y) {
        // Each row starts from its own ScanLine, so the loop assumes nothing about row order or
        // padding in memory.
        uint8_t* p = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x, p += bpp) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
            if (bpp == 4)
                p[3] = a;
        }
    }
    bitmap.Modified();
}

TDrawOptions DrawModeToOptions(TDrawMode mode) {
    TDrawOptions o = DefaultDrawOptions();
    // Modes that do not call this keep the alignment of DefaultDrawOptions.
    const auto center = [&o] {
        o.HorizontalAlign = TLayout::Center;
        o.VerticalAlign = TLayout::Center;
    };
    switch (mode) {
    case TDrawMode::Fill:
        o.SizeMode = TDrawSizeMode::Cover;
        break;
    case TDrawMode::Fit:
        o.SizeMode = TDrawSizeMode::Contain;
        break;
    case TDrawMode::Stretch:
        o.SizeMode = TDrawSizeMode::Stretch;
        break;
    case TDrawMode::Center:
        center();
        break;
    case TDrawMode::CenterFill:
        o.SizeMode = TDrawSizeMode::Cover;
        center();
        break;
    case TDrawMode::Center3Fill:
        o.SizeMode = TDrawSizeMode::Cover;
        center();
        o.CenterDivisor = {3, 3};
        break;
    case TDrawMode::CenterFit:
        o.SizeMode = TDrawSizeMode::Contain;
        center();
        break;
    case TDrawMode::Normal:
        break;
    case TDrawMode::Tile:
        o.Tile = true;
        o.TileOverflow = {TTileOverflow::Horizontal, TTileOverflow::Vertical};
        break;
    }
    return o;
}

void DrawGraphicMode(TCanvas& canvas, const TRect& rect, const TGraphic* graphic, TDrawMode mode, int margin,
                     bool clipToRect, uint8_t opacity) {
    TDrawOptions options = DrawModeToOptions(mode);
    options.Margin = margin;
    DrawGraphicOptions(canvas, rect, graphic, options, clipToRect, opacity);
}

void DrawGraphicOptions(TCanvas& canvas, const TRect& rect, const TGraphic* graphic,
                        const TDrawOptions& options, bool clipToRect, uint8_t opacity) {
    if (!graphic)
        return;
    const std::vector<TRect> rects =
        CalculateDrawRects(TSize(graphic->Width(), graphic->Height()), rect, options);
    if (!clipToRect) {
        // The rectangles may reach beyond rect here, and the opacity is applied to each one
        // separately.
        for (const TRect& r : rects)
            DrawGraphicOpacity(canvas, r, graphic, opacity);
        return;
    }
    if (rect.IsEmpty())
        return;
    // The tiles through one transparent bitmap of the area, so what lies outside it is cut off;
    // tiles do not overlap, so one blend of the whole area gives what a blend per tile gives.
    TBitmap work(rect.Width(), rect.Height(), pf32bit);
    work.SetAlphaFormat(afPremultiplied);
    work.SetTransparent(true);
    work.Canvas().Lock();
    for (const TRect& r : rects) {
        // Shifts from canvas to bitmap coordinates: with rect.Left at 100, a tile starting at 130
        // starts at 30 in work.
        TRect moved = r;
        moved.Offset(-rect.Left, -rect.Top);
        // Besides skipping tiles that cannot be seen, this bounds the alpha loop below: a tile
        // from -10 to 40 in a bitmap 30 wide touches columns 0 to 29 only.
        const TRect visible = IntersectRect(moved, work.Canvas().ClipRect());
        if (visible.IsEmpty())
            continue;
        // Full opacity, because the final Draw applies the caller's value. Applying 128 in both
        // places would leave about a quarter instead of a half.
        DrawGraphicOpacity(work.Canvas(), moved, graphic, 255);
        if (!graphic->Transparent()) {
            // The final Draw blends by alpha, so the pixels under a graphic without transparency
            // have to be marked opaque.
            for (int y = visible.Top; y < visible.Bottom; ++y) {
                uint8_t* line = work.ScanLine(y);
                for (int x = visible.Left; x < visible.Right; ++x)
                    line[4 * x + 3] = 255;
            }
        }
    }
    canvas.Draw(rect.Left, rect.Top, work, opacity);
    work.Canvas().Unlock();
}

} // namespace Tarn
