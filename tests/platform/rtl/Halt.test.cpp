#include "platform/rtl/MainThread.h"
#include "platform/rtl/Params.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

// Ends the process with Halt while another thread waits for the main thread: the waiting thread
// must not keep the process alive, and what the standard streams still hold is written.
[[noreturn]] void HaltWhileAThreadWaits(int code) {
    std::atomic<bool> waiting{false};
    std::thread waiter([&] {
        waiting = true;
        rtl::SynchronizeCall(nullptr, [] {}); // never served: the main thread halts
    });
    waiter.detach();
    while (!waiting)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the waiter is inside its wait
    std::fputs("buffered line\n", stderr);
    rtl::Halt(code);
}

TEST(HaltTest, EndsWithItsCodeWhileAnotherThreadWaitsForTheMainThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int code : {0, 4})
        EXPECT_EXIT(HaltWhileAThreadWaits(code), testing::ExitedWithCode(code), "buffered line");
}

} // namespace
