#include "platform/rtl/MainLoopTimer.h"

#include "platform/rtl/MainThread.h"

#include <algorithm>

namespace rtl {

namespace {

constexpr uint32_t MinimumInterval = 10;

} // namespace

TMainLoopTimer::TMainLoopTimer() = default;

TMainLoopTimer::~TMainLoopTimer() {
    *FAlive = false;
    if (FHandle)
        FService->Remove(FHandle);
}

void TMainLoopTimer::SetInterval(uint32_t value) {
    if (value == FInterval)
        return;
    FInterval = value;
    UpdateTimer();
}

void TMainLoopTimer::SetEnabled(bool value) {
    if (value == FEnabled)
        return;
    FEnabled = value;
    UpdateTimer();
}

void TMainLoopTimer::SetOnTimer(std::function<void()> handler) {
    FOnTimer = std::move(handler);
    UpdateTimer();
}

void TMainLoopTimer::UpdateTimer() {
    const bool runs = FInterval != 0 && FEnabled && FOnTimer;
    const uint32_t interval = std::max(FInterval, MinimumInterval);
    // A running timer given another interval or handler counts again from now, on the same timer.
    if (runs && FHandle && FService == &CurrentTimerService() && FService->Restart(FHandle, interval))
        return;
    if (FHandle) {
        FService->Remove(FHandle);
        FHandle = 0;
    }
    if (!runs)
        return;
    FService = &CurrentTimerService();
    FHandle = FService->Add(interval, [this] { Tick(); });
}

void TMainLoopTimer::Tick() {
    if (FInHandler)
        return;
    // The handler may destroy this timer; only touch members while it is alive.
    const std::shared_ptr<bool> alive = FAlive;
    FInHandler = true;
    try {
        auto handler = FOnTimer;
        handler();
    } catch (...) {
        HandleUnhandledException(std::current_exception());
    }
    if (*alive)
        FInHandler = false;
}

} // namespace rtl
