// The installer's picture control painted into a headless form: draw modes, opacity, mirroring,
// inflation, the cache, colour-key transparency and GIF frames on the main-loop timer; and the
// GDI+ bitmap drawing under it.

#include "installer/shared/Tarn.Components.h"
#include "installer/shared/Tarn.GDI.h"
#include "installer/shared/Tarn.Visual.Image.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/GifImage.h"
#include "platform/vcl/graphics/Picture.h"
#include "platform/vcl/graphics/PngImage.h"
#include "tests/platform/vcl/framework/Framework.h"
#include "tests/support/ParamName.h"

#include <cairo.h>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace Tarn;
using namespace vcl;

namespace {

// The lowest byte is red, then green, then blue: 0x00FFFF has red and green full and no blue.
constexpr TColor clYellow = 0x00FFFF;

// A 24-bit bitmap whose pixel (x, y) has colour(x, y).
template <class F> std::unique_ptr<TBitmap> MakeBitmap(int width, int height, F colour) {
    // 24 bits leave no room for alpha, so these pictures are opaque and any white seen through
    // them comes from the control.
    auto bitmap = std::make_unique<TBitmap>(width, height, pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->SetPixel(x, y, colour(x, y));
    return bitmap;
}

// 20 x 10: red left half, blue right half.
std::unique_ptr<TBitmap> Halves() {
    return MakeBitmap(20, 10, [](int x, int) { return x < 10 ? clRed : clBlue; });
}

// 20 x 20 quadrants: red, blue / lime, yellow.
std::unique_ptr<TBitmap> Quadrants() {
    return MakeBitmap(20, 20, [](int x, int y) {
        return y < 10 ? (x < 10 ? clRed : clBlue) : (x < 10 ? clLime : clYellow);
    });
}

std::unique_ptr<TBitmap> Solid(int width, int height, TColor colour) {
    return MakeBitmap(width, height, [colour](int, int) { return colour; });
}

// Output callback for giflib. UserData is the vector given to EGifOpen, and returning the full
// count reports that everything was written.
int CollectGif(GifFileType* gif, const GifByteType* data, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
}

// A 4 x 4 GIF of solid frames: red for 100 ms, lime for 200 ms, blue without a delay.
std::vector<uint8_t> MakeGif() {
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, CollectGif, &error);
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // giflib accepts only a power of two as the number of colours. Entry 0, black, is used by no
    // frame, so black in a result would point to an error.
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // Graphic control extensions belong to GIF89a. The version has to be chosen before the screen
    // descriptor, because the file header is written along with it.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 4, 4, 2, 0, map);
    const uint8_t delays[3] = {10, 20, 0}; // hundredths of a second
    for (int frame = 0; frame < 3; ++frame) {
        // Flags, the delay as low and high byte, then the transparent index. A delay of 10 means
        // 100 ms. The extension applies to the image that follows it, so it has to be written
        // first.
        const uint8_t gce[4] = {0, delays[frame], 0, 0};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
        EGifPutImageDesc(gif, 0, 0, 4, 4, false, nullptr);
        // All 4 x 4 pixels go out in one call below. Frame 0 is filled with index 1, which is red.
        GifPixelType pixels[16];
        for (GifPixelType& p : pixels)
            p = GifPixelType(frame + 1);
        EGifPutLine(gif, pixels, 16);
    }
    // Closing writes the end of the file, so bytes is complete only now. giflib made its own copy
    // of the map, which leaves this one to be freed here.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return bytes;
}

::testing::AssertionResult ColourNear(TColor actual, TColor expected, int tolerance = 2) {
    // Each channel is compared by itself, so a small rounding difference in one cannot carry into
    // the next. With the default tolerance an expected 0x7F accepts 0x7D to 0x81.
    for (int shift : {0, 8, 16}) {
        const int a = int(actual >> shift) & 0xFF, e = int(expected >> shift) & 0xFF;
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure()
                   << std::hex << "colour $" << actual << " is not near $" << expected;
    }
    return ::testing::AssertionSuccess();
}

// A point in the image's own coordinates, not the form's; PixelAt adds the offset of 10.
struct TProbe {
    int X, Y;
    TColor Colour;
};

// A white form with an image of 100 x 100 at (10, 10).
class CImageTest : public FrameworkTest {
protected:
    // The form is white so that any place the image leaves unpainted reads as clWhite. The size of
    // 100 x 100 is the basis of the probe positions in the tests below.
    void SetUp() override {
        FrameworkTest::SetUp();
        Form = ShowForm();
        Form->SetColor(clWhite);
        Image = Create<CImage>(Form);
        Image->SetParent(Form);
        Image->SetBounds(10, 10, 100, 100);
    }

    // Callers pass temporaries that are gone after the statement, so the tests rely on the picture
    // keeping its own copy.
    void SetPicture(const TGraphic& graphic) { Image->Picture()->SetGraphic(&graphic); }

    // The colour painted at a point of the image's client area.
    TColor PixelAt(int x, int y) {
        // Painting is deferred, so pending changes have to be drawn before the pixels are read;
        // otherwise the previous state would be seen.
        Form->PaintPending();
        cairo_surface_t* s = Form->BackingSurface();
        // cairo requires a flush before the pixel memory is read directly.
        cairo_surface_flush(s);
        // Rows are a stride apart, which may be more than width * 4. Point (5, 5) is at 15 strides
        // plus 60 bytes.
        const uint8_t* p =
            cairo_image_surface_get_data(s) + (y + 10) * cairo_image_surface_get_stride(s) + (x + 10) * 4;
        // Memory holds blue, green, red, alpha, while TColor has red lowest: the bytes 0, 0, 255,
        // 255 become 0x0000FF.
        return TColor(p[2] | (p[1] << 8) | (p[0] << 16));
    }

    // Failures do not stop the loop, so one run reports every wrong point.
    void ExpectProbes(const std::vector<TProbe>& probes) {
        for (const TProbe& p : probes)
            EXPECT_TRUE(ColourNear(PixelAt(p.X, p.Y), p.Colour)) << "at (" << p.X << ", " << p.Y << ")";
    }

    // Plain pointers that the fixture does not delete. They are set anew by SetUp for each test.
    TForm* Form = nullptr;
    CImage* Image = nullptr;
};

// ---- draw modes ----

struct DrawModeCase {
    const char* Name;
    TDrawMode Mode;
    std::vector<TProbe> Probes;
};

// Readable, stable test names and messages: what tells the cases apart instead of their bytes.
void PrintTo(const DrawModeCase& c, std::ostream* os) {
    *os << c.Name;
}

class ImageDrawModes : public CImageTest, public testing::WithParamInterface<DrawModeCase> {};

TEST_P(ImageDrawModes, PlaceThePictureInTheControl) {
    // 20 x 10 in a 100 x 100 control: the unequal sides make width-bound and height-bound scaling
    // differ, and the two colours show which part of the picture is visible.
    SetPicture(*Halves());
    Image->SetDrawMode(GetParam().Mode);
    ExpectProbes(GetParam().Probes);
}

// Fit scales by 5 to 100 x 50 at the top, and CenterFit moves that to rows 25 to 75. Fill scales
// by 10 to 200 x 100, so from the left edge only the red half shows; CenterFill shifts it by 50,
// which puts the colour change at 50. Center3Fill has to put it between 60 and 75. Center places
// the picture at (40, 45, 60, 55). For Tile, (25, 15) falls on column 5 of the second tile in its
// row, so it is red.
INSTANTIATE_TEST_SUITE_P(
    Modes, ImageDrawModes,
    testing::Values(
        DrawModeCase{"Normal",
                     TDrawMode::Normal,
                     {{5, 5, clRed}, {15, 5, clBlue}, {25, 5, clWhite}, {5, 15, clWhite}}},
        DrawModeCase{"Center",
                     TDrawMode::Center,
                     {{45, 50, clRed}, {55, 50, clBlue}, {35, 50, clWhite}, {50, 60, clWhite}}},
        DrawModeCase{"Fit", TDrawMode::Fit, {{20, 20, clRed}, {80, 20, clBlue}, {50, 80, clWhite}}},
        DrawModeCase{"CenterFit",
                     TDrawMode::CenterFit,
                     {{20, 50, clRed}, {80, 50, clBlue}, {50, 10, clWhite}, {50, 90, clWhite}}},
        DrawModeCase{"Stretch", TDrawMode::Stretch, {{20, 5, clRed}, {80, 95, clBlue}}},
        DrawModeCase{"Fill", TDrawMode::Fill, {{5, 5, clRed}, {90, 95, clRed}}},
        DrawModeCase{"CenterFill", TDrawMode::CenterFill, {{20, 50, clRed}, {80, 50, clBlue}}},
        DrawModeCase{"Center3Fill", TDrawMode::Center3Fill, {{60, 50, clRed}, {75, 50, clBlue}}},
        DrawModeCase{
            "Tile", TDrawMode::Tile, {{5, 5, clRed}, {15, 5, clBlue}, {25, 15, clRed}, {95, 95, clBlue}}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CImageTest, ANewDrawModeRepaintsTheWholeControl) {
    SetPicture(*Halves());
    Image->SetDrawMode(TDrawMode::Stretch);
    // Makes sure the stretched picture really was there; without this the white expected below
    // would prove nothing. In Normal mode the picture ends at (20, 10), far above row 90.
    ASSERT_TRUE(ColourNear(PixelAt(5, 90), clRed));
    Image->SetDrawMode(TDrawMode::Normal);
    // Not left over from the stretched picture.
    EXPECT_TRUE(ColourNear(PixelAt(5, 90), clWhite));
}

TEST_F(CImageTest, DestRectsFollowTheModeAndFallBackToTheClientRectangle) {
    EXPECT_EQ(Image->DestRects(), std::vector<TRect>{Rect(0, 0, 100, 100)});
    // A width of 0 allows no scale or aspect ratio to be worked out, so it is treated like having
    // no picture.
    SetPicture(TBitmap(0, 5));
    EXPECT_EQ(Image->DestRects(), std::vector<TRect>{Rect(0, 0, 100, 100)});
    SetPicture(*Halves());
    // The scale is the smaller of 100 / 20 and 100 / 10, which is 5. The result is 100 x 50, and
    // the 50 spare rows are split into 25 above and 25 below.
    EXPECT_EQ(Image->DestRects(), std::vector<TRect>{Rect(0, 25, 100, 75)}); // CenterFit by default
    Image->SetDrawMode(TDrawMode::Tile);
    // Five tiles across and ten down.
    EXPECT_EQ(Image->DestRects().size(), 50u);
}

// ---- opacity, mirroring, inflation ----

struct OpacityCase {
    uint8_t Opacity;
    TColor Expected; // red over white
};

void PrintTo(const OpacityCase& c, std::ostream* os) {
    *os << "opacity " << int(c.Opacity);
}

class ImageOpacity : public CImageTest, public testing::WithParamInterface<OpacityCase> {};

// The same still picture is drawn with the GIF settings off and then on. The two ways of drawing
// have to agree on the blend.
TEST_P(ImageOpacity, BlendsThePictureOverWhatLiesBelow) {
    SetPicture(*Solid(20, 20, clRed));
    Image->SetOpacity(GetParam().Opacity);
    EXPECT_TRUE(ColourNear(PixelAt(50, 50), GetParam().Expected));
    Image->GifSettings()->SetEnable(true); // the other drawing path
    EXPECT_TRUE(ColourNear(PixelAt(50, 50), GetParam().Expected));
}

// At 128 red covers about half. Green and blue keep 255 - 128 = 127 of the white, 0x7F, and red
// stays at 255, which together is 0x7F7FFF. The ends 255 and 0 must give pure red and untouched
// white.
INSTANTIATE_TEST_SUITE_P(Opacities, ImageOpacity,
                         testing::Values(OpacityCase{255, clRed}, OpacityCase{128, 0x7F7FFF},
                                         OpacityCase{0, clWhite}),
                         testing_support::ParamName());

// The four colours are those expected on screen after mirroring, by corner. GifPath turns the GIF
// settings on although the picture is a plain bitmap.
struct FlipCase {
    bool FlipX, FlipY, GifPath;
    TColor TopLeft, TopRight, BottomLeft, BottomRight;
};

void PrintTo(const FlipCase& c, std::ostream* os) {
    *os << (c.FlipX ? "x" : "") << (c.FlipY ? "y" : "") << (!c.FlipX && !c.FlipY ? "none" : "")
        << (c.GifPath ? " gif" : "");
}

class ImageFlip : public CImageTest, public testing::WithParamInterface<FlipCase> {};

TEST_P(ImageFlip, MirrorsThePicture) {
    const FlipCase& c = GetParam();
    SetPicture(*Quadrants());
    Image->SetDrawMode(TDrawMode::Stretch);
    Image->GifSettings()->SetEnable(c.GifPath);
    Image->SetFlipX(c.FlipX);
    Image->SetFlipY(c.FlipY);
    // Stretching 20 to 100 makes each quadrant 50 x 50. The probes sit in their middles, away from
    // edges where smoothing may mix colours.
    ExpectProbes(
        {{25, 25, c.TopLeft}, {75, 25, c.TopRight}, {25, 75, c.BottomLeft}, {75, 75, c.BottomRight}});
}

// FlipX swaps the columns: red, blue over lime, yellow becomes blue, red over yellow, lime. FlipY
// swaps the rows. With both, every corner trades places with the one diagonally opposite.
INSTANTIATE_TEST_SUITE_P(Flips, ImageFlip,
                         testing::Values(FlipCase{false, false, false, clRed, clBlue, clLime, clYellow},
                                         FlipCase{true, false, false, clBlue, clRed, clYellow, clLime},
                                         FlipCase{false, true, false, clLime, clYellow, clRed, clBlue},
                                         FlipCase{true, true, false, clYellow, clLime, clBlue, clRed},
                                         FlipCase{true, false, true, clBlue, clRed, clYellow, clLime},
                                         FlipCase{false, true, true, clLime, clYellow, clRed, clBlue}),
                         testing_support::ParamName());

struct InflationCase {
    const char* Name;
    TDrawMode Mode;
    // Pixels added on every side; negative values take them away.
    int Inflation;
    std::vector<TProbe> Probes;
};

void PrintTo(const InflationCase& c, std::ostream* os) {
    *os << c.Name;
}

class ImageInflation : public CImageTest, public testing::WithParamInterface<InflationCase> {};

TEST_P(ImageInflation, GrowsOrShrinksEachRectangle) {
    SetPicture(*Solid(20, 20, clRed));
    Image->SetDrawMode(GetParam().Mode);
    Image->SetInflationValue(GetParam().Inflation);
    ExpectProbes(GetParam().Probes);
}

// Taking 60 from each side of (0, 0, 100, 100) gives (60, 60, 40, 40), whose right edge lies left
// of its left edge. The last two cases are the limits of int, where adding the value to an edge
// such as 100 would overflow 32 bits. The smallest int is written as a subtraction because
// 2147483648 alone does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Inflations, ImageInflation,
    testing::Values(
        // 10 pixels inside each edge.
        InflationCase{
            "Minus10",
            TDrawMode::Stretch,
            -10,
            {{7, 50, clWhite}, {12, 50, clRed}, {87, 50, clRed}, {92, 50, clWhite}, {50, 7, clWhite}}},
        // (40, 40, 60, 60) grows to (30, 30, 70, 70).
        InflationCase{"Plus10", TDrawMode::Center, 10, {{32, 50, clRed}, {27, 50, clWhite}, {50, 68, clRed}}},
        // Shrunk past nothing: not drawn turned inside out.
        InflationCase{"PastNothing", TDrawMode::Stretch, -60, {{50, 50, clWhite}, {45, 45, clWhite}}},
        InflationCase{"Huge", TDrawMode::Stretch, 2147483647, {{50, 50, clRed}}},
        InflationCase{"HugeShrink", TDrawMode::Stretch, -2147483647 - 1, {{50, 50, clWhite}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- empty pictures, transparency ----

TEST_F(CImageTest, AnEmptyPicturePaintsNothing) {
    // With the cache on, empty pictures also pass through the code that fills it.
    Image->SetDrawCache(true);
    // Four kinds of nothing are tried in both ways of drawing: no graphic, a bitmap without size,
    // a GIF without frames and a PNG without data. None may throw or leave a mark.
    for (bool gifPath : {false, true}) {
        Image->GifSettings()->SetEnable(gifPath);
        Image->Picture()->SetGraphic(nullptr);
        EXPECT_TRUE(ColourNear(PixelAt(50, 50), clWhite));
        SetPicture(TBitmap(0, 0));
        EXPECT_TRUE(ColourNear(PixelAt(50, 50), clWhite));
        SetPicture(TGIFImage());
        EXPECT_TRUE(ColourNear(PixelAt(0, 0), clWhite));
        SetPicture(TPngImage());
        EXPECT_TRUE(ColourNear(PixelAt(99, 99), clWhite));
    }
}

TEST_F(CImageTest, TransparentGraphicKeysOutTheBottomLeftColour) {
    // Blue with a red centre; blue is the bottom-left colour.
    SetPicture(*MakeBitmap(
        20, 20, [](int x, int y) { return x >= 5 && x < 15 && y >= 5 && y < 15 ? clRed : clBlue; }));
    Image->SetDrawMode(TDrawMode::Stretch);
    // One source pixel covers five: (10, 10) shows source pixel (2, 2) in the blue border, and
    // (50, 50) shows (10, 10) in the red centre.
    ExpectProbes({{10, 10, clBlue}, {50, 50, clRed}});
    Image->SetTransparentGraphic(true);
    EXPECT_TRUE(Image->Picture()->Graphic()->Transparent());
    // An opaque control promises to cover its whole area. With parts keyed out the promise no
    // longer holds, and what lies below has to be painted first.
    EXPECT_FALSE(Image->ControlStyle().Contains(csOpaque));
    ExpectProbes({{10, 10, clWhite}, {90, 90, clWhite}, {50, 50, clRed}});
    // Switching back must restore both the style and the blue, so the key colour may not be erased
    // from the picture itself.
    Image->SetTransparentGraphic(false);
    EXPECT_TRUE(Image->ControlStyle().Contains(csOpaque));
    ExpectProbes({{10, 10, clBlue}, {50, 50, clRed}});
}

TEST_F(CImageTest, PartialAlphaShowsWhatLiesBelow) {
    TBitmap half(10, 10, pf32bit);
    half.SetAlphaFormat(afPremultiplied);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Premultiplied, so full red at half alpha is stored as 128, not 255. Over white this
            // gives 128 + 127 = 255 for red and 127 for the other two channels.
            uint8_t* p = half.ScanLine(y) + 4 * x;
            p[0] = 0, p[1] = 0, p[2] = 128, p[3] = 128; // red at half alpha
        }
    SetPicture(half);
    Image->SetDrawMode(TDrawMode::Stretch);
    EXPECT_TRUE(ColourNear(PixelAt(50, 50), 0x7F7FFF));
}

// ---- cache ----

TEST_F(CImageTest, TheCacheMirrorsThePaintAndFollowsDrawCache) {
    SetPicture(*Solid(20, 20, clRed));
    Image->SetDrawMode(TDrawMode::Normal);
    EXPECT_EQ(Image->Cached(), nullptr);
    Image->SetDrawCache(true);
    ASSERT_NE(Image->Cached(), nullptr);
    // The cache has the size of the control, not of the 20 x 20 picture.
    EXPECT_EQ(Image->Cached()->Width(), 100);
    // Draws into the cache at once; the form does not have to paint first.
    Image->InvalidateControl();
    EXPECT_EQ(Image->CachedCanvas().Pixel(5, 5), clRed);
    // Four bytes per pixel with alpha last, so this is the alpha of pixel (5, 5). Pixel (50, 50)
    // lies outside the picture and stays clear.
    EXPECT_EQ(Image->Cached()->ScanLine(5)[4 * 5 + 3], 255);
    EXPECT_EQ(Image->Cached()->ScanLine(50)[4 * 50 + 3], 0); // outside the picture

    // Turning the cache off frees it. The size changes in the meantime, so the next cache must
    // take the current 60 x 40 and not the earlier 100 x 100.
    Image->SetDrawCache(false);
    EXPECT_EQ(Image->Cached(), nullptr);
    Image->SetBounds(10, 10, 60, 40);
    Image->SetDrawCache(true);
    ASSERT_NE(Image->Cached(), nullptr);
    EXPECT_EQ(Image->Cached()->Width(), 60);
    EXPECT_EQ(Image->Cached()->Height(), 40);
    EXPECT_EQ(Image->Cached()->ScanLine(5)[4 * 5 + 3], 0); // new, not yet drawn
    Image->InvalidateControl();
    EXPECT_EQ(Image->Cached()->ScanLine(5)[4 * 5 + 3], 255);
    // With the cache on, a change of size replaces it without being asked.
    Image->SetBounds(10, 10, 80, 70);
    EXPECT_EQ(Image->Cached()->Width(), 80);
    EXPECT_EQ(Image->Cached()->Height(), 70);
}

TEST_F(CImageTest, RepaintsDoNotPileUpInTheCache) {
    SetPicture(*Solid(20, 20, clRed));
    Image->SetDrawMode(TDrawMode::Stretch);
    Image->SetDrawCache(true);
    Image->SetOpacity(128);
    // Each redraw has to start from a cleared cache. Painted on top of each other, three layers of
    // alpha 128 would add up to about 192 and then 224.
    for (int i = 0; i < 3; ++i)
        Image->InvalidateControl();
    EXPECT_NEAR(Image->Cached()->ScanLine(50)[4 * 50 + 3], 128, 2);
}

TEST_F(CImageTest, AControlLargerThanAnyBitmapGoesWithoutCache) {
    SetPicture(*Solid(20, 20, clRed));
    Image->SetDrawCache(true);
    // The failure to make a bitmap this wide stays inside the control: it goes on without a cache,
    // and painting still works.
    EXPECT_NO_THROW(Image->SetBounds(10, 10, 40000, 100));
    EXPECT_EQ(Image->Cached(), nullptr);
    EXPECT_NO_THROW(Form->PaintPending());
    // The wish for a cache is remembered, so it returns with a size that fits, without a second
    // SetDrawCache.
    Image->SetBounds(10, 10, 100, 100);
    ASSERT_NE(Image->Cached(), nullptr);
    EXPECT_EQ(Image->Cached()->Width(), 100);
}

// ---- GIF animation ----

struct GifStep {
    // Time since the previous step, not since the start; Frame is the frame expected afterwards,
    // counted from 0.
    int AdvanceMs;
    int Frame;
};

struct GifCase {
    const char* Name;
    // In percent: 200 halves the delays, 50 doubles them.
    int Speed;
    std::vector<GifStep> Steps;
};

void PrintTo(const GifCase& c, std::ostream* os) {
    *os << c.Name;
}

class ImageGifAnimation : public CImageTest, public testing::WithParamInterface<GifCase> {};

TEST_P(ImageGifAnimation, FramesAdvanceByTheirDelaysAndTheSpeed) {
    TGIFImage gif;
    gif.LoadFromBytes(MakeGif());
    SetPicture(gif);
    Image->SetDrawMode(TDrawMode::Stretch);
    Image->GifSettings()->SetAnimationSpeed(GetParam().Speed);
    Timers.Advance(1000); // not enabled: the first frame stays
    EXPECT_EQ(Image->GifFrame(), 0);
    EXPECT_TRUE(ColourNear(PixelAt(50, 50), clRed));
    Image->GifSettings()->SetEnable(true);
    // The picture holds its own copy, so the settings have to be checked on that one and not on
    // the local gif.
    const auto* shown = static_cast<TGIFImage*>(Image->Picture()->Graphic());
    EXPECT_TRUE(shown->Animate());
    EXPECT_EQ(shown->AnimationSpeed(), GetParam().Speed);
    const TColor colours[3] = {clRed, clLime, clBlue};
    for (const GifStep& step : GetParam().Steps) {
        // The test moves the clock itself, so frames change without real waiting and a step of 99
        // ms is exact.
        Timers.Advance(step.AdvanceMs);
        EXPECT_EQ(Image->GifFrame(), step.Frame) << "at " << Timers.NowMs() << " ms";
        EXPECT_TRUE(ColourNear(PixelAt(50, 50), colours[step.Frame])) << "at " << Timers.NowMs() << " ms";
    }
    // Switching off goes back to the first frame instead of freezing the current one, and the
    // second that passes afterwards must not move it.
    Image->GifSettings()->SetEnable(false);
    EXPECT_EQ(Image->GifFrame(), 0);
    EXPECT_TRUE(ColourNear(PixelAt(50, 50), clRed));
    Timers.Advance(1000);
    EXPECT_EQ(Image->GifFrame(), 0);
}

// In the normal case the steps end at 99, 100, 299, 300, 400 and 500 ms, so the changes to frames
// 1 and 2 are each checked just before and exactly when they are due. At double speed the delays
// are 50, 100 and 50 ms. A speed of 0 or below holds the first frame.
INSTANTIATE_TEST_SUITE_P(Speeds, ImageGifAnimation,
                         testing::Values(
                             // 100 ms, 200 ms, then 100 ms for the frame without a delay, and round again.
                             GifCase{"Normal", 100, {{99, 0}, {1, 1}, {199, 1}, {1, 2}, {100, 0}, {100, 1}}},
                             GifCase{"Double", 200, {{50, 1}, {100, 2}, {50, 0}}},
                             GifCase{"Half", 50, {{199, 0}, {1, 1}, {400, 2}}},
                             GifCase{"Stopped", 0, {{1000, 0}}}, GifCase{"Negative", -5, {{1000, 0}}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CImageTest, ANewSpeedTakesEffectAndANewGifStartsAtItsFirstFrame) {
    TGIFImage gif;
    gif.LoadFromBytes(MakeGif());
    SetPicture(gif);
    Image->GifSettings()->SetEnable(true);
    Timers.Advance(100);
    ASSERT_EQ(Image->GifFrame(), 1);
    Image->GifSettings()->SetAnimationSpeed(400); // restarts: 25 ms for the first frame
    EXPECT_EQ(Image->GifFrame(), 0);
    Timers.Advance(25);
    EXPECT_EQ(Image->GifFrame(), 1);
    // Even the same GIF set again counts as new and starts over. The speed of 400 belongs to the
    // control's settings, so it has to be passed on to the new copy.
    SetPicture(gif);
    EXPECT_EQ(Image->GifFrame(), 0);
    EXPECT_EQ(static_cast<TGIFImage*>(Image->Picture()->Graphic())->AnimationSpeed(), 400);
    // A picture that is not a GIF stops the timer.
    SetPicture(*Solid(4, 4, clRed));
    Timers.Advance(1000);
    EXPECT_EQ(Image->GifFrame(), 0);
}

TEST_F(CImageTest, TheGifSettingsArePublishedAndCopied) {
    // The dotted name leads through the image to a property of its settings object, and the next
    // line sets a Boolean there from text.
    SetOrdProp(*Image, "GifSettings.AnimationSpeed", 300);
    SetPropValue(*Image, "GifSettings.Enable", std::string("True"));
    EXPECT_EQ(Image->GifSettings()->AnimationSpeed(), 300);
    EXPECT_TRUE(Image->GifSettings()->Enable());
    CImageGif other(nullptr);
    EXPECT_FALSE(other.Enable());
    EXPECT_EQ(other.AnimationSpeed(), TGIFImage::DefaultAnimationSpeed);
    // Copies the values only; other keeps having no owner.
    other.Assign(Image->GifSettings());
    EXPECT_TRUE(other.Enable());
    EXPECT_EQ(other.AnimationSpeed(), 300);
    EXPECT_EQ(other.Owner(), nullptr);
    CImageGif reset(nullptr);
    // reset is local to this test, so the image has to take over its values and not the pointer.
    SetObjectProp(*Image, "GifSettings", &reset);
    EXPECT_FALSE(Image->GifSettings()->Enable());
}

// ---- properties, canvas, size ----

TEST_F(CImageTest, StartsWithItsDefaultsAndPublishesThem) {
    // A new control, because the fixture has already changed the bounds of Image.
    auto* fresh = Create<CImage>(Form);
    EXPECT_EQ(fresh->Width(), 150);
    EXPECT_EQ(fresh->Height(), 100);
    EXPECT_TRUE(fresh->ControlStyle().Contains(csReplicatable));
    EXPECT_TRUE(fresh->ControlStyle().Contains(csPannable));
    EXPECT_EQ(GetEnumProp(*fresh, "DrawMode"), "CenterFit");
    EXPECT_EQ(GetOrdProp(*fresh, "Opacity"), 255);
    EXPECT_TRUE(fresh->Smooth());
    EXPECT_TRUE(fresh->Transparent());
    // A property at its default is not stored. The published default and the starting value must
    // therefore change together, or a value would be lost when saved and loaded.
    for (const char* name : {"DrawCache", "DrawMode", "FlipX", "FlipY", "IncrementalDisplay",
                             "InflationValue", "Opacity", "Smooth", "Transparent", "TransparentGraphic"})
        EXPECT_FALSE(IsStoredProp(*fresh, *GetPropInfo(*fresh, name))) << name;
    SetEnumProp(*fresh, "DrawMode", "Tile");
    EXPECT_EQ(fresh->DrawMode(), TDrawMode::Tile);
    EXPECT_TRUE(IsPublishedProp(*fresh, "Align"));
}

// The picture and both events are published; a picture that knows no class for a file or for data
// asks the image's OnFindGraphicClass, and without an answer the load fails as before.
TEST_F(CImageTest, PublishesItsPictureAndFindsGraphicClassesThroughItsEvent) {
    for (const char* name : {"Picture", "OnFindGraphicClass", "OnProgress"})
        EXPECT_TRUE(IsPublishedProp(*Image, name)) << name;
    EXPECT_EQ(GetPropInfo(*Image, "Picture")->TypeName, std::string("TPicture"));

    const std::string file =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/cover.raw";
    // The content is a valid bitmap, but no graphic class is known for the ending .raw, so the
    // first load fails for want of a class.
    Solid(6, 4, clRed)->SaveToFile(file);
    EXPECT_THROW(Image->Picture()->LoadFromFile(file), rtl::EInvalidGraphic);

    std::vector<TFindGraphicClassContext::TMode> modes;
    TObject* sender = nullptr;
    // The handler answers with a factory that makes an empty TBitmap for the picture to load into.
    // It also notes who asked and for what kind of source.
    Image->OnFindGraphicClass = [&](TObject* s, const TFindGraphicClassContext& context,
                                    TGraphicClass& graphicClass) {
        sender = s;
        modes.push_back(context.Mode);
        graphicClass = [] { return std::make_unique<TBitmap>(); };
    };
    Image->Picture()->LoadFromFile(file);
    EXPECT_EQ(sender, Image);
    EXPECT_EQ(Image->Picture()->Width(), 6);
    EXPECT_EQ(PixelAt(50, 50), clRed);

    const uint8_t unknown[] = {'x', 'y', 'z'};
    // The handler is asked here as well and offers a bitmap, but three stray bytes are not one, so
    // the load still fails.
    EXPECT_THROW(Image->Picture()->LoadFromMemory(unknown, sizeof unknown), rtl::EInvalidGraphic);
    // One entry per load since the handler was set. The first attempt came before that and leaves
    // no trace.
    EXPECT_EQ(modes, (std::vector{TFindGraphicClassContext::fgcLoadFromFile,
                                  TFindGraphicClassContext::fgcLoadFromMemory}));
    std::remove(file.c_str());
}

TEST_F(CImageTest, TheCanvasIsThePicturesBitmap) {
    Image->SetDrawMode(TDrawMode::Normal);
    // Asking for the canvas of an empty picture creates a bitmap of the control's size. Normal
    // mode then shows it pixel for pixel.
    TCanvas& canvas = Image->Canvas();
    auto* bitmap = dynamic_cast<TBitmap*>(Image->Picture()->Graphic());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 100);
    EXPECT_EQ(bitmap->Height(), 100);
    // Without a cache, CachedCanvas falls back to the same canvas.
    EXPECT_EQ(&Image->CachedCanvas(), &canvas);
    canvas.Brush().SetColor(clBlue);
    canvas.FillRect(Rect(0, 0, 100, 100));
    EXPECT_TRUE(ColourNear(PixelAt(50, 50), clBlue)); // the drawing reached the control

    TGIFImage gif;
    gif.LoadFromBytes(MakeGif());
    SetPicture(gif);
    // A GIF cannot be drawn on. The call throws and does not replace the picture with an empty
    // bitmap.
    EXPECT_THROW(Image->Canvas(), EInvalidOperation);
}

TEST_F(CImageTest, AutoSizeTakesThePicturesSizeAndInflateGrowsTheControl) {
    SetPicture(*Halves());
    Image->SetAutoSize(true);
    // Bounds takes a position and a size, Rect takes four edges. Only the size follows the
    // picture; the corner stays at (10, 10).
    EXPECT_EQ(Image->BoundsRect(), Bounds(10, 10, 20, 10));
    SetPicture(*Solid(30, 40, clRed));
    EXPECT_EQ(Image->BoundsRect(), Bounds(10, 10, 30, 40));
    Image->SetAutoSize(false);
    Image->Inflate(1, 2, 3, 4);
    // The arguments are top, right, bottom, left. From (10, 10, 40, 50) the left edge moves out by
    // 4 to 6, the top by 1 to 9, the right by 2 to 42 and the bottom by 3 to 53.
    EXPECT_EQ(Image->BoundsRect(), Rect(6, 9, 42, 53));
    // The height is 44 here, so taking 100 from the top would give -56; it stops at 0.
    Image->Inflate(-100, 0, 0, 0); // never a negative size
    EXPECT_EQ(Image->Height(), 0);
}

TEST_F(CImageTest, ProgressRepaintsWithIncrementalDisplayAndIsReported) {
    int reports = 0;
    Image->OnProgress = [&](TObject* sender, TProgressStage stage, uint8_t percent, bool, const TRect&,
                            const std::string&) {
        EXPECT_EQ(sender, Image);
        EXPECT_EQ(stage, TProgressStage::psRunning);
        EXPECT_EQ(percent, 40);
        ++reports;
    };
    Image->SetIncrementalDisplay(true);
    Image->Progress(TProgressStage::psRunning, 40, true, Rect(0, 0, 10, 10), "");
    // The event is raised before Progress returns, and exactly once.
    EXPECT_EQ(reports, 1);
}

// ---- the GDI+ helpers ----

TEST(BitmapGdiPlus, DrawsWithOpacityTilingAndMirroring) {
    TBitmap target(4, 2, pf32bit);
    target.SetAlphaFormat(afPremultiplied);
    // Counts the canvas's change notices. Drawing that goes around the canvas's own methods must
    // still announce itself, or an owner would not know to repaint; how often is left open.
    int changes = 0;
    target.Canvas().OnChange = [&](TCanvas&) { ++changes; };
    const auto source = MakeBitmap(2, 1, [](int x, int) { return x == 0 ? clRed : clBlue; });

    // The rectangle has the size of the source, so each pixel is copied without scaling and can be
    // compared exactly.
    CanvasDrawBitmapGdiPlus(target.Canvas(), Rect(0, 0, 2, 1), *source, 255, false);
    EXPECT_GE(changes, 1);
    EXPECT_EQ(target.Pixel(0, 0), clRed);
    EXPECT_EQ(target.Pixel(1, 0), clBlue);
    // Mirrored by a rectangle of negative width.
    DrawBitmapGdiPlus(&target.Canvas(), Rect(4, 0, 2, 1), *source, 255, true, false);
    // The rectangle ran from 4 to 2, so the red left pixel of the source lands on the right, at 3.
    EXPECT_EQ(target.Pixel(2, 0), clBlue);
    EXPECT_EQ(target.Pixel(3, 0), clRed);
    // Half opacity and tiling on a clear row.
    DrawBitmapGdiPlus(&target.Canvas(), Rect(0, 1, 2, 2), *source, 128, false, true);
    // Bytes 3 and 2 are the alpha and red of the row's first pixel. Over a clear background alpha
    // becomes 128, and premultiplied red is scaled by the same amount.
    EXPECT_NEAR(target.ScanLine(1)[3], 128, 1);
    EXPECT_NEAR(target.ScanLine(1)[2], 128, 1); // premultiplied red
    // An empty bitmap or graphic draws nothing.
    DrawBitmapGdiPlus(&target.Canvas(), Rect(0, 0, 4, 2), TBitmap(), 255, false, false);
    CanvasDrawGraphicGdiPlus(target.Canvas(), Rect(0, 0, 4, 2), nullptr, 255, false);
    // Still the red of the first call: neither empty source has cleared or covered anything.
    EXPECT_EQ(target.Pixel(0, 0), clRed);
}

TEST(BitmapGdiPlus, OtherGraphicsGoThroughABitmapWithTheirAlpha) {
    TGIFImage gif;
    gif.LoadFromBytes(MakeGif());
    TBitmap target(4, 4, pf32bit);
    target.SetAlphaFormat(afPremultiplied);
    CanvasDrawGraphicGdiPlus(target.Canvas(), Rect(0, 0, 4, 4), &gif, 255, false);
    // The first frame is the one drawn, and it is solid red.
    EXPECT_EQ(target.Pixel(1, 1), clRed);
    // The alpha of pixel (1, 1). It must arrive as fully opaque, because a detour through a bitmap
    // that dropped alpha would leave 0 here.
    EXPECT_EQ(target.ScanLine(1)[4 + 3], 255);
}

} // namespace
