/*
 * Tests conversion of icons, bitmaps and PNGs to a PNG image, and the test for a running thread.
 * The conversion tests fill a 2 x 2 picture with known bytes, convert it and compare alpha and
 * colour separately, because transparency must end up in the alpha channel while the colours stay
 * as they were. The thread test holds a worker in a loop so that its state can be checked at fixed
 * moments.
 */
#include "design/core/Lumo.Imported.h"
#include "design/core/Lumo.Threading.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Thread.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Icon.h"
#include "platform/vcl/graphics/PngImage.h"
#include "platform/win/Version.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace Lumo;

namespace {

using Alphas = std::vector<uint8_t>;

// The PNG's alpha bytes row by row, or an empty list when it has no alpha channel.
Alphas AlphaOf(const vcl::TPngImage& png) {
    Alphas result;
    for (int y = 0; y < png.Height(); ++y)
        if (const uint8_t* row = png.AlphaScanline(y))
            result.insert(result.end(), row, row + png.Width());
    return result;
}

// A 2 x 2 picture; pixel i has the colour (10 * i + 1, 10 * i + 2, 10 * i + 3) as B, G, R.
vcl::TBitmap& Fill(vcl::TBitmap& bitmap, const Alphas& alphas = {}) {
    bitmap.SetSize(2, 2);
    const int bytes = bitmap.PixelFormat() == vcl::pf32bit ? 4 : 3;
    for (int i = 0; i < 4; ++i) {
        // Pixel i sits in row i / 2, column i % 2, so pixel 3 is the second one in row 1. Going
        // through ScanLine for each row avoids relying on row order or padding.
        uint8_t* p = bitmap.ScanLine(i / 2) + bytes * (i % 2);
        p[0] = static_cast<uint8_t>(10 * i + 1), p[1] = static_cast<uint8_t>(10 * i + 2),
        p[2] = static_cast<uint8_t>(10 * i + 3);
        // Only the 32-bit format has a fourth byte; with no list given, the pixels are opaque.
        if (bytes == 4)
            p[3] = alphas.empty() ? 255 : alphas[static_cast<size_t>(i)];
    }
    return bitmap;
}

// Compares the first and third byte of each pixel, so swapped blue and red would be noticed. Pixel
// 2, for example, must hold 21 and 23.
void ExpectColoursKept(const vcl::TPngImage& png) {
    ASSERT_EQ(png.SampleBytes(), 3);
    for (int i = 0; i < 4; ++i) {
        const uint8_t* p = png.Scanline(i / 2) + 3 * (i % 2);
        EXPECT_EQ(p[0], 10 * i + 1) << i;
        EXPECT_EQ(p[2], 10 * i + 3) << i;
    }
}

TEST(ConvertToPNG, IconsKeepSoftAlphaOrFallBackToTheirMask) {
    struct Case {
        const char* Name;
        winapi::TOSVersionInfo Version;
        Alphas IconAlpha, Expected;
    };
    // In the mask case alpha 0 stays 0 and anything above it becomes 255, so 128 and 64 both turn
    // opaque.
    const Case cases[] = {
        {"soft edges kept", {10, 0, 22631}, {255, 128, 0, 64}, {255, 128, 0, 64}},
        {"before per-pixel alpha: the mask", {5, 0, 2195}, {255, 128, 0, 64}, {255, 255, 0, 255}},
        {"opaque icon", {10, 0, 22631}, {255, 255, 255, 255}, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        winapi::SetOSVersion(c.Version);
        vcl::TBitmap pixels(0, 0, vcl::pf32bit);
        // The bitmap must declare its alpha as meaningful before the icon takes it over.
        pixels.SetAlphaFormat(vcl::afDefined);
        vcl::TIcon icon;
        icon.Assign(Fill(pixels, c.IconAlpha));
        vcl::TPngImage png;
        ConvertToPNG(icon, &png);
        EXPECT_EQ(AlphaOf(png), c.Expected) << c.Name;
        ExpectColoursKept(png); // the colour bytes themselves, not blended with their alpha
    }
    winapi::ResetOSVersion();
}

TEST(ConvertToPNG, TransparentBitmapsLoseTheirTransparentColour) {
    struct Case {
        const char* Name;
        bool Transparent;
        vcl::TColor Fixed; // clDefault: the bottom-left pixel's colour
        Alphas Expected;
    };
    // RGB takes red first, while Fill writes blue first, so this is pixel 0 with its bytes 1, 2,
    // 3.
    const vcl::TColor first = vcl::RGB(3, 2, 1);
    // The automatic case clears pixel 2, at the bottom left, and pixel 1, which is given the same
    // colour below. The fixed case clears pixel 0 alone. Without transparency the PNG has no alpha
    // channel, hence the empty list.
    const Case cases[] = {
        {"automatic", true, vcl::clDefault, {255, 0, 0, 255}},
        {"fixed", true, first, {0, 255, 255, 255}},
        {"not transparent", false, vcl::clDefault, {}},
    };
    for (const Case& c : cases) {
        vcl::TBitmap bitmap(0, 0, vcl::pf24bit);
        Fill(bitmap);
        bitmap.SetPixel(1, 0, bitmap.Pixel(0, 1)); // the bottom-left colour once more, elsewhere
        bitmap.SetTransparent(c.Transparent);
        if (c.Fixed != vcl::clDefault)
            bitmap.SetTransparentColor(c.Fixed);
        vcl::TPngImage png;
        ConvertToPNG(bitmap, &png);
        EXPECT_EQ(AlphaOf(png), c.Expected) << c.Name;
        EXPECT_EQ(png.Scanline(0)[0], 1) << c.Name;
        EXPECT_EQ(bitmap.Pixel(0, 0), first) << c.Name; // the source is unchanged
    }
}

TEST(ConvertToPNG, PngIsCopiedAndAMissingDestinationFails) {
    vcl::TPngImage source;
    source.CreateBlank(vcl::COLOR_RGBALPHA, 2, 1);
    source.Scanline(0)[0] = 7;
    // Only the second alpha byte is set, so the copy must show 0, 99.
    source.AlphaScanline(0)[1] = 99;
    vcl::TPngImage png;
    ConvertToPNG(source, &png);
    EXPECT_EQ(png.Header().ColorType, vcl::COLOR_RGBALPHA);
    EXPECT_EQ(png.Scanline(0)[0], 7);
    EXPECT_EQ(AlphaOf(png), (Alphas{0, 99}));
    // The destination still holds the copied PNG, so this also shows that old content is dropped.
    ConvertToPNG(vcl::TIcon(), &png); // an empty picture gives an empty image
    EXPECT_TRUE(png.Empty());

    try {
        ConvertToPNG(source, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const rtl::EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "Dest is nil!");
    }
}

// Runs until released.
class TWaitingThread final : public rtl::TThread {
public:
    std::atomic<bool> Release{false};
    // Execute watches only Release, so the flag must be set before waiting or the wait would never
    // end. Waiting here also keeps the flag alive until the loop has left it.
    ~TWaitingThread() override {
        Release = true;
        TerminateAndWait();
    }

protected:
    void Execute() override {
        while (!Release)
            std::this_thread::yield();
    }
};

TEST(IsRunning, OnlyBetweenStartAndEnd) {
    TWaitingThread thread;
    EXPECT_FALSE(IsRunning(&thread)); // created, not started
    thread.Start();
    EXPECT_TRUE(IsRunning(&thread));
    thread.Release = true;
    // Release only asks the loop to end; without the wait the next check would race with the
    // thread.
    thread.WaitFor();
    EXPECT_FALSE(IsRunning(&thread)); // its work has ended
    EXPECT_FALSE(IsRunning(nullptr));
}

} // namespace
