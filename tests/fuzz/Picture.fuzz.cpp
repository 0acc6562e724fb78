// Fuzz target for the picture loaders: any bytes either load as a picture within the accepted limits
// (sides a drawing surface can hold, all frames within the pixel budget) that then draws, or raise
// the picture error; nothing else escapes. One executable per format, chosen by
// QUELLORA_FUZZ_PICTURE (bmp, png, gif, jpeg, ico). Built for libFuzzer (QUELLORA_LIBFUZZER, clang) and
// everywhere with the stand-alone driver in FuzzDriver.cpp.

#include "platform/rtl/Exception.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/GifImage.h"
#include "platform/vcl/graphics/Icon.h"
#include "platform/vcl/graphics/JpegImage.h"
#include "platform/vcl/graphics/PngImage.h"

#include <cairo.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace vcl;

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "Picture fuzz target: %s\n", what);
        std::abort();
    }
}

void CheckLoaded(const TGraphic& picture, uint64_t frames) {
    Check(!picture.Empty(), "a loaded picture is empty");
    Check(PictureSizeAllowed(uint64_t(picture.Width()), uint64_t(picture.Height()), frames),
          "a loaded picture is larger than the limits");
    cairo_surface_t* surface = picture.CreateSurface();
    Check(surface && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS,
          "a loaded picture gives no surface");
    cairo_surface_destroy(surface);
    TBitmap target(4, 4, pf32bit);
    target.Canvas().StretchDraw(TRect(0, 0, 4, 4), picture);
}

template <class TPicture> TPicture* Load(TPicture& picture, const uint8_t* data, size_t size) {
    try {
        picture.LoadFromMemory(data, size);
    } catch (const rtl::EInvalidGraphic&) {
        Check(picture.Empty(), "a refused picture changed the graphic");
        return nullptr;
    }
    return &picture;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* kind = QUELLORA_FUZZ_PICTURE;
    if (std::strcmp(kind, "bmp") == 0) {
        TBitmap bitmap;
        if (Load(bitmap, data, size))
            CheckLoaded(bitmap, 1);
    } else if (std::strcmp(kind, "png") == 0) {
        TPngImage png;
        if (Load(png, data, size))
            CheckLoaded(png, 1);
    } else if (std::strcmp(kind, "gif") == 0) {
        TGIFImage gif;
        if (Load(gif, data, size)) {
            CheckLoaded(gif, uint64_t(gif.FrameCount()));
            for (int i = 0; i < gif.FrameCount(); ++i)
                Check(gif.Frame(i).Width() == gif.Width() && gif.Frame(i).Height() == gif.Height(),
                      "a frame differs from the screen size");
        }
    } else if (std::strcmp(kind, "ico") == 0) {
        TIcon icon;
        if (Load(icon, data, size))
            CheckLoaded(icon, 1);
    } else {
        TJPEGImage jpeg;
        if (Load(jpeg, data, size))
            CheckLoaded(jpeg, 1);
    }
    return 0;
}
