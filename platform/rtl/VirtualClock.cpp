/*
 * Simulates time as a millisecond counter that moves only through Advance, with the wall clock
 * derived as FStart plus that counter. Each wait registers a Waiter in FWaiters for its whole
 * duration and loops until its condition holds or its deadline is reached. Run alternates between
 * letting the threads settle and jumping to the nearest deadline. FLock guards the counter, the
 * start and the waiter list; waiting threads take it while holding their own mutex.
 */
#include "platform/rtl/VirtualClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace rtl {

namespace {

constexpr int64_t Never = std::numeric_limits<int64_t>::max();

} // namespace

VirtualClock::VirtualClock(TDateTime start) : FStart(start) {}

TDateTime VirtualClock::Now() {
    std::lock_guard guard(FLock);
    return IncMilliSecond(FStart, FNowMs);
}

int64_t VirtualClock::MonotonicMs() {
    std::lock_guard guard(FLock);
    return FNowMs;
}

void VirtualClock::Sleep(uint32_t ms) {
    std::mutex mutex;
    std::condition_variable cv;
    std::unique_lock lock(mutex);
    // The condition is never true, so only virtual time ends the sleep.
    WaitFor(lock, cv, ms, [] { return false; });
}

bool VirtualClock::WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t timeoutMs,
                           const std::function<bool()>& ready) {
    return Wait(lock, cv, timeoutMs, ready, false);
}

bool VirtualClock::WaitForWallClock(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                                    TDateTime due, const std::function<bool()>& ready) {
    // The difference is in days. Rounding up keeps the wait from ending before due, and the cap at
    // 1e15 keeps the cast and the later addition within int64_t.
    const double ms = std::ceil((due - Now()) * MSecsPerDay);
    return Wait(lock, cv, ms > 0 ? static_cast<int64_t>(std::min(ms, 1e15)) : 0, ready, true);
}

void VirtualClock::SetWallClock(TDateTime now) {
    std::lock_guard guard(FLock);
    // Moves the start so that Now reads the new time while FNowMs stays. With 5000 ms elapsed,
    // setting 12:00:00 puts FStart at 11:59:55.
    FStart = IncMilliSecond(now, -FNowMs);
    for (Waiter* waiter : FWaiters)
        if (waiter->Wall) {
            // An expired deadline makes Wait return false on its next round, even if the
            // notification is missed.
            waiter->Deadline = std::min(waiter->Deadline, FNowMs);
            waiter->Cv->notify_all();
        }
}

bool VirtualClock::Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t timeoutMs,
                        const std::function<bool()>& ready, bool wall) {
    // Lives on this thread's stack, so it must leave FWaiters before the function returns. A
    // negative timeout keeps the deadline at Never.
    Waiter self{lock.mutex(), &cv, Never, &ready, wall};
    {
        std::lock_guard guard(FLock);
        if (timeoutMs >= 0)
            self.Deadline = FNowMs + timeoutMs;
        // Registered for the whole wait, so that Run always sees this deadline, also while the
        // waiter is between two rounds of its loop.
        FWaiters.push_back(&self);
    }
    // The destructor unregisters on every way out, including an exception from ready.
    struct Unregister {
        VirtualClock& Clock;
        Waiter* Self;
        ~Unregister() {
            std::lock_guard guard(Clock.FLock);
            Clock.FWaiters.erase(std::find(Clock.FWaiters.begin(), Clock.FWaiters.end(), Self));
        }
    } unregister{*this, &self};
    for (;;) {
        // Tested before the deadline, so a condition that holds wins over an expired timeout, and
        // a zero timeout still gets one look.
        if (ready())
            return true;
        {
            std::lock_guard guard(FLock);
            if (FNowMs >= self.Deadline)
                return false;
        }
        // Advance notifies without the caller's mutex; the short real timeout recovers the rare
        // notification that arrives between the checks above and waiting.
        cv.wait_for(lock, std::chrono::milliseconds(1));
    }
}

void VirtualClock::Advance(int64_t ms) {
    std::lock_guard guard(FLock);
    FNowMs += ms;
    for (Waiter* waiter : FWaiters)
        if (waiter->Deadline <= FNowMs)
            waiter->Cv->notify_all();
}

// Takes FLock first and the waiters' mutexes second, the reverse of Wait, so it may only try the
// second lock; blocking there could deadlock.
int VirtualClock::BlockedThreads() {
    std::lock_guard guard(FLock);
    int blocked = 0;
    for (Waiter* waiter : FWaiters) {
        // Its time has come, so it is about to run even if it has not woken yet.
        if (waiter->Deadline <= FNowMs)
            continue;
        // A waiter that holds its mutex is awake; one whose condition is already true is about to be.
        std::unique_lock caller(*waiter->Mutex, std::try_to_lock);
        if (caller.owns_lock() && !(*waiter->Ready)())
            ++blocked;
    }
    return blocked;
}

bool VirtualClock::WaitUntilIdle(const std::function<int()>& expected) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Asks expected again each round, since the number of threads may change while they settle.
    for (int round = 0; BlockedThreads() < expected(); ++round) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        // Threads usually settle within microseconds: yield first, then back off.
        if (round < 200)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    return true;
}

// With deadlines at 300 and 1000 and ms = 500 from time 0, time jumps to 300, the threads settle,
// then it jumps to 500 and they settle again before the return. afterStep therefore also runs at
// the end time, and once when ms is 0.
bool VirtualClock::Run(int64_t ms, const std::function<int()>& expected,
                       const std::function<void()>& afterStep) {
    const int64_t end = MonotonicMs() + ms;
    for (;;) {
        if (!WaitUntilIdle(expected))
            return false;
        if (afterStep)
            afterStep();
        int64_t next = end;
        {
            std::lock_guard guard(FLock);
            if (FNowMs >= end)
                return true;
            // Skips deadlines already reached, so that each jump goes forward.
            for (Waiter* waiter : FWaiters)
                if (waiter->Deadline > FNowMs)
                    next = std::min(next, waiter->Deadline);
        }
        Advance(next - MonotonicMs());
    }
}

} // namespace rtl
