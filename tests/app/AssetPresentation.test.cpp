/*
 * Checks how picture and sound assets are presented, from the box an anchor and its offsets give
 * to the moment an overlay or playback ends. One fixture runs the forms on an offscreen backend
 * with hand-driven timers, so tests read window bounds and single pixels and move time on
 * themselves. The other gives the playback code a fake player and a virtual clock, and compares
 * exact end times in milliseconds. Both fixtures work through the same global state (asset
 * library, store folder, stop flag), which each sets up and clears around a test. Settings go
 * through real files in a temporary folder, so ShowAsset reads them as it would in a session.
 */
#include "app/AssetPresentation.h"
#include "app/ActionExecutor.h"
#include "app/AssetDisplayUI.h"
#include "app/AssetRecords.h"
#include "app/OverlayPictures.h"
#include "app/SessionModel.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/MainLoop.h"
#include "platform/rtl/VirtualClock.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Offscreen.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "tests/support/Sandbox.h"
#include "utility/Tarn.IniSettings.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <limits>
#include <mutex>
#include <vector>

using namespace Quellora;
using vcl::Rect;
using vcl::TRect;

namespace {

// Settings files are found by asset id, so the id picks the file a test writes its width, anchor,
// opacity or volume into.
const std::string ImageId = "0123456789abcdef0123456789abcdef";
const std::string SoundId = "fedcba9876543210fedcba9876543210";

// A 1920 x 1080 primary monitor on the offscreen backend, manual timers, a sandboxed asset store.
class PresentationTest : public testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<vcl::backend::TOffscreenBackend>();
        // The raw pointer is taken before the move because SetBackend receives the ownership.
        // Backend only borrows the object and must not be used once TearDown has replaced it.
        Backend = backend.get();
        // The work area is 40 rows shorter than the monitor, so a bottom anchor shows which of the
        // two counts: the expected bottom edge 1055 is 1080 - 25, measured from the whole monitor.
        Backend->SetMonitors({{Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040), true}});
        vcl::backend::SetBackend(std::move(backend));
        rtl::SetCurrentTimerService(&Timers);
        // The application is made once the backend and the timer service are in place. TearDown
        // takes the three away in the reverse order, so that the application does not outlive what
        // it runs on.
        App = vcl::Make<vcl::TApplication>();
        AssetStoreFolder = Store.Path() + "/";
        SessionStopped = false;
    }
    void TearDown() override {
        // Pictures and windows made ahead are let go while the application and the backend still
        // exist. They are held outside the fixture, so without this call they could reach into the
        // next test.
        ReleaseSessionOverlays();
        SessionActions.clear();
        App.reset();
        rtl::SetCurrentTimerService(nullptr);
        vcl::backend::SetBackend(nullptr);
        AssetLibrary.clear();
        AssetStoreFolder.clear();
        SessionStopped = false;
    }

    // A picture file of one colour but for its bottom-left pixel, the key colour of a transparent
    // bitmap.
    std::string WritePicture(const std::string& name, int width, int height, vcl::TColor color = 0x3366CC) {
        vcl::TBitmap bitmap(width, height, vcl::pf24bit);
        // The colour's low byte is red: the default 0x3366CC means red 0xCC, green 0x66 and blue
        // 0x33.
        bitmap.Canvas().Brush().SetColor(color);
        bitmap.Canvas().FillRect(Rect(0, 0, width, height));
        bitmap.SetPixel(0, height - 1, vcl::clWhite);
        const std::string path = Store / name;
        bitmap.SaveToFile(path);
        return path;
    }
    void AddImageAsset(const std::string& path) {
        AssetLibrary.push_back({ImageId, path, "picture.bmp", TAssetKind::Image});
    }

    // The overlays shown, or (shown false) the hidden ones made ahead for the next firing.
    std::vector<TAssetDisplay*> Overlays(bool shown = true) const {
        std::vector<TAssetDisplay*> list;
        // The cast leaves out ordinary forms, such as the one the click-through test opens, and
        // the visibility test keeps a window made ahead from being counted as one on show.
        for (int i = 0; i < vcl::Screen->FormCount(); ++i)
            if (auto* overlay = dynamic_cast<TAssetDisplay*>(vcl::Screen->Forms(i));
                overlay && overlay->Visible() == shown)
                list.push_back(overlay);
        return list;
    }
    // Moves the timers on and lets self-freeing windows go.
    void Advance(int64_t ms) {
        // The order matters: a timer may close an overlay, and the message pass after it is what
        // frees the closed window. Pointers to overlays taken before this call may therefore be
        // stale after it.
        Timers.Advance(ms);
        App->ProcessMessages();
    }

    testing_support::TempDir Store;
    rtl::ManualTimerService Timers;
    // Borrowed from the backend handed to SetBackend; used to change the monitors, click and look
    // at the native windows.
    vcl::backend::TOffscreenBackend* Backend = nullptr;
    vcl::TOwned<vcl::TApplication> App;
};

constexpr int IntMax = std::numeric_limits<int>::max(), IntMin = std::numeric_limits<int>::min();

struct PlacementCase {
    TIconAnchor Anchor;
    // Width serves as the height too, so each case describes a square box. Left and Top are the
    // offsets from the anchored edges, or from the centred position for the centre anchor.
    int Width, Left, Top;
    TRect Expected;
};

} // namespace

TEST_F(PresentationTest, BoxFollowsTheAnchorAndPushesAwayFromItsEdges) {
    // For a right or bottom anchor the offset is taken off the far edge: 1920 - 25 = 1895 is the
    // right edge and 1895 - 250 = 1645 the left. The centre adds it instead: (1920 - 200) / 2 + 25
    // = 885. In the extreme cases each edge is worked out in full and clamped only then: 1920 -
    // IntMax - IntMax is held at IntMin, while the right edge 1920 - IntMax = -2147481727 still
    // fits and is kept.
    const PlacementCase cases[] = {
        {TIconAnchor::TopLeft, 250, 25, 25, Rect(25, 25, 275, 275)},
        {TIconAnchor::TopRight, 250, 25, 25, Rect(1645, 25, 1895, 275)},
        {TIconAnchor::BottomLeft, 250, 25, 25, Rect(25, 805, 275, 1055)},
        {TIconAnchor::BottomRight, 250, 25, 25, Rect(1645, 805, 1895, 1055)},
        {TIconAnchor::Center, 200, 25, 25, Rect(885, 465, 1085, 665)},
        // Centre rounds toward zero; negative offsets pull toward the edge.
        {TIconAnchor::Center, 251, -10, 0, Rect(824, 414, 1075, 665)},
        {TIconAnchor::BottomRight, 100, -5, -5, Rect(1825, 985, 1925, 1085)},
        // A value outside the enumeration counts as top-left.
        {static_cast<TIconAnchor>(7), 250, 25, 25, Rect(25, 25, 275, 275)},
        // Hand-edited extremes: edges beyond the range of int stay at its ends.
        {TIconAnchor::TopLeft, 250, IntMax, 25, Rect(IntMax, 25, IntMax, 275)},
        {TIconAnchor::TopRight, 250, IntMin, 25, Rect(IntMax, 25, IntMax, 275)},
        {TIconAnchor::TopRight, IntMax, IntMax, 25, Rect(IntMin, 25, -2147481727, IntMax)},
        {TIconAnchor::BottomRight, IntMax, IntMin, IntMin, Rect(1921, 1081, IntMax, IntMax)},
        {TIconAnchor::Center, IntMax, 0, 0, Rect(-1073740863, -1073741283, 1073742784, 1073742364)},
    };
    for (const PlacementCase& c : cases)
        EXPECT_EQ(GetAssetDisplayBound(c.Anchor, c.Width, c.Width, c.Left, c.Top), c.Expected)
            << "anchor " << int(c.Anchor) << " width " << c.Width;

    // 4 is the last valid ordinal. The values on either side of the range, 5 and -1, both fall
    // back to top-left, so a settings file can hold any number.
    EXPECT_EQ(IconAnchorFromOrdinal(4), TIconAnchor::Center);
    EXPECT_EQ(IconAnchorFromOrdinal(5), TIconAnchor::TopLeft);
    EXPECT_EQ(IconAnchorFromOrdinal(-1), TIconAnchor::TopLeft);
}

TEST_F(PresentationTest, BoxLiesOnThePrimaryMonitorWhereverItSits) {
    // The application is remade around the change of monitors, so it starts with the new layout
    // rather than the one from SetUp.
    App.reset();
    // The primary monitor starts at x = 1280 and the second one holds the origin. A box that
    // ignored the monitor's own origin would land on the wrong screen; the expected left edges are
    // 1280 + 25 = 1305 and 3200 - 25 - 250 = 2925.
    Backend->SetMonitors({{Rect(1280, 0, 3200, 1080), Rect(1280, 0, 3200, 1040), true},
                          {Rect(0, 0, 1280, 1024), Rect(0, 0, 1280, 1024), false}});
    App = vcl::Make<vcl::TApplication>();
    EXPECT_EQ(GetAssetDisplayBound(TIconAnchor::TopLeft, 250, 250, 25, 25), Rect(1305, 25, 1555, 275));
    EXPECT_EQ(GetAssetDisplayBound(TIconAnchor::BottomRight, 250, 250, 25, 25), Rect(2925, 805, 3175, 1055));
}

TEST_F(PresentationTest, ImageWithoutSettingsFileUsesTheDefaults) {
    AddImageAsset(WritePicture("wide.bmp", 500, 250));
    ShowAsset(0, 5);

    ASSERT_EQ(Overlays().size(), 1u);
    TAssetDisplay* overlay = Overlays()[0];
    // Top-left box of 250 at (25, 25); one pixel wider, half as high: round(125.5) = 126.
    EXPECT_EQ(overlay->BoundsRect(), vcl::Bounds(25, 25, 251, 126));
    EXPECT_TRUE(overlay->AlphaBlend());
    EXPECT_EQ(overlay->AlphaBlendValue(), 153); // round(0.6 * 255)
    // Falling back to the defaults must not write them: showing an asset leaves no settings file
    // behind.
    EXPECT_FALSE(rtl::FileExists(GetAssetSettingsFile(ImageId)));
}

TEST_F(PresentationTest, ImageFollowsItsSettingsFile) {
    AddImageAsset(WritePicture("square.bmp", 64, 64));
    {
        // The inner block ends the settings manager's life before ShowAsset opens the same file.
        Tarn::TSettingsManager settings(GetAssetSettingsFile(ImageId));
        settings.Put<int32_t>("width", "cfg", 200);
        settings.Put<int32_t>("anchor", "cfg", 3);
        settings.Put<int32_t>("left", "cfg", 10);
        settings.Put<int32_t>("top", "cfg", 20);
        settings.Put<double>("opacity", "cfg", 1.0);
    }
    ShowAsset(0, 5);
    ASSERT_EQ(Overlays().size(), 1u);
    // Anchor 3 is bottom-right, so the box starts at 1920 - 10 - 200 = 1710 and 1080 - 20 - 200 =
    // 860. The overlay keeps that corner and is one pixel wider than the box, 201, with the height
    // following the square picture.
    EXPECT_EQ(Overlays()[0]->BoundsRect(), vcl::Bounds(1710, 860, 201, 201));
    EXPECT_EQ(Overlays()[0]->AlphaBlendValue(), 255);
}

TEST_F(PresentationTest, HandEditedSettingsOutsideTheirRangesStayUsable) {
    AddImageAsset(WritePicture("square.bmp", 64, 64));
    {
        Tarn::TSettingsManager settings(GetAssetSettingsFile(ImageId));
        settings.Put<int32_t>("anchor", "cfg", 9);
        settings.Put<double>("opacity", "cfg", 0.0);
    }
    ShowAsset(0, 5);
    ASSERT_EQ(Overlays().size(), 1u);
    // Ordinal 9 falls back to top-left and the width, not written, to its default of 250. One bad
    // value does not spoil the others.
    EXPECT_EQ(Overlays()[0]->BoundsRect(), vcl::Bounds(25, 25, 251, 251));
    EXPECT_EQ(Overlays()[0]->AlphaBlendValue(), 26); // kept at the lowest level, 0.1

    // A box of no width shows nothing, nor does one wider than a window can be or one whose far
    // edge lies beyond the coordinate range.
    const struct {
        // Anchor 9 from above stays in the file, so Left is the box's left edge here. The last
        // case begins just 15 short of the largest int, which leaves no room for a width of 250.
        int Width, Left;
    } refused[] = {{-1, 25}, {0x7FFFFFFF, 25}, {40000, 25}, {250, 0x7FFFFFFF}, {250, 0x7FFFFFF0}};
    for (const auto& r : refused) {
        // This manager is still open while ShowAsset reads, so the loop relies on Put being
        // visible to another reader at once. If the first write went unseen, the default width
        // would show a second overlay and the count would be 2.
        Tarn::TSettingsManager settings(GetAssetSettingsFile(ImageId));
        settings.Put<int32_t>("width", "cfg", r.Width);
        settings.Put<int32_t>("left", "cfg", r.Left);
        ShowAsset(0, 5);
        // The one overlay counted is the one shown before the loop; each refused case must leave
        // it alone and add none.
        EXPECT_EQ(Overlays().size(), 1u) << "width " << r.Width << " left " << r.Left;
    }
}

TEST_F(PresentationTest, OverlayLongerThanAWindowCanBeIsNotPresented) {
    // 251 wide: a picture 130 times as high as wide still fits (32630 rows), 131 times does not.
    vcl::TBitmap fits(1, 130, vcl::pf24bit);
    // The height follows the picture's shape at the overlay's width: 251 * 130 / 1 = 32630. With
    // 131 rows it would be 32881, beyond what a window can have, and the answer is null rather
    // than a cut or shrunken picture.
    TAssetDisplay* overlay = DisplayAsset(fits, 5, 0.6f, Rect(25, 25, 275, 275));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->BoundsRect(), vcl::Bounds(25, 25, 251, 32630));
    vcl::TBitmap tooTall(1, 131, vcl::pf24bit);
    EXPECT_EQ(DisplayAsset(tooTall, 5, 0.6f, Rect(25, 25, 275, 275)), nullptr);
    vcl::TBitmap square(10, 10, vcl::pf24bit);
    EXPECT_EQ(DisplayAsset(square, 5, 0.6f, vcl::Bounds(0, 0, 40000, 40000)), nullptr);
    // The width of this box, IntMax - IntMin, does not fit into an int. Worked out in int it could
    // wrap round to a small number, so the size check needs a wider type.
    EXPECT_EQ(DisplayAsset(square, 5, 0.6f, Rect(IntMin, 0, IntMax, 10)), nullptr);
    EXPECT_EQ(Overlays().size(), 1u);
}

TEST_F(PresentationTest, OverlayIsAClickThroughTopmostWindowThatNeverActivates) {
    // An ordinary active window lies under the overlay's place. It is there to show that the
    // overlay takes neither the activation nor the mouse from it.
    auto* normal = vcl::Create<vcl::TForm>(App.get());
    normal->SetPosition(vcl::poDesigned);
    normal->SetBounds(0, 0, 800, 600);
    normal->Show();
    ASSERT_TRUE(normal->Active());

    AddImageAsset(WritePicture("wide.bmp", 500, 250, 0x3366CC));
    ShowAsset(0, 5);
    TAssetDisplay* overlay = Overlays().at(0);

    // Masking first means the test asks for these bits to be set and says nothing about the
    // others.
    EXPECT_EQ(overlay->ExStyle() & 0x080000A8u, 0x080000A8u);
    const auto* window = Backend->Windows().front();
    // The cast brings both pointers to the same interface type, so the comparison is between like
    // addresses.
    EXPECT_EQ(static_cast<const vcl::backend::INativeWindow*>(window), overlay->NativeWindow())
        << "the overlay is the front window";
    EXPECT_FALSE(window->Options().Decorated);
    EXPECT_TRUE(window->Options().StayOnTop);
    EXPECT_TRUE(window->Options().ClickThrough);
    EXPECT_TRUE(window->Options().ToolWindow);
    EXPECT_TRUE(window->Options().NoActivate);
    EXPECT_TRUE(normal->Active());
    EXPECT_FALSE(overlay->Active());

    // Clicks at its place reach the window below.
    int clicks = 0;
    normal->OnMouseDown = [&](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int x, int y) {
        ++clicks;
        // The form starts at (0, 0), so the click keeps its coordinates. The point lies well
        // inside the overlay, which covers x from 25 to 275 and y from 25 to 150.
        EXPECT_EQ(vcl::TPoint(x, y), vcl::TPoint(100, 60));
    };
    // Clicking goes through the backend, which has to choose the window that gets the event;
    // calling the form directly would prove nothing.
    Backend->Click({100, 60});
    EXPECT_EQ(clicks, 1);

    // The picture starts one pixel in: column 0 stays see-through. The picture is opaque: its
    // alpha is the opacity, 0.6 (premultiplied).
    EXPECT_EQ(overlay->PresentedPixel(0, 50) >> 24, 0u);
    // Each channel is multiplied by 0.6 and rounded: red 204 gives 122 (7A), green 102 gives 61
    // (3D), blue 51 gives 31 (1F), and alpha is 153 (99). Alpha stands in the top byte and red in
    // the lowest.
    EXPECT_EQ(overlay->PresentedPixel(1, 50), 0x991F3D7Au);
    EXPECT_EQ(overlay->PresentedPixel(250, 125), 0x991F3D7Au);
    EXPECT_EQ(window->Options().Alpha, 255) << "the opacity is in the pixels, not applied again";
}

namespace {

// A 120 x 60 bitmap file: red, a black square at (40, 10)-(80, 50), blue in its corner pixel (0, 59)
// and in a block at (100, 10)-(110, 20).
std::string WriteBlackSquarePicture(const std::string& path) {
    vcl::TBitmap bitmap(120, 60, vcl::pf24bit);
    bitmap.Canvas().Brush().SetColor(vcl::clRed);
    bitmap.Canvas().FillRect(Rect(0, 0, 120, 60));
    bitmap.Canvas().Brush().SetColor(vcl::clBlack);
    bitmap.Canvas().FillRect(Rect(40, 10, 80, 50));
    bitmap.Canvas().Brush().SetColor(vcl::clBlue);
    bitmap.Canvas().FillRect(Rect(100, 10, 110, 20));
    // Blue is both the bottom-left pixel, which a transparent bitmap would take as its key colour,
    // and a block elsewhere. Keying on it by mistake would thus punch two holes that the test can
    // see.
    bitmap.SetPixel(0, 59, vcl::clBlue);
    bitmap.SaveToFile(path);
    return path;
}

// A 120 x 60 PNG file: the left half fully transparent, the right half red at alpha 128 above row
// 30 and opaque black below.
std::string WriteHalfTransparentPng(const std::string& path) {
    // A new image surface starts fully transparent, and nothing is drawn on the left half, so it
    // stays that way.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 60);
    cairo_t* cr = cairo_create(s);
    // The source operator writes colour and alpha as given instead of blending them with what is
    // already there.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 1, 0, 0, 128 / 255.0);
    cairo_rectangle(cr, 60, 0, 60, 30);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_rectangle(cr, 60, 30, 60, 30);
    cairo_fill(cr);
    // The context is let go before the surface is written out; the surface is a separate object
    // and needs its own destroy call at the end.
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    return path;
}

// A presented pixel ($AABBGGRR, premultiplied) split into its alpha and straight colour.
struct TStraight {
    unsigned Alpha, R, G, B;
};
TStraight Straight(uint32_t pixel) {
    const unsigned a = pixel >> 24;
    // Undoes the premultiplication with rounding: green 122 at alpha 153 gives (122 * 255 + 76) /
    // 153 = 203, one off the 204 it came from. A pixel with alpha 0 has no colour to recover and
    // gives 0, which also avoids dividing by zero.
    auto channel = [a](unsigned c) { return a ? (c * 255 + a / 2) / a : 0; };
    return {a, channel(pixel & 0xFF), channel((pixel >> 8) & 0xFF), channel((pixel >> 16) & 0xFF)};
}

} // namespace

// Black and the corner colour are the values a colour-keyed or alpha-less drawing path would be
// likely to lose. Picture column x appears at overlay column x + 1, so overlay pixel (41, 10) is
// the square's corner at (40, 10) and (1, 59) is the blue corner pixel at (0, 59).
TEST_F(PresentationTest, OpaquePictureStaysOpaqueInItsBlackPixelsAndItsCornerColour) {
    const std::string path = WriteBlackSquarePicture(Store / "square.bmp");
    const struct {
        float Opacity;
        uint32_t Alpha;
    } cases[] = {{1.0f, 255}, {0.6f, 153}, {0.1f, 26}};
    for (const auto& c : cases) {
        // A box 119 wide: the overlay is 120 x 60 and shows the picture unscaled from column 1 on.
        TAssetDisplay* overlay = DisplayAsset(path, 5, c.Opacity, Rect(0, 0, 119, 119));
        ASSERT_NE(overlay, nullptr);
        ASSERT_EQ(overlay->BoundsRect(), vcl::Bounds(0, 0, 120, 60));
        // The expected pixels are premultiplied, so a full channel equals the alpha itself: red at
        // opacity 0.6 is 153 in the lowest byte and blue is 153 shifted up by 16, each under an
        // alpha of 153.
        const uint32_t a = c.Alpha << 24;
        EXPECT_EQ(overlay->PresentedPixel(61, 30), a) << "black square, opacity " << c.Opacity;
        EXPECT_EQ(overlay->PresentedPixel(41, 10), a) << "black square's corner, opacity " << c.Opacity;
        EXPECT_EQ(overlay->PresentedPixel(11, 30), a | c.Alpha) << "red, opacity " << c.Opacity;
        EXPECT_EQ(overlay->PresentedPixel(1, 59), a | c.Alpha << 16)
            << "corner colour, opacity " << c.Opacity;
        EXPECT_EQ(overlay->PresentedPixel(105, 15), a | c.Alpha << 16)
            << "corner colour, opacity " << c.Opacity;
        EXPECT_EQ(overlay->PresentedPixel(0, 30), 0u) << "first column, opacity " << c.Opacity;
        // Closing and then processing messages frees the overlay, so the pointer ends with this
        // round and the next opacity starts without a leftover window.
        overlay->Close();
        App->ProcessMessages();
    }
}

TEST_F(PresentationTest, TransparentPngIsSeeThroughWhereItIsTransparent) {
    const std::string path = WriteHalfTransparentPng(Store / "half.png");
    for (const float opacity : {1.0f, 0.6f, 0.1f}) {
        TAssetDisplay* overlay = DisplayAsset(path, 5, opacity, Rect(0, 0, 119, 119));
        ASSERT_NE(overlay, nullptr);
        const double level = overlay->AlphaBlendValue() / 255.0;
        // Transparent: nothing at all.
        EXPECT_EQ(overlay->PresentedPixel(30, 30), 0u) << "opacity " << opacity;
        // Overlay column 60 shows picture column 59, the last transparent one, so the edge between
        // the halves must not bleed into it.
        EXPECT_EQ(overlay->PresentedPixel(60, 0), 0u) << "opacity " << opacity;
        // Half-transparent red: alpha 128 times the opacity, still red.
        const TStraight red = Straight(overlay->PresentedPixel(90, 10));
        EXPECT_NEAR(red.Alpha, 128 * level, 1.0) << "opacity " << opacity;
        // The tolerance is one step of the stored channel after scaling back. At opacity 0.1 the
        // alpha is about 13, and one step there is 255 / 13, nearly 20, in straight colour.
        EXPECT_NEAR(red.R, 255, 255.0 / red.Alpha) << "opacity " << opacity;
        EXPECT_EQ(red.G + red.B, 0u) << "opacity " << opacity;
        // Opaque black: the opacity, never see-through.
        EXPECT_EQ(overlay->PresentedPixel(90, 45), uint32_t(overlay->AlphaBlendValue()) << 24)
            << "opacity " << opacity;
        EXPECT_EQ(overlay->PresentedPixel(119, 59), uint32_t(overlay->AlphaBlendValue()) << 24)
            << "opacity " << opacity;
        overlay->Close();
        App->ProcessMessages();
    }
}

// Every pixel of an overlay as shown.
std::vector<uint32_t> PresentedPixels(TAssetDisplay& overlay) {
    // Pixels are gathered row by row, so two lists are equal only if the same values stand in the
    // same order.
    std::vector<uint32_t> pixels;
    for (int y = 0; y < overlay.Height(); ++y)
        for (int x = 0; x < overlay.Width(); ++x)
            pixels.push_back(overlay.PresentedPixel(x, y));
    return pixels;
}

TEST_F(PresentationTest, PicturesMadeWhenTheSessionStartsShowAsTheFileDoesUntilItChanges) {
    const std::string wide = WritePicture("wide.bmp", 500, 250), tall = WritePicture("tall.bmp", 100, 300);
    const std::string TallId = "00000000000000000000000000000002";
    AssetLibrary = {{ImageId, wide, "wide.bmp", TAssetKind::Image},
                    {TallId, tall, "tall.bmp", TAssetKind::Image},
                    {SoundId, Store / "bell.mp3", "bell.mp3", TAssetKind::Audio}};
    // Five actions lead to two pictures: the repeated id counts once, and the sound and the id
    // absent from the library count for nothing. The byte totals below rest on this, 126504 for
    // the wide picture and 756012 more for the tall one.
    for (const std::string& id : {ImageId, ImageId, SoundId, TallId, std::string("gone")}) {
        TActionData action;
        action.Kind = TActionKind::Timer;
        action.AssetId = id;
        SessionActions.push_back(action);
    }
    // The overlay of the wide picture as it is made at its firing.
    ShowAsset(0, 5);
    ASSERT_EQ(Overlays().size(), 1u);
    const std::vector<uint32_t> madeAtFiring = PresentedPixels(*Overlays()[0]);
    Overlays()[0]->Close();
    App->ProcessMessages();

    // The window first, then one picture a main-loop turn, each asset once; the sound and the
    // missing asset get none.
    PrepareSessionOverlays();
    // The call itself makes no picture; the work waits for the timers, so starting a session is
    // not held up by loading files.
    EXPECT_EQ(PreparedOverlayBytes(), 0u);
    Advance(10);
    EXPECT_EQ(PreparedOverlayBytes(), 0u);
    Advance(10);
    // Four bytes a pixel at overlay size, not at the size of the file. The tall picture is scaled
    // up in the same way, from 100 x 300 to 251 x 753.
    EXPECT_EQ(PreparedOverlayBytes(), 251u * 126 * 4);
    Advance(100);
    EXPECT_EQ(PreparedOverlayBytes(), 251u * 126 * 4 + 251u * 753 * 4);
    // Lookup is by file path and overlay width, which is the box width plus one: 251 for the
    // default of 250.
    ASSERT_NE(PreparedOverlay(wide, 251), nullptr);
    EXPECT_EQ(PreparedOverlay(wide, 201), nullptr) << "made for another width";

    ShowAsset(0, 5);
    ASSERT_EQ(Overlays().size(), 1u);
    EXPECT_EQ(Overlays()[0]->BoundsRect(), vcl::Bounds(25, 25, 251, 126));
    EXPECT_TRUE(PresentedPixels(*Overlays()[0]) == madeAtFiring)
        << "the made picture shows as one made at once";
    Overlays()[0]->Close();
    App->ProcessMessages();
    ASSERT_NE(PreparedOverlay(wide, 251), nullptr) << "kept for the next firing";

    // A picture file written anew shows as it is now; a changed width gets a picture of its own.
    WritePicture("wide.bmp", 400, 100, 0x00CC00);
    // The lookup has to notice that the file has changed under the same path and width; otherwise
    // the old picture would be shown until the session ended.
    EXPECT_EQ(PreparedOverlay(wide, 251), nullptr);
    ShowAsset(0, 5);
    ASSERT_EQ(Overlays().size(), 1u);
    // The new file is 400 x 100, so the height is 251 * 100 / 400 = 62.75, rounded to 63.
    EXPECT_EQ(Overlays()[0]->BoundsRect(), vcl::Bounds(25, 25, 251, 63));
    const TStraight green = Straight(Overlays()[0]->PresentedPixel(100, 30));
    EXPECT_EQ(green.Alpha, 153u);
    EXPECT_NEAR(green.G, 0xCC, 2) << "the new picture's green";
    EXPECT_EQ(green.R + green.B, 0u);
    // The temporary manager is gone at the end of the statement. Width 99 gives an overlay 100
    // wide, the picture's own width, so its height stays 300. The tall picture prepared at width
    // 251 cannot serve it.
    Tarn::TSettingsManager(GetAssetSettingsFile(TallId)).Put<int32_t>("width", "cfg", 99);
    ShowAsset(1, 5);
    ASSERT_EQ(Overlays().size(), 2u);
    EXPECT_EQ(Overlays()[1]->BoundsRect(), vcl::Bounds(25, 25, 100, 300));

    ReleaseSessionOverlays();
    EXPECT_EQ(PreparedOverlayBytes(), 0u);
    EXPECT_EQ(PreparedOverlay(tall, 251), nullptr);
}

TEST_F(PresentationTest, WindowMadeWhenTheSessionStartsShowsAtTheFiringAndAnotherFollows) {
    AddImageAsset(WritePicture("wide.bmp", 500, 250));
    SessionActions.resize(1);
    SessionActions[0].Kind = TActionKind::Timer;
    SessionActions[0].AssetId = ImageId;
    PrepareSessionOverlays();
    Advance(10);
    ASSERT_EQ(Overlays(false).size(), 1u);
    // The address is kept to tell whether the firing reuses this very window or makes another that
    // merely looks the same.
    TAssetDisplay* ahead = Overlays(false)[0];
    EXPECT_NE(ahead->NativeWindow(), nullptr) << "its window is made";
    EXPECT_TRUE(Overlays().empty());

    ShowAsset(0, 5);
    ASSERT_EQ(Overlays().size(), 1u);
    EXPECT_EQ(Overlays()[0], ahead) << "the firing shows the window made ahead";
    EXPECT_EQ(ahead->BoundsRect(), vcl::Bounds(25, 25, 251, 126));
    EXPECT_TRUE(Overlays(false).empty());
    Advance(250);
    ASSERT_EQ(Overlays(false).size(), 1u) << "the next firing's window";
    TAssetDisplay* next = Overlays(false)[0];

    // A stop closes the overlay shown; the hidden one waits for the session's end.
    SessionStopped = true;
    // Half a second is enough for the shown overlay to reach its next check of the stop flag. The
    // hidden window does not react to that flag and goes only with ReleaseSessionOverlays.
    Advance(500);
    EXPECT_TRUE(Overlays().empty());
    ASSERT_EQ(Overlays(false).size(), 1u);
    EXPECT_EQ(Overlays(false)[0], next);
    ReleaseSessionOverlays();
    App->ProcessMessages();
    EXPECT_TRUE(Overlays(false).empty());

    // A session without images makes no window.
    SessionStopped = false;
    AssetLibrary = {{SoundId, Store / "bell.mp3", "bell.mp3", TAssetKind::Audio}};
    SessionActions[0].AssetId = SoundId;
    PrepareSessionOverlays();
    Advance(1000);
    EXPECT_TRUE(Overlays(false).empty());
}

TEST_F(PresentationTest, PicturesMadeAheadStayWithinTheirBound) {
    // 501 x 501 pixels each: four fit into 4 MiB, the fifth does not.
    const std::string path = WritePicture("square.bmp", 50, 50);
    for (int i = 0; i < 6; ++i) {
        const std::string id = "0000000000000000000000000000000" + std::to_string(i);
        // Prepared pictures are looked up by path, so each asset needs a file of its own; six
        // assets on one path and width would share a single picture.
        const std::string copy = Store / ("square" + std::to_string(i) + ".bmp");
        rtl::WriteFileAtomically(copy, rtl::ReadFileBytes(path));
        AssetLibrary.push_back({id, copy, "square.bmp", TAssetKind::Image});
        Tarn::TSettingsManager(GetAssetSettingsFile(id)).Put<int32_t>("width", "cfg", 500);
        TActionData action;
        action.Kind = TActionKind::Timer;
        action.AssetId = id;
        SessionActions.push_back(action);
    }
    PrepareSessionOverlays();
    Advance(1000);
    // One picture takes 501 * 501 * 4 = 1004004 bytes. Four come to 4016016, under the 4194304 of
    // 4 MiB, and a fifth would make 5020020.
    EXPECT_EQ(PreparedOverlayBytes(), 4u * 501 * 501 * 4);
    EXPECT_LE(PreparedOverlayBytes(), PreparedOverlayMaxBytes);
    // Pictures are made in the order of the actions, so indices 0 to 3 are held and index 4 is the
    // first left out.
    EXPECT_NE(PreparedOverlay(AssetLibrary[3].FilePath, 501), nullptr);
    EXPECT_EQ(PreparedOverlay(AssetLibrary[4].FilePath, 501), nullptr);
    // Not held, it is made at its firing.
    ShowAsset(5, 5);
    ASSERT_EQ(Overlays().size(), 1u);
    EXPECT_EQ(Overlays()[0]->BoundsRect(), vcl::Bounds(25, 25, 501, 501));
}

TEST_F(PresentationTest, OverlayClosesAfterItsDuration) {
    // Without a stop (a session that ran out by itself) the overlay stays for its whole duration.
    AddImageAsset(WritePicture("wide.bmp", 500, 250));
    ShowAsset(0, 5);
    // Stopping one millisecond short and then taking the last step pins the end to exactly 5000
    // ms.
    Advance(4999);
    EXPECT_EQ(Overlays().size(), 1u);
    Advance(1);
    EXPECT_TRUE(Overlays().empty());
}

TEST_F(PresentationTest, OverlayClosesAtTheFirstCheckAfterAStop) {
    AddImageAsset(WritePicture("wide.bmp", 500, 250));
    ShowAsset(0, 60);
    ShowAsset(0, 60);
    ASSERT_EQ(Overlays().size(), 2u);
    EXPECT_EQ(Overlays()[0]->BoundsRect(), Overlays()[1]->BoundsRect()) << "stacked at the same place";
    // The stop comes at 1200, between two checks half a second apart. The overlays stay until the
    // check at 1500, which 299 and then 1 more millisecond show to the millisecond.
    Advance(1200);
    SessionStopped = true;
    Advance(299);
    EXPECT_EQ(Overlays().size(), 2u);
    Advance(1);
    EXPECT_TRUE(Overlays().empty());
}

TEST_F(PresentationTest, PictureWithoutPixelsIsNotPresented) {
    // The three bitmaps lack both sides, the height and the width in turn. Without a width there
    // is no ratio to work the overlay's height out from, so the size has to be checked before
    // scaling.
    vcl::TBitmap empty;
    EXPECT_EQ(DisplayAsset(empty, 5, 0.6f, Rect(25, 25, 275, 275)), nullptr);
    vcl::TBitmap flat(40, 0);
    EXPECT_EQ(DisplayAsset(flat, 5, 0.6f, Rect(25, 25, 275, 275)), nullptr);
    vcl::TBitmap thin(0, 40);
    EXPECT_EQ(DisplayAsset(thin, 5, 0.6f, Rect(25, 25, 275, 275)), nullptr);
    EXPECT_TRUE(Overlays().empty());
}

TEST_F(PresentationTest, UnreadablePictureRaisesAndShowsNothing) {
    AddImageAsset(Store / "missing.png");
    EXPECT_THROW(ShowAsset(0, 5), rtl::Exception);
    const std::string damaged = Store / "damaged.png";
    rtl::WriteFileAtomically(damaged, "not a picture");
    AssetLibrary = {{ImageId, damaged, "damaged.png", TAssetKind::Image}};
    EXPECT_THROW(ShowAsset(0, 5), rtl::Exception);
    EXPECT_TRUE(Overlays().empty());
    // Unknown kinds and indices outside the library present nothing.
    AssetLibrary = {{ImageId, damaged, "damaged.png", TAssetKind::Unknown}};
    // The file is still the damaged one, which raised above. That nothing is raised now shows the
    // kind is checked before the file is read.
    ShowAsset(0, 5);
    ShowAsset(3, 5);
    EXPECT_TRUE(Overlays().empty());
}

// ---- sounds ----

namespace {

// A player whose sound lasts LengthMs of the test's virtual time.
struct FakeSound {
    // Guards the fields against the playback threads, whose players all share this one record. The
    // tests themselves touch the fields without it, and do so only while no playback runs.
    std::mutex Lock;
    int64_t LengthMs = 60000;
    bool Opens = true;
    bool ThrowOnPlay = false;
    std::string OpenedPath;
    float Volume = -1;
    // A time of -1 means it has not happened; 0 is a real time, as the virtual clock starts there.
    int64_t PlayedAt = -1;
    int64_t ClosedAt = -1;
};

class FakePlayer final : public IAssetPlayer {
public:
    FakePlayer(FakeSound& sound, rtl::Clock& clock) : FSound(sound), FClock(clock) {}
    bool OpenFile(const std::string& filePath) override {
        std::lock_guard guard(FSound.Lock);
        FSound.OpenedPath = filePath;
        // A failed opening is reported by the return value, not by an exception, and leaves the
        // player closed. Play then records no start and GetPlayStatus answers stopped.
        FOpen = FSound.Opens;
        return FOpen;
    }
    void SetVolume(float value) override {
        std::lock_guard guard(FSound.Lock);
        FSound.Volume = value;
    }
    void Play() override {
        std::lock_guard guard(FSound.Lock);
        // The exception is raised with the file already open, which lets a test see whether the
        // stream is still closed after the failure.
        if (FSound.ThrowOnPlay)
            throw rtl::Exception("no device");
        if (FOpen)
            FSound.PlayedAt = FClock.MonotonicMs();
    }
    Tarn::TPlayStatus GetPlayStatus() const override {
        std::lock_guard guard(FSound.Lock);
        if (!FOpen || FSound.PlayedAt < 0)
            return Tarn::psStopped;
        // The sound ends by the clock: with a length of 2200 it counts as playing at 2199 ms after
        // Play and as stopped from 2200 on.
        return FClock.MonotonicMs() - FSound.PlayedAt >= FSound.LengthMs ? Tarn::psStopped : Tarn::psPlaying;
    }
    bool IsFileOpen() const override { return FOpen; }
    void CloseFile() override {
        std::lock_guard guard(FSound.Lock);
        // Keeps the time of the last close, so when two players share the record the later call
        // wins.
        FSound.ClosedAt = FClock.MonotonicMs();
        FOpen = false;
    }

private:
    FakeSound& FSound;
    rtl::Clock& FClock;
    bool FOpen = false;
};

class PlaybackTest : public testing::Test {
protected:
    void SetUp() override {
        rtl::SetCurrentClock(&Clock);
        // Each playback gets a player of its own, but all of them report into the fixture's Sound
        // and read its clock. The factory holds this fixture, so it has to be withdrawn in
        // TearDown.
        SetAssetPlayerFactory([this] { return std::make_unique<FakePlayer>(Sound, Clock); });
        AssetStoreFolder = Store.Path() + "/";
        SessionStopped = false;
    }
    void TearDown() override {
        // Goes first because running playbacks still use Sound and Clock; they must have ended
        // before the clock is taken away and the members are destroyed.
        ShutdownPlayback();
        SetAssetPlayerFactory(nullptr);
        rtl::SetCurrentClock(nullptr);
        AssetLibrary.clear();
        AssetStoreFolder.clear();
        SessionStopped = false;
    }
    // Runs virtual time until every playback has ended (at most limitMs).
    void RunPlayback(int64_t limitMs) {
        // ActivePlaybackCount is passed as a function, not as a number, so the clock can ask again
        // as playbacks end. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(Clock.Run(limitMs, ActivePlaybackCount));
        EXPECT_EQ(ActivePlaybackCount(), 0);
    }
    // Checks that the playbacks run until the virtual time atMs and have ended then.
    void EndsAt(int64_t atMs) {
        // atMs is an absolute clock time. Running to one millisecond before it and finding a
        // playback still active, then allowing just one more, rules out an end that is early as
        // well as one that is late.
        ASSERT_TRUE(Clock.Run(atMs - 1 - Clock.MonotonicMs(), ActivePlaybackCount));
        EXPECT_GT(ActivePlaybackCount(), 0) << "still playing at " << Clock.MonotonicMs();
        RunPlayback(1);
    }

    testing_support::TempDir Store;
    rtl::VirtualClock Clock{rtl::EncodeDate(2026, 12, 12) + rtl::EncodeTime(12, 0, 0, 0)};
    FakeSound Sound;
};

struct EndCase {
    const char* Name;
    // Given in seconds, while the other times are in milliseconds counted from the start of the
    // case.
    uint32_t Duration;
    int64_t LengthMs;
    int64_t StopAtMs; // -1: no stop
    int64_t EndsAtMs;
};

} // namespace

TEST_F(PlaybackTest, PlaybackEndsAtTheFirstOfStopDurationOrSoundEnd) {
    // The end is noticed at a check every 500 ms: a sound of 2200 ms ends at 2500 and a stop at
    // 1200 takes effect at 1500. Even a stop at 0 waits for the first check, at 500.
    const EndCase cases[] = {
        {"duration first", 5, 60000, -1, 5000},
        {"sound end first", 60, 2200, -1, 2500},
        {"stop first", 60, 60000, 1200, 1500},
        {"stop before the first check", 60, 60000, 0, 500},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Sound.LengthMs = c.LengthMs;
        // Sound is shared by all cases, so the close time is reset; a value left from the case
        // before could hide a missing close.
        Sound.ClosedAt = -1;
        SessionStopped = false;
        // The clock runs on from case to case (the second starts at 5000), so expected times are
        // counted from here.
        const int64_t start = Clock.MonotonicMs();
        PlaybackAsset("/assets/bell.mp3", c.Duration, 0.5f);
        if (c.StopAtMs >= 0) {
            ASSERT_TRUE(Clock.Run(c.StopAtMs, ActivePlaybackCount));
            SessionStopped = true;
        }
        EndsAt(start + c.EndsAtMs);
        EXPECT_EQ(Sound.OpenedPath, "/assets/bell.mp3");
        EXPECT_FLOAT_EQ(Sound.Volume, 0.5f);
        EXPECT_EQ(Sound.ClosedAt - start, c.EndsAtMs);
    }
}

TEST_F(PlaybackTest, SoundThatCannotBeOpenedEndsAtTheFirstCheck) {
    Sound.Opens = false;
    PlaybackAsset("/assets/missing.mp3", 60, 1.0f);
    EndsAt(500);
    // The close is skipped when the file did not open, so the time keeps its initial -1.
    EXPECT_EQ(Sound.ClosedAt, -1) << "nothing was open";

    Sound.Opens = true;
    Sound.ThrowOnPlay = true;
    PlaybackAsset("/assets/bell.mp3", 60, 1.0f);
    // The second playback starts at 500, where the first one ended, so its first check falls at
    // 1000.
    EndsAt(1000);
    EXPECT_EQ(Sound.ClosedAt, 1000) << "an open stream is closed even after a failure";
}

TEST_F(PlaybackTest, SoundAssetReadsItsVolumeWithDefault) {
    AssetLibrary.push_back({SoundId, "/assets/bell.mp3", "bell.mp3", TAssetKind::Audio});
    ShowAsset(0, 1);
    RunPlayback(10000);
    // No settings file exists for the sound yet, so this is the default, full volume.
    EXPECT_FLOAT_EQ(Sound.Volume, 1.0f);

    Tarn::TSettingsManager(GetAssetSettingsFile(SoundId)).Put<double>("volume", "cfg", 0.35);
    ShowAsset(0, 1);
    RunPlayback(10000);
    EXPECT_FLOAT_EQ(Sound.Volume, 0.35f);
}

TEST_F(PlaybackTest, ShutdownStopsAndJoinsEveryPlayback) {
    PlaybackAsset("/assets/a.mp3", 3600, 1.0f);
    PlaybackAsset("/assets/b.mp3", 3600, 1.0f);
    // Waits for both playbacks to settle on the clock before they are counted, since they start on
    // threads of their own.
    ASSERT_TRUE(Clock.WaitUntilIdle([] { return 2; }));
    EXPECT_EQ(ActivePlaybackCount(), 2);
    // No virtual time passes: the stop request alone ends them.
    ShutdownPlayback();
    EXPECT_EQ(ActivePlaybackCount(), 0);
    // The clock has not moved, so a close at 0 shows that the playbacks were woken at once and did
    // not wait for their next check.
    EXPECT_EQ(Sound.ClosedAt, 0);
}
