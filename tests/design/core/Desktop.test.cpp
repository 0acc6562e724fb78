// The design system on the platform's desktop: screen capture into a bitmap and the registry's
// failure messages in the plain message box.

#include "design/core/Lumo.Registry.h"
#include "design/core/Lumo.Utilities.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "tests/platform/vcl/framework/Framework.h"
#include "tests/platform/win/RegistryFixture.h"

#include <cairo.h>

using namespace Lumo;

namespace {

class ScreenCapture : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // Primary 100 x 50 at (0, 0), a second monitor 60 x 40 at its right.
        Backend->SetMonitors({{vcl::Rect(0, 0, 100, 50), vcl::Rect(0, 0, 100, 50), true},
                              {vcl::Bounds(100, 0, 60, 40), vcl::Bounds(100, 0, 60, 40), false}});
        // The layout was replaced after the base set-up, so Screen has to take up the new monitors
        // before a test captures.
        vcl::Screen->UpdateMonitors();
    }
    // The fake screen: red over the primary monitor, green over the second.
    void PaintScreen() {
        // The image spans both monitors, 100 + 60 wide and 50 high. The second monitor is only 40
        // high, so the bottom ten green rows lie outside it.
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 160, 50);
        cairo_t* cr = cairo_create(image);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 0, 0, 100, 50);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 1, 0);
        cairo_rectangle(cr, 100, 0, 60, 50);
        cairo_fill(cr);
        cairo_destroy(cr);
        Backend->SetScreenImage(image);
        // This drops the test's own reference. Later captures still read the picture, so the
        // backend must hold a reference or a copy.
        cairo_surface_destroy(image);
    }
};

TEST_F(ScreenCapture, AreaIsTheDesktopThePrimaryOrAMonitorByIndex) {
    PaintScreen();
    vcl::TBitmap bitmap;
    // Here -2 means the whole desktop, -1 the primary monitor, and numbers from 0 up are monitor
    // indexes.
    CaptureScreenArea(bitmap, -2);
    EXPECT_EQ(bitmap.Width(), 160);
    EXPECT_EQ(bitmap.Height(), 50);
    EXPECT_EQ(bitmap.Pixel(10, 10), vcl::clRed);
    EXPECT_EQ(bitmap.Pixel(150, 10), vcl::clLime);

    CaptureScreenArea(bitmap, -1);
    EXPECT_EQ(bitmap.Width(), 100);
    EXPECT_EQ(bitmap.Pixel(99, 49), vcl::clRed);

    CaptureScreenArea(bitmap, 1);
    EXPECT_EQ(bitmap.Width(), 60);
    EXPECT_EQ(bitmap.Height(), 40);
    // Pixel (0, 0) of the bitmap is desktop point (100, 0), so green shows that the monitor's
    // offset was applied.
    EXPECT_EQ(bitmap.Pixel(0, 0), vcl::clLime);

    // Two monitors make 1 the highest index. The bitmap keeps the width of 60 from the capture
    // before, so the index is checked before the bitmap is resized.
    EXPECT_THROW(CaptureScreenArea(bitmap, 2), rtl::EArgumentOutOfRangeException);
    EXPECT_EQ(bitmap.Width(), 60);
}

TEST_F(ScreenCapture, AScreenThatCannotBeReadGivesABlackBitmapOfTheAreasSize) {
    vcl::TBitmap bitmap;
    // No screen image is set in this test. The small white bitmap makes sure that the size and the
    // black found afterwards come from the capture and are not left over.
    bitmap.SetSize(3, 3);
    bitmap.Canvas().Brush().SetColor(vcl::clWhite);
    bitmap.Canvas().FillRect(vcl::Rect(0, 0, 3, 3));
    CaptureScreenArea(bitmap, 0);
    EXPECT_EQ(bitmap.Width(), 100);
    EXPECT_EQ(bitmap.Pixel(50, 25), vcl::clBlack);
}

class RegistryMessages : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        auto backend = std::make_unique<vcl::backend::TOffscreenBackend>();
        // The plain pointer is taken before ownership moves to SetBackend. It is valid until
        // TearDown sets the backend to null.
        Backend = backend.get();
        vcl::backend::SetBackend(std::move(backend));
    }
    void TearDown() override {
        vcl::backend::SetBackend(nullptr);
        RegistryFixture::TearDown();
    }
    vcl::backend::TOffscreenBackend* Backend = nullptr;
};

TEST_F(RegistryMessages, FailuresGoToThePlainMessageBoxUnlessAHandlerTakesThem) {
    FXRegistry reg;
    EXPECT_EQ(reg.GetIntValue("HKEY_CURRENT_USER\\Software\\Nope", "x"), 0);
    // Taking the boxes also empties the backend's list, so the next check sees just the box of its
    // own call.
    auto boxes = Backend->TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "Windows Registry Error: Cannot read from the Windows Registry");
    // Machine keys are written only by an administrator.
    EXPECT_FALSE(FXQuickReg::CreateKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnel"));
    boxes = Backend->TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "Windows Registry Error: Access Denied");

    std::vector<std::string> handled;
    SetRegistryMessageHandler([&](const std::string& text) { handled.push_back(text); });
    EXPECT_FALSE(reg.WriteIntValue("HKEY_CURRENT_USER\\Software\\Nope", "x", 1));
    // The handler holds a reference to the local list, so it must be removed before the test
    // returns.
    SetRegistryMessageHandler(nullptr);
    EXPECT_EQ(handled, std::vector<std::string>{"Windows Registry Error: Access Denied"});
    EXPECT_TRUE(Backend->MessageBoxes().empty());
}

} // namespace
