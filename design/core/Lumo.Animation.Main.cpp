/*
 * Runs an integer animation on the thread that calls Start and supplies its step arithmetic as
 * free functions. Start turns step count and duration into a plan; RunAnimation then waits out the
 * delay and loops: wait while paused, apply the value, call OnStep, pause, advance. Status,
 * progress and the stop request are atomics, so another thread can pause or stop the run, with
 * FPauseSignal waking a paused one.
 */
#include "design/core/Lumo.Animation.Main.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Random.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Lumo {

namespace {

// The curves are computed in extended precision, so that a curve that ends at 1 gives the whole
// change at the last step (sin(2 pi) is not exactly 0 in double precision).
using Real = long double;

Real Sign(Real value) {
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

// The first fifth of the steps pulls back, the rest climbs. For a change of 100 over 11 steps, u
// is 2 and t is 20: step 0 gives 20 - 20 = 0, step 1 gives sqrt(20) - 20, about -15.5, and step 2
// starts the climb at 120 - 20 - 120 = -20.
Real Spring(int step, int totalSteps, Real value) {
    const Real s = Sign(value);
    const Real u = (totalSteps - 1) / Real(5);
    const Real t = value / 5;
    // First away from the target to about -t, then towards the full change.
    if (step < u)
        return s * std::pow(std::abs(t), 1 - step / u) - t;
    const Real w = (t + value) * s;
    return s * w - t - std::pow(std::abs(w), 1 - (step - u) / (totalSteps - u));
}

Real Curve(FXAnimationKind kind, int step, int totalSteps, Real value) {
    // The last step gives exactly 1, which needs totalSteps to be at least 2; AnimationStepPlan
    // never returns less.
    const Real a = static_cast<Real>(step) / (totalSteps - 1);
    const Real s = Sign(value);
    constexpr Real pi = std::numbers::pi_v<Real>;
    switch (kind) {
    case FXAnimationKind::Linear:
        return a * value;
    case FXAnimationKind::Exponential:
        // The added and removed 1 makes the curve start at 0 and end at the full change. For a
        // change of 100, halfway gives sqrt(101) - 1, about 9; ReverseExpo mirrors that to about
        // 91.
        return s * (std::pow(std::abs(value) + 1, a) - 1);
    case FXAnimationKind::ReverseExpo:
        return value - s * (std::pow(std::abs(value) + 1, 1 - a) - 1);
    case FXAnimationKind::Random:
        return static_cast<Real>(rtl::Random(totalSteps)) / totalSteps * value;
    case FXAnimationKind::Spring:
        return Spring(step, totalSteps, value);
    case FXAnimationKind::Sinus:
        return std::sin(a / 2 * pi) * value;
    case FXAnimationKind::SinusArc:
        // The halves join at half the change: sin(pi/2)/2 and sin(3pi/2)/2 + 1 are both 0.5.
        if (a <= Real(0.5))
            return std::sin(a * pi) / 2 * value;
        return (std::sin((a + 1) * pi) / 2 + 1) * value;
    case FXAnimationKind::Wobbly:
        // Reaches the full change at a quarter of the run, its opposite at three quarters, and
        // ends back at 0.
        return std::sin(a * 2 * pi) * value;
    case FXAnimationKind::Pulse:
        return std::sin(a * pi) * value;
    }
    return 0;
}

} // namespace

double AnimationCurve(FXAnimationKind Kind, int Step, int TotalSteps, double Value) {
    return static_cast<double>(Curve(Kind, Step, TotalSteps, Value));
}

FXAnimationPlan AnimationStepPlan(int Steps, float Duration) {
    const double duration = Duration;
    if (Steps <= 0) {
        // Without a step count a step comes every 10 ms, so 2 seconds give 200 steps.
        if (duration != 0)
            return {std::max(2, static_cast<int>(std::nearbyint(duration * 100))), 10};
        return {2, 1};
    }
    const int total = std::max(2, Steps);
    // 30 steps over 2 seconds pause 66 ms, the fraction dropped. The minimum of 1 ms also keeps
    // AnimationPause from dividing by zero.
    return {total, std::max(1, static_cast<int>(std::trunc(duration * 1000 / total)))};
}

void AnimationDelay(float Delay, const std::function<bool(uint32_t ms)>& Sleep) {
    const auto total = static_cast<int64_t>(std::nearbyint(static_cast<double>(Delay) * 1000));
    if (total <= 0)
        return;
    // A stop is noticed only between pieces. 0.25 seconds become 250 ms, waited as 25 pieces of 10
    // ms.
    const int64_t piece = total % 100 == 0 ? 100 : (total % 10 == 0 ? 10 : 1);
    for (int64_t i = total / piece; i > 0; --i)
        if (!Sleep(static_cast<uint32_t>(piece)))
            return;
}

int AnimationPause(int SleepStep, bool LatencyAdjust, bool CanSkipSteps, int64_t Elapsed, int TotalStep,
                   int& Step) {
    if (!LatencyAdjust)
        return SleepStep;
    if (CanSkipSteps && Elapsed >= 2 * static_cast<int64_t>(SleepStep)) {
        // With a 10 ms pause and 35 ms elapsed, skip is 2 and the pause becomes 0; the caller's
        // own increment then moves on to the third step after this one.
        const int64_t skip = Elapsed / SleepStep - 1;
        Step = static_cast<int>(std::min<int64_t>(Step + skip, std::max(Step, TotalStep - 2)));
    }
    return static_cast<int>(std::max<int64_t>(0, SleepStep - Elapsed));
}

int AnimationStepValue(FXAnimationKind Kind, int Step, int TotalStep, int StartValue, int EndValue,
                       int64_t Delta, bool Inverse) {
    // Inverse swaps the base and negates the change: from 0 to 100, a linear run starts at 100 and
    // ends at 0.
    const double base = Inverse ? EndValue : StartValue;
    const double offset =
        std::trunc(AnimationCurve(Kind, Step, TotalStep, Inverse ? -double(Delta) : double(Delta)));
    // Values beyond the integer range stay at its ends instead of wrapping.
    const double value = std::isfinite(offset) ? base + offset : base;
    return static_cast<int>(
        std::clamp<double>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// ---- FXAsyncAnim ----

void FXAsyncAnim::SetDelayMaxSegment(int value) {
    if (value >= 0)
        FDelayMaxSegment = value;
}

void FXAsyncAnim::SetDuration(float value) {
    // NaN fails this comparison too, so it is ignored like a negative value.
    if (value >= 0)
        FDuration = value;
}

void FXAsyncAnim::SetSteps(int value) {
    if (value >= 1)
        FSteps = value;
}

void FXAsyncAnim::SetRunning(bool value) {
    if (value)
        Start();
    else
        Stop();
}

void FXAsyncAnim::SetPaused(bool value) {
    // Only a run that is running or paused switches; one that just ended stays stopped.
    {
        // Changing the status under the lock keeps WaitWhilePaused from missing the signal between
        // testing its condition and going to sleep.
        std::lock_guard guard(FPauseLock);
        FXTaskStatus from = value ? FXTaskStatus::Running : FXTaskStatus::Paused;
        FStatus.compare_exchange_strong(from, value ? FXTaskStatus::Paused : FXTaskStatus::Running);
    }
    FPauseSignal.notify_all();
}

float FXAsyncAnim::Percent() const {
    // A paused run also reports 1, not the share it had reached.
    if (FStatus != FXTaskStatus::Running)
        return 1;
    const int total = FTotalStep;
    return total > 0 ? static_cast<float>(FStepValue) / total : 1;
}

void FXAsyncAnim::Start() {
    FXTaskStatus expected = FXTaskStatus::Stopped;
    // The exchange lets one caller through when several start at once; a paused run is refused as
    // well.
    if (!FStatus.compare_exchange_strong(expected, FXTaskStatus::Running))
        return;
    FStepValue = 0;
    const FXAnimationPlan plan = AnimationStepPlan(FSteps, FDuration);
    FTotalStep = plan.TotalStep;
    FSleepStep = plan.SleepStep;
    // With FFreeOnFinish the object may be gone when this returns, so no member may be touched
    // afterwards.
    RunAnimation();
}

void FXAsyncAnim::Stop() {
    {
        std::lock_guard guard(FPauseLock);
        FCanceled = true;
    }
    FPauseSignal.notify_all();
}

bool FXAsyncAnim::WaitWhilePaused() {
    std::unique_lock lock(FPauseLock);
    rtl::CurrentClock().WaitFor(lock, FPauseSignal, -1,
                                [this] { return FStatus != FXTaskStatus::Paused || FCanceled; });
    return !FCanceled;
}

void FXAsyncAnim::RunAnimation() {
    AnimationDelay(FDelay, [this](uint32_t ms) {
        rtl::Sleep(ms);
        return !FCanceled;
    });
    if (FCanceled)
        return;
    if (FOnStart)
        FOnStart();
    const int total = FTotalStep;
    const int sleepStep = FSleepStep;
    FStepValue = 0;
    while (FStepValue < total) {
        // A stopped run leaves through these early returns, without OnFinish and without deleting
        // the object, even when FFreeOnFinish is set.
        if (FCanceled || !WaitWhilePaused())
            return;
        ApplyStep();
        const int64_t applied = FLatencyAdjust ? rtl::MonotonicMs() : 0;
        if (FOnStep)
            FOnStep();
        if (FCanceled)
            return;
        if (FStepValue < total - 1) {
            int step = FStepValue;
            // The clock starts after ApplyStep, so this measures the time spent in OnStep, not in
            // applying the value.
            const int64_t elapsed = FLatencyAdjust ? rtl::MonotonicMs() - applied : 0;
            const int pause =
                AnimationPause(sleepStep, FLatencyAdjust, FLatencyCanSkipSteps, elapsed, total, step);
            FStepValue = step;
            if (pause > 0)
                rtl::Sleep(static_cast<uint32_t>(pause));
        }
        ++FStepValue;
    }
    // Set before OnFinish, so the handler already sees a stopped animation.
    FStatus = FXTaskStatus::Stopped;
    if (FOnFinish)
        FOnFinish();
    if (FFreeOnFinish)
        delete this; // created with new and handed to itself
}

// ---- FXAsyncIntAnim ----

void FXAsyncIntAnim::RunAnimation() {
    // Widening before the subtraction avoids overflow when the two values lie further apart than
    // an int can hold. The base run may delete this object, so it comes last.
    FDelta = static_cast<int64_t>(FEndValue) - FStartValue;
    FXAsyncAnim::RunAnimation();
}

void FXAsyncIntAnim::ApplyStep() {
    FCurrentValue =
        AnimationStepValue(Kind(), StepValue(), TotalStep(), FStartValue, FEndValue, FDelta, Inverse());
    if (FOnValue)
        FOnValue(FCurrentValue);
}

} // namespace Lumo
