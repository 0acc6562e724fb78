// The antialiased shapes through their work bitmap, the alpha bitmap, high-quality bitmap drawing,
// drawing by mode with clipping, PNG conversion, alpha and inverted copies and borders.

#include "design/core/Lumo.GDI.h"
#include "design/core/Lumo.Graphics.h"
#include "design/core/Lumo.VarHelpers.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/PngImage.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Lumo;
using vcl::TBitmap;
using vcl::TRect;

namespace {

// An opaque 24-bit bitmap of one colour.
std::unique_ptr<TBitmap> Filled(int W, int H, vcl::TColor Color, vcl::TPixelFormat Format = vcl::pf24bit) {
    auto bitmap = std::make_unique<TBitmap>(W, H, Format);
    bitmap->Canvas().Brush().SetColor(Color);
    bitmap->Canvas().FillRect(TRect(0, 0, W, H));
    return bitmap;
}

// The smallest rectangle holding every pixel whose colour is not Background.
TRect ChangedBounds(const TBitmap& Bitmap, vcl::TColor Background) {
    // The rectangle starts inside out, left and top at the bitmap's size and right and bottom at
    // 0, so the first differing pixel sets all four sides. A bitmap with no such pixel returns it
    // as it is: a 10 x 10 one gives (10, 10, 0, 0), which the tests below compare with to show
    // that nothing was drawn.
    TRect r(Bitmap.Width(), Bitmap.Height(), 0, 0);
    for (int y = 0; y < Bitmap.Height(); ++y)
        for (int x = 0; x < Bitmap.Width(); ++x)
            if (Bitmap.Pixel(x, y) != Background) {
                r.Left = std::min(r.Left, x);
                r.Top = std::min(r.Top, y);
                // Right and bottom are exclusive, hence the + 1: a single changed pixel at (3, 4)
                // gives (3, 4, 4, 5), directly comparable with the rectangles passed to the
                // drawing calls.
                r.Right = std::max(r.Right, x + 1);
                r.Bottom = std::max(r.Bottom, y + 1);
            }
    return r;
}

// Each channel is compared on its own, so blended results may be off by a rounding step: 127
// passes for 128 with the default tolerance, 125 does not.
bool Near(vcl::TColor A, vcl::TColor B, int Tolerance = 2) {
    return std::abs(vcl::GetRValue(A) - vcl::GetRValue(B)) <= Tolerance &&
           std::abs(vcl::GetGValue(A) - vcl::GetGValue(B)) <= Tolerance &&
           std::abs(vcl::GetBValue(A) - vcl::GetBValue(B)) <= Tolerance;
}

TEST(LumoShapes, PenWidthPadsTheWorkBitmapAndNothingLandsOutsideIt) {
    struct Case {
        float PenWidth;
        TRect WorkArea; // where the work bitmap lands: Rect grown by Trunc(PenWidth)
    };
    const TRect rect(10, 10, 50, 30);
    // A width of 3 moves each side out by 3, from (10, 10, 50, 30) to (7, 7, 53, 33); 0.9
    // truncates to 0, so the work area is the rectangle itself.
    for (const Case& c : {Case{3, TRect(7, 7, 53, 33)}, Case{0.9f, TRect(10, 10, 50, 30)}}) {
        SCOPED_TRACE(c.PenWidth);
        auto canvas = Filled(64, 48, vcl::clWhite);
        const auto pen = MakeGPPen(MakeGPColor(vcl::clBlack), c.PenWidth);
        int changes = 0;
        // Attached after the white fill, so that only notifications caused by the shape are
        // counted.
        canvas->Canvas().OnChange = [&](vcl::TCanvas&) { ++changes; };
        // Without a brush only the outline is drawn, which is why (30, 20) must still be white
        // below.
        GDIRectangle(canvas->Canvas(), rect, nullptr, pen.get());
        const TRect changed = ChangedBounds(*canvas, vcl::clWhite);
        // These four are limits, not exact bounds. They would also hold if nothing were drawn, as
        // (64, 48, 0, 0) meets them all; the check of the edge pixel (10, 20) rules that out.
        EXPECT_GE(changed.Left, c.WorkArea.Left);
        EXPECT_GE(changed.Top, c.WorkArea.Top);
        EXPECT_LE(changed.Right, c.WorkArea.Right);
        EXPECT_LE(changed.Bottom, c.WorkArea.Bottom);
        // The outline sits on the rectangle's edge; the inside stays as it was.
        EXPECT_NE(canvas->Pixel(10, 20), vcl::clWhite);
        EXPECT_EQ(canvas->Pixel(30, 20), vcl::clWhite);
        // Drawing through a work bitmap must still tell the destination canvas's listener; how
        // many times is left open.
        EXPECT_GE(changes, 1);
    }
    // A 3-pixel pen reaches beyond the rectangle, into the padding.
    auto canvas = Filled(64, 48, vcl::clWhite);
    const auto pen = MakeGPPen(MakeGPColor(vcl::clBlack), 3);
    GDIRectangle(canvas->Canvas(), rect, nullptr, pen.get());
    EXPECT_LT(ChangedBounds(*canvas, vcl::clWhite).Left, 10);
}

TEST(LumoShapes, FillsBlendTheirAlphaOverTheCanvas) {
    // Translucent red over white: half red, half white. The work bitmap cuts the fill at the
    // rectangle; drawn directly its antialiased edge may touch one pixel more.
    for (const bool throughWorkBitmap : {true, false}) {
        SCOPED_TRACE(throughWorkBitmap);
        auto canvas = Filled(40, 40, vcl::clWhite);
        GDIFillRect(canvas->Canvas(), TRect(5, 5, 25, 25), vcl::clRed, 128, throughWorkBitmap);
        // Alpha 128 of 255 leaves 127/255 of the white: red stays 255, while green and blue fall
        // from 255 to 127.
        EXPECT_TRUE(Near(canvas->Pixel(15, 15), vcl::RGB(255, 127, 127)));
        // The fill covers columns 5 to 24. Testing 3 and 26 leaves columns 4 and 25 free for the
        // antialiased edge of the direct drawing; the exact bounds are asked only of the work
        // bitmap.
        EXPECT_EQ(canvas->Pixel(3, 15), vcl::clWhite);
        EXPECT_EQ(canvas->Pixel(26, 15), vcl::clWhite);
        if (throughWorkBitmap) {
            EXPECT_EQ(ChangedBounds(*canvas, vcl::clWhite), TRect(5, 5, 25, 25));
        }
    }
}

TEST(LumoShapes, RoundedCornersAndEllipsesLeaveTheCornersFree) {
    const auto brush = MakeGPBrush(MakeGPColor(vcl::clBlue));
    struct Case {
        const char* Name;
        int Roundness;
        bool Ellipse;
        bool CornerPainted;
    };
    // The square case is the control: it shows that pixel (5, 5) does get painted when nothing
    // rounds the corner off.
    for (const Case& c : {Case{"square corners", 0, false, true}, Case{"round corners", 16, false, false},
                          Case{"ellipse", 0, true, false}}) {
        SCOPED_TRACE(c.Name);
        auto canvas = Filled(40, 40, vcl::clWhite);
        const TRect rect(4, 4, 36, 36);
        if (c.Ellipse)
            GDIEllipse(canvas->Canvas(), rect, brush.get(), nullptr);
        else
            GDIRoundRect(canvas->Canvas(), FXRoundRect(rect, c.Roundness), brush.get(), nullptr);
        EXPECT_EQ(canvas->Pixel(20, 20), vcl::clBlue);
        // Only pure blue counts as painted, so a partly covered edge pixel would count as free.
        // For the ellipse, (5, 5) lies about 20.5 pixels from the centre, well beyond the radius
        // of 16.
        EXPECT_EQ(canvas->Pixel(5, 5) == vcl::clBlue, c.CornerPainted);
        // The rectangle covers columns 4 to 35, so 3 and 36 are the first ones outside it.
        EXPECT_EQ(canvas->Pixel(3, 20), vcl::clWhite);
        EXPECT_EQ(canvas->Pixel(36, 20), vcl::clWhite);
    }
}

TEST(LumoAlphaBitmap, BecomesTransparent32BitOfTheSize) {
    // Starting from a white 24-bit bitmap of another size means format, size and content all have
    // to change; leftover white would show in the byte check.
    auto bitmap = Filled(5, 5, vcl::clWhite);
    SetupAlphaBitmap(*bitmap, 7, 3);
    EXPECT_EQ(bitmap->PixelFormat(), vcl::pf32bit);
    EXPECT_EQ(bitmap->AlphaFormat(), vcl::afPremultiplied);
    // The sizes are asserted, not just expected, because the loop below reads raw rows by them.
    ASSERT_EQ(bitmap->Width(), 7);
    ASSERT_EQ(bitmap->Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 7 * 4; ++i)
            ASSERT_EQ(bitmap->ScanLine(y)[i], 0);
    // A negative width counts as 0, while the height is still taken over.
    SetupAlphaBitmap(*bitmap, -4, 2);
    EXPECT_EQ(bitmap->Width(), 0);
    EXPECT_EQ(bitmap->Height(), 2);
}

TEST(LumoHighQuality, DrawsWithOpacityAndReadsAlphaByItsFormat) {
    struct Case {
        const char* Name;
        vcl::TPixelFormat Format;
        vcl::TAlphaFormat Alpha;
        uint8_t Opacity;
        vcl::TColor Expected; // white source over black
        bool Keyed = false;   // white is the bitmap's colour key
    };
    const Case cases[] = {
        {"24 bit opaque", vcl::pf24bit, vcl::afIgnored, 255, vcl::clWhite},
        {"24 bit half", vcl::pf24bit, vcl::afIgnored, 128, vcl::RGB(128, 128, 128)},
        {"32 bit, alpha ignored", vcl::pf32bit, vcl::afIgnored, 255, vcl::clWhite},
        {"32 bit premultiplied, half alpha", vcl::pf32bit, vcl::afPremultiplied, 255,
         vcl::RGB(128, 128, 128)},
        {"24 bit, its colour key left out", vcl::pf24bit, vcl::afIgnored, 255, vcl::clBlack, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBitmap source(6, 6, c.Format);
        source.SetAlphaFormat(c.Alpha);
        // The source of the keyed case is white all over, so leaving out its key colour leaves out
        // the whole picture and the canvas stays black.
        source.SetTransparent(c.Keyed);
        const int bpp = c.Format == vcl::pf24bit ? 3 : 4;
        // Every fourth byte of a 32-bit pixel is its alpha. In the premultiplied case colour and
        // alpha are both 128, which stands for white at half opacity: over black it gives 128 + 0
        // = 128. With alpha ignored the byte is 0, so code that read it anyway would draw nothing
        // and fail.
        for (int y = 0; y < 6; ++y)
            for (int i = 0; i < 6 * bpp; ++i) // alpha ignored: its byte stays 0
                source.ScanLine(y)[i] = (bpp == 4 && i % 4 == 3) ? (c.Alpha == vcl::afIgnored ? 0 : 128)
                                        : c.Alpha == vcl::afPremultiplied ? 128
                                                                          : 255;
        auto canvas = Filled(30, 30, vcl::clBlack);
        DrawHighQuality(canvas->Canvas(), TRect(0, 0, 30, 30), source, c.Opacity);
        EXPECT_TRUE(Near(canvas->Pixel(15, 15), c.Expected)) << std::hex << canvas->Pixel(15, 15);
        // The corner is tested as well as the centre because enlarging 6 x 6 to 30 x 30 must not
        // fade the picture towards its border.
        EXPECT_TRUE(Near(canvas->Pixel(0, 0), c.Expected)) << std::hex << canvas->Pixel(0, 0);
    }
    // An empty bitmap draws nothing.
    auto canvas = Filled(10, 10, vcl::clBlack);
    DrawBitmapHighQuality(canvas->Canvas(), TRect(0, 0, 10, 10), TBitmap(), 255, true, true);
    EXPECT_EQ(ChangedBounds(*canvas, vcl::clBlack), TRect(10, 10, 0, 0));
}

TEST(LumoDrawMode, TilesClippedToTheRectangleNeverPaintOutsideIt) {
    auto tile = Filled(30, 30, vcl::clRed);
    // The rectangle is 65 x 50, no multiple of the 30-pixel tile in either direction. Unclipped,
    // the tiles end at 10 + 3 * 30 = 100 and 10 + 2 * 30 = 70, which the 100 x 100 canvas just
    // holds.
    const TRect rect(10, 10, 75, 60);
    for (const bool clip : {true, false}) {
        SCOPED_TRACE(clip);
        auto canvas = Filled(100, 100, vcl::clWhite);
        DrawGraphicMode(canvas->Canvas(), rect, tile.get(), TDrawMode::Tile, 0, clip, 255);
        const TRect changed = ChangedBounds(*canvas, vcl::clWhite);
        if (clip)
            EXPECT_EQ(changed, rect);
        else // 3 x 2 tiles of 30 reach beyond the rectangle
            EXPECT_EQ(changed, TRect(10, 10, 100, 70));
        // The last pixel inside the rectangle belongs to a cut tile; clipping has to shorten such
        // a tile, not drop it.
        EXPECT_EQ(canvas->Pixel(74, 59), vcl::clRed);
    }
}

TEST(LumoPng, WithoutPartialTransparencyTheOrdinaryConversionApplies) {
    vcl::TPngImage png;
    png.CreateBlank(vcl::COLOR_RGB, 3, 2);
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 9; ++i)
            png.Scanline(y)[i] = uint8_t(10 * y + i);
    // A plain Assign of the same PNG serves as the reference, so the test does not fix which pixel
    // format the ordinary conversion picks.
    TBitmap converted, ordinary;
    AlphaBitmapFromPng(converted, &png, true);
    ordinary.Assign(png);
    ASSERT_EQ(converted.PixelFormat(), ordinary.PixelFormat());
    ASSERT_EQ(converted.AlphaFormat(), ordinary.AlphaFormat());
    ASSERT_EQ(converted.Width(), 3);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(converted.Pixel(x, y), ordinary.Pixel(x, y));
    // With an alpha channel the pixels become premultiplied 32-bit ones.
    png.CreateAlpha();
    // One white pixel at alpha 128 is enough to show the premultiplying: each colour byte becomes
    // 255 * 128 / 255 = 128, equal to the alpha byte.
    png.AlphaScanline(0)[0] = 128;
    png.Scanline(0)[0] = png.Scanline(0)[1] = png.Scanline(0)[2] = 255;
    AlphaBitmapFromPng(converted, &png, true);
    EXPECT_EQ(converted.PixelFormat(), vcl::pf32bit);
    EXPECT_EQ(converted.AlphaFormat(), vcl::afPremultiplied);
    EXPECT_EQ(converted.ScanLine(0)[0], 128);
    EXPECT_EQ(converted.ScanLine(0)[3], 128);
    // A null image empties the target, although it still held the picture of the conversion
    // before.
    AlphaBitmapFromPng(converted, nullptr, true);
    EXPECT_TRUE(converted.Empty());
}

TEST(LumoCopies, AlphaCopyBlendsAndInvertedCopyXors) {
    auto source = Filled(10, 10, vcl::clWhite);
    auto canvas = Filled(20, 20, vcl::clBlack);
    // The copy stretches 10 columns to 20, so the pixel at column 15 is reached only if the
    // scaling works; row 15 lies below the target and must stay black.
    CopyRectAlpha(canvas->Canvas(), TRect(0, 0, 20, 10), source->Canvas(), TRect(0, 0, 10, 10), 128);
    EXPECT_TRUE(Near(canvas->Pixel(15, 5), vcl::RGB(128, 128, 128)));
    EXPECT_EQ(canvas->Pixel(15, 15), vcl::clBlack);

    // The three channels differ so that swapped ones would show: 0x0F xor 0xFF is 0xF0, 0x0F xor
    // 0x0F is 0x00, and 0x0F xor 0x00 is 0x0F.
    auto caret = Filled(2, 10, vcl::RGB(0xFF, 0x0F, 0x00));
    auto text = Filled(20, 20, vcl::RGB(0x0F, 0x0F, 0x0F));
    DrawInverted(*caret, text->Canvas(), TRect(5, 5, 7, 15));
    EXPECT_EQ(text->Pixel(5, 5), vcl::RGB(0xF0, 0x00, 0x0F));
    EXPECT_EQ(text->Pixel(6, 14), vcl::RGB(0xF0, 0x00, 0x0F));
    EXPECT_EQ(ChangedBounds(*text, vcl::RGB(0x0F, 0x0F, 0x0F)), TRect(5, 5, 7, 15));
}

TEST(LumoBorder, ThicknessLiesJustInsideTheCanvasOrigin) {
    // The border is Thickness pixels wide on every side of (0, 0, W, H); Rect's position is ignored.
    const int W = 30, H = 20;
    for (const int thickness : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(thickness);
        // The canvas is 10 pixels larger than the border each way, so painting beyond W and H
        // would show up in the bounds.
        auto canvas = Filled(40, 30, vcl::clWhite);
        // The area inside the border is expected in the canvas's current brush colour, so the
        // brush has to be set before the call.
        canvas->Canvas().Brush().SetColor(vcl::clBlue);
        DrawBorder(canvas->Canvas(), TRect(5, 5, 5 + W, 5 + H), vcl::clRed, uint8_t(thickness), 0);
        if (thickness == 0) {
            // Thickness 0 skips the inner fill too: not even blue appears. The checks below would
            // fail for it, hence the continue.
            EXPECT_EQ(ChangedBounds(*canvas, vcl::clWhite), TRect(40, 30, 0, 0));
            continue;
        }
        EXPECT_EQ(ChangedBounds(*canvas, vcl::clWhite), TRect(0, 0, W, H));
        // Samples are taken halfway along each side, away from the corners. For thickness 4 and W
        // = 30, columns 0 to 3 and 26 to 29 must be red.
        for (int i = 0; i < thickness; ++i) {
            EXPECT_EQ(canvas->Pixel(i, H / 2), vcl::clRed) << i;
            EXPECT_EQ(canvas->Pixel(W - 1 - i, H / 2), vcl::clRed) << i;
            EXPECT_EQ(canvas->Pixel(W / 2, i), vcl::clRed) << i;
            EXPECT_EQ(canvas->Pixel(W / 2, H - 1 - i), vcl::clRed) << i;
        }
        // The first pixel past the border must already be blue, columns 4 and 25 for thickness 4;
        // together with the loop this fixes the width of the left and right sides exactly.
        EXPECT_EQ(canvas->Pixel(thickness, H / 2), vcl::clBlue);
        EXPECT_EQ(canvas->Pixel(W - 1 - thickness, H / 2), vcl::clBlue);
    }
}

} // namespace
