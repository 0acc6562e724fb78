#include "platform/rtl/MainLoop.h"

#include "platform/rtl/MainThread.h"

#include <glib.h>

#include <chrono>
#include <memory>
#include <unordered_map>
#include <vector>

namespace rtl {

namespace {

std::vector<GMainLoop*>& Loops() {
    static std::vector<GMainLoop*> loops;
    return loops;
}

class GLibTimerService final : public TimerService {
public:
    Handle Add(uint32_t intervalMs, std::function<void()> tick) override {
        auto* callback = new std::function<void()>(std::move(tick));
        const guint id = g_timeout_add_full(
            G_PRIORITY_DEFAULT, intervalMs,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_CONTINUE;
            },
            callback, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
        return id;
    }
    void Remove(Handle handle) override { g_source_remove(static_cast<guint>(handle)); }
};

GLibTimerService TheGLibTimers;
TimerService* InstalledTimers = nullptr;

} // namespace

void MainLoop::Run() {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    Loops().push_back(loop);
    WatchMainThreadQueue();
    ServeMainThreadQueue();
    g_main_loop_run(loop);
    Loops().pop_back();
    g_main_loop_unref(loop);
}

void MainLoop::Quit() {
    if (!Loops().empty())
        g_main_loop_quit(Loops().back());
}

void MainLoop::ProcessMessages() {
    WatchMainThreadQueue();
    ServeMainThreadQueue();
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

bool MainLoop::RunUntil(const std::function<bool()>& done, int64_t timeoutMs) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    WatchMainThreadQueue();
    while (!done()) {
        if (std::chrono::steady_clock::now() >= limit)
            return false;
        ServeMainThreadQueue();
        // Block at most a few milliseconds so that the limit is honoured without busy waiting.
        GSource* wake = g_timeout_source_new(5);
        g_source_set_callback(
            wake, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(wake, nullptr);
        g_main_context_iteration(nullptr, TRUE);
        g_source_destroy(wake);
        g_source_unref(wake);
    }
    return true;
}

int MainLoop::Depth() {
    return static_cast<int>(Loops().size());
}

TimerService& CurrentTimerService() {
    return InstalledTimers ? *InstalledTimers : TheGLibTimers;
}

void SetCurrentTimerService(TimerService* service) {
    InstalledTimers = service;
}

TimerService::Handle ManualTimerService::Add(uint32_t intervalMs, std::function<void()> tick) {
    const Handle id = FNext++;
    FEntries.push_back({id, intervalMs, FNowMs + intervalMs, std::move(tick)});
    return id;
}

void ManualTimerService::Remove(Handle handle) {
    for (auto it = FEntries.begin(); it != FEntries.end(); ++it) {
        if (it->Id == handle) {
            FEntries.erase(it);
            return;
        }
    }
}

size_t ManualTimerService::Count() const {
    return FEntries.size();
}

void ManualTimerService::Advance(int64_t ms) {
    const int64_t end = FNowMs + ms;
    for (;;) {
        // The earliest due timer; ties go to the one created first.
        const Entry* next = nullptr;
        for (const Entry& e : FEntries)
            if (e.Due <= end && (!next || e.Due < next->Due))
                next = &e;
        if (!next)
            break;
        FNowMs = next->Due;
        const Handle id = next->Id;
        auto tick = next->Tick; // the tick may remove or add timers
        for (Entry& e : FEntries)
            if (e.Id == id)
                e.Due += std::max<uint32_t>(e.Interval, 1);
        tick();
    }
    FNowMs = end;
}

} // namespace rtl
