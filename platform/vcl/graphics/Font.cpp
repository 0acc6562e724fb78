/*
 * Keeps a font's name, height, style and color, and turns them into a pango description on
 * request. Only the height is stored; point sizes are converted to and from it. Setters call
 * OnChange only when the value differs, while CreateDescription resolves the name afresh on each
 * call.
 */
#include "platform/vcl/graphics/Font.h"

#include "platform/vcl/graphics/FontMapping.h"

#include <cmath>
#include <pango/pango.h>

namespace vcl {

namespace {
// MulDiv of the platform: rounds halves away from zero.
int MulDiv(int a, int b, int c) {
    return int(std::lround(double(a) * b / c));
}
} // namespace

void TFont::Changed() {
    if (OnChange)
        OnChange(*this);
}

void TFont::SetName(const std::string& value) {
    if (value == FName)
        return;
    FName = value;
    Changed();
}

int TFont::Size() const {
    return -MulDiv(FHeight, 72, PixelsPerInch);
}

void TFont::SetSize(int points) {
    // 10 points give 13.33, stored as -13, which Size reads back as 10 (9.75 rounded).
    SetHeight(-MulDiv(points, PixelsPerInch, 72));
}

void TFont::SetHeight(int value) {
    if (value == FHeight)
        return;
    FHeight = value;
    Changed();
}

void TFont::SetStyle(TFontStyles value) {
    if (value == FStyle)
        return;
    FStyle = value;
    Changed();
}

void TFont::SetColor(TColor value) {
    if (value == FColor)
        return;
    FColor = value;
    Changed();
}

void TFont::Assign(const TFont& source) {
    if (&source == this)
        return;
    FName = source.FName;
    FHeight = source.FHeight;
    FStyle = source.FStyle;
    FColor = source.FColor;
    // Runs once, after all four fields are set, even if they were equal already; the source's
    // OnChange is not copied.
    Changed();
}

bool TFont::operator==(const TFont& other) const {
    return FName == other.FName && FHeight == other.FHeight && FStyle == other.FStyle &&
           FColor == other.FColor;
}

bool TFont::IsIconFont() const {
    return IsIconFontName(FName);
}

PangoFontDescription* TFont::CreateDescription() const {
    const TResolvedFont resolved = ResolveFontName(FName);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, resolved.Family.c_str());
    int weight = resolved.Weight;
    // Bold replaces the weight the name implies, so 300 or 600 becomes 700.
    if ((FStyle & fsBold) || resolved.Bold)
        weight = 700;
    pango_font_description_set_weight(desc, PangoWeight(weight));
    pango_font_description_set_style(desc, (FStyle & fsItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Negative heights are the character (em) height; positive ones the cell height, which for the
    // fonts in use is about 1.164 em (ascent plus descent).
    double em = FHeight < 0 ? -FHeight : FHeight / 1.164;
    if (FHeight == 0)
        em = 12;
    // An absolute size is in device units, not points, so the pixel height needs no DPI
    // conversion.
    pango_font_description_set_absolute_size(desc, em * PANGO_SCALE);
    return desc;
}

} // namespace vcl
