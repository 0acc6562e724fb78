#pragma once
// The main loop of a program: GLib's default main context on the main thread. It runs with or
// without a display; windows, timers and calls handed over from threads all arrive through it.

#include <cstdint>
#include <functional>
#include <vector>

namespace rtl {

class MainLoop {
public:
    // Runs until Quit is called (loops may nest: Quit ends the innermost one).
    static void Run();
    static void Quit();
    // Dispatches whatever is pending without blocking.
    static void ProcessMessages();
    // Runs the loop until done() is true or timeoutMs of real time have passed; returns done().
    static bool RunUntil(const std::function<bool()>& done, int64_t timeoutMs);
    static int Depth();
};

// Timers of the main loop. The GLib service is the default; tests install a ManualTimerService
// and move its time themselves.
class TimerService {
public:
    using Handle = uint64_t;
    virtual ~TimerService() = default;
    // Calls tick every intervalMs (main thread) until removed.
    virtual Handle Add(uint32_t intervalMs, std::function<void()> tick) = 0;
    virtual void Remove(Handle handle) = 0;
    // Moves the timer's next tick to intervalMs from now, and its interval to intervalMs; false
    // when the handle names no timer of this service.
    virtual bool Restart(Handle handle, uint32_t intervalMs) = 0;
};

TimerService& CurrentTimerService();
void SetCurrentTimerService(TimerService* service);

// A timer service whose time moves only when the test says so.
class ManualTimerService final : public TimerService {
public:
    Handle Add(uint32_t intervalMs, std::function<void()> tick) override;
    void Remove(Handle handle) override;
    bool Restart(Handle handle, uint32_t intervalMs) override;
    // Moves time forward by ms, firing every due timer in time order (equal times in creation order).
    void Advance(int64_t ms);
    int64_t NowMs() const { return FNowMs; }
    size_t Count() const;

private:
    struct Entry {
        Handle Id;
        uint32_t Interval;
        int64_t Due;
        std::function<void()> Tick;
    };
    std::vector<Entry> FEntries;
    Handle FNext = 1;
    int64_t FNowMs = 0;
};

} // namespace rtl
