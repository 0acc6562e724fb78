// The image control on presented pixels: natural size, Stretch, Proportional and Center, the
// transparent colour of bitmaps, AutoSize and repainting when the graphic changes.

#include "tests/platform/vcl/framework/Framework.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"

using namespace vcl;

namespace {

// A TColor holds red in its lowest byte and blue in its third.
constexpr TColor Red = 0x0000FF, Blue = 0xFF0000;

// Presented pixels carry a full alpha byte, so a colour needs one too before the two can be
// compared.
uint32_t Opaque(TColor c) {
    return 0xFF000000u | ColorToRGB(c);
}

// The caller owns the bitmap; the tests move it into the picture.
std::unique_ptr<TBitmap> Filled(int width, int height, TColor color) {
    auto bitmap = std::make_unique<TBitmap>(width, height, pf24bit);
    bitmap->Canvas().Brush().SetColor(color);
    bitmap->Canvas().FillRect(Rect(0, 0, width, height));
    return bitmap;
}

// Puts a 100 by 100 image at the form's origin, so image coordinates and form pixels are the same.
// The form is white, so anything the picture leaves uncovered shows up as white.
class ImageTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        Form = ShowForm();
        Form->SetColor(clWhite);
        Image = Create<TImage>(Form);
        Image->SetBounds(0, 0, 100, 100);
        Image->SetParent(Form);
    }
    // The bounding box of the red pixels presented in the image's area.
    TRect RedArea() {
        // Pending paints must be handled first, or the scan would read the previous picture.
        App->ProcessMessages();
        // Starts inside out, so the first red pixel sets all four edges. Right and bottom are
        // exclusive: a single red pixel at (4, 6) gives (4, 6, 5, 7). Without red, Right stays -1
        // and an empty rectangle is returned.
        TRect r(1000, 1000, -1, -1);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (Form->PresentedPixel(x, y) == Opaque(Red)) {
                    r.Left = std::min(r.Left, x), r.Top = std::min(r.Top, y);
                    r.Right = std::max(r.Right, x + 1), r.Bottom = std::max(r.Bottom, y + 1);
                }
        return r.Right < 0 ? TRect() : r;
    }
    TForm* Form = nullptr;
    TImage* Image = nullptr;
};

} // namespace

TEST_F(ImageTest, PlacesThePictureByStretchProportionalAndCenter) {
    struct Case {
        const char* What;
        int PictureWidth, PictureHeight;
        bool Stretch, Proportional, Center;
        TRect Expected;
    } cases[] = {
        {"natural size", 20, 10, false, false, false, Rect(0, 0, 20, 10)},
        {"centred", 20, 10, false, false, true, Rect(40, 45, 60, 55)},
        {"stretched", 20, 10, true, false, false, Rect(0, 0, 100, 100)},
        {"stretched, aspect kept", 20, 10, true, true, false, Rect(0, 0, 100, 50)},
        {"stretched, aspect kept, centred", 20, 10, true, true, true, Rect(0, 25, 100, 75)},
        {"tall, stretched, aspect kept", 10, 40, true, true, true, Rect(37, 0, 62, 100)},
        {"proportional never enlarges", 20, 10, false, true, false, Rect(0, 0, 20, 10)},
        {"proportional shrinks a large picture", 400, 100, false, true, false, Rect(0, 0, 100, 25)},
        {"large picture cut at the image", 400, 100, false, false, false, Rect(0, 0, 100, 100)},
    };
    // The cases share one image, so each sets all three properties and nothing carries over.
    for (const Case& c : cases) {
        Image->Picture().SetGraphic(Filled(c.PictureWidth, c.PictureHeight, Red));
        Image->SetStretch(c.Stretch);
        Image->SetProportional(c.Proportional);
        Image->SetCenter(c.Center);
        EXPECT_EQ(RedArea(), c.Expected) << c.What;
        // The scan sees only pixels inside the image, so for the 400-pixel pictures it cannot
        // stand in for the destination rectangle, which may reach further.
        if (c.PictureWidth <= 100) {
            EXPECT_EQ(Image->DestRect(), c.Expected) << c.What;
        }
    }
}

TEST_F(ImageTest, TransparentLeavesOutTheBitmapsTransparentColour) {
    // The bottom-left pixel names the transparent colour of a bitmap.
    auto bitmap = Filled(20, 20, Red);
    bitmap->Canvas().Brush().SetColor(Blue);
    // Blue covers rows 10 to 19, including the bottom-left pixel, and so becomes the transparent
    // colour.
    bitmap->Canvas().FillRect(Rect(0, 10, 20, 20));
    Image->Picture().SetGraphic(std::move(bitmap));
    App->ProcessMessages();
    EXPECT_EQ(Form->PresentedPixel(5, 15), Opaque(Blue));

    Image->SetTransparent(true);
    EXPECT_TRUE(Image->Picture().Graphic()->Transparent());
    App->ProcessMessages();
    // Row 15 was blue and now lets the white form through; row 5 is red and stays.
    EXPECT_EQ(Form->PresentedPixel(5, 15), Opaque(clWhite));
    EXPECT_EQ(Form->PresentedPixel(5, 5), Opaque(Red));

    // A new picture takes the image's setting.
    Image->Picture().SetGraphic(Filled(20, 20, Blue));
    EXPECT_TRUE(Image->Picture().Graphic()->Transparent());
}

TEST_F(ImageTest, AutoSizeTakesThePictureSizeAndChangesRepaint) {
    Image->Picture().SetGraphic(Filled(30, 20, Red));
    App->ProcessMessages();
    Image->SetAutoSize(true);
    EXPECT_EQ(Image->BoundsRect(), Rect(0, 0, 30, 20));
    Image->Picture().SetGraphic(Filled(40, 50, Red));
    EXPECT_EQ(Image->BoundsRect(), Rect(0, 0, 40, 50));
    Image->SetAlign(alTop); // the width belongs to the parent now
    Image->Picture().SetGraphic(Filled(10, 10, Red));
    // Alignment fixes only the width; the height still follows the picture.
    EXPECT_EQ(Image->Height(), 10);
    EXPECT_EQ(Image->Width(), Form->ClientWidth());

    // Drawing on the picture's bitmap reaches the screen.
    Image->SetAlign(alNone);
    // AutoSize goes off before the bounds are set, so the 10 by 10 picture no longer decides the
    // size.
    Image->SetAutoSize(false);
    Image->SetBounds(0, 0, 100, 100);
    Image->SetStretch(true);
    // The cast holds because the current graphic came from Filled, which makes a TBitmap.
    auto* bitmap = static_cast<TBitmap*>(Image->Picture().Graphic());
    bitmap->Canvas().Brush().SetColor(Blue);
    // Fills the whole picture, which Stretch spreads over the image, so the pixel at (50, 50) must
    // turn blue. The test asks for no repaint itself; the change to the canvas has to cause it.
    bitmap->Canvas().FillRect(Rect(0, 0, 10, 10));
    App->ProcessMessages();
    EXPECT_EQ(Form->PresentedPixel(50, 50), Opaque(Blue));

    // An empty picture draws nothing.
    Image->Picture().SetGraphic(nullptr);
    App->ProcessMessages();
    EXPECT_EQ(Form->PresentedPixel(50, 50), Opaque(clWhite));
}
