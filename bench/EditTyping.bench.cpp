// Typing one character into an edit that holds 10,000 characters, as the
// keyboard delivers it (key down, character, key up) on the offscreen backend:
// the edit stores the text, scrolls to the caret and redraws its picture. Goal:
// well within one frame (16 ms). TenThousandKeys types 10,000 characters into
// an empty edit and counts the heap the edit holds afterwards (its text, its
// undo history): goal a few hundred kilobytes, not a copy of the text per key.

#include "design/controls/Lumo.Edit.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Offscreen.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <string>

namespace {

// A focused 500 x 35 edit on a shown form, on the offscreen backend with manual
// timers; the benchmark body runs with it.
template <class Body> void WithEdit(Body body) {
    auto owned = std::make_unique<vcl::backend::TOffscreenBackend>();
    vcl::backend::TOffscreenBackend* backend = owned.get();
    vcl::backend::SetBackend(std::move(owned));
    rtl::ManualTimerService timers;
    rtl::SetCurrentTimerService(&timers);
    {
        auto app = vcl::Make<vcl::TApplication>();
        auto* form = vcl::Create<vcl::TForm>(app.get());
        form->SetPosition(vcl::poDesigned);
        form->SetBounds(100, 100, 600, 200);
        form->Show();
        auto* edit = vcl::Create<Lumo::FXEdit>(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 500, 35);
        edit->SetFocus();
        body(*backend, *edit);
    }
    rtl::SetCurrentTimerService(nullptr);
    vcl::backend::SetBackend(nullptr);
}

// One key as the keyboard delivers it.
void Type(vcl::backend::TOffscreenBackend& backend, const std::string& key) {
    backend.KeyDown('X');
    backend.Char(key);
    backend.KeyUp('X');
}

void TypeAt(benchmark::State& state, bool atEnd) {
    WithEdit([&](vcl::backend::TOffscreenBackend& backend, Lumo::FXEdit& edit) {
        std::string text;
        for (int i = 0; i < 10000; ++i)
            text += i % 7 == 6 ? ' ' : char('a' + i % 26);
        const int caret = atEnd ? 10000 : 5000;
        for (auto _ : state) {
            state.PauseTiming();
            edit.SetText(text);
            edit.SetPosition(caret);
            state.ResumeTiming();
            Type(backend, "x");
        }
        benchmark::DoNotOptimize(edit.TextLength());
    });
}

void TenThousandKeys(benchmark::State& state) {
    WithEdit([&](vcl::backend::TOffscreenBackend& backend, Lumo::FXEdit& edit) {
        double held = 0;
        for (auto _ : state) {
            edit.SetText("");
            const size_t before = mallinfo2().uordblks;
            for (int i = 0; i < 10000; ++i)
                Type(backend, std::string(1, i % 7 == 6 ? ' ' : char('a' + i % 26)));
            held = double(mallinfo2().uordblks) - double(before);
        }
        state.counters["held_MiB"] = held / (1024.0 * 1024.0);
        state.counters["undo_steps"] = edit.HistoryCount();
    });
}

void TypeAtTheEnd(benchmark::State& state) {
    TypeAt(state, true);
}
void TypeInTheMiddle(benchmark::State& state) {
    TypeAt(state, false);
}

} // namespace

BENCHMARK(TypeAtTheEnd)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(TypeInTheMiddle)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(TenThousandKeys)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
