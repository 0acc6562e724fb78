#pragma once
// A main-loop timer with the semantics of the window framework's timer: Interval (default 1000 ms,
// at least 10 ms, 0 stops it), Enabled (default true; setting the value it already has changes
// nothing, so the countdown is not restarted), OnTimer. Its handler is not re-entered while it runs.
// Exceptions from the handler go to the unhandled-exception handler.

#include "platform/rtl/MainLoop.h"

#include <functional>
#include <memory>

namespace rtl {

class TMainLoopTimer {
public:
    TMainLoopTimer();
    ~TMainLoopTimer();
    TMainLoopTimer(const TMainLoopTimer&) = delete;
    TMainLoopTimer& operator=(const TMainLoopTimer&) = delete;

    uint32_t Interval() const { return FInterval; }
    void SetInterval(uint32_t value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    const std::function<void()>& OnTimer() const { return FOnTimer; }
    void SetOnTimer(std::function<void()> handler);

    // Whether a countdown is running now.
    bool Running() const { return FHandle != 0; }

private:
    void UpdateTimer();
    void Tick();

    uint32_t FInterval = 1000;
    bool FEnabled = true;
    bool FInHandler = false;
    std::function<void()> FOnTimer;
    TimerService::Handle FHandle = 0;
    TimerService* FService = nullptr;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

} // namespace rtl
