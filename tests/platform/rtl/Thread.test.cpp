/*
 * Exercises the life of a worker thread: start, suspend, resume, terminate and join, plus the
 * calls it hands to the main thread. The workers loop or sleep in Execute and report through
 * members or captured locals, which the test reads while they run or after the join. Calls for the
 * main thread run only when that thread serves them, either by joining the worker or by running
 * the main loop. The time limits are generous, so a slow machine does not fail a test.
 */
#include "platform/rtl/Thread.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MainLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace rtl;

namespace {

// Takes a step about every millisecond. CheckSuspended holds the thread while it is suspended and
// ends the loop by returning false on termination.
class CountingThread final : public TThread {
public:
    // The join must happen here: by the time a base destructor runs, Steps is already destroyed,
    // and Execute could still be using it.
    ~CountingThread() override { TerminateAndWait(); }
    std::atomic<int> Steps{0};

protected:
    void Execute() override {
        while (CheckSuspended()) {
            ++Steps;
            SleepUnlessTerminated(1);
        }
    }
};

class SyncThread final : public TThread {
public:
    ~SyncThread() override { TerminateAndWait(); }
    std::atomic<bool> Ran{false};
    // A plain bool is enough because the test reads it only after WaitFor has joined the worker
    // that writes it.
    bool Delivered = true;

protected:
    void Execute() override {
        Delivered = Synchronize([this] {
            EXPECT_TRUE(IsMainThread());
            Ran = true;
        });
    }
};

} // namespace

TEST(Thread, RunsUntilTerminatedAndJoins) {
    CountingThread thread;
    EXPECT_FALSE(thread.Started());
    thread.Start();
    EXPECT_TRUE(thread.Started());
    EXPECT_THROW(thread.Start(), EThread);
    while (thread.Steps < 3)
        std::this_thread::yield();
    thread.Terminate();
    thread.WaitFor();
    EXPECT_TRUE(thread.Finished());
    EXPECT_TRUE(thread.Terminated());
}

TEST(Thread, TerminateWakesALongSleepAtOnce) {
    class Sleeper final : public TThread {
    public:
        ~Sleeper() override { TerminateAndWait(); }
        // Starts true, so the final check passes only if Execute really stored a false result.
        std::atomic<bool> SleptFully{true};

    protected:
        void Execute() override { SleptFully = SleepUnlessTerminated(60'000); }
    } sleeper;
    sleeper.Start();
    const auto start = std::chrono::steady_clock::now();
    sleeper.TerminateAndWait();
    // Five seconds is far below the 60-second sleep, so only an early wake can pass.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(sleeper.SleptFully);
}

TEST(Thread, SuspendCutsALongSleepShort) {
    class Sleeper final : public TThread {
    public:
        ~Sleeper() override { TerminateAndWait(); }
        std::atomic<bool> SleptFully{true};
        std::atomic<bool> Woke{false};

    protected:
        void Execute() override {
            SleptFully = SleepUnlessTerminatedOrSuspended(60'000);
            Woke = true;
        }
    } sleeper;
    sleeper.Start();
    const auto start = std::chrono::steady_clock::now();
    // The request may arrive before Execute has reached its sleep; the sleep must be cut short in
    // that case too.
    sleeper.Suspend();
    while (!sleeper.Woke && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        std::this_thread::yield();
    EXPECT_TRUE(sleeper.Woke);
    EXPECT_FALSE(sleeper.SleptFully);
}

TEST(Thread, SuspendStopsProgressUntilResume) {
    CountingThread thread;
    thread.Start();
    while (thread.Steps < 2)
        std::this_thread::yield();
    thread.Suspend();
    // Gives a step already under way time to finish before the count is taken as frozen.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int frozen = thread.Steps;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LE(thread.Steps, frozen + 1); // at most the step that was under way
    thread.Resume();
    while (thread.Steps < frozen + 3)
        std::this_thread::yield();
    // Terminating a suspended thread releases it.
    thread.Suspend();
    thread.TerminateAndWait();
    EXPECT_TRUE(thread.Finished());
}

TEST(Thread, ExceptionInExecuteIsKeptNotThrown) {
    auto thread = TThread::CreateAnonymousThread([] { throw Exception("worker failed"); });
    thread->WaitFor();
    EXPECT_EQ(thread->FatalMessage(), "worker failed");
}

TEST(Thread, MainThreadJoinServesSynchronize) {
    SyncThread thread;
    thread.Start();
    thread.WaitFor(); // would deadlock if the join did not run the worker's call
    EXPECT_TRUE(thread.Ran);
    EXPECT_TRUE(thread.Delivered);
}

TEST(Thread, SynchronizeRethrowsInTheCallingThread) {
    std::string caught;
    auto thread = TThread::CreateAnonymousThread([&] {
        try {
            TThread::Synchronize(nullptr, [] { throw Exception("on the main thread"); });
        } catch (const Exception& e) {
            caught = e.Message();
        }
    });
    // Joining serves the queued call on this thread; its exception travels back and is caught in
    // the worker, so caught is complete once the join returns.
    thread->WaitFor();
    EXPECT_EQ(caught, "on the main thread");
}

TEST(Thread, RemovedCallsReleaseTheirWaitingCaller) {
    int ownerTag = 0; // any address serves as the owner of the call
    // Starts true, so only a false returned by Synchronize satisfies the check below.
    bool delivered = true;
    bool ran = false;
    auto thread = TThread::CreateAnonymousThread([&] {
        delivered = TThread::Synchronize(reinterpret_cast<TThread*>(&ownerTag), [&] { ran = true; });
    });
    // The main thread never serves the queue here: it keeps cancelling until the worker, released
    // by the cancellation, has finished. The call cannot run before it is cancelled.
    while (!thread->Finished()) {
        TThread::RemoveQueuedEvents(reinterpret_cast<TThread*>(&ownerTag));
        std::this_thread::yield();
    }
    thread->WaitFor();
    EXPECT_FALSE(delivered);
    EXPECT_FALSE(ran);
}

TEST(Thread, QueuedCallsRunOnTheMainLoop) {
    std::atomic<int> ran{0};
    auto thread = TThread::CreateAnonymousThread([&] {
        for (int i = 0; i < 3; ++i)
            TThread::Queue(nullptr, [&] {
                EXPECT_TRUE(IsMainThread());
                ++ran;
            });
    });
    // Queue does not wait for its calls, so the worker may end before they run. The loop must
    // deliver all three while ran, which they capture by reference, still exists.
    EXPECT_TRUE(MainLoop::RunUntil([&] { return ran == 3; }, 5000));
    thread->WaitFor();
}
