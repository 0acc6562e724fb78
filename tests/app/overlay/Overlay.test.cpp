// A session whose action fires at once with an image asset, on a real X server (Xvfb) with a real
// window manager (openbox), through the GTK backend. Skipped when Xvfb or openbox cannot start.

#include "app/ActionExecutor.h"
#include "app/AssetDisplayUI.h"
#include "app/AssetPresentation.h"
#include "app/AssetRecords.h"
#include "app/SessionModel.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Gtk.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "tests/support/Sandbox.h"
#include "tests/support/XServer.h"
#include "utility/Tarn.IniSettings.h"

#include <gtest/gtest.h>

#include <gdk/gdk.h>

#include <algorithm>
#include <cstdlib>

using namespace Quellora;
using testing_support::TXServer;

namespace {

const std::string ImageId = "00112233445566778899aabbccddeeff";
constexpr uint32_t Green = 0x00FF00; // the window below
constexpr int ScreenWidth = 1280, ScreenHeight = 720;

// A red picture (its bottom-left pixel white: the key colour of a transparent bitmap).
std::string WriteRedPicture(const testing_support::TempDir& dir, int width, int height) {
    vcl::TBitmap bitmap(width, height, vcl::pf24bit);
    bitmap.Canvas().Brush().SetColor(vcl::clRed);
    bitmap.Canvas().FillRect(vcl::Rect(0, 0, width, height));
    bitmap.SetPixel(0, height - 1, vcl::clWhite);
    const std::string path = dir / "red.bmp";
    bitmap.SaveToFile(path);
    return path;
}

// Red, or red blended over green when a compositor applies the overlay's opacity.
bool LooksRed(uint32_t rgb) {
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r > 140 && r > g + 40 && b < 60;
}

TAssetDisplay* FindOverlay() {
    for (int i = 0; i < vcl::Screen->FormCount(); ++i)
        if (auto* overlay = dynamic_cast<TAssetDisplay*>(vcl::Screen->Forms(i)))
            return overlay;
    return nullptr;
}

unsigned long XidOf(const vcl::TCustomForm& form) {
    return form.NativeWindow() ? form.NativeWindow()->NativeHandle() : 0;
}

} // namespace

TEST(OverlayOnX, FiringSessionShowsAClickThroughOverlayAboveWithoutTakingTheFocus) {
    TXServer x;
    std::string why;
    if (!x.Start(ScreenWidth, ScreenHeight, why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(x.UseGtk()) << "GTK cannot open " << x.DisplayName();

    testing_support::TempDir store;
    {
        auto app = vcl::Make<vcl::TApplication>();
        AssetStoreFolder = store.Path() + "/";
        AssetLibrary = {{ImageId, WriteRedPicture(store, 120, 60), "red.bmp", TAssetKind::Image}};
        Tarn::TSettingsManager(GetAssetSettingsFile(ImageId)).Put<int32_t>("anchor", "cfg", 3);

        // A normal, focused window under the place of the overlay.
        auto* below = vcl::Create<vcl::TForm>(app.get());
        below->SetPosition(vcl::poDesigned);
        below->SetColor(vcl::clLime);
        below->SetBounds(560, 280, 700, 420);
        below->Show();
        ASSERT_TRUE(rtl::MainLoop::RunUntil(
            [&] {
                return x.WindowViewable(XidOf(*below)) && x.FocusedWindow() != 0 &&
                       x.TopLevelOf(x.FocusedWindow()) == x.TopLevelOf(XidOf(*below)) &&
                       x.PixelAt(1000, 500) == Green;
            },
            10000))
            << "the normal window is not shown with the focus";

        // The session: a timer of no wait fires at once; the 10 ms pass presents it for 2 seconds.
        auto* pass = vcl::Create<vcl::TTimer>(app.get());
        pass->SetInterval(10);
        pass->SetOnTimer([](vcl::TObject*) { ExecutorPass(ShowAsset); });
        TActionData action;
        action.Kind = TActionKind::Timer;
        action.Duration = 2;
        action.AssetId = ImageId;
        SessionActions = {action};
        // The overlay's two seconds count from when the program shows it, which is after this; on a
        // loaded machine the test may see it on the screen a good while later.
        const int64_t startedAt = rtl::MonotonicMs();
        ASSERT_EQ(StartSession(), TStartResult::Started);

        // Bottom-right box of 250 pushed 25 from both edges; 251 wide, half as high.
        const vcl::TRect place = vcl::Bounds(ScreenWidth - 275, ScreenHeight - 275, 251, 126);
        const vcl::TPoint centre{place.Left + 125, place.Top + 63};
        TAssetDisplay* overlay = nullptr;
        ASSERT_TRUE(rtl::MainLoop::RunUntil(
            [&] {
                overlay = FindOverlay();
                return overlay && x.WindowViewable(XidOf(*overlay)) &&
                       LooksRed(x.PixelAt(centre.X, centre.Y)) && x.PixelAt(place.Left, centre.Y) == Green;
            },
            10000))
            << "no overlay on the screen";
        EXPECT_EQ(overlay->BoundsRect(), place);

        // Its pixels at the computed place: the picture from its second column on, the window
        // below through its first column and around it.
        EXPECT_TRUE(LooksRed(x.PixelAt(place.Left + 1, place.Top)));
        EXPECT_TRUE(LooksRed(x.PixelAt(place.Right - 1, place.Bottom - 1)));
        EXPECT_EQ(x.PixelAt(place.Left, centre.Y), Green);
        EXPECT_EQ(x.PixelAt(place.Right, centre.Y), Green);
        EXPECT_EQ(x.PixelAt(centre.X, place.Bottom), Green);
        EXPECT_EQ(x.PixelAt(centre.X, place.Top - 1), Green);

        // Above the normal window, which keeps the focus.
        const std::vector<unsigned long> order = x.StackingOrder();
        const auto overlayAt = std::find(order.begin(), order.end(), x.TopLevelOf(XidOf(*overlay)));
        const auto belowAt = std::find(order.begin(), order.end(), x.TopLevelOf(XidOf(*below)));
        ASSERT_NE(overlayAt, order.end());
        ASSERT_NE(belowAt, order.end());
        EXPECT_GT(overlayAt - order.begin(), belowAt - order.begin());
        // The focus may move between the normal window's own X windows (its frame, its client):
        // what counts is that it stays within that window.
        EXPECT_EQ(x.TopLevelOf(x.FocusedWindow()), x.TopLevelOf(XidOf(*below)));
        EXPECT_TRUE(below->Active());
        EXPECT_FALSE(overlay->Active());

        // A click at its place reaches the window below.
        int overlayClicks = 0;
        overlay->OnMouseDown = [&](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
            ++overlayClicks;
        };
        std::vector<vcl::TPoint> clicks;
        below->OnMouseDown = [&](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int cx, int cy) {
            clicks.push_back({cx, cy});
        };
        int releases = 0;
        below->OnMouseUp = [&](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) { ++releases; };
        ASSERT_TRUE(x.Click(centre.X, centre.Y)) << "xdotool failed";
        EXPECT_TRUE(rtl::MainLoop::RunUntil([&] { return !clicks.empty(); }, 5000)) << "the click got lost";
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0], below->ScreenToClient(centre));
        EXPECT_EQ(overlayClicks, 0);
        EXPECT_EQ(x.TopLevelOf(x.FocusedWindow()), x.TopLevelOf(XidOf(*below)));
        // The window manager raises a clicked window while it holds the press, before the window
        // gets it: once the whole click has reached the window below, the overlay is still above.
        EXPECT_TRUE(rtl::MainLoop::RunUntil([&] { return releases > 0; }, 5000)) << "the release got lost";
        const std::vector<unsigned long> after = x.StackingOrder();
        EXPECT_GT(std::find(after.begin(), after.end(), x.TopLevelOf(XidOf(*overlay))) - after.begin(),
                  std::find(after.begin(), after.end(), x.TopLevelOf(XidOf(*below))) - after.begin());
        EXPECT_TRUE(LooksRed(x.PixelAt(centre.X, centre.Y)));

        // It closes after its duration and the window below shows again.
        ASSERT_TRUE(rtl::MainLoop::RunUntil([] { return FindOverlay() == nullptr; }, 10000))
            << "the overlay did not close";
        EXPECT_GE(rtl::MonotonicMs() - startedAt, 1900);
        EXPECT_TRUE(rtl::MainLoop::RunUntil([&] { return x.PixelAt(centre.X, centre.Y) == Green; }, 5000));

        ShutdownExecutor();
        FireFlags.clear();
        ExecutorThreads.clear();
        SessionActions.clear();
        AssetLibrary.clear();
        AssetStoreFolder.clear();
    }
    // GTK keeps its connection to the end of the process; nothing reads it once the server is gone.
    vcl::backend::SetBackend(nullptr);
    x.Stop();
}
