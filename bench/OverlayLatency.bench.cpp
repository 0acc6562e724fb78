// The time from a worker firing to the overlay of the action's image being mapped on the screen, on
// a private X server (Xvfb with openbox) through the GTK backend, on the path the program takes: the
// session starts and its overlay pictures are made ahead (as the session page does); the worker
// raises its flag when its wait is over and wakes the main loop, which runs the pass at once; then
// the settings file, the picture, creating and showing the window. Timed from the moment the action
// is due (its start plus its wait, so the worker's own waking counts too). Goal: 10 ms median.
// Beside it, for comparison, an action that fires at once, before its picture could be made ahead.
// Prints the median and the 90th percentile as ratios to the goal.

#include "app/ActionExecutor.h"
#include "app/AssetDisplayUI.h"
#include "app/AssetPresentation.h"
#include "app/AssetRecords.h"
#include "app/OverlayPictures.h"
#include "app/SessionModel.h"
#include "bench/OnScreen.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Gtk.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "tests/support/XServer.h"

#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace Quellora;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double GoalSeconds = 0.010;

testing_support::TXServer* Server = nullptr;

// The overlay shown (not the hidden one made ahead for the next firing).
TAssetDisplay* FindOverlay() {
    for (int i = 0; i < vcl::Screen->FormCount(); ++i)
        if (auto* overlay = dynamic_cast<TAssetDisplay*>(vcl::Screen->Forms(i));
            overlay && overlay->Visible())
            return overlay;
    return nullptr;
}

bool OverlayMapped() {
    TAssetDisplay* overlay = FindOverlay();
    return overlay && overlay->NativeWindow() &&
           Server->WindowViewable(overlay->NativeWindow()->NativeHandle());
}

// range(0): the timer's wait in seconds.
void FireToMappedOverlay(benchmark::State& state) {
    const int wait = static_cast<int>(state.range(0));
    SessionActions[0].TWaitDuration = wait;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto started = Clock::now() + std::chrono::seconds(wait);
        StartSession();
        PrepareSessionOverlays();
        if (!bench::Pump(OverlayMapped)) {
            state.SkipWithError("the overlay was not mapped within 5 s");
            break;
        }
        const std::chrono::duration<double> took = Clock::now() - started;
        samples.push_back(took.count());
        state.SetIterationTime(took.count());
        ShutdownExecutor();
        FindOverlay()->Close();
        if (!bench::Pump([] { return FindOverlay() == nullptr; })) {
            state.SkipWithError("the overlay did not close");
            break;
        }
    }
    if (samples.empty())
        return;
    state.counters["median_ratio_to_10ms_goal"] = bench::Median(samples) / GoalSeconds;
    state.counters["p90_ratio_to_10ms_goal"] = bench::Percentile(samples, 0.9) / GoalSeconds;
}
BENCHMARK(FireToMappedOverlay)
    ->ArgName("wait_s")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

std::string WritePicture(const std::string& folder) {
    vcl::TBitmap bitmap(500, 500, vcl::pf24bit);
    bitmap.Canvas().Brush().SetColor(0x2277EE);
    bitmap.Canvas().FillRect(vcl::Rect(0, 0, 500, 500));
    bitmap.SetPixel(0, 499, vcl::clWhite);
    const std::string path = folder + "picture.bmp";
    bitmap.SaveToFile(path);
    return path;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    testing_support::TXServer server;
    if (!bench::StartScreen(server, "overlay latency", 1920, 1080, true))
        return 0;
    Server = &server;

    char folderTemplate[] = "/tmp/overlay-bench-XXXXXX";
    const std::string folder = std::string(mkdtemp(folderTemplate)) + "/";
    {
        auto app = vcl::Make<vcl::TApplication>();
        AssetStoreFolder = folder;
        AssetLibrary = {
            {"0123456789abcdef0123456789abcdef", WritePicture(folder), "picture.bmp", TAssetKind::Image}};
        TActionData action;
        action.Kind = TActionKind::Timer;
        action.Duration = 60;
        action.AssetId = AssetLibrary[0].Id;
        SessionActions = {action};
        OnSessionSignal = [] { ExecutorPass(ShowAsset); };
        // The workers' wake-ups reach the loop as the program's main loop has them served.
        rtl::WatchMainThreadQueue();

        benchmark::RunSpecifiedBenchmarks();
        ShutdownExecutor();
        ReleaseSessionOverlays();
        OnSessionSignal = nullptr;
    }
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    // GTK keeps its connection to the end of the process; nothing reads it once the server is gone.
    vcl::backend::SetBackend(nullptr);
    server.Stop();
    return 0;
}
