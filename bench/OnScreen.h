#pragma once
// What the benchmarks on a private X server share: starting the server (Xvfb with openbox), with the
// program's GTK window backend on it for those that make windows in their own process; running the
// main loop until something has happened; the median and other quantiles of a series of samples.

#include <functional>
#include <vector>

namespace testing_support {
class TXServer;
}

namespace bench {

// Starts server with one screen of width x height and, with gtk, makes the GTK backend the window
// backend on it. When either cannot be, prints "<name>: skipped, <why>" and returns false: the
// benchmark then ends without figures.
bool StartScreen(testing_support::TXServer& server, const char* name, int width, int height, bool gtk);
// Runs the main loop until done() (at most 5 s); false on the limit.
bool Pump(const std::function<bool()>& done);
// The p-quantile of samples (0.5: the median), nearest rank below; 0 for no samples.
double Percentile(std::vector<double> samples, double p);
double Median(std::vector<double> samples);

} // namespace bench
