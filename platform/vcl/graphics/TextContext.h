#pragma once
// The pango context every canvas lays out its text in (one per thread), with the font options
// the canvas draws with: greyscale antialiasing, slight hinting, whole-pixel metrics; and the
// size of a glyph in ems where it scales without rounding.

#include "platform/vcl/graphics/Graphics.h"

#include <optional>
#include <string>

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _cairo_font_options cairo_font_options_t;

namespace vcl {

class TFont;

PangoContext* SharedTextContext();
// New font options as the shared context draws with (the caller destroys them).
cairo_font_options_t* CreateTextFontOptions();

// A layout of text in font (icon fonts mapped, underline and strike-out applied, invalid UTF-8
// repaired). The caller releases it with g_object_unref.
PangoLayout* CreateTextLayout(const TFont& font, const std::string& text);

// The logical size of a plain line of text (PlainGlyphs.h), as CreateTextLayout's layout of it
// measures, found without a layout; none for any other text.
std::optional<TSize> PlainLineExtent(const TFont& font, const std::string& text);

// The size in ems of a text that is one glyph whose advance, and whose font's ascent and descent,
// are whole ems (as icon fonts draw): no metric of it needs rounding, so at every character height
// of h pixels (a negative font height) it measures exactly cx * h by cy * h pixels. {0, 0} for any
// other text. The font is loaded at its height to find the glyph.
TSize WholeEmExtent(const TFont& font, const std::string& text);

} // namespace vcl
