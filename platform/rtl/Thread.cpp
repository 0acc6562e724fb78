/*
 * Runs Execute on a std::thread and gives it cooperative control through two atomic flags,
 * terminate and suspend. Terminate, Suspend and Resume change a flag under FLock and notify
 * FSignal; the sleeping methods wait on that same pair through the current clock. Run stores an
 * escaped exception's text, then marks the thread finished and wakes the main thread, which
 * WaitFor may be keeping busy.
 */
#include "platform/rtl/Thread.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"

namespace rtl {

TThread::TThread() = default;

TThread::~TThread() {
    TerminateAndWait();
}

void TThread::Start() {
    // The exchange makes one caller win when two threads call Start at once.
    if (FStarted.exchange(true))
        throw EThread("Cannot call Start on a running or terminated thread");
    FThread = std::thread([this] { Run(); });
}

void TThread::Run() {
    try {
        Execute();
    } catch (const std::exception& e) {
        std::lock_guard guard(FLock);
        FFatalMessage = e.what();
    } catch (...) {
        std::lock_guard guard(FLock);
        FFatalMessage = "Unknown exception";
    }
    FFinished.store(true, std::memory_order_release);
    WakeMainThread();
}

void TThread::Terminate() {
    {
        // The flag changes under FLock, so a waiter cannot test it, miss the notification and then
        // block.
        std::lock_guard guard(FLock);
        FTerminated.store(true, std::memory_order_release);
    }
    FSignal.notify_all();
}

void TThread::WaitFor() {
    // Not joinable means never started or already joined, so repeated calls do nothing.
    if (!FThread.joinable())
        return;
    if (FThread.get_id() == std::this_thread::get_id())
        throw EThread("Thread cannot wait for itself");
    // A worker blocked in Synchronize needs the main thread, so a plain join here would deadlock.
    if (IsMainThread())
        MainThreadWaitUntil([this] { return Finished(); });
    FThread.join();
}

void TThread::TerminateAndWait() {
    Terminate();
    WaitFor();
}

void TThread::Suspend() {
    {
        std::lock_guard guard(FLock);
        FSuspended.store(true, std::memory_order_release);
    }
    FSignal.notify_all();
}

void TThread::Resume() {
    {
        std::lock_guard guard(FLock);
        FSuspended.store(false, std::memory_order_release);
    }
    FSignal.notify_all();
}

std::string TThread::FatalMessage() const {
    std::lock_guard guard(FLock);
    return FFatalMessage;
}

bool TThread::SleepUnlessTerminated(uint32_t ms) {
    std::unique_lock lock(FLock);
    // WaitFor returns true when the condition ended the wait, hence the negation.
    return !CurrentClock().WaitFor(lock, FSignal, ms, [this] { return Terminated(); });
}

bool TThread::SleepUnlessTerminatedOrSuspended(int64_t ms) {
    std::unique_lock lock(FLock);
    return !CurrentClock().WaitFor(lock, FSignal, ms, [this] { return Terminated() || Suspended(); });
}

void TThread::SleepUntilWallClock(TDateTime due) {
    std::unique_lock lock(FLock);
    CurrentClock().WaitForWallClock(lock, FSignal, due, [this] { return Terminated() || Suspended(); });
}

bool TThread::CheckSuspended() {
    std::unique_lock lock(FLock);
    CurrentClock().WaitFor(lock, FSignal, -1, [this] { return !Suspended() || Terminated(); });
    return !Terminated();
}

namespace {

class TAnonymousThread final : public TThread {
public:
    explicit TAnonymousThread(std::function<void()> proc) : FProc(std::move(proc)) {}
    // Joins while FProc still exists; the base destructor runs only after it is destroyed.
    ~TAnonymousThread() override { TerminateAndWait(); }

protected:
    void Execute() override { FProc(); }

private:
    std::function<void()> FProc;
};

} // namespace

std::unique_ptr<TThread> TThread::CreateAnonymousThread(std::function<void()> proc) {
    auto thread = std::make_unique<TAnonymousThread>(std::move(proc));
    thread->Start();
    return thread;
}

} // namespace rtl
