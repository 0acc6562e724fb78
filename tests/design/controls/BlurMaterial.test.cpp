// The blur material over a sandboxed desktop: the wallpaper arrangement read from the desktop's
// settings, the wallpaper picture (decoded by its content) or the desktop's plain colour, the
// screenshot and its two-second lifetime, tinting and the shared pictures, on the offscreen
// backend's fake 400 x 300 screen.

#include "design/controls/Lumo.BlurMaterial.h"
#include "design/core/Lumo.Forms.h"
#include "platform/rtl/VirtualClock.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/win/Registry.h"
#include "tests/design/controls/ThemedFixture.h"

#include <cairo.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace Lumo;
using vcl::Bounds;
using vcl::TRect;

namespace {

constexpr vcl::TColor Red = 0x0000FF, Blue = 0xFF0000, Green = 0x00FF00;

// A material whose picture the tests can look at.
class TOpenMaterial : public FXBlurMaterial {
public:
    using FXBlurMaterial::FXBlurMaterial;
    using FXWindowsControl::PresentedBuffer;
};

class BlurMaterialTest : public ThemedControlTest {
protected:
    void SetUp() override {
        ThemedControlTest::SetUp();
        ReleaseBlurMaterialImages();
        Screen().SetMonitors({{vcl::Rect(0, 0, 400, 300), vcl::Rect(0, 0, 400, 300), true}});
        vcl::Screen->UpdateMonitors();
        rtl::SetCurrentClock(&Clock);
    }
    void TearDown() override {
        rtl::SetCurrentClock(nullptr);
        ReleaseBlurMaterialImages();
        ThemedControlTest::TearDown();
    }
    static vcl::backend::TOffscreenBackend& Screen() {
        return dynamic_cast<vcl::backend::TOffscreenBackend&>(vcl::backend::CurrentBackend());
    }
    // A 400 x 300 picture, red in its left half and blue in its right, saved as a bitmap file under
    // a name that says PNG: the content decides how it is read.
    std::string WriteWallpaper() {
        vcl::TBitmap picture(400, 300, vcl::pf24bit);
        picture.Canvas().Brush().SetColor(Red);
        picture.Canvas().FillRect(vcl::Rect(0, 0, 200, 300));
        picture.Canvas().Brush().SetColor(Blue);
        picture.Canvas().FillRect(vcl::Rect(200, 0, 400, 300));
        const std::string path = (Dir / "wall.png");
        picture.SaveToFile(path);
        return path;
    }
    void UseWallpaper(const std::string& path, const std::string& options) {
        Desktop["org.gnome.desktop.background picture-uri"] = "file://" + path;
        Desktop["org.gnome.desktop.background picture-options"] = options;
        winapi::RegistryStore::FlushCache();
    }
    // A material at a form point, without tint unless asked.
    TOpenMaterial* Add(TRect r, FXBlurVersion version, bool tint = false) {
        auto* material = vcl::Create<TOpenMaterial>(Form);
        material->SetVersion(version);
        material->SetEnableTinting(tint);
        material->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        material->SetParent(Form);
        return material;
    }
    // Whether a presented form pixel is within 3 per channel of a colour.
    ::testing::AssertionResult Near(int x, int y, vcl::TColor expected) {
        const uint32_t got = Pixel(x, y) & 0xFFFFFF;
        const uint32_t want = vcl::ColorToRGB(expected);
        for (int shift : {0, 8, 16})
            if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 3) {
                char text[64];
                std::snprintf(text, sizeof text, "pixel %06X, expected %06X", got, want);
                return ::testing::AssertionFailure() << text;
            }
        return ::testing::AssertionSuccess();
    }
    // A screen of one colour for the captures.
    void ScreenShows(vcl::TColor color) {
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 300);
        cairo_t* cr = cairo_create(image);
        cairo_set_source_rgb(cr, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                             ((color >> 16) & 0xFF) / 255.0);
        cairo_paint(cr);
        cairo_destroy(cr);
        Screen().SetScreenImage(image);
        cairo_surface_destroy(image);
    }

    rtl::VirtualClock Clock{45000.5};
};

} // namespace

TEST_F(BlurMaterialTest, ArrangementFollowsTheDesktopAndFallsBackToStretch) {
    const std::string path = WriteWallpaper();
    struct Case {
        const char* Options;
        FXWallpaperStyle Style;
    } cases[] = {
        {"zoom", FXWallpaperStyle::Fill},         {"scaled", FXWallpaperStyle::Fit},
        {"stretched", FXWallpaperStyle::Stretch}, {"wallpaper", FXWallpaperStyle::Tile},
        {"centered", FXWallpaperStyle::Center},   {"spanned", FXWallpaperStyle::Span},
    };
    for (const Case& c : cases) {
        UseWallpaper(path, c.Options);
        EXPECT_EQ(ReadWallpaperStyle(), c.Style) << c.Options;
    }

    // No picture: the desktop names no arrangement.
    Desktop.clear();
    winapi::RegistryStore::FlushCache();
    EXPECT_EQ(ReadWallpaperStyle(), FXWallpaperStyle::Stretch);
    EXPECT_EQ(WallpaperPath(), "");

    // Values of the user's own: unknown ones are Stretch, never an error.
    struct Own {
        const char* Style;
        const char* Tile;
        FXWallpaperStyle Expected;
    } own[] = {
        {"abc", "0", FXWallpaperStyle::Stretch}, {"7", "0", FXWallpaperStyle::Stretch},
        {"", "0", FXWallpaperStyle::Stretch},    {"0", "yes?", FXWallpaperStyle::Center},
        {"0", "1", FXWallpaperStyle::Tile},      {"22", "0", FXWallpaperStyle::Span},
    };
    for (const Own& o : own) {
        winapi::TRegistry registry;
        registry.SetRootKey(winapi::HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey("Control Panel\\Desktop", true));
        registry.WriteString("WallpaperStyle", o.Style);
        registry.WriteString("TileWallpaper", o.Tile);
        EXPECT_EQ(ReadWallpaperStyle(), o.Expected) << o.Style << " / " << o.Tile;
    }
}

TEST_F(BlurMaterialTest, ShowsThePartOfTheWallpaperUnderIt) {
    UseWallpaper(WriteWallpaper(), "stretched");
    // The form's (0, 0) is the screen's (100, 100): the first lies on the red half, the second on
    // the blue one.
    Add(Bounds(0, 0, 60, 60), FXBlurVersion::Wallpaper);
    Add(Bounds(150, 0, 60, 60), FXBlurVersion::Wallpaper);
    EXPECT_TRUE(Near(30, 30, Red));
    EXPECT_TRUE(Near(180, 30, Blue));
    // The plain picture keeps the edge sharp; the material on it shows both sides.
    auto* edge = Add(Bounds(80, 100, 40, 40), FXBlurVersion::Wallpaper);
    EXPECT_TRUE(Near(80 + 5, 120, Red));
    EXPECT_TRUE(Near(80 + 34, 120, Blue));

    // Blurred (over some 80 pixels): at the edge the colours mix, away from it one side wins.
    edge->SetVersion(FXBlurVersion::WallpaperBlurred);
    EXPECT_EQ(edge->PresentedBuffer().Width(), 40) << "a picture is kept whole";
    const uint32_t middle = Pixel(100, 120);
    EXPECT_GT(middle & 0xFF, 0x40u) << "red at the edge";
    EXPECT_GT((middle >> 16) & 0xFF, 0x40u) << "blue at the edge";
    Add(Bounds(0, 100, 20, 20), FXBlurVersion::WallpaperBlurred);
    const uint32_t away = Pixel(10, 110);
    EXPECT_GT(away & 0xFF, 0xC0u) << "mostly red away from the edge";
    EXPECT_LT((away >> 16) & 0xFF, 0x40u);
}

TEST_F(BlurMaterialTest, WithoutAPictureTheDesktopsPlainColourShows) {
    struct Case {
        const char* Name;
        std::function<void()> Desktop;
        vcl::TColor Expected;
    } cases[] = {
        {"no wallpaper, a primary colour",
         [&] { Desktop["org.gnome.desktop.background primary-color"] = "#204080"; }, 0x804020},
        {"a missing wallpaper file",
         [&] {
             UseWallpaper((Dir / "gone.jpg"), "zoom");
             Desktop["org.gnome.desktop.background primary-color"] = "#123";
         },
         0x332211},
        {"a damaged wallpaper file",
         [&] {
             std::ofstream((Dir / "bad.png")) << "not a picture";
             UseWallpaper((Dir / "bad.png"), "zoom");
             Desktop["org.gnome.desktop.background primary-color"] = "#00ff00";
         },
         Green},
        {"options none: colour only",
         [&] {
             UseWallpaper(WriteWallpaper(), "none");
             Desktop["org.gnome.desktop.background primary-color"] = "#0000ff";
         },
         Blue},
        {"no colour either: black", [] {}, 0x000000},
        {"a colour that does not read: black",
         [&] { Desktop["org.gnome.desktop.background primary-color"] = "navy"; }, 0x000000},
    };
    for (const Case& c : cases) {
        Desktop.clear();
        c.Desktop();
        winapi::RegistryStore::FlushCache();
        auto* material = Add(Bounds(20, 20, 50, 50), FXBlurVersion::Wallpaper);
        EXPECT_TRUE(Near(45, 45, c.Expected)) << c.Name;
        material->SetVersion(FXBlurVersion::WallpaperBlurred);
        EXPECT_TRUE(Near(45, 45, c.Expected)) << c.Name << ", blurred";
        EXPECT_TRUE(Near(20, 20, c.Expected) && Near(69, 69, c.Expected)) << c.Name << ", blurred";
        EXPECT_EQ(material->PresentedBuffer().Width(), 1) << c.Name << ": one colour, kept as one pixel";
        vcl::Free(material);
    }
}

TEST_F(BlurMaterialTest, TintAndVersionNoneUseTheBackgroundColour) {
    UseWallpaper(WriteWallpaper(), "stretched");
    auto* material = Add(Bounds(0, 0, 60, 60), FXBlurVersion::Wallpaper, true);
    // White over red with 200 of 255.
    EXPECT_TRUE(Near(30, 30, vcl::TColor(0xC8C8FF)));
    // A new opacity shows at the next redraw only.
    material->SetWhiteTintOpacity(256); // low 8 bits: 0
    EXPECT_TRUE(Near(30, 30, vcl::TColor(0xC8C8FF)));
    material->Redraw();
    EXPECT_TRUE(Near(30, 30, Red));

    material->SetVersion(FXBlurVersion::None);
    EXPECT_EQ(Pixel(30, 30), Opaque(0xFFFFFF)) << "the light theme's white, no picture";
    material->CustomColors()->SetLightBackGround(Green);
    material->CustomColors()->SetEnabled(true);
    material->SetCustomColors(material->CustomColors());
    material->Redraw();
    EXPECT_EQ(Pixel(30, 30), Opaque(Green));
    EXPECT_EQ(Pixel(59, 59), Opaque(Green));
    EXPECT_EQ(material->PresentedBuffer().Width(), 1) << "one colour, kept as one pixel";
    EXPECT_EQ(material->Background(), Green);
}

TEST_F(BlurMaterialTest, MaterialsShareOnePictureRebuiltWhenTheWallpaperChanges) {
    const std::string path = WriteWallpaper();
    UseWallpaper(path, "stretched");
    auto* first = Add(Bounds(0, 0, 60, 60), FXBlurVersion::Wallpaper);
    const vcl::TBitmap* picture = BlurMaterialImage(FXBlurVersion::Wallpaper);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 400);
    EXPECT_EQ(picture->Height(), 300);
    auto* second = Add(Bounds(150, 0, 60, 60), FXBlurVersion::Wallpaper);
    EXPECT_EQ(BlurMaterialImage(FXBlurVersion::Wallpaper), picture) << "the second reuses it";
    second->SyncroniseImage();
    EXPECT_EQ(BlurMaterialImage(FXBlurVersion::Wallpaper), picture) << "no change, no rebuild";

    // A new wallpaper: a synchronisation through one changes what the other shows next.
    Desktop.clear();
    Desktop["org.gnome.desktop.background primary-color"] = "#00ff00";
    winapi::RegistryStore::FlushCache();
    second->SyncroniseImage();
    EXPECT_TRUE(Near(180, 30, Green));
    EXPECT_TRUE(Near(30, 30, Red)) << "the first has not redrawn yet";
    first->Redraw();
    EXPECT_TRUE(Near(30, 30, Green));
}

TEST_F(BlurMaterialTest, FormMovesResynchroniseOnlyInAutomaticMode) {
    UseWallpaper(WriteWallpaper(), "stretched");
    auto* material = Add(Bounds(0, 0, 60, 60), FXBlurVersion::Wallpaper);
    EXPECT_TRUE(Near(30, 30, Red));
    // Moved so that the material lies over the blue half.
    Form->SetLeft(250);
    material->SetRefreshMode(FXGlassRefreshMode::Manual);
    material->Perform(FXM_FORMMOVED, 0, 0);
    EXPECT_TRUE(Near(30, 30, Red)) << "manual: nothing";
    material->SetRefreshMode(FXGlassRefreshMode::Automatic);
    material->Perform(FXM_FORMMOVED, 0, 0);
    EXPECT_TRUE(Near(30, 30, Blue)) << "automatic: the new place";

    EXPECT_FALSE(material->TimerRunning());
    material->SetRefreshMode(FXGlassRefreshMode::Timer);
    EXPECT_TRUE(material->TimerRunning());
    material->SetRefreshMode(FXGlassRefreshMode::Manual);
    EXPECT_FALSE(material->TimerRunning());
}

TEST_F(BlurMaterialTest, AScreenshotIsTakenAgainFromTwoSecondsOn) {
    ScreenShows(Green);
    auto* material = Add(Bounds(0, 0, 60, 60), FXBlurVersion::Screenshot);
    EXPECT_TRUE(Near(30, 30, Green));
    ScreenShows(Blue);
    struct Step {
        int64_t After;
        vcl::TColor Shows;
    } steps[] = {{1999, Green}, {1, Blue}, {1000, Blue}};
    for (const Step& s : steps) {
        Clock.Advance(s.After);
        material->SyncroniseImage();
        EXPECT_TRUE(Near(30, 30, s.Shows)) << s.After;
    }

    // Without a screen to read the capture is black.
    Screen().SetScreenImage(nullptr);
    material->RebuildImage();
    material->Redraw();
    EXPECT_TRUE(Near(30, 30, 0x000000));
}

// A screenshot reads only the screen under the material (and a margin for the blur's edges): a
// material that moves within that area reuses it, one that moves out of it takes a new one.
TEST_F(BlurMaterialTest, AScreenshotCoversOnlyTheScreenUnderTheMaterial) {
    ScreenShows(Green);
    auto* material = Add(Bounds(0, 0, 60, 60), FXBlurVersion::Screenshot);
    const vcl::TPoint origin = material->ClientToScreen({0, 0});
    const TRect area = ScreenshotArea();
    EXPECT_LE(area.Left, origin.X);
    EXPECT_LE(area.Top, origin.Y);
    EXPECT_GE(area.Right, origin.X + 60);
    EXPECT_GE(area.Bottom, origin.Y + 60);
    EXPECT_LT(area.Width() * area.Height(), 400 * 300 / 4) << "not the whole screen";
    EXPECT_TRUE(Near(30, 30, Green));

    ScreenShows(Blue);
    material->SetLeft(10);
    material->SyncroniseImage();
    EXPECT_TRUE(Near(40, 30, Green)) << "within the area: the same screenshot";
    material->SetLeft(200);
    material->SyncroniseImage();
    EXPECT_TRUE(Near(230, 30, Blue)) << "out of the area: a new one";
}
