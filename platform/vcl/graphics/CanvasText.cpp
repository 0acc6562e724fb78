// Text on the canvas: TextOut, TextRect with the platform's format flags, and measuring, on pango.

#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/FontMapping.h"
#include "platform/vcl/graphics/IconGlyphs.h"
#include "platform/vcl/graphics/PlainGlyphs.h"
#include "platform/vcl/graphics/TextContext.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <glib.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace vcl {

namespace {

struct TContextHolder {
    PangoContext* Context = nullptr;
    ~TContextHolder() {
        if (Context)
            g_object_unref(Context);
    }
};

struct TLayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using TLayoutPtr = std::unique_ptr<PangoLayout, TLayoutDeleter>;

void SetColor(cairo_t* cr, TColor color) {
    color = ColorToRGB(color);
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
}

// Line breaks removed: single-line text shows none.
std::string WithoutLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

// "&x" becomes x with x underlined (its byte offset in accel), "&&" becomes "&".
std::string StripPrefix(const std::string& text, int& accel) {
    std::string out;
    accel = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && accel < 0)
                accel = int(out.size());
        }
        out += text[i];
    }
    return out;
}

// How a drawing lays its text out: unbounded on one line, or broken at words into lines of a
// width, or cut with an ellipsis at a width (and a height, for wrapped text).
struct TLayoutShape {
    int Width = -1; // pango units; -1: unbounded
    int Height = -1;
    PangoEllipsizeMode Ellipsize = PANGO_ELLIPSIZE_NONE;
};

// The font of a layout as a key: what the description and the attributes are made of.
std::string FontKey(const TFont& font, int accel) {
    std::string key = font.Name();
    key += '|';
    key += std::to_string(font.Height());
    key += '|';
    key += std::to_string(int(font.Style()));
    key += '|';
    key += std::to_string(accel);
    return key;
}

// The text attributes: underline and strike-out of the font, the underlined accelerator character.
PangoAttrList* TextAttributes(const TFont& font, const char* text, int accel) {
    const bool styled = font.Style() & (fsUnderline | fsStrikeOut);
    const bool underlinedKey = accel >= 0 && !font.IsIconFont() && size_t(accel) < strlen(text);
    if (!styled && !underlinedKey)
        return nullptr;
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.Style() & fsUnderline)
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.Style() & fsStrikeOut)
        pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    if (underlinedKey) {
        PangoAttribute* u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        u->start_index = guint(accel);
        u->end_index = guint(g_utf8_next_char(text + accel) - text);
        pango_attr_list_insert(attrs, u);
    }
    return attrs;
}

// A layout of text in font, shaped as asked. Layouts are kept per font (per thread, as the text
// context is) and handed out again: a text drawn again as it was keeps its laid-out lines, and a
// new text in a known font needs no new layout or font description. The layout stays the cache's;
// it is valid until the next call.
PangoLayout* MakeLayout(const TFont& font, const std::string& text, int accel = -1,
                        const TLayoutShape& shape = {}) {
    constexpr size_t MostFonts = 64;
    thread_local std::unordered_map<std::string, TLayoutPtr> layouts;
    const std::string key = FontKey(font, accel);
    auto found = layouts.find(key);
    const bool known = found != layouts.end();
    if (!known) {
        if (layouts.size() >= MostFonts)
            layouts.clear();
        PangoLayout* fresh = pango_layout_new(SharedTextContext());
        PangoFontDescription* desc = font.CreateDescription();
        pango_layout_set_font_description(fresh, desc);
        pango_font_description_free(desc);
        found = layouts.emplace(key, TLayoutPtr(fresh)).first;
    }
    PangoLayout* layout = found->second.get();
    // Each setting invalidates the lines only when it differs from the last drawing's.
    pango_layout_set_width(layout, shape.Width);
    pango_layout_set_height(layout, shape.Height);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    pango_layout_set_ellipsize(layout, shape.Ellipsize);
    const std::string shown = font.IsIconFont() ? IconFontText(text) : text;
    gchar* valid = g_utf8_make_valid(shown.data(), gssize(shown.size()));
    if (!known || strcmp(pango_layout_get_text(layout), valid) != 0) {
        pango_layout_set_text(layout, valid, -1);
        PangoAttrList* attrs = TextAttributes(font, valid, accel);
        pango_layout_set_attributes(layout, attrs);
        if (attrs)
            pango_attr_list_unref(attrs);
    }
    g_free(valid);
    return layout;
}

// An icon-font text drawn straight from the icon font's glyphs, when it can be (IconGlyphs.h).
std::optional<TGlyphLine> DirectIconLine(const TFont& font, const std::string& text) {
    if (!font.IsIconFont())
        return std::nullopt;
    return IconLine(font, IconFontText(text));
}

// A line drawn straight from its font's glyphs without a pango layout, when it can be: an icon
// text, or a plain line of ordinary text (PlainGlyphs.h) without an underlined access key.
std::optional<TGlyphLine> DirectLine(const TFont& font, const std::string& text, int accel = -1) {
    if (font.IsIconFont())
        return IconLine(font, IconFontText(text));
    return accel < 0 ? PlainLine(font, text) : std::nullopt;
}

// Where a line of a width starts in rect under the format's horizontal alignment.
int LineLeft(const TRect& rect, int lineWidth, TTextFormat format) {
    if (format & tfCenter)
        return rect.Left + (rect.Width() - lineWidth) / 2;
    if (format & tfRight)
        return rect.Right - lineWidth;
    return rect.Left;
}

} // namespace

cairo_font_options_t* CreateTextFontOptions() {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    return options;
}

PangoContext* SharedTextContext() {
    thread_local TContextHolder holder;
    if (!holder.Context) {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        holder.Context = pango_font_map_create_context(map);
        cairo_font_options_t* options = CreateTextFontOptions();
        pango_cairo_context_set_font_options(holder.Context, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(holder.Context, 96);
    }
    return holder.Context;
}

PangoLayout* CreateTextLayout(const TFont& font, const std::string& text) {
    PangoLayout* layout = pango_layout_new(SharedTextContext());
    PangoFontDescription* desc = font.CreateDescription();
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    std::string shown = font.IsIconFont() ? IconFontText(text) : text;
    gchar* valid = g_utf8_make_valid(shown.data(), gssize(shown.size()));
    pango_layout_set_text(layout, valid, -1);
    g_free(valid);
    if (font.Style() & (fsUnderline | fsStrikeOut)) {
        PangoAttrList* attrs = pango_attr_list_new();
        if (font.Style() & fsUnderline)
            pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (font.Style() & fsStrikeOut)
            pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    return layout;
}

namespace {

// The glyph's advance in ems when it is whole ems, else 0. The advance is the one the text is shaped
// with: the font's own, in font units.
int WholeEmAdvance(PangoFont* font, PangoGlyph glyph) {
    hb_face_t* face = hb_font_get_face(pango_font_get_hb_font(font));
    const int unitsPerEm = int(hb_face_get_upem(face));
    hb_font_t* unscaled = hb_font_create(face);
    const int advance = hb_font_get_glyph_h_advance(unscaled, glyph);
    hb_font_destroy(unscaled);
    return unitsPerEm > 0 && advance > 0 && advance % unitsPerEm == 0 ? advance / unitsPerEm : 0;
}

// The font's ascent plus descent in ems when both are whole ems, else 0: the line height the text
// is measured with, from the font the glyphs are drawn from.
int WholeEmLineHeight(PangoFont* font) {
    if (!PANGO_IS_CAIRO_FONT(font))
        return 0;
    return vcl::WholeEmLineHeight(pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font)));
}

} // namespace

TSize WholeEmExtent(const TFont& font, const std::string& text) {
    if (text.empty() || font.Height() >= 0)
        return {0, 0};
    const std::string shown = WithoutLineBreaks(text);
    if (const auto icons = DirectIconLine(font, shown))
        return IconWholeEms(*icons);
    PangoLayout* layout = MakeLayout(font, shown);
    if (pango_layout_get_line_count(layout) != 1)
        return {0, 0};
    const PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    if (!line->runs || line->runs->next)
        return {0, 0};
    const auto* run = static_cast<const PangoGlyphItem*>(line->runs->data);
    if (run->glyphs->num_glyphs != 1)
        return {0, 0};
    const PangoGlyph glyph = run->glyphs->glyphs[0].glyph;
    if (glyph == PANGO_GLYPH_EMPTY || (glyph & PANGO_GLYPH_UNKNOWN_FLAG))
        return {0, 0};
    PangoFont* glyphFont = run->item->analysis.font;
    const TSize ems{WholeEmAdvance(glyphFont, glyph), WholeEmLineHeight(glyphFont)};
    return ems.cx > 0 && ems.cy > 0 ? ems : TSize{0, 0};
}

std::optional<TSize> PlainLineExtent(const TFont& font, const std::string& text) {
    if (const auto line = PlainLine(font, text))
        return TSize{line->Width, line->Height};
    return std::nullopt;
}

TSize TCanvas::TextExtent(const std::string& text) {
    if (text.empty())
        return {0, 0};
    // Layouts measure the same texts in the same fonts over and over (at every alignment pass):
    // the answers are kept, per thread as the text context is.
    constexpr size_t MostRemembered = 4096;
    thread_local std::unordered_map<std::string, TSize> measured;
    std::string key = FontKey(FFont, -1);
    key += '|';
    key += text;
    if (const auto known = measured.find(key); known != measured.end())
        return known->second;
    const std::string shown = WithoutLineBreaks(text);
    TSize extent;
    if (const auto direct = DirectLine(FFont, shown)) {
        extent = {direct->Width, direct->Height};
    } else {
        PangoRectangle logical;
        pango_layout_get_pixel_extents(MakeLayout(FFont, shown), nullptr, &logical);
        extent = {logical.width, logical.height};
    }
    if (measured.size() >= MostRemembered)
        measured.clear();
    return measured.emplace(std::move(key), extent).first->second;
}

int TCanvas::TextWidth(const std::string& text) {
    return TextExtent(text).cx;
}

int TCanvas::TextHeight(const std::string& text) {
    return TextExtent(text).cy;
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    const std::string shown = WithoutLineBreaks(text);
    const auto direct = DirectLine(FFont, shown);
    PangoLayout* layout = direct ? nullptr : MakeLayout(FFont, shown);
    PangoRectangle logical{0, 0, direct ? direct->Width : 0, direct ? direct->Height : 0};
    if (layout)
        pango_layout_get_pixel_extents(layout, nullptr, &logical);
    FPenPos = {x + logical.width, y};
    if (shown.empty())
        return;
    cairo_surface_t* surface = Surface();
    if (direct && DrawGlyphLineDirect(surface, *direct, x, y, nullptr))
        return;
    cairo_t* cr = BeginDrawOn(surface);
    if (!cr)
        return;
    if (FBrush.Style() == bsSolid) {
        SetColor(cr, FBrush.Color());
        cairo_rectangle(cr, x, y, logical.width, logical.height);
        cairo_fill(cr);
    }
    SetColor(cr, FFont.Color());
    if (direct) {
        DrawGlyphLine(cr, *direct, x, y);
    } else {
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, layout);
    }
    EndDraw(cr);
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text) {
    const std::string shown = WithoutLineBreaks(text);
    const auto direct = DirectLine(FFont, shown);
    cairo_surface_t* surface = Surface();
    if (direct && DrawGlyphLineDirect(surface, *direct, x, y, &rect))
        return;
    PangoLayout* layout = direct ? nullptr : MakeLayout(FFont, shown);
    cairo_t* cr = BeginDrawOn(surface);
    if (!cr)
        return;
    cairo_rectangle(cr, rect.Left, rect.Top, rect.Width(), rect.Height());
    cairo_clip(cr);
    if (FBrush.Style() == bsSolid) {
        SetColor(cr, FBrush.Color());
        cairo_paint(cr);
    }
    SetColor(cr, FFont.Color());
    if (direct) {
        DrawGlyphLine(cr, *direct, x, y);
    } else {
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, layout);
    }
    EndDraw(cr);
}

int TCanvas::TextRect(TRect& rect, const std::string& text, TTextFormat format) {
    const bool singleLine = format & tfSingleLine;
    std::string shown = singleLine ? WithoutLineBreaks(text) : text;
    int accel = -1;
    if (!(format & tfNoPrefix)) {
        shown = StripPrefix(shown, accel);
        if (format & tfHidePrefix)
            accel = -1;
    }
    if (shown.empty()) {
        if (format & tfCalcRect) {
            rect.Right = rect.Left;
            rect.Bottom = rect.Top;
        }
        return 0;
    }
    const bool wrap = (format & tfWordBreak) && !singleLine;
    const int width = rect.Width();
    TLayoutShape shape;
    if (wrap) {
        shape.Width = std::max(width, 1) * PANGO_SCALE;
    }
    const bool ellipsis = format & (tfEndEllipsis | tfPathEllipsis | tfWordEllipsis);
    if (ellipsis && !(format & tfCalcRect)) {
        shape.Width = std::max(width, 1) * PANGO_SCALE;
        shape.Ellipsize = (format & tfPathEllipsis) ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END;
        // Wrapped text shows the lines that fit; the last of them ends in the ellipsis.
        if (wrap && rect.Height() > 0)
            shape.Height = rect.Height() * PANGO_SCALE;
    }
    // A direct line that fits the width is neither broken nor cut; an underlined access key is pango's.
    auto direct = DirectLine(FFont, shown, accel);
    if (direct && shape.Width >= 0 && direct->Width * PANGO_SCALE > shape.Width)
        direct.reset();
    PangoLayout* l = direct ? nullptr : MakeLayout(FFont, shown, accel, shape);
    PangoRectangle total{};
    if (direct) {
        total.width = direct->Width;
        total.height = direct->Height;
    } else {
        pango_layout_get_pixel_extents(l, nullptr, &total);
    }
    if (format & tfCalcRect) {
        rect.Right = rect.Left + total.width;
        rect.Bottom = rect.Top + total.height;
        return total.height;
    }
    int top = rect.Top;
    if (singleLine && (format & tfVerticalCenter))
        top = rect.Top + (rect.Height() - total.height) / 2;
    else if (singleLine && (format & tfBottom))
        top = rect.Bottom - total.height;
    cairo_surface_t* surface = Surface();
    if (direct && DrawGlyphLineDirect(surface, *direct, LineLeft(rect, direct->Width, format), top,
                                      (format & tfNoClip) ? nullptr : &rect))
        return total.height;

    cairo_t* cr = BeginDrawOn(surface);
    if (!cr)
        return total.height;
    if (!(format & tfNoClip)) {
        cairo_rectangle(cr, rect.Left, rect.Top, rect.Width(), rect.Height());
        cairo_clip(cr);
    }
    if (direct) {
        const int x = LineLeft(rect, direct->Width, format);
        if (FBrush.Style() == bsSolid) {
            SetColor(cr, FBrush.Color());
            cairo_rectangle(cr, x, top, direct->Width, direct->Height);
            cairo_fill(cr);
        }
        SetColor(cr, FFont.Color());
        DrawGlyphLine(cr, *direct, x, top);
        EndDraw(cr);
        return total.height;
    }
    PangoLayoutIter* iter = pango_layout_get_iter(l);
    do {
        PangoRectangle line;
        pango_layout_iter_get_line_extents(iter, nullptr, &line);
        const int lineWidth = PANGO_PIXELS(line.width);
        const int x = LineLeft(rect, lineWidth, format);
        const int lineTop = top + PANGO_PIXELS(line.y);
        const int baseline = top + PANGO_PIXELS(pango_layout_iter_get_baseline(iter));
        if (FBrush.Style() == bsSolid) {
            SetColor(cr, FBrush.Color());
            cairo_rectangle(cr, x, lineTop, lineWidth, PANGO_PIXELS(line.height));
            cairo_fill(cr);
        }
        SetColor(cr, FFont.Color());
        cairo_move_to(cr, x - PANGO_PIXELS(line.x), baseline);
        pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(iter));
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    EndDraw(cr);
    return total.height;
}

void TCanvas::DrawTextLayout(const TRect& clip, int x, int y, PangoLayout* layout) {
    if (clip.IsEmpty())
        return;
    cairo_t* cr = BeginDraw();
    if (!cr)
        return;
    cairo_rectangle(cr, clip.Left, clip.Top, clip.Width(), clip.Height());
    cairo_clip(cr);
    SetColor(cr, FFont.Color());
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    EndDraw(cr);
}

int DrawText(TCanvas& canvas, const std::string& text, TRect& rect, uint32_t format) {
    return canvas.TextRect(rect, text, format);
}

} // namespace vcl
