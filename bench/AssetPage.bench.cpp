// The asset page over a library of 2,000 pictures (the shipped ones copied under new names; sounds
// would come first in the list and need no thumbnail, so pictures only is the heavier case): scanning the
// folder, building the page and painting it once with cold thumbnails must take under one second. Scrolling
// through the whole list shows that thumbnails are made for the items on screen only and that the memory they
// take stays within the cache's bound. The heap that 20,000 assets take: their records, the page over them,
// and the page after scrolling through 40 screens. A library of 20,000 assets opens (scan, page, first paint)
// at most 0.1 s later than one of 20, in CPU time of this thread (the scheduler's count, which a busy machine
// does not inflate) beside wall time.

#include "app/AssetPage.h"
#include "app/AssetRecords.h"
#include "app/AssetThumbnails.h"
#include "app/QuelloraProgram.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.Lists.Linear.h"
#include "design/core/Lumo.Forms.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Offscreen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <unistd.h>

using namespace Quellora;
namespace fs = std::filesystem;

namespace {

constexpr int AssetCount = 2000;

// A folder of count pictures made from the shipped ones (hard links where the file system allows),
// removed with the object.
class TGeneratedAssets {
public:
    explicit TGeneratedAssets(int count = AssetCount) {
        Folder = fs::temp_directory_path() /
                 ("quellora-assets-bench-" + std::to_string(getpid()) + "-" + std::to_string(count));
        fs::create_directories(Folder);
        std::vector<fs::path> sources;
        for (const auto& entry : fs::directory_iterator(QUELLORA_SHIPPED_ASSETS))
            if (entry.path().extension() != ".mp3")
                sources.push_back(entry.path());
        for (int i = 0; i < count; ++i) {
            const fs::path& source = sources[size_t(i) % sources.size()];
            const fs::path target =
                Folder / (source.stem().string() + " " + std::to_string(i) + source.extension().string());
            std::error_code linked;
            fs::create_hard_link(source, target, linked);
            if (linked)
                fs::copy_file(source, target, fs::copy_options::overwrite_existing);
        }
    }
    ~TGeneratedAssets() {
        std::error_code ignored;
        fs::remove_all(Folder, ignored);
    }
    fs::path Folder;
};

TGeneratedAssets& Assets() {
    static TGeneratedAssets assets;
    return assets;
}

// One large library for the whole run: a second one in the same folder would find its files there.
TGeneratedAssets& LargeAssets() {
    static TGeneratedAssets assets(20000);
    return assets;
}

// The application, the theme and a window with the page of the main window's size.
struct TScene {
    TScene() {
        vcl::backend::SetBackend(std::make_unique<vcl::backend::TOffscreenBackend>());
        rtl::SetCurrentTimerService(&Timers);
        App = vcl::Make<vcl::TApplication>();
        Lumo::InitializeThemeManager();
        Lumo::GlobalThemeManager->SetDarkThemeMode(Lumo::FXDarkSetting::ForceLight);
    }
    ~TScene() {
        App.reset();
        Lumo::FinalizeThemeManager();
        rtl::SetCurrentTimerService(nullptr);
        vcl::backend::SetBackend(nullptr);
        FreeAssetThumbnails();
        AssetLibrary.clear();
    }
    // Scan, page, first paint.
    void Open(const fs::path& folder = Assets().Folder) {
        LoadAssetsFrom(folder.string());
        Form = vcl::Create<Lumo::FXForm>(App.get());
        Form->SetPosition(vcl::poDesigned);
        Form->SetBounds(0, 0, 834, 760);
        auto* layout = vcl::Create<Lumo::FXLayout>(Form);
        layout->SetParent(Form);
        layout->SetAlign(vcl::alClient);
        Page = vcl::Create<TAssetPage>(Form, layout);
        Form->Show();
        Page->PageShown();
        App->ProcessMessages();
        Form->PaintPending();
    }

    rtl::ManualTimerService Timers;
    vcl::TOwned<vcl::TApplication> App;
    Lumo::FXForm* Form = nullptr;
    TAssetPage* Page = nullptr;
};

void ScanAndFirstPaint(benchmark::State& state) {
    Assets();
    double seconds = 0;
    size_t thumbnails = 0;
    for (auto _ : state) {
        TScene scene;
        const auto start = std::chrono::steady_clock::now();
        scene.Open();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        thumbnails = AssetThumbnails().Count();
        benchmark::DoNotOptimize(scene.Page);
    }
    // Below 1 meets the one-second goal.
    state.counters["share_of_1s_goal"] = seconds / double(state.iterations());
    state.counters["assets"] = double(AssetLibrary.size() ? AssetLibrary.size() : AssetCount);
    state.counters["thumbnails_made"] = double(thumbnails);
}

void ScrollThroughTheLibrary(benchmark::State& state) {
    Assets();
    size_t peakBytes = 0, count = 0;
    for (auto _ : state) {
        TScene scene;
        scene.Open();
        Lumo::FXLinearControlList* list = scene.Page->FXLinearControlList1;
        for (int64_t at = 0; at <= list->VertScrollBar()->Max(); at += list->Height()) {
            list->VertScrollBar()->SetPosition(at);
            list->Redraw();
            peakBytes = std::max(peakBytes, AssetThumbnails().Bytes());
        }
        count = AssetThumbnails().Count();
    }
    state.counters["thumbnail_bytes_peak"] = double(peakBytes);
    state.counters["thumbnail_bytes_cap"] = double(TAssetThumbnailCache::DefaultMaxBytes);
    state.counters["thumbnails_held"] = double(count);
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Opening the page over 20,000 assets against 20, interleaved, medians of the rounds.
void LargeLibraryAgainstSmall(benchmark::State& state) {
    static TGeneratedAssets small(20);
    TGeneratedAssets& large = LargeAssets();
    std::vector<double> cpu[2], wall[2];
    for (auto _ : state) {
        for (int which : {0, 1}) {
            TScene scene;
            const double cpuStart = ThreadCpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            scene.Open(which ? large.Folder : small.Folder);
            wall[which].push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            cpu[which].push_back(ThreadCpuSeconds() - cpuStart);
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["extra_cpu_s"] = median(cpu[1]) - median(cpu[0]);
    state.counters["extra_wall_s"] = median(wall[1]) - median(wall[0]);
    // Below 1 meets the goal of at most 0.1 s more CPU time for the large library.
    state.counters["share_of_0.1s_goal"] = (median(cpu[1]) - median(cpu[0])) / 0.1;
}

// Bytes of the heap in use.
double HeapBytes() {
    return double(mallinfo2().uordblks);
}

void LargeLibraryHeap(benchmark::State& state) {
    TGeneratedAssets& large = LargeAssets();
    double records = 0, page = 0, scrolled = 0;
    for (auto _ : state) {
        TScene scene;
        const double before = HeapBytes();
        LoadAssetsFrom(large.Folder.string());
        records = HeapBytes() - before;
        AssetLibrary.clear();
        scene.Open(large.Folder);
        page = HeapBytes() - before;
        Lumo::FXLinearControlList* list = scene.Page->FXLinearControlList1;
        for (int screen = 0; screen < 40; ++screen) {
            list->VertScrollBar()->SetPosition(list->VertScrollBar()->Position() + list->Height());
            list->Redraw();
        }
        scrolled = HeapBytes() - before;
    }
    state.counters["records_mb"] = records / 1e6;
    state.counters["page_mb"] = page / 1e6;
    state.counters["scrolled_mb"] = scrolled / 1e6;
}

} // namespace

BENCHMARK(LargeLibraryAgainstSmall)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ScanAndFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ScrollThroughTheLibrary)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LargeLibraryHeap)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
