#include "platform/rtl/MainLoopTimer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MainThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace rtl;

namespace {

class MainLoopTimerTest : public testing::Test {
protected:
    void SetUp() override { SetCurrentTimerService(&Timers); }
    void TearDown() override { SetCurrentTimerService(nullptr); }
    ManualTimerService Timers;
};

} // namespace

TEST_F(MainLoopTimerTest, FiresEveryInterval) {
    TMainLoopTimer timer;
    std::vector<int64_t> at;
    timer.SetInterval(100);
    timer.SetOnTimer([&] { at.push_back(Timers.NowMs()); });
    Timers.Advance(350);
    EXPECT_EQ(at, (std::vector<int64_t>{100, 200, 300}));
}

TEST_F(MainLoopTimerTest, EnablingAnEnabledTimerKeepsItsCountdown) {
    TMainLoopTimer timer;
    int ticks = 0;
    timer.SetInterval(1000);
    timer.SetOnTimer([&] { ++ticks; });
    // Set to true every 10 ms, as a redraw loop does: the 1000 ms timer must still fire.
    for (int i = 0; i < 100; ++i) {
        timer.SetEnabled(true);
        Timers.Advance(10);
    }
    EXPECT_EQ(ticks, 1);
    // False then true restarts the countdown.
    Timers.Advance(500);
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    Timers.Advance(900);
    EXPECT_EQ(ticks, 1);
    Timers.Advance(100);
    EXPECT_EQ(ticks, 2);
}

TEST_F(MainLoopTimerTest, ANewIntervalOfARunningTimerCountsFromNow) {
    TMainLoopTimer timer;
    std::vector<int64_t> at;
    timer.SetInterval(1000);
    timer.SetOnTimer([&] { at.push_back(Timers.NowMs()); });
    Timers.Advance(400);
    timer.SetInterval(300);
    EXPECT_EQ(Timers.Count(), 1u);
    Timers.Advance(1000);
    EXPECT_EQ(at, (std::vector<int64_t>{700, 1000, 1300}));
    // Set from its own tick, as a refresh aimed at the next whole second does.
    at.clear();
    timer.SetOnTimer([&] {
        at.push_back(Timers.NowMs());
        timer.SetInterval(at.size() % 2 ? 250 : 750);
    });
    Timers.Advance(2000);
    EXPECT_EQ(at, (std::vector<int64_t>{1700, 1950, 2700, 2950}));
    EXPECT_EQ(Timers.Count(), 1u);
}

TEST_F(MainLoopTimerTest, IntervalRules) {
    TMainLoopTimer timer;
    int ticks = 0;
    timer.SetOnTimer([&] { ++ticks; });
    timer.SetInterval(1); // below the floor: runs at 10 ms
    Timers.Advance(95);
    EXPECT_EQ(ticks, 9);
    timer.SetInterval(0); // zero stops the timer
    EXPECT_FALSE(timer.Running());
    Timers.Advance(1000);
    EXPECT_EQ(ticks, 9);
    timer.SetInterval(50);
    timer.SetEnabled(false);
    Timers.Advance(1000);
    EXPECT_EQ(ticks, 9);
    EXPECT_EQ(Timers.Count(), 0u);
}

TEST_F(MainLoopTimerTest, HandlerMayDestroyItsTimerAndErrorsGoToTheHandler) {
    auto timer = std::make_unique<TMainLoopTimer>();
    timer->SetInterval(10);
    timer->SetOnTimer([&] { timer.reset(); });
    Timers.Advance(10);
    EXPECT_EQ(timer, nullptr);
    EXPECT_EQ(Timers.Count(), 0u);

    std::string reported;
    SetUnhandledExceptionHandler([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const Exception& e) {
            reported = e.Message();
        }
    });
    TMainLoopTimer failing;
    failing.SetInterval(10);
    failing.SetOnTimer([] { throw Exception("tick failed"); });
    Timers.Advance(10);
    SetUnhandledExceptionHandler(nullptr);
    EXPECT_EQ(reported, "tick failed");
}

TEST_F(MainLoopTimerTest, HandlerIsNotReentered) {
    TMainLoopTimer timer;
    int depth = 0, maxDepth = 0, ticks = 0;
    timer.SetInterval(10);
    timer.SetOnTimer([&] {
        ++depth;
        ++ticks;
        maxDepth = std::max(maxDepth, depth);
        if (ticks == 1)
            Timers.Advance(50); // a nested loop inside the handler, as a modal dialog runs one
        --depth;
    });
    Timers.Advance(10);
    EXPECT_EQ(maxDepth, 1);
}

TEST_F(MainLoopTimerTest, ARestartedTimerCountsItsNewIntervalFromTheRestart) {
    int ticks = 0;
    const TimerService::Handle handle = Timers.Add(100, [&] { ++ticks; });
    Timers.Advance(60);
    EXPECT_TRUE(Timers.Restart(handle, 50));
    Timers.Advance(49);
    EXPECT_EQ(ticks, 0);
    Timers.Advance(1);
    EXPECT_EQ(ticks, 1);
    Timers.Advance(50);
    EXPECT_EQ(ticks, 2) << "the new interval stays";
    Timers.Remove(handle);
    EXPECT_FALSE(Timers.Restart(handle, 50));
}

// Restarted again and again, a GLib timer never ticks sooner than its interval after the last
// restart (a loaded machine may make it later), and ticks once they stop. The restarts come from a
// timer made first: on a machine that stalls past both, it runs first in the same turn of the
// loop, and the timer it restarts is no longer due.
TEST(MainLoopTimerReal, ARestartedTimerWaitsItsIntervalFromTheLastRestart) {
    using Clock = std::chrono::steady_clock;
    TimerService& timers = CurrentTimerService();
    Clock::time_point restarted = Clock::now(), ticked{};
    TimerService::Handle handle = 0;
    int restarts = 0;
    const TimerService::Handle pusher = timers.Add(10, [&] {
        if (restarts < 8 && ticked == Clock::time_point{} && timers.Restart(handle, 50)) {
            restarted = Clock::now();
            ++restarts;
        }
    });
    handle = timers.Add(50, [&] {
        if (ticked == Clock::time_point{})
            ticked = Clock::now();
    });
    EXPECT_TRUE(MainLoop::RunUntil([&] { return ticked != Clock::time_point{}; }, 5000));
    EXPECT_GE(ticked - restarted, std::chrono::milliseconds(49));
    EXPECT_GT(restarts, 0);
    timers.Remove(pusher);
    timers.Remove(handle);
    EXPECT_FALSE(timers.Restart(handle, 50)) << "a removed timer";
}

TEST(MainLoopTimerReal, FiresOnTheGLibLoop) {
    TMainLoopTimer timer;
    int ticks = 0;
    timer.SetInterval(10);
    timer.SetOnTimer([&] { ++ticks; });
    EXPECT_TRUE(MainLoop::RunUntil([&] { return ticks >= 3; }, 5000));
}
