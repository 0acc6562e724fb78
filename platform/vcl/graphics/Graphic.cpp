/*
 * Supplies the shared behaviour that picture classes inherit. Drawing, and converting to a bitmap
 * through AssignTo, both rest on the derived class's CreateSurface, while loading from a file
 * reads all the bytes first and passes them to the derived LoadFromMemory. Setters report through
 * Changed, which calls OnChange synchronously when a handler is set.
 */
#include "platform/vcl/graphics/Graphic.h"

#include "platform/rtl/Exception.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"

#include <cairo.h>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace vcl {

TGraphic::~TGraphic() = default;

// Setting the value already held returns early, so OnChange fires for real changes alone.
void TGraphic::SetTransparent(bool value) {
    if (value == FTransparent)
        return;
    FTransparent = value;
    Changed();
}

void TGraphic::Changed() {
    if (OnChange)
        OnChange(*this);
}

void TGraphic::Draw(TCanvas& canvas, const TRect& rect) const {
    cairo_surface_t* surface = CreateSurface();
    if (!surface)
        return;
    // The source rectangle is the whole picture, so a rect of another size stretches it.
    canvas.PaintSurface(surface, TRect(0, 0, Width(), Height()), rect, 1.0);
    cairo_surface_destroy(surface);
}

void TGraphic::LoadFromFile(const std::string& fileName) {
    const std::vector<uint8_t> bytes = ReadGraphicFile(fileName);
    LoadFromMemory(bytes.data(), bytes.size());
}

void TGraphic::RaiseAssignError(const TGraphic& source) const {
    throw rtl::EConvertError(std::string("Cannot assign a ") + source.ClassName() + " to a " + ClassName() +
                             ".");
}

void TGraphic::Assign(const TGraphic& source) {
    // The base class understands no source at all; derived classes handle the kinds they know.
    RaiseAssignError(source);
}

void TGraphic::AssignTo(TBitmap& dest) const {
    // Any graphic converts through its drawn picture: premultiplied 32 bit.
    TBitmap result(Width(), Height(), pf32bit);
    result.SetAlphaFormat(afPremultiplied);
    if (!Empty())
        Draw(result.Canvas(), TRect(0, 0, Width(), Height()));
    // The result is swapped in last, so dest keeps its old picture if drawing throws.
    dest.Swap(result);
}

std::vector<uint8_t> ReadGraphicFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw rtl::EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    std::vector<uint8_t> bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
        throw rtl::EFOpenError("Cannot open file \"" + fileName + "\". Not a readable file");
    bytes.resize(size_t(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    if (!in)
        throw rtl::EReadError("Stream read error");
    return bytes;
}

bool PictureSizeAllowed(uint64_t width, uint64_t height, uint64_t frames) {
    if (width == 0 || height == 0 || frames == 0 || width > MaxPictureSide || height > MaxPictureSide)
        return false;
    // Dividing the budget keeps frames out of the product, and the side check above bounds width *
    // height. At 1920 x 1080 (2073600 pixels) 32 frames fit, as 67108864 / 32 is 2097152, but 33
    // do not.
    return width * height <= MaxPicturePixels / frames;
}

} // namespace vcl
