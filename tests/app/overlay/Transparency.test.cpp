// The overlay's transparency on a real X server (Xvfb with openbox) through the GTK backend, first
// without a compositing manager, then under xcompmgr: an opaque picture's black pixels are never
// see-through, a PNG's transparent pixels always are. Skipped when Xvfb, openbox or (for the
// second part) xcompmgr cannot start.

#include "app/AssetDisplayUI.h"
#include "app/AssetPresentation.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Gtk.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "tests/app/overlay/ScreenColours.h"
#include "tests/support/Sandbox.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <gdk/gdk.h>

#include <algorithm>

using namespace Quellora;
using namespace overlay_test;
using testing_support::TXServer;

namespace {

constexpr int ScreenWidth = 1280, ScreenHeight = 720;

// 120 x 60: red with a black square at (40, 10)-(80, 50); its corner pixel is black as well.
std::string WriteBlackSquareBitmap(const std::string& path) {
    vcl::TBitmap bitmap(120, 60, vcl::pf24bit);
    bitmap.Canvas().Brush().SetColor(vcl::clRed);
    bitmap.Canvas().FillRect(vcl::Rect(0, 0, 120, 60));
    bitmap.Canvas().Brush().SetColor(vcl::clBlack);
    bitmap.Canvas().FillRect(vcl::Rect(40, 10, 80, 50));
    bitmap.SetPixel(0, 59, vcl::clBlack);
    bitmap.SaveToFile(path);
    return path;
}

// 120 x 60: the left half fully transparent but for red at alpha 100 (columns 0 to 29) and at
// alpha 200 (columns 30 to 59) in its last ten rows; the right half opaque red with a black square
// at (80, 20)-(100, 40).
std::string WriteHalfTransparentPng(const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 60);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 60, 0, 60, 60);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 80, 20, 20, 20);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 0, 0, 100 / 255.0);
    cairo_rectangle(cr, 0, 50, 30, 10);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 0, 0, 200 / 255.0);
    cairo_rectangle(cr, 30, 50, 30, 10);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    return path;
}

// A screen point of the overlay with the colour expected there.
struct TProbe {
    const char* What;
    int X, Y;
    uint32_t Expected;
};

class OverlayTransparencyOnX : public testing::Test {
protected:
    void SetUp() override {
        // GTK stays tied to the first X server of the process (ctest runs each test alone).
        if (gdk_display_get_default())
            GTEST_SKIP() << "GTK already serves another X server in this process";
        std::string why;
        if (!X.Start(ScreenWidth, ScreenHeight, why))
            GTEST_SKIP() << why;
        ASSERT_TRUE(X.UseGtk()) << "GTK cannot open " << X.DisplayName();
        App = vcl::Make<vcl::TApplication>();
        BlackSquare = WriteBlackSquareBitmap(Store / "square.bmp");
        HalfTransparent = WriteHalfTransparentPng(Store / "half.png");

        // A normal window under the overlays' places.
        auto* below = vcl::Create<vcl::TForm>(App.get());
        below->SetPosition(vcl::poDesigned);
        below->SetColor(vcl::clLime);
        below->SetBounds(100, 100, 700, 300);
        below->Show();
        ASSERT_TRUE(rtl::MainLoop::RunUntil([&] { return X.PixelAt(450, 250) == Lime; }, 10000))
            << "the window below is not shown";
    }
    void TearDown() override {
        App.reset();
        // GTK keeps its connection to the end of the process; nothing reads it once the server is gone.
        vcl::backend::SetBackend(nullptr);
        X.Stop();
    }

    // The two overlays: the bitmap's box at (200, 150), the PNG's at (400, 150); each 120 x 60 and
    // showing its picture unscaled from its second column on.
    void ShowOverlays(float opacity) {
        Square = DisplayAsset(BlackSquare, 60, opacity, vcl::Bounds(200, 150, 119, 119));
        Half = DisplayAsset(HalfTransparent, 60, opacity, vcl::Bounds(400, 150, 119, 119));
        ASSERT_NE(Square, nullptr);
        ASSERT_NE(Half, nullptr);
    }
    void CloseOverlays() {
        Square->Close();
        Half->Close();
        Square = Half = nullptr;
        App->ProcessMessages();
    }
    // The screen at the probes of both overlays, with the colours that the picture, the opacity
    // and the window below make. Without a compositing manager the pictures are opaque, cut to
    // their pixels of alpha 128 and more.
    std::vector<TProbe> Probes(bool composited, double opacity) const {
        if (!composited)
            opacity = 1;
        const uint32_t black = OverLime(Black, opacity), red = OverLime(Red, opacity);
        const uint32_t faint = composited ? OverLime(Red, 100 / 255.0 * opacity) : Lime;
        const uint32_t strong = composited ? OverLime(Red, 200 / 255.0 * opacity) : Red;
        return {
            {"black square", 261, 180, black},
            {"black square's edge", 241, 160, black},
            {"the bitmap's corner colour", 201, 209, black},
            {"red", 211, 180, red},
            {"first column", 200, 180, Lime},
            {"transparent half", 431, 180, Lime},
            {"transparent half's edge", 460, 150, Lime},
            {"opaque red", 471, 160, red},
            {"opaque black", 491, 180, black},
            {"red at alpha 100", 411, 205, faint},
            {"red at alpha 200", 441, 205, strong},
        };
    }
    // Waits until every probe shows its colour; then reports each that does not.
    void ExpectScreen(const std::vector<TProbe>& probes, const std::string& when) {
        auto matches = [&](const TProbe& p) { return Near(X.PixelAt(p.X, p.Y), p.Expected, 3); };
        rtl::MainLoop::RunUntil([&] { return std::all_of(probes.begin(), probes.end(), matches); }, 10000);
        for (const TProbe& p : probes)
            EXPECT_TRUE(matches(p)) << when << ": " << p.What << " at (" << p.X << ", " << p.Y << ") shows "
                                    << Hex(X.PixelAt(p.X, p.Y)) << ", expected " << Hex(p.Expected);
    }

    TXServer X;
    testing_support::TempDir Store;
    vcl::TOwned<vcl::TApplication> App;
    std::string BlackSquare, HalfTransparent;
    TAssetDisplay* Square = nullptr;
    TAssetDisplay* Half = nullptr;
};

} // namespace

TEST_F(OverlayTransparencyOnX, BlackIsNeverSeeThroughAndTransparentPixelsAlwaysAre) {
    // Without a compositing manager: cut to the pictures' shapes and opaque whatever the opacity.
    ASSERT_FALSE(X.Composited());
    ShowOverlays(0.6f);
    ExpectScreen(Probes(false, 0.6), "without a compositing manager");

    // A compositing manager comes up while they show: the same overlays blend at their opacity.
    std::string why;
    if (!X.StartCompositor(why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(
        rtl::MainLoop::RunUntil([] { return gdk_screen_is_composited(gdk_screen_get_default()); }, 10000))
        << "GTK does not see the compositing manager";
    ExpectScreen(Probes(true, 0.6), "under a compositing manager, opacity 0.6");

    // New overlays of full opacity under it: black is black.
    CloseOverlays();
    ShowOverlays(1.0f);
    ExpectScreen(Probes(true, 1.0), "under a compositing manager, opacity 1");
    CloseOverlays();
}
