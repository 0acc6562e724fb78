#include "design/core/Lumo.Animation.Component.h"

#include "design/core/Lumo.Animation.Main.h"
#include "design/core/Lumo.Animation.Utils.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/MainThread.h"

#include <algorithm>

namespace Lumo {

// ---- TAnimationThread ----

bool TAnimationThread::SynchronizeRun(const std::function<void()>& method) {
    if (Terminated())
        return false;
    // The stop request is read again on the main thread, where Stop sets it: a stopped run never
    // changes the controller's state or touches its component.
    Synchronize([this, &method] {
        if (Terminated())
            return;
        FInHandOver = true;
        try {
            method();
        } catch (...) {
            rtl::HandleUnhandledException(std::current_exception());
        }
        FInHandOver = false;
    });
    return !Terminated();
}

namespace {

// Threads whose controller was freed inside one of their hand-overs, until they have ended.
// Touched on the main thread only; never destroyed, so a program ending before they are reaped
// does not join threads during static destruction.
std::vector<std::unique_ptr<TAnimationThread>>& OrphanedThreads() {
    static auto* threads = new std::vector<std::unique_ptr<TAnimationThread>>;
    return *threads;
}

} // namespace

void TAnimationThread::Orphan(std::unique_ptr<TAnimationThread> thread) {
    thread->FOrphaned = true;
    thread->Terminate();
    rtl::TThread::RemoveQueuedEvents(thread.get());
    thread->Resume();
    OrphanedThreads().push_back(std::move(thread));
}

size_t TAnimationThread::OrphanCount() {
    return OrphanedThreads().size();
}

void TAnimationThread::Execute() {
    FAnimation.ExecuteAnimation(*this);
    if (!FOrphaned)
        return;
    // The controller is gone: only this object is used from here on. The main thread joins the
    // thread (it is about to end) and frees it.
    TAnimationThread* self = this;
    rtl::TThread::Queue(nullptr, [self] {
        auto& threads = OrphanedThreads();
        auto it = std::find_if(threads.begin(), threads.end(),
                               [self](const auto& thread) { return thread.get() == self; });
        if (it == threads.end())
            return;
        std::unique_ptr<TAnimationThread> ended = std::move(*it);
        threads.erase(it);
        ended.reset();
    });
}

// ---- FXAnimationController ----

FXAnimationController::FXAnimationController(vcl::TComponent* AOwner) : vcl::TComponent(AOwner) {}

FXAnimationController::~FXAnimationController() {
    FinishThreads();
    SetComponent(nullptr);
}

const vcl::TClassInfo& FXAnimationController::ClassInfo() const {
    using C = FXAnimationController;
    static const vcl::TClassInfo info{
        "FXAnimationController",
        &vcl::TComponent::ClassInfo(),
        {vcl::props::Float("Delay", &C::Delay, &C::SetDelay, "Single"),
         vcl::props::Integer("DelayMaxSegment", &C::DelayMaxSegment, &C::SetDelayMaxSegment, 2),
         vcl::props::Float("Duration", &C::Duration, &C::SetDuration, "Single"),
         vcl::props::Enum("Kind", "FXAnimationKind",
                          {"Linear", "Exponential", "ReverseExpo", "Random", "Spring", "Sinus", "SinusArc",
                           "Wobbly", "Pulse"},
                          &C::Kind, &C::SetKind, FXAnimationKind::Linear),
         vcl::props::Boolean("Inverse", &C::Inverse, &C::SetInverse, false),
         vcl::props::Integer("Steps", &C::Steps, &C::SetSteps, 0),
         vcl::props::Boolean("LatencyAdjustments", &C::LatencyAdjustments, &C::SetLatencyAdjustments, false),
         vcl::props::Boolean("LatencyCanSkipSteps", &C::LatencyCanSkipSteps, &C::SetLatencyCanSkipSteps,
                             true),
         vcl::props::Boolean("StartFromCurrent", &C::StartFromCurrent, &C::SetStartFromCurrent, false),
         vcl::props::Boolean("Loop", &C::Loop, &C::SetLoop, false),
         vcl::props::Boolean("LoopInverse", &C::LoopInverse, &C::SetLoopInverse, false),
         vcl::props::Boolean("LoopDelay", &C::LoopDelay, &C::SetLoopDelay, false),
         vcl::props::String("PropertyName", &C::PropertyName, &C::SetPropertyName),
         vcl::props::Object("Component", "TComponent", &C::Component, &C::SetComponent),
         vcl::props::Float<C, float>("Percent", &C::Percent, nullptr, "Single")}};
    return info;
}

void FXAnimationController::BeforeDestruction() {
    FinishThreads();
    vcl::TComponent::BeforeDestruction();
}

void FXAnimationController::SetDelayMaxSegment(int value) {
    if (value >= 0)
        FDelayMaxSegment = value;
}

void FXAnimationController::SetDuration(float value) {
    if (value >= 0)
        FDuration = value;
}

void FXAnimationController::SetSteps(int value) {
    if (value >= 0)
        FSteps = value;
}

void FXAnimationController::SetComponent(vcl::TComponent* value) {
    if (value == FComponent)
        return;
    if (FComponent)
        FComponent->RemoveFreeNotification(this);
    FComponent = value;
    if (FComponent)
        FComponent->FreeNotification(this);
}

void FXAnimationController::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
    vcl::TComponent::Notification(AComponent, Operation);
    if (Operation == vcl::opRemove && AComponent == FComponent)
        FComponent = nullptr;
}

float FXAnimationController::Percent() const {
    if (FStatus != FXTaskStatus::Running)
        return 1;
    return static_cast<float>(FStepValue) / static_cast<float>(FTotalStep - 1);
}

bool FXAnimationController::PropertyValid() const {
    if (FPropertyName.empty())
        return false;
    try {
        return ValueKinds.Contains(GetPropertyPathKind(FComponent, FPropertyName));
    } catch (const rtl::Exception&) {
        return false;
    }
}

void FXAnimationController::Start() {
    if (FStatus != FXTaskStatus::Stopped)
        return;
    FComponentBased = FComponent != nullptr;
    if (!FComponent && FStartFromCurrent)
        return;
    if (FComponent && !PropertyValid())
        return;
    FStepValue = 0;
    const FXAnimationPlan plan = AnimationStepPlan(FSteps, FDuration);
    FTotalStep = plan.TotalStep;
    FSleepStep = plan.SleepStep;
    // A stopped run's thread may still be finishing its step: it is kept until it has ended.
    std::erase_if(FEndingThreads, [](const auto& thread) { return thread->Finished(); });
    if (FThread && !FThread->Finished())
        FEndingThreads.push_back(std::move(FThread));
    FThread = std::make_unique<TAnimationThread>(*this);
    FStatus = FXTaskStatus::Running;
    FThread->Start();
}

void FXAnimationController::StartInverse() {
    if (FStatus != FXTaskStatus::Stopped)
        return;
    FInverse = !FInverse;
    Start();
}

void FXAnimationController::StopThread(TAnimationThread& thread) {
    thread.Terminate();
    // A hand-over the run is waiting for is dropped, and a paused run wakes to see the request.
    rtl::TThread::RemoveQueuedEvents(&thread);
    thread.Resume();
}

void FXAnimationController::Stop() {
    if (FStatus == FXTaskStatus::Stopped)
        return;
    if (FThread)
        StopThread(*FThread);
    FStatus = FXTaskStatus::Stopped;
}

void FXAnimationController::Restart() {
    if (FStatus == FXTaskStatus::Stopped)
        return;
    Stop();
    Start();
}

void FXAnimationController::SetRunning(bool value) {
    if (value)
        Start();
    else
        Stop();
}

void FXAnimationController::SetPaused(bool value) {
    if (FStatus == FXTaskStatus::Stopped || value == Paused() || !FThread)
        return;
    if (value) {
        FThread->Suspend();
        FStatus = FXTaskStatus::Paused;
    } else {
        FThread->Resume();
        FStatus = FXTaskStatus::Running;
    }
}

void FXAnimationController::FinishThreads() {
    if (FThread)
        FEndingThreads.push_back(std::move(FThread));
    // A thread whose hand-over is running now (the controller is freed by one of its own handlers)
    // waits for this very call to return: it cannot be waited for here and is left to end alone.
    for (auto& thread : FEndingThreads)
        if (thread->InHandOver())
            TAnimationThread::Orphan(std::move(thread));
        else
            StopThread(*thread);
    // Waiting on the main thread keeps serving hand-overs, so a run blocked in one ends.
    FEndingThreads.clear();
    FStatus = FXTaskStatus::Stopped;
}

void FXAnimationController::ExecuteAnimation(TAnimationThread& Thread) {
    const auto sleep = [&Thread](uint32_t ms) { return Thread.SleepRun(ms); };
    AnimationDelay(FDelay, sleep);
    // Each handler is called through a copy: it may free the controller and with it the original.
    if (!Thread.SynchronizeRun([this] {
            if (auto handler = FOnStart)
                handler(this);
        }))
        return;
    const int total = FTotalStep;
    const int sleepStep = FSleepStep;
    for (;;) {
        for (int step = 0; step < total; ++step) {
            if (!Thread.WaitWhilePaused())
                return;
            int64_t applied = 0;
            if (!Thread.SynchronizeRun([&] {
                    FStepValue = step;
                    DoStepValue(step, total);
                    applied = rtl::MonotonicMs();
                    if (auto handler = FOnStep)
                        handler(this, step, total);
                }))
                return;
            if (step < total - 1) {
                const bool adjust = FLatencyAdjust;
                const int64_t elapsed = adjust ? rtl::MonotonicMs() - applied : 0;
                const int pause =
                    AnimationPause(sleepStep, adjust, FLatencyCanSkipSteps, elapsed, total, step);
                if (pause > 0 && !Thread.SleepRun(static_cast<uint32_t>(pause)))
                    return;
            }
        }
        if (!FLoop) {
            Thread.SynchronizeRun([this] {
                FStatus = FXTaskStatus::Stopped;
                if (auto handler = FOnFinish)
                    handler(this);
            });
            return;
        }
        if (FLoopDelay)
            AnimationDelay(FDelay, sleep);
        if (!Thread.SynchronizeRun([this] {
                if (FLoopInverse)
                    FInverse = !FInverse;
                if (auto handler = FOnLoop)
                    handler(this);
            }))
            return;
    }
}

// ---- FXIntAnim ----

FXIntAnim::FXIntAnim(vcl::TComponent* AOwner) : FXAnimationController(AOwner) {
    ValueKinds = vcl::TTypeKinds{vcl::tkInteger, vcl::tkInt64};
}

FXIntAnim::~FXIntAnim() {
    FinishThreads();
}

const vcl::TClassInfo& FXIntAnim::ClassInfo() const {
    static const vcl::TClassInfo info{
        "FXIntAnim",
        &FXAnimationController::ClassInfo(),
        {vcl::props::Integer("StartValue", &FXIntAnim::StartValue, &FXIntAnim::SetStartValue, 0),
         vcl::props::Integer("EndValue", &FXIntAnim::EndValue, &FXIntAnim::SetEndValue, 0),
         vcl::props::Integer<FXIntAnim, int>("CurrentValue", &FXIntAnim::CurrentValue, nullptr, 0)}};
    return info;
}

void FXIntAnim::ExecuteAnimation(TAnimationThread& Thread) {
    // The start value is read where the component lives: on the main thread.
    if (!Thread.SynchronizeRun([this] {
            if (StartFromCurrent() && Component()) {
                const vcl::TPropValue value = GetPropertyPathValue(Component(), PropertyName());
                if (const auto* number = std::get_if<int64_t>(&value))
                    FStartValue = static_cast<int>(*number);
            }
            FDelta = static_cast<int64_t>(FEndValue) - FStartValue;
        }))
        return;
    FXAnimationController::ExecuteAnimation(Thread);
}

void FXIntAnim::DoStepValue(int Step, int TotalStep) {
    FCurrentValue = AnimationStepValue(Kind(), Step, TotalStep, FStartValue, FEndValue, FDelta, Inverse());
    if (ComponentBased() && Component())
        SetPropertyPathValue(Component(), PropertyName(), static_cast<int64_t>(FCurrentValue));
}

} // namespace Lumo
