#include "platform/rtl/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace rtl {

namespace {

SystemClock TheSystemClock;
std::atomic<Clock*> Installed{nullptr};

} // namespace

TDateTime SystemClock::Now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return UnixToLocalDateTime(std::chrono::duration<double>(since).count());
}

int64_t SystemClock::MonotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SystemClock::Sleep(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool SystemClock::WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t timeoutMs,
                          const std::function<bool()>& ready) {
    if (timeoutMs < 0) {
        cv.wait(lock, ready);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

Clock& CurrentClock() {
    Clock* clock = Installed.load(std::memory_order_acquire);
    return clock ? *clock : TheSystemClock;
}

void SetCurrentClock(Clock* clock) {
    Installed.store(clock, std::memory_order_release);
}

void Sleep(uint32_t ms) {
    CurrentClock().Sleep(ms);
}

int64_t MonotonicMs() {
    return CurrentClock().MonotonicMs();
}

} // namespace rtl
