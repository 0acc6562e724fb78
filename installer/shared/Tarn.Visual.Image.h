#pragma once
// The installer's picture control: a picture placed by a draw mode, drawn through GDI+ with an
// opacity, optionally inflated, mirrored and copied into a cache bitmap; animated GIFs play on a
// main-loop timer by the control's GIF settings.

#include "installer/shared/Tarn.Components.h"
#include "platform/rtl/MainLoopTimer.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/graphics/Picture.h"
#include "utility/Tarn.Graphics.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vcl {
class TBitmap;
class TCanvas;
class TGraphic;
} // namespace vcl

namespace Tarn {

class CImage;

// How an image's animated GIF plays: on or off, and its speed in percent of the file's timing.
class CImageGif : public TMPersistent {
public:
    explicit CImageGif(vcl::TPersistent* owner);
    const vcl::TClassInfo& ClassInfo() const override;

    bool Enable() const { return FEnable; }
    // Applies the settings at once when the owning image shows a GIF.
    void SetEnable(bool value);
    int AnimationSpeed() const { return FSpeed; }
    // While enabled the animation restarts so that the new speed counts.
    void SetAnimationSpeed(int value);

private:
    CImage* OwnerImage() const;

    bool FEnable = false;
    int FSpeed;
};

enum class TProgressStage : uint8_t { psStarting, psRunning, psEnding };

using TProgressEvent = std::function<void(vcl::TObject* sender, TProgressStage stage, uint8_t percentDone,
                                          bool redrawNow, const vcl::TRect& r, const std::string& msg)>;

// Asked when the image's picture knows no graphic class for what it loads; the handler may name one.
using TFindGraphicClassEvent = std::function<void(
    vcl::TObject* sender, const vcl::TFindGraphicClassContext& context, vcl::TGraphicClass& graphicClass)>;

class CImage : public vcl::TGraphicControl {
public:
    explicit CImage(vcl::TComponent* owner);
    ~CImage() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // Where the picture is drawn: the client rectangle alone without a picture of at least 1 x 1,
    // else the placement of the draw mode.
    std::vector<vcl::TRect> DestRects() const;

    // The canvas of the picture's bitmap; an empty picture first gets a bitmap of the control's
    // size. Raises vcl::EInvalidOperation when the picture holds another kind of graphic.
    vcl::TCanvas& Canvas();
    // The cache bitmap's canvas while the cache exists, else Canvas().
    vcl::TCanvas& CachedCanvas();
    // The cache bitmap (a copy of what the control drew at its last paint), or nullptr.
    const vcl::TBitmap* Cached() const { return FCacheCreated ? FCached.get() : nullptr; }

    // Grows the control: its top moves up by up, its left by left, its size follows.
    void Inflate(int up, int right, int down, int left);
    // Invalidates and paints at once.
    void InvalidateControl();
    // Hands the GIF settings to a GIF picture and starts or stops its animation.
    void ApplyGifSettings();
    // The frame of an animated GIF that is shown now (0 otherwise).
    int GifFrame() const { return FGifFrame; }
    // For loaders that report progress: repaints with IncrementalDisplay, then fires OnProgress.
    void Progress(TProgressStage stage, uint8_t percentDone, bool redrawNow, const vcl::TRect& r,
                  const std::string& msg);

    vcl::TPicture* Picture() const { return FPicture.get(); }
    void SetPicture(const vcl::TPicture* value);
    TDrawMode DrawMode() const { return FDrawMode; }
    void SetDrawMode(TDrawMode value);
    bool FlipX() const { return FFlipX; }
    void SetFlipX(bool value);
    bool FlipY() const { return FFlipY; }
    void SetFlipY(bool value);
    bool Smooth() const { return FSmoothPicure; }
    void SetSmooth(bool value);
    uint8_t Opacity() const { return FOpacity; }
    void SetOpacity(uint8_t value);
    int InflationValue() const { return FInflationValue; }
    void SetInflationValue(int value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    bool TransparentGraphic() const { return FTransparentGraphic; }
    void SetTransparentGraphic(bool value);
    bool DrawCache() const { return FDrawCache; }
    void SetDrawCache(bool value);
    bool IncrementalDisplay() const { return FIncrementalDisplay; }
    void SetIncrementalDisplay(bool value) { FIncrementalDisplay = value; }
    CImageGif* GifSettings() const { return FGifSettings.get(); }
    void SetGifSettings(CImageGif* value);

    TProgressEvent OnProgress;
    TFindGraphicClassEvent OnFindGraphicClass;

protected:
    void Paint() override;
    void Loaded() override;
    void Resize() override;
    bool CanAutoSize(int& newWidth, int& newHeight) override;
    void DoAutoSize() override;

private:
    void GraphicReplaced();
    void PictureChanged();
    void DrawWithOpacity(vcl::TCanvas& canvas, uint8_t opacity);
    // The graphic drawn now: the picture's, or the current frame of its playing GIF.
    const vcl::TGraphic* ShownGraphic() const;
    void UpdateCache();
    void UpdateAnimation();
    void NextGifFrame();

    std::unique_ptr<vcl::TPicture> FPicture;
    bool FIncrementalDisplay = false;
    bool FTransparent = true;
    bool FDrawing = false;
    TDrawMode FDrawMode = TDrawMode::CenterFit;
    std::unique_ptr<CImageGif> FGifSettings;
    uint8_t FOpacity = 255;
    bool FSmoothPicure = true;
    bool FTransparentGraphic = false;
    int FInflationValue = 0;
    bool FDrawCache = false;
    std::unique_ptr<vcl::TBitmap> FCached;
    bool FCacheCreated = false;
    bool FFlipX = false;
    bool FFlipY = false;
    vcl::TGraphic* FHookedGraphic = nullptr;
    int FGifFrame = 0;
    rtl::TMainLoopTimer FGifTimer;
};

} // namespace Tarn
