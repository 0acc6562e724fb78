#pragma once
// The animation controller: a component whose every run executes on a thread of its own and
// hands each event and each property write to the main thread. FXIntAnim animates an integer and
// can write it to a published property of a component, by name or by path ("Margins.Left").

#include "design/core/Lumo.Types.h"
#include "platform/rtl/Thread.h"
#include "platform/vcl/TypInfo.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Lumo {

class FXAnimationController;

// The thread of one controller run.
class TAnimationThread final : public rtl::TThread {
public:
    explicit TAnimationThread(FXAnimationController& AAnim) : FAnimation(AAnim) {}
    ~TAnimationThread() override { TerminateAndWait(); }

    // Runs method on the main thread and waits, unless the run was stopped by then. An exception
    // from method goes to the unhandled-exception handler. Returns whether the run goes on.
    bool SynchronizeRun(const std::function<void()>& method);
    // Sleeps on the current clock; false when the run was stopped meanwhile.
    bool SleepRun(uint32_t ms) { return SleepUnlessTerminated(ms); }
    // Waits while the run is paused; false when it was stopped.
    bool WaitWhilePaused() { return CheckSuspended(); }
    // Whether the main thread is running one of this thread's hand-overs now.
    bool InHandOver() const { return FInHandOver.load(); }
    // Called on the main thread when the controller goes away inside one of this thread's
    // hand-overs: the run is stopped, and once the hand-over has returned the thread ends without
    // touching the controller again and is freed on the main thread.
    static void Orphan(std::unique_ptr<TAnimationThread> thread);
    // How many such threads have not been freed yet.
    static size_t OrphanCount();

protected:
    void Execute() override;

private:
    FXAnimationController& FAnimation;
    std::atomic<bool> FInHandOver{false};
    std::atomic<bool> FOrphaned{false};
};

class FXAnimationController : public vcl::TComponent {
public:
    using TAniStepEvent = std::function<void(vcl::TObject* Sender, int Step, int TotalSteps)>;

    explicit FXAnimationController(vcl::TComponent* AOwner);
    ~FXAnimationController() override;
    const vcl::TClassInfo& ClassInfo() const override;
    void BeforeDestruction() override;

    // Starts a run on a new thread and returns at once; nothing unless stopped. Refused silently
    // when the property to write is not valid, or when StartFromCurrent has no component to read.
    void Start();
    // When stopped: flips Inverse, then starts.
    void StartInverse();
    // When running or paused: ends the run at its next check, without OnFinish.
    void Stop();
    void Restart();

    float Delay() const { return FDelay; }
    void SetDelay(float value) { FDelay = value; }
    int DelayMaxSegment() const { return FDelayMaxSegment; }
    void SetDelayMaxSegment(int value);
    float Duration() const { return FDuration; }
    void SetDuration(float value);
    FXAnimationKind Kind() const { return FKind; }
    void SetKind(FXAnimationKind value) { FKind = value; }
    bool Inverse() const { return FInverse; }
    void SetInverse(bool value) { FInverse = value; }
    int Steps() const { return FSteps; }
    void SetSteps(int value);
    bool LatencyAdjustments() const { return FLatencyAdjust; }
    void SetLatencyAdjustments(bool value) { FLatencyAdjust = value; }
    bool LatencyCanSkipSteps() const { return FLatencyCanSkipSteps; }
    void SetLatencyCanSkipSteps(bool value) { FLatencyCanSkipSteps = value; }
    bool StartFromCurrent() const { return FStartFromCurrent; }
    void SetStartFromCurrent(bool value) { FStartFromCurrent = value; }
    bool Loop() const { return FLoop; }
    void SetLoop(bool value) { FLoop = value; }
    bool LoopInverse() const { return FLoopInverse; }
    void SetLoopInverse(bool value) { FLoopInverse = value; }
    bool LoopDelay() const { return FLoopDelay; }
    void SetLoopDelay(bool value) { FLoopDelay = value; }
    const std::string& PropertyName() const { return FPropertyName; }
    void SetPropertyName(const std::string& value) { FPropertyName = value; }
    // Not owned: when it is freed the controller forgets it and writes nothing more.
    vcl::TComponent* Component() const { return FComponent; }
    void SetComponent(vcl::TComponent* value);
    // The share of the steps taken while running, else 1.
    float Percent() const;

    FXTaskStatus Status() const { return FStatus; }
    bool Running() const { return FStatus == FXTaskStatus::Running; }
    void SetRunning(bool value);
    bool Paused() const { return FStatus == FXTaskStatus::Paused; }
    void SetPaused(bool value);

    const vcl::TNotifyEvent& OnStart() const { return FOnStart; }
    void SetOnStart(vcl::TNotifyEvent value) { FOnStart = std::move(value); }
    const vcl::TNotifyEvent& OnFinish() const { return FOnFinish; }
    void SetOnFinish(vcl::TNotifyEvent value) { FOnFinish = std::move(value); }
    const vcl::TNotifyEvent& OnLoop() const { return FOnLoop; }
    void SetOnLoop(vcl::TNotifyEvent value) { FOnLoop = std::move(value); }
    const TAniStepEvent& OnStep() const { return FOnStep; }
    void SetOnStep(TAniStepEvent value) { FOnStep = std::move(value); }

protected:
    friend class TAnimationThread;

    // The whole run, on the animation thread. Every event and every change of the controller's
    // state is handed to the main thread.
    virtual void ExecuteAnimation(TAnimationThread& Thread);
    // Applies the value of a step; runs on the main thread. Nothing in the base.
    virtual void DoStepValue(int Step, int TotalStep) {}

    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;
    // Stops every run and waits for its thread. Derived classes whose runs use their own members
    // call it in their destructors.
    void FinishThreads();
    // Whether the current run writes a property (it had a component when it started).
    bool ComponentBased() const { return FComponentBased; }

    vcl::TTypeKinds ValueKinds;

private:
    bool PropertyValid() const;
    void StopThread(TAnimationThread& thread);

    std::atomic<FXAnimationKind> FKind{FXAnimationKind::Linear};
    std::atomic<float> FDelay{0};
    int FDelayMaxSegment = 2;
    std::atomic<float> FDuration{2.0f};
    std::atomic<bool> FInverse{false};
    std::atomic<int> FSteps{0};
    std::atomic<FXTaskStatus> FStatus{FXTaskStatus::Stopped};
    std::atomic<bool> FComponentBased{false};
    std::atomic<bool> FLatencyAdjust{false};
    std::atomic<bool> FLatencyCanSkipSteps{true};
    std::atomic<bool> FLoop{false};
    std::atomic<bool> FLoopInverse{false};
    std::atomic<bool> FLoopDelay{false};
    std::atomic<bool> FStartFromCurrent{false};
    std::string FPropertyName;
    vcl::TNotifyEvent FOnStart, FOnFinish, FOnLoop;
    TAniStepEvent FOnStep;
    std::unique_ptr<TAnimationThread> FThread;
    // Threads of stopped runs that had not ended yet when a new run started; freed once ended.
    std::vector<std::unique_ptr<TAnimationThread>> FEndingThreads;
    vcl::TComponent* FComponent = nullptr;
    std::atomic<int> FStepValue{0};
    std::atomic<int> FTotalStep{0};
    std::atomic<int> FSleepStep{0};
};

class FXIntAnim : public FXAnimationController {
public:
    explicit FXIntAnim(vcl::TComponent* AOwner);
    ~FXIntAnim() override;
    const vcl::TClassInfo& ClassInfo() const override;

    int StartValue() const { return FStartValue; }
    void SetStartValue(int value) { FStartValue = value; }
    int EndValue() const { return FEndValue; }
    void SetEndValue(int value) { FEndValue = value; }
    int CurrentValue() const { return FCurrentValue; }

protected:
    void ExecuteAnimation(TAnimationThread& Thread) override;
    void DoStepValue(int Step, int TotalStep) override;

private:
    std::atomic<int> FStartValue{0};
    std::atomic<int> FEndValue{0};
    std::atomic<int64_t> FDelta{0}; // wide enough for any two integers
    std::atomic<int> FCurrentValue{0};
};

} // namespace Lumo
