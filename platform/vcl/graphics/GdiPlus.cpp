/*
 * Turns GDI+ style drawing calls into cairo operations on a canvas. Shapes are either added to the
 * cairo path directly or recorded as steps in a path object, which replays them once a context
 * exists. Fills and strokes share one sequence: begin on the canvas, build the path, set colour
 * and style, paint, end. Images are held as premultiplied ARGB32 surfaces and drawn by a separate
 * route that can first run the pixels through a colour matrix. The modes stored in the graphics
 * object take effect at the next drawing call.
 */
#include "platform/vcl/graphics/GdiPlus.h"

#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"

#include <cairo.h>
#include <cmath>
#include <cstring>

namespace vcl {

namespace {

// Cairo takes straight colour components from 0 to 1, so nothing is premultiplied here: 0x80FF0000
// gives red 1.0 and alpha 128/255, about 0.5.
void SetArgb(cairo_t* cr, ARGB c) {
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                          (c >> 24) / 255.0);
}

double Radians(double degrees) {
    return degrees * M_PI / 180.0;
}

// The parametric angle of the point of an ellipse that lies at a geometric angle from its centre.
double EllipseAngle(double angle, double rx, double ry) {
    // With rx = 2 and ry = 1, a geometric angle of 45 degrees gives atan2(2, 1), about 63.4
    // degrees; the point (2 cos, 1 sin) of that angle is (0.89, 0.89), which does lie at 45
    // degrees.
    return std::atan2(rx * std::sin(angle), ry * std::cos(angle));
}

} // namespace

TGPRectF MakeRect(float x, float y, float width, float height) {
    return {x, y, width, height};
}

// ---- path ----

void TGPGraphicsPath::AddArc(float x, float y, float width, float height, float startAngle,
                             float sweepAngle) {
    // The step holds centre, radii, then start and sweep in degrees: x = 10 with width = 20 is
    // stored as centre 20 and radius 10.
    FOps.push_back(
        {TOp::Arc, x + width / 2.0, y + height / 2.0, width / 2.0, height / 2.0, startAngle, sweepAngle});
    FFigureOpen = true;
}

void TGPGraphicsPath::AddLine(float x1, float y1, float x2, float y2) {
    // In an open figure the first point is joined to the previous one by a line; otherwise it
    // starts a new figure.
    FOps.push_back({FFigureOpen ? TOp::Line : TOp::Move, x1, y1, 0, 0, 0, 0});
    FOps.push_back({TOp::Line, x2, y2, 0, 0, 0, 0});
    FFigureOpen = true;
}

void TGPGraphicsPath::AddLines(const std::vector<TGPPointF>& points) {
    // An empty list records nothing and leaves the figure's state as it was.
    for (size_t i = 0; i < points.size(); ++i) {
        FOps.push_back(
            {i == 0 && !FFigureOpen ? TOp::Move : TOp::Line, points[i].X, points[i].Y, 0, 0, 0, 0});
        FFigureOpen = true;
    }
}

void TGPGraphicsPath::AddRectangle(const TGPRectF& r) {
    StartFigure();
    // Only three sides are recorded; closing the figure adds the left one. The rectangle (1, 2, 3,
    // 4) gives (1, 2), (4, 2), (4, 6), (1, 6).
    AddLines({{r.X, r.Y}, {r.X + r.Width, r.Y}, {r.X + r.Width, r.Y + r.Height}, {r.X, r.Y + r.Height}});
    CloseFigure();
}

void TGPGraphicsPath::AddEllipse(float x, float y, float width, float height) {
    StartFigure();
    AddArc(x, y, width, height, 0, 360);
    CloseFigure();
}

void TGPGraphicsPath::AddPolygon(const std::vector<TGPPointF>& points) {
    StartFigure();
    AddLines(points);
    CloseFigure();
}

// Records no step; it only makes the next AddLine or AddLines begin with a Move.
void TGPGraphicsPath::StartFigure() {
    FFigureOpen = false;
}

void TGPGraphicsPath::CloseFigure() {
    // With no open figure there is nothing to close, so a second call in a row adds no step.
    if (FFigureOpen)
        FOps.push_back({TOp::Close, 0, 0, 0, 0, 0, 0});
    FFigureOpen = false;
}

void TGPGraphicsPath::Emit(cairo_t* cr) const {
    // Tracks what has really reached cairo, which can differ from the recorded state because arcs
    // without area are skipped below.
    bool open = false;
    for (const TStep& s : FOps) {
        switch (s.Op) {
        case TOp::Move:
            cairo_move_to(cr, s.A, s.B);
            open = true;
            break;
        case TOp::Line:
            // A line that follows a skipped arc may have no point to start from, so its end
            // becomes the starting point.
            if (open)
                cairo_line_to(cr, s.A, s.B);
            else
                cairo_move_to(cr, s.A, s.B);
            open = true;
            break;
        case TOp::Arc: {
            // A zero radius would make the scale below singular, and cairo would put the context
            // into an error state.
            if (s.C <= 0 || s.D <= 0)
                break;
            const double from = Radians(s.E), to = Radians(s.E + s.F);
            // atan2 returns angles within one turn, so the end angle has lost its whole turns. A
            // sweep of 270 from 0 ends at -90 degrees and is raised to 270; one of 720 ends near 0
            // and is raised until it reaches 720.
            double a0 = EllipseAngle(from, s.C, s.D), a1 = EllipseAngle(to, s.C, s.D);
            // Keep full turns and the direction of the sweep.
            if (s.F >= 0)
                while (a1 < a0 || (a1 - a0 < std::abs(Radians(s.F)) - M_PI))
                    a1 += 2 * M_PI;
            else
                while (a1 > a0 || (a0 - a1 < std::abs(Radians(s.F)) - M_PI))
                    a1 -= 2 * M_PI;
            // cairo_arc draws a line from the current point to the start of the arc; a new
            // sub-path drops that point.
            if (!open)
                cairo_new_sub_path(cr);
            // The unit circle is stretched into the ellipse. The matrix is restored before any
            // stroke, otherwise the pen width would be stretched too.
            cairo_save(cr);
            cairo_translate(cr, s.A, s.B);
            cairo_scale(cr, s.C, s.D);
            if (s.F >= 0)
                cairo_arc(cr, 0, 0, 1, a0, a1);
            else
                cairo_arc_negative(cr, 0, 0, 1, a0, a1);
            cairo_restore(cr);
            open = true;
            break;
        }
        case TOp::Close:
            cairo_close_path(cr);
            open = false;
            break;
        }
    }
}

// ---- bitmap ----

TGPBitmap::TGPBitmap(const TBitmap& bitmap) : FWidth(bitmap.Width()), FHeight(bitmap.Height()) {
    // This surface belongs to the constructor and is released at its end. If there is none, the
    // size stays set but Surface() is null, and DrawImage then draws nothing.
    cairo_surface_t* source = bitmap.CreateSurface();
    if (!source)
        return;
    FSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FWidth, FHeight);
    cairo_t* cr = cairo_create(FSurface);
    cairo_set_source_surface(cr, source, 0, 0);
    // SOURCE copies colour and alpha as they are instead of blending them with the target.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(source);
}

TGPBitmap::TGPBitmap(int width, int height, int stride, GpPixelFormat format, const uint8_t* scan0)
    : FWidth(std::max(0, width)), FHeight(std::max(0, height)) {
    // Without memory or area no surface is made, and the destructor allows for that.
    if (!scan0 || FWidth == 0 || FHeight == 0)
        return;
    FSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FWidth, FHeight);
    // Cairo requires a flush before its pixels are touched directly, and a mark_dirty afterwards.
    cairo_surface_flush(FSurface);
    uint8_t* dst = cairo_image_surface_get_data(FSurface);
    const int dstStride = cairo_image_surface_get_stride(FSurface);
    for (int y = 0; y < FHeight; ++y) {
        // The offset is signed so that a negative stride walks backwards: with stride -12, row 2
        // starts 24 bytes before scan0.
        const uint8_t* s = scan0 + ptrdiff_t(y) * stride;
        uint8_t* d = dst + size_t(y) * dstStride;
        for (int x = 0; x < FWidth; ++x, d += 4) {
            if (format == GpPixelFormat::Format24bppRGB) {
                std::memcpy(d, s + 3 * x, 3);
                d[3] = 255;
            } else {
                std::memcpy(d, s + 4 * x, 4);
                // The fourth byte of 32bppRGB is not alpha and is overwritten as opaque. Straight
                // ARGB is premultiplied with truncation: 200 at alpha 128 becomes 25600 / 255 =
                // 100.
                if (format == GpPixelFormat::Format32bppRGB)
                    d[3] = 255;
                else if (format == GpPixelFormat::Format32bppARGB)
                    for (int c = 0; c < 3; ++c)
                        d[c] = uint8_t(d[c] * d[3] / 255);
                else // premultiplied: no colour above alpha
                    for (int c = 0; c < 3; ++c)
                        d[c] = std::min(d[c], d[3]);
            }
        }
    }
    cairo_surface_mark_dirty(FSurface);
}

TGPBitmap::~TGPBitmap() {
    if (FSurface)
        cairo_surface_destroy(FSurface);
}

// ---- graphics ----

TGPGraphics::TGPGraphics(TCanvas* canvas) : FCanvas(canvas) {}

// A rejected mode leaves the previous one in force; the two setters below do the same.
GpStatus TGPGraphics::SetSmoothingMode(SmoothingMode mode) {
    if (mode == SmoothingMode::Invalid)
        return InvalidParameter;
    FSmoothing = mode;
    return Ok;
}
GpStatus TGPGraphics::SetPixelOffsetMode(PixelOffsetMode mode) {
    if (mode == PixelOffsetMode::Invalid)
        return InvalidParameter;
    FPixelOffset = mode;
    return Ok;
}
GpStatus TGPGraphics::SetInterpolationMode(InterpolationMode mode) {
    if (mode == InterpolationMode::Invalid)
        return InvalidParameter;
    FInterpolation = mode;
    return Ok;
}

// Each non-null result must be paired with End. On null the caller returns GenericError and must
// not call End, as FCanvas itself may be null.
cairo_t* TGPGraphics::Begin() {
    cairo_t* cr = FCanvas ? FCanvas->BeginDraw() : nullptr;
    if (!cr)
        return nullptr;
    // Default counts as not smooth, so edges are antialiased only after a caller asks for it.
    const bool smooth = FSmoothing == SmoothingMode::AntiAlias || FSmoothing == SmoothingMode::HighQuality;
    cairo_set_antialias(cr, smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    // Without a half-pixel offset, pixel (x, y) is centred on the coordinate (x, y).
    if (FPixelOffset != PixelOffsetMode::Half && FPixelOffset != PixelOffsetMode::HighQuality)
        cairo_translate(cr, 0.5, 0.5);
    return cr;
}

void TGPGraphics::End(cairo_t* cr) {
    FCanvas->EndDraw(cr);
}

GpStatus TGPGraphics::Fill(ARGB color, const std::function<void(cairo_t*)>& path, bool winding) {
    cairo_t* cr = Begin();
    if (!cr)
        return GenericError;
    // The path is built after Begin because cairo transforms points as they are added, so the
    // half-pixel shift has to be in place already.
    path(cr);
    cairo_set_fill_rule(cr, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    SetArgb(cr, color);
    cairo_fill(cr);
    End(cr);
    return Ok;
}

GpStatus TGPGraphics::Stroke(const TGPPen& pen, const std::function<void(cairo_t*)>& path) {
    cairo_t* cr = Begin();
    if (!cr)
        return GenericError;
    path(cr);
    SetArgb(cr, pen.GetColor());
    // A negative width is treated as 0.
    cairo_set_line_width(cr, std::max(0.0f, pen.GetWidth()));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(cr);
    End(cr);
    return Ok;
}

GpStatus TGPGraphics::FillRectangle(const TGPSolidBrush& brush, float x, float y, float w, float h) {
    // The fill rule makes no difference to a single rectangle.
    return Fill(
        brush.GetColor(), [&](cairo_t* cr) { cairo_rectangle(cr, x, y, w, h); }, false);
}

GpStatus TGPGraphics::DrawRectangle(const TGPPen& pen, float x, float y, float w, float h) {
    return Stroke(pen, [&](cairo_t* cr) { cairo_rectangle(cr, x, y, w, h); });
}

GpStatus TGPGraphics::FillEllipse(const TGPSolidBrush& brush, float x, float y, float w, float h) {
    TGPGraphicsPath path;
    path.AddEllipse(x, y, w, h);
    return Fill(
        brush.GetColor(), [&](cairo_t* cr) { path.Emit(cr); }, false);
}

GpStatus TGPGraphics::DrawEllipse(const TGPPen& pen, float x, float y, float w, float h) {
    TGPGraphicsPath path;
    path.AddEllipse(x, y, w, h);
    return Stroke(pen, [&](cairo_t* cr) { path.Emit(cr); });
}

GpStatus TGPGraphics::DrawLine(const TGPPen& pen, float x1, float y1, float x2, float y2) {
    return Stroke(pen, [&](cairo_t* cr) {
        cairo_move_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
    });
}

GpStatus TGPGraphics::FillPolygon(const TGPSolidBrush& brush, const std::vector<TGPPointF>& points,
                                  FillMode mode) {
    // Fewer than three points enclose no area, while DrawPolygon accepts two, since they still
    // give a line to stroke.
    if (points.size() < 3)
        return InvalidParameter;
    TGPGraphicsPath path;
    path.AddPolygon(points);
    return Fill(
        brush.GetColor(), [&](cairo_t* cr) { path.Emit(cr); }, mode == FillMode::Winding);
}

GpStatus TGPGraphics::DrawPolygon(const TGPPen& pen, const std::vector<TGPPointF>& points) {
    if (points.size() < 2)
        return InvalidParameter;
    TGPGraphicsPath path;
    path.AddPolygon(points);
    return Stroke(pen, [&](cairo_t* cr) { path.Emit(cr); });
}

GpStatus TGPGraphics::FillPath(const TGPSolidBrush& brush, const TGPGraphicsPath& path) {
    return Fill(
        brush.GetColor(), [&](cairo_t* cr) { path.Emit(cr); }, path.GetFillMode() == FillMode::Winding);
}

GpStatus TGPGraphics::DrawPath(const TGPPen& pen, const TGPGraphicsPath& path) {
    return Stroke(pen, [&](cairo_t* cr) { path.Emit(cr); });
}

GpStatus TGPGraphics::DrawImage(const TGPBitmap& image, float x, float y, float width, float height) {
    // An image without width or height gives a zero source size, which the other overload answers
    // with InvalidParameter.
    return DrawImage(image, MakeRect(x, y, width, height), 0, 0, float(image.GetWidth()),
                     float(image.GetHeight()), UnitPixel);
}

GpStatus TGPGraphics::DrawImage(const TGPBitmap& image, const TGPRectF& dest, float srcX, float srcY,
                                float srcWidth, float srcHeight, GpUnit unit,
                                const TGPImageAttributes* attributes) {
    if (unit != UnitPixel || srcWidth == 0 || srcHeight == 0)
        return InvalidParameter;
    if (!image.Surface() || dest.Width == 0 || dest.Height == 0)
        return Ok;
    // Takes a reference of its own, so that the exits below can release source in the same way
    // whether it is the image's surface or a recoloured copy.
    cairo_surface_t* source = cairo_surface_reference(image.Surface());
    double alpha = 1.0;
    if (attributes && attributes->HasMatrix()) {
        const ColorMatrix& m = attributes->Matrix();
        // A matrix that differs from identity only in its alpha factor needs no pixel work; it
        // becomes the opacity of the paint call.
        bool onlyAlpha = true;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c)
                if (!(r == 3 && c == 3) && m.m[r][c] != (r == c ? 1.0f : 0.0f))
                    onlyAlpha = false;
        if (onlyAlpha) {
            alpha = std::clamp(double(m.m[3][3]), 0.0, 1.0);
        } else { // the general matrix on straight colours, into a copy
            cairo_surface_t* copy =
                cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.GetWidth(), image.GetHeight());
            cairo_surface_flush(source);
            const uint8_t* s = cairo_image_surface_get_data(source);
            uint8_t* d = cairo_image_surface_get_data(copy);
            // ARGB32 rows have no padding, so both surfaces can be walked as one run of pixels.
            const size_t count = size_t(image.GetWidth()) * image.GetHeight();
            for (size_t i = 0; i < count; ++i, s += 4, d += 4) {
                const double a = s[3] / 255.0;
                // Undoes the premultiplication and reorders B, G, R to R, G, B. Fully transparent
                // pixels have no colour to recover and would divide by zero.
                const double in[4] = {a > 0 ? s[2] / 255.0 / a : 0, a > 0 ? s[1] / 255.0 / a : 0,
                                      a > 0 ? s[0] / 255.0 / a : 0, a};
                double out[4];
                for (int c = 0; c < 4; ++c) {
                    // Starts with the offset from row 4, then adds each input channel times its
                    // factor; columns are outputs.
                    out[c] = m.m[4][c];
                    for (int r = 0; r < 4; ++r)
                        out[c] += in[r] * m.m[r][c];
                    out[c] = std::clamp(out[c], 0.0, 1.0);
                }
                // Premultiplies again with the new alpha: full red at alpha 0.5 stores 128 in both
                // bytes. As the factors are clamped to 1, no colour can exceed alpha.
                d[3] = uint8_t(std::lround(out[3] * 255));
                d[2] = uint8_t(std::lround(out[0] * out[3] * 255));
                d[1] = uint8_t(std::lround(out[1] * out[3] * 255));
                d[0] = uint8_t(std::lround(out[2] * out[3] * 255));
            }
            cairo_surface_mark_dirty(copy);
            cairo_surface_destroy(source);
            source = copy;
        }
    }
    cairo_t* cr = Begin();
    if (!cr) {
        cairo_surface_destroy(source);
        return GenericError;
    }
    // Images cover whole pixels: undo the centre offset of the shapes.
    if (FPixelOffset != PixelOffsetMode::Half && FPixelOffset != PixelOffsetMode::HighQuality)
        cairo_translate(cr, -0.5, -0.5);
    // A negative size extends left or up from the origin: X = 50 with Width = -20 covers 30 to 50.
    // The clip is set before the scaling because it is in destination units.
    const double x0 = std::min(dest.X, dest.X + dest.Width), y0 = std::min(dest.Y, dest.Y + dest.Height);
    cairo_rectangle(cr, x0, y0, std::abs(dest.Width), std::abs(dest.Height));
    cairo_clip(cr);
    cairo_translate(cr, dest.X, dest.Y);
    // Keeps the sign, which does the mirroring: with X = 50, Width = -20 and srcWidth = 10 the
    // scale is -2, so srcX lands on 50 and srcX + 10 on 30.
    cairo_scale(cr, dest.Width / srcWidth, dest.Height / srcHeight);
    cairo_set_source_surface(cr, source, -srcX, -srcY);
    // Filter and extend belong to the pattern that set_source_surface has just created, so they
    // must be set after it.
    cairo_pattern_t* pattern = cairo_get_source(cr);
    // Stays in use for Default, Bicubic and HighQualityBilinear, which have no branch below.
    cairo_filter_t filter = CAIRO_FILTER_GOOD;
    if (FInterpolation == InterpolationMode::NearestNeighbor)
        filter = CAIRO_FILTER_NEAREST;
    else if (FInterpolation == InterpolationMode::Bilinear || FInterpolation == InterpolationMode::LowQuality)
        filter = CAIRO_FILTER_BILINEAR;
    else if (FInterpolation == InterpolationMode::HighQuality ||
             FInterpolation == InterpolationMode::HighQualityBicubic)
        filter = CAIRO_FILTER_BEST;
    cairo_pattern_set_filter(pattern, filter);
    const WrapMode wrap = attributes ? attributes->Wrap() : WrapMode::Clamp;
    // PAD repeats the edge pixels, so a smoothed border does not fade into transparency.
    cairo_pattern_set_extend(pattern, wrap == WrapMode::Clamp  ? CAIRO_EXTEND_PAD
                                      : wrap == WrapMode::Tile ? CAIRO_EXTEND_REPEAT
                                                               : CAIRO_EXTEND_REFLECT);
    // Paints the whole clip area, which is why the clip has to match the destination exactly.
    if (alpha >= 1.0)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, alpha);
    End(cr);
    cairo_surface_destroy(source);
    return Ok;
}

} // namespace vcl
