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
#include <unordered_map>
#include <vector>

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

// A glyph as HarfBuzz shaped it, in pango units.
struct TShapedGlyph {
    uint32_t Glyph = 0;
    hb_position_t XAdvance = 0, XOffset = 0, YOffset = 0;
};

// A character shaped alone, as a piece of a longer line: Safe when HarfBuzz flagged nothing that
// characters beside it could change (a ligature, or a rule of the layout tables that reaches past
// it); pairs of the older kerning table it does not flag (PairJoins looks at those).
struct TShapedPiece {
    bool Safe = false;
    std::vector<TShapedGlyph> Glyphs;
};

// A HarfBuzz font at a size with what it has told: its extents, the pieces shaped in it, and which
// pairs of pieces shape as the two pieces side by side.
struct TShapingFont {
    hb_font_t* Font = nullptr;
    hb_font_extents_t Extents{};
    std::unordered_map<uint64_t, TShapedPiece> Pieces;
    std::unordered_map<uint64_t, bool> Pairs;
};

struct TShapingFonts {
    std::map<std::pair<hb_face_t*, int>, TShapingFont> Fonts;
    ~TShapingFonts() {
        for (auto& [key, font] : Fonts)
            hb_font_destroy(font.Font);
    }
};

// The HarfBuzz font of a face at pango's size, in pango units as pango scales it; per thread.
TShapingFont& ShapingFont(hb_face_t* face, int size) {
    constexpr size_t MostFonts = 64;
    thread_local TShapingFonts cache;
    if (const auto found = cache.Fonts.find({face, size}); found != cache.Fonts.end())
        return found->second;
    if (cache.Fonts.size() >= MostFonts) {
        for (auto& [known, old] : cache.Fonts)
            hb_font_destroy(old.Font);
        cache.Fonts.clear();
    }
    TShapingFont font;
    font.Font = hb_font_create(face);
    hb_font_set_scale(font.Font, size, size);
    hb_font_get_h_extents(font.Font, &font.Extents);
    return cache.Fonts.emplace(std::pair{face, size}, std::move(font)).first->second;
}

// The language pango shapes with: its text context's, the user's default language.
hb_language_t ShapingLanguage() {
    PangoLanguage* language = pango_language_get_default();
    return hb_language_from_string(language ? pango_language_to_string(language) : "", -1);
}

// Shapes text in font as pango shapes one run of it: left to right, in the script given and the
// user's language, bounded by the text's beginning and end where asked; with the flags that tell
// where it may be joined to other text when asked.
void Shape(hb_font_t* font, const char* text, int length, hb_script_t script, bool beginning, bool end,
           bool joinable, std::vector<TShapedGlyph>& glyphs, bool* joinsSafely = nullptr) {
    thread_local std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(),
                                                                                   hb_buffer_destroy);
    hb_buffer_clear_contents(buffer.get());
    hb_buffer_add_utf8(buffer.get(), text, length, 0, length);
    hb_buffer_set_direction(buffer.get(), HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer.get(), script);
    hb_buffer_set_language(buffer.get(), ShapingLanguage());
    unsigned flags = (beginning ? HB_BUFFER_FLAG_BOT : 0) | (end ? HB_BUFFER_FLAG_EOT : 0);
    if (joinable)
        flags |= HB_BUFFER_FLAG_PRODUCE_UNSAFE_TO_CONCAT;
    hb_buffer_set_flags(buffer.get(), hb_buffer_flags_t(flags));
    hb_shape(font, buffer.get(), nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
    bool safe = true;
    for (unsigned i = 0; i < count; ++i) {
        glyphs.push_back(
            {infos[i].codepoint, positions[i].x_advance, positions[i].x_offset, positions[i].y_offset});
        if (hb_glyph_info_get_glyph_flags(&infos[i]) & HB_GLYPH_FLAG_UNSAFE_TO_CONCAT)
            safe = false;
    }
    if (joinsSafely)
        *joinsSafely = safe;
}

bool operator==(const TShapedGlyph& a, const TShapedGlyph& b) {
    return a.Glyph == b.Glyph && a.XAdvance == b.XAdvance && a.XOffset == b.XOffset && a.YOffset == b.YOffset;
}

// A character of a text with where it stands, as a key: the text's beginning and end shape apart.
uint64_t PieceKey(gunichar c, hb_script_t script, bool first, bool last) {
    return (uint64_t(c) << 3) | (script == HB_SCRIPT_LATIN ? 4 : 0) | (first ? 2 : 0) | (last ? 1 : 0);
}

// A character shaped alone where it stands in a text, once per font.
const TShapedPiece& Piece(TShapingFont& font, const char* p, const char* next, hb_script_t script, bool first,
                          bool last) {
    const uint64_t key = PieceKey(g_utf8_get_char(p), script, first, last);
    auto found = font.Pieces.find(key);
    if (found == font.Pieces.end()) {
        TShapedPiece piece;
        Shape(font.Font, p, int(next - p), script, first, last, true, piece.Glyphs, &piece.Safe);
        found = font.Pieces.emplace(key, std::move(piece)).first;
    }
    return found->second;
}

// Whether two neighbouring characters (from p to end) shape as their pieces side by side. HarfBuzz
// flags a piece that a rule of the font's layout tables could shape otherwise beside others, but not
// one that a pair of the older kerning table moves: each pair is shaped once per font to see.
bool PairJoins(TShapingFont& font, const char* p, const char* next, const char* end, hb_script_t script,
               bool first, bool last, const TShapedPiece& left, const TShapedPiece& right) {
    constexpr size_t MostPairs = 16384;
    const uint64_t key = (PieceKey(g_utf8_get_char(p), script, first, false) << 24) |
                         PieceKey(g_utf8_get_char(next), script, false, last);
    if (const auto found = font.Pairs.find(key); found != font.Pairs.end())
        return found->second;
    if (font.Pairs.size() >= MostPairs)
        font.Pairs.clear();
    std::vector<TShapedGlyph> pair, joined = left.Glyphs;
    Shape(font.Font, p, int(end - p), script, first, last, false, pair);
    joined.insert(joined.end(), right.Glyphs.begin(), right.Glyphs.end());
    return font.Pairs.emplace(key, pair == joined).first->second;
}

// The text shaped from the pieces of its characters, each shaped once per font (a clock's digits
// come again and again); false when the pieces do not make the text's shaping, which then is
// shaped whole.
bool ShapeByPieces(TShapingFont& font, const std::string& text, hb_script_t script,
                   std::vector<TShapedGlyph>& glyphs) {
    // The pieces stay where they are while the text is put together.
    constexpr size_t MostPieces = 4096;
    if (font.Pieces.size() + text.size() > MostPieces)
        font.Pieces.clear();
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const TShapedPiece* previous = nullptr;
    const char* previousAt = nullptr;
    for (const char* p = begin; p < end;) {
        const char* next = g_utf8_next_char(p);
        const bool first = p == begin, last = next >= end;
        const TShapedPiece& piece = Piece(font, p, next, script, first, last);
        if (!piece.Safe || (previous && !PairJoins(font, previousAt, p, g_utf8_next_char(p), script,
                                                   previousAt == begin, last, *previous, piece)))
            return false;
        glyphs.insert(glyphs.end(), piece.Glyphs.begin(), piece.Glyphs.end());
        previous = &piece;
        previousAt = p;
        p = next;
    }
    return true;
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
    TShapingFont& shaping = ShapingFont(face, direct.Size);
    std::vector<TShapedGlyph> glyphs;
    glyphs.reserve(text.size());
    if (!ShapeByPieces(shaping, text, script, glyphs)) {
        glyphs.clear();
        Shape(shaping.Font, text.data(), int(text.size()), script, true, true, false, glyphs);
    }
    TGlyphLine line;
    line.Font = direct.Scaled;
    line.Glyphs.reserve(glyphs.size());
    // Pango rounds each advance and offset to whole pixels.
    int pen = 0;
    for (const TShapedGlyph& shaped : glyphs) {
        if (shaped.Glyph == 0)
            return std::nullopt; // pango would take the character from another font
        cairo_glyph_t glyph;
        glyph.index = shaped.Glyph;
        glyph.x = double(pen + PANGO_UNITS_ROUND(shaped.XOffset)) / PANGO_SCALE;
        glyph.y = double(PANGO_UNITS_ROUND(-shaped.YOffset)) / PANGO_SCALE;
        line.Glyphs.push_back(glyph);
        pen += PANGO_UNITS_ROUND(shaped.XAdvance);
    }
    line.Width = PANGO_PIXELS(pen);
    // Pango's line of one font with hinted metrics: the font's own ascent and descent at its scale,
    // each rounded up to whole pixels.
    const int ascent = PANGO_UNITS_CEIL(shaping.Extents.ascender),
              descent = PANGO_UNITS_CEIL(-shaping.Extents.descender);
    line.Baseline = PANGO_PIXELS(ascent);
    line.Height = PANGO_PIXELS(ascent + descent);
    return line;
}

} // namespace vcl
