#pragma once
// Drawing pictures with an opacity, and PNG images turned into 32-bit bitmaps with their alpha.

#include "platform/vcl/graphics/Graphics.h"

#include <memory>
#include <string>

namespace vcl {
class TBitmap;
class TCanvas;
class TGraphic;
class TPngImage;
} // namespace vcl

namespace Tarn {

// Draws graphic stretched into rect with the opacity on top of its own alpha; nothing without a
// graphic. Inside the canvas's change bracket.
void DrawGraphicOpacity(vcl::TCanvas& canvas, const vcl::TRect& rect, const vcl::TGraphic* graphic,
                        uint8_t opacity);
void DrawGraphicInRect(vcl::TCanvas& canvas, vcl::TRect rect, const vcl::TGraphic* graphic, uint8_t opacity);

// bitmap becomes a 32-bit copy of png with its alpha (premultiplied or straight). PNGs without
// partial transparency, or with samples other than 8 bits, take the plain conversion.
void AssignPngWithAlpha(vcl::TBitmap& bitmap, const vcl::TPngImage* png, bool premultiplied);
// A PNG through AssignPngWithAlpha (premultiplied); other graphics by plain assignment.
void AssignGraphicWithAlpha(vcl::TBitmap& bitmap, const vcl::TGraphic* graphic);

// Loads a picture file (class by extension) into a new 32-bit bitmap. Raises the picture's errors
// (rtl::EFOpenError, rtl::EInvalidGraphic) and hands out nothing then.
std::unique_ptr<vcl::TBitmap> LoadPictureToBitmap(const std::string& fileName);

} // namespace Tarn
