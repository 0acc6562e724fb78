#include "platform/rtl/Clock.h"

#include "platform/rtl/WallClockWatch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <thread>

namespace rtl {

namespace {

SystemClock TheSystemClock;
std::atomic<Clock*> Installed{nullptr};

// The local time's offset from UTC at a moment, in seconds.
long UtcOffsetAt(time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return local.tm_gmtoff;
}

// The local time's offset from UTC at a moment of the present, looked up once a minute (a time zone
// changes its offset on whole minutes) rather than at every reading of the clock; per thread, as
// workers read the clock too.
long PresentUtcOffset(time_t moment) {
    thread_local time_t knownMinute = std::numeric_limits<time_t>::min();
    thread_local long knownOffset = 0;
    const time_t minute = moment / 60 - (moment % 60 < 0 ? 1 : 0);
    if (minute != knownMinute) {
        knownOffset = UtcOffsetAt(moment);
        knownMinute = minute;
    }
    return knownOffset;
}

} // namespace

bool Clock::WaitForWallClock(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TDateTime due,
                             const std::function<bool()>& ready) {
    const double ms = std::ceil((due - Now()) * MSecsPerDay);
    return WaitFor(lock, cv, ms > 0 ? static_cast<int64_t>(std::min(ms, 1e15)) : 0, ready);
}

TDateTime SystemClock::Now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const double unixSeconds = std::chrono::duration<double>(since).count();
    return UnixToDateTime(unixSeconds, PresentUtcOffset(static_cast<time_t>(std::floor(unixSeconds))));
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

bool SystemClock::WaitForWallClock(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                                   TDateTime due, const std::function<bool()>& ready) {
    TWallClockWaiter self;
    self.Mutex = lock.mutex();
    self.Cv = &cv;
    WatchWallClock(&self);
    struct TUnwatch {
        TWallClockWaiter* Self;
        ~TUnwatch() { UnwatchWallClock(Self); }
    } unwatch{&self};

    // The moment the local clock reads due at today's offset from UTC. When the offset changes
    // before it, the wait ends at the change: the caller's local time of day has jumped.
    const auto now = std::chrono::system_clock::now();
    const double nowUnix = std::chrono::duration<double>(now.time_since_epoch()).count();
    const time_t nowSecond = static_cast<time_t>(std::floor(nowUnix));
    const long offset = UtcOffsetAt(nowSecond);
    const double localNow = UnixToLocalDateTime(nowUnix);
    double dueUnix = nowUnix + std::clamp((due - localNow) * 86400.0, 0.0, 400.0 * 86400);
    if (UtcOffsetAt(static_cast<time_t>(dueUnix)) != offset) {
        time_t same = nowSecond, changed = static_cast<time_t>(dueUnix);
        while (changed - same > 1) {
            const time_t middle = same + (changed - same) / 2;
            (UtcOffsetAt(middle) == offset ? same : changed) = middle;
        }
        dueUnix = static_cast<double>(changed);
    }
    // Against the real-time clock: the kernel ends the wait at once when the clock is set past it.
    const auto deadline =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(dueUnix)));
    cv.wait_until(lock, deadline, [&] { return ready() || self.ClockSet.load(std::memory_order_acquire); });
    return ready();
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
