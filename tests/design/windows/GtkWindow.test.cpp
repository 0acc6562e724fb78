// The GTK backend on a private X server (Xvfb with openbox): the screen shows a window's picture,
// which the server reads from memory shared with it, also where only a part of it changed; an area of the
// screen reads as it shows; and a theme the user chose for GTK stays in the environment of the programs
// started from here. Skipped when Xvfb or openbox cannot start.

#include "platform/rtl/MainLoop.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/WindowBackend.h"
#include "tests/support/XServer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Whether address lies in a System V shared memory segment attached to this process.
bool InSharedMemory(const void* address) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        unsigned long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &from, &to) == 2 && at >= from && at < to)
            return line.find("/SYSV") != std::string::npos;
    }
    return false;
}

class GtkWindowOnX : public testing::Test {
protected:
    void TearDown() override {
        App.reset();
        vcl::backend::SetBackend(nullptr);
        X.Stop();
        unsetenv("GTK_THEME");
    }

    // Runs the main loop until the screen shows the colour at (x, y), for at most ten seconds.
    bool ScreenShows(int x, int y, uint32_t rgb) {
        return rtl::MainLoop::RunUntil([&] { return X.PixelAt(x, y) == rgb; }, 10000);
    }

    // A frameless red form at (100, 80), 300 x 200, not shown yet.
    vcl::TForm* RedForm() {
        App = vcl::Make<vcl::TApplication>();
        auto* form = vcl::Create<vcl::TForm>(App.get());
        form->SetBorderStyle(vcl::bsNone);
        form->SetPosition(vcl::poDesigned);
        form->SetBounds(100, 80, 300, 200);
        form->SetColor(0x0000FF);
        return form;
    }

    testing_support::TXServer X;
    vcl::TOwned<vcl::TApplication> App;
};

TEST_F(GtkWindowOnX, TheScreenShowsThePictureAndEachPartThatChanges) {
    setenv("GTK_THEME", "Adwaita:dark", 1);
    std::string why;
    if (!X.Start(640, 480, why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(X.UseGtk());
    EXPECT_STREQ(std::getenv("GTK_THEME"), "Adwaita:dark")
        << "programs started from here keep the user's theme";

    vcl::TForm* form = RedForm();
    auto* panel = vcl::Create<vcl::TPanel>(form);
    panel->SetParent(form);
    panel->SetBounds(170, 110, 60, 40);
    panel->SetParentBackground(false);
    panel->SetColor(0xFF0000); // blue
    form->Show();
    ASSERT_TRUE(ScreenShows(110, 90, 0xFF0000)) << std::hex << X.PixelAt(110, 90);
    EXPECT_TRUE(ScreenShows(100 + 200, 80 + 130, 0x0000FF)) << std::hex << X.PixelAt(300, 210);
    EXPECT_TRUE(InSharedMemory(cairo_image_surface_get_data(form->BackingSurface())))
        << "the server reads the picture where it is";

    // Only the panel's part of the window changes: it reaches the screen at its place, and the
    // rest stays.
    panel->SetColor(0x00FF00); // green
    EXPECT_TRUE(ScreenShows(100 + 175, 80 + 115, 0x00FF00)) << std::hex << X.PixelAt(275, 195);
    EXPECT_TRUE(ScreenShows(100 + 224, 80 + 144, 0x00FF00)) << std::hex << X.PixelAt(324, 224);
    EXPECT_EQ(X.PixelAt(100 + 169, 80 + 130), 0xFF0000u);
    EXPECT_EQ(X.PixelAt(100 + 200, 80 + 151), 0xFF0000u);
}

TEST_F(GtkWindowOnX, AnAreaOfTheScreenIsReadAsItShowsAndBlackBeyondTheScreen) {
    std::string why;
    if (!X.Start(640, 480, why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(X.UseGtk());
    RedForm()->Show();
    ASSERT_TRUE(ScreenShows(110, 90, 0xFF0000)) << std::hex << X.PixelAt(110, 90);

    // Pixel (x, y) of a read area, as 0xRRGGBB, with its alpha.
    const auto pixelOf = [](cairo_surface_t* shot, int x, int y) {
        const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(shot) +
                                                            y * cairo_image_surface_get_stride(shot));
        return row[x];
    };
    struct Case {
        vcl::TRect Area;
        int X, Y;          // a pixel of the area
        uint32_t Expected; // 0 for what the server shows there
    };
    // Read small, then whole (the kept memory grows), then across the screen's right edge.
    const Case cases[] = {
        {vcl::Rect(90, 70, 130, 100), 20, 20, 0xFFFF0000u},
        {vcl::Rect(90, 70, 130, 100), 5, 5, 0},
        {vcl::Rect(0, 0, 640, 480), 399, 279, 0xFFFF0000u},
        {vcl::Rect(0, 0, 640, 480), 400, 280, 0},
        {vcl::Rect(380, 100, 680, 140), 10, 10, 0xFFFF0000u},
        {vcl::Rect(380, 100, 680, 140), 265, 10, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.Area.Left << "," << c.Area.Top << " pixel " << c.X << "," << c.Y);
        cairo_surface_t* shot = vcl::backend::CurrentBackend().CaptureScreen(c.Area);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(cairo_image_surface_get_width(shot), c.Area.Width());
        EXPECT_EQ(cairo_image_surface_get_height(shot), c.Area.Height());
        const uint32_t expected =
            c.Expected ? c.Expected : 0xFF000000u | X.PixelAt(c.Area.Left + c.X, c.Area.Top + c.Y);
        EXPECT_EQ(pixelOf(shot, c.X, c.Y), expected) << std::hex << pixelOf(shot, c.X, c.Y);
        cairo_surface_destroy(shot);
    }
}

} // namespace
