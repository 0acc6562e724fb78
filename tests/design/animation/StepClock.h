#pragma once
// A clock for animation tests: every timed wait returns at once, moves time forward by its length
// and is recorded, so that pauses and delays can be compared with the plan. Waits without limit
// (a paused run) block for real until their condition holds.

#include "platform/rtl/Clock.h"

#include <atomic>
#include <vector>

class TStepClock final : public rtl::Clock {
public:
    TStepClock() { rtl::SetCurrentClock(this); }
    ~TStepClock() override { rtl::SetCurrentClock(nullptr); }

    rtl::TDateTime Now() override { return rtl::IncMilliSecond(45000, FNow); }
    int64_t MonotonicMs() override { return FNow; }
    void Sleep(uint32_t ms) override { Record(ms); }
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t timeoutMs,
                 const std::function<bool()>& ready) override {
        if (ready())
            return true;
        if (timeoutMs < 0) {
            cv.wait(lock, ready);
            return true;
        }
        Record(timeoutMs);
        return ready();
    }

    // Time that passes without a wait (a slow step handler).
    void Advance(int64_t ms) { FNow += ms; }
    std::vector<int64_t> Waits() {
        std::lock_guard guard(FLock);
        return FWaits;
    }

private:
    void Record(int64_t ms) {
        std::lock_guard guard(FLock);
        FWaits.push_back(ms);
        FNow += ms;
    }

    std::atomic<int64_t> FNow{0};
    std::mutex FLock;
    std::vector<int64_t> FWaits;
};

// n waits of ms each.
inline std::vector<int64_t> Repeat(size_t n, int64_t ms) {
    return std::vector<int64_t>(n, ms);
}

inline std::vector<int64_t> Concat64(std::initializer_list<std::vector<int64_t>> parts) {
    std::vector<int64_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
