#include "platform/vcl/ExtCtrls.h"

#include "platform/vcl/TypInfo.h"

namespace vcl {

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer() {
    Destroying();
    FTimer.SetOnTimer(nullptr);
}

const TClassInfo& TTimer::ClassInfo() const {
    static const TClassInfo info{"TTimer",
                                 &TComponent::ClassInfo(),
                                 {props::Boolean("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true),
                                  props::Integer("Interval", &TTimer::Interval, &TTimer::SetInterval, 1000)}};
    return info;
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
    FOnTimer = std::move(handler);
    if (FOnTimer)
        FTimer.SetOnTimer([this] {
            // Copy: the handler may free the timer's owner and with it this timer.
            TNotifyEvent handler = FOnTimer;
            handler(this);
        });
    else
        FTimer.SetOnTimer(nullptr);
}

} // namespace vcl
