#pragma once
// The pango context every canvas lays out its text in (one per thread), with the font options
// the canvas draws with: greyscale antialiasing, slight hinting, whole-pixel metrics.

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

#include <string>

namespace vcl {

class TFont;

PangoContext* SharedTextContext();

// A layout of text in font (icon fonts mapped, underline and strike-out applied, invalid UTF-8
// repaired). The caller releases it with g_object_unref.
PangoLayout* CreateTextLayout(const TFont& font, const std::string& text);

} // namespace vcl
