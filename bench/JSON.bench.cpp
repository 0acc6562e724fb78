// Reading and writing a generated JSON document of about 10 MB, and refusing texts nested deeper
// than the parser's limit, side by side with nlohmann-json in the same run. The counters print our
// time as a share of nlohmann-json's: below 1 is faster.

#include "utility/Tarn.JSON.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <random>
#include <string>

namespace {

// Action lists, asset records and a little prose with escapes: the shapes the program stores.
std::string GenerateDocument() {
    std::mt19937 random(7);
    std::string text = "[";
    const char* words[] = {"alarm",
                           "timer",
                           "bell",
                           "Gr\xC3\xBC\xC3\x9F"
                           "e",
                           "line\nbreak",
                           "tab\there",
                           "quote\"d",
                           "\xE2\x82\xAC"
                           "5",
                           "path/to/file.png"};
    for (int i = 0; text.size() < 10 * 1000 * 1000; ++i) {
        if (i > 0)
            text += ',';
        char id[40];
        snprintf(id, sizeof id, "%08x%08x%08x%08x", static_cast<unsigned>(random()),
                 static_cast<unsigned>(random()), static_cast<unsigned>(random()),
                 static_cast<unsigned>(random()));
        text += "{\"k\":" + std::to_string(random() % 5) +
                ",\"ta\":" + std::to_string((random() % 86400) / 86400.0) +
                ",\"tw\":" + std::to_string(random() % 7200) + ",\"d\":" + std::to_string(random() % 600) +
                ",\"a\":\"" + id + "\",\"tags\":[";
        for (int w = 0; w < 4; ++w) {
            nlohmann::json word = words[random() % std::size(words)];
            text += (w ? "," : "") + word.dump();
        }
        text += "],\"extra\":{\"opacity\":0.6,\"visible\":true,\"note\":null}}";
    }
    return text + "]";
}

const std::string& Document() {
    static const std::string document = GenerateDocument();
    return document;
}

// Runs both sides alternately within one benchmark and reports our time over theirs.
template <class Ours, class Theirs> void SideBySide(benchmark::State& state, Ours ours, Theirs theirs) {
    using Clock = std::chrono::steady_clock;
    double oursTime = 0, theirsTime = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        // Alternate the order so that neither side always runs on a freshly freed heap.
        const auto start = Clock::now();
        oursFirst ? ours() : theirs();
        const auto middle = Clock::now();
        oursFirst ? theirs() : ours();
        const auto end = Clock::now();
        const double first = std::chrono::duration<double>(middle - start).count();
        const double second = std::chrono::duration<double>(end - middle).count();
        oursTime += oursFirst ? first : second;
        theirsTime += oursFirst ? second : first;
        oursFirst = !oursFirst;
    }
    state.counters["ratio_vs_nlohmann"] = oursTime / theirsTime;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size() * 2));
}

void ParseDocument(benchmark::State& state) {
    const std::string& text = Document();
    SideBySide(
        state, [&] { benchmark::DoNotOptimize(Tarn::TJValue::ParseJson(text)); },
        [&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); });
}

void WriteDocument(benchmark::State& state) {
    const Tarn::IJValue ours = Tarn::TJValue::ParseJson(Document());
    const nlohmann::json theirs = nlohmann::json::parse(Document());
    SideBySide(
        state, [&] { benchmark::DoNotOptimize(ours->ToJSON()); },
        [&] { benchmark::DoNotOptimize(theirs.dump()); });
}

// Arrays nested to the given number of megabytes, far deeper than the limit: ours refuses the text,
// nlohmann-json (which has no limit) checks it without building a value. A refusal that read the
// text once per level of the limit would cost hundreds of times that check.
void RefuseDeepNesting(benchmark::State& state) {
    const size_t half = static_cast<size_t>(state.range(0)) << 19;
    const std::string text = std::string(half, '[') + std::string(half, ']');
    SideBySide(
        state,
        [&] {
            try {
                Tarn::TJValue::ParseJson(text);
                state.SkipWithError("a text nested deeper than the limit was read");
            } catch (const std::exception&) {
            }
        },
        [&] { benchmark::DoNotOptimize(nlohmann::json::accept(text)); });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}

} // namespace

BENCHMARK(ParseDocument)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(WriteDocument)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(RefuseDeepNesting)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond)->MinTime(2);

BENCHMARK_MAIN();
