// The asset editor's placement preview on a real X server (Xvfb with openbox) through the GTK
// backend: without a compositing manager it shows as the overlay would (opaque), under xcompmgr it
// is as translucent as the overlay will be. Skipped when Xvfb, openbox or xcompmgr cannot start.

#include "app/PreviewAssetPlacementUI.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Gtk.h"
#include "tests/app/overlay/ScreenColours.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <gdk/gdk.h>

using namespace Quellora;
using namespace overlay_test;
using testing_support::TXServer;

TEST(PlacementPreviewOnX, ShowsTheAssetsOpacity) {
    if (gdk_display_get_default())
        GTEST_SKIP() << "GTK already serves another X server in this process";
    TXServer x;
    std::string why;
    if (!x.Start(1024, 600, why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(x.UseGtk()) << "GTK cannot open " << x.DisplayName();
    {
        auto app = vcl::Make<vcl::TApplication>();
        auto* below = vcl::Create<vcl::TForm>(app.get());
        below->SetPosition(vcl::poDesigned);
        below->SetColor(vcl::clLime);
        below->SetBounds(100, 100, 700, 300);
        below->Show();
        ASSERT_TRUE(rtl::MainLoop::RunUntil([&] { return x.PixelAt(450, 250) == Lime; }, 10000))
            << "the window below is not shown";

        // As the asset editor shows it for a picture of opacity 50 %.
        auto* preview = vcl::Create<TPreviewAssetPlacement>(app.get());
        const auto show = [&] {
            preview->SetAlphaBlendValue(128);
            preview->SetBounds(300, 150, 200, 150);
            preview->SetColor(vcl::clRed);
            preview->ShowNoActivate();
        };
        const auto expect = [&](uint32_t colour, const char* when) {
            rtl::MainLoop::RunUntil([&] { return Near(x.PixelAt(400, 225), colour, 3); }, 10000);
            EXPECT_TRUE(Near(x.PixelAt(400, 225), colour, 3))
                << when << ": the preview shows " << Hex(x.PixelAt(400, 225)) << ", expected " << Hex(colour);
        };
        show();
        expect(Red, "without a compositing manager, as the overlay");

        if (!x.StartCompositor(why))
            GTEST_SKIP() << why;
        ASSERT_TRUE(
            rtl::MainLoop::RunUntil([] { return gdk_screen_is_composited(gdk_screen_get_default()); }, 10000))
            << "GTK does not see the compositing manager";
        expect(OverLime(Red, 128 / 255.0), "under a compositing manager");
        // Hidden and shown again with another opacity, as the next tick of the editor does.
        // Another opacity while it shows, then hidden and shown again as the editor's ticks do.
        preview->SetAlphaBlendValue(200);
        expect(OverLime(Red, 200 / 255.0), "opacity 200 while shown");
        preview->Hide();
        ASSERT_TRUE(rtl::MainLoop::RunUntil([&] { return x.PixelAt(400, 225) == Lime; }, 10000));
        preview->SetAlphaBlendValue(48);
        preview->ShowNoActivate();
        expect(OverLime(Red, 48 / 255.0), "opacity 48 when shown again");
    }
    vcl::backend::SetBackend(nullptr);
    x.Stop();
}
