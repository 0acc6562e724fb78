// The drawing routines: placement rectangles, draw modes, opacity drawing, PNG to alpha bitmap,
// the colour fill and loading a picture file into a 32-bit bitmap.

#include "platform/rtl/Exception.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/PngImage.h"
#include "tests/support/Sandbox.h"
#include "utility/Tarn.GDI.h"
#include "utility/Tarn.Graphics.h"
#include "utility/Tarn.Types.h"

#include <gtest/gtest.h>

#include <fstream>
#include <zlib.h>

using namespace Tarn;
using vcl::TRect;
using vcl::TSize;

namespace {

// Starts from the defaults and lets the caller change a few fields, so each table row shows only
// the options it depends on.
TDrawOptions Options(std::function<void(TDrawOptions&)> change) {
    TDrawOptions o = DefaultDrawOptions();
    change(o);
    return o;
}

// One row of the placement table: an image size, the area to fill and the options, with the
// rectangles that must come out in order. The name is printed when the row fails.
struct PlaceCase {
    const char* Name;
    TSize Image;
    TRect Area;
    TDrawOptions Options;
    std::vector<TRect> Expected; // empty: expect no rectangles
    size_t Count = 0;            // when Expected is empty but rectangles are expected
};

// A PNG file built chunk by chunk, so that tests choose every byte (a short transparency table).
struct PngBuilder {
    // Begins with the PNG signature. Build appends to these bytes and returns a copy, so a builder
    // serves for one file; a second Build would add its chunks after the end chunk of the first.
    std::vector<uint8_t> Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Appends one chunk: the length, the type, the data and a checksum, with both numbers written
    // high byte first. The length covers the data alone, but the checksum covers the type as well,
    // which is why both are gathered in body.
    void Chunk(const char* type, const std::vector<uint8_t>& data) {
        const uint32_t n = uint32_t(data.size());
        for (int i = 3; i >= 0; --i)
            Bytes.push_back(uint8_t(n >> (8 * i)));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        Bytes.insert(Bytes.end(), body.begin(), body.end());
        const uint32_t crc = uint32_t(crc32(0, body.data(), uInt(body.size())));
        for (int i = 3; i >= 0; --i)
            Bytes.push_back(uint8_t(crc >> (8 * i)));
    }
    // rows: raw samples without the filter byte.
    std::vector<uint8_t> Build(int w, int h, uint8_t colorType, const std::vector<std::vector<uint8_t>>& rows,
                               const std::vector<uint8_t>& plte = {}, const std::vector<uint8_t>& trns = {}) {
        // Width and height go into the lowest of their four bytes, so they must lie between 1 and
        // 255. Samples are 8 bits deep and the image is not interlaced.
        Chunk("IHDR", {0, 0, 0, uint8_t(w), 0, 0, 0, uint8_t(h), 8, colorType, 0, 0, 0});
        // The order of the chunks is fixed by the format: the palette comes before the
        // transparency table, and both before the pixel data.
        if (!plte.empty())
            Chunk("PLTE", plte);
        if (!trns.empty())
            Chunk("tRNS", trns);
        std::vector<uint8_t> raw;
        for (const auto& row : rows) {
            // Each row begins with its filter type; 0 means the samples are stored as they are.
            raw.push_back(0);
            raw.insert(raw.end(), row.begin(), row.end());
        }
        // compressBound gives the worst-case size for the buffer. compress then sets size to the
        // bytes really used, and the buffer is cut to that, so no padding gets into the chunk.
        uLongf size = compressBound(uLong(raw.size()));
        std::vector<uint8_t> packed(size);
        compress(packed.data(), &size, raw.data(), uLong(raw.size()));
        packed.resize(size);
        Chunk("IDAT", packed);
        Chunk("IEND", {});
        return Bytes;
    }
};

vcl::TPngImage LoadPng(const std::vector<uint8_t>& bytes) {
    vcl::TPngImage png;
    png.LoadFromBytes(bytes);
    return png;
}

} // namespace

TEST(CalculateDrawRects, TableOfPlacements) {
    const TRect square(0, 0, 100, 100);
    // A 100x50 image in a 100x100 area can grow by 1 or 2: cover takes the larger factor and gives
    // 200x100, contain the smaller and gives 100x50. Centring moves by the free space over the
    // divisor, so cover moves by (100 - 200) / 2 = -50. In the 110 area the image becomes 220x110,
    // and (110 - 220) / 3 is cut to -36, which puts the right edge at 184. A margin of 10 leaves
    // 10 to 90, and an inset of 5 then leaves 15 to 85.
    const std::vector<PlaceCase> cases = {
        {"cover keeps the aspect and covers",
         {100, 50},
         square,
         Options([](auto& o) { o.SizeMode = TDrawSizeMode::Cover; }),
         {TRect(0, 0, 200, 100)}},
        {"contain fits inside",
         {100, 50},
         square,
         Options([](auto& o) { o.SizeMode = TDrawSizeMode::Contain; }),
         {TRect(0, 0, 100, 50)}},
        {"centre fill moves by half the overhang",
         {100, 50},
         square,
         DrawModeToOptions(TDrawMode::CenterFill),
         {TRect(-50, 0, 150, 100)}},
        {"centre fit", {100, 50}, square, DrawModeToOptions(TDrawMode::CenterFit), {TRect(0, 25, 100, 75)}},
        {"natural at the top-left",
         {30, 20},
         TRect(5, 5, 100, 100),
         DefaultDrawOptions(),
         {TRect(5, 5, 35, 25)}},
        {"ending alignment",
         {30, 20},
         square,
         Options([](auto& o) { o.HorizontalAlign = o.VerticalAlign = TLayout::Ending; }),
         {TRect(70, 80, 100, 100)}},
        {"centre three fill without free space",
         {50, 50},
         TRect(0, 0, 110, 110),
         DrawModeToOptions(TDrawMode::Center3Fill),
         {TRect(0, 0, 110, 110)}},
        {"centre three fill at a third of the overhang",
         {100, 50},
         TRect(0, 0, 110, 110),
         DrawModeToOptions(TDrawMode::Center3Fill),
         {TRect(-36, 0, 184, 110)}},
        {"stretch inside the margin",
         {7, 3},
         square,
         Options([](auto& o) { o.SizeMode = TDrawSizeMode::Stretch, o.Margin = 10; }),
         {TRect(10, 10, 90, 90)}},
        {"margin then inset",
         {7, 3},
         square,
         Options([](auto& o) { o.SizeMode = TDrawSizeMode::Stretch, o.Margin = 10, o.Inset = 5; }),
         {TRect(15, 15, 85, 85)}},
        {"scale image rounds halves to even",
         {5, 3},
         square,
         Options([](auto& o) {
             // 5 * 0.5 = 2.5 goes down to 2 and 3 * 0.5 = 1.5 goes up to 2, each to the even
             // neighbour.
             o.SizeMode = TDrawSizeMode::ScaleImage, o.Scale = {0.5f, 0.5f};
         }),
         {TRect(0, 0, 2, 2)}},
        {"scale area",
         {5, 3},
         square,
         Options([](auto& o) {
             // The factors apply to the area, not the image: 100 * 0.25 = 25 and 100 * 0.5 = 50.
             o.SizeMode = TDrawSizeMode::ScaleArea, o.Scale = {0.25f, 0.5f};
         }),
         {TRect(0, 0, 25, 50)}},
        {"zero-width image", {0, 50}, square, DrawModeToOptions(TDrawMode::Fill), {}},
        {"zero-height image tiled", {30, 0}, square, DrawModeToOptions(TDrawMode::Tile), {}},
        {"tile step of zero",
         {30, 30},
         square,
         Options([](auto& o) { o.Tile = true, o.TileSpacing = -30; }),
         {}},
        {"negative tile step",
         {30, 30},
         square,
         Options([](auto& o) { o.Tile = true, o.TileSpacing = -40; }),
         {}},
        {"empty content tiled",
         {30, 30},
         square,
         Options([](auto& o) {
             // A scale of zero leaves a tile without size, which could never fill the area; the
             // result must be empty.
             o.Tile = true, o.SizeMode = TDrawSizeMode::ScaleImage, o.Scale = {0, 0};
         }),
         {}},
        {"margin of half the area tiled",
         {30, 30},
         square,
         Options([](auto& o) { o.Tile = true, o.SizeMode = TDrawSizeMode::Stretch, o.Margin = 50; }),
         {}},
        {"inverted area", {30, 30}, TRect(100, 100, 0, 0), DefaultDrawOptions(), {}},
        {"margin beyond half the area", {30, 30}, square, Options([](auto& o) { o.Margin = 60; }), {}},
        {"centre divisor of zero",
         {30, 30},
         square,
         Options([](auto& o) {
             // A divisor of zero must give no rectangles instead of a division by zero, even if
             // only one direction has it.
             o.HorizontalAlign = TLayout::Center, o.CenterDivisor = {0, 2};
         }),
         {}},
    };
    // The rows that expect nothing also check that the call returns at all. Spacing of -30 on a 30
    // wide tile makes a step of 0 and -40 a step of -10, and neither would ever reach the far
    // edge.
    for (const PlaceCase& c : cases) {
        const auto rects = CalculateDrawRects(c.Image, c.Area, c.Options);
        EXPECT_EQ(rects, c.Expected) << c.Name;
    }
}

TEST(CalculateDrawRects, TilesInRowMajorOrderWithAndWithoutOverflow) {
    const TRect area(0, 0, 100, 70);
    // With overflow allowed the counts are rounded up: 100 / 30 gives 4 columns and 70 / 30 gives
    // 3 rows.
    auto tiles = CalculateDrawRects({30, 30}, area, DrawModeToOptions(TDrawMode::Tile));
    ASSERT_EQ(tiles.size(), 12u); // 4 columns, 3 rows
    EXPECT_EQ(tiles[0], TRect(0, 0, 30, 30));
    EXPECT_EQ(tiles[3], TRect(90, 0, 120, 30));
    EXPECT_EQ(tiles[4], TRect(0, 30, 30, 60));
    // Row by row, the index is row * 4 + column, so the last tile is 2 * 4 + 3 = 11. It overhangs
    // the area on the right and at the bottom.
    EXPECT_EQ(tiles[11], TRect(90, 60, 120, 90));

    TDrawOptions noHorizontal = DrawModeToOptions(TDrawMode::Tile);
    // Overflow is now allowed only downwards, so just the columns are cut to whole tiles: 100 div
    // 30 = 3, and the last one ends at 90.
    noHorizontal.TileOverflow = {TTileOverflow::Vertical};
    tiles = CalculateDrawRects({30, 30}, area, noHorizontal);
    ASSERT_EQ(tiles.size(), 9u); // 3 columns, 3 rows
    EXPECT_EQ(tiles[2], TRect(60, 0, 90, 30));

    TDrawOptions spaced = DrawModeToOptions(TDrawMode::Tile);
    spaced.TileSpacing = 5;
    spaced.TileOverflow = {};
    tiles = CalculateDrawRects({30, 30}, area, spaced);
    ASSERT_EQ(tiles.size(), 6u); // (100 + 5) div 35 = 3, (70 + 5) div 35 = 2
    // The step is the tile plus the spacing, 30 + 5 = 35; there is no gap before the first tile.
    EXPECT_EQ(tiles[1], TRect(35, 0, 65, 30));

    // The block measures 3 * 30 + 2 * 5 = 100 by 2 * 30 + 5 = 65. It fills the width exactly, and
    // half of the 5 rows left over, cut to 2, goes above it.
    TDrawOptions centred = spaced; // the whole block of tiles is centred
    centred.HorizontalAlign = centred.VerticalAlign = TLayout::Center;
    tiles = CalculateDrawRects({30, 30}, area, centred);
    EXPECT_EQ(tiles[0], TRect(0, 2, 30, 32)); // free space (100 - 100) / 2, (70 - 65) / 2
}

TEST(DrawModes, OptionsPerMode) {
    EXPECT_EQ(DrawModeToOptions(TDrawMode::Fill).SizeMode, TDrawSizeMode::Cover);
    EXPECT_EQ(DrawModeToOptions(TDrawMode::Fit).SizeMode, TDrawSizeMode::Contain);
    EXPECT_EQ(DrawModeToOptions(TDrawMode::Stretch).SizeMode, TDrawSizeMode::Stretch);
    EXPECT_EQ(DrawModeToOptions(TDrawMode::Center).HorizontalAlign, TLayout::Center);
    // Centring alone does not scale the image.
    EXPECT_EQ(DrawModeToOptions(TDrawMode::Center).SizeMode, TDrawSizeMode::Natural);
    // A divisor of 3 in both directions puts a third of the free space before the image instead of
    // half.
    EXPECT_EQ(DrawModeToOptions(TDrawMode::Center3Fill).CenterDivisor, vcl::TPointF(3, 3));
    EXPECT_FALSE(DrawModeToOptions(TDrawMode::Normal).Tile);
    EXPECT_TRUE(DrawModeToOptions(TDrawMode::Tile).Tile);
}

TEST(FillBitmapColor, WritesBgrOrBgraAndRefusesOtherFormats) {
    vcl::TBitmap b32(2, 2, vcl::pf32bit);
    FillBitmapColor(b32, 255, 0, 0, 255);
    // Reads the second row, so a fill that stopped after the first would be noticed. The bytes
    // stand as blue, green, red, alpha, which turns opaque red into 0, 0, 255, 255.
    const uint8_t* p = b32.ScanLine(1);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 8), (std::vector<uint8_t>{0, 0, 255, 255, 0, 0, 255, 255}));
    vcl::TBitmap b24(2, 1, vcl::pf24bit);
    FillBitmapColor(b24, 1, 2, 3, 4);
    p = b24.ScanLine(0);
    // Without an alpha channel the fourth value is dropped. Only the six pixel bytes are compared,
    // as a row may be padded after them.
    EXPECT_EQ(std::vector<uint8_t>(p, p + 6), (std::vector<uint8_t>{3, 2, 1, 3, 2, 1}));
    vcl::TBitmap mask(8, 1, vcl::pf1bit);
    try {
        FillBitmapColor(mask, 255, 255, 255, 255);
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Unsupported pixel format.");
    }
    // The refusal must come before any pixel is touched.
    EXPECT_EQ(mask.ScanLine(0)[0], 0);
}

TEST(AssignPngWithAlpha, HalfTransparentWhiteStraightAndPremultiplied) {
    const auto png = LoadPng(PngBuilder().Build(1, 1, vcl::COLOR_RGBALPHA, {{255, 255, 255, 128}}));
    vcl::TBitmap bmp;
    // Premultiplied colours are scaled by the alpha: 255 * 128 / 255 = 128 in each channel.
    AssignPngWithAlpha(bmp, &png, true);
    EXPECT_EQ(bmp.PixelFormat(), vcl::pf32bit);
    EXPECT_EQ(bmp.AlphaFormat(), vcl::afPremultiplied);
    EXPECT_EQ(std::vector<uint8_t>(bmp.ScanLine(0), bmp.ScanLine(0) + 4),
              (std::vector<uint8_t>{128, 128, 128, 128}));
    // Uses the bitmap from above again: pixels and alpha format must both be replaced, and the
    // colours come back unscaled at 255.
    AssignPngWithAlpha(bmp, &png, false);
    EXPECT_EQ(bmp.AlphaFormat(), vcl::afDefined);
    EXPECT_EQ(std::vector<uint8_t>(bmp.ScanLine(0), bmp.ScanLine(0) + 4),
              (std::vector<uint8_t>{255, 255, 255, 128}));
}

TEST(AssignPngWithAlpha, PaletteWithAShortTransparencyTable) {
    // Three palette entries (red, green, blue), alpha listed for the first only.
    const auto png = LoadPng(
        PngBuilder().Build(3, 1, vcl::COLOR_PALETTE, {{0, 1, 2}}, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {64}));
    vcl::TBitmap bmp;
    AssignPngWithAlpha(bmp, &png, false);
    const uint8_t* p = bmp.ScanLine(0);
    // The first pixel, red, takes the listed alpha of 64; palette entries beyond the end of the
    // table are opaque, so green and blue get 255.
    EXPECT_EQ(std::vector<uint8_t>(p, p + 12),
              (std::vector<uint8_t>{0, 0, 255, 64, 0, 255, 0, 255, 255, 0, 0, 255}));
}

TEST(AssignPngWithAlpha, GreyWithAlphaAndOpaquePngs) {
    const auto grey = LoadPng(PngBuilder().Build(2, 1, vcl::COLOR_GRAYSCALEALPHA, {{200, 255, 100, 0}}));
    vcl::TBitmap bmp;
    AssignPngWithAlpha(bmp, &grey, true);
    const uint8_t* p = bmp.ScanLine(0);
    // Grey is spread over the three colour channels. The second pixel has alpha 0, so
    // premultiplying turns its 100 into 0.
    EXPECT_EQ(std::vector<uint8_t>(p, p + 8), (std::vector<uint8_t>{200, 200, 200, 255, 0, 0, 0, 0}));

    // Without partial transparency: the plain conversion (24 bit).
    const auto rgb = LoadPng(PngBuilder().Build(1, 1, vcl::COLOR_RGB, {{10, 20, 30}}));
    vcl::TBitmap plain;
    AssignPngWithAlpha(plain, &rgb, true);
    // An opaque image gets no alpha channel, even though premultiplied alpha was asked for.
    EXPECT_EQ(plain.PixelFormat(), vcl::pf24bit);
    EXPECT_EQ(plain.Pixel(0, 0), vcl::RGB(10, 20, 30));

    // The bitmap still holds the grey image here, so this shows that a null image empties it.
    AssignPngWithAlpha(bmp, nullptr, true);
    EXPECT_TRUE(bmp.Empty());
}

TEST(DrawGraphicOpacity, OpacityBlendsAndNothingWithoutAGraphic) {
    vcl::TBitmap target(4, 4, vcl::pf24bit);
    FillBitmapColor(target, 255, 255, 255, 255);
    // A single opaque black pixel, which the calls below stretch over their whole rectangle.
    const auto png = LoadPng(PngBuilder().Build(1, 1, vcl::COLOR_RGBALPHA, {{0, 0, 0, 255}}));
    int changes = 0;
    target.Canvas().OnChange = [&](vcl::TCanvas&) { ++changes; };
    DrawGraphicOpacity(target.Canvas(), TRect(0, 0, 2, 2), &png, 128);
    // Black at 128 of 255 over white leaves 255 * 127 / 255 = 127; a difference of 1 is allowed
    // for rounding.
    EXPECT_NEAR(vcl::GetRValue(target.Pixel(1, 1)), 127, 1);
    // The right and bottom edges of the rectangle are exclusive, so pixel 2, 2 is the first one
    // outside.
    EXPECT_EQ(target.Pixel(2, 2), vcl::clWhite);
    // Drawing must report through OnChange, but how often is left open.
    EXPECT_GE(changes, 1);
    DrawGraphicOpacity(target.Canvas(), TRect(0, 0, 4, 4), nullptr, 255);
    EXPECT_EQ(target.Pixel(3, 3), vcl::clWhite);
    DrawGraphicInRect(target.Canvas(), TRect(2, 2, 4, 4), &png, 255);
    EXPECT_EQ(target.Pixel(3, 3), vcl::clBlack);
}

// Tiles that overhang the area are cut at its edge; without clipping they paint beyond it.
TEST(DrawGraphicMode, TilesClippedToTheRectangle) {
    vcl::TBitmap tile(3, 3, vcl::pf24bit);
    FillBitmapColor(tile, 0, 0, 255, 255);
    // Tiles of 3 pixels need four to cover the 10 wide area, so they run from 5 to 16. Pixels 15
    // and 16 lie beyond the area and show whether the overhang was cut; 4, 4 lies before the first
    // tile and stays white either way.
    for (bool clip : {true, false}) {
        vcl::TBitmap target(20, 20, vcl::pf24bit);
        FillBitmapColor(target, 255, 255, 255, 255);
        DrawGraphicMode(target.Canvas(), TRect(5, 5, 15, 15), &tile, TDrawMode::Tile, 0, clip, 255);
        EXPECT_EQ(target.Pixel(5, 5), vcl::clBlue);
        EXPECT_EQ(target.Pixel(14, 14), vcl::clBlue);
        EXPECT_EQ(target.Pixel(15, 15), clip ? vcl::clWhite : vcl::clBlue);
        EXPECT_EQ(target.Pixel(16, 10), clip ? vcl::clWhite : vcl::clBlue);
        EXPECT_EQ(target.Pixel(4, 4), vcl::clWhite);
    }
}

// Clipped tiles at half opacity: every pixel of the area is blended once, none outside it.
TEST(DrawGraphicMode, ClippedTilesBlendEachPixelOnce) {
    vcl::TBitmap tile(3, 3, vcl::pf24bit);
    FillBitmapColor(tile, 0, 0, 0, 255);
    vcl::TBitmap target(20, 20, vcl::pf24bit);
    FillBitmapColor(target, 255, 255, 255, 255);
    DrawGraphicMode(target.Canvas(), TRect(5, 5, 15, 15), &tile, TDrawMode::Tile, 0, true, 128);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 5 && x < 15 && y >= 5 && y < 15;
            // One blend of black at 128 leaves about 127; a pixel blended twice would be near 63,
            // so overlapping or repeated tiles would show.
            EXPECT_NEAR(vcl::GetRValue(target.Pixel(x, y)), inside ? 127 : 255, 1) << x << "," << y;
        }
}

TEST(DrawGraphicMode, ClippedDrawingKeepsPerPixelAlphaAndOpacity) {
    const auto png = LoadPng(PngBuilder().Build(2, 1, vcl::COLOR_RGBALPHA, {{0, 0, 0, 255, 0, 0, 0, 0}}));
    vcl::TBitmap target(2, 1, vcl::pf24bit);
    FillBitmapColor(target, 255, 255, 255, 255);
    DrawGraphicMode(target.Canvas(), TRect(0, 0, 2, 1), &png, TDrawMode::Normal, 0, true, 128);
    EXPECT_NEAR(vcl::GetRValue(target.Pixel(0, 0)), 127, 1);
    // The second pixel is black with alpha 0. It must leave the target exactly white, so the
    // opacity is combined with the pixel's own alpha and does not replace it.
    EXPECT_EQ(target.Pixel(1, 0), vcl::clWhite);
}

TEST(LoadPictureToBitmap, Gives32BitBitmapsOrRaises) {
    testing_support::TempDir dir;
    const auto bytes = PngBuilder().Build(2, 1, vcl::COLOR_RGB, {{1, 2, 3, 4, 5, 6}});
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before it is loaded.
    std::ofstream(dir / "p.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto bmp = LoadPictureToBitmap(dir / "p.png");
    ASSERT_NE(bmp, nullptr);
    // The result has 32 bits although the file stores plain RGB without alpha.
    EXPECT_EQ(bmp->PixelFormat(), vcl::pf32bit);
    EXPECT_EQ(bmp->Width(), 2);
    EXPECT_EQ(bmp->Pixel(1, 0), vcl::RGB(4, 5, 6));
    EXPECT_THROW(LoadPictureToBitmap(dir / "missing.png"), rtl::EFOpenError);
    std::ofstream(dir / "x.txt") << "text";
    // A file that exists but is no picture raises a different error from a missing one, so callers
    // can tell them apart.
    EXPECT_THROW(LoadPictureToBitmap(dir / "x.txt"), rtl::EInvalidGraphic);
}
