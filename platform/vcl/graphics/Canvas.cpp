/*
 * Draws lines, shapes, pictures and glyphs on a cairo image surface, in coordinates shifted by
 * FOrigin and limited by FClip and FExclusions. On the general path BeginDraw makes a cairo
 * context with those limits applied, the operation draws, and EndDraw destroys the context and
 * flushes the surface. FillRect, PaintPixels and DrawGlyphLineDirect instead ask DirectArea
 * whether they may write the pixels through pixman, between BeginDirect and EndDirect. Both paths
 * call Changing before writing, then SurfaceWritten and Changed afterwards. BitBlt's inverting
 * copy touches the bytes itself and therefore makes these notifications on its own.
 */
#include "platform/vcl/graphics/Canvas.h"

#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/GlyphMasks.h"
#include "platform/vcl/graphics/Graphic.h"

#include <cairo.h>
#include <pixman.h>

#include <cmath>
#include <cstring>

namespace vcl {

namespace {

void SetColor(cairo_t* cr, TColor color) {
    color = ColorToRGB(color);
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
}

// A 32-bit image surface whose pixels pixman may read or write straight: premultiplied, or, when
// asked, also opaque (its alpha bytes ignored), as a source.
bool PlainPixels(cairo_surface_t* surface, bool opaqueToo = false) {
    // The type is checked first because only image surfaces have pixels in memory to hand out.
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        !cairo_image_surface_get_data(surface))
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    return format == CAIRO_FORMAT_ARGB32 || (opaqueToo && format == CAIRO_FORMAT_RGB24);
}

// cairo tells user data apart by the address of its key, so storing and fetching must both use
// this one object; its content plays no part.
const cairo_user_data_key_t PixmanImageKey{};

// The pixman image over a surface's pixels. An image surface keeps its pixels for its life, so
// the image is made once and kept with the surface; nullptr when it cannot be kept.
pixman_image_t* PixmanImage(cairo_surface_t* surface) {
    if (auto* kept = static_cast<pixman_image_t*>(cairo_surface_get_user_data(surface, &PixmanImageKey)))
        return kept;
    // The x8 format makes pixman treat the pixels as fully opaque, whatever their fourth byte
    // holds.
    const bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
    pixman_image_t* image = pixman_image_create_bits(
        opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, cairo_image_surface_get_width(surface),
        cairo_image_surface_get_height(surface),
        reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface)),
        cairo_image_surface_get_stride(surface));
    if (!image)
        return nullptr;
    // cairo calls this when the surface goes away, which drops the only reference to the image. It
    // captures nothing, so it converts to the plain function pointer that cairo takes.
    const auto release = [](void* kept) { pixman_image_unref(static_cast<pixman_image_t*>(kept)); };
    // Without a place on the surface the image would have no owner, so it is freed here and the
    // callers give up their direct path.
    if (cairo_surface_set_user_data(surface, &PixmanImageKey, image, release) != CAIRO_STATUS_SUCCESS) {
        pixman_image_unref(image);
        return nullptr;
    }
    return image;
}

// The path of an ellipse inside the box (x0, y0) - (x1, y1).
void EllipsePath(cairo_t* cr, double x0, double y0, double x1, double y1) {
    const double rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
    if (rx <= 0 || ry <= 0)
        return;
    // The shape is a unit circle under a scaled matrix. The matrix is restored before the caller
    // strokes, so the pen width is not stretched along with it; the finished path keeps its place.
    // A box from (0, 0) to (10, 6) gives radii 5 and 3 around (5, 3).
    cairo_save(cr);
    cairo_translate(cr, x0 + rx, y0 + ry);
    cairo_scale(cr, rx, ry);
    // Starts afresh, as cairo_arc would otherwise draw a line from an earlier current point to the
    // start of the arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// A rectangle with elliptic corners of w x h inside the box (x0, y0) - (x1, y1).
void RoundRectPath(cairo_t* cr, double x0, double y0, double x1, double y1, double w, double h) {
    // A radius is at most half the box, so opposite corners can meet but not overlap: w = 30 in a
    // box 20 wide gives 10. Negative sizes count as zero and lead to square corners.
    const double rx = std::min(std::max(w, 0.0) / 2, (x1 - x0) / 2);
    const double ry = std::min(std::max(h, 0.0) / 2, (y1 - y0) / 2);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        return;
    }
    auto corner = [&](double cx, double cy, double from) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
        cairo_restore(cr);
    };
    cairo_new_sub_path(cr);
    // The corners go clockwise from the top right. The straight sides need no calls of their own,
    // because cairo_arc joins the current point to the start of the next arc, and closing the path
    // adds the last side.
    corner(x1 - rx, y0 + ry, -M_PI / 2);
    corner(x1 - rx, y1 - ry, 0);
    corner(x0 + rx, y1 - ry, M_PI / 2);
    corner(x0 + rx, y0 + ry, M_PI);
    cairo_close_path(cr);
}

} // namespace

// ---- pen and brush ----

void TPen::Changed() {
    if (OnChange)
        OnChange(*this);
}
void TPen::SetColor(TColor value) {
    // An unchanged value raises no notification; the other pen setters follow the same rule.
    if (value != FColor)
        FColor = value, Changed();
}
void TPen::SetWidth(int value) {
    // Clamped before the comparison, so setting 0 on a pen of width 1 is no change.
    value = std::max(1, value);
    if (value != FWidth)
        FWidth = value, Changed();
}
void TPen::SetStyle(TPenStyle value) {
    if (value != FStyle)
        FStyle = value, Changed();
}
void TPen::Assign(const TPen& source) {
    FColor = source.FColor;
    FWidth = source.FWidth;
    FStyle = source.FStyle;
    // Copies the look but not the source's OnChange handler, and notifies once even when nothing
    // differs.
    Changed();
}

void TBrush::Changed() {
    if (OnChange)
        OnChange(*this);
}
void TBrush::SetColor(TColor value) {
    // The style is part of the test because setting the same colour on a clear brush still has to
    // make it solid.
    if (value == FColor && FStyle == bsSolid)
        return;
    FColor = value;
    FStyle = bsSolid; // a colour makes a clear brush solid again, as the platform does
    Changed();
}
void TBrush::SetStyle(TBrushStyle value) {
    if (value != FStyle)
        FStyle = value, Changed();
}
void TBrush::Assign(const TBrush& source) {
    FColor = source.FColor;
    FStyle = source.FStyle;
    Changed();
}

// ---- canvas ----

TCanvas::TCanvas() = default;
TCanvas::TCanvas(cairo_surface_t* target) : FTarget(target) {}
TCanvas::~TCanvas() = default;

void TCanvas::Changing() {
    if (OnChanging)
        OnChanging(*this);
}

void TCanvas::Changed() {
    if (OnChange)
        OnChange(*this);
}

TRect TCanvas::ClipRect() {
    cairo_surface_t* surface = Surface();
    return surface ? ClipRectOn(surface) : TRect();
}

TRect TCanvas::ClipRectOn(cairo_surface_t* surface) const {
    TRect bounds(0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    // Turns surface pixels into canvas coordinates: with an origin of 10, a surface 100 wide spans
    // -10 to 90. FClip is already in canvas coordinates, so the two can be intersected.
    bounds.Offset(-FOrigin.X, -FOrigin.Y);
    return FHasClip ? IntersectRect(bounds, FClip) : bounds;
}

void TCanvas::SetClipRect(const TRect& rect) {
    // A default TRect removes the clip. Another empty rectangle stays in force as a clip that lets
    // nothing through.
    FHasClip = rect != TRect();
    FClip = rect;
}

// Returns nullptr when there is no surface, and then EndDraw must not be called. Otherwise the
// context belongs to the caller until it is passed to EndDraw.
cairo_t* TCanvas::BeginDraw() {
    return BeginDrawOn(Surface());
}

cairo_t* TCanvas::BeginDrawOn(cairo_surface_t* surface) {
    if (!surface)
        return nullptr;
    Changing();
    cairo_t* cr = cairo_create(surface);
    // The origin is applied first, so the clip, the exclusions and the shapes drawn later all use
    // canvas coordinates.
    cairo_translate(cr, FOrigin.X, FOrigin.Y);
    // Without antialiasing a pixel is either painted or left alone, which keeps shape edges free
    // of blended colours.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    if (FHasClip) {
        cairo_rectangle(cr, FClip.Left, FClip.Top, FClip.Width(), FClip.Height());
        cairo_clip(cr);
    }
    if (!FExclusions.empty()) {
        // The clip area less the excluded rectangles, as a region of disjoint rectangles.
        const TRect area = ClipRectOn(surface);
        const cairo_rectangle_int_t whole{area.Left, area.Top, area.Width(), area.Height()};
        cairo_region_t* region = cairo_region_create_rectangle(&whole);
        for (const TRect& r : FExclusions) {
            const cairo_rectangle_int_t cut{r.Left, r.Top, r.Width(), r.Height()};
            cairo_region_subtract_rectangle(region, &cut);
        }
        // The parts are collected in one path and clipped once. Clipping to them one after another
        // would intersect disjoint rectangles and leave nothing. If the exclusions cover the whole
        // area, the path is empty and nothing can be painted.
        for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
            cairo_rectangle_int_t part;
            cairo_region_get_rectangle(region, i, &part);
            cairo_rectangle(cr, part.x, part.y, part.width, part.height);
        }
        cairo_region_destroy(region);
        cairo_clip(cr);
    }
    return cr;
}

void TCanvas::EndDraw(cairo_t* cr) {
    // Fetched before the context is destroyed, since it is reached through the context. The
    // surface must be held elsewhere too, as it is still used afterwards.
    cairo_surface_t* surface = cairo_get_target(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    SurfaceWritten();
    Changed();
}

// Decides whether pixels may be written without cairo. On success area holds the visible part of
// rect in surface pixels, and it may be empty, which means there is nothing to draw. False sends
// the caller to another path.
bool TCanvas::DirectArea(cairo_surface_t* surface, const TRect& rect, TRect& area) const {
    if (!PlainPixels(surface))
        return false;
    area = IntersectRect(rect, ClipRectOn(surface));
    // A direct write covers one plain rectangle and cannot leave holes, so an exclusion that
    // touches the area rules it out. The test comes before the offset because exclusions are in
    // canvas coordinates.
    for (const TRect& excluded : FExclusions)
        if (!IntersectRect(excluded, area).IsEmpty())
            return false;
    area.Offset(FOrigin.X, FOrigin.Y);
    return true;
}

void TCanvas::BeginDirect(cairo_surface_t* surface) {
    Changing();
    // Drawing that cairo still holds back must reach the memory before other code writes there.
    cairo_surface_flush(surface);
}

void TCanvas::EndDirect(cairo_surface_t* surface, const TRect& area) {
    // Tells cairo that the pixels changed behind its back, so it drops what it may have cached of
    // them. The area is in surface pixels, as DirectArea returned it.
    cairo_surface_mark_dirty_rectangle(surface, area.Left, area.Top, area.Width(), area.Height());
    SurfaceWritten();
    Changed();
}

// Strokes and uses up the path that the caller has built. Callers sort out psClear beforehand, as
// it would be drawn here like a solid line.
void TCanvas::StrokeOutline(cairo_t* cr) {
    SetColor(cr, FPen.Color());
    cairo_set_line_width(cr, FPen.Width());
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    // Square caps extend a line by half its width at both ends. On dashes they would eat the gaps:
    // at width 3 each side adds 1.5 and a dot gap of 3 would close.
    cairo_set_line_cap(cr, FPen.Style() == psSolid || FPen.Style() == psInsideFrame ? CAIRO_LINE_CAP_SQUARE
                                                                                    : CAIRO_LINE_CAP_BUTT);
    static const double dash[] = {18, 6}, dot[] = {3, 3}, dashDot[] = {9, 6, 3, 6},
                        dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (FPen.Style()) {
    case psDash:
        cairo_set_dash(cr, dash, 2, 0);
        break;
    case psDot:
        cairo_set_dash(cr, dot, 2, 0);
        break;
    case psDashDot:
        cairo_set_dash(cr, dashDot, 4, 0);
        break;
    case psDashDotDot:
        cairo_set_dash(cr, dashDotDot, 6, 0);
        break;
    default:
        break;
    }
    cairo_stroke(cr);
}

// Bresenham from 'from' to 'to' (the end pixel only with lastPixel), drawn as pixel runs in the pen colour.
void TCanvas::DrawPixelLine(cairo_t* cr, TPoint from, TPoint to, bool lastPixel) {
    int x = from.X, y = from.Y;
    const int dx = std::abs(to.X - x), dy = -std::abs(to.Y - y);
    const int sx = x < to.X ? 1 : -1, sy = y < to.Y ? 1 : -1;
    // The error term weighs the two directions. From (0, 0) to (5, 2) it starts at 5 - 2 = 3, and
    // without the last pixel the line becomes three runs: x 0 to 1 in row 0, 2 to 3 in row 1, and
    // 4 in row 2.
    int err = dx + dy;
    int runStart = x, runEnd = x, runY = y;
    bool haveRun = false;
    while (true) {
        const bool atEnd = x == to.X && y == to.Y;
        if (atEnd && !lastPixel)
            break;
        // A step to the neighbouring column in the same row lengthens the run; a change of row
        // closes it. A steep line therefore ends up as runs one pixel wide.
        if (haveRun && y == runY && std::abs(x - runEnd) == 1) {
            runEnd = x;
        } else {
            if (haveRun)
                cairo_rectangle(cr, std::min(runStart, runEnd), runY, std::abs(runEnd - runStart) + 1, 1);
            runStart = runEnd = x, runY = y, haveRun = true;
        }
        if (atEnd)
            break;
        // Taken once, because both tests must see the error as it was before either step changes
        // it.
        const int e2 = 2 * err;
        if (e2 >= dy)
            err += dy, x += sx;
        if (e2 <= dx)
            err += dx, y += sy;
    }
    // The last run is still open when the loop ends. If the start equals the end and lastPixel is
    // false, there is no run and nothing is drawn.
    if (haveRun)
        cairo_rectangle(cr, std::min(runStart, runEnd), runY, std::abs(runEnd - runStart) + 1, 1);
    SetColor(cr, FPen.Color());
    cairo_fill(cr);
}

void TCanvas::LineTo(int x, int y) {
    const TPoint from = FPenPos;
    // The position moves even if nothing gets drawn, so the next line still starts from here with
    // a clear pen or without a surface.
    FPenPos = {x, y};
    if (FPen.Style() == psClear)
        return;
    cairo_t* cr = BeginDraw();
    if (!cr)
        return;
    if (FPen.Width() == 1 && (FPen.Style() == psSolid || FPen.Style() == psInsideFrame)) {
        // The end pixel is left to the next LineTo, which starts on it.
        DrawPixelLine(cr, from, {x, y}, false);
    } else {
        // Half a pixel puts the line through pixel centres rather than along their edges.
        cairo_move_to(cr, from.X + 0.5, from.Y + 0.5);
        cairo_line_to(cr, x + 0.5, y + 0.5);
        StrokeOutline(cr);
    }
    EndDraw(cr);
}

void TCanvas::FillRect(const TRect& rect) {
    if (FBrush.Style() == bsClear || rect.IsEmpty())
        return;
    cairo_surface_t* surface = Surface();
    if (TRect area; DirectArea(surface, rect, area)) {
        // The opaque colour replaces the pixels, as cairo's fill of whole pixels would.
        if (area.IsEmpty())
            return;
        const TColor color = ColorToRGB(FBrush.Color());
        const uint32_t pixel = 0xFF000000u | (uint32_t(GetRValue(color)) << 16) |
                               (uint32_t(GetGValue(color)) << 8) | GetBValue(color);
        BeginDirect(surface);
        // pixman counts the stride in 32-bit words, hence the division by 4.
        pixman_fill(reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface)),
                    cairo_image_surface_get_stride(surface) / 4, 32, area.Left, area.Top, area.Width(),
                    area.Height(), pixel);
        EndDirect(surface, area);
        return;
    }
    // A missing surface also arrives here, as DirectArea refuses it, and BeginDrawOn then returns
    // nullptr.
    cairo_t* cr = BeginDrawOn(surface);
    if (!cr)
        return;
    SetColor(cr, FBrush.Color());
    cairo_rectangle(cr, rect.Left, rect.Top, rect.Width(), rect.Height());
    cairo_fill(cr);
    EndDraw(cr);
}

void TCanvas::FrameRect(const TRect& r) {
    if (r.IsEmpty())
        return;
    cairo_t* cr = BeginDraw();
    if (!cr)
        return;
    SetColor(cr, FBrush.Color());
    cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
    // The inner rectangle overlaps the outer one, and the even-odd rule leaves the twice-covered
    // part empty: a 10 x 6 frame has an 8 x 4 hole. With a side of 2 pixels or less there is no
    // inside, so the whole rectangle is filled.
    if (r.Width() > 2 && r.Height() > 2)
        cairo_rectangle(cr, r.Left + 1, r.Bottom - 1, r.Width() - 2, -(r.Height() - 2));
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    EndDraw(cr);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    cairo_t* cr = BeginDraw();
    if (!cr)
        return;
    // The fill covers the full box and comes first, so the outline is drawn over its border
    // pixels. Right and bottom are exclusive.
    if (FBrush.Style() == bsSolid && right > left && bottom > top) {
        SetColor(cr, FBrush.Color());
        cairo_rectangle(cr, left, top, right - left, bottom - top);
        cairo_fill(cr);
    }
    if (FPen.Style() != psClear && right > left && bottom > top) {
        const int w = FPen.Width();
        if (w == 1 && FPen.Style() != psDash && FPen.Style() != psDot && FPen.Style() != psDashDot &&
            FPen.Style() != psDashDotDot) {
            SetColor(cr, FPen.Color());
            // Four filled strips give exact one-pixel edges. They overlap at the corners, which
            // stay filled because all four run in the same direction under cairo's default winding
            // rule.
            cairo_rectangle(cr, left, top, right - left, 1);
            cairo_rectangle(cr, left, bottom - 1, right - left, 1);
            cairo_rectangle(cr, left, top, 1, bottom - top);
            cairo_rectangle(cr, right - 1, top, 1, bottom - top);
            cairo_fill(cr);
        } else {
            // For psInsideFrame the line's outer edge falls on the box: width 4 is inset by 2.
            // Other styles run through the centre of the border pixels, so a wide pen reaches
            // outside the box.
            const double inset = FPen.Style() == psInsideFrame ? w / 2.0 : 0.5;
            cairo_rectangle(cr, left + inset, top + inset, right - left - 2 * inset,
                            bottom - top - 2 * inset);
            StrokeOutline(cr);
        }
    }
    EndDraw(cr);
}

// A closed curved shape in the box: filled with the brush over the box, outlined with the pen
// half a pixel inside it (or half the pen width for psInsideFrame). shrink narrows the outline's
// corner ellipses by one pixel, as the outline runs one pixel inside.
void TCanvas::CurvedShape(int left, int top, int right, int bottom,
                          const std::function<void(cairo_t*, double, double, double, double, double)>& path) {
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    cairo_t* cr = BeginDraw();
    if (!cr)
        return;
    if (FBrush.Style() == bsSolid) {
        // The callback builds the path for the fill and again for the outline. cairo_fill uses up
        // the first path, so the outline starts clean.
        path(cr, left, top, right, bottom, 0);
        SetColor(cr, FBrush.Color());
        cairo_fill(cr);
    }
    if (FPen.Style() != psClear) {
        const double inset = FPen.Style() == psInsideFrame ? FPen.Width() / 2.0 : 0.5;
        path(cr, left + inset, top + inset, right - inset, bottom - inset, 1);
        StrokeOutline(cr);
    }
    EndDraw(cr);
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int cx, int cy) {
    CurvedShape(left, top, right, bottom,
                [cx, cy](cairo_t* cr, double l, double t, double r, double b, double shrink) {
                    // Shrinking the corner size keeps fill and outline concentric at the usual
                    // inset: cx = 8 gives a fill radius of 4 and an outline radius of 3.5, half a
                    // pixel further in.
                    RoundRectPath(cr, l, t, r, b, cx - shrink, cy - shrink);
                });
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
    CurvedShape(left, top, right, bottom, [](cairo_t* cr, double l, double t, double r, double b, double) {
        EllipsePath(cr, l, t, r, b);
    });
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    if (points.size() < 2 || FPen.Style() == psClear)
        return;
    cairo_t* cr = BeginDraw();
    if (!cr)
        return;
    if (FPen.Width() == 1 && (FPen.Style() == psSolid || FPen.Style() == psInsideFrame)) {
        // Each segment leaves its end pixel to the following one, so joints are painted once and
        // the very last point stays unpainted, as with LineTo.
        for (size_t i = 1; i < points.size(); ++i)
            DrawPixelLine(cr, points[i - 1], points[i], false);
    } else {
        cairo_move_to(cr, points[0].X + 0.5, points[0].Y + 0.5);
        for (size_t i = 1; i < points.size(); ++i)
            cairo_line_to(cr, points[i].X + 0.5, points[i].Y + 0.5);
        StrokeOutline(cr);
    }
    EndDraw(cr);
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    // Two points are enough for an outline, while the fill below asks for three.
    if (points.size() < 2)
        return;
    cairo_t* cr = BeginDraw();
    if (!cr)
        return;
    if (FBrush.Style() == bsSolid && points.size() >= 3) {
        cairo_move_to(cr, points[0].X + 0.5, points[0].Y + 0.5);
        for (size_t i = 1; i < points.size(); ++i)
            cairo_line_to(cr, points[i].X + 0.5, points[i].Y + 0.5);
        cairo_close_path(cr);
        // Where the polygon crosses itself, areas enclosed twice stay empty, such as the middle of
        // a five-pointed star.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        SetColor(cr, FBrush.Color());
        cairo_fill(cr);
    }
    if (FPen.Style() != psClear) {
        if (FPen.Width() == 1 && (FPen.Style() == psSolid || FPen.Style() == psInsideFrame)) {
            // The modulo leads the last edge back to point 0. Each edge omits its end pixel, but
            // that is the start of the next edge, so the closed outline has no gap.
            for (size_t i = 0; i < points.size(); ++i)
                DrawPixelLine(cr, points[i], points[(i + 1) % points.size()], false);
        } else {
            cairo_move_to(cr, points[0].X + 0.5, points[0].Y + 0.5);
            for (size_t i = 1; i < points.size(); ++i)
                cairo_line_to(cr, points[i].X + 0.5, points[i].Y + 0.5);
            cairo_close_path(cr);
            StrokeOutline(cr);
        }
    }
    EndDraw(cr);
}

TColor TCanvas::Pixel(int x, int y) {
    cairo_surface_t* surface = Surface();
    if (!surface)
        return clNone;
    // From here on x and y are surface pixels, checked against the surface only; the clip does not
    // affect reading.
    x += FOrigin.X, y += FOrigin.Y;
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
        y >= cairo_image_surface_get_height(surface))
        return clNone;
    cairo_surface_flush(surface);
    const uint8_t* p = cairo_image_surface_get_data(surface) +
                       size_t(y) * cairo_image_surface_get_stride(surface) + size_t(x) * 4;
    return RGB(p[2], p[1], p[0]);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    cairo_t* cr = BeginDraw();
    if (!cr)
        return;
    SetColor(cr, color);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, x, y, 1, 1);
    cairo_fill(cr);
    EndDraw(cr);
}

// ---- pictures ----

void TCanvas::PaintSurface(cairo_surface_t* source, const TRect& sourceRect, const TRect& dest,
                           double opacity, bool replace) {
    // Zero sizes would break the scale division below. Negative ones pass, as they mirror the
    // picture.
    if (!source || sourceRect.Width() == 0 || sourceRect.Height() == 0 || dest.Width() == 0 ||
        dest.Height() == 0 || opacity <= 0)
        return;
    cairo_surface_t* target = Surface();
    if (PaintPixels(source, target, sourceRect, dest, opacity, replace))
        return;
    cairo_t* cr = BeginDrawOn(target);
    if (!cr)
        return;
    // A mirrored destination has its right edge before its left, so the edges are sorted to give
    // the clip a proper rectangle.
    const TRect clip(std::min(dest.Left, dest.Right), std::min(dest.Top, dest.Bottom),
                     std::max(dest.Left, dest.Right), std::max(dest.Top, dest.Bottom));
    cairo_rectangle(cr, clip.Left, clip.Top, clip.Width(), clip.Height());
    cairo_clip(cr);
    const double sx = double(dest.Width()) / sourceRect.Width();
    const double sy = double(dest.Height()) / sourceRect.Height();
    // The order matters: the move to the destination corner comes before the scale, and the source
    // offset is then in source pixels. The pixel at sourceRect's corner thus lands on dest's
    // corner. Drawing a width of 10 into -20 gives a scale of -2, growing to the left.
    cairo_translate(cr, dest.Left, dest.Top);
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, source, -sourceRect.Left, -sourceRect.Top);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    // A size-preserving copy, mirrored or not, takes pixels exactly. Real scaling is filtered, and
    // the padding keeps the filter from mixing in transparency beyond the source's edge.
    const bool unscaled = std::abs(sx) == 1.0 && std::abs(sy) == 1.0;
    cairo_pattern_set_filter(pattern, unscaled ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    if (replace)
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (opacity >= 1.0)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, opacity);
    EndDraw(cr);
}

bool TCanvas::PaintPixels(cairo_surface_t* source, cairo_surface_t* target, const TRect& sourceRect,
                          const TRect& dest, double opacity, bool replace) {
    // Whole pixels, unscaled, to another surface: pixman alone composes them as cairo would, the
    // source's edge pixels padding what lies beyond it.
    TRect area;
    // What is refused here goes on to cairo in PaintSurface: fading, scaling, mirroring, painting
    // a surface onto itself, and targets that DirectArea rejects.
    if (opacity < 1.0 || source == target || !PlainPixels(source, true) ||
        sourceRect.Width() != dest.Width() || sourceRect.Height() != dest.Height() || dest.Width() < 0 ||
        dest.Height() < 0 || !DirectArea(target, dest, area))
        return false;
    // True, because with no visible pixel the work is already done and cairo need not try.
    if (area.IsEmpty())
        return true;
    pixman_image_t* from = PixmanImage(source);
    pixman_image_t* to = PixmanImage(target);
    // Checked before BeginDirect, so that a fallback to cairo does not send the Changing
    // notification twice.
    if (!from || !to)
        return false;
    cairo_surface_flush(source);
    BeginDirect(target);
    pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
    // The source's pixel that lands on the area's corner.
    const int fromX = sourceRect.Left + area.Left - FOrigin.X - dest.Left,
              fromY = sourceRect.Top + area.Top - FOrigin.Y - dest.Top;
    pixman_image_composite32(replace ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, from, nullptr, to, fromX, fromY, 0, 0,
                             area.Left, area.Top, area.Width(), area.Height());
    EndDirect(target, area);
    return true;
}

bool TCanvas::DrawGlyphLineDirect(cairo_surface_t* surface, const TGlyphLine& line, int left, int top,
                                  const TRect* clip) {
    TRect area;
    // False means that nothing was drawn and no notification sent, so the caller can still choose
    // another way. A solid brush is refused, as this path puts down only the glyphs and no
    // background.
    if (!surface || FBrush.Style() == bsSolid ||
        !DirectArea(surface, clip ? *clip : ClipRectOn(surface), area))
        return false;
    // Kept between calls to reuse its memory, with a separate one for each thread.
    thread_local std::vector<TPlacedMask> placed;
    if (!PlaceGlyphMasks(line, placed))
        return false;
    if (area.IsEmpty() || placed.empty())
        return true;
    pixman_image_t* image = PixmanImage(surface);
    if (!image)
        return false;
    const TColor color = ColorToRGB(FFont.Color());
    const uint32_t rgb =
        (uint32_t(GetRValue(color)) << 16) | (uint32_t(GetGValue(color)) << 8) | GetBValue(color);
    BeginDirect(surface);
    // The image and the area are in surface pixels, so the text position has to be shifted by the
    // origin as well.
    CompositeGlyphMasks(image, placed, left + FOrigin.X, top + FOrigin.Y, rgb, area);
    EndDirect(surface, area);
    return true;
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
    if (!graphic.Empty())
        graphic.Draw(*this, Bounds(x, y, graphic.Width(), graphic.Height()));
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic, uint8_t opacity) {
    // At its natural size this is a stretch by 1, which leaves the tests for empty graphics and
    // zero opacity to StretchDraw.
    StretchDraw(Bounds(x, y, graphic.Width(), graphic.Height()), graphic, opacity);
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) {
    if (!graphic.Empty())
        graphic.Draw(*this, rect);
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic, uint8_t opacity) {
    if (graphic.Empty() || opacity == 0)
        return;
    if (opacity == 255) {
        graphic.Draw(*this, rect);
        return;
    }
    // The graphic's own Draw takes no opacity, so partial opacity goes through a surface, which
    // this method owns and destroys. Opacity 51 becomes 0.2.
    cairo_surface_t* surface = graphic.CreateSurface();
    PaintSurface(surface, TRect(0, 0, graphic.Width(), graphic.Height()), rect, opacity / 255.0);
    if (surface)
        cairo_surface_destroy(surface);
}

namespace {
// A copy of a canvas surface, for a canvas that copies onto itself.
cairo_surface_t* Snapshot(cairo_surface_t* surface, bool opaque) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    cairo_surface_t* copy =
        cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
    uint8_t* dst = cairo_image_surface_get_data(copy);
    const int dstStride = cairo_image_surface_get_stride(copy);
    const uint8_t* src = cairo_image_surface_get_data(surface);
    // Copied row by row because the two surfaces may have different strides. The opaque variant
    // carries the same four bytes per pixel; only its format makes cairo ignore alpha.
    for (int y = 0; y < h; ++y)
        std::memcpy(dst + size_t(y) * dstStride, src + size_t(y) * stride, size_t(w) * 4);
    cairo_surface_mark_dirty(copy);
    return copy;
}

// What a copy from one canvas surface to another reads, as premultiplied or opaque: the surface
// itself, a view of its pixels that ignores alpha, or a snapshot when both are the same surface.
// The result is released with cairo_surface_destroy.
cairo_surface_t* CopySource(cairo_surface_t* source, cairo_surface_t* target, bool opaque) {
    // Reading and writing the same pixels would pick up ones already overwritten when the
    // rectangles overlap.
    if (source == target)
        return Snapshot(source, opaque);
    cairo_surface_flush(source);
    if (!opaque || cairo_image_surface_get_format(source) == CAIRO_FORMAT_RGB24)
        return cairo_surface_reference(source);
    // The view borrows the pixels and does not own them, so the source surface must outlive it.
    return cairo_image_surface_create_for_data(
        cairo_image_surface_get_data(source), CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(source),
        cairo_image_surface_get_height(source), cairo_image_surface_get_stride(source));
}
} // namespace

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect) {
    cairo_surface_t* surface = source.Surface();
    cairo_surface_t* target = Surface();
    if (!surface || !target)
        return;
    cairo_surface_t* copy = CopySource(surface, target, false);
    TRect src = sourceRect;
    // PaintSurface adds the origin of this canvas to dest only, so the other canvas's origin is
    // applied to the source rectangle here.
    src.Offset(source.FOrigin.X, source.FOrigin.Y);
    // With replace set, the source's alpha is copied too and not blended over the old pixels.
    PaintSurface(copy, src, dest, 1.0, true);
    cairo_surface_destroy(copy);
}

bool BitBlt(TCanvas& dest, int x, int y, int width, int height, TCanvas& source, int sx, int sy,
            uint32_t rop) {
    if (rop == SRCCOPY) {
        dest.CopyRect(Bounds(x, y, width, height), source, Bounds(sx, sy, width, height));
        return true;
    }
    if (rop != SRCINVERT)
        return false;
    cairo_surface_t* srcSurface = source.Surface();
    cairo_surface_t* dstSurface = dest.Surface();
    if (!srcSurface || !dstSurface)
        return false;
    cairo_surface_t* snapshot = CopySource(srcSurface, dstSurface, false);
    // This path bypasses BeginDraw and EndDraw, so it has to notify, flush, mark the surface dirty
    // and report the write itself.
    dest.Changing();
    cairo_surface_flush(dstSurface);
    const TRect clip = dest.ClipRect();
    const TPoint dOrigin = dest.Origin(), sOrigin = source.Origin();
    const int sw = cairo_image_surface_get_width(snapshot), sh = cairo_image_surface_get_height(snapshot);
    uint8_t* dst = cairo_image_surface_get_data(dstSurface);
    const int dstStride = cairo_image_surface_get_stride(dstSurface);
    const uint8_t* src = cairo_image_surface_get_data(snapshot);
    const int srcStride = cairo_image_surface_get_stride(snapshot);
    for (int row = 0; row < height; ++row) {
        // The destination row stays in canvas coordinates to match the clip, while the source row
        // is already a surface row, checked against the surface height. Columns work the same way.
        const int dy = y + row, syy = sy + row + sOrigin.Y;
        if (dy < clip.Top || dy >= clip.Bottom || syy < 0 || syy >= sh)
            continue;
        for (int col = 0; col < width; ++col) {
            const int dx = x + col, sxx = sx + col + sOrigin.X;
            if (dx < clip.Left || dx >= clip.Right || sxx < 0 || sxx >= sw)
                continue;
            uint8_t* d = dst + size_t(dy + dOrigin.Y) * dstStride + size_t(dx + dOrigin.X) * 4;
            const uint8_t* s = src + size_t(syy) * srcStride + size_t(sxx) * 4;
            // Only the colour bytes are inverted; alpha stays. With alpha 0x80, 0x70 ^ 0x8F gives
            // 0xFF, which is then cut to 0x80.
            d[0] ^= s[0];
            d[1] ^= s[1];
            d[2] ^= s[2];
            // Keep premultiplied pixels valid: no colour byte above alpha.
            d[0] = std::min(d[0], d[3]);
            d[1] = std::min(d[1], d[3]);
            d[2] = std::min(d[2], d[3]);
        }
    }
    cairo_surface_mark_dirty(dstSurface);
    cairo_surface_destroy(snapshot);
    dest.NotifyWritten();
    return true;
}

bool AlphaBlend(TCanvas& dest, int x, int y, int width, int height, TCanvas& source, int sx, int sy, int sw,
                int sh, BLENDFUNCTION blend) {
    cairo_surface_t* srcSurface = source.Surface();
    cairo_surface_t* dstSurface = dest.Surface();
    if (!srcSurface || !dstSurface || sw <= 0 || sh <= 0)
        return false;
    // Without AC_SRC_ALPHA the source counts as opaque, and only the constant alpha below fades
    // it.
    cairo_surface_t* snapshot = CopySource(srcSurface, dstSurface, !(blend.AlphaFormat & AC_SRC_ALPHA));
    TRect src = Bounds(sx, sy, sw, sh);
    src.Offset(source.Origin().X, source.Origin().Y);
    dest.PaintSurface(snapshot, src, Bounds(x, y, width, height), blend.SourceConstantAlpha / 255.0);
    cairo_surface_destroy(snapshot);
    return true;
}

// ---- bitmap canvas ----

cairo_surface_t* TBitmapCanvas::Surface() {
    return FBitmap.CanvasSurface();
}

void TBitmapCanvas::SurfaceWritten() {
    // Reached from both EndDraw and EndDirect, so the bitmap hears of a write before the canvas's
    // OnChange handler runs.
    FBitmap.CanvasDrawn();
}

} // namespace vcl
