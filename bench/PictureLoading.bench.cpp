// Loading a 3840 x 2160 PNG and JPEG into a 32-bit bitmap, timed side by side with gdk-pixbuf's
// loader on the same files in the same run. The counter is our time over gdk-pixbuf's (goal: at
// most 1.2).

#include "platform/vcl/graphics/Bitmap.h"
#include "utility/Tarn.GDI.h"

#include <benchmark/benchmark.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <jpeglib.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int W = 3840, H = 2160;

// A photo-like test picture: smooth gradients with some grain, so neither codec has it easy.
std::vector<uint8_t> MakePixels(int channels) {
    std::vector<uint8_t> px(size_t(W) * H * channels);
    uint32_t seed = 12345;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The fixed seed and one step per pixel, whatever the channel count, give the PNG and
            // the JPEG the same grain in every run; the unsigned arithmetic may wrap.
            seed = seed * 1664525u + 1013904223u;
            // The top four bits, 0 to 15, become -8 to 7. The clamps below keep the sum inside a
            // byte: at x = 0 a grain of -8 gives 0, where a bare cast would wrap to 248.
            const int grain = int(seed >> 28) - 8;
            uint8_t* p = &px[(size_t(y) * W + x) * channels];
            p[0] = uint8_t(std::clamp(x * 255 / W + grain, 0, 255));
            p[1] = uint8_t(std::clamp(y * 255 / H + grain, 0, 255));
            p[2] = uint8_t(std::clamp((x + y) * 255 / (W + H) + grain, 0, 255));
            // Alpha falls from 255 at the left edge to 128 at x = 3839, so the PNG is partly
            // translucent but nowhere fully transparent.
            if (channels == 4)
                p[3] = uint8_t(255 - (x * 128 / W));
        }
    return px;
}

struct Files {
    std::string Dir, Png, Jpeg;
    Files() {
        char tmpl[] = "/tmp/quellora-bench-XXXXXX";
        Dir = mkdtemp(tmpl);
        Png = Dir + "/picture.png";
        Jpeg = Dir + "/picture.jpg";
        const std::vector<uint8_t> rgba = MakePixels(4);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = W;
        image.height = H;
        image.format = PNG_FORMAT_RGBA;
        png_image_write_to_file(&image, Png.c_str(), 0, rgba.data(), 0, nullptr);

        // JPEG has no alpha, so the picture is made again with three channels.
        const std::vector<uint8_t> rgb = MakePixels(3);
        FILE* f = std::fopen(Jpeg.c_str(), "wb");
        jpeg_compress_struct info;
        jpeg_error_mgr err;
        // The error manager has to be in place before jpeg_create_compress, which already reports
        // through it.
        info.err = jpeg_std_error(&err);
        jpeg_create_compress(&info);
        jpeg_stdio_dest(&info, f);
        info.image_width = W;
        info.image_height = H;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        // The defaults depend on in_color_space and reset the quality, so this call stands between
        // the two settings.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        jpeg_start_compress(&info, TRUE);
        // jpeg_write_scanlines advances next_scanline itself, which is why the loop has no
        // counter.
        while (info.next_scanline < H) {
            JSAMPROW row = const_cast<uint8_t*>(&rgb[size_t(info.next_scanline) * W * 3]);
            jpeg_write_scanlines(&info, &row, 1);
        }
        // Finishing writes the last buffered data to f, so the file may be closed only afterwards.
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::fclose(f);
    }
    ~Files() {
        std::remove(Png.c_str());
        std::remove(Jpeg.c_str());
        // rmdir removes only an empty folder, so both files go first.
        rmdir(Dir.c_str());
    }
};

Files& TestFiles() {
    // Built on first use, as the argument of LoadSideBySide and so before its timed loop; the
    // destructor deletes the files at exit.
    static Files files;
    return files;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The benchmark's own time covers both loads together; only the counter tells them apart.
void LoadSideBySide(benchmark::State& state, const std::string& file) {
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        auto bitmap = Tarn::LoadPictureToBitmap(file);
        benchmark::DoNotOptimize(bitmap->ScanLine(0));
        auto t1 = std::chrono::steady_clock::now();
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
        benchmark::DoNotOptimize(pixbuf);
        auto t2 = std::chrono::steady_clock::now();
        // Released after t2, and the bitmap lives until the iteration ends, so the counter
        // includes neither clean-up.
        if (pixbuf)
            g_object_unref(pixbuf);
        ours += Seconds(t1 - t0);
        theirs += Seconds(t2 - t1);
    }
    // A ratio of summed times: 120 ms against 100 ms gives 1.2.
    state.counters["ours_vs_gdk_pixbuf"] = theirs > 0 ? ours / theirs : 0;
}

void LoadPng4K(benchmark::State& state) {
    LoadSideBySide(state, TestFiles().Png);
}
void LoadJpeg4K(benchmark::State& state) {
    LoadSideBySide(state, TestFiles().Jpeg);
}

} // namespace

BENCHMARK(LoadPng4K)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(LoadJpeg4K)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
