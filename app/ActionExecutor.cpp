#include "app/ActionExecutor.h"

#include "app/AssetRecords.h"
#include "app/SessionModel.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Random.h"

#include <algorithm>

namespace Quellora {

namespace {

auto& Workers = Program().Workers;
auto& SignalQueued = Program().SignalQueued;

template <typename Fn> void ForEachAliveWorker(Fn fn) {
    for (auto& entry : ExecutorThreads)
        if (TActionExecutorThread* worker = entry.load(std::memory_order_acquire))
            fn(*worker);
}

// Worker side: hands one OnSessionSignal call to the main loop (which wakes up for it).
void SignalMainThread() {
    if (SignalQueued.exchange(true, std::memory_order_acq_rel))
        return;
    rtl::TThread::Queue(nullptr, [] {
        SignalQueued.store(false, std::memory_order_release);
        if (OnSessionSignal)
            OnSessionSignal();
    });
}

void JoinWorkers() {
    for (auto& worker : Workers)
        worker->TerminateAndWait();
    Workers.clear();
}

} // namespace

TActionExecutorThread::TActionExecutorThread(int actionIndex) : FActIndex(actionIndex) {}

TActionExecutorThread::~TActionExecutorThread() {
    TerminateAndWait();
}

void TActionExecutorThread::Execute() {
    try {
        RunAction();
    } catch (...) {
        // A worker ends quietly whatever happened; its entry is cleared as on a normal end.
    }
    ExecutorThreads[FActIndex].store(nullptr, std::memory_order_release);
    SignalMainThread();
}

void TActionExecutorThread::SignalFire() {
    if (Terminated())
        return;
    FireFlags[FActIndex].store(true, std::memory_order_release);
    SignalMainThread();
}

void TActionExecutorThread::WaitSeconds(int64_t seconds) {
    // The whole count is one timed wait, so a waiting worker does not wake every second. A pause
    // cuts it short: the step under way completes and the rest is waited after the pause.
    while (seconds > 0 && CheckSuspended()) {
        const int64_t start = rtl::MonotonicMs();
        if (SleepUnlessTerminatedOrSuspended(seconds * 1000))
            break;
        const int64_t passed = rtl::MonotonicMs() - start;
        const int64_t begun = std::min(seconds, (passed + 999) / 1000);
        if (begun * 1000 > passed)
            SleepUnlessTerminated(static_cast<uint32_t>(begun * 1000 - passed));
        seconds -= begun;
    }
    // A worker paused at the end of its wait fires only after the pause.
    CheckSuspended();
}

void TActionExecutorThread::RunAction() {
    const TActionData& action = SessionActions[FActIndex];
    if (GetAssetIndex(action.AssetId) == -1)
        return;
    if (action.Kind == TActionKind::None || action.Duration == 0)
        return;

    switch (action.Kind) {
    case TActionKind::Alarm:
        // An alarm time that has passed today (or is now) never fires; it does not wait for tomorrow.
        if (rtl::Frac(rtl::Now()) >= action.TAlarmTime)
            return;
        // Sleeps until the alarm's moment today. A pause, or a set of the wall clock, wakes the
        // worker to look at the clock again; one whose moment passed during a pause fires on resume.
        while (CheckSuspended()) {
            const rtl::TDateTime now = rtl::Now();
            if (rtl::Frac(now) >= action.TAlarmTime)
                break;
            // A millisecond late, so that the clock surely reads the alarm time on waking.
            SleepUntilWallClock(rtl::IncMilliSecond(now - rtl::Frac(now) + action.TAlarmTime, 1));
        }
        SignalFire();
        return;
    case TActionKind::Timer:
        WaitSeconds(static_cast<int32_t>(action.TWaitDuration));
        SignalFire();
        return;
    case TActionKind::Interval:
        while (!Terminated()) {
            // The wait is read again each round; a wait of 0 (only from a hand-edited file) still
            // waits one step so that the worker never spins.
            const int32_t wait = static_cast<int32_t>(action.TWaitDuration);
            WaitSeconds(wait > 0 ? wait : 1);
            SignalFire();
        }
        return;
    case TActionKind::Random:
        while (!Terminated()) {
            WaitSeconds(int64_t{rtl::RandomRange(10, 120)} * 60);
            SignalFire();
        }
        return;
    default:
        return;
    }
}

TStartResult StartSession() {
    if (SessionActions.empty())
        return TStartResult::NoActions;
    if (IsSessionRunning())
        return TStartResult::AlreadyRunning;
    JoinWorkers();

    const size_t count = SessionActions.size();
    ExecutorThreads = std::vector<std::atomic<TActionExecutorThread*>>(count);
    FireFlags = std::vector<std::atomic<bool>>(count);
    SessionStartTime = rtl::Now();
    SessionStopped.store(false);
    for (size_t i = 0; i < count; ++i) {
        auto worker = std::make_unique<TActionExecutorThread>(static_cast<int>(i));
        ExecutorThreads[i].store(worker.get(), std::memory_order_release);
        Workers.push_back(std::move(worker));
    }
    for (auto& worker : Workers)
        worker->Start();
    return TStartResult::Started;
}

bool TogglePauseSession() {
    if (!IsSessionRunning())
        return false;
    if (IsSessionPaused()) {
        ForEachAliveWorker([](TActionExecutorThread& worker) { worker.Resume(); });
        SessionStartTime =
            rtl::IncMilliSecond(SessionStartTime, rtl::SecondsBetween(rtl::Now(), PauseStartTime) * 1000);
        return false;
    }
    ForEachAliveWorker([](TActionExecutorThread& worker) { worker.Suspend(); });
    PauseStartTime = rtl::Now();
    return true;
}

void StopSession() {
    // The end request comes first: a paused worker whose wait is over sees it as soon as it is
    // resumed, before it could fire.
    ForEachAliveWorker([](TActionExecutorThread& worker) {
        worker.Terminate();
        worker.Resume();
    });
    SessionStopped.store(true);
}

void ShutdownExecutor() {
    StopSession();
    JoinWorkers();
}

int AliveWorkerCount() {
    int alive = 0;
    ForEachAliveWorker([&](TActionExecutorThread&) { ++alive; });
    return alive;
}

bool IsSessionRunning() {
    return Program().SessionRunning();
}

bool IsSessionPaused() {
    bool paused = false;
    ForEachAliveWorker([&](TActionExecutorThread& worker) { paused = paused || worker.Suspended(); });
    return paused;
}

bool IsSessionStopping() {
    bool stopping = false;
    ForEachAliveWorker([&](TActionExecutorThread& worker) { stopping = stopping || worker.Terminated(); });
    return stopping;
}

int64_t SessionElapsedSeconds() {
    return rtl::SecondsBetween(SessionStartTime, rtl::Now());
}

void ExecutorPass(const TPresentProc& present) {
    for (size_t i = 0; i < FireFlags.size(); ++i) {
        // A plain load first: an idle pass reads every flag but writes none.
        if (!FireFlags[i].load(std::memory_order_relaxed) ||
            !FireFlags[i].exchange(false, std::memory_order_acq_rel) || i >= SessionActions.size())
            continue;
        const int asset = GetAssetIndex(SessionActions[i].AssetId);
        if (asset == -1)
            return;
        present(asset, SessionActions[i].Duration);
    }
}

} // namespace Quellora
