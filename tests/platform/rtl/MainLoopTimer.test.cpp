#include "platform/rtl/MainLoopTimer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MainThread.h"

#include <gtest/gtest.h>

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

TEST(MainLoopTimerReal, FiresOnTheGLibLoop) {
    TMainLoopTimer timer;
    int ticks = 0;
    timer.SetInterval(10);
    timer.SetOnTimer([&] { ++ticks; });
    EXPECT_TRUE(MainLoop::RunUntil([&] { return ticks >= 3; }, 5000));
}
