/*
 * Runs FXIntAnim controllers whose own handlers free them, or free their owner, and checks that
 * the run then stops without hanging. The test thread starts a run and serves the main-thread
 * queue, through which the handlers are called, until the object is freed and no orphaned
 * animation thread is left. A watchdog thread aborts the program if that never happens.
 */
#include "design/core/Lumo.Animation.Component.h"

#include "platform/rtl/MainThread.h"
#include "platform/vcl/Classes.h"
#include "tests/support/ParamName.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <thread>

using namespace Lumo;

namespace {

// Ends the test program when a test hangs: a deadlock must fail, not stall the run.
class Watchdog {
public:
    Watchdog() {
        FThread = std::thread([this] {
            std::unique_lock lock(FLock);
            // The predicate covers a spurious wake-up and a stop that was set before this wait
            // began.
            if (!FDone.wait_for(lock, std::chrono::seconds(60), [this] { return FStop; })) {
                std::fprintf(stderr, "watchdog: the test hangs\n");
                std::abort();
            }
        });
    }
    ~Watchdog() {
        {
            // Setting the flag under the lock keeps the wake-up from falling between the waiter's
            // check and its sleep.
            std::lock_guard guard(FLock);
            FStop = true;
        }
        FDone.notify_all();
        // The thread uses the lock, the condition and the flag, so it must end before they are
        // destroyed.
        FThread.join();
    }

private:
    std::mutex FLock;
    std::condition_variable FDone;
    bool FStop = false;
    std::thread FThread;
};

// Serves hand-overs until done() holds and every thread left behind by a freed controller is gone.
void ServeUntil(const std::function<bool()>& done) {
    // The condition in done() is not enough: it turns true inside a handler, while the worker
    // thread may still be on its way out.
    while (!done() || TAnimationThread::OrphanCount() > 0) {
        rtl::ServeMainThreadQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

enum class FreedIn { Step, Finish, OwnerInFinish, StepOfLoopingRun };

class AnimationFreedInHandler : public testing::TestWithParam<FreedIn> {};

TEST_P(AnimationFreedInHandler, EndsCleanly) {
    Watchdog watchdog;
    const FreedIn where = GetParam();
    // Released from its smart pointer, because in one case a handler frees it.
    vcl::TComponent* owner = vcl::Make<vcl::TComponent>().release();
    auto* anim = vcl::Create<FXIntAnim>(owner);
    anim->SetSteps(5);
    anim->SetDuration(0.05f);
    anim->SetEndValue(100);
    anim->SetLoop(where == FreedIn::StepOfLoopingRun);
    bool freed = false;
    int steps = 0;
    anim->SetOnStep([&](vcl::TObject* sender, int step, int) {
        ++steps;
        // Steps count from 0, so step 2 is the third call. A looping run has 5 calls a round, so
        // the eighth falls in its second round.
        if ((where == FreedIn::Step && step == 2) || (where == FreedIn::StepOfLoopingRun && steps == 8)) {
            vcl::Free(static_cast<FXIntAnim*>(sender));
            freed = true;
        }
    });
    anim->SetOnFinish([&](vcl::TObject* sender) {
        // A looping run is freed in its step handler, and this handler then has nothing to free.
        if (where == FreedIn::Finish)
            vcl::Free(static_cast<FXIntAnim*>(sender));
        else if (where == FreedIn::OwnerInFinish)
            vcl::Free(owner);
        else
            return;
        freed = true;
    });
    anim->Start();
    ServeUntil([&] { return freed; });
    // OwnerInFinish has already freed the owner, and the controller with it.
    if (where != FreedIn::OwnerInFinish)
        vcl::Free(owner);
    // A call after the free would raise these counts: 3 and 8 end at the freeing call, 5 is a
    // whole run.
    EXPECT_EQ(steps, where == FreedIn::Step ? 3 : where == FreedIn::StepOfLoopingRun ? 8 : 5);
}

// Where the controller is freed, in the test names ("Handlers/AnimationFreedInHandler.EndsCleanly/Finish").
void PrintTo(FreedIn where, std::ostream* out) {
    // gtest finds PrintTo through the namespace of its argument type, so it has to stay beside
    // FreedIn.
    switch (where) {
    case FreedIn::Step:
        *out << "Step";
        break;
    case FreedIn::Finish:
        *out << "Finish";
        break;
    case FreedIn::OwnerInFinish:
        *out << "OwnerInFinish";
        break;
    case FreedIn::StepOfLoopingRun:
        *out << "StepOfLoopingRun";
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Handlers, AnimationFreedInHandler,
                         testing::Values(FreedIn::Step, FreedIn::Finish, FreedIn::OwnerInFinish,
                                         FreedIn::StepOfLoopingRun),
                         testing_support::ParamName());

TEST(AnimationFreedInHandler, TheNextRunOfAnotherControllerIsUnaffected) {
    // A controller freed in its handler leaves the others running to their end.
    Watchdog watchdog;
    auto other = vcl::Make<FXIntAnim>();
    other->SetSteps(20);
    other->SetDuration(0.2f);
    bool otherFinished = false;
    other->SetOnFinish([&](vcl::TObject*) { otherFinished = true; });
    // Released, since its finish handler frees it; the other controller stays with its smart
    // pointer.
    auto* anim = vcl::Make<FXIntAnim>().release();
    anim->SetSteps(3);
    // Three steps in 10 ms end long before the other run's 200 ms, so the free happens while that
    // one is still under way.
    anim->SetDuration(0.01f);
    bool freed = false;
    anim->SetOnFinish([&](vcl::TObject* sender) {
        vcl::Free(static_cast<FXIntAnim*>(sender));
        freed = true;
    });
    other->Start();
    anim->Start();
    ServeUntil([&] { return freed && otherFinished; });
}

} // namespace
