// Plain text lines: the font's file shaped by HarfBuzz as pango shapes one run of it (OpenType
// advances at pango's scale, each rounded to whole pixels, and the line's extents from the same
// font), on the cairo face pango draws it from.

#include "platform/vcl/graphics/PlainGlyphs.h"

#include <glib.h>
#include <harfbuzz/hb.h>
#include <pango/pangocairo.h>

#include <map>
#include <memory>
#include <mutex>

namespace vcl {

namespace {

// Characters that one font shapes alone, left to right, as pango does: Latin letters without
// combining marks, digits, the space, common punctuation and currency signs.
bool PlainCharacter(gunichar c) {
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA1 && c <= 0x24F && c != 0xAD) ||
           (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) || (c >= 0x20A0 && c <= 0x20BF) ||
           c == 0x2122;
}

// The script pango gives a run of such characters: Latin when it holds a letter, else common.
bool PlainText(const std::string& text, hb_script_t& script) {
    if (text.empty() || !g_utf8_validate(text.data(), gssize(text.size()), nullptr))
        return false;
    script = HB_SCRIPT_COMMON;
    for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        if (!PlainCharacter(c))
            return false;
        if (g_unichar_isalpha(c))
            script = HB_SCRIPT_LATIN;
    }
    return true;
}

// The HarfBuzz faces of font files, made once for the process (HarfBuzz's faces may be shared by
// threads) and let go at its end.
struct TShapingFaces {
    std::mutex Lock;
    std::map<std::pair<std::string, int>, hb_face_t*> Faces;
    ~TShapingFaces() {
        for (auto& [file, face] : Faces)
            hb_face_destroy(face);
    }
};

// The HarfBuzz face of a family's font file; null when the file cannot be read.
hb_face_t* ShapingFace(const TFamilyFont& family) {
    static TShapingFaces faces;
    const std::lock_guard guard(faces.Lock);
    auto found = faces.Faces.find({family.File, family.Index});
    if (found == faces.Faces.end()) {
        hb_face_t* face = nullptr;
        if (hb_blob_t* blob = hb_blob_create_from_file_or_fail(family.File.c_str())) {
            face = hb_face_create(blob, unsigned(family.Index));
            hb_blob_destroy(blob);
            if (hb_face_get_glyph_count(face) == 0) {
                hb_face_destroy(face);
                face = nullptr;
            }
        }
        found = faces.Faces.emplace(std::pair{family.File, family.Index}, face).first;
    }
    return found->second;
}

struct TShapingFonts {
    std::map<std::pair<hb_face_t*, int>, hb_font_t*> Fonts;
    ~TShapingFonts() {
        for (auto& [key, font] : Fonts)
            hb_font_destroy(font);
    }
};

// The HarfBuzz font of a face at pango's size, in pango units as pango scales it; per thread.
hb_font_t* ShapingFont(hb_face_t* face, int size) {
    constexpr size_t MostFonts = 64;
    thread_local TShapingFonts cache;
    if (const auto found = cache.Fonts.find({face, size}); found != cache.Fonts.end())
        return found->second;
    if (cache.Fonts.size() >= MostFonts) {
        for (auto& [known, old] : cache.Fonts)
            hb_font_destroy(old);
        cache.Fonts.clear();
    }
    hb_font_t* font = hb_font_create(face);
    hb_font_set_scale(font, size, size);
    cache.Fonts.emplace(std::pair{face, size}, font);
    return font;
}

// The language pango shapes with: its text context's, the user's default language.
hb_language_t ShapingLanguage() {
    PangoLanguage* language = pango_language_get_default();
    return hb_language_from_string(language ? pango_language_to_string(language) : "", -1);
}

} // namespace

std::optional<TGlyphLine> PlainLine(const TFont& font, const std::string& text) {
    hb_script_t script;
    if (font.IsIconFont() || (font.Style() & ~fsBold) != 0 || !PlainText(text, script))
        return std::nullopt;
    const TDirectFont direct = DirectFont(font, true);
    if (!direct.Scaled || !direct.Family->Plain)
        return std::nullopt;
    hb_face_t* face = ShapingFace(*direct.Family);
    if (!face)
        return std::nullopt;
    std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(), hb_buffer_destroy);
    hb_buffer_add_utf8(buffer.get(), text.data(), int(text.size()), 0, int(text.size()));
    hb_buffer_set_direction(buffer.get(), HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer.get(), script);
    hb_buffer_set_language(buffer.get(), ShapingLanguage());
    hb_buffer_set_flags(buffer.get(), hb_buffer_flags_t(HB_BUFFER_FLAG_BOT | HB_BUFFER_FLAG_EOT));
    hb_font_t* shaping = ShapingFont(face, direct.Size);
    hb_shape(shaping, buffer.get(), nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
    TGlyphLine line;
    line.Font = direct.Scaled;
    line.Glyphs.reserve(count);
    // Pango rounds each advance and offset to whole pixels.
    int pen = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (infos[i].codepoint == 0)
            return std::nullopt; // pango would take the character from another font
        cairo_glyph_t glyph;
        glyph.index = infos[i].codepoint;
        glyph.x = double(pen + PANGO_UNITS_ROUND(positions[i].x_offset)) / PANGO_SCALE;
        glyph.y = double(PANGO_UNITS_ROUND(-positions[i].y_offset)) / PANGO_SCALE;
        line.Glyphs.push_back(glyph);
        pen += PANGO_UNITS_ROUND(positions[i].x_advance);
    }
    line.Width = PANGO_PIXELS(pen);
    // Pango's line of one font with hinted metrics: the font's own ascent and descent at its scale,
    // each rounded up to whole pixels.
    hb_font_extents_t extents;
    hb_font_get_h_extents(shaping, &extents);
    const int ascent = PANGO_UNITS_CEIL(extents.ascender), descent = PANGO_UNITS_CEIL(-extents.descender);
    line.Baseline = PANGO_PIXELS(ascent);
    line.Height = PANGO_PIXELS(ascent + descent);
    return line;
}

} // namespace vcl
