#pragma once
// A wait for tests that have no main loop to run: until a condition holds (a process started or
// ended, a file written), never for a fixed time.

#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

// Looks at the condition every 2 ms until it holds or limitMs have passed; whether it held. The
// default limit is generous for a loaded machine and costs nothing when the condition comes early.
inline bool PollUntil(const std::function<bool()>& condition, int limitMs = 20000) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace testing_support
