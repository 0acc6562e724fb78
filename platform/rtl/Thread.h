#pragma once
// A thread object in the run-time library's manner: derive, override Execute, Start. Termination
// is a request that Execute polls; suspension is cooperative (Execute calls CheckSuspended), so a
// suspended thread never stops while holding a lock. Waits go through the current clock.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/MainThread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace rtl {

class TThread {
public:
    TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;
    // Requests termination and waits for the thread. A derived class whose Execute uses its own
    // members calls TerminateAndWait in its destructor, before those members go.
    virtual ~TThread();

    // Starts Execute on a new thread; EThread when already started.
    void Start();
    void Terminate();
    bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }
    // Joins the thread; on the main thread, queued Synchronize calls are served meanwhile.
    void WaitFor();
    void TerminateAndWait();
    bool Started() const { return FStarted.load(std::memory_order_acquire); }
    bool Finished() const { return FFinished.load(std::memory_order_acquire); }

    void Suspend();
    void Resume();
    bool Suspended() const { return FSuspended.load(std::memory_order_acquire); }

    // Message of an exception that escaped Execute; empty when none did.
    std::string FatalMessage() const;

    static bool Synchronize(const TThread* thread, std::function<void()> method) {
        return SynchronizeCall(thread, std::move(method));
    }
    static void Queue(const TThread* thread, std::function<void()> method) {
        QueueCall(thread, std::move(method));
    }
    static void RemoveQueuedEvents(const TThread* thread) { RemoveQueuedCalls(thread); }

    // A started thread that runs proc.
    static std::unique_ptr<TThread> CreateAnonymousThread(std::function<void()> proc);

protected:
    virtual void Execute() = 0;

    bool Synchronize(std::function<void()> method) { return SynchronizeCall(this, std::move(method)); }

    // Waits ms on the current clock, returning early when termination is requested.
    // Returns true when the whole time passed.
    bool SleepUnlessTerminated(uint32_t ms);
    // As SleepUnlessTerminated, but a suspension request ends the wait early too.
    bool SleepUnlessTerminatedOrSuspended(int64_t ms);
    // Waits until the wall clock reads due; a termination or suspension request or a set of the
    // wall clock ends the wait early, so the caller looks at the clock again after it.
    void SleepUntilWallClock(TDateTime due);
    // Blocks while the thread is suspended. Returns false when termination is requested.
    bool CheckSuspended();

private:
    void Run();

    std::thread FThread;
    mutable std::mutex FLock;
    std::condition_variable FSignal;
    std::atomic<bool> FStarted{false};
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FSuspended{false};
    std::string FFatalMessage;
};

} // namespace rtl
