#pragma once
// A control that fills its rectangle with the part of a screen-placed picture that lies under it:
// the blurred wallpaper or the plain wallpaper (over the whole desktop), or a blurred screenshot
// of the screen under the control, tinted with
// the theme's background colour. The wallpaper comes from the desktop's settings (the picture and
// its arrangement, or the desktop's plain colour). The pictures are shared by every blur material
// of the process and rebuilt only when the wallpaper changed (or, for the screenshot, when it is
// two seconds old or does not cover the control); a control copies only its own rectangle out of
// them.

#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Controls.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vcl {
class TTimer;
}

namespace Lumo {

// How the desktop arranges its wallpaper picture.
enum class FXWallpaperStyle { Fill, Fit, Stretch, Tile, Center, Span };

class FXBlurMaterial : public FXWindowsControl {
public:
    explicit FXBlurMaterial(vcl::TComponent* AOwner);
    ~FXBlurMaterial() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // Rebuilds the version's shared picture (nothing for None).
    void RebuildImage();
    // Rebuilds the shared picture when it is stale, then redraws.
    void SyncroniseImage();

    // ---- properties ----
    FXBlurVersion Version() const { return FVersion; }
    void SetVersion(FXBlurVersion Value);
    FXGlassRefreshMode RefreshMode() const { return FRefreshMode; }
    void SetRefreshMode(FXGlassRefreshMode Value);
    bool EnableTinting() const { return FEnableTinting; }
    void SetEnableTinting(bool Value);
    // Only the low 8 bits count.
    int DarkTintOpacity() const { return FDarkTintOpacity; }
    void SetDarkTintOpacity(int Value);
    int WhiteTintOpacity() const { return FWhiteTintOpacity; }
    void SetWhiteTintOpacity(int Value);
    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    // Copies the given colour sets, then takes the theme again.
    void SetCustomColors(FXColorSets* Value);

    vcl::TColor Background() override { return FDrawColors.GetBackGround(); }
    // Whether the refresh timer runs.
    bool TimerRunning() const;

    void WndProc(vcl::TMessage& Message) override;

protected:
    void PaintContent() override;
    // One colour: no picture shown, or the blur of a plain-colour desktop.
    bool SolidPicture() const override;
    void RefreshColors() override;
    void HandleReady() override;
    // Hover and press never redraw the control.
    void InteractionChanged() override {}

private:
    // The control's client rectangle on the screen.
    vcl::TRect ScreenRect() const;

    FXGlassRefreshMode FRefreshMode = FXGlassRefreshMode::Automatic;
    vcl::TTimer* Tick = nullptr;
    FXBlurVersion FVersion = FXBlurVersion::WallpaperBlurred;
    int FDarkTintOpacity = 75;
    int FWhiteTintOpacity = 200;
    std::unique_ptr<FXColorSets> FCustomColors;
    FXColorSet FDrawColors;
    bool FEnableTinting = true;
};

// ---- the shared pictures (main thread only) ----

// The desktop's wallpaper arrangement from HKCU "Control Panel\Desktop" ("WallpaperStyle",
// "TileWallpaper"); a key that does not open or a missing or unknown value gives Stretch.
FXWallpaperStyle ReadWallpaperStyle();
// The wallpaper picture file the desktop names; empty when it names none.
std::string WallpaperPath();
// The desktop's plain background colour (black when it names none).
vcl::TColor WallpaperColor();
// Changes whenever the wallpaper file (its name or size), its arrangement or the plain colour does.
int32_t WallpaperFingerprint();
// The wallpaper picture over the whole virtual desktop that a version shows: blurred (kept small)
// or plain.
void RebuildWallpaperImage(FXBlurVersion Version);
// A blurred capture of the screen under area, with a margin that the blur reads beyond its edges,
// within the virtual desktop (kept small). Only what a control shows is read: a capture of the
// whole desktop costs a frame many times over.
void RebuildScreenshotImage(const vcl::TRect& area);
// The screen rectangle the screenshot picture covers (empty before it was taken).
vcl::TRect ScreenshotArea();
// The shared picture a version shows (nullptr before it was built, and for None).
const vcl::TBitmap* BlurMaterialImage(FXBlurVersion Version);
// Frees the shared pictures (at shutdown, while the platform is still up).
void ReleaseBlurMaterialImages();

} // namespace Lumo
