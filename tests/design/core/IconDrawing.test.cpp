// The icon choice drawn on an offscreen bitmap: pictures and bitmaps centred and fitted, icon-font
// glyphs layered in the canvas font colour, image-list and empty choices leaving the canvas alone.

#include "design/core/Lumo.Classes.h"
#include "platform/vcl/graphics/Canvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Lumo;

namespace {

// The bounding box of every pixel that is not white.
vcl::TRect InkBounds(const vcl::TBitmap& Bmp) {
    vcl::TRect r(Bmp.Width(), Bmp.Height(), -1, -1);
    for (int y = 0; y < Bmp.Height(); ++y)
        for (int x = 0; x < Bmp.Width(); ++x)
            if (Bmp.Pixel(x, y) != vcl::clWhite) {
                r.Left = std::min(r.Left, x), r.Top = std::min(r.Top, y);
                r.Right = std::max(r.Right, x + 1), r.Bottom = std::max(r.Bottom, y + 1);
            }
    return r.Right < 0 ? vcl::TRect() : r;
}

std::unique_ptr<vcl::TBitmap> Solid(int W, int H, vcl::TColor Color) {
    auto bmp = std::make_unique<vcl::TBitmap>(W, H, vcl::pf24bit);
    bmp->Canvas().Brush().SetColor(Color);
    bmp->Canvas().FillRect(vcl::TRect(0, 0, W, H));
    return bmp;
}

class IconDrawing : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void Clear() {
        Canvas().Brush().SetColor(vcl::clWhite);
        Canvas().FillRect(vcl::TRect(0, 0, 200, 200));
        Canvas().Brush().SetStyle(vcl::bsClear);
        Canvas().Font().SetName("Segoe UI");
        Canvas().Font().SetHeight(-12);
        Canvas().Font().SetColor(vcl::clBlack);
    }
    vcl::TCanvas& Canvas() { return Target.Canvas(); }

    vcl::TBitmap Target{200, 200, vcl::pf24bit};
    FXIconSelect Icon{nullptr};
    const vcl::TRect Area{50, 50, 150, 150};
};

TEST_F(IconDrawing, PicturesAndBitmapsAreCentredAndFitted) {
    vcl::TPicture picture;
    picture.SetGraphic(Solid(10, 20, vcl::clRed).get()); // tall: fitted to the height
    Icon.SetSelectPicture(&picture);
    Icon.SetIconType(FXIconType::Image);
    Icon.DrawIcon(Canvas(), Area);
    EXPECT_EQ(InkBounds(Target), vcl::TRect(75, 50, 125, 150));
    EXPECT_EQ(Target.Pixel(100, 100), vcl::clRed);

    Clear();
    auto wide = Solid(40, 20, vcl::clBlue); // wide: fitted to the width
    Icon.SetSelectBitmap(wide.get());
    Icon.SetIconType(FXIconType::BitMap);
    Icon.DrawIcon(Canvas(), Area);
    EXPECT_EQ(InkBounds(Target), vcl::TRect(50, 75, 150, 125));
    EXPECT_EQ(Target.Pixel(100, 100), vcl::clBlue);

    // Smaller than the area: fitted to it as well.
    Clear();
    Icon.SetSelectBitmap(Solid(10, 6, vcl::clBlue).get());
    Icon.DrawIcon(Canvas(), Area);
    EXPECT_EQ(InkBounds(Target), vcl::TRect(50, 70, 150, 130));
}

TEST_F(IconDrawing, ImageListNoneAndEmptyHoldersDrawNothing) {
    vcl::TPicture picture;
    picture.SetGraphic(Solid(10, 10, vcl::clRed).get());
    Icon.SetSelectPicture(&picture);
    Icon.SetSelectBitmap(Solid(10, 10, vcl::clRed).get());
    for (FXIconType type : {FXIconType::ImageList, FXIconType::None}) {
        Icon.SetIconType(type);
        Icon.DrawIcon(Canvas(), Area);
        EXPECT_EQ(InkBounds(Target), vcl::TRect()) << int(type);
    }
    FXIconSelect empty(nullptr);
    for (FXIconType type : {FXIconType::Image, FXIconType::BitMap}) {
        empty.SetIconType(type);
        empty.DrawIcon(Canvas(), Area);
        EXPECT_EQ(InkBounds(Target), vcl::TRect()) << int(type);
    }
    empty.SetIconType(FXIconType::SegoeIcon);
    empty.SetSelectSegoe("");
    empty.DrawIcon(Canvas(), Area);
    EXPECT_EQ(InkBounds(Target), vcl::TRect());
}

TEST_F(IconDrawing, IconFontGlyphsAreLayeredInTheCanvasColourAndTheFontIsRestored) {
    const std::string first = "\uE734", second = "\uE711";
    Icon.SetIconType(FXIconType::SegoeIcon);
    Canvas().Font().SetColor(vcl::clBlue);

    // Each glyph alone, then both layered in one rectangle.
    vcl::TBitmap alone[2] = {{200, 200, vcl::pf24bit}, {200, 200, vcl::pf24bit}};
    for (int i = 0; i < 2; ++i) {
        Icon.SetSelectSegoe(i == 0 ? first : second);
        Icon.DrawIcon(Canvas(), Area);
        alone[i].Assign(Target);
        Clear();
        Canvas().Font().SetColor(vcl::clBlue);
    }
    Icon.SetSelectSegoe(first + second);
    Icon.DrawIcon(Canvas(), Area);

    const vcl::TRect ink = InkBounds(Target);
    ASSERT_FALSE(ink.IsEmpty());
    // Fitted into the area and centred in it.
    EXPECT_GE(ink.Left, Area.Left);
    EXPECT_GE(ink.Top, Area.Top);
    EXPECT_LE(ink.Right, Area.Right);
    EXPECT_LE(ink.Bottom, Area.Bottom);
    EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 100, 4);
    EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, 100, 4);
    // A glyph of the first character fills much of the area: the height was fitted, not kept.
    const vcl::TRect firstInk = InkBounds(alone[0]);
    EXPECT_GT(std::max(firstInk.Width(), firstInk.Height()), 50);
    // Layered: every pixel either glyph inks alone is inked in the layered drawing (and the second
    // glyph adds ink of its own).
    int onlySecond = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            onlySecond += alone[0].Pixel(x, y) == vcl::clWhite && alone[1].Pixel(x, y) != vcl::clWhite;
    EXPECT_GT(onlySecond, 20);
    int inked = 0, blueish = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool inkAlone =
                alone[0].Pixel(x, y) != vcl::clWhite || alone[1].Pixel(x, y) != vcl::clWhite;
            const vcl::TColor c = Target.Pixel(x, y);
            EXPECT_EQ(c != vcl::clWhite, inkAlone) << x << "," << y;
            if (c != vcl::clWhite) {
                ++inked;
                const int r = c & 0xFF, b = (c >> 16) & 0xFF;
                blueish += b > r;
            }
        }
    EXPECT_EQ(blueish, inked); // the canvas font colour, not the icon's own
    EXPECT_EQ(Canvas().Font().Name(), "Segoe UI");
    EXPECT_EQ(Canvas().Font().Height(), -12);
    EXPECT_EQ(Canvas().Font().Color(), vcl::clBlue);
}

} // namespace
