/*
 * Pins the arithmetic of animations to fixed numbers, then runs FXAsyncIntAnim and compares its
 * values, events and pauses with the same arithmetic. The first tests call the free functions for
 * curve, step value, plan, delay and pause directly. The later ones call Start, which returns only
 * when the run is over, so results can be read on the next line. Most of those runs use a
 * TStepClock, which records each timed wait and moves its own time forward instead of sleeping.
 * The last test uses real time and a second thread, because a paused run blocks its thread.
 */
#include "design/core/Lumo.Animation.Main.h"

#include "platform/rtl/Random.h"
#include "tests/design/animation/StepClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include <string>
#include <vector>

using namespace Lumo;

namespace {

using K = FXAnimationKind;

// Truncates toward zero, so rising and falling curves mirror each other: 16.67 becomes 16 and
// -16.67 becomes -16. A tiny floating-point residue, such as that of a sine at the end of its
// period, becomes 0.
int CurveInt(K kind, int step, int total, double value) {
    return static_cast<int>(std::trunc(AnimationCurve(kind, step, total, value)));
}

struct CurveCase {
    K Kind;
    int Total;
    double Value;
    // Pairs of step and expected offset. Steps count from 0, so the last one is Total - 1.
    std::vector<std::pair<int, int>> StepsAndOffsets;
};

TEST(AnimationCurve, OffsetsAtChosenSteps) {
    // The position on the curve is step / (Total - 1): Linear at step 1 of 10 gives 150 * 1 / 9 =
    // 16.67, hence 16. ReverseExpo is Exponential mirrored; 215 and 39 add up to 254, not 255,
    // because both fractions are cut off. Spring ends at 98 rather than 100, and Wobbly and Pulse
    // come back to 0. A kind outside the enumeration gives offset 0.
    const std::vector<CurveCase> cases = {
        {K::Linear,
         10,
         150,
         {{0, 0}, {1, 16}, {2, 33}, {3, 50}, {4, 66}, {5, 83}, {6, 100}, {7, 116}, {8, 133}, {9, 150}}},
        {K::Exponential, 4, 255, {{0, 0}, {1, 5}, {2, 39}, {3, 255}}},
        {K::Exponential, 4, -255, {{0, 0}, {1, -5}, {2, -39}, {3, -255}}},
        {K::ReverseExpo, 4, 255, {{0, 0}, {1, 215}, {2, 249}, {3, 255}}},
        {K::Spring,
         101,
         100,
         {{0, 0}, {1, -2}, {10, -15}, {19, -18}, {20, -20}, {21, -13}, {50, 79}, {100, 98}}},
        {K::Sinus, 5, 1000, {{0, 0}, {2, 707}, {4, 1000}}},
        {K::SinusArc, 5, 1000, {{0, 0}, {1, 353}, {2, 500}, {3, 646}, {4, 1000}}},
        {K::Wobbly, 5, 100, {{0, 0}, {1, 100}, {2, 0}, {3, -100}, {4, 0}}},
        {K::Pulse, 5, 100, {{0, 0}, {2, 100}, {4, 0}}},
        {K::Linear, 10, 0, {{0, 0}, {9, 0}}},
        {K::Spring, 101, 0, {{0, 0}, {50, 0}}},
        {static_cast<K>(42), 10, 150, {{5, 0}, {9, 0}}},
    };
    for (const CurveCase& c : cases)
        for (auto [step, offset] : c.StepsAndOffsets)
            EXPECT_EQ(CurveInt(c.Kind, step, c.Total, c.Value), offset)
                << "kind " << static_cast<int>(c.Kind) << " value " << c.Value << " step " << step;
}

TEST(AnimationCurve, RandomTakesANewDrawAtEveryStep) {
    // Returns a fixed draw and records the range it was asked for, which makes the random curve
    // predictable.
    struct TFixedRandom final : rtl::RandomSource {
        std::vector<int32_t> Ranges;
        int32_t Next(int32_t range) override {
            Ranges.push_back(range);
            return 3;
        }
        double NextFloat() override { return 0; }
    } source;
    rtl::SetCurrentRandom(&source);
    EXPECT_EQ(CurveInt(K::Random, 0, 10, 150), 45); // 3 / 10 of the change
    // The last step is drawn like the first, so a random run need not end on the full change of
    // 150.
    EXPECT_EQ(CurveInt(K::Random, 9, 10, 150), 45);
    // Takes the source out while it still exists; it is a local object, and the global pointer
    // must not outlive it.
    rtl::SetCurrentRandom(nullptr);
    EXPECT_EQ(source.Ranges, (std::vector<int32_t>{10, 10}));
}

TEST(AnimationStepValue, WholeIntegerRangeWithoutOverflow) {
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Widens before subtracting: the distance is 4294967295, which does not fit in an int.
    const int64_t delta = int64_t(hi) - lo;
    EXPECT_EQ(AnimationStepValue(K::Linear, 0, 10, lo, hi, delta, false), lo);
    EXPECT_EQ(AnimationStepValue(K::Linear, 9, 10, lo, hi, delta, false), hi);
    // With the last argument true the run goes from hi down to lo, while the steps still count
    // upwards.
    EXPECT_EQ(AnimationStepValue(K::Linear, 0, 10, lo, hi, delta, true), hi);
    EXPECT_EQ(AnimationStepValue(K::Linear, 9, 10, lo, hi, delta, true), lo);
    // The spring first moves away from the target: past the lower end it stays there.
    EXPECT_EQ(AnimationStepValue(K::Spring, 20, 101, lo, hi, delta, false), lo);
    // A single step has no curve position: the start value.
    EXPECT_EQ(AnimationStepValue(K::Linear, 0, 1, 5, 10, 5, false), 5);
}

TEST(AnimationStepPlan, StepsAndPauses) {
    struct Case {
        int Steps;
        float Duration;
        int Total, Sleep;
    };
    // Without a step count the steps lie 10 ms apart, so 0.15 s gives 15. With one, the duration
    // is divided: 1000 ms / 7 = 142, fraction dropped. There are at least two steps and at least 1
    // ms between them: one step over 0.001 s becomes two, and 1 / 2 = 0 is raised to 1.
    const Case cases[] = {
        {0, 0.15f, 15, 10}, {0, 0, 2, 1},      {0, 2.0f, 200, 10}, {0, 0.004f, 2, 10}, {4, 0.1f, 4, 25},
        {1, 0.3f, 2, 150},  {1, 0.001f, 2, 1}, {3, 0, 3, 1},       {7, 1.0f, 7, 142},
    };
    for (const Case& c : cases) {
        const FXAnimationPlan plan = AnimationStepPlan(c.Steps, c.Duration);
        EXPECT_EQ(plan.TotalStep, c.Total) << c.Steps << " steps, " << c.Duration << " s";
        EXPECT_EQ(plan.SleepStep, c.Sleep) << c.Steps << " steps, " << c.Duration << " s";
    }
}

TEST(AnimationDelay, PiecesOfTheLargestDividingLength) {
    struct Case {
        float Delay;
        std::vector<int64_t> Pieces;
    };
    // The piece is the largest of 100, 10 and 1 ms that divides the delay evenly: 300 ms gives 3
    // of 100, 250 ms gives 25 of 10, 123 ms gives 123 of 1. Zero and negative delays never call
    // the wait.
    const std::vector<Case> cases = {
        {0.25f, Repeat(25, 10)}, {0.3f, Repeat(3, 100)}, {0.123f, Repeat(123, 1)}, {0, {}}, {-1, {}},
        {2.0f, Repeat(20, 100)},
    };
    for (const Case& c : cases) {
        std::vector<int64_t> pieces;
        // The callback stands for the wait itself; returning true lets the delay go on.
        AnimationDelay(c.Delay, [&](uint32_t ms) {
            pieces.push_back(ms);
            return true;
        });
        EXPECT_EQ(pieces, c.Pieces) << c.Delay;
    }
    // A stop ends the delay after the piece in which it came.
    int slept = 0;
    AnimationDelay(0.3f, [&](uint32_t) { return ++slept < 2; });
    EXPECT_EQ(slept, 2);
}

TEST(AnimationPause, LatencyRule) {
    struct Case {
        bool Adjust, Skip;
        int64_t Elapsed;
        int Step, Total;
        int Pause, NextStep;
    };
    // The elapsed time is taken off the pause of 10, down to 0. With skipping, each further whole
    // pause that has passed moves the step on: 35 / 10 = 3, less the one pause due, is 2, so step
    // 2 becomes 4. From step 5, 90 ms would lead to 13, but the limit is Total - 2 = 8.
    const Case cases[] = {
        {false, true, 50, 0, 10, 10, 0}, // without adjustment the pause stays
        {true, true, 4, 0, 10, 6, 0},    {true, true, 15, 0, 10, 0, 0}, {true, false, 35, 0, 10, 0, 0},
        {true, true, 20, 0, 10, 0, 1},   {true, true, 35, 2, 10, 0, 4}, {true, true, 90, 5, 10, 0, 8},
        {true, true, 30, 8, 10, 0, 8}, // never past the step before the last
    };
    for (const Case& c : cases) {
        // A copy, because AnimationPause changes the step it is given.
        int step = c.Step;
        EXPECT_EQ(AnimationPause(10, c.Adjust, c.Skip, c.Elapsed, c.Total, step), c.Pause) << c.Elapsed;
        EXPECT_EQ(step, c.NextStep) << c.Elapsed;
    }
}

// ---- FXAsyncIntAnim ----

struct AsyncRun {
    // Comes before Anim so that the clock is in place when the animation is created and is still
    // there when it is destroyed.
    TStepClock Clock;
    FXAsyncIntAnim Anim;
    std::vector<std::string> Events;
    std::vector<int> Values;

    AsyncRun() {
        // The start event carries the clock's time, which shows whether the delay was spent before
        // it.
        Anim.SetOnStart([this] { Events.push_back("start@" + std::to_string(Clock.MonotonicMs())); });
        Anim.SetOnValue([this](int value) { Values.push_back(value); });
        Anim.SetOnStep([this] { Events.push_back("step"); });
        Anim.SetOnFinish([this] { Events.push_back("finish"); });
    }
};

TEST(AsyncIntAnim, PacingFollowsThePlan) {
    struct Case {
        int Steps;
        float Duration;
        size_t Values;
        std::vector<int64_t> Waits;
    };
    // There is one wait fewer than there are values, since nothing follows the last value: 15
    // values have 14 pauses of 10 ms.
    const std::vector<Case> cases = {
        {0, 0.15f, 15, Repeat(14, 10)}, {0, 0, 2, {1}}, {4, 0.1f, 4, Repeat(3, 25)}, {1, 0.3f, 2, {150}}};
    for (const Case& c : cases) {
        AsyncRun run;
        run.Anim.SetSteps(c.Steps);
        run.Anim.SetDuration(c.Duration);
        run.Anim.SetEndValue(100);
        run.Anim.Start();
        EXPECT_EQ(run.Values.size(), c.Values) << c.Steps << " steps, " << c.Duration << " s";
        EXPECT_EQ(run.Clock.Waits(), c.Waits) << c.Steps << " steps, " << c.Duration << " s";
        EXPECT_EQ(run.Values.back(), 100);
        EXPECT_EQ(run.Anim.Status(), FXTaskStatus::Stopped);
    }
}

TEST(AsyncIntAnim, ValuesForwardAndInverseWithEventsInOrder) {
    AsyncRun run;
    run.Anim.SetSteps(10);
    run.Anim.SetDuration(0.1f);
    run.Anim.SetDelay(0.02f);
    run.Anim.SetEndValue(150);
    run.Anim.Start();
    EXPECT_EQ(run.Values, (std::vector<int>{0, 16, 33, 50, 66, 83, 100, 116, 133, 150}));
    std::vector<std::string> expected{"start@20"}; // after the delay's two pieces of 10 ms
    expected.insert(expected.end(), 10, "step");
    expected.push_back("finish");
    EXPECT_EQ(run.Events, expected);
    EXPECT_EQ(run.Anim.CurrentValue(), 150);

    // Its clock replaces that of the first run, which has already ended. The duration stays at its
    // default and costs no real time.
    AsyncRun inverse;
    inverse.Anim.SetSteps(10);
    inverse.Anim.SetInverse(true);
    inverse.Anim.SetEndValue(150);
    inverse.Anim.Start();
    // The offset is truncated before it is subtracted: 150 - 16 = 134, whereas truncating 133.33
    // would give 133.
    EXPECT_EQ(inverse.Values, (std::vector<int>{150, 134, 117, 100, 84, 67, 50, 34, 17, 0}));
}

TEST(AsyncIntAnim, SlowStepsShortenPausesAndMaySkipSteps) {
    struct Case {
        bool Adjust, Skip;
        std::vector<int> Values;
        std::vector<int64_t> Waits;
    };
    // Each step costs 25 ms against a pause of 10. Skipping has no effect unless adjustment is on
    // too. With both, 25 / 10 - 1 = 1 step is passed over each time, giving 0, 2, 4, 6, 8; the
    // limit then keeps 9 as the last value. A pause of 0 makes no wait at all.
    const std::vector<Case> cases = {
        {false, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, Repeat(9, 10)},
        {true, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}},
        {true, true, {0, 2, 4, 6, 8, 9}, {}},
    };
    for (const Case& c : cases) {
        AsyncRun run;
        run.Anim.SetSteps(10);
        run.Anim.SetDuration(0.1f); // 10 ms apart
        run.Anim.SetEndValue(9);
        run.Anim.SetLatencyAdjustments(c.Adjust);
        run.Anim.SetLatencyCanSkipSteps(c.Skip);
        run.Anim.SetOnStep([&] { run.Clock.Advance(25); });
        run.Anim.Start();
        EXPECT_EQ(run.Values, c.Values) << c.Adjust << c.Skip;
        EXPECT_EQ(run.Clock.Waits(), c.Waits) << c.Adjust << c.Skip;
    }
}

TEST(AsyncIntAnim, StartWhileRunningAndStopAreFinal) {
    AsyncRun run;
    run.Anim.SetSteps(5);
    // Five steps up to 4 make each value equal to its step number.
    run.Anim.SetEndValue(4);
    run.Anim.SetOnValue([&](int value) {
        run.Values.push_back(value);
        run.Anim.Start(); // ignored: already running
        if (value == 2)
            run.Anim.Stop();
    });
    run.Anim.Start();
    EXPECT_EQ(run.Values, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(run.Events.back(), "step"); // no finish for a stopped run
    // The stop request stays: the status reads Running and later starts do nothing.
    EXPECT_EQ(run.Anim.Status(), FXTaskStatus::Running);
    run.Anim.Start();
    EXPECT_EQ(run.Values.size(), 3u);
}

TEST(AsyncIntAnim, IgnoredSettingsAndPercent) {
    FXAsyncIntAnim anim;
    // A negative duration, step count or segment leaves the former value in place, here the
    // defaults.
    anim.SetDuration(-1);
    anim.SetSteps(0);
    anim.SetSteps(-3);
    anim.SetDelayMaxSegment(-1);
    EXPECT_FLOAT_EQ(anim.Duration(), 2.0f);
    EXPECT_EQ(anim.Steps(), 0);
    EXPECT_EQ(anim.DelayMaxSegment(), 2);
    // Before the first run the progress reads as complete.
    EXPECT_FLOAT_EQ(anim.Percent(), 1);
    anim.SetSteps(4);
    anim.SetSteps(0); // once set, it cannot return to 0
    EXPECT_EQ(anim.Steps(), 4);

    TStepClock clock;
    std::vector<float> percents;
    anim.SetOnStep([&] { percents.push_back(anim.Percent()); });
    anim.Start();
    // The progress divides by the step count, 4, and not by the last step, 3, so the last handler
    // call sees 0.75. Quarters are exact in a float and can be compared directly.
    EXPECT_EQ(percents, (std::vector<float>{0, 0.25f, 0.5f, 0.75f}));
}

TEST(AsyncIntAnim, FreesItselfAfterARunThatEnded) {
    // Static because a local class cannot use the automatic variables of its function; it
    // therefore has to be reset before use.
    static bool freed;
    struct TTracked final : FXAsyncIntAnim {
        ~TTracked() override { freed = true; }
    };
    TStepClock clock;
    freed = false;
    auto* anim = new TTracked; // hands itself back at the end of the run
    anim->SetFreeOnFinish(true);
    anim->SetDuration(0);
    // The object is gone when this returns, so the pointer must not be used again.
    anim->Start();
    EXPECT_TRUE(freed);
}

// A paused run blocks its thread until another thread resumes or stops it.
TEST(AsyncIntAnim, PausedFromAnotherThread) {
    FXAsyncIntAnim anim;
    anim.SetSteps(4);
    // Four steps in 4 ms of real time: 1 ms apart.
    anim.SetDuration(0.004f);
    std::atomic<int> steps{0};
    std::atomic<bool> paused{false};
    anim.SetOnStep([&] {
        if (++steps == 2) {
            anim.SetPaused(true);
            // Set after SetPaused, so the main thread goes on only once the pause has been
            // requested.
            paused = true;
        }
    });
    std::thread runner([&] { anim.Start(); });
    while (!paused)
        std::this_thread::yield();
    // Far longer than the two remaining steps need, so a run that did not hold would have reached
    // 4 by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(anim.Status(), FXTaskStatus::Paused);
    anim.SetPaused(false);
    runner.join();
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(anim.Status(), FXTaskStatus::Stopped);
    anim.SetPaused(true); // only while running or paused
    EXPECT_EQ(anim.Status(), FXTaskStatus::Stopped);
}

} // namespace
