#pragma once
// The antialiased drawing layer the programs know as GDI+: ARGB brushes and pens with fractional
// widths, rectangles, ellipses, lines, polygons and paths (alternate or winding fill), and images
// drawn through a colour matrix with interpolation modes, edge wrapping and mirroring. It draws on a
// TCanvas with cairo.

#include "platform/vcl/graphics/Graphics.h"

#include <functional>
#include <memory>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace vcl {

class TBitmap;
class TCanvas;

using ARGB = uint32_t;
// 0xAARRGGBB from a TColor ($00BBGGRR: red and blue change places) and an alpha byte.
constexpr ARGB MakeGPColor(TColor color, uint8_t alpha) {
    return (uint32_t(color & 0xFF) << 16) | (uint32_t(color) & 0xFF00) | ((uint32_t(color) >> 16) & 0xFF) |
           (uint32_t(alpha) << 24);
}
constexpr ARGB MakeColor(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

enum GpStatus : int { Ok = 0, GenericError = 1, InvalidParameter = 2 };
enum class SmoothingMode : int {
    Invalid = -1,
    Default = 0,
    HighSpeed = 1,
    HighQuality = 2,
    None = 3,
    AntiAlias = 4
};
enum class PixelOffsetMode : int {
    Invalid = -1,
    Default = 0,
    HighSpeed = 1,
    HighQuality = 2,
    None = 3,
    Half = 4
};
enum class InterpolationMode : int {
    Invalid = -1,
    Default = 0,
    LowQuality = 1,
    HighQuality = 2,
    Bilinear = 3,
    Bicubic = 4,
    NearestNeighbor = 5,
    HighQualityBilinear = 6,
    HighQualityBicubic = 7
};
enum class FillMode : int { Alternate = 0, Winding = 1 };
enum class WrapMode : int { Tile = 0, TileFlipX = 1, TileFlipY = 2, TileFlipXY = 3, Clamp = 4 };
enum class GpUnit : int { World = 0, Display = 1, Pixel = 2 };
constexpr GpUnit UnitPixel = GpUnit::Pixel;
enum class GpPixelFormat : int { Format24bppRGB, Format32bppRGB, Format32bppARGB, Format32bppPARGB };

struct TGPPointF {
    float X = 0, Y = 0;
};
struct TGPRectF {
    float X = 0, Y = 0, Width = 0, Height = 0;
};
TGPRectF MakeRect(float x, float y, float width, float height);

class TGPSolidBrush {
public:
    explicit TGPSolidBrush(ARGB color) : FColor(color) {}
    ARGB GetColor() const { return FColor; }
    void SetColor(ARGB color) { FColor = color; }

private:
    ARGB FColor;
};

class TGPPen {
public:
    TGPPen(ARGB color, float width = 1.0f) : FColor(color), FWidth(width) {}
    ARGB GetColor() const { return FColor; }
    float GetWidth() const { return FWidth; }
    void SetColor(ARGB color) { FColor = color; }
    void SetWidth(float width) { FWidth = width; }

private:
    ARGB FColor;
    float FWidth;
};

class TGPGraphicsPath {
public:
    explicit TGPGraphicsPath(FillMode mode = FillMode::Alternate) : FFillMode(mode) {}
    FillMode GetFillMode() const { return FFillMode; }
    void SetFillMode(FillMode mode) { FFillMode = mode; }
    // An arc of the ellipse in (x, y, width, height) from startAngle, sweeping sweepAngle degrees
    // clockwise; joined by a line to the figure's last point.
    void AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle);
    void AddArc(const TGPRectF& rect, float startAngle, float sweepAngle) {
        AddArc(rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
    }
    void AddLine(float x1, float y1, float x2, float y2);
    void AddLines(const std::vector<TGPPointF>& points);
    void AddRectangle(const TGPRectF& rect);
    void AddEllipse(float x, float y, float width, float height);
    void AddPolygon(const std::vector<TGPPointF>& points);
    void StartFigure();
    void CloseFigure();
    void Reset() { FOps.clear(); }

    // Replays the path onto a cairo context.
    void Emit(cairo_t* cr) const;

private:
    enum class TOp { Move, Line, Arc, Close };
    struct TStep {
        TOp Op;
        double A, B, C, D, E, F;
    };
    bool FFigureOpen = false;
    std::vector<TStep> FOps;
    FillMode FFillMode;
};

// An image for DrawImage: a premultiplied copy of a bitmap or of caller memory.
class TGPBitmap {
public:
    // From a platform bitmap (its alpha format decides how the fourth byte counts).
    explicit TGPBitmap(const TBitmap& bitmap);
    // From rows of pixels in caller memory; stride may be negative (rows stored bottom-up).
    TGPBitmap(int width, int height, int stride, GpPixelFormat format, const uint8_t* scan0);
    ~TGPBitmap();
    TGPBitmap(const TGPBitmap&) = delete;
    TGPBitmap& operator=(const TGPBitmap&) = delete;
    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    cairo_surface_t* Surface() const { return FSurface; }

private:
    int FWidth = 0, FHeight = 0;
    cairo_surface_t* FSurface = nullptr;
};

// 5 x 5 colour matrix on straight R, G, B, A rows (row 4 adds offsets).
struct ColorMatrix {
    float m[5][5] = {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}};
};

class TGPImageAttributes {
public:
    void SetColorMatrix(const ColorMatrix& matrix) { FMatrix = matrix, FHasMatrix = true; }
    void SetWrapMode(WrapMode mode, ARGB color = 0xFF000000) { FWrap = mode, FBorder = color; }
    const ColorMatrix& Matrix() const { return FMatrix; }
    bool HasMatrix() const { return FHasMatrix; }
    WrapMode Wrap() const { return FWrap; }

private:
    ColorMatrix FMatrix;
    bool FHasMatrix = false;
    WrapMode FWrap = WrapMode::Clamp;
    ARGB FBorder = 0xFF000000;
};

class TGPGraphics {
public:
    // Draws on the canvas (the platform's device-context handle is the canvas).
    explicit TGPGraphics(TCanvas* canvas);
    explicit TGPGraphics(TCanvas& canvas) : TGPGraphics(&canvas) {}

    GpStatus SetSmoothingMode(SmoothingMode mode);
    GpStatus SetPixelOffsetMode(PixelOffsetMode mode);
    GpStatus SetInterpolationMode(InterpolationMode mode);
    SmoothingMode GetSmoothingMode() const { return FSmoothing; }

    GpStatus FillRectangle(const TGPSolidBrush& brush, float x, float y, float width, float height);
    GpStatus FillRectangle(const TGPSolidBrush& brush, const TGPRectF& r) {
        return FillRectangle(brush, r.X, r.Y, r.Width, r.Height);
    }
    GpStatus DrawRectangle(const TGPPen& pen, float x, float y, float width, float height);
    GpStatus DrawRectangle(const TGPPen& pen, const TGPRectF& r) {
        return DrawRectangle(pen, r.X, r.Y, r.Width, r.Height);
    }
    GpStatus FillEllipse(const TGPSolidBrush& brush, float x, float y, float width, float height);
    GpStatus FillEllipse(const TGPSolidBrush& brush, const TGPRectF& r) {
        return FillEllipse(brush, r.X, r.Y, r.Width, r.Height);
    }
    GpStatus DrawEllipse(const TGPPen& pen, float x, float y, float width, float height);
    GpStatus DrawEllipse(const TGPPen& pen, const TGPRectF& r) {
        return DrawEllipse(pen, r.X, r.Y, r.Width, r.Height);
    }
    GpStatus DrawLine(const TGPPen& pen, float x1, float y1, float x2, float y2);
    GpStatus FillPolygon(const TGPSolidBrush& brush, const std::vector<TGPPointF>& points,
                         FillMode mode = FillMode::Alternate);
    GpStatus DrawPolygon(const TGPPen& pen, const std::vector<TGPPointF>& points);
    GpStatus FillPath(const TGPSolidBrush& brush, const TGPGraphicsPath& path);
    GpStatus DrawPath(const TGPPen& pen, const TGPGraphicsPath& path);

    // Draws the source rectangle of image into dest; a negative dest width or height mirrors.
    GpStatus DrawImage(const TGPBitmap& image, const TGPRectF& dest, float srcX, float srcY, float srcWidth,
                       float srcHeight, GpUnit unit, const TGPImageAttributes* attributes = nullptr);
    GpStatus DrawImage(const TGPBitmap& image, float x, float y, float width, float height);

private:
    cairo_t* Begin();
    void End(cairo_t* cr);
    GpStatus Fill(ARGB color, const std::function<void(cairo_t*)>& path, bool winding);
    GpStatus Stroke(const TGPPen& pen, const std::function<void(cairo_t*)>& path);

    TCanvas* FCanvas;
    SmoothingMode FSmoothing = SmoothingMode::Default;
    PixelOffsetMode FPixelOffset = PixelOffsetMode::Default;
    InterpolationMode FInterpolation = InterpolationMode::Default;
};

} // namespace vcl
