// The first opening of a glass popup menu on a private 1920 x 1080 X server (Xvfb with openbox),
// through the GTK backend: from the call until the menu's window is shown (the screen under it
// read and blurred, its rows painted) and until it is mapped, with no screenshot kept from an
// earlier opening. Goal: one frame (16 ms). Prints the medians as ratios to the goal.

#include "bench/OnScreen.h"
#include "design/controls/Lumo.BlurMaterial.h"
#include "design/controls/Lumo.PopupMenu.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Gtk.h"
#include "tests/support/XServer.h"

#include <benchmark/benchmark.h>
#include <gdk/gdkx.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr double GoalSeconds = 0.016;

testing_support::TXServer* Server = nullptr;
Lumo::FXPopupMenu* Menu = nullptr;

bool MenuMapped() {
    vcl::TForm* window = Menu->Window();
    return window && window->NativeWindow() && Server->WindowViewable(window->NativeWindow()->NativeHandle());
}

void FirstOpening(benchmark::State& state) {
    std::vector<double> shown, mapped;
    for (auto _ : state) {
        Lumo::ReleaseBlurMaterialImages();
        const auto started = Clock::now();
        Menu->PopupAtPoint({900, 400});
        const auto returned = Clock::now();
        if (!bench::Pump(MenuMapped)) {
            state.SkipWithError("the menu was not mapped within 5 s");
            break;
        }
        const std::chrono::duration<double> toShown = returned - started, toMapped = Clock::now() - started;
        shown.push_back(toShown.count());
        mapped.push_back(toMapped.count());
        state.SetIterationTime(toShown.count());
        Menu->CloseMenu(true);
        bench::Pump([] { return !Menu->Window(); });
    }
    if (shown.empty())
        return;
    state.counters["shown_median_ratio_to_16ms"] = bench::Median(shown) / GoalSeconds;
    // The program's very first menu also sets up what every later reading of the screen reuses.
    state.counters["first_in_process_ratio_to_16ms"] = shown.front() / GoalSeconds;
    state.counters["mapped_median_ratio_to_16ms"] = bench::Median(mapped) / GoalSeconds;
}
BENCHMARK(FirstOpening)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// The part of an opening that reads and blurs the screen under a menu.
void ScreenUnderAMenu(benchmark::State& state) {
    for (auto _ : state)
        Lumo::RebuildScreenshotImage(vcl::Bounds(900, 400, 215, 300));
}
BENCHMARK(ScreenUnderAMenu)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    testing_support::TXServer server;
    if (!bench::StartScreen(server, "glass menu", 1920, 1080, true))
        return 0;
    Server = &server;
    {
        auto app = vcl::Make<vcl::TApplication>();
        Lumo::InitializeThemeManager();
        Lumo::InitializePopupMenu();
        auto* form = vcl::Create<vcl::TForm>(app.get());
        form->SetBounds(400, 200, 1000, 600);
        form->Show();
        bench::Pump([&] {
            return form->NativeWindow() && server.WindowViewable(form->NativeWindow()->NativeHandle());
        });
        // A menu opens on the user's click: the program then knows the time of the user's last
        // input and asks the server for no time of its own.
        GdkWindow* formWindow = gdk_x11_window_lookup_for_display(
            gdk_display_get_default(), static_cast<Window>(form->NativeWindow()->NativeHandle()));
        gdk_x11_window_set_user_time(formWindow, gdk_x11_get_server_time(formWindow));
        Menu = vcl::Create<Lumo::FXPopupMenu>(form);
        Menu->SetAnimationType(Lumo::FXAnimateSelection::Instant);
        for (const char* text : {"Open", "Rename", "Duplicate", "-", "Export", "Properties", "Delete"})
            Menu->Items()->AddNew()->SetText(text);
        benchmark::RunSpecifiedBenchmarks();
        Menu->CloseMenu(true);
        Lumo::ReleaseBlurMaterialImages();
        vcl::Free(form);
        Lumo::FinalizeThemeManager();
    }
    vcl::backend::SetBackend(nullptr);
    server.Stop();
    benchmark::Shutdown();
    return 0;
}
