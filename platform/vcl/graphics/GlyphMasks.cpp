#include "platform/vcl/graphics/GlyphMasks.h"

#include "platform/vcl/graphics/IconGlyphs.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace vcl {

namespace {

// A glyph's mask, cut to its inked pixels, and where it lies from the glyph's origin.
struct TGlyphMask {
    pixman_image_t* Mask = nullptr; // null for a glyph without ink (a space)
    TRect Ink;
};

struct TMaskKey {
    cairo_scaled_font_t* Font;
    unsigned long Index;
    bool operator==(const TMaskKey& other) const { return Font == other.Font && Index == other.Index; }
};

struct TMaskKeyHash {
    size_t operator()(const TMaskKey& key) const {
        return std::hash<const void*>()(key.Font) ^
               (std::hash<unsigned long>()(key.Index) * 0x9E3779B97F4A7C15ull);
    }
};

// The masks made on this thread. The fonts are referenced while their masks are kept, so that no
// other font takes a known font's address.
class TGlyphMasks {
public:
    ~TGlyphMasks() { Clear(); }

    const TGlyphMask* Find(cairo_scaled_font_t* font, unsigned long index) {
        const TMaskKey key{font, index};
        if (const auto known = FMasks.find(key); known != FMasks.end())
            return &known->second;
        TGlyphMask mask;
        if (!Render(font, index, mask))
            return nullptr;
        if (FFonts.insert(font).second)
            cairo_scaled_font_reference(font);
        return &FMasks.emplace(key, mask).first->second;
    }

    // Room for a line of count glyphs: the masks go when that many more would pass the most kept
    // (never during a line, whose masks are in use).
    void MakeRoom(size_t count) {
        constexpr size_t MostKept = 4096;
        if (FMasks.size() + count > MostKept)
            Clear();
    }

private:
    void Clear() {
        for (auto& [key, mask] : FMasks)
            if (mask.Mask)
                pixman_image_unref(mask.Mask);
        FMasks.clear();
        for (cairo_scaled_font_t* font : FFonts)
            cairo_scaled_font_destroy(font);
        FFonts.clear();
    }

    // The glyph as cairo draws it at a whole-pixel origin, drawn in a box a little larger than its
    // measured ink and kept as the pixels it inked.
    static bool Render(cairo_scaled_font_t* font, unsigned long index, TGlyphMask& mask) {
        if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS)
            return false;
        cairo_glyph_t glyph{index, 0, 0};
        cairo_text_extents_t extents;
        cairo_scaled_font_glyph_extents(font, &glyph, 1, &extents);
        if (extents.width <= 0 || extents.height <= 0)
            return true;
        constexpr int Margin = 2; // antialiased edges beyond the measured ink
        const int left = int(std::floor(extents.x_bearing)) - Margin,
                  top = int(std::floor(extents.y_bearing)) - Margin;
        const int width = int(std::ceil(extents.x_bearing + extents.width)) + Margin - left,
                  height = int(std::ceil(extents.y_bearing + extents.height)) + Margin - top;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
        cairo_t* cr = cairo_create(surface);
        cairo_set_scaled_font(cr, font);
        glyph.x = -left;
        glyph.y = -top;
        cairo_show_glyphs(cr, &glyph, 1);
        const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const auto* pixels = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        TRect inked(width, height, 0, 0);
        for (int y = 0; drawn && y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (pixels[size_t(y) * stride + x]) {
                    inked.Left = std::min(inked.Left, x);
                    inked.Top = std::min(inked.Top, y);
                    inked.Right = std::max(inked.Right, x + 1);
                    inked.Bottom = std::max(inked.Bottom, y + 1);
                }
        bool kept = drawn;
        if (drawn && !inked.IsEmpty()) {
            mask.Mask = pixman_image_create_bits(PIXMAN_a8, inked.Width(), inked.Height(), nullptr, 0);
            kept = mask.Mask != nullptr;
        }
        if (mask.Mask) {
            auto* to = reinterpret_cast<uint8_t*>(pixman_image_get_data(mask.Mask));
            const int toStride = pixman_image_get_stride(mask.Mask);
            for (int y = 0; y < inked.Height(); ++y)
                std::memcpy(to + size_t(y) * toStride, pixels + size_t(inked.Top + y) * stride + inked.Left,
                            size_t(inked.Width()));
            mask.Ink = inked;
            mask.Ink.Offset(left, top);
        }
        cairo_surface_destroy(surface);
        return kept;
    }

    std::unordered_map<TMaskKey, TGlyphMask, TMaskKeyHash> FMasks;
    std::unordered_set<cairo_scaled_font_t*> FFonts;
};

TGlyphMasks& ThreadMasks() {
    thread_local TGlyphMasks masks;
    return masks;
}

// The solid colour source, kept while the colour stays.
pixman_image_t* SolidSource(uint32_t rgb) {
    struct TSource {
        pixman_image_t* Image = nullptr;
        uint32_t Rgb = 0;
        ~TSource() {
            if (Image)
                pixman_image_unref(Image);
        }
    };
    thread_local TSource source;
    if (!source.Image || source.Rgb != rgb) {
        if (source.Image)
            pixman_image_unref(source.Image);
        // 8-bit channels widened as cairo widens them (c * 257).
        const pixman_color_t color{uint16_t(((rgb >> 16) & 0xFF) * 257), uint16_t(((rgb >> 8) & 0xFF) * 257),
                                   uint16_t((rgb & 0xFF) * 257), 0xFFFF};
        source.Image = pixman_image_create_solid_fill(&color);
        source.Rgb = rgb;
    }
    return source.Image;
}

} // namespace

bool PlaceGlyphMasks(const TGlyphLine& line, std::vector<TPlacedMask>& placed) {
    placed.clear();
    TGlyphMasks& masks = ThreadMasks();
    masks.MakeRoom(line.Glyphs.size());
    for (const cairo_glyph_t& glyph : line.Glyphs) {
        // Whole-pixel origins only: elsewhere cairo rounds each one itself.
        if (int(glyph.x) != glyph.x || int(glyph.y) != glyph.y)
            return false;
        const int x = int(glyph.x), y = int(glyph.y) + line.Baseline;
        const TGlyphMask* mask = masks.Find(line.Font, glyph.index);
        if (!mask)
            return false;
        if (!mask->Mask)
            continue;
        TRect ink = mask->Ink;
        ink.Offset(x, y);
        // Inked pixels that two glyphs share: cairo sums them in a mask first.
        for (const TPlacedMask& other : placed)
            if (!IntersectRect(ink, other.Ink).IsEmpty())
                return false;
        placed.push_back({mask->Mask, ink});
    }
    return true;
}

void CompositeGlyphMasks(pixman_image_t* image, const std::vector<TPlacedMask>& placed, int left, int top,
                         uint32_t rgb, const TRect& clip) {
    pixman_image_t* source = placed.empty() ? nullptr : SolidSource(rgb);
    for (const TPlacedMask& glyph : placed) {
        TRect box = glyph.Ink;
        box.Offset(left, top);
        const TRect shown = IntersectRect(box, clip);
        if (shown.IsEmpty())
            continue;
        pixman_image_composite32(PIXMAN_OP_OVER, source, glyph.Mask, image, 0, 0, shown.Left - box.Left,
                                 shown.Top - box.Top, shown.Left, shown.Top, shown.Width(), shown.Height());
    }
}

} // namespace vcl
