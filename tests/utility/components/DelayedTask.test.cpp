/*
 * Drives a one-shot delay component with a hand-moved clock and compares the events it logged with
 * the expected list. The fixture puts the offscreen backend and the manual timer service in place,
 * then creates the application and a task that it owns. A test starts, resets, cancels or
 * reconfigures the task, advances the clock to just short of the deadline and then onto it, and
 * reads the log. The number of timers left in the service shows whether a delay is really armed,
 * which the waiting state alone does not tell.
 */
#include "utility/Tarn.System.DelayedTask.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/backend/Offscreen.h"
#include "tests/support/ParamName.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tarn;

namespace {

// A headless application on a manual timer service, and a delayed task whose events are logged.
class DelayedTaskTest : public testing::Test {
protected:
    void SetUp() override {
        vcl::backend::SetBackend(std::make_unique<vcl::backend::TOffscreenBackend>());
        rtl::SetCurrentTimerService(&Timers);
        App = vcl::Make<vcl::TApplication>();
        Task = vcl::Create<TDelayedTask>(App.get());
        Watch(Task);
    }
    // The application goes first, taking the task it owns with it, while the timer service is
    // still installed. The service is a fixture member, so its pointer must be cleared before the
    // fixture dies.
    void TearDown() override {
        App.reset();
        rtl::SetCurrentTimerService(nullptr);
        vcl::backend::SetBackend(nullptr);
    }
    // The handlers write to one shared log with no mark of the sender, so a test that watches a
    // second task must leave the fixture's own task idle.
    void Watch(TDelayedTask* task) {
        task->OnTask = [this](vcl::TObject*) { Log.push_back("task"); };
        task->OnStart = [this](vcl::TObject*) { Log.push_back("start"); };
        task->OnCancel = [this](vcl::TObject*) { Log.push_back("cancel"); };
        task->OnReset = [this](vcl::TObject*) { Log.push_back("reset"); };
    }
    using Events = std::vector<std::string>;

    rtl::ManualTimerService Timers;
    vcl::TOwned<vcl::TApplication> App;
    // Owned by App; a test may delete it early, after which the pointer must not be used.
    TDelayedTask* Task = nullptr;
    Events Log;
};

TEST_F(DelayedTaskTest, StartsIdleWithTheDeclaredDefaults) {
    EXPECT_FALSE(Task->Waiting());
    EXPECT_EQ(Task->Interval(), 1000u);
    EXPECT_EQ(Task->Flags(), TDelayedTaskFlags{CallStartOnReset});
    EXPECT_EQ(Timers.Count(), 0u);
    EXPECT_EQ(std::get<std::string>(vcl::GetPropValue(*Task, "Flags")), "[CallStartOnReset]");
    // A component still at its defaults has nothing to store in a form.
    for (const char* name : {"Flags", "Interval", "Waiting"})
        EXPECT_FALSE(vcl::IsStoredProp(*Task, *vcl::GetPropInfo(*Task, name))) << name;
}

TEST_F(DelayedTaskTest, RunFiresTheTaskOnceAfterTheDelay) {
    Task->Run();
    EXPECT_TRUE(Task->Waiting());
    EXPECT_EQ(Log, (Events{"start"}));
    Timers.Advance(999);
    EXPECT_EQ(Log, (Events{"start"}));
    Timers.Advance(1);
    EXPECT_EQ(Log, (Events{"start", "task"}));
    EXPECT_FALSE(Task->Waiting());
    // A repeating timer would fire five more times in this span.
    Timers.Advance(5000);
    EXPECT_EQ(Log, (Events{"start", "task"}));
    EXPECT_EQ(Timers.Count(), 0u);
}

TEST_F(DelayedTaskTest, RunWhileWaitingNeitherRestartsNorStartsAgain) {
    Task->Run();
    Timers.Advance(600);
    // The delay still ends at 600 + 400 = 1000. Had the second call restarted it, the task would
    // not be due until 1600.
    Task->Run();
    Timers.Advance(400);
    EXPECT_EQ(Log, (Events{"start", "task"}));
}

// The flags in force during the reset, and the events that Reset alone must log, in order.
struct ResetCase {
    TDelayedTaskFlags Flags;
    std::vector<std::string> EventsOfReset;
};

// Readable, stable test names and messages: the events a reset gives instead of the case's bytes.
void PrintTo(const ResetCase& c, std::ostream* os) {
    for (size_t i = 0; i < c.EventsOfReset.size(); ++i)
        *os << (i ? "," : "") << c.EventsOfReset[i];
}

class DelayedTaskResetTest : public DelayedTaskTest, public testing::WithParamInterface<ResetCase> {};

TEST_P(DelayedTaskResetTest, ResetWhileWaitingStartsTheFullDelayAgain) {
    Task->SetFlags(GetParam().Flags);
    Task->Run();
    Timers.Advance(600);
    // Drops the start event of Run, so that the next check sees only what Reset fires.
    Log.clear();
    Task->Reset();
    EXPECT_EQ(Log, GetParam().EventsOfReset);
    EXPECT_TRUE(Task->Waiting());
    Log.clear();
    // The reset came at 600, so the task is now due at 1600: nothing at 1599, the task one step
    // later.
    Timers.Advance(999);
    EXPECT_EQ(Log, Events{});
    Timers.Advance(1);
    EXPECT_EQ(Log, (Events{"task"}));
}

INSTANTIATE_TEST_SUITE_P(Flags, DelayedTaskResetTest,
                         testing::Values(ResetCase{{CallStartOnReset}, {"reset", "start"}},
                                         ResetCase{{}, {"reset"}}),
                         testing_support::ParamName());

TEST_F(DelayedTaskTest, ResetWhileIdleRunsWithoutOnReset) {
    // With nothing to reset this acts as Run, so only the start event appears, although the
    // default flags are set.
    Task->Reset();
    EXPECT_EQ(Log, (Events{"start"}));
    Timers.Advance(1000);
    EXPECT_EQ(Log, (Events{"start", "task"}));
}

TEST_F(DelayedTaskTest, CancelStopsARunningDelayOnly) {
    Task->Cancel();
    EXPECT_EQ(Log, Events{});
    Task->Run();
    Timers.Advance(500);
    Task->Cancel();
    EXPECT_FALSE(Task->Waiting());
    Timers.Advance(5000);
    EXPECT_EQ(Log, (Events{"start", "cancel"}));
    EXPECT_EQ(Timers.Count(), 0u);
}

TEST_F(DelayedTaskTest, IntervalZeroWaitsWithoutFiring) {
    Task->SetInterval(0);
    Task->Run();
    EXPECT_TRUE(Task->Waiting());
    // Waiting is a state of its own here: it holds although no timer exists.
    EXPECT_EQ(Timers.Count(), 0u);
    Timers.Advance(100000);
    EXPECT_EQ(Log, (Events{"start"}));
    EXPECT_TRUE(Task->Waiting());
    // An interval given later starts the delay.
    Task->SetInterval(200);
    // The delay counts from the change of interval, not from Run, and OnStart is not fired a
    // second time.
    Timers.Advance(200);
    EXPECT_EQ(Log, (Events{"start", "task"}));
}

TEST_F(DelayedTaskTest, ChangingTheIntervalWhileWaitingRestartsWithTheNewValue) {
    Task->Run();
    Timers.Advance(900);
    // The new delay counts from the change: 900 of the old 1000 are dropped and the task is due at
    // 900 + 300 = 1200.
    Task->SetInterval(300);
    Timers.Advance(299);
    EXPECT_EQ(Log, (Events{"start"}));
    Timers.Advance(1);
    EXPECT_EQ(Log, (Events{"start", "task"}));

    // The same value again keeps the running delay.
    Log.clear();
    Task->Run();
    Timers.Advance(200);
    // Set at 200 of 300, so 100 more completes the delay; a restart would have moved the end to
    // 500.
    Task->SetInterval(300);
    Timers.Advance(100);
    EXPECT_EQ(Log, (Events{"start", "task"}));
}

TEST_F(DelayedTaskTest, WaitingSetWhileAFormIsReadArmsTheTimer) {
    auto* form = vcl::Create<vcl::TForm>(App.get());
    TDelayedTask* task = nullptr;
    vcl::ReadComponent(form, [&] {
        task = vcl::Create<TDelayedTask>(form);
        Watch(task);
        vcl::SetPropValue(*task, "Interval", int64_t{1500});
        vcl::SetPropValue(*task, "Waiting", std::string("True"));
        EXPECT_TRUE(task->Waiting());
    });
    Timers.Advance(1499);
    EXPECT_EQ(Log, Events{});
    Timers.Advance(1);
    EXPECT_EQ(Log, (Events{"task"})); // a stored Waiting does not fire OnStart
}

TEST_F(DelayedTaskTest, AnExceptionFromTheTaskReachesTheApplicationHandler) {
    std::vector<std::string> errors;
    App->OnException = [&](vcl::TObject*, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            errors.push_back(e.what());
        }
    };
    // Replaces the logging handler, so only the errors list shows that the task ran.
    Task->OnTask = [](vcl::TObject*) { throw rtl::Exception("The update check failed."); };
    Task->Run();
    Timers.Advance(1000);
    EXPECT_EQ(errors, (std::vector<std::string>{"The update check failed."}));
    EXPECT_FALSE(Task->Waiting());
    // The task can be started again afterwards.
    Task->Run();
    Timers.Advance(1000);
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(DelayedTaskTest, TheTaskMayFreeItsOwner) {
    auto* form = vcl::Create<vcl::TForm>(App.get());
    auto* task = vcl::Create<TDelayedTask>(form);
    bool ran = false;
    task->OnTask = [&](vcl::TObject*) {
        ran = true;
        // This destroys the task while its own handler is still running, so the component must not
        // touch its members once the handler returns.
        delete form;
    };
    task->Run();
    Timers.Advance(1000);
    EXPECT_TRUE(ran);
    EXPECT_EQ(Timers.Count(), 0u);
}

TEST_F(DelayedTaskTest, FreeingAWaitingTaskStopsItsTimer) {
    Task->Run();
    EXPECT_EQ(Timers.Count(), 1u);
    delete Task;
    EXPECT_EQ(Timers.Count(), 0u);
    Timers.Advance(2000);
    // Freeing a waiting task is silent: no cancel event is logged.
    EXPECT_EQ(Log, (Events{"start"}));
}

} // namespace
