/*
 * Implements a timer component, a bevelled panel and a picture control, and lists their properties
 * with defaults in ClassInfo. The panel and image setters follow one pattern: return when nothing
 * changes, store the value, then call Invalidate, so painting reads the stored fields later. The
 * panel paints from the outside in, handing one shrinking rectangle from bevel to bevel to
 * caption. The image hangs callbacks on its picture and on the graphic inside it, and both lead to
 * a resize and a repaint. These callbacks capture this, so the destructors detach them.
 */
#include "platform/vcl/ExtCtrls.h"

#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Font.h"
#include "platform/vcl/graphics/Icon.h"

#include <algorithm>

namespace vcl {

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer() {
    Destroying();
    // The callback on FTimer captures this, so it is dropped before the members are destroyed.
    FTimer.SetOnTimer(nullptr);
}

const TClassInfo& TTimer::ClassInfo() const {
    // Built once, on the first call. The qualified base call bypasses virtual dispatch; an
    // unqualified ClassInfo() would come back here.
    static const TClassInfo info{"TTimer",
                                 &TComponent::ClassInfo(),
                                 {props::Boolean("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true),
                                  props::Integer("Interval", &TTimer::Interval, &TTimer::SetInterval, 1000)}};
    return info;
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
    FOnTimer = std::move(handler);
    // An empty handler is not wrapped: calling an empty std::function throws, and without a
    // callback the timer has nothing to run.
    if (FOnTimer)
        FTimer.SetOnTimer([this] {
            // Copy: the handler may free the timer's owner and with it this timer.
            TNotifyEvent handler = FOnTimer;
            // No member may be touched after this call, since this object can be gone by then.
            handler(this);
        });
    else
        FTimer.SetOnTimer(nullptr);
}

// TPanel

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) {
    FControlStyle.Include(csAcceptsControls);
    // Mirrors the initial FParentBackground = true; flag and field must agree from the start.
    FControlStyle.Include(csParentBackground);
    SetBounds(0, 0, 185, 41);
}

const TClassInfo& TPanel::ClassInfo() const {
    using C = TPanel;
    using namespace props;
    // The last argument of an entry is the default and equals the field's initialiser in the
    // class, so a change to one needs the same change to the other.
    static const TClassInfo info{
        "TPanel",
        &TCustomControl::ClassInfo(),
        {Enum("BevelInner", "TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"}, &C::BevelInner,
              &C::SetBevelInner, bvNone),
         Enum("BevelKind", "TBevelKind", {"bkNone", "bkTile", "bkSoft", "bkFlat"}, &C::BevelKind,
              &C::SetBevelKind, bkNone),
         Enum("BevelOuter", "TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"}, &C::BevelOuter,
              &C::SetBevelOuter, bvRaised),
         Integer("BevelWidth", &C::BevelWidth, &C::SetBevelWidth, 1),
         Boolean("FullRepaint", &C::FullRepaint, &C::SetFullRepaint, true),
         Boolean("ParentBackground", &C::ParentBackground, &C::SetParentBackground, true),
         Boolean("ShowCaption", &C::ShowCaption, &C::SetShowCaption, true)}};
    return info;
}

void TPanel::SetParentBackground(bool value) {
    if (value == FParentBackground)
        return;
    FParentBackground = value;
    // The style flag follows the field, so code that looks at either one gets the same answer.
    if (value)
        FControlStyle.Include(csParentBackground);
    else
        FControlStyle.Exclude(csParentBackground);
    Invalidate();
}

void TPanel::SetShowCaption(bool value) {
    if (value == FShowCaption)
        return;
    FShowCaption = value;
    Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut value) {
    if (value == FBevelOuter)
        return;
    FBevelOuter = value;
    Invalidate();
}

void TPanel::SetBevelInner(TBevelCut value) {
    if (value == FBevelInner)
        return;
    FBevelInner = value;
    Invalidate();
}

void TPanel::SetBevelWidth(int value) {
    // Clamped before the comparison, so setting 0 on a panel of width 1 counts as no change.
    value = std::max(value, 1);
    if (value == FBevelWidth)
        return;
    FBevelWidth = value;
    Invalidate();
}

void TPanel::PaintWindow() {
    // The form paints parents first, so leaving the area alone shows the parent's picture.
    if (!FParentBackground) {
        Canvas().Brush().SetColor(Color());
        Canvas().Brush().SetStyle(bsSolid);
        Canvas().FillRect(Rect(0, 0, Width(), Height()));
    }
    // Comes after the fill, which would otherwise cover the bevels and the caption.
    Paint();
}

// Draws one bevel and moves rect inward past it, so the caller can go on inside. A raised bevel of
// width 1 on a 185 x 41 panel leaves (1, 1, 184, 40).
void TPanel::DrawBevel(TRect& rect, TBevelCut cut) {
    if (cut == bvNone)
        return;
    TCanvas& canvas = Canvas();
    canvas.Brush().SetStyle(bsSolid);
    // A panel too small for its bevel stops early: with width 5, a 10 x 4 panel is used up after
    // two rounds.
    for (int i = 0; i < FBevelWidth && !rect.IsEmpty(); ++i) {
        // bvSpace draws no lines but still takes its width from rect.
        if (cut != bvSpace) {
            // The light comes from the top left, so a raised edge is bright there and a lowered
            // one is dark.
            const TColor topLeft = cut == bvRaised ? clBtnHighlight : clBtnShadow;
            const TColor bottomRight = cut == bvRaised ? clBtnShadow : clBtnHighlight;
            canvas.Brush().SetColor(topLeft);
            canvas.FillRect(Rect(rect.Left, rect.Top, rect.Right, rect.Top + 1));
            canvas.FillRect(Rect(rect.Left, rect.Top, rect.Left + 1, rect.Bottom));
            // Drawn second, so this colour wins the top-right and bottom-left corner pixels that
            // both pairs of lines share.
            canvas.Brush().SetColor(bottomRight);
            canvas.FillRect(Rect(rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom));
            canvas.FillRect(Rect(rect.Right - 1, rect.Top, rect.Right, rect.Bottom));
        }
        rect.Inflate(-1, -1);
    }
}

void TPanel::Paint() {
    TRect rect = Rect(0, 0, Width(), Height());
    // The outer bevel goes first because the inner one starts from the rectangle it leaves.
    DrawBevel(rect, FBevelOuter);
    DrawBevel(rect, FBevelInner);
    if (!FShowCaption || Caption().empty())
        return;
    TCanvas& canvas = Canvas();
    canvas.SetFont(Font());
    // A clear brush keeps the text from painting a box over the background.
    canvas.Brush().SetStyle(bsClear);
    canvas.TextRect(rect, Caption(), TTextFormat(tfCenter | tfVerticalCenter | tfSingleLine));
}

// TImage

TImage::TImage(TComponent* owner) : TGraphicControl(owner), FPicture(std::make_unique<TPicture>()) {
    FControlStyle.Include(csReplicatable);
    FPicture->OnChange = [this](TPicture&) { PictureChanged(); };
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage() {
    // FPicture is destroyed after this body, and a change reported during that must not reach a
    // half-destroyed image.
    FPicture->OnChange = nullptr;
    if (TGraphic* graphic = FPicture->Graphic())
        graphic->OnChange = nullptr;
}

const TClassInfo& TImage::ClassInfo() const {
    using C = TImage;
    using namespace props;
    // Picture is listed by name and type, without the accessors the other entries have.
    static const TClassInfo info{"TImage",
                                 &TGraphicControl::ClassInfo(),
                                 {Boolean("Center", &C::Center, &C::SetCenter, false),
                                  Listed("Picture", "TPicture"),
                                  Boolean("Proportional", &C::Proportional, &C::SetProportional, false),
                                  Boolean("Stretch", &C::Stretch, &C::SetStretch, false),
                                  Boolean("Transparent", &C::Transparent, &C::SetTransparent, false)}};
    return info;
}

void TImage::SetStretch(bool value) {
    if (value == FStretch)
        return;
    FStretch = value;
    Invalidate();
}

void TImage::SetProportional(bool value) {
    if (value == FProportional)
        return;
    FProportional = value;
    Invalidate();
}

void TImage::SetCenter(bool value) {
    if (value == FCenter)
        return;
    FCenter = value;
    Invalidate();
}

void TImage::SetTransparent(bool value) {
    if (value == FTransparent)
        return;
    FTransparent = value;
    ApplyTransparent();
    Invalidate();
}

// Runs when the property changes and when a new graphic arrives, so the setting outlives a change
// of picture.
void TImage::ApplyTransparent() {
    TGraphic* graphic = FPicture->Graphic();
    if (graphic && !dynamic_cast<TIcon*>(graphic))
        graphic->SetTransparent(FTransparent);
}

void TImage::PictureChanged() {
    // A new graphic: hear of its own changes (drawing on a bitmap) too.
    if (TGraphic* graphic = FPicture->Graphic())
        graphic->OnChange = [this](TGraphic&) { GraphicChanged(); };
    ApplyTransparent();
    // Also runs without a graphic, so a cleared picture disappears from the screen.
    GraphicChanged();
}

void TImage::GraphicChanged() {
    // Resizing first lets the repaint cover the new bounds.
    AdjustSize();
    Invalidate();
}

// Without Stretch, a picture that fits keeps its own size. A 200 x 100 picture with Proportional
// in a 100 x 100 area becomes 100 x 50, and Center then moves it down by 25.
TRect TImage::DestRect() const {
    const int cw = ClientWidth(), ch = ClientHeight();
    int w = FPicture->Width(), h = FPicture->Height();
    if (FStretch || (FProportional && (w > cw || h > ch))) {
        // The size test guards the divisions; a picture without a size takes the whole client area
        // instead.
        if (FProportional && w > 0 && h > 0) {
            // Fit the longer side first; when the other side then overflows, fit that one.
            const double aspect = double(w) / double(h);
            if (w > h) {
                w = cw;
                h = static_cast<int>(cw / aspect);
                // A 200 x 100 picture in a 100 x 30 area first gets 100 x 50, then 60 x 30.
                if (h > ch) {
                    h = ch;
                    w = static_cast<int>(ch * aspect);
                }
            } else {
                h = ch;
                w = static_cast<int>(ch * aspect);
                if (w > cw) {
                    w = cw;
                    h = static_cast<int>(cw / aspect);
                }
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    TRect r = Rect(0, 0, w, h);
    if (FCenter)
        r.Offset((cw - w) / 2, (ch - h) / 2);
    // With Center, a picture larger than the area gets a negative offset: 300 wide in 100 starts
    // at -100, so both sides are cut equally.
    return r;
}

void TImage::Paint() {
    const TGraphic* graphic = FPicture->Graphic();
    if (!graphic || graphic->Empty())
        return;
    Canvas().StretchDraw(DestRect(), *graphic);
}

void TImage::DoAutoSize() {
    const int w = FPicture->Width(), h = FPicture->Height();
    // An empty picture keeps the current size instead of shrinking the control to nothing.
    if (w <= 0 || h <= 0)
        return;
    const TAlign align = Align();
    // Alignment owns the other sides: with alTop the width stays and the height follows the
    // picture; with alClient both stay.
    const bool freeWidth = align == alNone || align == alLeft || align == alRight;
    const bool freeHeight = align == alNone || align == alTop || align == alBottom;
    SetBounds(Left(), Top(), freeWidth ? w : Width(), freeHeight ? h : Height());
}

} // namespace vcl
