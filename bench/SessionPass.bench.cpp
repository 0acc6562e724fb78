// The main window's 10 ms pass over a session of 1,000 actions when nothing has fired:
// the idle cost that every running session pays a hundred times a second.

#include "app/ActionExecutor.h"
#include "app/SessionModel.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace Quellora;

static void IdlePassOver1000Actions(benchmark::State& state) {
    SessionActions.assign(1000, TActionData{});
    FireFlags = std::vector<std::atomic<bool>>(1000);
    int presented = 0;
    const TPresentProc present = [&](int, uint32_t) { ++presented; };
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        ExecutorPass(present);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(presented);
    // Time per pass as a share of the 5 us goal: below 1 meets it.
    state.counters["share_of_5us_goal"] = spent.count() / static_cast<double>(state.iterations()) / 5e-6;
}
BENCHMARK(IdlePassOver1000Actions);

BENCHMARK_MAIN();
