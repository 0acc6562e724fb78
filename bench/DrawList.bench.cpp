// The asset page's list at scale: painting one frame of a draw list of 10,000 rows (each row
// filled and its name drawn, as an owner does) and one step of an animated wheel scroll (the new
// position, the repaint and the form's presentation), both against the 16 ms of a 60 Hz frame:
// a counter below 1 meets the budget. The memory the list takes is measured with 1,000 and with
// 100,000 items; it should grow with the rows in view, not with the item count.

#include "design/controls/Lumo.Lists.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Offscreen.h"
#include "platform/vcl/graphics/Canvas.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <string>

namespace {

constexpr int RowHeight = 24;
constexpr double FrameSeconds = 0.016;

// Rows placed by arithmetic, as a linear layout places them.
class TRows : public Lumo::FXDrawList {
public:
    explicit TRows(vcl::TComponent* Owner) : FXDrawList(Owner) {
        OnDrawItem = [](vcl::TObject*, int Index, const vcl::TRect& Rect, vcl::TCanvas& Canvas) {
            Canvas.Brush().SetStyle(vcl::bsClear);
            Canvas.TextOut(Rect.Left + 8, Rect.Top + 4, "Asset " + std::to_string(Index) + ".png");
        };
    }
    vcl::TRect GetItemRect(int Index) override { return vcl::Bounds(0, Index * RowHeight, 760, RowHeight); }
};

// An application on the offscreen backend over a private registry, with an 800 x 600 form.
class TScene {
public:
    TScene() {
        const auto root =
            std::filesystem::temp_directory_path() / ("drawlist-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "config");
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("PLATFORM_SYSTEM_ROOT", root.c_str(), 1);
        FRoot = root;
        vcl::backend::SetBackend(std::make_unique<vcl::backend::TOffscreenBackend>());
        App = vcl::Make<vcl::TApplication>();
        Lumo::InitializeThemeManager();
        Form = vcl::Create<vcl::TForm>(App.get());
        Form->SetPosition(vcl::poDesigned);
        Form->SetBounds(0, 0, 800, 600);
        Form->Show();
        App->ProcessMessages();
    }
    ~TScene() {
        Lumo::FinalizeThemeManager();
        App.reset();
        vcl::backend::SetBackend(nullptr);
        std::filesystem::remove_all(FRoot);
    }
    TRows* MakeList(int Count) {
        auto* list = vcl::Create<TRows>(Form);
        list->SetAlign(vcl::alClient);
        list->SetScrollAnimation(false);
        list->SetParent(Form);
        list->SetItemCount(Count);
        App->ProcessMessages();
        return list;
    }

    vcl::TOwned<vcl::TApplication> App;
    vcl::TForm* Form = nullptr;

private:
    std::filesystem::path FRoot;
};

TScene& Scene() {
    static TScene scene;
    return scene;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void PaintFrameOf10000Rows(benchmark::State& state) {
    TRows* list = Scene().MakeList(10000);
    list->VertScrollBar()->SetPosition(120000);
    double spent = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        list->Redraw();
        spent += Seconds(std::chrono::steady_clock::now() - t0);
    }
    state.counters["share_of_16ms_frame"] = spent / double(state.iterations()) / FrameSeconds;
    vcl::Free(list);
}

void WheelScrollStepOf10000Rows(benchmark::State& state) {
    TRows* list = Scene().MakeList(10000);
    double spent = 0;
    int64_t position = 0;
    for (auto _ : state) {
        // One step of the animation: a new position, the list's repaint and the presentation.
        position = (position + 37) % 200000;
        const auto t0 = std::chrono::steady_clock::now();
        list->VertScrollBar()->SetPosition(position);
        Scene().App->ProcessMessages();
        spent += Seconds(std::chrono::steady_clock::now() - t0);
    }
    state.counters["share_of_16ms_frame"] = spent / double(state.iterations()) / FrameSeconds;
    vcl::Free(list);
}

// Bytes in use on the heap while a painted list of Count items exists, over the same without it;
// Select marks every item selected (one bit per item).
void ListMemory(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool select = state.range(1) != 0;
    double bytes = 0;
    for (auto _ : state) {
        Scene().App->ProcessMessages();
        const size_t before = mallinfo2().uordblks;
        TRows* list = Scene().MakeList(count);
        list->SetMultiSelect(true);
        if (select)
            list->SelectAll();
        list->VertScrollBar()->SetPosition(int64_t(count) * RowHeight / 2);
        list->Redraw();
        bytes = double(mallinfo2().uordblks) - double(before);
        vcl::Free(list);
    }
    state.counters["list_bytes"] = bytes;
}

} // namespace

BENCHMARK(PaintFrameOf10000Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(WheelScrollStepOf10000Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(ListMemory)->Args({1000, 0})->Args({100000, 0})->Args({1000, 1})->Args({100000, 1})->Iterations(3);

BENCHMARK_MAIN();
