// Draws the pictures and writes the sounds that Quellora ships in resources/assets, from code only,
// so that every asset is our own. Run it again to remake them (output is the same every time):
//
//   MakeAssets <assets folder> <installer folder>
//
// Pictures: PNG (libpng, with alpha), JPEG (libjpeg), GIF (giflib, palette), BMP (own writer,
// 24-bit). Sounds: MP3 (libsndfile, MPEG layer III).

#include <cstdio> // before jpeglib.h, which needs FILE
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The colour is kept straight, not multiplied by alpha, as PNG wants it. WritePng hands rows of
// these to libpng as raw bytes, so the order R, G, B, A and the size of four bytes must stay.
struct Pixel {
    uint8_t R, G, B, A;
};

struct Picture {
    int Width, Height;
    std::vector<Pixel> Pixels;
    // Pixels are stored row by row from the top, with no padding; the writers index them directly
    // by y * Width + x. At does not check its range.
    Picture(int w, int h, Pixel fill) : Width(w), Height(h), Pixels(static_cast<size_t>(w * h), fill) {}
    Pixel& At(int x, int y) { return Pixels[static_cast<size_t>(y * Width + x)]; }
};

// Coverage of a pixel by a shape, sampled 4 x 4 for soft edges.
template <typename Inside> void Fill(Picture& picture, Pixel colour, Inside inside) {
    // Visits every pixel of the picture and asks the shape about 16 points in each, at offsets
    // 0.125, 0.375, 0.625 and 0.875 both ways. Shapes may therefore reach beyond the edges without
    // harm.
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    hits += inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0) ? 1 : 0;
            // Leaves untouched pixels exactly as they are and keeps outA above zero for the
            // division below, as long as the colour itself is not fully transparent.
            if (hits == 0)
                continue;
            Pixel& p = picture.At(x, y);
            // Lays the colour over what is there, weighted by coverage. An opaque colour hitting 8
            // of 16 points on an empty pixel gives a = 0.5, keep = 0 and outA = 0.5: the pixel
            // takes the pure colour with alpha 128, so no dark fringe appears.
            const double a = hits / 16.0 * colour.A / 255.0;
            const double keep = p.A / 255.0 * (1 - a);
            const double outA = a + keep;
            auto mix = [&](uint8_t src, uint8_t dst) {
                return static_cast<uint8_t>(std::lround((src * a + dst * keep) / outA));
            };
            p = {mix(colour.R, p.R), mix(colour.G, p.G), mix(colour.B, p.B),
                 static_cast<uint8_t>(std::lround(outA * 255))};
        }
}

// The returned test holds copies of its numbers, so it can outlive this call. Points on the rim
// count as inside.
auto Circle(double cx, double cy, double r) {
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

// The left and top edges belong to the box, the right and bottom ones do not, so boxes that share
// an edge never both claim a point.
auto Box(double x0, double y0, double x1, double y1) {
    return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}

// A water drop: a circle with a point on top.
Picture DrawDrop() {
    Picture p(128, 128, {0, 0, 0, 0});
    Fill(p, {38, 139, 210, 255}, [](double x, double y) {
        const double cx = 64, cy = 80, r = 34;
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
            return true;
        // The point is a triangle that widens from nothing at y = 14 to the middle of the circle
        // at y = 80; at y = 47 it reaches 16.49 to each side. The factor 0.97 ends it at 32.98,
        // just within the radius of 34.
        return y >= 14 && y <= cy && std::abs(x - cx) <= (y - 14) / (cy - 14) * r * 0.97;
    });
    // The highlight is partly transparent and lets the blue through: a fully covered pixel becomes
    // 166, 207, 236.
    Fill(p, {255, 255, 255, 150}, Circle(50, 84, 8));
    return p;
}

// An eye: two stacked ellipses and a pupil.
Picture DrawEye() {
    Picture p(160, 96, {250, 240, 220, 255});
    // The dark ellipse comes first and the white one, 6 pixels smaller in each half axis, covers
    // its middle, which leaves the outline. Later shapes hide earlier ones, so the order of these
    // calls matters.
    Fill(p, {60, 60, 70, 255}, [](double x, double y) {
        const double dx = (x - 80) / 66, dy = (y - 48) / 34;
        return dx * dx + dy * dy <= 1;
    });
    Fill(p, {255, 255, 255, 255}, [](double x, double y) {
        const double dx = (x - 80) / 60, dy = (y - 48) / 28;
        return dx * dx + dy * dy <= 1;
    });
    Fill(p, {70, 130, 90, 255}, Circle(80, 48, 20));
    Fill(p, {20, 20, 20, 255}, Circle(80, 48, 9));
    return p;
}

// A standing figure made of a head and bars: sit up straight.
Picture DrawPosture() {
    Picture p(96, 128, {235, 245, 250, 255});
    Fill(p, {200, 80, 60, 255}, Circle(48, 24, 13));
    Fill(p, {200, 80, 60, 255}, Box(42, 38, 54, 88));
    Fill(p, {200, 80, 60, 255}, Box(22, 46, 74, 54));
    // The legs start 2 pixels above the end of the trunk so that no seam shows, and leave a gap of
    // 2 pixels between them.
    Fill(p, {200, 80, 60, 255}, Box(42, 86, 48, 120));
    Fill(p, {200, 80, 60, 255}, Box(50, 86, 56, 120));
    return p;
}

// A crescent moon on a night sky with stars: time for a break.
Picture DrawMoon() {
    Picture p(128, 128, {18, 24, 48, 255});
    // The crescent is the part of the first circle that the second, shifted right and up, does not
    // cover.
    Fill(p, {250, 220, 120, 255},
         [](double x, double y) { return Circle(64, 64, 40)(x, y) && !Circle(82, 52, 36)(x, y); });
    // The first element names the type, which lets the others be plain braces. The star at 96, 80
    // lies in the part cut out of the moon, so it stands on dark sky.
    for (const auto& [x, y] : {std::pair{20, 20}, {100, 30}, {30, 100}, {110, 108}, {96, 80}})
        Fill(p, {255, 255, 255, 255}, Circle(x, y, 2.5));
    return p;
}

// The installer's 64 x 64 logo: a rounded square with a bell-like dome.
Picture DrawLogo() {
    Picture p(64, 64, {0, 0, 0, 0});
    Fill(p, {40, 90, 200, 255}, [](double x, double y) {
        const double r = 12;
        // Moves the point to the nearest place in the inner square from 16 to 48 and measures the
        // distance to it, which rounds only the corners. Point 5, 5 is compared with 16, 16: 242
        // is more than 144, so it is outside; 5, 32 gives 121 and is inside.
        const double cx = std::clamp(x, 4 + r, 60 - r), cy = std::clamp(y, 4 + r, 60 - r);
        return x >= 4 && x < 60 && y >= 4 && y < 60 && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    });
    Fill(p, {255, 255, 255, 255}, [](double x, double y) {
        // The upper half of a circle sits on a wider bar; the small circle below starts at y = 41
        // and so hangs 1 pixel clear of it.
        return (Circle(32, 34, 15)(x, y) && y <= 34) || Box(15, 34, 49, 40)(x, y);
    });
    Fill(p, {255, 255, 255, 255}, Circle(32, 45, 4));
    return p;
}

// Empties an existing file and does not create folders. The caller owns the handle and must close
// it.
FILE* OpenOut(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    return f;
}

void WritePng(const Picture& picture, const std::string& path) {
    FILE* f = OpenOut(path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error inside libpng jumps back here instead of returning. The file and both structures
    // are set up before this point and not changed later, so the cleanup can use them after the
    // jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        throw std::runtime_error("cannot encode " + path);
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, picture.Width, picture.Height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < picture.Height; ++y)
        png_write_row(
            png, reinterpret_cast<png_const_bytep>(&picture.Pixels[static_cast<size_t>(y * picture.Width)]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

void WriteJpeg(const Picture& picture, const std::string& path) {
    FILE* f = OpenOut(path);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    // Size and colour space must be set before jpeg_set_defaults, which chooses its settings from
    // the colour space; the quality comes after it, or the defaults would replace it.
    cinfo.image_width = static_cast<JDIMENSION>(picture.Width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.Height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(picture.Width * 3));
    for (int y = 0; y < picture.Height; ++y) {
        for (int x = 0; x < picture.Width; ++x) {
            const Pixel& p = picture.Pixels[static_cast<size_t>(y * picture.Width + x)];
            // JPEG has no alpha, so it is dropped without blending: a transparent pixel would show
            // its stored colour. Give this writer opaque pictures.
            row[static_cast<size_t>(x * 3)] = p.R;
            row[static_cast<size_t>(x * 3 + 1)] = p.G;
            row[static_cast<size_t>(x * 3 + 2)] = p.B;
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Writes out what the encoder still holds, so the file may be closed only after it.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
}

// GIF with a palette of the picture's colours (the pictures here use few); pixels of an alpha below
// 128 become the transparent index 0.
void WriteGif(const Picture& picture, const std::string& path) {
    // Entry 0 is reserved for transparent pixels, whatever its colour.
    std::vector<GifColorType> colours{{0, 0, 0}};
    std::vector<GifByteType> indices;
    for (const Pixel& p : picture.Pixels) {
        if (p.A < 128) {
            indices.push_back(0);
            continue;
        }
        // Quantise to 6 levels per channel so the palette stays within 256 entries.
        const GifColorType c{static_cast<GifByteType>(p.R / 51 * 51), static_cast<GifByteType>(p.G / 51 * 51),
                             static_cast<GifByteType>(p.B / 51 * 51)};
        // Starting at 1 keeps opaque black apart from the transparent entry. The night sky 18, 24,
        // 48 is rounded down to 0, 0, 0 and still gets an index of its own. With 6 levels in three
        // channels there are at most 216 colours, so the index fits in a byte.
        size_t i = 1;
        while (i < colours.size() &&
               (colours[i].Red != c.Red || colours[i].Green != c.Green || colours[i].Blue != c.Blue))
            ++i;
        if (i == colours.size())
            colours.push_back(c);
        indices.push_back(static_cast<GifByteType>(i));
    }
    // giflib takes only colour maps whose size is a power of two, and it reads all 256 entries.
    colours.resize(256, GifColorType{0, 0, 0});
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif)
        throw std::runtime_error("cannot write " + path);
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    // Transparency belongs to the 89a format, so the version is set before anything is written.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, picture.Width, picture.Height, 8, 0, map) == GIF_OK;
    GifByteType control[4] = {1, 0, 0, 0}; // transparent colour index 0
    // The control block applies to the image that follows it, so it must stand between the screen
    // and the image descriptor. After a failure the remaining steps are skipped, but the map and
    // the file are still released before the exception.
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
    ok = ok && EGifPutImageDesc(gif, 0, 0, picture.Width, picture.Height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < picture.Height; ++y)
        ok = EGifPutLine(gif, &indices[static_cast<size_t>(y * picture.Width)], picture.Width) == GIF_OK;
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    if (!ok)
        throw std::runtime_error("cannot encode " + path);
}

void WriteBmp(const Picture& picture, const std::string& path) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16, while
    // the 96 pixels used here give 288 and need none.
    const int stride = (picture.Width * 3 + 3) / 4 * 4;
    const uint32_t imageSize = static_cast<uint32_t>(stride * picture.Height);
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    // The pixels start after 54 bytes: a file header of 14 and an info header of 40.
    u32(54 + imageSize);
    u32(0);
    u32(54);
    u32(40);
    u32(static_cast<uint32_t>(picture.Width));
    u32(static_cast<uint32_t>(picture.Height)); // bottom-up rows
    u16(1);
    u16(24);
    u32(0);
    u32(imageSize);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    // A positive height in the header means that the bottom row comes first, so the rows are
    // written in reverse, each pixel as blue, green, red.
    for (int y = picture.Height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.Width; ++x) {
            const Pixel& p = picture.Pixels[static_cast<size_t>(y * picture.Width + x)];
            out.push_back(p.B);
            out.push_back(p.G);
            out.push_back(p.R);
        }
        out.resize(out.size() + static_cast<size_t>(stride - picture.Width * 3), 0);
    }
    FILE* f = OpenOut(path);
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    std::fclose(f);
    if (!ok)
        throw std::runtime_error("cannot write " + path);
}

// Mono 44.1 kHz tones: each note a sine with a few overtones and an exponential decay.
struct Note {
    // Start and Length are in seconds, Frequency in hertz. Length must be above zero, since the
    // decay divides by it.
    double Start, Frequency, Length;
};

void WriteMp3(const std::vector<Note>& notes, double seconds, const std::string& path) {
    const int rate = 44100;
    std::vector<float> samples(static_cast<size_t>(seconds * rate), 0.0f);
    for (const Note& note : notes)
        for (size_t i = static_cast<size_t>(note.Start * rate);
             i < samples.size() && i < static_cast<size_t>((note.Start + note.Length) * rate); ++i) {
            const double t = static_cast<double>(i) / rate - note.Start;
            // The second factor rises from 0 to 1 in 5 milliseconds and avoids a click at the
            // start. The first falls to about 0.018 by the end of the note.
            const double envelope = std::exp(-t * 4.0 / note.Length) * std::min(1.0, t * 200);
            double v = 0;
            for (int h = 1; h <= 3; ++h)
                v += std::sin(2 * M_PI * note.Frequency * h * t) / (h * h);
            // The three sines add up to at most 1 + 1/4 + 1/9 = 1.36, so a note stays below 0.48
            // and two together below 1, the full scale for float samples. A third overlapping note
            // could exceed it.
            samples[i] += static_cast<float>(0.35 * envelope * v);
        }
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // No handle exists after a failed open, so the reason is asked for with a null one.
    if (!file)
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    double quality = 0.6;
    sf_command(file, SFC_SET_COMPRESSION_LEVEL, &quality, sizeof quality);
    const bool ok = sf_write_float(file, samples.data(), static_cast<sf_count_t>(samples.size())) ==
                    static_cast<sf_count_t>(samples.size());
    sf_close(file);
    if (!ok)
        throw std::runtime_error("cannot encode " + path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: MakeAssets <assets folder> <installer folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string installer = argv[2];
    try {
        // Both folders must exist already. The first failure ends the run and leaves the files
        // written before it.
        WritePng(DrawDrop(), folder + "/Drink Water.png");
        WriteJpeg(DrawEye(), folder + "/Blink.jpg");
        WriteGif(DrawMoon(), folder + "/Take a Break.gif");
        WriteBmp(DrawPosture(), folder + "/Posture.bmp");
        WritePng(DrawLogo(), installer + "/applogo.png");
        // The second note enters while the first still sounds and ends at 1.55 seconds, within the
        // 1.6 of the file.
        WriteMp3({{0.0, 880.0, 1.2}, {0.35, 1318.5, 1.2}}, 1.6, folder + "/Chime.mp3");
        WriteMp3({{0.0, 523.25, 1.8}}, 2.0, folder + "/Bell.mp3");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "MakeAssets: %s\n", e.what());
        return 1;
    }
    return 0;
}
