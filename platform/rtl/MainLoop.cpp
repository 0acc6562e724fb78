#include "platform/rtl/MainLoop.h"

#include "platform/rtl/MainThread.h"

#include <glib.h>

#include <algorithm>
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

// A timer whose due moment is a field of its own, which the loop reads as it prepares to wait:
// restarting it (a window's idle delay, restarted at every drawing) moves the field, and neither
// makes a source nor wakes the loop.
struct TTimerSource {
    GSource Base;
    gint64 DueUs;
    uint32_t IntervalMs;
    std::function<void()>* Tick;
};

TTimerSource* AsTimer(GSource* source) {
    return reinterpret_cast<TTimerSource*>(source);
}

gboolean TimerPrepare(GSource* source, gint* timeout) {
    const gint64 left = AsTimer(source)->DueUs - g_source_get_time(source);
    if (left <= 0) {
        *timeout = 0;
        return TRUE;
    }
    *timeout = gint(std::min<gint64>((left + 999) / 1000, G_MAXINT)); // never early
    return FALSE;
}

gboolean TimerCheck(GSource* source) {
    return AsTimer(source)->DueUs <= g_source_get_time(source);
}

gboolean TimerDispatch(GSource* source, GSourceFunc, gpointer) {
    TTimerSource* timer = AsTimer(source);
    const gint64 now = g_source_get_time(source);
    // Restarted by a source dispatched before it in this turn of the loop: not due any more.
    if (timer->DueUs > now)
        return G_SOURCE_CONTINUE;
    // Set before the tick, which may restart or remove its timer.
    timer->DueUs = now + gint64(timer->IntervalMs) * 1000;
    (*timer->Tick)();
    return G_SOURCE_CONTINUE;
}

void TimerFinalize(GSource* source) {
    delete AsTimer(source)->Tick;
}

GSourceFuncs TimerFuncs{TimerPrepare, TimerCheck, TimerDispatch, TimerFinalize, nullptr, nullptr};

class GLibTimerService final : public TimerService {
public:
    Handle Add(uint32_t intervalMs, std::function<void()> tick) override {
        GSource* source = g_source_new(&TimerFuncs, sizeof(TTimerSource));
        TTimerSource* timer = AsTimer(source);
        timer->IntervalMs = intervalMs;
        timer->DueUs = g_get_monotonic_time() + gint64(intervalMs) * 1000;
        timer->Tick = new std::function<void()>(std::move(tick));
        const guint id = g_source_attach(source, nullptr);
        g_source_unref(source); // the context holds it until it is removed
        return id;
    }
    void Remove(Handle handle) override { g_source_remove(static_cast<guint>(handle)); }
    bool Restart(Handle handle, uint32_t intervalMs) override {
        GSource* source =
            handle ? g_main_context_find_source_by_id(nullptr, static_cast<guint>(handle)) : nullptr;
        if (!source || g_source_is_destroyed(source) || source->source_funcs != &TimerFuncs)
            return false;
        TTimerSource* timer = AsTimer(source);
        timer->IntervalMs = intervalMs;
        timer->DueUs = g_get_monotonic_time() + gint64(intervalMs) * 1000;
        return true;
    }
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

bool ManualTimerService::Restart(Handle handle, uint32_t intervalMs) {
    for (Entry& e : FEntries) {
        if (e.Id == handle) {
            e.Interval = intervalMs;
            e.Due = FNowMs + intervalMs;
            return true;
        }
    }
    return false;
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
