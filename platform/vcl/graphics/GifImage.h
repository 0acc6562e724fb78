#pragma once
// A GIF picture on giflib: every frame composed onto the logical screen (with its disposal and
// transparent colour) as a premultiplied 32-bit bitmap; the first frame is the one drawn. The
// animation settings are kept for the image control that plays them.

#include "platform/vcl/graphics/Graphic.h"

#include <memory>
#include <vector>

namespace vcl {

class TGIFImage : public TGraphic {
public:
    static constexpr int DefaultAnimationSpeed = 100;

    TGIFImage();
    ~TGIFImage() override;

    const char* ClassName() const override { return "TGIFImage"; }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    bool SupportsPartialTransparency() const override { return true; }
    bool Transparent() const override { return FTransparent || FHasTransparentColor; }

    int FrameCount() const { return int(FFrames.size()); }
    const TBitmap& Frame(int index) const;
    // Delay of a frame in milliseconds as the file gives it.
    int FrameDelay(int index) const;

    bool Animate() const { return FAnimate; }
    void SetAnimate(bool value) { FAnimate = value; }
    int AnimationSpeed() const { return FAnimationSpeed; }
    void SetAnimationSpeed(int value) { FAnimationSpeed = value; }
    bool AnimateLoop() const { return FAnimateLoop; }
    void SetAnimateLoop(bool value) { FAnimateLoop = value; }

    // Raises rtl::EInvalidGraphic "GIF image is not valid: <reason>" for damaged data.
    void LoadFromMemory(const uint8_t* data, size_t size) override;
    void Assign(const TGraphic& source) override;
    void AssignTo(TBitmap& dest) const override;
    std::unique_ptr<TGraphic> Clone() const override;
    cairo_surface_t* CreateSurface() const override;

private:
    int FWidth = 0;
    int FHeight = 0;
    std::vector<std::unique_ptr<TBitmap>> FFrames;
    std::vector<int> FDelays;
    bool FHasTransparentColor = false;
    bool FAnimate = false;
    int FAnimationSpeed = DefaultAnimationSpeed;
    bool FAnimateLoop = true;
};

} // namespace vcl
