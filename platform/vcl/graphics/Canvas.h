#pragma once
// A GDI-style canvas on a cairo image surface: pen, brush and font, shapes without antialiasing
// (pixel-exact, so colour-key edges stay clean), text with the platform's format flags, picture
// drawing with constant and per-pixel alpha, and the inverted (XOR) blit.

#include "platform/vcl/graphics/Font.h"
#include "platform/vcl/graphics/Graphics.h"

#include <functional>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace vcl {

class TGraphic;
class TBitmap;
struct TGlyphLine;

enum class TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
using enum TPenStyle;
enum class TBrushStyle : uint8_t { bsSolid, bsClear };
using enum TBrushStyle;

class TPen {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    int Width() const { return FWidth; }
    // Widths below 1 count as 1.
    void SetWidth(int value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle value);
    void Assign(const TPen& source);
    std::function<void(TPen&)> OnChange;

private:
    void Changed();
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
};

class TBrush {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle value);
    void Assign(const TBrush& source);
    std::function<void(TBrush&)> OnChange;

private:
    void Changed();
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

// Text format flags of TextRect (the values of the platform's DT_ constants, so DrawText takes them too).
using TTextFormat = uint32_t;
constexpr TTextFormat tfTop = 0x0, tfLeft = 0x0, tfCenter = 0x1, tfRight = 0x2, tfVerticalCenter = 0x4,
                      tfBottom = 0x8, tfWordBreak = 0x10, tfSingleLine = 0x20, tfExpandTabs = 0x40,
                      tfNoClip = 0x100, tfCalcRect = 0x400, tfNoPrefix = 0x800, tfEditControl = 0x2000,
                      tfPathEllipsis = 0x4000, tfEndEllipsis = 0x8000, tfWordEllipsis = 0x40000,
                      tfHidePrefix = 0x100000;
constexpr uint32_t DT_TOP = tfTop, DT_LEFT = tfLeft, DT_CENTER = tfCenter, DT_RIGHT = tfRight,
                   DT_VCENTER = tfVerticalCenter, DT_BOTTOM = tfBottom, DT_WORDBREAK = tfWordBreak,
                   DT_SINGLELINE = tfSingleLine, DT_NOCLIP = tfNoClip, DT_CALCRECT = tfCalcRect,
                   DT_NOPREFIX = tfNoPrefix, DT_PATH_ELLIPSIS = tfPathEllipsis,
                   DT_END_ELLIPSIS = tfEndEllipsis, DT_WORD_ELLIPSIS = tfWordEllipsis,
                   DT_HIDEPREFIX = tfHidePrefix;

class TCanvas {
public:
    // A canvas without a surface draws nothing (and measures text all the same).
    TCanvas();
    // A canvas on a surface that the caller owns and keeps alive (window backing stores).
    explicit TCanvas(cairo_surface_t* target);
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen& Pen() { return FPen; }
    TBrush& Brush() { return FBrush; }
    TFont& Font() { return FFont; }
    void SetFont(const TFont& font) { FFont.Assign(font); }

    // The drawable area: the surface bounds, narrowed by SetClipRect, in canvas coordinates.
    TRect ClipRect();
    // Restricts drawing to rect (canvas coordinates); an empty TRect() lifts the restriction.
    void SetClipRect(const TRect& rect);
    // Parts of the clip area that drawing leaves alone (canvas coordinates), as windows clip the
    // child and sibling windows that cover them; an empty list excludes nothing.
    void SetClipExclusions(std::vector<TRect> rects) { FExclusions = std::move(rects); }
    // Canvas coordinate (0, 0) lies at this point of the surface.
    TPoint Origin() const { return FOrigin; }
    void SetOrigin(TPoint origin) { FOrigin = origin; }

    void Lock() { ++FLockCount; }
    void Unlock() { --FLockCount; }
    int LockCount() const { return FLockCount; }
    void Changing();
    void Changed();
    // For code that wrote the surface's pixels directly: hands them on and raises OnChange.
    void NotifyWritten() {
        SurfaceWritten();
        Changed();
    }
    std::function<void(TCanvas&)> OnChanging;
    std::function<void(TCanvas&)> OnChange;
    // The platform's device-context handle is the canvas itself.
    TCanvas* Handle() { return this; }
    bool HandleAllocated() { return Surface() != nullptr; }

    TPoint PenPos() const { return FPenPos; }
    void SetPenPos(TPoint p) { FPenPos = p; }
    void MoveTo(int x, int y) { FPenPos = {x, y}; }
    // Draws from the pen position to (x, y) without the end pixel, then moves the pen there.
    void LineTo(int x, int y);
    void FillRect(const TRect& rect);
    void FrameRect(const TRect& rect);
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    // cx and cy are the width and height of the corner ellipses.
    void RoundRect(int left, int top, int right, int bottom, int cx, int cy);
    void RoundRect(const TRect& r, int cx, int cy) { RoundRect(r.Left, r.Top, r.Right, r.Bottom, cx, cy); }
    void Ellipse(int left, int top, int right, int bottom);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    void Polyline(const std::vector<TPoint>& points);
    // Filled with the alternate (even-odd) rule, then outlined.
    void Polygon(const std::vector<TPoint>& points);
    TColor Pixel(int x, int y);
    void SetPixel(int x, int y, TColor color);

    // Text in the canvas font; with a solid brush the text cell is filled with the brush colour.
    void TextOut(int x, int y, const std::string& text);
    // Fills rect with the brush (unless clear) and draws text at (x, y) clipped to rect.
    void TextRect(const TRect& rect, int x, int y, const std::string& text);
    // Draws text in rect by the format flags and returns the height of the text. With tfCalcRect
    // nothing is drawn: rect's Right and Bottom are set to the extent the text needs.
    int TextRect(TRect& rect, const std::string& text, TTextFormat format);
    int TextWidth(const std::string& text);
    // 0 for an empty text, else the height of the font's text cell.
    int TextHeight(const std::string& text);
    TSize TextExtent(const std::string& text);
    // Draws a laid-out text with its top-left corner at (x, y), clipped to clip: the layout's own
    // attributes (fonts, colours) apply, and the canvas font colour where it sets none.
    void DrawTextLayout(const TRect& clip, int x, int y, PangoLayout* layout);

    // Pictures: at their own size, stretched, or with a constant opacity on top of their alpha.
    void Draw(int x, int y, const TGraphic& graphic);
    void Draw(int x, int y, const TGraphic& graphic, uint8_t opacity);
    void StretchDraw(const TRect& rect, const TGraphic& graphic);
    void StretchDraw(const TRect& rect, const TGraphic& graphic, uint8_t opacity);
    // Copies (stretching) source's sourceRect onto dest; the pixels replace what was there.
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);

    // The surface to draw on, or nullptr. Bitmap canvases hand out their bitmap's pixels.
    virtual cairo_surface_t* Surface() { return FTarget; }
    // Paints a premultiplied ARGB32 surface stretched into dest (canvas coordinates).
    void PaintSurface(cairo_surface_t* source, const TRect& sourceRect, const TRect& dest, double opacity,
                      bool replace = false);

protected:
    // Called after a drawing operation changed the surface.
    virtual void SurfaceWritten() {}

private:
    friend class TGPGraphics;
    cairo_t* BeginDraw();
    // BeginDraw on the surface Surface() returned (asking a control's canvas again costs).
    cairo_t* BeginDrawOn(cairo_surface_t* surface);
    void EndDraw(cairo_t* cr);
    // Where a drawing of rect may write the surface's pixels straight (pixman does plain fills and
    // copies without a drawing context): false when the surface or excluded rectangles need cairo,
    // else the area in surface coordinates (rect within the clip rectangle, perhaps empty).
    bool DirectArea(cairo_surface_t* surface, const TRect& rect, TRect& area) const;
    void BeginDirect(cairo_surface_t* surface);
    void EndDirect(cairo_surface_t* surface, const TRect& area);
    // A glyph line drawn in the font's colour straight on the pixels of the surface Surface()
    // returned, within clip (all of the canvas when null); false when cairo has to draw it (a solid
    // brush fills the line's box first).
    bool DrawGlyphLineDirect(cairo_surface_t* surface, const TGlyphLine& line, int left, int top,
                             const TRect* clip);
    // PaintSurface straight on the target's pixels; false when cairo has to paint.
    bool PaintPixels(cairo_surface_t* source, cairo_surface_t* target, const TRect& sourceRect,
                     const TRect& dest, double opacity, bool replace);
    // ClipRect on the surface Surface() returned.
    TRect ClipRectOn(cairo_surface_t* surface) const;
    void StrokeOutline(cairo_t* cr);
    void CurvedShape(int left, int top, int right, int bottom,
                     const std::function<void(cairo_t*, double, double, double, double, double)>& path);
    void DrawPixelLine(cairo_t* cr, TPoint from, TPoint to, bool lastPixel);

    cairo_surface_t* FTarget = nullptr;
    TPen FPen;
    TBrush FBrush;
    TFont FFont;
    TPoint FPenPos;
    TPoint FOrigin;
    TRect FClip;
    bool FHasClip = false;
    std::vector<TRect> FExclusions;
    int FLockCount = 0;
};

// The canvas of a bitmap: draws into the bitmap's pixels.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap& bitmap) : FBitmap(bitmap) {}
    cairo_surface_t* Surface() override;

protected:
    void SurfaceWritten() override;

private:
    TBitmap& FBitmap;
};

// Raster operations of BitBlt.
constexpr uint32_t SRCCOPY = 0x00CC0020, SRCINVERT = 0x00660046;
// BitBlt: SRCCOPY copies, SRCINVERT XORs the source colours into the destination (alpha kept).
bool BitBlt(TCanvas& dest, int x, int y, int width, int height, TCanvas& source, int sx, int sy,
            uint32_t rop);

// AlphaBlend (source-over): the source rectangle stretched onto the destination rectangle with a
// constant alpha; with sourceAlpha the source's per-pixel (premultiplied) alpha counts too.
constexpr uint8_t AC_SRC_OVER = 0, AC_SRC_ALPHA = 1;
struct BLENDFUNCTION {
    uint8_t BlendOp = AC_SRC_OVER;
    uint8_t BlendFlags = 0;
    uint8_t SourceConstantAlpha = 255;
    uint8_t AlphaFormat = 0;
};
bool AlphaBlend(TCanvas& dest, int x, int y, int width, int height, TCanvas& source, int sx, int sy, int sw,
                int sh, BLENDFUNCTION blend);

// DrawText of the platform: TextRect with DT_ flags on the canvas; returns the text height.
int DrawText(TCanvas& canvas, const std::string& text, TRect& rect, uint32_t format);

} // namespace vcl
