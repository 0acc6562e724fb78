// Blurring a 1920 x 1080 picture as the blur material does (radius 8 at factor 10, radius 3 at
// factor 8, plain down-scaling), timed side by side with the direct blur of the full picture at the
// same radius. The counter is the scaled blur's time over the direct one's (goal: below 0.5). The
// blur of the copy costs Factor² times less than the direct one; what remains is mostly the two
// scalings of the full picture.

#include "design/core/Lumo.BlurFunctions.h"
#include "platform/vcl/graphics/Bitmap.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr int W = 1920, H = 1080;

// Smooth gradients with some grain, in 24 bit.
const std::vector<uint8_t>& Picture() {
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> px(size_t(W) * H * 3);
        uint32_t seed = 12345;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                seed = seed * 1664525u + 1013904223u;
                uint8_t* p = &px[(size_t(y) * W + x) * 3];
                p[0] = uint8_t(x * 255 / W ^ (seed >> 29));
                p[1] = uint8_t(y * 255 / H);
                p[2] = uint8_t((x + y) * 255 / (W + H));
            }
        return px;
    }();
    return pixels;
}

void Fill(vcl::TBitmap& Bitmap) {
    for (int y = 0; y < H; ++y)
        std::memcpy(Bitmap.ScanLine(y), &Picture()[size_t(y) * W * 3], size_t(W) * 3);
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void ScaledAgainstDirect(benchmark::State& state, double radius, int factor) {
    vcl::TBitmap bitmap(W, H, vcl::pf24bit);
    double scaled = 0, direct = 0;
    for (auto _ : state) {
        Fill(bitmap);
        auto t0 = std::chrono::steady_clock::now();
        Lumo::BlurScaledCopy(bitmap, radius, factor, false);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
        auto t1 = std::chrono::steady_clock::now();
        Fill(bitmap);
        auto t2 = std::chrono::steady_clock::now();
        Lumo::GaussBlur24(bitmap, radius);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
        auto t3 = std::chrono::steady_clock::now();
        scaled += Seconds(t1 - t0);
        direct += Seconds(t3 - t2);
    }
    state.counters["scaled_vs_direct"] = direct > 0 ? scaled / direct : 0;
}

void Radius8Factor10(benchmark::State& state) {
    ScaledAgainstDirect(state, 8, 10);
}
void Radius3Factor8(benchmark::State& state) {
    ScaledAgainstDirect(state, 3, 8);
}

} // namespace

BENCHMARK(Radius8Factor10)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Radius3Factor8)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
