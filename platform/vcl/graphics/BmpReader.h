#pragma once
// Our own BMP reader and writer. Reads 1/4/8-bit palette, 16-bit (5-5-5 or bit fields), 24- and
// 32-bit images, bottom-up or top-down, with the core, info, V4 and V5 headers, and RLE4/RLE8.
// Damaged or unsupported data raises rtl::EInvalidGraphic "Bitmap image is not valid".

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vcl {

class TBitmap;

// Fills dest: 32 bit (straight alpha when the file carries an alpha mask) or 24 bit.
void ReadBmp(const uint8_t* data, size_t size, TBitmap& dest);
std::vector<uint8_t> WriteBmp(const TBitmap& source);

} // namespace vcl
