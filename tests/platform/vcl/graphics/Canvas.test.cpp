// TCanvas: pixel-exact shapes without antialiasing, GDI line and rectangle conventions, picture
// drawing with opacity, AlphaBlend and the inverted blit.

#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

using namespace vcl;

namespace {

// A white 24-bit bitmap to draw on.
struct Surface {
    TBitmap Bmp;
    explicit Surface(int w = 40, int h = 40) : Bmp(w, h, pf24bit) {
        Bmp.Canvas().Brush().SetColor(clWhite);
        Bmp.Canvas().FillRect(TRect(0, 0, w, h));
    }
    TCanvas& C() { return Bmp.Canvas(); }
    // Collects each distinct colour on the bitmap, so that comparing with an exact set also
    // catches a single blended edge pixel.
    std::set<TColor> Colours() {
        std::set<TColor> out;
        for (int y = 0; y < Bmp.Height(); ++y)
            for (int x = 0; x < Bmp.Width(); ++x)
                out.insert(Bmp.Pixel(x, y));
        return out;
    }
};

} // namespace

TEST(Canvas, RectangleOutlinesTheLastPixelInsideRightAndBottom) {
    Surface s;
    s.C().Pen().SetColor(clRed);
    s.C().Brush().SetColor(clBlue);
    // Right and bottom are exclusive: the shape covers x = 5 to 14 and y = 5 to 9, with the pen on
    // the border pixels and the brush inside.
    s.C().Rectangle(5, 5, 15, 10);
    EXPECT_EQ(s.Bmp.Pixel(5, 5), clRed);
    EXPECT_EQ(s.Bmp.Pixel(14, 9), clRed);
    EXPECT_EQ(s.Bmp.Pixel(15, 9), clWhite);
    EXPECT_EQ(s.Bmp.Pixel(14, 10), clWhite);
    EXPECT_EQ(s.Bmp.Pixel(6, 6), clBlue);
    EXPECT_EQ(s.Bmp.Pixel(4, 5), clWhite);
}

TEST(Canvas, LineToLeavesOutTheEndPixel) {
    Surface s;
    s.C().Pen().SetColor(clBlack);
    s.C().MoveTo(2, 3);
    s.C().LineTo(8, 3);
    EXPECT_EQ(s.Bmp.Pixel(2, 3), clBlack);
    EXPECT_EQ(s.Bmp.Pixel(7, 3), clBlack);
    EXPECT_EQ(s.Bmp.Pixel(8, 3), clWhite);
    EXPECT_EQ(s.C().PenPos(), TPoint(8, 3));
    s.C().LineTo(8, 9); // vertical, from the pen position
    // The first line left this pixel out; the second draws it as its start, so joined lines paint
    // their corner once.
    EXPECT_EQ(s.Bmp.Pixel(8, 3), clBlack);
    EXPECT_EQ(s.Bmp.Pixel(8, 8), clBlack);
    EXPECT_EQ(s.Bmp.Pixel(8, 9), clWhite);
    s.C().MoveTo(20, 20);
    s.C().LineTo(25, 25); // diagonal
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.Bmp.Pixel(20 + i, 20 + i), clBlack);
    EXPECT_EQ(s.Bmp.Pixel(25, 25), clWhite);
}

// Colour-key windows need shape edges of exactly the fill or the background colour.
TEST(Canvas, RoundRectAndEllipseHaveNoBlendedEdges) {
    Surface s;
    s.C().Pen().SetColor(clFuchsia);
    // Pen and brush share one colour, so a third colour on the surface could only come from
    // antialiasing.
    s.C().Brush().SetColor(clFuchsia);
    s.C().RoundRect(3, 3, 37, 30, 12, 12);
    EXPECT_EQ(s.Colours(), (std::set<TColor>{clWhite, clFuchsia}));
    EXPECT_EQ(s.Bmp.Pixel(3, 3), clWhite);    // the corner is cut
    EXPECT_EQ(s.Bmp.Pixel(20, 3), clFuchsia); // the edge is not
    EXPECT_EQ(s.Bmp.Pixel(20, 29), clFuchsia);
    EXPECT_EQ(s.Bmp.Pixel(20, 30), clWhite);

    Surface e;
    e.C().Pen().SetStyle(psClear);
    e.C().Brush().SetColor(clNavy);
    e.C().Ellipse(0, 0, 40, 20);
    EXPECT_EQ(e.Colours(), (std::set<TColor>{clWhite, clNavy}));
    EXPECT_EQ(e.Bmp.Pixel(20, 10), clNavy);
    EXPECT_EQ(e.Bmp.Pixel(0, 0), clWhite);
}

TEST(Canvas, PolygonFillsWithTheAlternateRule) {
    Surface s(30, 30);
    s.C().Pen().SetStyle(psClear);
    s.C().Brush().SetColor(clBlack);
    // A five-pointed star: its centre lies inside twice and stays empty.
    s.C().Polygon({{15, 0}, {24, 29}, {0, 10}, {29, 10}, {6, 29}});
    // A ray from here to the right crosses two edges, at about x = 19.7 and 22.9; an even count
    // means outside.
    EXPECT_EQ(s.Bmp.Pixel(15, 15), clWhite);
    // Here the ray crosses one edge, near x = 16.2, so the tip is filled.
    EXPECT_EQ(s.Bmp.Pixel(15, 4), clBlack);
    EXPECT_EQ(s.Colours(), (std::set<TColor>{clWhite, clBlack}));
}

TEST(Canvas, ClearBrushAndPenDrawNothing) {
    Surface s;
    s.C().Brush().SetStyle(bsClear);
    s.C().Pen().SetStyle(psClear);
    s.C().Rectangle(0, 0, 40, 40);
    s.C().FillRect(TRect(0, 0, 40, 40));
    EXPECT_EQ(s.Colours(), std::set<TColor>{clWhite});
}

TEST(Canvas, ClipRectLimitsDrawing) {
    Surface s;
    EXPECT_EQ(s.C().ClipRect(), TRect(0, 0, 40, 40));
    s.C().SetClipRect(TRect(10, 10, 20, 20));
    s.C().Brush().SetColor(clGreen);
    s.C().FillRect(TRect(0, 0, 40, 40));
    EXPECT_EQ(s.Bmp.Pixel(9, 9), clWhite);
    EXPECT_EQ(s.Bmp.Pixel(10, 10), clGreen);
    EXPECT_EQ(s.Bmp.Pixel(20, 20), clWhite);
}

TEST(Canvas, DrawWithOpacityBlendsOverTheBackground) {
    Surface s(4, 4);
    TBitmap red(2, 2, pf24bit);
    red.Canvas().Brush().SetColor(clRed);
    red.Canvas().FillRect(TRect(0, 0, 2, 2));
    // At opacity 128 white's green falls to 255 * 127 / 255 = 127, while red stays 255 because
    // both colours have it in full. The picture covers (1, 1) to (2, 2).
    s.C().Draw(1, 1, red, 128);
    const TColor c = s.Bmp.Pixel(1, 1);
    EXPECT_EQ(GetRValue(c), 255);
    EXPECT_NEAR(GetGValue(c), 127, 1);
    EXPECT_EQ(s.Bmp.Pixel(0, 0), clWhite);
    EXPECT_EQ(s.Bmp.Pixel(3, 3), clWhite);
}

TEST(Canvas, PerPixelAlphaTimesConstantOpacity) {
    Surface s(2, 1);
    TBitmap src(2, 1, pf32bit);
    src.SetAlphaFormat(afPremultiplied);
    uint8_t* p = src.ScanLine(0);
    // pixel 0: black at alpha 128 (premultiplied zeros), pixel 1: fully transparent
    p[0] = p[1] = p[2] = 0, p[3] = 128;
    p[4] = p[5] = p[6] = p[7] = 0;
    s.C().Draw(0, 0, src, 255);
    // Premultiplied blending adds the source to the background times 1 - alpha: 0 + 255 * 127 /
    // 255 = 127.
    EXPECT_NEAR(GetRValue(s.Bmp.Pixel(0, 0)), 127, 1);
    EXPECT_EQ(s.Bmp.Pixel(1, 0), clWhite);

    Surface half(1, 1);
    half.C().Draw(0, 0, src, 128); // 0.5 * 0.5 of black
    // Both alphas multiply: 128 * 128 / 255 is about 64, so 255 - 64 = 191 of the white remains.
    EXPECT_NEAR(GetRValue(half.Bmp.Pixel(0, 0)), 191, 1);

    Surface ignored(1, 1); // alpha ignored: drawn opaque
    src.SetAlphaFormat(afIgnored);
    ignored.C().Draw(0, 0, src);
    EXPECT_EQ(ignored.Bmp.Pixel(0, 0), clBlack);
}

TEST(Canvas, AlphaBlendWithAndWithoutSourceAlpha) {
    TBitmap src(1, 1, pf32bit);
    uint8_t* p = src.ScanLine(0);
    p[0] = p[1] = p[2] = 0, p[3] = 0; // black, alpha 0
    BLENDFUNCTION blend;
    // With the constant alpha at its full value, only the source's alpha bytes can change the
    // result, and these count only once AlphaFormat asks for them.
    blend.SourceConstantAlpha = 255;

    Surface opaque(1, 1);
    AlphaBlend(opaque.C(), 0, 0, 1, 1, src.Canvas(), 0, 0, 1, 1, blend);
    EXPECT_EQ(opaque.Bmp.Pixel(0, 0), clBlack); // alpha bytes not read

    Surface perPixel(1, 1);
    blend.AlphaFormat = AC_SRC_ALPHA;
    AlphaBlend(perPixel.C(), 0, 0, 1, 1, src.Canvas(), 0, 0, 1, 1, blend);
    // Alpha 0 with zero colour adds nothing and keeps all of the background.
    EXPECT_EQ(perPixel.Bmp.Pixel(0, 0), clWhite);
}

TEST(Canvas, StretchDrawAndMirroredCopy) {
    TBitmap src(2, 1, pf24bit);
    src.SetPixel(0, 0, clRed);
    src.SetPixel(1, 0, clBlue);
    Surface s(8, 2);
    s.C().StretchDraw(TRect(0, 0, 8, 2), src);
    EXPECT_EQ(s.Bmp.Pixel(0, 0), clRed);
    EXPECT_EQ(s.Bmp.Pixel(7, 1), clBlue);
    Surface m(2, 1);
    // Left is greater than right in the target, which mirrors the copy: source column 0 lands in
    // target column 1.
    m.C().CopyRect(TRect(2, 0, 0, 1), src.Canvas(), TRect(0, 0, 2, 1));
    EXPECT_EQ(m.Bmp.Pixel(0, 0), clBlue);
    EXPECT_EQ(m.Bmp.Pixel(1, 0), clRed);
}

TEST(Canvas, InvertedBlitTwiceRestores) {
    Surface s(4, 4);
    s.C().Brush().SetColor(RGB(10, 200, 30));
    s.C().FillRect(TRect(0, 0, 2, 4));
    TBitmap caret(2, 2, pf24bit);
    caret.Canvas().Brush().SetColor(clWhite);
    caret.Canvas().FillRect(TRect(0, 0, 2, 2));
    // SRCINVERT combines source and target by XOR, and XOR with white flips each bit: 10, 200, 30
    // becomes 245, 55, 225. Doing it twice gives the start again. The blit spans x = 1 and 2, half
    // on the coloured area and half on white.
    BitBlt(s.C(), 1, 1, 2, 2, caret.Canvas(), 0, 0, SRCINVERT);
    EXPECT_EQ(s.Bmp.Pixel(1, 1), RGB(245, 55, 225));
    EXPECT_EQ(s.Bmp.Pixel(2, 1), clBlack);
    EXPECT_EQ(s.Bmp.Pixel(0, 0), RGB(10, 200, 30));
    BitBlt(s.C(), 1, 1, 2, 2, caret.Canvas(), 0, 0, SRCINVERT);
    EXPECT_EQ(s.Bmp.Pixel(1, 1), RGB(10, 200, 30));
    EXPECT_EQ(s.Bmp.Pixel(2, 1), clWhite);
}

TEST(Canvas, ChangeNotificationsBracketDrawing) {
    Surface s;
    int changing = 0, changed = 0;
    // Set after Surface has painted itself, so its own fill is not counted.
    s.C().OnChanging = [&](TCanvas&) { ++changing; };
    s.C().OnChange = [&](TCanvas&) { ++changed; };
    s.C().FillRect(TRect(0, 0, 5, 5));
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(changed, 1);
}

namespace {

// A premultiplied 32-bit bitmap with a pattern of colours and alphas, the same for every seed.
std::unique_ptr<TBitmap> Pattern(int w, int h, int seed) {
    // The same size and seed give the same bytes, which lets a test start two bitmaps from
    // identical pixels.
    auto bitmap = std::make_unique<TBitmap>(w, h, pf32bit);
    bitmap->SetAlphaFormat(afPremultiplied);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = bitmap->ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const int alpha = (x * 37 + y * 91 + seed * 53) % 256;
            row[x * 4 + 3] = uint8_t(alpha);
            // Each colour is alpha times 0 to 10 tenths, so it never exceeds alpha, as
            // premultiplied pixels require. For x = 1, y = 0, seed = 1 alpha is 90 and the blue,
            // green and red bytes are 18, 81 and 45.
            for (int c = 0; c < 3; ++c)
                row[x * 4 + c] = uint8_t(alpha * ((x + y * 3 + c * 7 + seed) % 11) / 10);
        }
    }
    return bitmap;
}

// For 32-bit bitmaps only, as it reads Width * 4 bytes from each row.
std::vector<uint8_t> Bytes(const TBitmap& bitmap) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < bitmap.Height(); ++y)
        bytes.insert(bytes.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Width() * 4);
    return bytes;
}

} // namespace

// Plain fills and unscaled copies write the pixels without cairo; they must give what cairo gives.
// Excluding one pixel the drawing covers sends it through cairo; the other pixels must match.
TEST(Canvas, PlainFillsAndCopiesGiveWhatCairoGives) {
    const auto source = Pattern(12, 9, 1), dot = Pattern(1, 1, 3), opaque = Pattern(12, 9, 4);
    opaque->SetAlphaFormat(afIgnored);
    struct TCase {
        const char* Name;
        TPoint Origin;
        TRect Clip; // empty: none
        // In the same shifted coordinates as the drawing; it must lie inside both the drawn area
        // and the clip, or excluding it would change nothing.
        TPoint Excluded;
        std::function<void(TCanvas&)> Draw;
    };
    // The targets are 20 x 16 and the larger pictures 12 x 9. The copy reaching past the source
    // asks for columns 2 to 15 of 12. The copy onto itself overlaps its own source, where a plain
    // top-down row copy would read rows already overwritten.
    const TCase cases[] = {
        {"fill, partly outside", {}, {}, {2, 9}, [](TCanvas& c) { c.FillRect(TRect(-3, 5, 9, 40)); }},
        {"fill in a clip, shifted",
         {3, -2},
         TRect(1, 1, 8, 12),
         {4, 4},
         [](TCanvas& c) { c.FillRect(TRect(0, 0, 30, 30)); }},
        {"copy, partly outside",
         {},
         {},
         {12, 3},
         [&](TCanvas& c) { c.CopyRect(TRect(10, -2, 22, 7), source->Canvas(), TRect(0, 0, 12, 9)); }},
        {"copy of a part in a clip, shifted",
         {-1, 2},
         TRect(2, 0, 9, 6),
         {5, 3},
         [&](TCanvas& c) { c.CopyRect(TRect(0, 0, 8, 5), source->Canvas(), TRect(3, 2, 11, 7)); }},
        {"copy reaching past the source",
         {},
         {},
         {13, 4},
         [&](TCanvas& c) { c.CopyRect(TRect(0, 0, 14, 9), source->Canvas(), TRect(2, 0, 16, 9)); }},
        {"copy of one pixel over many",
         {},
         {},
         {6, 6},
         [&](TCanvas& c) { c.CopyRect(TRect(3, 2, 15, 12), dot->Canvas(), TRect(9, 4, 21, 14)); }},
        {"blend, partly outside", {}, {}, {16, 13}, [&](TCanvas& c) { c.Draw(14, 11, *source); }},
        {"opaque picture, alpha ignored", {}, {}, {9, 8}, [&](TCanvas& c) { c.Draw(4, 3, *opaque); }},
        {"blend in a clip, shifted",
         {2, 1},
         TRect(0, 3, 10, 9),
         {5, 5},
         [&](TCanvas& c) { c.Draw(1, 0, *source); }},
        {"copy onto itself",
         {},
         {},
         {7, 7},
         [](TCanvas& c) { c.CopyRect(TRect(2, 2, 10, 10), c, TRect(0, 0, 8, 8)); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto direct = Pattern(20, 16, 2), drawn = Pattern(20, 16, 2);
        for (TBitmap* bitmap : {direct.get(), drawn.get()}) {
            bitmap->Canvas().Brush().SetColor(RGB(30, 140, 220));
            bitmap->Canvas().SetOrigin(c.Origin);
            bitmap->Canvas().SetClipRect(c.Clip);
        }
        // The one difference between the two bitmaps; brush, origin and clip are equal, so any
        // other mismatch comes from the drawing path.
        drawn->Canvas().SetClipExclusions(
            {TRect(c.Excluded.X, c.Excluded.Y, c.Excluded.X + 1, c.Excluded.Y + 1)});
        const std::vector<uint8_t> before = Bytes(*drawn);
        c.Draw(direct->Canvas());
        c.Draw(drawn->Canvas());
        std::vector<uint8_t> expected = Bytes(*drawn), actual = Bytes(*direct);
        // The excluded pixel, in the bitmap: cairo left it as it was.
        const size_t excluded =
            (size_t(c.Excluded.Y + c.Origin.Y) * 20 + size_t(c.Excluded.X + c.Origin.X)) * 4;
        // Origin turns the excluded point into a bitmap pixel: (4, 4) shifted by (3, -2) is (7,
        // 2), at byte (2 * 20 + 7) * 4 = 188. Finding it unchanged proves that the exclusion took
        // effect.
        EXPECT_TRUE(std::equal(before.begin() + excluded, before.begin() + excluded + 4,
                               expected.begin() + excluded));
        // The direct path did paint this pixel, so it is blanked in both before comparing.
        std::fill_n(expected.begin() + excluded, 4, 0);
        std::fill_n(actual.begin() + excluded, 4, 0);
        EXPECT_EQ(actual, expected);
        // Guards against a case that draws nothing, where the two bitmaps would match without
        // proving anything.
        EXPECT_NE(actual, before);
    }
}
