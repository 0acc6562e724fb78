// The Gaussian kernel, blurring 24-bit bitmaps in place and blurring any bitmap through a
// down-scaled copy.

#include "design/core/Lumo.BlurFunctions.h"
#include "design/core/Lumo.Graphics.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Lumo;
using vcl::TBitmap;
using vcl::TRect;

namespace {

// Left half black, right half white.
std::unique_ptr<TBitmap> Step(int W, int H, vcl::TPixelFormat Format) {
    auto bitmap = std::make_unique<TBitmap>(W, H, Format);
    bitmap->Canvas().Brush().SetColor(vcl::clBlack);
    bitmap->Canvas().FillRect(TRect(0, 0, W, H));
    bitmap->Canvas().Brush().SetColor(vcl::clWhite);
    bitmap->Canvas().FillRect(TRect(W / 2, 0, W, H));
    return bitmap;
}

std::vector<uint8_t> Pixels(const TBitmap& Bitmap) {
    std::vector<uint8_t> out;
    const int bytes = Bitmap.PixelFormat() == vcl::pf24bit ? 3 : 4;
    for (int y = 0; y < Bitmap.Height(); ++y)
        out.insert(out.end(), Bitmap.ScanLine(y), Bitmap.ScanLine(y) + bytes * Bitmap.Width());
    return out;
}

TEST(LumoBlurKernel, WiderForLargerRadiiWithinFiftyTapsAndNormalised) {
    const TKernel small = MakeGaussianKernel(3), large = MakeGaussianKernel(8);
    EXPECT_GT(large.Size, small.Size);
    EXPECT_LE(large.Size, TKernel::MaxSize);
    for (const TKernel& k : {small, large}) {
        double sum = 0;
        for (int j = -k.Size; j <= k.Size; ++j)
            sum += k.Weight(j);
        EXPECT_NEAR(sum, 1.000001, 1e-6);
        EXPECT_NEAR(k.Weight(1), k.Weight(-1), 1e-9);
        EXPECT_GT(k.Weight(0), k.Weight(1));
    }
    // The dropped tail weighs less than half a grey level; one more tap would not.
    const TKernel huge = MakeGaussianKernel(1000);
    EXPECT_EQ(huge.Size, TKernel::MaxSize - 1);
    for (const double radius : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN()}) {
        const TKernel identity = MakeGaussianKernel(radius);
        EXPECT_EQ(identity.Size, 1);
        EXPECT_NEAR(identity.Weight(0), 1, 1e-5);
        EXPECT_EQ(identity.Weight(1), 0);
    }
}

TEST(LumoGaussBlur, BorderPixelsRepeatOutward) {
    // A uniform picture stays exactly as it is: nothing dark is blended in at the borders.
    TBitmap uniform(9, 5, vcl::pf24bit);
    for (int y = 0; y < 5; ++y)
        for (int i = 0; i < 27; ++i)
            uniform.ScanLine(y)[i] = uint8_t(200 + i % 3);
    const std::vector<uint8_t> before = Pixels(uniform);
    GaussBlur24(uniform, 3);
    EXPECT_EQ(Pixels(uniform), before);

    // One white border pixel: it keeps the centre tap and every tap beyond the border; its
    // neighbour gets the taps from 1 on.
    TBitmap edge(12, 1, vcl::pf24bit);
    std::fill(edge.ScanLine(0), edge.ScanLine(0) + 36, 0);
    edge.ScanLine(0)[0] = edge.ScanLine(0)[1] = edge.ScanLine(0)[2] = 255;
    const TKernel k = MakeGaussianKernel(2);
    double fromCentre = 0, fromFirst = 0;
    for (int n = 0; n <= k.Size; ++n) {
        fromCentre += k.Weight(n);
        if (n >= 1)
            fromFirst += k.Weight(n);
    }
    GaussBlur24(edge, 2);
    EXPECT_EQ(edge.ScanLine(0)[0], uint8_t(255 * fromCentre));
    EXPECT_EQ(edge.ScanLine(0)[3], uint8_t(255 * fromFirst));
    EXPECT_GT(edge.ScanLine(0)[0], 128);
}

TEST(LumoGaussBlur, OnlyTwentyFourBitBitmapsAndPositiveRadii) {
    auto bitmap = Step(16, 8, vcl::pf32bit);
    const std::vector<uint8_t> before = Pixels(*bitmap);
    try {
        GaussBlur24(*bitmap, 3);
        FAIL() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "GaussianBlur only works for 24-bit bitmaps");
    }
    EXPECT_EQ(Pixels(*bitmap), before);
    // Through the scaled copy the same bitmap is blurred: the step turns into a ramp.
    BlurBitmap(*bitmap, 3, 1, true);
    EXPECT_NE(Pixels(*bitmap), before);
    const int left = vcl::GetRValue(bitmap->Pixel(7, 4)), right = vcl::GetRValue(bitmap->Pixel(8, 4));
    EXPECT_GT(left, 0);
    EXPECT_LT(right, 255);

    auto sharp = Step(16, 8, vcl::pf24bit);
    const std::vector<uint8_t> unchanged = Pixels(*sharp);
    for (const double radius : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        GaussBlur24(*sharp, radius);
        EXPECT_EQ(Pixels(*sharp), unchanged);
    }
}

TEST(LumoBlurScaledCopy, ThePlainShrinkAveragesEveryPixelItCovers) {
    // One-pixel black and white stripes: every small pixel is the mean grey of the columns it
    // covers, in either pixel format and also where the sizes do not divide (10 columns into 4);
    // a sampling stretch would give black or white.
    for (const auto format : {vcl::pf24bit, vcl::pf32bit}) {
        for (const int width : {16, 10}) {
            SCOPED_TRACE(testing::Message() << "format " << int(format) << ", width " << width);
            TBitmap stripes(width, 8, format);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < width; ++x)
                    stripes.SetPixel(x, y, x % 2 ? vcl::clWhite : vcl::clBlack);
            const auto small = BlurredSmallCopy(stripes, 0, 4, false);
            ASSERT_EQ(small->Width(), 4);
            ASSERT_EQ(small->Height(), 4);
            // 10 columns share out as 2, 3, 2, 3, holding 1, 1, 1 and 2 white ones.
            const std::vector<int> expected =
                width == 16 ? std::vector<int>{128, 128, 128, 128} : std::vector<int>{128, 85, 128, 170};
            for (int x = 0; x < 4; ++x)
                EXPECT_NEAR(vcl::GetRValue(small->Pixel(x, 2)), expected[size_t(x)], 1) << x;
        }
    }
}

TEST(LumoBlurScaledCopy, SmallPicturesAreBlurredAtFourByFourAtLeast) {
    // Factor 10 on 10 x 10 would leave one pixel; at 4 x 4 the step survives as a ramp from left to
    // right instead of one flat grey.
    for (const bool highQuality : {true, false}) {
        SCOPED_TRACE(highQuality);
        auto bitmap = Step(10, 10, vcl::pf24bit);
        BlurBitmap(*bitmap, 0.5, 10, highQuality);
        const int left = vcl::GetRValue(bitmap->Pixel(0, 5)), middle = vcl::GetRValue(bitmap->Pixel(5, 5)),
                  right = vcl::GetRValue(bitmap->Pixel(9, 5));
        EXPECT_LT(left, 64);
        EXPECT_GT(right, 192);
        EXPECT_LT(left, middle);
        EXPECT_LT(middle, right);
        // Rows stay alike: the picture only changes from left to right.
        EXPECT_EQ(bitmap->Pixel(3, 0), bitmap->Pixel(3, 9));
    }
    TBitmap empty;
    BlurBitmap(empty, 8, 10, false);
    EXPECT_TRUE(empty.Empty());
}

} // namespace
