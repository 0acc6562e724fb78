// TBitmap: pixel formats, ScanLine byte order, canvas and ScanLine seeing the same pixels,
// transparency and the BMP reader.

#include "platform/vcl/graphics/Bitmap.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/graphics/Canvas.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <random>

using namespace vcl;

// Reads the last pixel of the second row, so that a wrong row length or pixel size shows as well
// as a wrong byte order: x = 2 starts at byte 6 with 3 bytes per pixel and at byte 8 with 4.
TEST(Bitmap, ScanLineRowsAreBgrInBothFormats) {
    for (TPixelFormat format : {pf24bit, pf32bit}) {
        TBitmap bmp;
        bmp.SetPixelFormat(format);
        bmp.SetSize(3, 2);
        bmp.Canvas().Brush().SetColor(RGB(10, 20, 30));
        bmp.Canvas().FillRect(TRect(0, 0, 3, 2));
        const uint8_t* row = bmp.ScanLine(1);
        const int bpp = format == pf24bit ? 3 : 4;
        EXPECT_EQ(row[2 * bpp + 0], 30);
        EXPECT_EQ(row[2 * bpp + 1], 20);
        EXPECT_EQ(row[2 * bpp + 2], 10);
        if (format == pf32bit) {
            EXPECT_EQ(row[2 * bpp + 3], 255);
        }
    }
}

// Alternates canvas, direct write and canvas again on one bitmap: the canvas must read what was
// written behind its back, and its next drawing must not put older pixels back over it.
TEST(Bitmap, CanvasSeesScanLineWritesOf24BitBitmaps) {
    TBitmap bmp(4, 4, pf24bit);
    bmp.Canvas().Brush().SetColor(clRed);
    bmp.Canvas().FillRect(TRect(0, 0, 4, 4)); // the canvas draws first
    uint8_t* row = bmp.ScanLine(2);           // then the pixels are written directly
    // x = 1 starts at byte 1 * 3 = 3 and blue is stored first, so 255, 0, 0 is blue here, not red.
    row[3] = 255, row[4] = 0, row[5] = 0;     // pixel (1, 2) blue
    EXPECT_EQ(bmp.Canvas().Pixel(1, 2), clBlue);
    EXPECT_EQ(bmp.Canvas().Pixel(0, 0), clRed);
    bmp.Canvas().Pen().SetColor(clLime);
    bmp.Canvas().MoveTo(0, 0);
    bmp.Canvas().LineTo(4, 0);
    EXPECT_EQ(bmp.Pixel(3, 0), clLime);
    EXPECT_EQ(bmp.Pixel(1, 2), clBlue);
}

TEST(Bitmap, SetSizeKeepsPixelsAndClearsNewOnes) {
    TBitmap bmp(2, 2, pf24bit);
    bmp.SetPixel(1, 1, clYellow);
    bmp.SetSize(3, 3);
    EXPECT_EQ(bmp.Pixel(1, 1), clYellow);
    EXPECT_EQ(bmp.Pixel(2, 2), clBlack);
    // A negative side is not an error: it makes the bitmap empty, and Width reads 0 instead of -5.
    bmp.SetSize(-5, 2);
    EXPECT_TRUE(bmp.Empty());
    EXPECT_EQ(bmp.Width(), 0);
}

TEST(Bitmap, SizesNoSurfaceCanHoldAreRefusedAndChangeNothing) {
    TBitmap bmp(2, 2, pf32bit);
    bmp.SetPixel(1, 1, clYellow);
    // One past 32767, the longest side a cairo image surface can have.
    EXPECT_THROW(bmp.SetSize(32768, 2), rtl::EOutOfResources);
    EXPECT_THROW(bmp.SetSize(2, 100000), rtl::EOutOfResources);
    EXPECT_EQ(bmp.Width(), 2);
    EXPECT_EQ(bmp.Pixel(1, 1), clYellow);
    bmp.Canvas().Brush().SetColor(clRed);
    bmp.Canvas().FillRect(TRect(0, 0, 1, 1));
    EXPECT_EQ(bmp.Pixel(0, 0), clRed);
    EXPECT_THROW(TBitmap(40000, 1, pf24bit), rtl::EOutOfResources);
}

TEST(Bitmap, PixelFormatConversions) {
    TBitmap bmp(2, 1, pf24bit);
    bmp.SetPixel(0, 0, RGB(200, 180, 150));
    bmp.SetPixel(1, 0, RGB(20, 10, 5));
    bmp.SetPixelFormat(pf32bit);
    EXPECT_EQ(bmp.Pixel(0, 0), RGB(200, 180, 150));
    EXPECT_EQ(bmp.ScanLine(0)[3], 255);
    bmp.SetPixelFormat(pf1bit);
    EXPECT_EQ(bmp.Pixel(0, 0), clWhite); // nearer to white
    EXPECT_EQ(bmp.Pixel(1, 0), clBlack);
    // 8 bits is refused as a working format, although the reader accepts 8-bit palette files, as
    // ReadsPaletteBmp shows.
    EXPECT_THROW(bmp.SetPixelFormat(pf8bit), rtl::EInvalidGraphic);
}

TEST(Bitmap, AlphaFormatSwitchPremultipliesAndBack) {
    TBitmap bmp(1, 1, pf32bit);
    bmp.SetAlphaFormat(afDefined);
    uint8_t* p = bmp.ScanLine(0);
    p[0] = 200, p[1] = 100, p[2] = 50, p[3] = 128;
    bmp.SetAlphaFormat(afPremultiplied);
    // Premultiplying rounds down: 200 * 128 / 255 = 100.
    EXPECT_EQ(bmp.ScanLine(0)[0], 200 * 128 / 255);
    bmp.SetAlphaFormat(afDefined);
    // Going back gives about 100 * 255 / 128 = 199: the fraction lost before cannot be recovered,
    // hence the tolerance.
    EXPECT_NEAR(bmp.ScanLine(0)[0], 200, 2);
}

TEST(Bitmap, ColourKeyTransparencyOnDraw) {
    TBitmap sprite(2, 2, pf24bit);
    sprite.Canvas().Brush().SetColor(clFuchsia);
    sprite.Canvas().FillRect(TRect(0, 0, 2, 2));
    sprite.SetPixel(1, 0, clBlue);
    sprite.SetTransparent(true); // tmAuto: the bottom-left pixel's colour
    EXPECT_EQ(sprite.TransparentColor(), clFuchsia);

    TBitmap target(2, 2, pf24bit);
    target.Canvas().Brush().SetColor(clWhite);
    target.Canvas().FillRect(TRect(0, 0, 2, 2));
    target.Canvas().Draw(0, 0, sprite);
    EXPECT_EQ(target.Pixel(0, 0), clWhite);
    EXPECT_EQ(target.Pixel(1, 0), clBlue);
}

TEST(Bitmap, MaskBitmapOfOneBit) {
    TBitmap mask(10, 3, pf1bit);
    // Ten pixels need 10 bits, so 2 bytes, and rows are padded to a multiple of 4.
    EXPECT_EQ(mask.RowBytes(), 4);
    mask.Canvas().Brush().SetColor(clWhite);
    mask.Canvas().FillRect(TRect(2, 0, 9, 3));
    const uint8_t* row = mask.ScanLine(1);
    // White sets a bit and the leftmost pixel is the highest bit. The fill covers x = 2 to 8, so
    // the first byte lacks its top two bits and the second has just its top one; x = 9 stays 0.
    EXPECT_EQ(row[0], 0x3F); // bits 2..7
    EXPECT_EQ(row[1], 0x80); // bit 8
}

TEST(Bitmap, BmpRoundTripKeepsPixels) {
    testing_support::TempDir dir;
    for (TPixelFormat format : {pf24bit, pf32bit}) {
        // Five 24-bit pixels take 15 bytes and a padded row 16, so the padding is tested too. Red
        // encodes x and green y, up to 160 each, so a shifted or flipped picture cannot pass.
        TBitmap bmp(5, 3, format);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                bmp.SetPixel(x, y, RGB(uint8_t(x * 40), uint8_t(y * 80), 7));
        bmp.SaveToFile(dir / "a.bmp");
        TBitmap loaded;
        loaded.LoadFromFile(dir / "a.bmp");
        ASSERT_EQ(loaded.Width(), 5);
        ASSERT_EQ(loaded.Height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(loaded.Pixel(x, y), RGB(uint8_t(x * 40), uint8_t(y * 80), 7));
    }
}

// An 8-bit palette BMP written byte by byte: bottom-up rows, 4-byte aligned.
TEST(Bitmap, ReadsPaletteBmp) {
    // The pixel data starts at 14 + 40 + 2 * 4 = 62, after both headers and the palette. Palette
    // entries are stored blue, green, red, 0. The file size field is left 0, so loading may not
    // depend on it.
    std::vector<uint8_t> f = {
        'B', 'M', 0,   0, 0,   0, 0, 0, 0, 0, 54 + 8, 0, 0, 0, // file header
        40,  0,   0,   0, 3,   0, 0, 0, 2, 0, 0,      0, 1, 0, 8, 0, 0, 0, 0, 0,
        0,   0,   0,   0, 0,   0, 0, 0, 0, 0, 0,      0, 2, 0, 0, 0, 0, 0, 0, 0, // info header, 2 colours
        0,   0,   255, 0, 255, 0, 0, 0,                                          // red, blue
        0,   1,   0,   0,                                                        // bottom row: red blue red
        1,   1,   1,   0};                                                       // top row: blue
    TBitmap bmp;
    bmp.LoadFromBytes(f);
    ASSERT_EQ(bmp.Width(), 3);
    EXPECT_EQ(bmp.Pixel(0, 1), clRed);
    EXPECT_EQ(bmp.Pixel(1, 1), clBlue);
    EXPECT_EQ(bmp.Pixel(2, 0), clBlue);

    // Damaged: truncated pixel data, an index header claiming a huge palette, random bytes.
    std::vector<uint8_t> truncated(f.begin(), f.end() - 3);
    // The file ends one byte into the top row, which needs three index bytes.
    EXPECT_THROW(bmp.LoadFromBytes(truncated), rtl::EInvalidGraphic);
    std::vector<uint8_t> badPalette = f;
    // Bytes 46 and 47 are the low half of the colour count: 65535 entries of 4 bytes would reach
    // far past the 70-byte file.
    badPalette[46] = 0xFF, badPalette[47] = 0xFF;
    EXPECT_THROW(bmp.LoadFromBytes(badPalette), rtl::EInvalidGraphic);
    EXPECT_THROW(bmp.LoadFromBytes({'B', 'M', 1, 2, 3}), rtl::EInvalidGraphic);
    EXPECT_EQ(bmp.Width(), 3); // unchanged after the failures
}

// A file header and an info header claiming width x height at bpp, then data bytes of pixels.
static std::vector<uint8_t> BmpHeader(int32_t width, int32_t height, uint16_t bpp, uint32_t compression,
                                      size_t data) {
    std::vector<uint8_t> f(54 + data, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + i] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B', f[1] = 'M';
    put32(2, uint32_t(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    // A negative height, which marks top-down rows, is stored as two's complement: -60000 becomes
    // 0xFFFF15A0.
    put32(22, uint32_t(height));
    f[26] = 1;
    f[28] = uint8_t(bpp);
    put32(30, compression);
    return f;
}

// Headers that claim more than the file holds raise before the picture's memory is taken.
TEST(Bitmap, DamagedBmpFilesRaise) {
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
    };
    // The case one row short needs 4 rows of 4 * 3 = 12 bytes, 48 in all, and gets 36. The first
    // case would take about 12.9 GB if its header were believed.
    const std::vector<Case> cases = {
        {"huge 24-bit picture without data", BmpHeader(65535, 65535, 24, 0, 16)},
        {"huge 32-bit picture, top-down, without data", BmpHeader(60000, -60000, 32, 0, 16)},
        {"one row short", BmpHeader(4, 4, 24, 0, 3 * 12)},
        {"huge RLE picture", BmpHeader(65535, 65535, 8, 1, 256 * 4 + 2)}, // palette, empty RLE
        {"zero width", BmpHeader(0, 4, 24, 0, 64)},
        {"unknown compression", BmpHeader(4, 4, 24, 9, 64)},
        {"bit depth 7", BmpHeader(4, 4, 7, 0, 64)},
    };
    TBitmap bmp(2, 2, pf24bit);
    for (const Case& c : cases)
        EXPECT_THROW(bmp.LoadFromBytes(c.Bytes), rtl::EInvalidGraphic) << c.Name;
    std::mt19937 random(11);
    for (int round = 0; round < 50; ++round) {
        std::vector<uint8_t> noise = {'B', 'M'};
        for (int i = 0; i < 200; ++i)
            noise.push_back(uint8_t(random()));
        try {
            // Only EInvalidGraphic is expected; another exception type escapes the handler and
            // fails the test.
            bmp.LoadFromBytes(noise);
        } catch (const rtl::EInvalidGraphic&) {
        }
    }
    EXPECT_EQ(bmp.Width(), 2);
}
