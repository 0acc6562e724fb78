#pragma once
// TTimer: a component over the main-loop timer (Interval default 1000 ms with a 10 ms floor,
// Enabled default true, OnTimer; setting Enabled to its current value keeps the countdown).

#include "platform/rtl/MainLoopTimer.h"
#include "platform/vcl/Classes.h"

namespace vcl {

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    const TClassInfo& ClassInfo() const override;

    uint32_t Interval() const { return FTimer.Interval(); }
    void SetInterval(uint32_t value) { FTimer.SetInterval(value); }
    bool Enabled() const { return FTimer.Enabled(); }
    void SetEnabled(bool value) { FTimer.SetEnabled(value); }
    // Whether a countdown runs now (enabled, an interval and a handler).
    bool Running() const { return FTimer.Running(); }

    TNotifyEvent OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent handler);

private:
    rtl::TMainLoopTimer FTimer;
    TNotifyEvent FOnTimer;
};

} // namespace vcl
