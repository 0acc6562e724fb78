#pragma once
// Wakes threads that wait for a moment of the wall clock when the clock is set (by the user, the
// time service or a resume from suspend): their moment is then somewhere else. One thread blocks
// on the kernel's clock-set notice (a timer file cancelled on set) and costs nothing until then.

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace rtl {

struct TWallClockWaiter {
    std::mutex* Mutex = nullptr; // held by the waiter except while it blocks on Cv
    std::condition_variable* Cv = nullptr;
    std::atomic<bool> ClockSet{false};
};

// Registers a waiter (its mutex held) for the wall clock's next set, starting the watch on first
// use; the waiter then waits on its Cv until ClockSet among its other conditions.
void WatchWallClock(TWallClockWaiter* waiter);
// Unregisters it (its mutex held); after this the watch no longer touches it.
void UnwatchWallClock(TWallClockWaiter* waiter);

} // namespace rtl
