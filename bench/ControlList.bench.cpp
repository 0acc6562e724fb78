// Painting a control list as the session page does: full-width rows of 48 pixels, each rendered
// from a template of three design-system controls that the owner fills per row (a title, a detail
// text and an accent box). One frame of a list of 10,000 items must paint within 16 ms, at the top
// and scrolled to the middle. The heap the list takes, counted for 1,000 and for 100,000 items,
// shows what grows with the item count (nothing while every item is shown: the rectangles are
// computed and the flags take memory only once set) and what grows with the painted rows only (the
// template renders and the hit-test list).

#include "design/controls/Lumo.Lists.Linear.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Offscreen.h"
#include "platform/vcl/graphics/Canvas.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <string>

namespace {

// A template control that draws its caption on its colour.
class TTextCell : public Lumo::FXWindowsControl {
public:
    explicit TTextCell(vcl::TComponent* owner) : FXWindowsControl(owner) {}
    void SetText(const std::string& value) {
        Text = value;
        RedrawIfReady();
    }

protected:
    void PaintContent() override {
        SetColor(Lumo::ParentFXBackground(*this, 0xFFFFFF));
        PaintBackground(false);
        vcl::TCanvas& canvas = Buffer();
        canvas.Brush().SetStyle(vcl::bsClear);
        canvas.Font().SetColor(0x202020);
        canvas.TextOut(4, 4, Text);
        FXWindowsControl::PaintContent();
    }

private:
    std::string Text;
};

// A shown 800 x 600 form holding a control list of Count items.
struct TScene {
    explicit TScene(int Count) {
        vcl::backend::SetBackend(std::make_unique<vcl::backend::TOffscreenBackend>());
        rtl::SetCurrentTimerService(&Timers);
        App = vcl::Make<vcl::TApplication>();
        Form = vcl::Create<vcl::TForm>(App.get());
        Form->SetPosition(vcl::poDesigned);
        Form->SetBounds(0, 0, 800, 600);
        Form->Show();
        List = vcl::Create<Lumo::FXLinearControlList>(Form);
        List->SetBounds(0, 0, 800, 600);
        List->SetFullLine(true);
        List->SetItemHeight(48);
        List->SetSpacingRow(4);
        List->SetParent(Form);
        Title = vcl::Create<TTextCell>(Form);
        Title->SetBounds(8, 4, 300, 20);
        Detail = vcl::Create<TTextCell>(Form);
        Detail->SetBounds(8, 24, 300, 20);
        Accent = vcl::Create<TTextCell>(Form);
        Accent->SetBounds(700, 8, 32, 32);
        for (TTextCell* cell : {Title, Detail, Accent})
            List->AddControlToItem(cell);
        List->OnBeforeDrawItem = [this](vcl::TObject*, int index, const vcl::TRect&, vcl::TCanvas&) {
            Title->SetText("Session " + std::to_string(index));
            Detail->SetText("Every " + std::to_string(index % 60 + 1) + " minutes");
        };
        List->SetItemCount(Count);
        App->ProcessMessages();
    }
    ~TScene() {
        App.reset();
        rtl::SetCurrentTimerService(nullptr);
        vcl::backend::SetBackend(nullptr);
    }

    rtl::ManualTimerService Timers;
    vcl::TOwned<vcl::TApplication> App;
    vcl::TForm* Form = nullptr;
    Lumo::FXLinearControlList* List = nullptr;
    TTextCell *Title = nullptr, *Detail = nullptr, *Accent = nullptr;
};

void PaintFrame(benchmark::State& state) {
    TScene scene(10000);
    if (state.range(0) != 0)
        scene.List->VertScrollBar()->SetPosition(scene.List->VertScrollBar()->Max() / 2);
    for (auto _ : state) {
        scene.List->Redraw();
        benchmark::ClobberMemory();
    }
    state.counters["painted_rows"] = double(scene.List->VisibleItems().size());
}

size_t HeapInUse() {
    return mallinfo2().uordblks;
}

// The heap a list and one frame of it take, beyond that of the same scene without the list items.
void HeapByItemCount(benchmark::State& state) {
    const int count = int(state.range(0));
    double listBytes = 0, frameBytes = 0;
    for (auto _ : state) {
        TScene scene(0);
        const size_t before = HeapInUse();
        scene.List->SetItemCount(count);
        scene.List->Redraw();
        const size_t painted = HeapInUse();
        scene.List->Redraw();
        frameBytes = double(HeapInUse()) - double(painted);
        listBytes = double(painted) - double(before);
    }
    state.counters["list_bytes"] = listBytes;
    state.counters["list_bytes_per_item"] = listBytes / count;
    state.counters["next_frame_bytes"] = frameBytes;
}

} // namespace

BENCHMARK(PaintFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(HeapByItemCount)->Arg(1000)->Arg(100000)->Iterations(1);

BENCHMARK_MAIN();
