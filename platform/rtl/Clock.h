#pragma once
// The clock every part of the system reads time from: wall-clock now, a monotonic millisecond
// count, sleeping and timed waits. Tests install a VirtualClock so that hours pass in milliseconds.

#include "platform/rtl/DateTime.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace rtl {

class Clock {
public:
    virtual ~Clock() = default;

    virtual TDateTime Now() = 0;
    virtual int64_t MonotonicMs() = 0;
    virtual void Sleep(uint32_t ms) = 0;

    // Waits on cv (lock held by the caller) until ready() is true or timeoutMs of this clock's
    // time have passed; a negative timeout waits without limit. Returns ready().
    // Whoever makes ready() true notifies cv while holding the lock's mutex.
    virtual bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t timeoutMs,
                         const std::function<bool()>& ready) = 0;

    // Waits on cv as WaitFor does until the wall clock (Now) reads due or later, ready() is true,
    // or the wall clock is set, either way: the caller then works its moment out again. Returns
    // ready(). This default waits the time from Now() to due; the clocks below also wake on a set.
    virtual bool WaitForWallClock(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                                  TDateTime due, const std::function<bool()>& ready);
};

// The real clock: local time of the system, steady clock, real sleeps.
class SystemClock final : public Clock {
public:
    TDateTime Now() override;
    int64_t MonotonicMs() override;
    void Sleep(uint32_t ms) override;
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t timeoutMs,
                 const std::function<bool()>& ready) override;
    // An absolute wait on the real-time clock; a watch on the kernel's clock-set notice wakes it
    // when the clock is set, and a change of the UTC offset (daylight saving) ends it early.
    bool WaitForWallClock(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TDateTime due,
                          const std::function<bool()>& ready) override;
};

Clock& CurrentClock();
// Installs a clock for the whole process (nullptr restores the system clock). The caller keeps
// ownership and installs it before any thread reads the clock.
void SetCurrentClock(Clock* clock);

// Sleeps on the current clock.
void Sleep(uint32_t ms);
int64_t MonotonicMs();

} // namespace rtl
