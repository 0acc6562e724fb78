/*
 * Checks a clock whose time moves only on request, and the sleeps that depend on it. A test
 * installs its clock before starting a worker and uninstalls it only after the worker has ended or
 * been told to stop and joined, since the clock is a local object. The last test runs the same
 * wall-clock sleep against real time.
 */
#include "platform/rtl/VirtualClock.h"
#include "platform/rtl/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace rtl;

TEST(VirtualClock, TimeMovesOnlyWhenAdvanced) {
    VirtualClock clock(EncodeDate(2026, 12, 12));
    EXPECT_EQ(clock.MonotonicMs(), 0);
    clock.Advance(1500);
    EXPECT_EQ(clock.MonotonicMs(), 1500);
    EXPECT_DOUBLE_EQ(clock.Now(), IncMilliSecond(EncodeDate(2026, 12, 12), 1500));
}

TEST(VirtualClock, SleepingThreadsWakeAtTheirDeadlines) {
    VirtualClock clock(EncodeDate(2026, 12, 12));
    SetCurrentClock(&clock);
    std::atomic<int> woke{0};
    std::atomic<int64_t> wokeAt{0};
    auto thread = TThread::CreateAnonymousThread([&] {
        for (int i = 0; i < 3600; ++i) {
            Sleep(1000);
            ++woke;
        }
        wokeAt = MonotonicMs();
    });
    // An hour of one-second sleeps runs in a moment.
    ASSERT_TRUE(clock.Run(3600 * 1000, [&] { return thread->Finished() ? 0 : 1; }));
    thread->WaitFor();
    SetCurrentClock(nullptr);
    EXPECT_EQ(woke, 3600);
    // 3600 sleeps of 1000 ms must add up exactly; any drift per sleep would show here.
    EXPECT_EQ(wokeAt, 3600 * 1000);
}

TEST(VirtualClock, TerminateWakesAVirtualSleep) {
    VirtualClock clock(EncodeDate(2026, 12, 12));
    SetCurrentClock(&clock);
    class Sleeper final : public TThread {
    public:
        ~Sleeper() override { TerminateAndWait(); }

    protected:
        void Execute() override { SleepUnlessTerminated(1000); }
    } sleeper;
    sleeper.Start();
    // Waits until the worker is really asleep, so that the request has to interrupt a sleep under
    // way.
    ASSERT_TRUE(clock.WaitUntilIdle([] { return 1; }));
    sleeper.TerminateAndWait(); // no time passes: only the request wakes it
    EXPECT_EQ(clock.MonotonicMs(), 0);
    SetCurrentClock(nullptr);
}

// A thread that sleeps until a wall-clock moment (or a request), then records the clock.
class TWallSleeper final : public TThread {
public:
    explicit TWallSleeper(TDateTime due) : FDue(due) {}
    ~TWallSleeper() override { TerminateAndWait(); }
    // -1 means not yet woken, since 0 is a valid clock reading.
    std::atomic<int64_t> WokeAtMs{-1};

protected:
    void Execute() override {
        SleepUntilWallClock(FDue);
        WokeAtMs = MonotonicMs();
    }

private:
    TDateTime FDue;
};

TEST(VirtualClock, WallClockSleepEndsAtItsMomentOrWhenTheClockIsSet) {
    const TDateTime start = EncodeDate(2026, 12, 12) + EncodeTime(12, 0, 0, 0);
    for (const bool set : {false, true}) {
        SCOPED_TRACE(set ? "clock set back" : "clock left alone");
        VirtualClock clock(start);
        SetCurrentClock(&clock);
        TWallSleeper sleeper(start + EncodeTime(1, 0, 0, 0));
        sleeper.Start();
        ASSERT_TRUE(clock.WaitUntilIdle([] { return 1; }));
        clock.Advance(60'000);
        if (set) {
            // Setting the clock wakes the sleeper at once, to work its moment out again.
            clock.SetWallClock(start);
            sleeper.WaitFor();
            // Its moment, 13:00, is still an hour away, yet the sleep has ended. Setting the wall
            // clock leaves monotonic time at the 60,000 ms already advanced.
            EXPECT_EQ(sleeper.WokeAtMs, 60'000);
        } else {
            // The limit of two hours is deliberately wider than needed: the sleeper must wake at
            // 3,600,000 ms, one hour after the start, not at the limit.
            ASSERT_TRUE(clock.Run(2 * 3600'000, [&] { return sleeper.Finished() ? 0 : 1; }));
            sleeper.WaitFor();
            EXPECT_EQ(sleeper.WokeAtMs, 3600'000);
        }
        SetCurrentClock(nullptr);
    }
}

TEST(SystemClock, WallClockSleepEndsAtItsMoment) {
    const TDateTime due = IncMilliSecond(Now(), 30);
    TWallSleeper sleeper(due);
    sleeper.Start();
    sleeper.WaitFor();
    // Only the lower bound is checked, as a real sleep may end late.
    EXPECT_GE(Now(), due);
}
