/*
 * Passes small bitmaps through an icon and back, checking that alpha survives and that bad data is
 * refused. Pixels enter by Assign and are held as 32-bit with straight alpha; they leave through
 * another bitmap or as the bytes of an icon file. The second test saves such bytes, reads them
 * back, then damages copies of them in different places. A refused load must leave the earlier
 * image in place.
 */
#include "platform/vcl/graphics/Icon.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

using namespace vcl;

TEST(Icon, TakesBitmapsWithStraightAlphaAndRefusesOtherData) {
    TBitmap opaque(2, 1, pf24bit);
    opaque.SetPixel(0, 0, 0x0000FF); // red
    TIcon icon;
    icon.Assign(opaque);
    EXPECT_EQ(icon.Width(), 2);
    EXPECT_EQ(icon.Image().PixelFormat(), pf32bit);
    EXPECT_EQ(icon.Image().AlphaFormat(), afDefined);
    EXPECT_EQ(icon.Image().ScanLine(0)[2], 255);
    EXPECT_EQ(icon.Image().ScanLine(0)[3], 255); // 24-bit pixels become opaque

    TBitmap alpha(1, 1, pf32bit);
    alpha.SetAlphaFormat(afDefined);
    alpha.ScanLine(0)[3] = 100;
    icon.Assign(alpha);
    EXPECT_EQ(icon.Image().ScanLine(0)[3], 100);

    TIcon copy;
    copy.Assign(icon);
    TBitmap back;
    copy.AssignTo(back);
    EXPECT_EQ(back.Width(), 1);
    EXPECT_EQ(back.ScanLine(0)[3], 100);

    const uint8_t notPng[] = {'G', 'I', 'F', '8'};
    EXPECT_THROW(copy.LoadFromMemory(notPng, sizeof notPng), rtl::EInvalidGraphic);
    EXPECT_EQ(copy.Width(), 1);
}

TEST(Icon, SavesAnIconFileThatReadsBackAndRefusesDamagedOnes) {
    TBitmap pixels(3, 2, pf32bit);
    pixels.SetAlphaFormat(afDefined);
    uint8_t* row = pixels.ScanLine(1);
    // Pixel 2 starts at byte 4 * 2 and is stored blue, green, red, alpha.
    row[4 * 2 + 0] = 200; // blue, half transparent
    row[4 * 2 + 3] = 128;
    row[3] = 255;
    TIcon icon;
    icon.Assign(pixels);
    const std::vector<uint8_t> bytes = icon.SaveToBytes();
    ASSERT_GT(bytes.size(), 22u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<uint8_t>{0, 0, 1, 0, 1, 0, 3, 2})); // one 3 x 2 image
    // The 6-byte file header and one 16-byte entry make 22, where the image begins.
    EXPECT_EQ(bytes[22], 40);                                  // a bitmap header after the entry

    TIcon back;
    back.LoadFromBytes(bytes);
    ASSERT_EQ(back.Width(), 3);
    ASSERT_EQ(back.Height(), 2);
    EXPECT_EQ(back.Image().ScanLine(1)[4 * 2 + 0], 200);
    EXPECT_EQ(back.Image().ScanLine(1)[4 * 2 + 3], 128);
    EXPECT_EQ(back.Image().ScanLine(1)[3], 255);
    EXPECT_EQ(back.Image().ScanLine(0)[3], 0);

    std::vector<uint8_t> damaged = bytes;
    damaged[18] = 0xFF; // the image's offset far beyond the end
    damaged[19] = 0xFF;
    EXPECT_THROW(back.LoadFromBytes(damaged), rtl::EInvalidGraphic);
    damaged = bytes;
    damaged[14] = 0xFF; // its size beyond the end
    damaged[15] = 0xFF;
    EXPECT_THROW(back.LoadFromBytes(damaged), rtl::EInvalidGraphic);
    EXPECT_EQ(back.Width(), 3);

    damaged = bytes;
    // The bit count sits 14 bytes into the bitmap header.
    damaged[22 + 14] = 8; // an 8-bit image
    EXPECT_THROW(back.LoadFromBytes(damaged), rtl::EInvalidGraphic);
    damaged = bytes;
    damaged.resize(damaged.size() - 30); // rows cut short
    // The size field is made to agree with the shorter file, so the missing rows are what the
    // loader has to notice.
    damaged[14] = static_cast<uint8_t>(damaged.size() - 22);
    EXPECT_THROW(back.LoadFromBytes(damaged), rtl::EInvalidGraphic);

    EXPECT_THROW(TIcon().SaveToBytes(), rtl::EInvalidGraphic);
}
