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
