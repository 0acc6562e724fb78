#pragma once
// A non-visual component that runs OnTask once, on the main thread, Interval milliseconds after it
// was started. Run starts the delay, Reset starts it again, Cancel stops it. Setting Waiting to
// true (also while a form is being read) starts the delay as well.

#include "platform/rtl/MainLoop.h"
#include "platform/vcl/Classes.h"

#include <cstdint>

namespace Tarn {

enum class TDelayedTaskFlag { CallStartOnReset };
using enum TDelayedTaskFlag;
using TDelayedTaskFlags = vcl::TSet<TDelayedTaskFlag>;

class TDelayedTask : public vcl::TComponent {
public:
    explicit TDelayedTask(vcl::TComponent* owner);
    ~TDelayedTask() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // The delay in milliseconds; 0 means the task never fires. Changing it while waiting starts the
    // delay again with the new value.
    uint32_t Interval() const { return FInterval; }
    void SetInterval(uint32_t value);
    // Whether Reset also fires OnStart.
    TDelayedTaskFlags Flags() const { return FFlags; }
    void SetFlags(TDelayedTaskFlags value) { FFlags = value; }
    // True while a delay runs.
    bool Waiting() const { return FWaiting; }
    void SetWaiting(bool value);

    // Starts the delay (OnStart first); does nothing while already waiting.
    void Run();
    // Starts the full delay again (OnReset, then OnStart with CallStartOnReset); Run when idle.
    void Reset();
    // Stops a running delay (then OnCancel); does nothing when idle.
    void Cancel();

    vcl::TNotifyEvent OnTask;
    vcl::TNotifyEvent OnStart;
    vcl::TNotifyEvent OnCancel;
    vcl::TNotifyEvent OnReset;

private:
    void UpdateTimer();
    void StopTimer();
    void TimerFired();

    uint32_t FInterval = 1000;
    TDelayedTaskFlags FFlags{CallStartOnReset};
    bool FWaiting = false;
    rtl::TimerService* FService = nullptr;
    rtl::TimerService::Handle FTimer = 0;
};

} // namespace Tarn
