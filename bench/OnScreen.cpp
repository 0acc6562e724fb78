/*
 * Sets up the private screen and supplies the waiting and sampling helpers for the benchmarks on
 * it. A start that fails leaves a printed reason and no running server behind, and a wait ends at
 * a deadline.
 */
#include "bench/OnScreen.h"

#include "tests/support/XServer.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace bench {

bool StartScreen(testing_support::TXServer& server, const char* name, int width, int height, bool gtk) {
    std::string why;
    if (!server.Start(width, height, why)) {
        std::printf("%s: skipped, %s\n", name, why.c_str());
        return false;
    }
    if (gtk && !server.UseGtk()) {
        std::printf("%s: skipped, GTK cannot open %s\n", name, server.DisplayName().c_str());
        server.Stop();
        return false;
    }
    return true;
}

bool Pump(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        // FALSE keeps the iteration from blocking, so the limit is still checked when no event
        // arrives.
        g_main_context_iteration(nullptr, FALSE);
    }
    return true;
}

double Percentile(std::vector<double> samples, double p) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // The cast truncates: 40 samples at p = 0.9 give 35.1, hence index 35.
    return samples[static_cast<size_t>(p * static_cast<double>(samples.size() - 1))];
}

double Median(std::vector<double> samples) {
    return Percentile(std::move(samples), 0.5);
}

} // namespace bench
