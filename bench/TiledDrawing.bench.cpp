// Tiling a 32 x 32 picture over an 800 x 600 area with clipping to the area, timed side by side
// with the same tiling unclipped. The counter is the clipped time over the unclipped one: clipping
// costs one work bitmap and one blend of the area for all tiles together, so it stays a small
// multiple of the unclipped drawing however many tiles there are.

#include "platform/vcl/graphics/Bitmap.h"
#include "utility/Tarn.Graphics.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void ClippedAgainstUnclipped(benchmark::State& state, uint8_t opacity) {
    vcl::TBitmap tile(32, 32, vcl::pf24bit);
    Tarn::FillBitmapColor(tile, 40, 120, 200, 255);
    vcl::TBitmap target(820, 620, vcl::pf24bit);
    const vcl::TRect area(10, 10, 810, 610);
    double clipped = 0, unclipped = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        Tarn::DrawGraphicMode(target.Canvas(), area, &tile, Tarn::TDrawMode::Tile, 0, true, opacity);
        benchmark::DoNotOptimize(target.ScanLine(0));
        auto t1 = std::chrono::steady_clock::now();
        Tarn::DrawGraphicMode(target.Canvas(), area, &tile, Tarn::TDrawMode::Tile, 0, false, opacity);
        benchmark::DoNotOptimize(target.ScanLine(0));
        auto t2 = std::chrono::steady_clock::now();
        clipped += Seconds(t1 - t0);
        unclipped += Seconds(t2 - t1);
    }
    state.counters["clipped_vs_unclipped"] = unclipped > 0 ? clipped / unclipped : 0;
}

void Opaque(benchmark::State& state) {
    ClippedAgainstUnclipped(state, 255);
}
void HalfOpacity(benchmark::State& state) {
    ClippedAgainstUnclipped(state, 128);
}

} // namespace

BENCHMARK(Opaque)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(HalfOpacity)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
