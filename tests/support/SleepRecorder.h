#pragma once
// A clock that records the sleeps asked of it instead of sleeping, and the value a test's halt
// handler throws so that a routine that ends the process can be tested.

#include "platform/rtl/Clock.h"

#include <cstdint>
#include <vector>

struct THalted {
    int Code;
};

class TSleepRecorder final : public rtl::Clock {
public:
    rtl::TDateTime Now() override { return FReal.Now(); }
    int64_t MonotonicMs() override { return FReal.MonotonicMs(); }
    void Sleep(uint32_t ms) override { Sleeps.push_back(ms); }
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t timeoutMs,
                 const std::function<bool()>& ready) override {
        return FReal.WaitFor(lock, cv, timeoutMs, ready);
    }
    std::vector<uint32_t> Sleeps;

private:
    rtl::SystemClock FReal;
};
