// Picture classes: every PNG of the suite decodes with the known samples, damaged files raise the
// platform's error, and JPEG, GIF and BMP files made here load with their size and pixels.

#include "platform/vcl/graphics/Picture.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileKind.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/GifImage.h"
#include "platform/vcl/graphics/Icon.h"
#include "platform/vcl/graphics/JpegImage.h"
#include "platform/vcl/graphics/PngImage.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gif_lib.h>
#include <jpeglib.h>
#include <random>

using namespace vcl;
namespace fs = std::filesystem;

namespace {

std::string SuiteDir() {
    return std::string(QUELLORA_TESTDATA) + "/pngsuite";
}

// Gives an empty list when the folder is missing, so the tests check for that before looping; a
// loop over nothing would pass. Directory order is unspecified, and sorting makes the runs
// repeatable.
std::vector<std::string> SuiteFiles() {
    std::vector<std::string> files;
    if (fs::is_directory(SuiteDir()))
        for (const auto& entry : fs::directory_iterator(SuiteDir()))
            if (entry.path().extension() == ".png")
                files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Returns blue, green, red, alpha as one value, so a single comparison covers the whole pixel.
std::array<uint8_t, 4> Bgra(const TPngImage& png, int x, int y) {
    std::array<uint8_t, 4> p{};
    png.PixelBGRA(x, y, p.data());
    return p;
}

// Binary mode keeps the bytes unchanged, and the temporary stream closes at the end of the
// statement, so the file is complete before a test loads it.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A 16 x 8 JPEG: left half red, right half blue.
std::vector<uint8_t> MakeJpeg() {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates its own, which jpeg_destroy_compress does not release;
    // hence the std::free below.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = 16;
    info.image_height = 8;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the colour space set above, and they would overwrite a quality set
    // earlier.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(16 * 3);
    for (int x = 0; x < 16; ++x) {
        row[3 * x] = x < 8 ? 255 : 0;
        row[3 * x + 1] = 0;
        row[3 * x + 2] = x < 8 ? 0 : 255;
    }
    while (info.next_scanline < 8) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    // The copy has to follow jpeg_finish_compress, which writes out the rest and stores the final
    // address and size.
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

// Called by giflib with each piece of output; UserData is the vector given to EGifOpen. Returning
// less than count would be taken as a write error.
int CollectGif(GifFileType* gif, const GifByteType* data, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
}

// A 4 x 4 GIF of two frames: red with a transparent top-left pixel, then blue.
std::vector<uint8_t> MakeGif() {
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, CollectGif, &error);
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // Version 89a is the one with graphic control extensions, and it must be chosen before the
    // screen descriptor writes the header.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 4, 4, 2, 0, map);
    for (int frame = 0; frame < 2; ++frame) {
        // The bytes are flags, delay low, delay high and transparent index. Flag 1 turns
        // transparency on, in frame 0 alone; the delay of 10 counts hundredths of a second.
        const uint8_t gce[4] = {uint8_t(frame == 0 ? 1 : 0), 10, 0, 0}; // transparent index 0, 100 ms
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
        EGifPutImageDesc(gif, 0, 0, 4, 4, false, nullptr);
        GifPixelType pixels[16];
        for (int i = 0; i < 16; ++i)
            pixels[i] = frame == 0 ? (i == 0 ? 0 : 1) : 2;
        // The four rows go out in one call, since giflib takes the pixels of an image as one run.
        EGifPutLine(gif, pixels, 16);
    }
    EGifCloseFile(gif, &error);
    // The screen descriptor keeps its own copy of the map, so closing the file does not release
    // this one.
    GifFreeMapObject(map);
    return bytes;
}

} // namespace

TEST(PngSuite, EveryFileDecodes) {
    const auto files = SuiteFiles();
    ASSERT_FALSE(files.empty()) << "the PNG suite is missing from " << SuiteDir();
    // A suite copied only in part would pass the loop below; the count catches it.
    EXPECT_GE(files.size(), 60u);
    for (const std::string& file : files) {
        TPngImage png;
        ASSERT_NO_THROW(png.LoadFromFile(file)) << file;
        EXPECT_EQ(png.Width(), 32) << file;
        EXPECT_EQ(png.Height(), 32) << file;
        TBitmap bmp;
        bmp.Assign(png);
        EXPECT_EQ(bmp.Width(), 32);
    }
}

TEST(PngSuite, InterlacedFilesMatchTheirPlainTwins) {
    ASSERT_FALSE(SuiteFiles().empty()) << "the PNG suite is missing from " << SuiteDir();
    for (const std::string& file : SuiteFiles()) {
        const std::string name = fs::path(file).filename().string();
        if (name[0] != 'i')
            continue;
        // A leading i is taken to mark an interlaced file, and the rest of the name is its plain
        // twin: ibasn2c08.png would be compared with basn2c08.png. Files without a twin are
        // skipped.
        const std::string twin = SuiteDir() + "/" + name.substr(1);
        if (!fs::exists(twin))
            continue;
        TPngImage a, b;
        a.LoadFromFile(file);
        b.LoadFromFile(twin);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(Bgra(a, x, y), Bgra(b, x, y)) << name << " at " << x << "," << y;
    }
}

TEST(PngSuite, KnownSamples) {
    ASSERT_FALSE(SuiteFiles().empty()) << "the PNG suite is missing from " << SuiteDir();
    TPngImage png;
    png.LoadFromFile(SuiteDir() + "/basn2c08.png"); // colour, samples stored B, G, R
    EXPECT_EQ(png.Header().ColorType, COLOR_RGB);
    EXPECT_EQ(png.TransparencyMode(), ptmNone);
    EXPECT_EQ((std::array<uint8_t, 4>{224, 255, 255, 255}), Bgra(png, 31, 0));
    EXPECT_EQ((std::array<uint8_t, 4>{255, 16, 255, 255}), Bgra(png, 15, 15));
    EXPECT_EQ(png.Scanline(0)[31 * 3], 224);

    png.LoadFromFile(SuiteDir() + "/basn0g16.png"); // 16-bit grey scaled to 8 bits
    EXPECT_EQ(png.Header().BitDepth, 16);
    // 25600 * 255 / 65535 is 99.6, stored as 100.
    EXPECT_EQ(png.Scanline(5)[10], 100);            // 25600 of 65535
    png.LoadFromFile(SuiteDir() + "/basn0g04.png"); // 4-bit grey scaled up
    // Sixteen levels spread over 0 to 255 are 17 apart: 14 * 17 = 238 here, and 1 * 17 = 17 below.
    EXPECT_EQ(png.Scanline(31)[31], 238);
    EXPECT_EQ(png.Scanline(3)[5], 17);

    png.LoadFromFile(SuiteDir() + "/basn4a08.png"); // grey with alpha
    EXPECT_EQ(png.TransparencyMode(), ptmPartial);
    // Grey and alpha lie in separate rows of one byte a pixel, so index 16 means the same pixel in
    // both.
    EXPECT_EQ(png.Scanline(16)[16], 123);
    EXPECT_EQ(png.AlphaScanline(16)[16], 131);

    png.LoadFromFile(SuiteDir() + "/basn6a16.png"); // 16-bit colour with alpha
    EXPECT_EQ((std::array<uint8_t, 4>{0, 23, 255, 165}), Bgra(png, 10, 20));

    png.LoadFromFile(SuiteDir() + "/basn3p08.png"); // palette
    EXPECT_EQ(png.Header().ColorType, COLOR_PALETTE);
    // A palette row holds entry numbers, not colours: entry 165 is what Bgra shows below as red 1
    // with no green or blue.
    EXPECT_EQ(png.Scanline(0)[0], 165);
    EXPECT_EQ(png.Palette().size(), 256u);
    EXPECT_EQ((std::array<uint8_t, 4>{0, 0, 1, 255}), Bgra(png, 0, 0));
}

// The transparency table of this file lists 1 entry for a palette of 246: the rest is opaque.
TEST(PngSuite, ShortTransparencyTableIsReadWithinItsBounds) {
    ASSERT_FALSE(SuiteFiles().empty()) << "the PNG suite is missing from " << SuiteDir();
    TPngImage png;
    png.LoadFromFile(SuiteDir() + "/ftbbn3p08.png");
    EXPECT_EQ(png.Palette().size(), 246u);
    // The table is filled up to the palette's length, so an index valid for the palette is valid
    // here too; a shorter one would stop the test before the reads below.
    ASSERT_EQ(png.PaletteAlpha().size(), 246u);
    EXPECT_EQ(png.PaletteAlpha()[0], 0);
    EXPECT_EQ(png.PaletteAlpha()[139], 255);
    EXPECT_EQ(png.TransparencyMode(), ptmPartial);
    EXPECT_EQ(Bgra(png, 0, 0)[3], 0);
    EXPECT_EQ((std::array<uint8_t, 4>{158, 158, 158, 255}), Bgra(png, 16, 16));

    // A colour key on a 16-bit colour image becomes alpha.
    png.LoadFromFile(SuiteDir() + "/ftbbn2c16.png");
    EXPECT_EQ(png.TransparencyMode(), ptmBit);
    ASSERT_NE(png.AlphaScanline(0), nullptr);
}

TEST(PngSuite, DamagedFilesRaiseAndLeaveTheImageAlone) {
    ASSERT_FALSE(SuiteFiles().empty()) << "the PNG suite is missing from " << SuiteDir();
    const std::vector<uint8_t> good = ReadGraphicFile(SuiteDir() + "/basn6a08.png");
    TPngImage png;
    png.LoadFromBytes(good);
    for (const std::string& file : SuiteFiles()) {
        std::vector<uint8_t> bytes = ReadGraphicFile(file);
        // Keeps 60 % of the file; multiplying first matters, as 6 / 10 alone is 0 in integers.
        bytes.resize(bytes.size() * 6 / 10);
        EXPECT_THROW(png.LoadFromBytes(bytes), rtl::EInvalidGraphic) << file;
    }
    std::vector<uint8_t> flipped = good;
    flipped[flipped.size() / 2] ^= 0x55; // inside the image data: CRC or inflate error
    EXPECT_THROW(png.LoadFromBytes(flipped), rtl::EInvalidGraphic);
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        // The 8 signature bytes stay, so the refusal cannot come from a wrong signature and has to
        // come from what follows.
        std::vector<uint8_t> noise(good.begin(), good.begin() + 8);
        for (int i = 0; i < 500; ++i)
            noise.push_back(uint8_t(random()));
        EXPECT_THROW(png.LoadFromBytes(noise), rtl::EInvalidGraphic);
    }
    EXPECT_THROW(png.LoadFromBytes({}), rtl::EInvalidGraphic);
    EXPECT_EQ(png.Width(), 32);
    // The width is 32 across the suite, so the colour type is the better sign that the first image
    // is still held.
    EXPECT_EQ(png.Header().ColorType, COLOR_RGBALPHA);
}

TEST(Picture, ChoosesTheClassByExtension) {
    testing_support::TempDir dir;
    WriteFile(dir / "a.JPG", MakeJpeg());
    WriteFile(dir / "b.gif", MakeGif());
    TBitmap bmp(3, 2, pf24bit);
    bmp.SaveToFile(dir / "c.bmp");
    TPicture picture;
    picture.LoadFromFile(dir / "a.JPG");
    EXPECT_NE(dynamic_cast<TJPEGImage*>(picture.Graphic()), nullptr);
    picture.LoadFromFile(dir / "b.gif");
    EXPECT_NE(dynamic_cast<TGIFImage*>(picture.Graphic()), nullptr);
    picture.LoadFromFile(dir / "c.bmp");
    EXPECT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 3);

    WriteFile(dir / "d.xyz", MakeJpeg());
    // Caught by hand, since the message is checked too; FAIL reports a load that raises nothing.
    try {
        picture.LoadFromFile(dir / "d.xyz");
        FAIL();
    } catch (const rtl::EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Unknown picture file extension (.xyz)");
    }
    EXPECT_THROW(picture.LoadFromFile(dir / "missing.png"), rtl::EFOpenError);
    WriteFile(dir / "e.png", MakeJpeg()); // the extension decides, the content is wrong
    EXPECT_THROW(picture.LoadFromFile(dir / "e.png"), rtl::EInvalidGraphic);
    // 3 is the width of c.bmp, the last file that loaded; the JPEG bytes tried since are 16 wide.
    EXPECT_EQ(picture.Width(), 3); // unchanged after the failures
}

TEST(Jpeg, DecodesSizeAndColours) {
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(MakeJpeg());
    ASSERT_EQ(jpeg.Width(), 16);
    ASSERT_EQ(jpeg.Height(), 8);
    TBitmap bmp;
    bmp.Assign(jpeg);
    EXPECT_EQ(bmp.PixelFormat(), pf24bit);
    // Both columns lie well away from the edge at x 8, where lossy compression mixes red and blue;
    // the limits of 230 and 25 allow for the remaining loss.
    const TColor left = bmp.Pixel(2, 4), right = bmp.Pixel(13, 4);
    EXPECT_GT(GetRValue(left), 230);
    EXPECT_LT(GetBValue(left), 25);
    EXPECT_GT(GetBValue(right), 230);
    EXPECT_LT(GetRValue(right), 25);

    TBitmap wide(1, 1, pf32bit); // a 32-bit destination stays 32 bit
    wide.Assign(jpeg);
    EXPECT_EQ(wide.PixelFormat(), pf32bit);
    EXPECT_EQ(wide.ScanLine(0)[3], 255);

    std::vector<uint8_t> truncated = MakeJpeg();
    truncated.resize(truncated.size() / 2);
    EXPECT_THROW(jpeg.LoadFromBytes(truncated), rtl::EInvalidGraphic);
    EXPECT_THROW(jpeg.LoadFromBytes({0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3}), rtl::EInvalidGraphic);
    EXPECT_EQ(jpeg.Width(), 16);
}

TEST(Gif, FramesAndTransparency) {
    TGIFImage gif;
    gif.LoadFromBytes(MakeGif());
    ASSERT_EQ(gif.Width(), 4);
    ASSERT_EQ(gif.FrameCount(), 2);
    EXPECT_EQ(gif.FrameDelay(0), 100);
    EXPECT_TRUE(gif.Transparent());
    // Byte 3 is the alpha of the top-left pixel, whose index 0 is the transparent one.
    EXPECT_EQ(gif.Frame(0).ScanLine(0)[3], 0);
    EXPECT_EQ(gif.Frame(0).Pixel(1, 1), clRed);
    // The second frame has no transparent index and covers the whole screen, so blue shows even at
    // the corner left open by the first.
    EXPECT_EQ(gif.Frame(1).Pixel(0, 0), clBlue);

    TBitmap target(4, 4, pf24bit); // the first frame is the one drawn
    target.Canvas().Brush().SetColor(clWhite);
    target.Canvas().FillRect(TRect(0, 0, 4, 4));
    target.Canvas().Draw(0, 0, gif);
    EXPECT_EQ(target.Pixel(0, 0), clWhite);
    EXPECT_EQ(target.Pixel(1, 1), clRed);

    std::vector<uint8_t> truncated = MakeGif();
    truncated.resize(truncated.size() / 2);
    EXPECT_THROW(gif.LoadFromBytes(truncated), rtl::EInvalidGraphic);
    // The signature is right but the screen descriptor stops after one byte.
    EXPECT_THROW(gif.LoadFromBytes({'G', 'I', 'F', '8', '9', 'a', 0}), rtl::EInvalidGraphic);
    EXPECT_EQ(gif.FrameCount(), 2);
}

TEST(Picture, DetectsKindsByContent) {
    const std::vector<uint8_t> jpeg = MakeJpeg(), gif = MakeGif();
    EXPECT_EQ(DetectFileKind(jpeg.data(), jpeg.size()), TGraphicKind::Jpeg);
    EXPECT_EQ(DetectFileKind(gif.data(), gif.size()), TGraphicKind::Gif);
    EXPECT_EQ(DetectFileKind(nullptr, 0), TGraphicKind::Unknown);
    TPicture picture;
    picture.LoadFromMemory(gif.data(), gif.size());
    EXPECT_EQ(picture.Width(), 4);
}

// The picture loader asks the program's one sniffer: what it calls a picture kind is the loader's.
TEST(Picture, KindsByContentFollowTheProgramsSniffer) {
    struct Case {
        std::string Bytes;
        TGraphicKind Kind;
    };
    // Strings with a zero byte inside need an explicit length, or they would end at it. Few bytes
    // are enough: GIFxx counts as a GIF without a version, while B alone is too short and PK
    // starts a ZIP archive, not a picture.
    const Case cases[] = {
        {"BMxx", TGraphicKind::Bmp},
        {"\x89PNG\r\n\x1A\n", TGraphicKind::Png},
        {"\xFF\xD8\xFF\xE0", TGraphicKind::Jpeg},
        {std::string("IF\0\x01", 4), TGraphicKind::Jpeg},
        {"GIF87a", TGraphicKind::Gif},
        {"GIFxx", TGraphicKind::Gif},
        {std::string("\0\0\x01\0\x01\0", 6), TGraphicKind::Icon},
        {"PK\x03\x04", TGraphicKind::Unknown},
        {"B", TGraphicKind::Unknown},
    };
    for (const Case& c : cases) {
        const auto* data = reinterpret_cast<const uint8_t*>(c.Bytes.data());
        EXPECT_EQ(DetectFileKind(data, c.Bytes.size()), c.Kind) << c.Bytes;
        // Checked one way only: data unknown to the picture loader may still be a kind the
        // program's sniffer knows, such as an archive.
        if (c.Kind != TGraphicKind::Unknown) {
            EXPECT_NE(rtl::DetectFileKind(data, c.Bytes.size()), rtl::TFileKind::Unknown) << c.Bytes;
        }
    }
}

// Icon files are pictures: by their extension and by their content they load as a TIcon.
TEST(Picture, IconFilesLoadAsIcons) {
    TBitmap source(3, 2, pf32bit);
    source.Canvas().Brush().SetColor(clRed);
    source.Canvas().FillRect(TRect(0, 0, 3, 2));
    TIcon icon;
    icon.Assign(source);
    const std::vector<uint8_t> bytes = icon.SaveToBytes();
    testing_support::TempDir dir;
    const std::string file = dir / "app.ICO";
    WriteFile(file, bytes);

    TPicture byName;
    byName.LoadFromFile(file);
    // Graphic() is dereferenced next, so a null has to stop the test here.
    ASSERT_NE(byName.Graphic(), nullptr);
    EXPECT_STREQ(byName.Graphic()->ClassName(), "TIcon");
    EXPECT_EQ(byName.Width(), 3);
    EXPECT_EQ(byName.Height(), 2);

    TPicture byContent;
    byContent.LoadFromMemory(bytes.data(), bytes.size());
    ASSERT_NE(byContent.Graphic(), nullptr);
    EXPECT_STREQ(byContent.Graphic()->ClassName(), "TIcon");
    EXPECT_EQ(byContent.Width(), 3);
}
