#pragma once
// Icon-font text measured and drawn straight from the icon font with cairo. Each new size of a
// font that pango lays out makes it match and sort all system fonts again; icon texts are a few
// glyphs of one font, so they take the font's file once per family and only scale it per size.
// Texts the glyphs alone cannot show exactly as pango would are left to pango.

#include "platform/vcl/graphics/Font.h"

#include <cairo.h>

#include <optional>
#include <string>
#include <vector>

namespace vcl {

// One line of icon glyphs with the extents pango gives the same text.
struct TIconLine {
    cairo_scaled_font_t* Font = nullptr; // the per-thread cache's: valid on this thread
    std::vector<cairo_glyph_t> Glyphs;   // from the line's left edge, on its baseline
    int Width = 0;                       // logical extents in pixels
    int Height = 0;
    int Baseline = 0; // from the line's top
};

// The line of a text already mapped by IconFontText in the icon font, or none when pango has to
// lay it out: a styled font, an empty text, characters other than the font's private-use ones, or
// one the font has no glyph for (pango would take it from another font).
std::optional<TIconLine> IconLine(const TFont& font, const std::string& shown);

// Draws the line with its top-left at (left, top) in the cairo context's source.
void DrawIconLine(cairo_t* cr, const TIconLine& line, int left, int top);

// The line's size in ems when it is one glyph whose advance and line height are whole ems, else 0.
TSize IconWholeEms(const TIconLine& line);

// The font's ascent plus descent in ems when both are whole ems, else 0.
int WholeEmLineHeight(cairo_scaled_font_t* scaled);

} // namespace vcl
