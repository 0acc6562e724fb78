#pragma once
// Glyph lines drawn straight onto an image's pixels with pixman. Each glyph's mask is rendered by
// cairo once per font and glyph (per thread) and composited as cairo composites it, so the pixels
// are cairo's own; a line drawn again (a clock's digits) skips cairo's drawing context.

#include "platform/vcl/graphics/Graphics.h"

#include <pixman.h>

#include <cstdint>
#include <vector>

namespace vcl {

struct TGlyphLine;

// A glyph's mask where the line puts it: Ink is the mask's box from the line's left edge and top.
struct TPlacedMask {
    pixman_image_t* Mask = nullptr; // the thread's cache's
    TRect Ink;
};

// The line's inked glyphs' masks, in order; false when the line needs cairo: glyphs whose inked
// boxes overlap (cairo sums those in one mask first), origins between pixels, or a mask that
// cannot be made.
bool PlaceGlyphMasks(const TGlyphLine& line, std::vector<TPlacedMask>& placed);

// Composites placed masks in the opaque colour (0xRRGGBB) over the image, the line's top left at
// (left, top), within clip (image coordinates).
void CompositeGlyphMasks(pixman_image_t* image, const std::vector<TPlacedMask>& placed, int left, int top,
                         uint32_t rgb, const TRect& clip);

} // namespace vcl
