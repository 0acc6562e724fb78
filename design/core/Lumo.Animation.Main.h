#pragma once
// Integers animated in steps along one of nine curves. FXAsyncAnim runs a whole animation on the
// thread that starts it and reports every step through callbacks; the step plan, the delay and the
// latency rule here are shared with the animation controller.

#include "design/core/Lumo.Types.h"
#include "platform/vcl/Classes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace Lumo {

// The offset reached at Step of TotalSteps (numbered from 0) for a total change of Value.
double AnimationCurve(FXAnimationKind Kind, int Step, int TotalSteps, double Value);

// How many steps a run takes and how long it pauses between them.
struct FXAnimationPlan {
    int TotalStep;
    int SleepStep; // milliseconds
};
FXAnimationPlan AnimationStepPlan(int Steps, float Duration);

// Waits Delay seconds in pieces of 100, 10 or 1 ms (the largest that divides the delay).
// Sleep(ms) waits one piece and returns false when the run was stopped, which ends the delay.
void AnimationDelay(float Delay, const std::function<bool(uint32_t ms)>& Sleep);

// The pause after a step that is not the last. Elapsed is the time taken since the step's value
// was applied. With latency adjustment the pause shrinks by that time and, when skipping is
// allowed and the step was slow, Step advances past steps that are due already (never beyond
// TotalStep - 2, so the last step is always taken).
int AnimationPause(int SleepStep, bool LatencyAdjust, bool CanSkipSteps, int64_t Elapsed, int TotalStep,
                   int& Step);

using TProc = std::function<void()>;

class FXAsyncAnim : public vcl::TObject {
public:
    FXAsyncAnim() = default;
    FXAsyncAnim(const FXAsyncAnim&) = delete;
    FXAsyncAnim& operator=(const FXAsyncAnim&) = delete;

    // Runs the animation to its end before returning; does nothing unless stopped. With
    // FreeOnFinish a run that reaches its end deletes the object (which must come from new).
    void Start();
    // Asks the run to end. The request stays: the animation cannot be started again.
    void Stop();

    bool FreeOnFinish() const { return FFreeOnFinish; }
    void SetFreeOnFinish(bool value) { FFreeOnFinish = value; }
    FXAnimationKind Kind() const { return FKind; }
    void SetKind(FXAnimationKind value) { FKind = value; }
    float Delay() const { return FDelay; }
    void SetDelay(float value) { FDelay = value; }
    int DelayMaxSegment() const { return FDelayMaxSegment; }
    void SetDelayMaxSegment(int value);
    float Duration() const { return FDuration; }
    void SetDuration(float value);
    bool Inverse() const { return FInverse; }
    void SetInverse(bool value) { FInverse = value; }
    int Steps() const { return FSteps; }
    void SetSteps(int value);
    bool LatencyAdjustments() const { return FLatencyAdjust; }
    void SetLatencyAdjustments(bool value) { FLatencyAdjust = value; }
    bool LatencyCanSkipSteps() const { return FLatencyCanSkipSteps; }
    void SetLatencyCanSkipSteps(bool value) { FLatencyCanSkipSteps = value; }

    FXTaskStatus Status() const { return FStatus; }
    bool Running() const { return FStatus == FXTaskStatus::Running; }
    // True starts (and blocks until the end), false stops.
    void SetRunning(bool value);
    bool Paused() const { return FStatus == FXTaskStatus::Paused; }
    // Switches between running and paused; only while running or paused. A paused run blocks the
    // thread that started it, so another thread resumes or stops it.
    void SetPaused(bool value);
    // The share of the steps taken while running, else 1.
    float Percent() const;

    const TProc& OnStart() const { return FOnStart; }
    void SetOnStart(TProc value) { FOnStart = std::move(value); }
    const TProc& OnStep() const { return FOnStep; }
    void SetOnStep(TProc value) { FOnStep = std::move(value); }
    const TProc& OnFinish() const { return FOnFinish; }
    void SetOnFinish(TProc value) { FOnFinish = std::move(value); }

protected:
    // The whole run.
    virtual void RunAnimation();
    // Applies the value of the current step; nothing in the base.
    virtual void ApplyStep() {}

    int StepValue() const { return FStepValue; }
    int TotalStep() const { return FTotalStep; }

private:
    // Waits while paused; false when a stop was requested.
    bool WaitWhilePaused();

    bool FFreeOnFinish = false;
    std::atomic<FXAnimationKind> FKind{FXAnimationKind::Linear};
    std::atomic<float> FDelay{0};
    std::atomic<int> FDelayMaxSegment{2};
    std::atomic<float> FDuration{2.0f};
    std::atomic<bool> FInverse{false};
    std::atomic<int> FSteps{0};
    std::atomic<FXTaskStatus> FStatus{FXTaskStatus::Stopped};
    std::atomic<bool> FCanceled{false};
    std::atomic<bool> FLatencyAdjust{false};
    std::atomic<bool> FLatencyCanSkipSteps{true};
    TProc FOnStart, FOnStep, FOnFinish;
    std::atomic<int> FStepValue{0};
    std::atomic<int> FTotalStep{0};
    std::atomic<int> FSleepStep{0};
    // Wakes a paused run when the status changes or a stop is requested.
    std::mutex FPauseLock;
    std::condition_variable FPauseSignal;
};

class FXAsyncIntAnim : public FXAsyncAnim {
public:
    using TValueCall = std::function<void(int value)>;

    int StartValue() const { return FStartValue; }
    void SetStartValue(int value) { FStartValue = value; }
    int EndValue() const { return FEndValue; }
    void SetEndValue(int value) { FEndValue = value; }
    int CurrentValue() const { return FCurrentValue; }
    const TValueCall& OnValue() const { return FOnValue; }
    void SetOnValue(TValueCall value) { FOnValue = std::move(value); }

protected:
    void RunAnimation() override;
    void ApplyStep() override;

private:
    std::atomic<int> FStartValue{0};
    std::atomic<int> FEndValue{0};
    std::atomic<int64_t> FDelta{0}; // wide enough for any two integers
    std::atomic<int> FCurrentValue{0};
    TValueCall FOnValue;
};

// The value of a step of an integer animation: from the start value towards the end value, or,
// inverse, from the end value back towards the start value with the same curve shape.
int AnimationStepValue(FXAnimationKind Kind, int Step, int TotalStep, int StartValue, int EndValue,
                       int64_t Delta, bool Inverse);

} // namespace Lumo
