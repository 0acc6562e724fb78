/*
 * Calls OnTask once after a wait, using a main-loop timer. FWaiting tells whether a wait is
 * pending; Run, Reset and Cancel change it through SetWaiting, and UpdateTimer then makes the
 * timer match. Firing ends the wait before OnTask is called, so the handler can start a new one
 * with Run.
 */
#include "utility/Tarn.System.DelayedTask.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"

#include <algorithm>

namespace Tarn {

namespace {

// The main loop's timers fire at most every 10 ms, as the system's timers do.
constexpr uint32_t MinimumInterval = 10;

void CallEvent(const vcl::TNotifyEvent& event, vcl::TObject* sender) {
    if (event) {
        // Copy: the handler may replace itself.
        vcl::TNotifyEvent handler = event;
        handler(sender);
    }
}

} // namespace

TDelayedTask::TDelayedTask(vcl::TComponent* owner) : vcl::TComponent(owner) {}

TDelayedTask::~TDelayedTask() {
    Destroying();
    FWaiting = false;
    // The timer's callback holds this object, so it must be removed before the object goes.
    StopTimer();
}

const vcl::TClassInfo& TDelayedTask::ClassInfo() const {
    static const vcl::TClassInfo info{
        "TDelayedTask",
        &vcl::TComponent::ClassInfo(),
        {vcl::props::Set("Flags", "TDelayedTaskFlags", {"CallStartOnReset"}, &TDelayedTask::Flags,
                         &TDelayedTask::SetFlags, TDelayedTaskFlags{CallStartOnReset}),
         vcl::props::Integer("Interval", &TDelayedTask::Interval, &TDelayedTask::SetInterval, 1000),
         vcl::props::Boolean("Waiting", &TDelayedTask::Waiting, &TDelayedTask::SetWaiting, false)}};
    return info;
}

void TDelayedTask::SetInterval(uint32_t value) {
    if (value == FInterval)
        return;
    FInterval = value;
    UpdateTimer();
}

void TDelayedTask::SetWaiting(bool value) {
    FWaiting = value;
    UpdateTimer();
}

void TDelayedTask::Run() {
    if (FWaiting)
        return;
    // OnStart runs before the wait begins, so its running time is not counted, and if it throws no
    // wait starts.
    CallEvent(OnStart, this);
    SetWaiting(true);
}

void TDelayedTask::Reset() {
    if (!FWaiting) {
        Run();
        return;
    }
    // The timer is off while the handlers run, so the full interval counts from their end.
    SetWaiting(false);
    CallEvent(OnReset, this);
    if (FFlags.Contains(CallStartOnReset))
        CallEvent(OnStart, this);
    SetWaiting(true);
}

void TDelayedTask::Cancel() {
    if (!FWaiting)
        return;
    SetWaiting(false);
    CallEvent(OnCancel, this);
}

void TDelayedTask::StopTimer() {
    if (FTimer) {
        FService->Remove(FTimer);
        FTimer = 0;
    }
}

void TDelayedTask::UpdateTimer() {
    if (ComponentState().Contains(vcl::csDesigning))
        return;
    // Stopping comes before the checks, so an interval of 0 or a cleared wait also removes a
    // running timer. A new interval during a wait starts the count again.
    StopTimer();
    if (FInterval == 0 || !FWaiting)
        return;
    FService = &rtl::CurrentTimerService();
    // An interval of 3 is raised to 10; 0 has already returned above.
    FTimer = FService->Add(std::max(FInterval, MinimumInterval), [this] { TimerFired(); });
    if (!FTimer)
        throw rtl::EOutOfResources("Not enough timers available");
}

void TDelayedTask::TimerFired() {
    // The task fires once: the timer stops before the handler runs.
    SetWaiting(false);
    // The handler may free this component (with its owner); nothing below touches it afterwards.
    const vcl::TNotifyEvent task = OnTask;
    if (!task)
        return;
    try {
        task(this);
    } catch (...) {
        // A failing task is reported through the application when there is one, otherwise through
        // the runtime's handler.
        if (vcl::Application)
            vcl::Application->HandleException(std::current_exception());
        else
            rtl::HandleUnhandledException(std::current_exception());
    }
}

} // namespace Tarn
