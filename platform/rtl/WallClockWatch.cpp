#include "platform/rtl/WallClockWatch.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

namespace rtl {

namespace {

class TWallClockWatch {
public:
    TWallClockWatch() {
        std::thread([this] { Run(); }).detach();
    }

    void Add(TWallClockWaiter* waiter) {
        std::lock_guard guard(FLock);
        FWaiters.push_back(waiter);
    }
    void Remove(TWallClockWaiter* waiter) {
        std::lock_guard guard(FLock);
        std::erase(FWaiters, waiter);
    }

private:
    void Run() {
        const int timer = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC);
        if (timer < 0)
            return; // waits then end at their moment only
        for (;;) {
            // Armed far ahead: only the cancel on a clock set is of interest.
            itimerspec spec{};
            spec.it_value.tv_sec = std::time(nullptr) + 365L * 86400;
            if (timerfd_settime(timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) != 0)
                break;
            uint64_t expirations = 0;
            const ssize_t got = read(timer, &expirations, sizeof expirations);
            if (got < 0 && errno == ECANCELED)
                WakeAll();
            else if (got < 0 && errno != EINTR)
                break;
        }
        close(timer);
    }

    // Marks every registered waiter and notifies it once it is sure to see the mark: a waiter holds
    // its mutex from its last look at its conditions until it blocks, so a waiter whose mutex is
    // free is blocked (or awake). Lock order: the waiter's mutex, then this one's; hence try_lock.
    void WakeAll() {
        std::vector<TWallClockWaiter*> pending;
        {
            std::lock_guard guard(FLock);
            for (TWallClockWaiter* waiter : FWaiters)
                waiter->ClockSet.store(true, std::memory_order_release);
            pending = FWaiters;
        }
        while (!pending.empty()) {
            {
                std::lock_guard guard(FLock);
                std::erase_if(pending, [this](TWallClockWaiter* waiter) {
                    if (std::find(FWaiters.begin(), FWaiters.end(), waiter) == FWaiters.end())
                        return true; // gone
                    std::unique_lock caller(*waiter->Mutex, std::try_to_lock);
                    if (!caller.owns_lock())
                        return false;
                    caller.unlock();
                    waiter->Cv->notify_all();
                    return true;
                });
            }
            if (!pending.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::mutex FLock;
    std::vector<TWallClockWaiter*> FWaiters;
};

TWallClockWatch& Watch() {
    // Never destroyed: its thread blocks until the process ends.
    static TWallClockWatch* watch = new TWallClockWatch;
    return *watch;
}

} // namespace

void WatchWallClock(TWallClockWaiter* waiter) {
    Watch().Add(waiter);
}

void UnwatchWallClock(TWallClockWaiter* waiter) {
    Watch().Remove(waiter);
}

} // namespace rtl
