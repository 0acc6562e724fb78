/*
 * Tests the property animation from path lookup up to the life of its thread. A run computes
 * values on its own thread and hands each step over to the main thread, where the property is
 * written and the events fire, so a test must serve the main thread's queue while it waits. The
 * first group of tests uses a step clock that records the requested waits, which makes values,
 * events and pacing exactly comparable. The last group uses real threads and real time, and checks
 * pausing, stopping and freeing in the middle of a run.
 */
#include "design/core/Lumo.Animation.Component.h"
#include "design/core/Lumo.Animation.Utils.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/Controls.h"
#include "tests/design/animation/StepClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace Lumo;

namespace {

// A control whose left margin an animation moves, and a record of what the run reported.
struct ControllerRun {
    // Declared first, so the clock exists before the animation and is destroyed after it; Control
    // likewise outlives Anim unless a test frees it earlier.
    TStepClock Clock;
    vcl::TOwned<vcl::TControl> Control = vcl::Make<vcl::TControl>();
    vcl::TOwned<FXIntAnim> Anim = vcl::Make<FXIntAnim>();
    std::vector<std::string> Events;
    std::vector<int> Margins; // the margin seen at each step event

    ControllerRun() {
        // A test that sets one of these handlers again replaces the recording one, and must then
        // add to Events itself if it compares them.
        Anim->SetOnStart([this](vcl::TObject*) { Events.push_back("start"); });
        Anim->SetOnStep([this](vcl::TObject*, int step, int total) {
            Events.push_back("step " + std::to_string(step) + "/" + std::to_string(total));
            // The margin is read inside the event, so the list shows what had been written by
            // then; -1 stands for a control already freed.
            Margins.push_back(Control ? Control->Margins()->Left() : -1);
        });
        Anim->SetOnLoop([this](vcl::TObject*) { Events.push_back("loop"); });
        Anim->SetOnFinish([this](vcl::TObject*) { Events.push_back("finish"); });
        Anim->SetComponent(Control.get());
        Anim->SetPropertyName("Margins.Left");
    }

    // Serves the run's hand-overs on this (the main) thread until it has stopped.
    void WaitStopped() {
        rtl::MainThreadWaitUntil([this] { return Anim->Status() == FXTaskStatus::Stopped; });
    }
};

// Steps count from 0 and the total stays the same: for 3 this gives "step 0/3", "step 1/3" and
// "step 2/3".
std::vector<std::string> StepEvents(int total) {
    std::vector<std::string> events;
    for (int i = 0; i < total; ++i)
        events.push_back("step " + std::to_string(i) + "/" + std::to_string(total));
    return events;
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(AnimationUtils, PropertyPaths) {
    auto control = vcl::Make<vcl::TControl>();
    std::string path = "Margins.Left";
    // The path is changed by the call: the object that holds the property is returned and only the
    // last name is left in the path. A path of one name stays as it is and gives the root object.
    EXPECT_EQ(ResolvePropertyPath(control.get(), path), control->Margins());
    EXPECT_EQ(path, "Left");
    path = "Left";
    EXPECT_EQ(ResolvePropertyPath(control.get(), path), control.get());

    SetPropertyPathValue(control.get(), "Margins.Left", int64_t(42));
    EXPECT_EQ(control->Margins()->Left(), 42);
    EXPECT_EQ(std::get<int64_t>(GetPropertyPathValue(control.get(), "Margins.Left")), 42);
    EXPECT_EQ(GetPropertyPathKind(control.get(), "Margins.Left"), vcl::tkInteger);
    EXPECT_EQ(GetPropertyPathKind(control.get(), "Margins"), vcl::tkClass);
    // Enumerations come back as ordinals.
    EXPECT_EQ(std::get<int64_t>(GetPropertyPathValue(control.get(), "Visible")), 1);

    // A path fails at whichever part is missing. "Left.Value" fails because Left is an integer and
    // has no properties to go on to, and the empty path names nothing.
    for (const char* missing : {"Nope", "Nope.Left", "Margins.Nope", "Left.Value", ""})
        EXPECT_THROW(GetPropertyPathKind(control.get(), missing), rtl::EPropertyError) << missing;
    EXPECT_THROW(SetPropertyPathValue(control.get(), "Margins.Nope", int64_t(1)), rtl::EPropertyError);
    EXPECT_THROW(GetPropertyPathKind(nullptr, "Left"), rtl::EPropertyError);
}

TEST(AnimationController, PublishedPropertiesWithTheirDefaults) {
    auto anim = vcl::Make<FXIntAnim>();
    for (const char* name :
         {"Delay", "DelayMaxSegment", "Duration", "Kind", "Inverse", "Steps", "LatencyAdjustments",
          "LatencyCanSkipSteps", "StartFromCurrent", "Loop", "LoopInverse", "LoopDelay", "PropertyName",
          "Component", "Percent", "StartValue", "EndValue", "CurrentValue"})
        EXPECT_TRUE(vcl::IsPublishedProp(*anim, name)) << name;
    // A property that still has its default value is not stored.
    for (const char* name : {"DelayMaxSegment", "Inverse", "Steps", "LatencyCanSkipSteps", "Loop", "Kind"})
        EXPECT_FALSE(vcl::IsStoredProp(*anim, *vcl::GetPropInfo(*anim, name))) << name;
    EXPECT_FLOAT_EQ(anim->Duration(), 2.0f);
    EXPECT_FLOAT_EQ(anim->Percent(), 1.0f);

    vcl::SetPropValue(*anim, "Kind", std::string("Spring"));
    vcl::SetPropValue(*anim, "Steps", int64_t(-1)); // negative step counts are ignored
    vcl::SetPropValue(*anim, "Duration", -1.0);     // and so are negative durations
    EXPECT_EQ(anim->Kind(), FXAnimationKind::Spring);
    EXPECT_EQ(anim->Steps(), 0);
    EXPECT_FLOAT_EQ(anim->Duration(), 2.0f);
    // CurrentValue is published for reading only, so writing it by name throws.
    EXPECT_THROW(vcl::SetPropValue(*anim, "CurrentValue", int64_t(1)), rtl::EPropertyError);
}

TEST(AnimationController, AnimatesAPropertyByPathWithEventsInOrder) {
    ControllerRun run;
    run.Anim->SetSteps(10);
    run.Anim->SetDuration(0.1f);
    run.Anim->SetEndValue(150);
    run.Anim->Start();
    EXPECT_EQ(run.Anim->Status(), FXTaskStatus::Running);
    run.WaitStopped();
    // Ten steps make nine intervals, so step i shows 150 * i / 9 without its fraction: step 1 is
    // 16.67 and gives 16, step 4 is 66.67 and gives 66. The first entry is 0 and not the control's
    // default margin of 3, so the value is written before the step event.
    EXPECT_EQ(run.Margins, (std::vector<int>{0, 16, 33, 50, 66, 83, 100, 116, 133, 150}));
    EXPECT_EQ(run.Events, Concat({{"start"}, StepEvents(10), {"finish"}}));
    // 0.1 s over 10 steps is 10 ms, waited between steps only, hence nine waits.
    EXPECT_EQ(run.Clock.Waits(), Repeat(9, 10));
    EXPECT_EQ(run.Anim->CurrentValue(), 150);

    // StartInverse flips Inverse when stopped: back from the end value to the start value.
    run.Margins.clear();
    run.Anim->StartInverse();
    run.WaitStopped();
    EXPECT_TRUE(run.Anim->Inverse());
    // Not the first list backwards: the fraction is dropped from the distance covered, which is
    // then taken from 150. Step 1 gives 150 - 16 = 134, where the forward run passed 133.
    EXPECT_EQ(run.Margins, (std::vector<int>{150, 134, 117, 100, 84, 67, 50, 34, 17, 0}));
}

TEST(AnimationController, DelayAndPacing) {
    struct Case {
        int Steps;
        float Duration, Delay;
        std::vector<int64_t> Waits;
    };
    // A run of n steps waits n - 1 times: 0.1 s over 4 steps is three waits of 25 ms. The delay
    // comes first, in equal slices: 0.3 s as 3 of 100 ms, 0.25 s as 25 of 10 ms, 0.123 s as 123 of
    // 1 ms. The last two cases end in a single wait, so even 0 or 1 step runs as two: 0.5 s then
    // gives 250 ms, and a duration of 0 still waits 1 ms.
    const std::vector<Case> cases = {
        {4, 0.1f, 0, Repeat(3, 25)},
        {4, 0.1f, 0.3f, Concat64({Repeat(3, 100), Repeat(3, 25)})},
        {0, 0, 0.25f, Concat64({Repeat(25, 10), {1}})},
        {1, 0.5f, 0.123f, Concat64({Repeat(123, 1), {250}})},
    };
    for (const Case& c : cases) {
        ControllerRun run;
        run.Anim->SetSteps(c.Steps);
        run.Anim->SetDuration(c.Duration);
        run.Anim->SetDelay(c.Delay);
        run.Anim->SetEndValue(10);
        run.Anim->Start();
        run.WaitStopped();
        EXPECT_EQ(run.Clock.Waits(), c.Waits) << c.Steps << " steps, delay " << c.Delay;
        // However few steps are asked for, the last one lands on the end value.
        EXPECT_EQ(run.Margins.back(), 10);
    }
}

TEST(AnimationController, LoopsInverseWithDelayUntilStopped) {
    ControllerRun run;
    run.Anim->SetSteps(3);
    run.Anim->SetDuration(0.375f); // 125 ms apart
    run.Anim->SetDelay(0.02f);
    run.Anim->SetEndValue(30);
    run.Anim->SetLoop(true);
    run.Anim->SetLoopInverse(true);
    run.Anim->SetLoopDelay(true);
    int loops = 0;
    // Stop is called here on the main thread, from inside an event of the run itself, and must
    // neither block nor let a finish event follow.
    run.Anim->SetOnLoop([&](vcl::TObject*) {
        run.Events.push_back("loop");
        if (++loops == 2)
            run.Anim->Stop();
    });
    run.Anim->Start();
    run.WaitStopped();
    // Status is Stopped as soon as Stop has been called, while the thread may still be in its last
    // delay; only after this are the recorded waits complete.
    run.Anim.reset(); // waits for the thread
    EXPECT_EQ(run.Margins, (std::vector<int>{0, 15, 30, 30, 15, 0}));
    EXPECT_EQ(run.Events, Concat({{"start"}, StepEvents(3), {"loop"}, StepEvents(3), {"loop"}}));
    // Delay, pauses, delay before the repetition, pauses, delay before the next.
    const auto delay = Repeat(2, 10), pauses = Repeat(2, 125);
    EXPECT_EQ(run.Clock.Waits(), Concat64({delay, pauses, delay, pauses, delay}));
}

TEST(AnimationController, StartFromCurrentReadsTheProperty) {
    ControllerRun run;
    run.Control->Margins()->SetLeft(40);
    run.Anim->SetStartFromCurrent(true);
    run.Anim->SetSteps(5);
    run.Anim->SetEndValue(0);
    run.Anim->Start();
    run.WaitStopped();
    // The start value 0 is replaced by the margin of 40, so five steps down to 0 are 10 apart.
    EXPECT_EQ(run.Margins, (std::vector<int>{40, 30, 20, 10, 0}));
    EXPECT_EQ(run.Anim->StartValue(), 40);

    // A 64-bit integer property by name.
    run.Anim->SetPropertyName("Tag");
    // StartFromCurrent is still on, so this run goes from 7 to 9.
    run.Control->SetTag(7);
    run.Anim->SetEndValue(9);
    run.Anim->Start();
    run.WaitStopped();
    EXPECT_EQ(run.Control->Tag(), 9);
}

TEST(AnimationController, RefusedStartsDoNothing) {
    struct Case {
        const char* Name;
        bool WithComponent, FromCurrent;
        const char* Property;
    };
    const Case cases[] = {
        {"no component but StartFromCurrent", false, true, "Margins.Left"},
        {"no property", true, false, ""},
        {"unknown property", true, false, "Nope"},
        {"unknown sub-object", true, false, "Nope.Left"},
        {"unknown property of the sub-object", true, false, "Margins.Nope"},
        {"string property", true, false, "Name"},
        {"object property", true, false, "Margins"},
        {"Boolean property", true, false, "Visible"},
    };
    for (const Case& c : cases) {
        ControllerRun run;
        if (!c.WithComponent)
            run.Anim->SetComponent(nullptr);
        run.Anim->SetStartFromCurrent(c.FromCurrent);
        run.Anim->SetPropertyName(c.Property);
        run.Anim->SetEndValue(10);
        run.Anim->Start();
        // Checked without waiting: a refused Start returns with the status unchanged, and no start
        // event is reported either.
        EXPECT_EQ(run.Anim->Status(), FXTaskStatus::Stopped) << c.Name;
        // Freeing the animation first means that no late event can arrive after the check.
        run.Anim.reset();
        EXPECT_TRUE(run.Events.empty()) << c.Name;
    }

    // Without a component and without StartFromCurrent the run only reports values.
    ControllerRun plain;
    plain.Anim->SetComponent(nullptr);
    plain.Anim->SetSteps(3);
    plain.Anim->SetEndValue(10);
    plain.Anim->Start();
    plain.WaitStopped();
    EXPECT_EQ(plain.Anim->CurrentValue(), 10);
    // 3 is the margin a new control has; the property name is still set, but without a component
    // nothing is written.
    EXPECT_EQ(plain.Control->Margins()->Left(), 3);
}

TEST(AnimationController, StartAndStartInverseWhileRunningAreIgnored) {
    ControllerRun run;
    run.Anim->SetSteps(3);
    run.Anim->SetEndValue(30);
    // Both calls come while the run is under way. Had one been accepted, Inverse would be true or
    // a second start event would be in the list.
    run.Anim->SetOnStart([&](vcl::TObject*) {
        run.Events.push_back("start");
        run.Anim->Start();
        run.Anim->StartInverse();
    });
    run.Anim->Start();
    run.WaitStopped();
    EXPECT_FALSE(run.Anim->Inverse());
    EXPECT_EQ(run.Events, Concat({{"start"}, StepEvents(3), {"finish"}}));
}

TEST(AnimationController, NoWriteReachesAFreedComponent) {
    ControllerRun run;
    run.Anim->SetSteps(6);
    run.Anim->SetEndValue(60);
    // The control is freed on the main thread at the third of six steps, so three more values are
    // computed with no control left to take them.
    run.Anim->SetOnStep([&](vcl::TObject*, int step, int) {
        run.Events.push_back("step");
        if (step == 2)
            run.Control.reset();
    });
    run.Anim->Start();
    run.WaitStopped();
    // The animation drops its reference when the control is freed, and this is what keeps later
    // steps from writing to it.
    EXPECT_EQ(run.Anim->Component(), nullptr);
    EXPECT_EQ(run.Anim->CurrentValue(), 60); // the run went on without writing
    EXPECT_EQ(run.Events.back(), "finish");
}

TEST(AnimationController, OnFinishMayStartTheNextRun) {
    ControllerRun run;
    run.Anim->SetSteps(2);
    run.Anim->SetEndValue(10);
    int finished = 0;
    run.Anim->SetOnFinish([&](vcl::TObject*) {
        // Since a start during a run is ignored, the run must already count as stopped when
        // OnFinish is called. Each StartInverse flips the direction, so the three runs go 0 to 10,
        // 10 to 0 and 0 to 10.
        if (++finished < 3)
            run.Anim->StartInverse();
    });
    run.Anim->Start();
    // Waits for the count and not for Stopped, which is also the status between two of these runs.
    rtl::MainThreadWaitUntil([&] { return finished == 3; });
    EXPECT_EQ(run.Margins, (std::vector<int>{0, 10, 10, 0, 0, 10}));
}

TEST(AnimationController, HandlerExceptionsGoToTheHandlerAndTheRunGoesOn) {
    std::vector<std::string> errors;
    // The handler is global and refers to the local list, so it is removed again before the test
    // ends.
    rtl::SetUnhandledExceptionHandler([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            errors.push_back(e.what());
        }
    });
    ControllerRun run;
    run.Anim->SetSteps(3);
    run.Anim->SetEndValue(3);
    run.Anim->SetOnStep([&](vcl::TObject*, int, int) { throw rtl::Exception("step failed"); });
    run.Anim->Start();
    run.WaitStopped();
    rtl::SetUnhandledExceptionHandler(nullptr);
    // One error for each of the three steps: an exception in a handler ends neither the run nor
    // the events after it.
    EXPECT_EQ(errors, (std::vector<std::string>(3, "step failed")));
    EXPECT_EQ(run.Control->Margins()->Left(), 3);
}

// ---- real threads and real time ----

struct RealRun {
    // Owner frees the animation, so Anim must not be used once Owner has been reset.
    vcl::TOwned<vcl::TComponent> Owner = vcl::Make<vcl::TComponent>();
    FXIntAnim* Anim = vcl::Create<FXIntAnim>(Owner.get());
    // Plain variables are enough although a second thread runs, because the events that change
    // them are served on the main thread.
    int Steps = 0;
    bool Finished = false;

    RealRun() {
        Anim->SetDuration(10); // 1000 steps, 10 ms apart
        Anim->SetEndValue(1000);
        Anim->SetOnStep([this](vcl::TObject*, int, int) { ++Steps; });
        Anim->SetOnFinish([this](vcl::TObject*) { Finished = true; });
    }
    // The count is the total over all runs of this object, as Steps is never set back; a later run
    // is waited for relative to an earlier total.
    void WaitSteps(int count) {
        rtl::MainThreadWaitUntil([&] { return Steps >= count; });
    }
    // Serves hand-overs for ms of real time.
    void Serve(int ms) {
        // Serves for the full time even when nothing arrives, which is how the tests show that a
        // paused or stopped run stays silent.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            rtl::ServeMainThreadQueue();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST(AnimationControllerThreads, StartPauseResumeStop) {
    RealRun run;
    run.Anim->Start();
    run.WaitSteps(3);

    run.Anim->SetPaused(true);
    EXPECT_TRUE(run.Anim->Paused());
    const int atPause = run.Steps;
    run.Serve(80);                     // an absence: eight steps' time
    EXPECT_LE(run.Steps, atPause + 1); // at most the step under way when the pause came

    run.Anim->SetPaused(false);
    EXPECT_EQ(run.Anim->Status(), FXTaskStatus::Running);
    run.WaitSteps(atPause + 3);
    // The whole run would take 10 s, so after a few steps it is strictly between its ends.
    EXPECT_GT(run.Anim->Percent(), 0.0f);
    EXPECT_LT(run.Anim->Percent(), 1.0f);

    run.Anim->Stop();
    EXPECT_EQ(run.Anim->Status(), FXTaskStatus::Stopped);
    // Read right after Stop with no serving in between, so a step still waiting in the queue would
    // show up as a difference below.
    const int atStop = run.Steps;
    run.Serve(50);
    EXPECT_EQ(run.Steps, atStop); // a stopped run reports nothing more
    EXPECT_FALSE(run.Finished);

    // Restart runs a new thread at once; a paused run stops too.
    run.Anim->Start();
    run.WaitSteps(atStop + 2);
    run.Anim->SetPaused(true);
    run.Anim->Restart();
    EXPECT_EQ(run.Anim->Status(), FXTaskStatus::Running);
    // The paused run could add one more step at most, so reaching this total takes steps of the
    // new run.
    run.WaitSteps(atStop + 4);
    run.Anim->Stop();
}

TEST(AnimationControllerThreads, FreedWhileRunningOrPaused) {
    for (bool paused : {false, true}) {
        RealRun run;
        run.Anim->Start();
        run.WaitSteps(2);
        run.Anim->SetPaused(paused);
        const auto before = std::chrono::steady_clock::now();
        run.Owner.reset(); // frees the controller: its thread is stopped and joined first
        // Far below the 10 s of a full run, so freeing cannot have waited for the run to end, nor
        // hung on a paused thread.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
        EXPECT_FALSE(run.Finished);
    }
}

TEST(AnimationControllerThreads, FreedInsideItsOwnHandOverWait) {
    // The thread waits for its step hand-over while the main thread frees the controller.
    RealRun run;
    run.Anim->SetSteps(1000);
    run.Anim->SetDuration(0.001f); // 1 ms apart: hand-overs are nearly always queued
    run.Anim->Start();
    run.WaitSteps(5);
    // The main thread sleeps without serving its queue, so the animation's thread gets stuck in a
    // hand-over. Freeing must release it from there before joining it, or both threads would wait
    // for each other for good.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    run.Owner.reset();
    EXPECT_FALSE(run.Finished);
}

} // namespace
