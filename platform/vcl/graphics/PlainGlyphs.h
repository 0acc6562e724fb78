#pragma once
// Plain lines of ordinary text shaped with HarfBuzz on the font's own file and drawn with cairo, as
// pango would shape and draw them, without a pango layout (IconGlyphs.h tells why).

#include "platform/vcl/graphics/IconGlyphs.h"

namespace vcl {

// The line of text in font, or none when pango has to lay it out: a font styled beyond bold, an
// empty or invalid text, a character outside the Latin letters, digits and common punctuation
// (other scripts, marks, bidi and control characters, line breaks), or one the font has no glyph
// for (pango would take it from another font).
std::optional<TGlyphLine> PlainLine(const TFont& font, const std::string& text);

} // namespace vcl
