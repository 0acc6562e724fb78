// Main-loop wake-ups per second of the session page with a 10-action session running and nothing
// firing, against the same loop with a 10 ms polling timer (the pass run on a fixed beat). Runs
// on the offscreen backend with the program's theme manager.

#include "app/ActionExecutor.h"
#include "app/AssetRecords.h"
#include "app/SessionModel.h"
#include "app/SessionPage.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/core/Lumo.Forms.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/backend/Offscreen.h"

#include <benchmark/benchmark.h>
#include <glib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace Quellora;

namespace {

std::atomic<int64_t> Polls{0};
GPollFunc DefaultPoll = nullptr;

gint CountingPoll(GPollFD* fds, guint count, gint timeout) {
    const gint result = DefaultPoll(fds, count, timeout);
    ++Polls;
    return result;
}

// Runs the main loop for the given seconds; returns its wake-ups per second.
double WakeupsPerSecond(int seconds) {
    g_timeout_add_seconds(
        seconds,
        [](gpointer) -> gboolean {
            rtl::MainLoop::Quit();
            return G_SOURCE_REMOVE;
        },
        nullptr);
    const int64_t before = Polls.load();
    rtl::MainLoop::Run();
    return static_cast<double>(Polls.load() - before) / seconds;
}

class THost : public Lumo::FXForm {
public:
    explicit THost(vcl::TComponent* AOwner) : Lumo::FXForm(AOwner) {
        vcl::ReadComponent(this, [this] {
            SetName("Host");
            SetPosition(vcl::poDesigned);
            SetBounds(0, 0, 834, 760);
            Page = vcl::Create<Lumo::FXLayout>(this);
            Page->SetName("Pg_Home");
            Page->SetParent(this);
            Page->SetAlign(vcl::alClient);
        });
    }
    Lumo::FXLayout* Page = nullptr;
};

void SessionRunningNothingFiring(benchmark::State& state) {
    // A sandbox for the registry and settings the theme manager reads.
    const std::string home = std::filesystem::temp_directory_path() / "quellora-idle-bench";
    std::filesystem::create_directories(home);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    setenv("PLATFORM_SYSTEM_ROOT", home.c_str(), 1);
    vcl::backend::SetBackend(std::make_unique<vcl::backend::TOffscreenBackend>());
    auto application = vcl::Make<vcl::TApplication>();
    Lumo::InitializeThemeManager();
    DefaultPoll = g_main_context_get_poll_func(nullptr);
    g_main_context_set_poll_func(nullptr, CountingPoll);

    const std::string id = "00112233445566778899aabbccddeeff";
    AssetLibrary = {{id, "/nowhere/Wave.png", "Wave.png", TAssetKind::Image}};
    TActionData action;
    action.Kind = TActionKind::Timer;
    action.TWaitDuration = 3600;
    action.AssetId = id;

    double idle = 0, woken = 0, polling = 0;
    for (auto _ : state) {
        {
            auto* host = vcl::Create<THost>(application.get());
            auto* page = vcl::Create<TSessionPage>(host, host->Page);
            SessionActions.assign(10, action);
            page->Startup();
            host->Show();
            idle = WakeupsPerSecond(static_cast<int>(state.range(0)));
            page->FXButton4Click(nullptr);
            woken = WakeupsPerSecond(static_cast<int>(state.range(0)));
            page->Shutdown();
            vcl::Free(host);
        }
        {
            // The peer: the same session with the pass on a 10 ms beat.
            SessionActions.assign(10, action);
            StartSession();
            auto* beat = vcl::Create<vcl::TTimer>(application.get());
            beat->SetInterval(10);
            beat->SetOnTimer([](vcl::TObject*) { ExecutorPass([](int, uint32_t) {}); });
            polling = WakeupsPerSecond(static_cast<int>(state.range(0)));
            vcl::Free(beat);
            ShutdownExecutor();
        }
    }
    state.counters["idle_page_wakeups_per_s"] = idle;
    state.counters["wakeups_per_s"] = woken;
    state.counters["polling_wakeups_per_s"] = polling;
    // Below 1: the page wakes the loop less often than the 10 ms beat would.
    state.counters["ratio_to_10ms_polling"] = polling > 0 ? woken / polling : 0;

    g_main_context_set_poll_func(nullptr, DefaultPoll);
    SessionActions.clear();
    FireFlags.clear();
    ExecutorThreads.clear();
    AssetLibrary.clear();
    Lumo::FinalizeThemeManager();
    application.reset();
    vcl::backend::SetBackend(nullptr);
    std::filesystem::remove_all(home);
}
BENCHMARK(SessionRunningNothingFiring)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
