#pragma once
// Texts measured and drawn straight from one font's glyphs with cairo. Each new size of a font that
// pango lays out makes it match and sort all system fonts again; icon texts, and plain lines of
// ordinary text that one font shows whole (PlainGlyphs.h), take the font's file once per family and
// only scale it per size. Texts the glyphs alone cannot show exactly as pango would are left to
// pango.

#include "platform/vcl/graphics/Font.h"

#include <cairo.h>

#include <optional>
#include <string>
#include <vector>

namespace vcl {

// A family's first font as pango finds it: its cairo face (null when fontconfig has none) and file.
struct TFamilyFont {
    cairo_font_face_t* Face = nullptr;
    std::string File;
    int Index = 0;
    bool Plain = false; // scalable, no made-up bold or slant, no variations: its tables tell all
};

// An unstyled font at its size: its family's font and the scaled font, kept per thread as the text
// context is (valid on this thread); Scaled is null when the family has no font file. Sized fonts
// are matched for their size, so that the configuration's rules for some sizes apply as for pango;
// others are matched once a family (icon fonts).
struct TDirectFont {
    const TFamilyFont* Family = nullptr;
    cairo_scaled_font_t* Scaled = nullptr;
    int Size = 0; // pango's, in pango units
};
TDirectFont DirectFont(const TFont& font, bool sized);

// One line of glyphs with the extents pango gives the same text.
struct TGlyphLine {
    cairo_scaled_font_t* Font = nullptr; // the per-thread cache's: valid on this thread
    std::vector<cairo_glyph_t> Glyphs;   // from the line's left edge, y from its baseline
    int Width = 0;                       // logical extents in pixels
    int Height = 0;
    int Baseline = 0; // from the line's top
};

// The line of a text already mapped by IconFontText in the icon font, or none when pango has to
// lay it out: a styled font, an empty text, characters other than the font's private-use ones, or
// one the font has no glyph for (pango would take it from another font).
std::optional<TGlyphLine> IconLine(const TFont& font, const std::string& shown);

// Draws the line with its top-left at (left, top) in the cairo context's source.
void DrawGlyphLine(cairo_t* cr, const TGlyphLine& line, int left, int top);

// The line's size in ems when it is one glyph whose advance and line height are whole ems, else 0.
TSize IconWholeEms(const TGlyphLine& line);

// The font's ascent plus descent in ems when both are whole ems, else 0.
int WholeEmLineHeight(cairo_scaled_font_t* scaled);

} // namespace vcl
