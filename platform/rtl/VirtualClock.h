#pragma once
// A clock for tests: time stands still until the test moves it. Threads that sleep or wait on it
// wake when virtual time reaches their deadline, so a two-hour session runs in milliseconds.

#include "platform/rtl/Clock.h"

#include <vector>

namespace rtl {

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(TDateTime start);

    TDateTime Now() override;
    int64_t MonotonicMs() override;
    void Sleep(uint32_t ms) override;
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t timeoutMs,
                 const std::function<bool()>& ready) override;
    // Ends at due, or when SetWallClock sets the clock.
    bool WaitForWallClock(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TDateTime due,
                          const std::function<bool()>& ready) override;

    // Sets the wall clock (Now) forward or back, as a user or a time service does; monotonic time
    // goes on unchanged. Wakes the waits for a wall-clock moment.
    void SetWallClock(TDateTime now);

    // Moves time forward and wakes every waiter whose deadline has come.
    void Advance(int64_t ms);

    // Number of threads blocked on this clock that nothing but the passing of time would wake.
    int BlockedThreads();

    // Waits (in real time, at most 60 s) until BlockedThreads() >= expected(); false on the limit.
    bool WaitUntilIdle(const std::function<int()>& expected);

    // Lets the simulated program run for ms of virtual time: whenever every expected thread is
    // blocked, afterStep runs and time jumps to the next deadline (at most to the end).
    // Returns false when the threads did not settle within the real-time limit.
    bool Run(int64_t ms, const std::function<int()>& expected, const std::function<void()>& afterStep = {});

private:
    struct Waiter {
        std::mutex* Mutex;
        std::condition_variable* Cv;
        int64_t Deadline;
        const std::function<bool()>* Ready;
        bool Wall = false; // a wait for a wall-clock moment: a set of the clock ends it
    };

    bool Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t timeoutMs,
              const std::function<bool()>& ready, bool wall);

    std::mutex FLock;
    int64_t FNowMs = 0;
    TDateTime FStart;
    std::vector<Waiter*> FWaiters;
};

} // namespace rtl
