// Fonts drawn straight from their files on cairo-ft: a family's first font found with fontconfig as
// pango finds it (once a family for icon fonts, once a size for the plain lines' fonts), a scaled
// font per size with the shared text context's options, and the icon glyph lines.

#include "platform/vcl/graphics/IconGlyphs.h"

#include "platform/vcl/graphics/FontMatches.h"
#include "platform/vcl/graphics/TextContext.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <freetype/ftadvanc.h>
#include <glib.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace vcl {

namespace {

// The font configuration pango matches with, once its loading (on a thread of pango's) is done.
FcConfig* PangoFontConfig() {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    return PANGO_IS_FC_FONT_MAP(map) ? pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(map)) : nullptr;
}

// What fontconfig matches for a family's first font as pango asks for it: the pattern it asks
// for, substituted the same way. The configuration may render a font differently at some sizes (no
// hinting for small ones); the file does not depend on the size. Null when nothing matches; config
// is the configuration matched with.
FcPattern* MatchFamily(const std::string& family, int weight, double pixelSize,
                       const cairo_font_options_t* options, FcConfig*& config) {
    constexpr double Dpi = TFont::PixelsPerInch;
    config = PangoFontConfig();
    if (!config)
        config = FcConfigGetCurrent(); // as for pango
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(weight));
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    FcPatternAddDouble(pattern, FC_DPI, Dpi);
    FcPatternAddDouble(pattern, FC_SIZE, pixelSize * 72 / Dpi);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    cairo_ft_font_options_substitute(options, pattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    return match;
}

// The font face pango draws a matched font from, and what the plain lines need to know of it.
TFamilyFont FontOfMatch(FcPattern* match) {
    TFamilyFont found;
    FcChar8* file = nullptr;
    int index = 0;
    FcBool embolden = FcFalse, variable = FcFalse, scalable = FcFalse;
    FcMatrix* matrix = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        found.File = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
    FcPatternGetBool(match, FC_VARIABLE, 0, &variable);
    FcPatternGetBool(match, FC_SCALABLE, 0, &scalable);
    found.Index = index;
    // Made-up styles and variations change what pango shapes and draws beyond the font's own tables,
    // and bitmap fonts come in sizes of their own.
    found.Plain = !found.File.empty() && scalable && !embolden && !variable && index < 0x10000 &&
                  FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) != FcResultMatch;
    found.Face = cairo_ft_font_face_create_for_pattern(match);
    if (cairo_font_face_status(found.Face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(found.Face);
        found.Face = nullptr;
    }
    return found;
}

// The family's font, matched once for the process (cairo's faces may be shared by threads): for
// any size when size is 0 (icon fonts render alike at every size), else for that size in pango
// units. Its face is null when fontconfig has none, or when too many sizes were asked for. A match
// remembered from an earlier run is taken as it is: the font configuration is then not read.
const TFamilyFont& FamilyFont(const std::string& family, int weight, int size,
                              const cairo_font_options_t* options) {
    constexpr size_t MostFonts = 1024;
    static const TFamilyFont none;
    static std::mutex lock;
    static std::map<std::tuple<std::string, int, int>, TFamilyFont> fonts;
    const std::lock_guard guard(lock);
    auto found = fonts.find({family, weight, size});
    if (found != fonts.end())
        return found->second;
    if (fonts.size() >= MostFonts)
        return none;
    const TFontMatchKey key{family, weight, size};
    FcPattern* match = RememberedFontMatch(key);
    if (!match) {
        FcConfig* config = nullptr;
        match = MatchFamily(family, weight, size ? double(size) / PANGO_SCALE : 16, options, config);
        if (match)
            RememberFontMatch(key, match, config);
    }
    TFamilyFont font;
    if (match) {
        font = FontOfMatch(match);
        FcPatternDestroy(match);
    }
    return fonts.emplace(std::tuple{family, weight, size}, std::move(font)).first->second;
}

struct TScaledFonts {
    // By family, weight and size: the owners of the scaled fonts.
    std::unordered_map<std::string, TDirectFont> Fonts;
    // By the font's own name, height and boldness, which decide those: no description is made for
    // a font asked again.
    std::unordered_map<std::string, TDirectFont> ByFont;
    ~TScaledFonts() {
        for (auto& [key, font] : Fonts)
            cairo_scaled_font_destroy(font.Scaled);
    }
};

// The key of a font's own fields that decide its direct font.
std::string OwnFontKey(const TFont& font, bool sized) {
    std::string key = font.Name();
    key += '\0';
    key += std::to_string(font.Height());
    key += (font.Style() & fsBold) ? "|bold" : "|";
    key += sized ? "|sized" : "|";
    return key;
}

} // namespace

TDirectFont DirectFont(const TFont& font, bool sized) {
    constexpr size_t MostFonts = 64;
    thread_local TScaledFonts cache;
    std::string ownKey = OwnFontKey(font, sized);
    if (const auto found = cache.ByFont.find(ownKey); found != cache.ByFont.end())
        return found->second;
    if (cache.ByFont.size() >= 4 * MostFonts)
        cache.ByFont.clear(); // many names of the same fonts
    PangoFontDescription* desc = font.CreateDescription();
    // Pango's size: the description's, in whole pango units.
    const int size = pango_font_description_get_size(desc);
    const std::string family = pango_font_description_get_family(desc);
    const int weight = pango_font_description_get_weight(desc);
    pango_font_description_free(desc);
    const std::string key =
        family + '|' + std::to_string(weight) + '|' + std::to_string(size) + (sized ? "|sized" : "");
    if (const auto found = cache.Fonts.find(key); found != cache.Fonts.end())
        return cache.ByFont.emplace(std::move(ownKey), found->second).first->second;
    cairo_font_options_t* options = CreateTextFontOptions();
    TDirectFont direct;
    direct.Family = &FamilyFont(family, weight, sized ? size : 0, options);
    direct.Size = size;
    if (direct.Family->Face) {
        const double pixels = double(size) / PANGO_SCALE;
        cairo_matrix_t matrix, identity;
        cairo_matrix_init_scale(&matrix, pixels, pixels);
        cairo_matrix_init_identity(&identity);
        direct.Scaled = cairo_scaled_font_create(direct.Family->Face, &matrix, &identity, options);
        if (cairo_scaled_font_status(direct.Scaled) != CAIRO_STATUS_SUCCESS) {
            cairo_scaled_font_destroy(direct.Scaled);
            direct.Scaled = nullptr;
        }
    }
    cairo_font_options_destroy(options);
    if (cache.Fonts.size() >= MostFonts) {
        for (auto& [known, old] : cache.Fonts)
            cairo_scaled_font_destroy(old.Scaled);
        cache.Fonts.clear();
        cache.ByFont.clear();
    }
    cache.Fonts.emplace(key, direct);
    cache.ByFont.emplace(std::move(ownKey), direct);
    return direct;
}

namespace {

// Only the icon glyphs of the private-use area: other characters may form ligatures in an icon font
// or come from other fonts, which pango's shaping and font fallback handle.
bool AllPrivateUse(const std::string& text) {
    if (text.empty() || !g_utf8_validate(text.data(), gssize(text.size()), nullptr))
        return false;
    for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        if (c < 0xE000 || c > 0xF8FF)
            return false;
    }
    return true;
}

// Pango's logical line of one icon font: its ascent and ascent plus descent in pango units rounded
// up to whole pixels, as it rounds the metrics of fonts with hinted metrics.
void SetLineExtents(cairo_scaled_font_t* scaled, TGlyphLine& line) {
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(scaled, &extents);
    const int ascent = PANGO_UNITS_CEIL(pango_units_from_double(extents.ascent));
    const int height = PANGO_UNITS_CEIL(pango_units_from_double(extents.ascent + extents.descent));
    line.Baseline = PANGO_PIXELS(ascent);
    line.Height = PANGO_PIXELS(height);
}

} // namespace

std::optional<TGlyphLine> IconLine(const TFont& font, const std::string& shown) {
    if (!font.IsIconFont() || font.Style() != 0 || !AllPrivateUse(shown))
        return std::nullopt;
    cairo_scaled_font_t* scaled = DirectFont(font, false).Scaled;
    if (!scaled)
        return std::nullopt;
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(scaled, 0, 0, shown.data(), int(shown.size()), &glyphs, &count,
                                         nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    TGlyphLine line;
    line.Font = scaled;
    line.Glyphs.assign(glyphs, glyphs + count);
    cairo_glyph_free(glyphs);
    // Glyph 0 is the font's "missing" glyph: pango would look for the character in other fonts.
    int width = 0;
    for (cairo_glyph_t& glyph : line.Glyphs) {
        if (glyph.index == 0)
            return std::nullopt;
        cairo_text_extents_t extents;
        cairo_scaled_font_glyph_extents(scaled, &glyph, 1, &extents);
        glyph.x = width;
        // Pango rounds advances to whole pixels (hinted ones are whole already; tiny sizes are not
        // hinted).
        width += PANGO_PIXELS(pango_units_from_double(extents.x_advance));
    }
    line.Width = width;
    SetLineExtents(scaled, line);
    return line;
}

void DrawGlyphLine(cairo_t* cr, const TGlyphLine& line, int left, int top) {
    std::vector<cairo_glyph_t> placed = line.Glyphs;
    for (cairo_glyph_t& glyph : placed) {
        glyph.x += left;
        glyph.y += top + line.Baseline;
    }
    cairo_set_scaled_font(cr, line.Font);
    cairo_show_glyphs(cr, placed.data(), int(placed.size()));
}

int WholeEmLineHeight(cairo_scaled_font_t* scaled) {
    if (!scaled || cairo_scaled_font_get_type(scaled) != CAIRO_FONT_TYPE_FT)
        return 0;
    FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
    if (!face)
        return 0;
    int ems = 0;
    const int unitsPerEm = face->units_per_EM;
    // Outline fonts without variation axes: their whole ems scale to whole pixels exactly.
    if (FT_IS_SCALABLE(face) && !FT_HAS_MULTIPLE_MASTERS(face) && unitsPerEm > 0 &&
        face->ascender % unitsPerEm == 0 && face->descender % unitsPerEm == 0)
        ems = (face->ascender - face->descender) / unitsPerEm;
    cairo_ft_scaled_font_unlock_face(scaled);
    return ems;
}

TSize IconWholeEms(const TGlyphLine& line) {
    if (line.Glyphs.size() != 1)
        return {0, 0};
    FT_Face face = cairo_ft_scaled_font_lock_face(line.Font);
    if (!face)
        return {0, 0};
    // The advance the glyph is shaped with: the font's own, in font units.
    FT_Fixed advance = 0;
    const int unitsPerEm = face->units_per_EM;
    if (FT_Get_Advance(face, FT_UInt(line.Glyphs[0].index), FT_LOAD_NO_SCALE, &advance) != 0)
        advance = 0;
    cairo_ft_scaled_font_unlock_face(line.Font);
    const int ems =
        unitsPerEm > 0 && advance > 0 && advance % unitsPerEm == 0 ? int(advance / unitsPerEm) : 0;
    const TSize size{ems, WholeEmLineHeight(line.Font)};
    return size.cx > 0 && size.cy > 0 ? size : TSize{0, 0};
}

} // namespace vcl
