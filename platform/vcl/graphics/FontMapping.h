#pragma once
// Font names of the programs mapped to installed fonts, and the table that maps the icon font's
// private-use code points to glyphs of the installed open icon font.

#include <cstdint>
#include <string>
#include <vector>

namespace vcl {

struct TResolvedFont {
    std::string Family; // fontconfig family to ask for
    bool Bold = false;  // the name itself asks for bold ("Segoe UI Bold")
    int Weight = 400;   // CSS weight the name implies (Semibold 600, Light 300)
    bool Icon = false;  // the icon font: texts go through IconFontText
};

TResolvedFont ResolveFontName(const std::string& name);
// Whether ResolveFontName maps the name to the icon font (asked at every text drawn: no copy made).
bool IsIconFontName(const std::string& name);
// The font names that ResolveFontName maps to installed fonts, sorted: the screen's font list.
const std::vector<std::string>& MappedFontNames();

// The installed glyph for a private-use code point of the icon font, or 0 when there is none.
char32_t IconFontGlyph(char32_t codePoint);

// A text for the icon font: mapped code points replaced by their glyphs, unknown private-use
// code points dropped (they draw nothing rather than a box), other characters kept.
std::string IconFontText(const std::string& utf8);

} // namespace vcl
