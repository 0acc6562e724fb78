// The asset page over a library of 2,000 pictures (the shipped ones copied under new names; sounds
// would come first in the list and need no thumbnail, so pictures only is the heavier case): scanning the
// folder, building the page and painting it once with cold thumbnails must take under one second. Scrolling
// through the whole list shows that thumbnails are made for the items on screen only and that the memory they
// take stays within the cache's bound.

#include "app/AssetPage.h"
#include "app/AssetRecords.h"
#include "app/AssetThumbnails.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.Lists.Linear.h"
#include "design/core/Lumo.Forms.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Offscreen.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace Quellora;
namespace fs = std::filesystem;

namespace {

constexpr int AssetCount = 2000;

// A folder of AssetCount pictures made from the shipped ones, removed with the object.
class TGeneratedAssets {
public:
    TGeneratedAssets() {
        Folder = fs::temp_directory_path() / ("quellora-assets-bench-" + std::to_string(getpid()));
        fs::create_directories(Folder);
        std::vector<fs::path> sources;
        for (const auto& entry : fs::directory_iterator(QUELLORA_SHIPPED_ASSETS))
            if (entry.path().extension() != ".mp3")
                sources.push_back(entry.path());
        for (int i = 0; i < AssetCount; ++i) {
            const fs::path& source = sources[size_t(i) % sources.size()];
            const fs::path target =
                Folder / (source.stem().string() + " " + std::to_string(i) + source.extension().string());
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
    void Open() {
        LoadAssetsFrom(Assets().Folder.string());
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

} // namespace

BENCHMARK(ScanAndFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ScrollThroughTheLibrary)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
