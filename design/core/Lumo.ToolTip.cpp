#include "design/core/Lumo.ToolTip.h"

#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Graphics.h"
#include "design/core/Lumo.ScreenFit.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/backend/WindowBackend.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Font.h"

#include <cairo.h>

#include <numbers>

namespace Lumo {

using vcl::TRect;

const FXCompleteColorSets& ToolTipColors() {
    // The theme keeps the tool-tip palette at its default values in both themes.
    static const FXCompleteColorSets colors;
    return colors;
}

// ---- FXCustomTooltip ----

FXCustomTooltip::FXCustomTooltip(vcl::TComponent* AOwner) : vcl::THintWindow(AOwner) {
    Font().SetName("Segoe UI");
    Font().SetSize(8);
}

const vcl::TClassInfo& FXCustomTooltip::ClassInfo() const {
    static const vcl::TClassInfo info{"FXCustomTooltip", &vcl::THintWindow::ClassInfo(), {}};
    return info;
}

void FXCustomTooltip::CreateParams(vcl::TCreateParams& Params) {
    vcl::THintWindow::CreateParams(Params);
    Params.Style &= ~vcl::WS_BORDER;
}

TRect FXCustomTooltip::CalcHintRect(int MaxWidth, const std::string& AHint, void*) {
    TRect r = vcl::Rect(0, 0, MaxWidth, 0);
    vcl::TCanvas measure;
    measure.SetFont(Font());
    measure.TextRect(r, AHint, vcl::tfCalcRect | vcl::tfLeft | vcl::tfWordBreak | vcl::tfNoPrefix);
    r.Right += (ToolTipHorizontalInset + BorderThickness) * 2;
    r.Bottom += (ToolTipVerticalInset + BorderThickness) * 2;
    return r;
}

void FXCustomTooltip::ActivateHint(const TRect& Rect, const std::string& AHint) {
    // Translucent pixels reach the screen only through a compositor: without one, no shadow.
    FShadowMargin = ShowShadow && vcl::backend::CurrentBackend().Composited() ? ToolTipShadowMargin : 0;
    // The shadow's alpha reaches the screen as it is painted.
    SetPerPixelAlpha(FShadowMargin > 0);
    // The body stays on the work area of its monitor; the shadow may fall beyond it.
    TRect window = FitToWorkArea(Rect);
    window.Inflate(FShadowMargin, FShadowMargin);
    vcl::THintWindow::ActivateHint(window, AHint);
}

void FXCustomTooltip::PaintShadow(const TRect& Body) {
    cairo_surface_t* surface = BackingSurface();
    if (!surface)
        return;
    cairo_surface_flush(surface);
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // Rounded rectangles from the margin's edge inwards, each adding a little black: dense near
    // the tool tip and fading outwards; shifted down a little as if lit from above.
    for (int spread = FShadowMargin; spread > 0; --spread) {
        TRect r = Body;
        r.Inflate(spread, spread);
        r.Offset(0, 2);
        const double radius = 5 + spread;
        const double x = r.Left, y = r.Top, w = r.Width(), h = r.Height();
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - radius, y + radius, radius, -std::numbers::pi / 2, 0);
        cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, std::numbers::pi / 2);
        cairo_arc(cr, x + radius, y + h - radius, radius, std::numbers::pi / 2, std::numbers::pi);
        cairo_arc(cr, x + radius, y + radius, radius, std::numbers::pi, 3 * std::numbers::pi / 2);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.035);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_mark_dirty(surface);
}

void FXCustomTooltip::Paint() {
    if (FShadowMargin > 0) {
        // The tool tip inside the margin, drawn with its top-left corner as the origin.
        TRect body = vcl::Rect(0, 0, Width(), Height());
        body.Inflate(-FShadowMargin, -FShadowMargin);
        PaintShadow(body);
        vcl::TCanvas canvas(BackingSurface());
        canvas.SetOrigin(body.TopLeft());
        PaintBody(canvas, body.Width(), body.Height());
    } else {
        PaintBody(Canvas(), Width(), Height());
    }
    if (OnPaint)
        OnPaint(this);
}

void FXCustomTooltip::PaintBody(vcl::TCanvas& canvas, int width, int height) {
    const TRect whole = vcl::Rect(0, 0, width, height);
    canvas.Brush().SetStyle(vcl::TBrushStyle::bsSolid);
    canvas.Brush().SetColor(BackColor);
    canvas.FillRect(whole);
    DrawBorder(canvas, whole, BorderColor, BorderThickness, 5);

    canvas.SetFont(Font());
    canvas.Font().SetColor(ContrastTextColor(BackColor));
    canvas.Brush().SetStyle(vcl::TBrushStyle::bsClear);
    TRect text = whole;
    text.Inflate(-(ToolTipHorizontalInset + BorderThickness), -(ToolTipVerticalInset + BorderThickness));
    canvas.TextRect(text, Text(),
                    vcl::tfLeft | vcl::tfWordBreak | vcl::tfVerticalCenter | vcl::tfEndEllipsis |
                        vcl::tfNoPrefix);
}

// ---- light and dark ----

FXLightTooltip::FXLightTooltip(vcl::TComponent* AOwner) : FXCustomTooltip(AOwner) {
    ApplyColor();
}

const vcl::TClassInfo& FXLightTooltip::ClassInfo() const {
    static const vcl::TClassInfo info{"FXLightTooltip", &FXCustomTooltip::ClassInfo(), {}};
    return info;
}

void FXLightTooltip::ApplyColor() {
    BackColor = ToolTipColors().GetLightBackGround();
    BorderColor = ToolTipColors().GetLightBackGroundInterior();
}

FXDarkTooltip::FXDarkTooltip(vcl::TComponent* AOwner) : FXCustomTooltip(AOwner) {
    ApplyColor();
}

const vcl::TClassInfo& FXDarkTooltip::ClassInfo() const {
    static const vcl::TClassInfo info{"FXDarkTooltip", &FXCustomTooltip::ClassInfo(), {}};
    return info;
}

void FXDarkTooltip::ApplyColor() {
    BackColor = ToolTipColors().GetDarkBackGround();
    BorderColor = ToolTipColors().GetDarkBackGroundInterior();
}

} // namespace Lumo
