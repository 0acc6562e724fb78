/*
 * Shows a picture in a control, placed by draw mode, inflated, mirrored, faded and, for GIFs,
 * animated by a timer. Changes of the picture or its graphic arrive in PictureChanged, which
 * adjusts the size and the opaque style, asks for a repaint and passes the GIF settings on. Paint
 * goes through DrawWithOpacity, which takes rectangles from DestRects and the frame from
 * ShownGraphic, and can draw the same into a cache bitmap. CImageGif holds the animation settings
 * and reaches the picture through its owner. The timer advances FGifFrame and the next paint reads
 * it.
 */
#include "installer/shared/Tarn.Visual.Image.h"

#include "installer/shared/Tarn.GDI.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/GifImage.h"
#include "platform/vcl/graphics/Icon.h"
#include "platform/vcl/graphics/Picture.h"
#include "utility/Tarn.GDI.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Tarn {

using namespace vcl;

namespace {

// Drawing coordinates stay within what the drawing layer's fixed-point numbers hold.
constexpr int64_t CoordinateLimit = int64_t(1) << 22;

// Takes 64 bits so that callers can add the inflation to an edge without overflow before the limit
// is applied.
int ClampCoordinate(int64_t value) {
    return int(std::clamp(value, -CoordinateLimit, CoordinateLimit));
}

int SaturatedInt(int64_t value) {
    return int(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Frames without a usable delay show for 100 ms, as GIF viewers commonly do.
constexpr int MinimumFrameDelay = 10;
constexpr int DefaultFrameDelay = 100;

// The speed is a percentage: a delay of 50 ms at speed 200 gives 25 ms, and a delay of 0 counts as
// 100 ms and gives 50 ms. The lower bound of 1 on the speed prevents a division by zero, and the
// one on the result keeps the timer interval from becoming 0.
uint32_t FrameInterval(const TGIFImage& gif, int frame) {
    int64_t delay = gif.FrameDelay(frame);
    if (delay < MinimumFrameDelay)
        delay = DefaultFrameDelay;
    const int64_t interval = delay * 100 / std::max(gif.AnimationSpeed(), 1);
    return uint32_t(std::clamp<int64_t>(interval, 1, std::numeric_limits<int32_t>::max()));
}

const std::vector<std::string> DrawModeNames = {"Fill",        "Fit",       "Stretch", "Center", "CenterFill",
                                                "Center3Fill", "CenterFit", "Normal",  "Tile"};

} // namespace

// ---- CImageGif ----

CImageGif::CImageGif(TPersistent* owner) : TMPersistent(owner), FSpeed(TGIFImage::DefaultAnimationSpeed) {}

const TClassInfo& CImageGif::ClassInfo() const {
    static const TClassInfo info{
        "CImageGif",
        &TMPersistent::ClassInfo(),
        {props::Integer("AnimationSpeed", &CImageGif::AnimationSpeed, &CImageGif::SetAnimationSpeed,
                        TGIFImage::DefaultAnimationSpeed),
         props::Boolean("Enable", &CImageGif::Enable, &CImageGif::SetEnable, false)}};
    return info;
}

// Null when the settings object does not belong to a CImage; SetEnable then just stores its value.
CImage* CImageGif::OwnerImage() const {
    return dynamic_cast<CImage*>(Owner());
}

void CImageGif::SetEnable(bool value) {
    FEnable = value;
    CImage* image = OwnerImage();
    // With another kind of graphic the flag is only kept; PictureChanged applies it once a GIF is
    // loaded.
    if (image && dynamic_cast<TGIFImage*>(image->Picture()->Graphic()))
        image->ApplyGifSettings();
}

void CImageGif::SetAnimationSpeed(int value) {
    FSpeed = value;
    // Switching off and on stops the timer and rewinds to the first frame, so the new speed counts
    // at once. UpdateAnimation leaves the interval of a running timer alone and would not pick it
    // up.
    if (FEnable) {
        SetEnable(false);
        SetEnable(true);
    }
}

// ---- CImage ----

const TClassInfo& CImage::ClassInfo() const {
    static const TClassInfo info{
        "CImage",
        &TGraphicControl::ClassInfo(),
        {props::Boolean("DrawCache", &CImage::DrawCache, &CImage::SetDrawCache, false),
         props::Enum("DrawMode", "TDrawMode", DrawModeNames, &CImage::DrawMode, &CImage::SetDrawMode,
                     TDrawMode::CenterFit),
         props::Boolean("FlipX", &CImage::FlipX, &CImage::SetFlipX, false),
         props::Boolean("FlipY", &CImage::FlipY, &CImage::SetFlipY, false),
         props::Object("GifSettings", "CImageGif", &CImage::GifSettings, &CImage::SetGifSettings),
         props::Boolean("IncrementalDisplay", &CImage::IncrementalDisplay, &CImage::SetIncrementalDisplay,
                        false),
         props::Integer("InflationValue", &CImage::InflationValue, &CImage::SetInflationValue, 0),
         props::Integer("Opacity", &CImage::Opacity, &CImage::SetOpacity, 255),
         props::Event("OnFindGraphicClass", "TFindGraphicClassEvent"),
         props::Event("OnProgress", "TProgressEvent"), props::Listed("Picture", "TPicture"),
         props::Boolean("Smooth", &CImage::Smooth, &CImage::SetSmooth, true),
         props::Boolean("Transparent", &CImage::Transparent, &CImage::SetTransparent, true),
         props::Boolean("TransparentGraphic", &CImage::TransparentGraphic, &CImage::SetTransparentGraphic,
                        false)}};
    return info;
}

CImage::CImage(TComponent* owner)
    : TGraphicControl(owner), FPicture(std::make_unique<TPicture>()),
      FGifSettings(std::make_unique<CImageGif>(this)) {
    FWidth = 150;
    FHeight = 100;
    TControlStyle style = ControlStyle();
    style.Include(csReplicatable);
    style.Include(csPannable);
    SetControlStyle(style);
    FPicture->OnChange = [this](TPicture&) { GraphicReplaced(); };
    FPicture->OnFindGraphicClass = [this](TPicture&, const TFindGraphicClassContext& context,
                                          TGraphicClass& graphicClass) {
        if (OnFindGraphicClass)
            OnFindGraphicClass(this, context, graphicClass);
    };
    // The timer stays off until UpdateAnimation finds a GIF that has something to animate.
    FGifTimer.SetEnabled(false);
    FGifTimer.SetOnTimer([this] { NextGifFrame(); });
}

CImage::~CImage() {
    Destroying();
    // The timer, the graphic and the picture hold callbacks that capture this object. They are cut
    // off before the members are destroyed, so that no late change or tick runs into a
    // half-destroyed control.
    FGifTimer.SetEnabled(false);
    if (TGraphic* graphic = FPicture->Graphic())
        graphic->OnChange = nullptr;
    FPicture->OnChange = nullptr;
    FPicture->OnFindGraphicClass = nullptr;
}

// The result holds at least one rectangle, because a missing or empty picture, an empty
// calculation and an exception fall back to the whole client area. PictureChanged depends on this
// when it takes the first element.
std::vector<TRect> CImage::DestRects() const {
    const TRect client(0, 0, Width(), Height());
    const TGraphic* graphic = FPicture->Graphic();
    if (!graphic || graphic->Empty() || FPicture->Width() < 1 || FPicture->Height() < 1)
        return {client};
    try {
        std::vector<TRect> rects = CalculateDrawRects(TSize(FPicture->Width(), FPicture->Height()), client,
                                                      DrawModeToOptions(FDrawMode));
        if (rects.empty())
            return {client};
        return rects;
    } catch (...) {
        return {client};
    }
}

// Gives access to the picture's own bitmap, not to the control's surface. Without a graphic, a
// bitmap of the control's current size is created first; a graphic of another kind, such as an
// icon or GIF, raises EInvalidOperation.
TCanvas& CImage::Canvas() {
    if (!FPicture->Graphic())
        FPicture->SetGraphic(std::make_unique<TBitmap>(Width(), Height(), pfDevice));
    auto* bitmap = dynamic_cast<TBitmap*>(FPicture->Graphic());
    if (!bitmap)
        throw EInvalidOperation("Can only modify an image if it contains a bitmap");
    return bitmap->Canvas();
}

TCanvas& CImage::CachedCanvas() {
    // Without a usable cache the caller gets the picture's canvas, with the creation and the
    // exception that Canvas can bring.
    if (FCacheCreated && FCached)
        return FCached->Canvas();
    return Canvas();
}

// Moves each edge outwards by its own amount. With Left 10 and Width 100, a left of 3 and a right
// of 5 give Left 7 and Width 108, so the right edge goes from 110 to 115. Sums are made in 64 bits
// and limited to the int range.
void CImage::Inflate(int up, int right, int down, int left) {
    SetBounds(SaturatedInt(int64_t(Left()) - left), SaturatedInt(int64_t(Top()) - up),
              SaturatedInt(int64_t(Width()) + left + right), SaturatedInt(int64_t(Height()) + up + down));
}

void CImage::InvalidateControl() {
    Repaint();
}

// ---- painting ----

void CImage::Paint() {
    // The qualified name is needed: the plain Canvas of this class would return the picture's
    // bitmap.
    TCanvas& canvas = TGraphicControl::Canvas();
    if (ComponentState().Contains(csDesigning)) {
        canvas.Pen().SetStyle(psDash);
        canvas.Pen().SetColor(clBlack);
        canvas.Brush().SetStyle(bsClear);
        canvas.Rectangle(0, 0, Width(), Height());
    }
    // While FDrawing is set, PictureChanged does not invalidate, so a change notice raised by
    // drawing cannot keep triggering new paints. The destructor restores the previous value even
    // when drawing throws.
    struct TDrawingFlag {
        bool& Flag;
        bool Was;
        explicit TDrawingFlag(bool& flag) : Flag(flag), Was(flag) { Flag = true; }
        ~TDrawingFlag() { Flag = Was; }
    } drawing(FDrawing);
    DrawWithOpacity(canvas, FOpacity);
}

// Frame 0, a disabled animation and an index past the last frame all yield the graphic itself;
// later frames are taken from the GIF one by one.
const TGraphic* CImage::ShownGraphic() const {
    const TGraphic* graphic = FPicture->Graphic();
    if (const auto* gif = dynamic_cast<const TGIFImage*>(graphic))
        if (FGifSettings->Enable() && FGifFrame > 0 && FGifFrame < gif->FrameCount())
            return &gif->Frame(FGifFrame);
    return graphic;
}

void CImage::DrawWithOpacity(TCanvas& canvas, uint8_t opacity) {
    const TGraphic* graphic = ShownGraphic();
    // Nothing to draw: also no placement of an empty picture over the whole control.
    if (!graphic || graphic->Empty())
        return;
    std::vector<TRect> rects;
    // A positive inflation grows the rectangle on all four sides and a negative one shrinks it:
    // 100 by 50 with -10 becomes 80 by 30, while -30 leaves no height and the rectangle is
    // dropped.
    for (const TRect& placed : DestRects()) {
        TRect r(ClampCoordinate(int64_t(placed.Left) - FInflationValue),
                ClampCoordinate(int64_t(placed.Top) - FInflationValue),
                ClampCoordinate(int64_t(placed.Right) + FInflationValue),
                ClampCoordinate(int64_t(placed.Bottom) + FInflationValue));
        // Shrunk past nothing: not drawn (rather than turned inside out).
        if (r.IsEmpty())
            continue;
        // Mirroring is expressed by swapped edges. It has to follow the emptiness test, because a
        // swapped rectangle would count as empty.
        if (FFlipX)
            std::swap(r.Left, r.Right);
        if (FFlipY)
            std::swap(r.Top, r.Bottom);
        rects.push_back(r);
    }
    // Smooth matters only on the GDI+ path; with GIF settings enabled the drawing call takes no
    // interpolation choice.
    const bool altInterpolation = !FSmoothPicure;
    for (const TRect& r : rects) {
        if (FGifSettings->Enable())
            DrawGraphicInRect(canvas, r, graphic, opacity);
        else
            CanvasDrawGraphicGdiPlus(canvas, r, graphic, opacity, altInterpolation);
    }
    if (FDrawCache && FCacheCreated && FCached) {
        // The cache mirrors this paint, so it starts clear instead of piling paints on each other.
        for (int y = 0; y < FCached->Height(); ++y)
            std::memset(FCached->ScanLine(y), 0, size_t(FCached->Width()) * 4);
        // The cache gets the same rectangles and opacity, but by the GDI+ path even when the
        // control was painted by the other one.
        for (const TRect& r : rects)
            CanvasDrawGraphicGdiPlus(FCached->Canvas(), r, graphic, opacity, altInterpolation);
    }
}

// ---- picture ----

void CImage::GraphicReplaced() {
    // A new graphic starts its animation from the first frame.
    FGifTimer.SetEnabled(false);
    FGifFrame = 0;
    // Forgetting the hooked graphic makes PictureChanged attach its handler again, even if the new
    // graphic happens to lie at the address of the old one.
    FHookedGraphic = nullptr;
    PictureChanged();
}

// Serves both a replaced graphic and a change within the current one. The size is adjusted first,
// because the rectangles and the coverage test below use the control's width and height.
void CImage::PictureChanged() {
    if (AutoSize() && FPicture->Width() > 0 && FPicture->Height() > 0)
        SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
    TControlStyle style = ControlStyle();
    if (TGraphic* graphic = FPicture->Graphic()) {
        // Changes of the graphic itself (drawing on the picture's bitmap) repaint the control too.
        // Hooked once: the handler may be running right now.
        if (graphic != FHookedGraphic) {
            graphic->OnChange = [this](TGraphic&) { PictureChanged(); };
            FHookedGraphic = graphic;
        }
        // Icons are skipped, so TransparentGraphic has no effect on them.
        if (!dynamic_cast<TIcon*>(graphic))
            graphic->SetTransparent(FTransparentGraphic);
        const std::vector<TRect> rects = DestRects();
        const TRect& first = rects.front();
        // An opaque control tells its parent that nothing behind it needs painting. A 150 by 100
        // control whose first rectangle spans only 25 to 125 leaves strips at the sides and must
        // not claim that.
        const bool covers =
            first.Left <= 0 && first.Top <= 0 && first.Right >= Width() && first.Bottom >= Height();
        if (!graphic->Transparent() && covers)
            style.Include(csOpaque);
        else
            style.Exclude(csOpaque);
    } else {
        style.Exclude(csOpaque);
    }
    SetControlStyle(style);
    if (!FDrawing)
        Invalidate();
    ApplyGifSettings();
}

// Null clears the picture; otherwise the content is assigned to the control's own picture object,
// which stays the same.
void CImage::SetPicture(const TPicture* value) {
    if (value)
        FPicture->Assign(*value);
    else
        FPicture->SetGraphic(nullptr);
}

void CImage::Progress(TProgressStage stage, uint8_t percentDone, bool redrawNow, const TRect& r,
                      const std::string& msg) {
    if (FIncrementalDisplay)
        Repaint();
    if (OnProgress)
        OnProgress(this, stage, percentDone, redrawNow, r, msg);
}

// ---- animation ----

void CImage::ApplyGifSettings() {
    if (auto* gif = dynamic_cast<TGIFImage*>(FPicture->Graphic())) {
        gif->SetAnimate(FGifSettings->Enable());
        gif->SetAnimationSpeed(FGifSettings->AnimationSpeed());
        gif->SetAnimateLoop(true);
    }
    // Also needed without a GIF, to stop a timer and reset a frame left from an earlier one.
    UpdateAnimation();
}

void CImage::UpdateAnimation() {
    const auto* gif = dynamic_cast<const TGIFImage*>(FPicture->Graphic());
    if (!gif || !gif->Animate()) {
        FGifTimer.SetEnabled(false);
        // An ended animation returns to the first frame and repaints only if another frame was
        // showing.
        if (FGifFrame != 0) {
            FGifFrame = 0;
            Invalidate();
        }
        return;
    }
    // One frame, or a speed of 0 or less: the current frame stays.
    if (gif->FrameCount() < 2 || gif->AnimationSpeed() <= 0) {
        FGifTimer.SetEnabled(false);
        return;
    }
    if (FGifFrame >= gif->FrameCount())
        FGifFrame = 0;
    // A running timer is left alone, so repeated change notices do not restart the delay of the
    // current frame.
    if (!FGifTimer.Enabled()) {
        FGifTimer.SetInterval(FrameInterval(*gif, FGifFrame));
        FGifTimer.SetEnabled(true);
    }
}

// Runs on each timer tick and checks the conditions again, since the picture or its settings may
// have changed since the timer was started. With three frames the index goes 0, 1, 2 and back to
// 0.
void CImage::NextGifFrame() {
    const auto* gif = dynamic_cast<const TGIFImage*>(FPicture->Graphic());
    if (!gif || !gif->Animate() || gif->FrameCount() < 2 || gif->AnimationSpeed() <= 0) {
        FGifTimer.SetEnabled(false);
        return;
    }
    int next = FGifFrame + 1;
    if (next >= gif->FrameCount()) {
        if (!gif->AnimateLoop()) {
            FGifTimer.SetEnabled(false);
            return;
        }
        next = 0;
    }
    FGifFrame = next;
    // Frames can have different delays, so the interval is set anew for the frame about to show.
    FGifTimer.SetInterval(FrameInterval(*gif, next));
    Invalidate();
}

// ---- property setters ----

void CImage::SetDrawMode(TDrawMode value) {
    FDrawMode = value;
    // Repainted as a whole: painting over the old placement would leave parts of it visible.
    Repaint();
}

void CImage::SetFlipX(bool value) {
    FFlipX = value;
    Invalidate();
}

void CImage::SetFlipY(bool value) {
    FFlipY = value;
    Invalidate();
}

void CImage::SetSmooth(bool value) {
    FSmoothPicure = value;
    Invalidate();
}

void CImage::SetOpacity(uint8_t value) {
    FOpacity = value;
    Repaint();
}

void CImage::SetInflationValue(int value) {
    FInflationValue = value;
    Repaint();
}

void CImage::SetTransparent(bool value) {
    if (value == FTransparent)
        return;
    FTransparent = value;
    PictureChanged();
}

void CImage::SetTransparentGraphic(bool value) {
    FTransparentGraphic = value;
    PictureChanged();
}

void CImage::SetGifSettings(CImageGif* value) {
    // The settings are copied, so the caller keeps its object. Null or the control's own settings
    // merely apply the current values again.
    if (value && value != FGifSettings.get())
        FGifSettings->Assign(value);
    ApplyGifSettings();
}

void CImage::SetDrawCache(bool value) {
    if (value == FDrawCache)
        return;
    FDrawCache = value;
    UpdateCache();
}

// ---- cache and size ----

void CImage::UpdateCache() {
    if (!FDrawCache) {
        FCached.reset();
        FCacheCreated = false;
        return;
    }
    if (!FCached) {
        FCached = std::make_unique<TBitmap>(0, 0, pf32bit);
        FCached->SetAlphaFormat(afPremultiplied);
    }
    try {
        FCached->SetSize(Width(), Height());
        FCacheCreated = true;
    } catch (const rtl::EOutOfResources&) {
        // A control larger than any bitmap can be goes without a cache until it is smaller again.
        FCached.reset();
        FCacheCreated = false;
    }
}

void CImage::Loaded() {
    TGraphicControl::Loaded();
    // Sizes set while reading did not reach the cache.
    if (FDrawCache)
        UpdateCache();
}

void CImage::Resize() {
    if (FDrawCache)
        UpdateCache();
    TGraphicControl::Resize();
}

bool CImage::CanAutoSize(int& newWidth, int& newHeight) {
    // At design time an empty picture leaves the current size, so the control does not collapse to
    // nothing.
    if (ComponentState().Contains(csDesigning) && (FPicture->Width() <= 0 || FPicture->Height() <= 0))
        return true;
    // Only a dimension that the alignment leaves free follows the picture: alLeft takes its width,
    // alTop its height, and alClient neither.
    if (Align() == alNone || Align() == alLeft || Align() == alRight)
        newWidth = FPicture->Width();
    if (Align() == alNone || Align() == alTop || Align() == alBottom)
        newHeight = FPicture->Height();
    return true;
}

void CImage::DoAutoSize() {
    // The current size goes in, so a dimension that CanAutoSize does not touch stays as it is.
    int width = Width(), height = Height();
    if (CanAutoSize(width, height))
        SetBounds(Left(), Top(), width, height);
}

} // namespace Tarn
