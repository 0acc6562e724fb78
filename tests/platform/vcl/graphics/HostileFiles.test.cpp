// Picture files that claim more than the program accepts: every loader refuses them with the picture
// error before it takes memory for them, and pictures within the limits still load and draw.

#include "platform/rtl/Exception.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/GifImage.h"
#include "platform/vcl/graphics/JpegImage.h"
#include "platform/vcl/graphics/PngImage.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <cstdio>
#include <fstream>
#include <gif_lib.h>
#include <jpeglib.h>
#include <string>
#include <zlib.h>

using namespace vcl;

namespace {

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void PutLE16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBE32(out, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBE32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// An 8-bit greyscale PNG of black pixels.
std::vector<uint8_t> MakePng(uint32_t width, uint32_t height) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    PutBE32(header, width);
    PutBE32(header, height);
    header.insert(header.end(), {8, 0, 0, 0, 0});
    PngChunk(out, "IHDR", header);
    const std::vector<uint8_t> raw(size_t(width + 1) * height, 0); // filter byte 0 and the samples
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
    packed.resize(packedSize);
    PngChunk(out, "IDAT", packed);
    PngChunk(out, "IEND", {});
    return out;
}

int CollectGif(GifFileType* gif, const GifByteType* data, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
}

// A GIF whose logical screen is screenW x screenH with frames of frameW x frameH at the origin.
std::vector<uint8_t> MakeGif(int screenW, int screenH, int frames, int frameW = 1, int frameH = 1) {
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, CollectGif, &error);
    GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    EGifPutScreenDesc(gif, screenW, screenH, 1, 0, map);
    std::vector<GifPixelType> row(size_t(frameW), 1);
    for (int frame = 0; frame < frames; ++frame) {
        EGifPutImageDesc(gif, 0, 0, frameW, frameH, false, nullptr);
        for (int y = 0; y < frameH; ++y)
            EGifPutLine(gif, row.data(), frameW);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return bytes;
}

// A small baseline JPEG whose frame header is then made to claim width x height.
std::vector<uint8_t> MakeJpegClaiming(int width, int height) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = 16;
    info.image_height = 16;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(16, 128);
    while (info.next_scanline < 16) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    for (size_t i = 2; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) { // frame header: length, precision, height, width
            bytes[i + 5] = uint8_t(height >> 8);
            bytes[i + 6] = uint8_t(height);
            bytes[i + 7] = uint8_t(width >> 8);
            bytes[i + 8] = uint8_t(width);
            break;
        }
    return bytes;
}

// An 8-bit RLE bitmap claiming width x height whose data is one run and the end-of-bitmap mark.
std::vector<uint8_t> MakeRleBmp(int width, int height) {
    std::vector<uint8_t> out = {'B', 'M'};
    const uint32_t offset = 14 + 40 + 2 * 4;
    PutLE32(out, offset + 4);
    PutLE32(out, 0);
    PutLE32(out, offset);
    PutLE32(out, 40);
    PutLE32(out, uint32_t(width));
    PutLE32(out, uint32_t(height));
    PutLE16(out, 1);
    PutLE16(out, 8);
    PutLE32(out, 1); // RLE8
    PutLE32(out, 4);
    PutLE32(out, 0);
    PutLE32(out, 0);
    PutLE32(out, 2);
    PutLE32(out, 0);
    PutLE32(out, 0x000000);
    PutLE32(out, 0xFFFFFF);
    out.insert(out.end(), {4, 1, 0, 1});
    return out;
}

// A GIF made by hand: a screen of screenW x screenH with a two-colour table, then frames that each
// claim frameW x frameH but hold only a few bytes of picture data.
std::vector<uint8_t> GifClaiming(int screenW, int screenH, int frames, int frameW, int frameH) {
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    PutLE16(out, uint16_t(screenW));
    PutLE16(out, uint16_t(screenH));
    out.insert(out.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});
    for (int i = 0; i < frames; ++i) {
        out.insert(out.end(), {0x2C, 0, 0, 0, 0});
        PutLE16(out, uint16_t(frameW));
        PutLE16(out, uint16_t(frameH));
        out.insert(out.end(), {0, 2, 2, 0x4C, 0x01, 0});
    }
    out.push_back(0x3B);
    return out;
}

// The process's resident memory in bytes: now, or at its highest since the last ResetPeakMemory.
int64_t ResidentBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::string(field).size())) * 1024;
    return -1;
}
void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

template <class TPicture> void ExpectRefused(const std::vector<uint8_t>& bytes) {
    TPicture picture;
    EXPECT_THROW(picture.LoadFromBytes(bytes), rtl::EInvalidGraphic);
    EXPECT_TRUE(picture.Empty());
}

} // namespace

TEST(HostileFiles, PngWithASideNoSurfaceCanHoldIsRefused) {
    ExpectRefused<TPngImage>(MakePng(40000, 1));
    ExpectRefused<TPngImage>(MakePng(1, 40000));
}

TEST(HostileFiles, PngAtTheSideLimitLoadsAndDraws) {
    TPngImage png;
    png.LoadFromBytes(MakePng(MaxPictureSide, 1));
    EXPECT_EQ(png.Width(), MaxPictureSide);
    cairo_surface_t* surface = png.CreateSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

TEST(HostileFiles, GifFramesShareOnePixelBudget) {
    // 2048 x 2048 is 4 megapixels a frame: 16 frames fill the budget, the 17th is refused.
    ExpectRefused<TGIFImage>(MakeGif(2048, 2048, 17));
    TGIFImage gif;
    gif.LoadFromBytes(MakeGif(64, 64, 3));
    EXPECT_EQ(gif.FrameCount(), 3);
}

TEST(HostileFiles, GifFrameLargerThanAnySurfaceIsRefused) {
    ExpectRefused<TGIFImage>(MakeGif(1, 1, 1, 40000, 1));
}

// A small file costs at most a bounded multiple of what it decodes to: a file refused for its size
// or its damage is refused before the screen or a frame takes memory.
TEST(HostileFiles, ASmallGifCostsABoundedMultipleOfWhatItDecodesTo) {
    constexpr int64_t Mb = 1 << 20;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int frames;     // 0: refused
        int64_t screen; // bytes of one composed frame
    };
    const Case cases[] = {
        {"two frames on a screen of the whole budget", GifClaiming(8192, 8192, 2, 1, 1), 0, 0},
        {"a frame of the whole budget on a one-pixel screen", GifClaiming(1, 1, 1, 8192, 8192), 0, 0},
        {"a frame far larger than its data", GifClaiming(4096, 4096, 1, 4096, 4096), 0, 0},
        {"three frames that load", MakeGif(2048, 2048, 3), 3, 2048 * 2048 * 4},
    };
    for (const Case& c : cases) {
        const int64_t before = ResidentBytes("VmRSS:");
        ResetPeakMemory();
        TGIFImage gif;
        if (c.frames == 0) {
            EXPECT_THROW(gif.LoadFromBytes(c.bytes), rtl::EInvalidGraphic) << c.what;
        } else {
            gif.LoadFromBytes(c.bytes);
            EXPECT_EQ(gif.FrameCount(), c.frames) << c.what;
        }
        // The frames, the screen and a saved screen at most, and a little for the allocator.
        const int64_t peak = ResidentBytes("VmHWM:") - before;
        EXPECT_LT(peak, (c.frames + 2) * c.screen + 8 * Mb) << c.what << " (" << c.bytes.size() << " bytes)";
    }
}

TEST(HostileFiles, JpegClaimsBeyondTheLimitsAreRefused) {
    ExpectRefused<TJPEGImage>(MakeJpegClaiming(40000, 8));    // a side beyond any surface
    ExpectRefused<TJPEGImage>(MakeJpegClaiming(26972, 8195)); // 221 megapixels from a few hundred bytes
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(MakeJpegClaiming(16, 16));
    EXPECT_EQ(jpeg.Width(), 16);
}

TEST(HostileFiles, RleBitmapClaimsBeyondTheBudgetAreRefused) {
    ExpectRefused<TBitmap>(MakeRleBmp(16384, 16384));
    TBitmap bitmap;
    bitmap.LoadFromBytes(MakeRleBmp(8, 2));
    EXPECT_EQ(bitmap.Width(), 8);
    EXPECT_EQ(bitmap.Height(), 2);
}
