// Text on the canvas: TextOut, TextRect with the platform's format flags, and measuring, on pango.

#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/FontMapping.h"
#include "platform/vcl/graphics/TextContext.h"

#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <memory>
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

TLayoutPtr MakeLayout(const TFont& font, const std::string& text, int accel = -1) {
    PangoLayout* layout = CreateTextLayout(font, text);
    if (accel >= 0 && !font.IsIconFont()) {
        PangoAttrList* attrs = pango_attr_list_copy(pango_layout_get_attributes(layout));
        if (!attrs)
            attrs = pango_attr_list_new();
        const char* s = pango_layout_get_text(layout);
        const size_t len = strlen(s);
        if (size_t(accel) < len) {
            const char* next = g_utf8_next_char(s + accel);
            PangoAttribute* u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
            u->start_index = guint(accel);
            u->end_index = guint(next - s);
            pango_attr_list_insert(attrs, u);
            pango_layout_set_attributes(layout, attrs);
        }
        pango_attr_list_unref(attrs);
    }
    return TLayoutPtr(layout);
}

} // namespace

PangoContext* SharedTextContext() {
    thread_local TContextHolder holder;
    if (!holder.Context) {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        holder.Context = pango_font_map_create_context(map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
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

TSize TCanvas::TextExtent(const std::string& text) {
    if (text.empty())
        return {0, 0};
    // Layouts measure the same texts in the same fonts over and over (at every alignment pass):
    // the answers are kept, per thread as the text context is.
    constexpr size_t MostRemembered = 4096;
    thread_local std::unordered_map<std::string, TSize> measured;
    PangoFontDescription* desc = FFont.CreateDescription();
    char* name = pango_font_description_to_string(desc);
    pango_font_description_free(desc);
    std::string key = name;
    g_free(name);
    key += FFont.IsIconFont() ? "|icon|" : "|text|";
    key += text;
    if (const auto known = measured.find(key); known != measured.end())
        return known->second;
    TLayoutPtr layout = MakeLayout(FFont, WithoutLineBreaks(text));
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
    if (measured.size() >= MostRemembered)
        measured.clear();
    return measured.emplace(std::move(key), TSize{logical.width, logical.height}).first->second;
}

int TCanvas::TextWidth(const std::string& text) {
    return TextExtent(text).cx;
}

int TCanvas::TextHeight(const std::string& text) {
    return TextExtent(text).cy;
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    const std::string shown = WithoutLineBreaks(text);
    TLayoutPtr layout = MakeLayout(FFont, shown);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
    FPenPos = {x + logical.width, y};
    if (shown.empty())
        return;
    cairo_t* cr = BeginDraw();
    if (!cr)
        return;
    if (FBrush.Style() == bsSolid) {
        SetColor(cr, FBrush.Color());
        cairo_rectangle(cr, x, y, logical.width, logical.height);
        cairo_fill(cr);
    }
    SetColor(cr, FFont.Color());
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout.get());
    EndDraw(cr);
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text) {
    TLayoutPtr layout = MakeLayout(FFont, WithoutLineBreaks(text));
    cairo_t* cr = BeginDraw();
    if (!cr)
        return;
    cairo_rectangle(cr, rect.Left, rect.Top, rect.Width(), rect.Height());
    cairo_clip(cr);
    if (FBrush.Style() == bsSolid) {
        SetColor(cr, FBrush.Color());
        cairo_paint(cr);
    }
    SetColor(cr, FFont.Color());
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout.get());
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
    TLayoutPtr layout = MakeLayout(FFont, shown, accel);
    PangoLayout* l = layout.get();
    const bool wrap = (format & tfWordBreak) && !singleLine;
    const int width = rect.Width();
    if (wrap) {
        pango_layout_set_width(l, std::max(width, 1) * PANGO_SCALE);
        pango_layout_set_wrap(l, PANGO_WRAP_WORD);
    }
    const bool ellipsis = format & (tfEndEllipsis | tfPathEllipsis | tfWordEllipsis);
    if (ellipsis && !(format & tfCalcRect)) {
        pango_layout_set_width(l, std::max(width, 1) * PANGO_SCALE);
        pango_layout_set_ellipsize(l,
                                   (format & tfPathEllipsis) ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
        // Wrapped text shows the lines that fit; the last of them ends in the ellipsis.
        if (wrap && rect.Height() > 0)
            pango_layout_set_height(l, rect.Height() * PANGO_SCALE);
    }
    PangoRectangle total;
    pango_layout_get_pixel_extents(l, nullptr, &total);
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

    cairo_t* cr = BeginDraw();
    if (!cr)
        return total.height;
    if (!(format & tfNoClip)) {
        cairo_rectangle(cr, rect.Left, rect.Top, rect.Width(), rect.Height());
        cairo_clip(cr);
    }
    PangoLayoutIter* iter = pango_layout_get_iter(l);
    do {
        PangoRectangle line;
        pango_layout_iter_get_line_extents(iter, nullptr, &line);
        const int lineWidth = PANGO_PIXELS(line.width);
        int x = rect.Left;
        if (format & tfCenter)
            x = rect.Left + (width - lineWidth) / 2;
        else if (format & tfRight)
            x = rect.Right - lineWidth;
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
