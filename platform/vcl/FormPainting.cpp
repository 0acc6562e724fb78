#include "platform/vcl/Forms.h"

#include "platform/rtl/MainLoop.h"
#include "platform/vcl/FormInternals.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/PixelMemory.h"

#include <cairo.h>
#include <glib.h>

#include <algorithm>

namespace vcl {

std::unique_ptr<TCanvas> MakeControlCanvas(TControl& control);

using detail::RunGuarded;
using detail::UnionRect;

namespace {

// A premultiplied ARGB pixel with all four channels scaled by alpha / 255 (rounded).
uint32_t ScalePremultiplied(uint32_t pixel, unsigned alpha) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= ((((pixel >> shift) & 0xFFu) * alpha + 127) / 255) << shift;
    return result;
}

void SetCairoColor(cairo_t* cr, TColor color) {
    const TColor rgb = ColorToRGB(color);
    cairo_set_source_rgb(cr, GetRValue(rgb) / 255.0, GetGValue(rgb) / 255.0, GetBValue(rgb) / 255.0);
}

TCustomForm* LockedForm = nullptr;

// An opaque form's picture: one its window shows without copying the pixels where the window has
// such pictures, else one whose memory goes back to the system when it is freed.
cairo_surface_t* NewOpaquePicture(backend::INativeWindow* window, int width, int height, bool present) {
    if (window)
        if (cairo_surface_t* picture = window->CreatePicture(width, height, present))
            return picture;
    return CreateReturnablePictureSurface(width, height, present);
}

} // namespace

void detail::ForgetLockedForm(const TCustomForm* form) {
    if (LockedForm == form)
        LockedForm = nullptr;
}

TCanvas& TCustomForm::Canvas() {
    if (!FCanvas)
        FCanvas = MakeControlCanvas(*this);
    return *FCanvas;
}

cairo_surface_t* TCustomForm::BackingSurface() {
    if (!FBacking && FWidth > 0 && FHeight > 0) {
        // An opaque form lets its picture go while idle (see RestartPictureRelease).
        FBacking = SeeThrough() ? CreatePictureSurface(FWidth, FHeight)
                                : NewOpaquePicture(FWindow.get(), FWidth, FHeight, true);
        FPictureStale = false;
        FDirty = Rect(0, 0, FWidth, FHeight);
        SchedulePaint();
        RestartPictureRelease();
    }
    return FBacking;
}

// A control that draws while the form holds no picture (a label that changes once a second) does
// not have the whole window painted again: the window still shows it. The picture is made without
// its pages, each part a control draws over is painted once from the form and its controls (what
// lies below a control that is not opaque), and the drawings are sent to the window at once
// (PresentPart). The window's own requests for its picture find it stale and have it painted
// whole; so do drawings all over the window, and a window that cannot take parts at once.
cairo_surface_t* TCustomForm::ControlDrawingSurface(const TRect& area) {
    // The window's picture is painted whole after the waiting controls drew (a paint meanwhile, asked
    // for by the window, draws them as usual).
    if (FDrawingAfterWait && !FPainting)
        return nullptr;
    if (FParent || FPainting || FPartsRefused || SeeThrough() || !FWindow || !FWindowShown || FDrawLock > 0 ||
        IsDestroying())
        return BackingSurface();
    if (!FBacking && FWidth > 0 && FHeight > 0) {
        FBacking = NewOpaquePicture(FWindow.get(), FWidth, FHeight, false);
        FPictureStale = true;
        FValidParts.clear();
    }
    if (!FBacking || !FPictureStale)
        return BackingSurface();
    const TRect part = IntersectRect(area, Rect(0, 0, FWidth, FHeight));
    const auto holds = [&](const TRect& valid) { return IntersectRect(valid, part) == part; };
    if (part.IsEmpty() || std::any_of(FValidParts.begin(), FValidParts.end(), holds))
        return FBacking;
    FPainting = true;
    FPaintClip = part;
    RunGuarded([this] {
        Paint();
        PaintControls(this, {0, 0});
    });
    FPainting = false;
    FPaintClip = TRect();
    AddValidPart(part);
    RestartPictureRelease();
    return FBacking;
}

void TCustomForm::AddValidPart(const TRect& part) {
    constexpr size_t MostParts = 16;
    FValidParts.push_back(part);
    if (FValidParts.size() <= MostParts)
        return;
    // Drawings all over the window: it is painted whole as usual.
    MakePictureWhole();
    SchedulePaint();
}

void TCustomForm::MakePictureWhole() {
    FPictureStale = false;
    FValidParts.clear();
    FDirty = Rect(0, 0, FWidth, FHeight);
}

// A window's picture is as large as the window (3.4 MB for the main window) and is needed only
// while something draws: the window system keeps what the window shows. One and a half seconds
// after the last drawing reached the window, an opaque form lets its picture go; the next paint,
// drawing or exposure makes it again from the controls, which keep pictures of their own. Forms
// with see-through pixels keep theirs: the window's shape and alpha are made from it. The timer
// starts again at every drawing, so a window that changes every second never wakes the loop for
// it, and the half second over the second keeps such a window's picture even when its drawing
// comes a little late (a picture made again is painted and sent to the window whole).

void TCustomForm::RestartPictureRelease(uint32_t afterMs) {
    rtl::TimerService& timers = rtl::CurrentTimerService();
    if (!FBacking || SeeThrough() || IsDestroying()) {
        if (FReleaseTimer)
            timers.Remove(FReleaseTimer);
        FReleaseTimer = 0;
        return;
    }
    if (!FReleaseTimer || !timers.Restart(FReleaseTimer, afterMs))
        FReleaseTimer = timers.Add(afterMs, [this] { ReleaseIdlePicture(); });
}

void TCustomForm::ReleaseIdlePicture() {
    const bool releasable = FBacking && !SeeThrough();
    // A window out of sight paints nothing until it comes into sight: then, a picture made again is
    // painted whole.
    if (releasable && (FPainting || FDrawLock > 0 || (!FDirty.IsEmpty() && !FOutOfSight)))
        return; // looks again after the next interval
    rtl::CurrentTimerService().Remove(FReleaseTimer);
    FReleaseTimer = 0;
    if (releasable) {
        cairo_surface_destroy(FBacking);
        FBacking = nullptr;
        FPictureStale = false;
        FValidParts.clear();
        FPartsRefused = false; // the next picture tries again
    }
}

void TCustomForm::InvalidateFormRect(const TRect& rect) {
    if (FParent) {
        Invalidate();
        return;
    }
    const TRect r = IntersectRect(rect, Rect(0, 0, FWidth, FHeight));
    if (r.IsEmpty())
        return;
    FDirty = UnionRect(FDirty, r);
    SchedulePaint();
}

void TCustomForm::SchedulePaint() {
    if (FPaintSource || !FWindow || !FWindowShown || FOutOfSight || IsDestroying())
        return;
    FPaintSource = g_idle_add_full(
        G_PRIORITY_HIGH_IDLE + 15,
        [](gpointer data) -> gboolean {
            auto* form = static_cast<TCustomForm*>(data);
            form->FPaintSource = 0;
            form->PaintPending();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

TRect TCustomForm::VisibleRectOf(const TControl* control) const {
    return control->VisibleFormRect();
}

void TCustomForm::Paint() {
    cairo_t* cr = cairo_create(FBacking);
    cairo_rectangle(cr, FPaintClip.Left, FPaintClip.Top, FPaintClip.Width(), FPaintClip.Height());
    cairo_clip(cr);
    if (FPerPixelAlpha) {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    } else {
        SetCairoColor(cr, FColor);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    }
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_mark_dirty(FBacking);
    if (OnPaint)
        OnPaint(this);
}

void TCustomForm::PaintWindow() {
    if (!FParent)
        return; // a top-level form paints its surface in Paint
    TCustomForm* root = GetParentForm();
    cairo_surface_t* surface = root ? root->BackingSurface() : nullptr;
    if (!surface)
        return;
    TRect clip = VisibleFormRect();
    if (root->Painting())
        clip = IntersectRect(clip, root->PaintClip());
    if (!clip.IsEmpty()) {
        cairo_t* cr = cairo_create(surface);
        cairo_rectangle(cr, clip.Left, clip.Top, clip.Width(), clip.Height());
        cairo_clip(cr);
        SetCairoColor(cr, FColor);
        cairo_paint_with_alpha(cr, FAlphaBlend ? FAlphaBlendValue / 255.0 : 1.0);
        cairo_destroy(cr);
        cairo_surface_mark_dirty(surface);
    }
    if (OnPaint)
        OnPaint(this);
}

void TCustomForm::PaintControls(TWinControl* parent, TPoint origin) {
    for (TControl* c : parent->ControlList()) {
        if (!c->Visible())
            continue;
        TRect r = c->VisibleFormRect();
        if (IntersectRect(r, FPaintClip).IsEmpty())
            continue;
        c->PaintControl();
        if (auto* w = dynamic_cast<TWinControl*>(c))
            PaintControls(w, {origin.X + c->Left(), origin.Y + c->Top()});
    }
}

void TCustomForm::WaitToDraw(TControl* control) {
    std::erase(FWaitingControls, control);
    FWaitingControls.push_back(control);
}

bool TCustomForm::WaitsToDraw(const TControl* control) const {
    return std::find(FWaitingControls.begin(), FWaitingControls.end(), control) != FWaitingControls.end();
}

// In the order of the controls' last requests, as they would have drawn: a control that draws
// the pictures of others into its own (a list's template rows) asked again after those drew.
void TCustomForm::DrawWaitingControls() {
    FDrawingWaits = false;
    FDrawingAfterWait = true;
    struct TAfterWait {
        bool& Flag;
        ~TAfterWait() { Flag = false; }
    } afterWait{FDrawingAfterWait};
    // One at a time from the front: a drawing may remove controls (ControlRemoved drops them).
    while (!FWaitingControls.empty()) {
        TControl* control = FWaitingControls.front();
        FWaitingControls.erase(FWaitingControls.begin());
        RunGuarded([control] { control->DrawAfterWait(); });
    }
}

void TCustomForm::LockDrawing() {
    ++FDrawLock;
}

void TCustomForm::UnlockDrawing() {
    if (FDrawLock == 0)
        return;
    // While the controls wait to draw (a first show) and while they draw, nothing is painted: the
    // whole window is painted and shown right after their drawing.
    if (--FDrawLock == 0 && FWindow && !FDrawingWaits && !FDrawingAfterWait) {
        // Show what was painted while frozen.
        PaintPending();
        FWindow->Flush(Rect(0, 0, FWidth, FHeight));
    }
}

bool LockWindowUpdate(TCustomForm* form) {
    if (form && LockedForm && LockedForm != form)
        return false; // one frozen window at a time
    if (!form) {
        if (LockedForm)
            LockedForm->UnlockDrawing();
        LockedForm = nullptr;
        return true;
    }
    if (LockedForm != form) {
        LockedForm = form;
        form->LockDrawing();
    }
    return true;
}

void TCustomForm::PaintPending() {
    if (FParent) {
        if (TCustomForm* root = GetParentForm())
            root->PaintPending();
        return;
    }
    // A picture made afresh (the first, or one let go while idle) is painted even while drawing is
    // locked: it has nothing else to show. A window out of sight is painted when it comes into
    // sight (HostSeenChanged).
    const bool fresh = !FBacking;
    if (FOutOfSight || FPainting || !BackingSurface() || FDirty.IsEmpty() || (FDrawLock > 0 && !fresh))
        return;
    FPainting = true;
    FPaintClip = FDirty;
    FDirty = TRect();
    RunGuarded([this] {
        Paint();
        PaintControls(this, {0, 0});
    });
    FPainting = false;
    if (FPictureStale)
        AddValidPart(FPaintClip);
    RestartPictureRelease();
    FlushRect(FPaintClip);
    FPaintClip = TRect();
}

void TCustomForm::ControlDrew(TControl* control) {
    if (FPainting)
        return;
    FlushRect(control == this ? Rect(0, 0, FWidth, FHeight) : control->VisibleFormRect());
}

void TCustomForm::FlushRect(const TRect& rect) {
    if (!FBacking || rect.IsEmpty())
        return;
    cairo_surface_flush(FBacking);
    if (FPictureStale && FWindow && FDrawLock == 0) {
        if (FWindow->PresentPart(FBacking, IntersectRect(rect, Rect(0, 0, FWidth, FHeight)))) {
            // Such a picture holds memory for the rows of its parts alone: while they are few, it
            // is kept as long as the drawings go on; one that took many (a list scrolled through)
            // is let go soon after its drawings stop, and made anew for the next.
            int rows = 0;
            for (const TRect& part : FValidParts)
                rows += part.Height();
            RestartPictureRelease(rows * 8 <= FHeight ? IdlePictureMs : BriefPictureMs);
            return;
        }
        // The window cannot take a part at once: the picture is painted whole and shown as usual.
        FPartsRefused = true;
        MakePictureWhole();
        SchedulePaint();
        RestartPictureRelease();
        return;
    }
    // Where parts are refused, every drawing keeps the picture a while (a picture made again is
    // painted and sent whole); elsewhere, painting does (PaintPending).
    if (FPartsRefused)
        RestartPictureRelease();
    if (SeeThrough()) {
        // Per-pixel alpha: the painted alpha times the form's opacity. Colour key: the key colour
        // becomes fully transparent (the window applies the opacity).
        if (!FPresented || cairo_image_surface_get_width(FPresented) != FWidth ||
            cairo_image_surface_get_height(FPresented) != FHeight) {
            if (FPresented)
                cairo_surface_destroy(FPresented);
            FPresented = CreatePictureSurface(FWidth, FHeight);
        }
        cairo_surface_flush(FPresented);
        const TColor key = ColorToRGB(FTransparentColorValue);
        const uint32_t keyPixel = 0xFF000000u | (uint32_t(GetRValue(key)) << 16) |
                                  (uint32_t(GetGValue(key)) << 8) | uint32_t(GetBValue(key));
        const bool keyed = !FPerPixelAlpha;
        const unsigned alpha = FPerPixelAlpha && FAlphaBlend ? FAlphaBlendValue : 255;
        const int srcStride = cairo_image_surface_get_stride(FBacking);
        const int dstStride = cairo_image_surface_get_stride(FPresented);
        const unsigned char* src = cairo_image_surface_get_data(FBacking);
        unsigned char* dst = cairo_image_surface_get_data(FPresented);
        const TRect r = IntersectRect(rect, Rect(0, 0, FWidth, FHeight));
        for (int y = r.Top; y < r.Bottom; ++y) {
            const auto* s = reinterpret_cast<const uint32_t*>(src + y * srcStride);
            auto* d = reinterpret_cast<uint32_t*>(dst + y * dstStride);
            for (int x = r.Left; x < r.Right; ++x) {
                if (keyed)
                    d[x] = s[x] == keyPixel ? 0u : s[x];
                else
                    d[x] = alpha == 255 ? s[x] : ScalePremultiplied(s[x], alpha);
            }
        }
        cairo_surface_mark_dirty(FPresented);
    }
    if (FWindow && FDrawLock == 0)
        FWindow->Flush(rect);
}

cairo_surface_t* TCustomForm::HostPresentSurface() {
    if (FBacking && FPictureStale)
        MakePictureWhole();
    PaintPending();
    if (!FBacking)
        return nullptr;
    if (SeeThrough()) {
        if (!FPresented)
            FlushRect(Rect(0, 0, FWidth, FHeight));
        return FPresented;
    }
    return FBacking;
}

cairo_surface_t* TCustomForm::HostPictureSurface() {
    if (!FPerPixelAlpha)
        return HostPresentSurface();
    PaintPending();
    return FBacking;
}

uint32_t TCustomForm::PresentedPixel(int x, int y) {
    cairo_surface_t* s = HostPresentSurface();
    if (!s || x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) ||
        y >= cairo_image_surface_get_height(s))
        return 0;
    cairo_surface_flush(s);
    const uint32_t argb = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                            y * cairo_image_surface_get_stride(s))[x];
    // ARGB (premultiplied) to $AABBGGRR.
    return (argb & 0xFF000000u) | ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
}

} // namespace vcl
