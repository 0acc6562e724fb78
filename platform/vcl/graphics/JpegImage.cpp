/*
 * Decodes a whole JPEG from memory into a 32-bit bitmap and then serves as a graphic over that
 * bitmap. LoadFromMemory checks the start marker and hands the data to DecodeJpeg, which drives
 * libjpeg. The library's errors come back through a longjmp to DecodeJpeg's setjmp, as false with
 * a message, and turn into an exception once libjpeg's frames are gone. Sizes, copies, conversions
 * and surfaces are taken from the decoded bitmap, so the compressed data is not needed after
 * loading.
 */
#include "platform/vcl/graphics/JpegImage.h"

#include "platform/rtl/Exception.h"
#include "platform/vcl/graphics/Bitmap.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace vcl {

namespace {

// Manager has to stay the first member: libjpeg hands back only a pointer to it, which the
// handlers cast to the whole struct.
struct TJpegError {
    jpeg_error_mgr Manager;
    jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default error_exit, which ends the process. The text is formatted before the
// jump, as the jump's target destroys the decompressor.
void OnJpegError(j_common_ptr info) {
    auto* err = reinterpret_cast<TJpegError*>(info->err);
    info->err->format_message(info, err->Message);
    longjmp(err->Jump, 1);
}

// A file that ends before its image data does is damaged, not a picture with a grey rest.
void OnJpegMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        OnJpegError(info);
}

// Decodes into rows of B, G, R, 255. Keeps no C++ object alive across the longjmp: the bitmap's
// storage is sized before decoding starts and only written through raw pointers afterwards.
bool DecodeJpeg(const uint8_t* data, size_t size, TBitmap& dest, bool& grayscale, char* message) {
    jpeg_decompress_struct info;
    TJpegError err;
    // Zeroed first so that jpeg_destroy_decompress in the error branch finds null pointers if
    // creation itself fails.
    std::memset(&info, 0, sizeof(info));
    info.err = jpeg_std_error(&err.Manager);
    err.Manager.error_exit = OnJpegError;
    err.Manager.emit_message = OnJpegMessage;
    err.Message[0] = 0;
    // Volatile because it changes between setjmp and a possible longjmp; otherwise its value in
    // the error branch would be indeterminate. Null until the CMYK row is allocated, which free
    // accepts.
    JSAMPROW volatile cmykRow = nullptr;
    if (setjmp(err.Jump)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.Message);
        std::free(cmykRow);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Checked on the header alone, before libjpeg or the bitmap allocates memory for the full
    // size.
    if (!PictureSizeAllowed(info.image_width, info.image_height)) {
        std::snprintf(err.Message, sizeof(err.Message), "the image is too large");
        longjmp(err.Jump, 1);
    }
    // libjpeg converts YCCK to CMYK but neither of them to RGB, so both are read as CMYK and
    // converted row by row below.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    grayscale = info.jpeg_color_space == JCS_GRAYSCALE;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    const int w = int(info.output_width), h = int(info.output_height);
    // No exception may pass libjpeg's frames: a failure here leaves through the error jump.
    bool sized = true;
    try {
        dest.SetPixelFormat(pf32bit);
        dest.SetSize(w, h);
    } catch (...) {
        sized = false;
    }
    // The jump waits until the catch block has ended, so that the exception object is released
    // properly.
    if (!sized) {
        std::snprintf(err.Message, sizeof(err.Message), "out of memory");
        longjmp(err.Jump, 1);
    }
    uint8_t* base = dest.ScanLine(0);
    const int stride = dest.RowBytes();
    if (cmyk) {
        cmykRow = static_cast<JSAMPROW>(std::malloc(size_t(w) * 4));
        if (!cmykRow)
            longjmp(err.Jump, 1);
    }
    while (info.output_scanline < info.output_height) {
        // Taken before the read, since jpeg_read_scanlines advances output_scanline.
        uint8_t* row = base + size_t(info.output_scanline) * stride;
        JSAMPROW target = cmyk ? cmykRow : row;
        jpeg_read_scanlines(&info, &target, 1);
        if (cmyk) { // stored inverted by the usual writers
            for (int x = 0; x < w; ++x) {
                const unsigned c = cmykRow[4 * x], m = cmykRow[4 * x + 1], y = cmykRow[4 * x + 2],
                               k = cmykRow[4 * x + 3];
                // With inverted inks 255 means no ink, so each colour is its ink value scaled by
                // k. For example c=255, m=128, y=0, k=128 gives red 128, green 64, blue 0.
                row[4 * x] = uint8_t(y * k / 255);
                row[4 * x + 1] = uint8_t(m * k / 255);
                row[4 * x + 2] = uint8_t(c * k / 255);
                row[4 * x + 3] = 255;
            }
        }
    }
    jpeg_finish_decompress(&info);
    std::free(cmykRow);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

TJPEGImage::TJPEGImage() : FBitmap(std::make_unique<TBitmap>()) {}
TJPEGImage::~TJPEGImage() = default;

int TJPEGImage::Width() const {
    return FBitmap->Width();
}
int TJPEGImage::Height() const {
    return FBitmap->Height();
}

// Decodes into a separate bitmap and swaps it in only on success, so damaged data leaves the
// present image and its grayscale flag as they were.
void TJPEGImage::LoadFromMemory(const uint8_t* data, size_t size) {
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        throw rtl::EInvalidGraphic("JPEG image is not valid: no JPEG start marker");
    auto loaded = std::make_unique<TBitmap>();
    bool grayscale = false;
    char message[JMSG_LENGTH_MAX] = {};
    if (!DecodeJpeg(data, size, *loaded, grayscale, message))
        throw rtl::EInvalidGraphic(std::string("JPEG image is not valid: ") + message);
    FBitmap = std::move(loaded);
    FGrayscale = grayscale;
    Changed();
}

// Takes only another JPEG image; other classes go to RaiseAssignError. Assigning to itself returns
// early, without a change notice.
void TJPEGImage::Assign(const TGraphic& source) {
    if (&source == this)
        return;
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(&source);
    if (!jpeg)
        RaiseAssignError(source);
    FBitmap->Assign(*jpeg->FBitmap);
    FGrayscale = jpeg->FGrayscale;
    FTransparent = jpeg->FTransparent;
    Changed();
}

// Builds the result apart and swaps it in at the end. The destination's own pixel format picks 32
// or 24 bits, and its Transparent setting is carried over.
void TJPEGImage::AssignTo(TBitmap& dest) const {
    TBitmap result;
    result.Assign(*FBitmap);
    if (dest.PixelFormat() != pf32bit)
        result.SetPixelFormat(pf24bit);
    result.SetTransparent(dest.Transparent());
    dest.Swap(result);
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const {
    auto copy = std::make_unique<TJPEGImage>();
    copy->Assign(*this);
    return copy;
}

cairo_surface_t* TJPEGImage::CreateSurface() const {
    return FBitmap->CreateSurface();
}

} // namespace vcl
