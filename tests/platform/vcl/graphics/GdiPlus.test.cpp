// The antialiased layer: ARGB colours, smoothing, fractional pens, winding paths, images through
// an opacity matrix, caller memory with negative stride, and mirroring.

#include "platform/vcl/graphics/GdiPlus.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"

#include <gtest/gtest.h>

#include <set>

using namespace vcl;

namespace {
// A white 24-bit bitmap to draw on, so a pixel that is no longer clWhite was changed by the test's
// drawing.
struct Paper {
    TBitmap Bmp;
    explicit Paper(int w = 40, int h = 40) : Bmp(w, h, pf24bit) {
        Bmp.Canvas().Brush().SetColor(clWhite);
        Bmp.Canvas().FillRect(TRect(0, 0, w, h));
    }
    // The set drops repeats, so its size tells blended edges, with their many greys, from hard
    // ones.
    std::set<TColor> Colours() {
        std::set<TColor> out;
        for (int y = 0; y < Bmp.Height(); ++y)
            for (int x = 0; x < Bmp.Width(); ++x)
                out.insert(Bmp.Pixel(x, y));
        return out;
    }
};
} // namespace

TEST(GdiPlus, ColoursSwapRedAndBlue) {
    // TColor keeps red in the low byte: 0x11 moves up to bits 16 to 23, 0x33 moves down, and the
    // alpha goes on top.
    EXPECT_EQ(MakeGPColor(0x00332211, 255), 0xFF112233u);
    Paper p(2, 2);
    TGPGraphics g(p.Bmp.Canvas());
    // With the half offset pixel 0 spans 0 to 1, so a rectangle from 0 to 2 covers both pixels
    // exactly.
    g.SetPixelOffsetMode(PixelOffsetMode::Half);
    TGPSolidBrush brush(MakeGPColor(clRed, 255));
    g.FillRectangle(brush, 0, 0, 2, 2);
    EXPECT_EQ(p.Bmp.Pixel(1, 1), clRed);
}

TEST(GdiPlus, SmoothingAntialiasesEdges) {
    Paper smooth, rough;
    TGPSolidBrush brush(MakeGPColor(clBlack, 255));
    TGPGraphics a(smooth.Bmp.Canvas());
    a.SetSmoothingMode(SmoothingMode::HighQuality);
    a.FillEllipse(brush, 2, 2, 30, 30);
    EXPECT_GT(smooth.Colours().size(), 5u);
    TGPGraphics b(rough.Bmp.Canvas());
    b.SetSmoothingMode(SmoothingMode::None);
    b.FillEllipse(brush, 2, 2, 30, 30);
    EXPECT_EQ(rough.Colours(), (std::set<TColor>{clWhite, clBlack}));
}

TEST(GdiPlus, TranslucentBrushAndFractionalPen) {
    Paper p;
    TGPGraphics g(p.Bmp.Canvas());
    g.SetSmoothingMode(SmoothingMode::AntiAlias);
    g.SetPixelOffsetMode(PixelOffsetMode::Half);
    g.FillRectangle(TGPSolidBrush(MakeGPColor(clBlack, 128)), 0, 0, 10, 10);
    // Alpha 128 over white leaves 255 * (255 - 128) / 255 = 127; the 1 allows for rounding.
    EXPECT_NEAR(GetRValue(p.Bmp.Pixel(5, 5)), 127, 1);
    TGPPen thin(MakeGPColor(clBlack, 255), 0.2f);
    // The pen spans y 5.4 to 5.6, a fifth of row 5, so pure coverage gives about 255 * 0.8 = 204.
    g.DrawLine(thin, 20, 5.5f, 35, 5.5f);
    const int v = GetRValue(p.Bmp.Pixel(25, 5));
    EXPECT_LT(v, 255); // a faint line, not a full pixel
    EXPECT_GT(v, 150);
}

TEST(GdiPlus, WindingAndAlternatePathFill) {
    // The outline goes round the centre twice in the same direction: two is even, a hole for
    // Alternate, but not zero, filled for Winding. The tip at (20, 6) is enclosed once and is
    // black in both modes.
    const std::vector<TGPPointF> star = {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
    for (FillMode mode : {FillMode::Alternate, FillMode::Winding}) {
        Paper p;
        TGPGraphics g(p.Bmp.Canvas());
        TGPGraphicsPath path(mode);
        path.AddPolygon(star);
        g.FillPath(TGPSolidBrush(MakeGPColor(clBlack, 255)), path);
        EXPECT_EQ(p.Bmp.Pixel(20, 22), mode == FillMode::Winding ? clBlack : clWhite);
        EXPECT_EQ(p.Bmp.Pixel(20, 6), clBlack);
    }
}

TEST(GdiPlus, RoundedPathFromFourArcsByDiameter) {
    Paper p;
    TGPGraphics g(p.Bmp.Canvas());
    g.SetPixelOffsetMode(PixelOffsetMode::Half);
    TGPGraphicsPath path;
    const float l = 0, t = 0, w = 40, h = 40, d = 20; // corners of diameter 20
    // Each arc takes its box, a start angle and a sweep, clockwise from the right. Straight lines
    // join consecutive arcs, so their order makes the top, right and bottom edges, and CloseFigure
    // makes the left one.
    path.AddArc(l, t, d, d, 180, 90);
    path.AddArc(l + w - d, t, d, d, 270, 90);
    path.AddArc(l + w - d, t + h - d, d, d, 0, 90);
    path.AddArc(l, t + h - d, d, d, 90, 90);
    path.CloseFigure();
    g.FillPath(TGPSolidBrush(MakeGPColor(clBlack, 255)), path);
    EXPECT_EQ(p.Bmp.Pixel(0, 0), clWhite);
    EXPECT_EQ(p.Bmp.Pixel(39, 39), clWhite);
    EXPECT_EQ(p.Bmp.Pixel(20, 0), clBlack);
    EXPECT_EQ(p.Bmp.Pixel(0, 20), clBlack);
    EXPECT_EQ(p.Bmp.Pixel(4, 4), clBlack); // inside the arc of radius 10
}

TEST(GdiPlus, ImagesWithOpacityMatrixMirroringAndNegativeStride) {
    // Two pixels stored bottom-up: scan 0 is the last row of the buffer.
    const uint8_t rows[2][8] = {{0, 0, 255, 255, 255, 0, 0, 255},  // bottom row: red, blue
                                {0, 255, 0, 255, 0, 255, 0, 255}}; // top row: green, green
    // Row y starts at rows[1] - 8 * y, so the green row is the top one. The bytes of a pixel run
    // blue, green, red, alpha.
    TGPBitmap image(2, 2, -8, GpPixelFormat::Format32bppPARGB, rows[1]);
    Paper p(4, 2);
    TGPGraphics g(p.Bmp.Canvas());
    g.SetPixelOffsetMode(PixelOffsetMode::Half);
    g.SetInterpolationMode(InterpolationMode::NearestNeighbor);
    g.DrawImage(image, 0, 0, 2, 2);
    EXPECT_EQ(p.Bmp.Pixel(0, 0), clLime);
    EXPECT_EQ(p.Bmp.Pixel(0, 1), clRed);
    EXPECT_EQ(p.Bmp.Pixel(1, 1), clBlue);

    // The width of -2 runs from x 4 back to 2, so source column 0 lands on x 3 and column 1 on x
    // 2.
    g.DrawImage(image, MakeRect(4, 0, -2, 2), 0, 0, 2, 2, UnitPixel); // mirrored into x 2..3
    EXPECT_EQ(p.Bmp.Pixel(2, 1), clBlue);
    EXPECT_EQ(p.Bmp.Pixel(3, 1), clRed);

    Paper q(2, 2);
    TGPGraphics h(q.Bmp.Canvas());
    h.SetPixelOffsetMode(PixelOffsetMode::Half);
    TGPImageAttributes attributes;
    ColorMatrix m;
    // Entry [3][3] scales alpha, turning the opaque pixels into alpha 128.
    m.m[3][3] = 128 / 255.0f;
    attributes.SetColorMatrix(m);
    attributes.SetWrapMode(WrapMode::TileFlipXY);
    h.DrawImage(image, MakeRect(0, 0, 2, 2), 0, 0, 2, 2, UnitPixel, &attributes);
    const TColor c = q.Bmp.Pixel(0, 1); // half red over white
    EXPECT_EQ(GetRValue(c), 255);
    EXPECT_NEAR(GetGValue(c), 127, 2);
}

TEST(GdiPlus, WrapsPlatformBitmaps) {
    TBitmap src(1, 1, pf32bit);
    src.SetAlphaFormat(afPremultiplied);
    uint8_t* px = src.ScanLine(0);
    // Black stays 0 when premultiplied; at alpha 128 the white paper shows through as 127.
    px[0] = px[1] = px[2] = 0, px[3] = 128;
    TGPBitmap image(src);
    Paper p(1, 1);
    TGPGraphics g(p.Bmp.Canvas());
    g.DrawImage(image, 0, 0, 1, 1);
    EXPECT_NEAR(GetRValue(p.Bmp.Pixel(0, 0)), 127, 1);
}
