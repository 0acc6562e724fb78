// The GTK backend on a private X server (Xvfb with openbox): the screen shows a window's picture,
// also where only a part of it changed, and a theme the user chose for GTK stays in the
// environment of the programs started from here. Skipped when Xvfb or openbox cannot start.

#include "platform/rtl/MainLoop.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/WindowBackend.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class GtkWindowTest : public testing::Test {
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

    testing_support::TXServer X;
    vcl::TOwned<vcl::TApplication> App;
};

TEST_F(GtkWindowTest, TheScreenShowsThePictureAndEachPartThatChanges) {
    setenv("GTK_THEME", "Adwaita:dark", 1);
    std::string why;
    if (!X.Start(640, 480, why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(X.UseGtk());
    EXPECT_STREQ(std::getenv("GTK_THEME"), "Adwaita:dark")
        << "programs started from here keep the user's theme";

    App = vcl::Make<vcl::TApplication>();
    auto* form = vcl::Create<vcl::TForm>(App.get());
    form->SetBorderStyle(vcl::bsNone);
    form->SetPosition(vcl::poDesigned);
    form->SetBounds(100, 80, 300, 200);
    form->SetColor(0x0000FF); // red
    auto* panel = vcl::Create<vcl::TPanel>(form);
    panel->SetParent(form);
    panel->SetBounds(170, 110, 60, 40);
    panel->SetParentBackground(false);
    panel->SetColor(0xFF0000); // blue
    form->Show();
    ASSERT_TRUE(ScreenShows(110, 90, 0xFF0000)) << std::hex << X.PixelAt(110, 90);
    EXPECT_TRUE(ScreenShows(100 + 200, 80 + 130, 0x0000FF)) << std::hex << X.PixelAt(300, 210);

    // Only the panel's part of the window changes: it reaches the screen at its place, and the
    // rest stays.
    panel->SetColor(0x00FF00); // green
    EXPECT_TRUE(ScreenShows(100 + 175, 80 + 115, 0x00FF00)) << std::hex << X.PixelAt(275, 195);
    EXPECT_TRUE(ScreenShows(100 + 224, 80 + 144, 0x00FF00)) << std::hex << X.PixelAt(324, 224);
    EXPECT_EQ(X.PixelAt(100 + 169, 80 + 130), 0xFF0000u);
    EXPECT_EQ(X.PixelAt(100 + 200, 80 + 151), 0xFF0000u);
}

} // namespace
