/*
 * Tests the session engine by running its worker threads against a clock that moves only when a
 * test moves it. A test fills the global action list, starts a session and runs the clock; workers
 * raise flags when their waits end, and a pass after each step turns raised flags into
 * presentations recorded in Shown. Expected times are therefore exact, or within one second for
 * alarms. Tests that loop over cases shut the executor down between rounds and measure from a
 * fresh base. The last test leaves the fixture out and uses real time.
 */
#include "app/ActionExecutor.h"
#include "app/AssetRecords.h"
#include "app/SessionModel.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/VirtualClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Quellora;

namespace {

const std::string ImageId = "11111111111111111111111111111111";
const std::string SoundId = "22222222222222222222222222222222";

TActionData MakeAction(TActionKind kind, uint32_t wait, const std::string& asset = ImageId,
                       uint32_t duration = 30) {
    TActionData a;
    a.Kind = kind;
    a.TWaitDuration = wait;
    a.Duration = duration;
    a.AssetId = asset;
    return a;
}

// What a pass presented and when, in monotonic milliseconds. The defaulted equality lets whole
// vectors be compared in one expectation.
struct Presentation {
    int64_t AtMs;
    int Asset;
    uint32_t Duration;
    bool operator==(const Presentation&) const = default;
};

// Runs the engine's real worker threads on virtual time.
class ExecutorTest : public testing::Test {
protected:
    // Clock and random source are installed before the program is made and any worker starts. The
    // fixed seed makes the sequence of draws repeatable.
    void SetUp() override {
        rtl::SetCurrentClock(&Clock);
        Chance.Seed(7);
        rtl::SetCurrentRandom(&Chance);
        TQuelloraProgram::MakeFresh();
        FillLibrary();
        SequenceMode = true;
    }
    // The order is essential: Clock and Chance are members of this fixture, so the workers must be
    // joined before the two are uninstalled and destroyed.
    void TearDown() override {
        TQuelloraProgram::MakeFresh(); // joins the workers
        rtl::SetCurrentRandom(nullptr);
        rtl::SetCurrentClock(nullptr);
    }

    static void FillLibrary() {
        // The order fixes the indexes seen in Presentation: the image is asset 0, the sound asset
        // 1.
        AssetLibrary = {{ImageId, "/assets/wave.png", "wave.png", TAssetKind::Image},
                        {SoundId, "/assets/bell.mp3", "bell.mp3", TAssetKind::Audio}};
    }
    // Lets the session run for the given virtual seconds, running the pass after every step.
    void RunFor(int64_t seconds) {
        // A failed assertion here leaves this helper only; the calling test goes on, with the
        // failure recorded.
        ASSERT_TRUE(Clock.Run(seconds * 1000, AliveWorkerCount, [this] { Pass(); }));
    }
    void Pass() {
        ExecutorPass([this](int asset, uint32_t duration) {
            // The time noted is that of the pass, not of the flag being raised, which is why
            // RunFor makes a pass after each step.
            Shown.push_back({Clock.MonotonicMs(), asset, duration});
        });
    }

    // Wall-clock time starts at noon and monotonic time at 0. The two are separate: setting the
    // wall clock leaves the monotonic reading alone.
    rtl::VirtualClock Clock{rtl::EncodeDate(2026, 12, 12) + rtl::EncodeTime(12, 0, 0, 0)};
    rtl::DefaultRandom Chance;
    std::vector<Presentation> Shown;
};

} // namespace

TEST_F(ExecutorTest, StartingAnEmptySessionChangesNothing) {
    EXPECT_EQ(StartSession(), TStartResult::NoActions);
    EXPECT_TRUE(FireFlags.empty());
    EXPECT_FALSE(IsSessionRunning());
}

TEST_F(ExecutorTest, AlarmThatHasPassedOrIsNowNeverFires) {
    for (double at : {rtl::EncodeTime(11, 59, 0, 0), rtl::EncodeTime(12, 0, 0, 0)}) {
        TActionData a = MakeAction(TActionKind::Alarm, 0);
        a.TAlarmTime = at;
        SessionActions = {a};
        ASSERT_EQ(StartSession(), TStartResult::Started);
        RunFor(120);
        EXPECT_FALSE(IsSessionRunning());
    }
    EXPECT_TRUE(Shown.empty());
}

TEST_F(ExecutorTest, AlarmAMinuteAheadFiresOnceWithinASecondAfterIt) {
    TActionData a = MakeAction(TActionKind::Alarm, 0);
    a.TAlarmTime = rtl::EncodeTime(12, 1, 0, 0);
    SessionActions = {a};
    StartSession();
    RunFor(180);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_GE(Shown[0].AtMs, 60'000);
    EXPECT_LE(Shown[0].AtMs, 61'000);
    EXPECT_FALSE(IsSessionRunning());
}

TEST_F(ExecutorTest, AlarmSleepsUntilItsMomentInsteadOfWakingEverySecond) {
    TActionData a = MakeAction(TActionKind::Alarm, 0);
    a.TAlarmTime = rtl::EncodeTime(13, 0, 0, 0);
    SessionActions = {a};
    StartSession();
    int wakeUps = 0;
    // The callback runs once per clock step, so it counts wake-ups. A worker polling each second
    // would cause some 3600 of them before the alarm.
    ASSERT_TRUE(Clock.Run(2 * 3600'000, AliveWorkerCount, [&] {
        ++wakeUps;
        Pass();
    }));
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_GE(Shown[0].AtMs, 3600'000);
    EXPECT_LE(Shown[0].AtMs, 3601'000);
    // Start, the alarm's moment and the end of the run: nothing in between.
    EXPECT_LE(wakeUps, 4);
}

TEST_F(ExecutorTest, AlarmFollowsTheWallClockWhenItIsSet) {
    // The session starts at 12:00 with an alarm at 13:00; ten minutes later the clock is set.
    struct Case {
        const char* name;
        rtl::TDateTime setTo;
        int64_t firesAtMs; // monotonic time since Start
    };
    const rtl::TDateTime today = rtl::EncodeDate(2026, 12, 12);
    // The clock is set 600 s after the start, and only the time of day counts. At 12:50 ten
    // minutes remain, so 600 + 600 = 1200 s. At 11:10 it is 110 minutes, so 600 + 6600 = 7200 s.
    // At 09:00 the next morning it is four hours, so 600 + 14400 = 15000 s. 13:30 and 23:00 are
    // both past 13:00, so the alarm fires at once, at 600 s.
    for (const Case& c : {
             Case{"forward, before the alarm", today + rtl::EncodeTime(12, 50, 0, 0), 1200'000},
             Case{"forward, past the alarm", today + rtl::EncodeTime(13, 30, 0, 0), 600'000},
             Case{"back", today + rtl::EncodeTime(11, 10, 0, 0), 7200'000},
             Case{"forward to the next morning", today + 1 + rtl::EncodeTime(9, 0, 0, 0), 15000'000},
             Case{"back to the evening before", today - 1 + rtl::EncodeTime(23, 0, 0, 0), 600'000},
         }) {
        SCOPED_TRACE(c.name);
        // The previous case's workers must be gone before the wall clock jumps back to noon.
        // Monotonic time is not reset, so times are taken relative to base.
        ShutdownExecutor();
        Shown.clear();
        Clock.SetWallClock(today + rtl::EncodeTime(12, 0, 0, 0));
        const int64_t base = Clock.MonotonicMs();
        TActionData a = MakeAction(TActionKind::Alarm, 0);
        a.TAlarmTime = rtl::EncodeTime(13, 0, 0, 0);
        SessionActions = {a};
        ASSERT_EQ(StartSession(), TStartResult::Started);
        ASSERT_TRUE(Clock.Run(600'000, AliveWorkerCount, [this] { Pass(); }));
        EXPECT_TRUE(Shown.empty());
        Clock.SetWallClock(c.setTo);
        // A full day leaves room for a second firing to show up, so a count of one means the alarm
        // does not repeat.
        ASSERT_TRUE(Clock.Run(24 * 3600'000, AliveWorkerCount, [this] { Pass(); }));
        ASSERT_EQ(Shown.size(), 1u);
        EXPECT_GE(Shown[0].AtMs - base, c.firesAtMs);
        EXPECT_LE(Shown[0].AtMs - base, c.firesAtMs + 1000);
        EXPECT_FALSE(IsSessionRunning());
    }
}

TEST_F(ExecutorTest, AlarmAcrossAPauseFiresAtItsMomentOrOnResume) {
    // An alarm at 12:01, paused at 12:00:10: resumed before 12:01 it fires at 12:01; resumed
    // later, at once on resuming.
    struct Case {
        int64_t resumeAtMs;
        int64_t firesAtMs;
    };
    for (const Case& c : {Case{20'000, 60'000}, Case{120'000, 120'000}}) {
        SCOPED_TRACE(std::to_string(c.resumeAtMs) + " ms");
        ShutdownExecutor();
        Shown.clear();
        Clock.SetWallClock(rtl::EncodeDate(2026, 12, 12) + rtl::EncodeTime(12, 0, 0, 0));
        const int64_t base = Clock.MonotonicMs();
        TActionData a = MakeAction(TActionKind::Alarm, 0);
        a.TAlarmTime = rtl::EncodeTime(12, 1, 0, 0);
        SessionActions = {a};
        ASSERT_EQ(StartSession(), TStartResult::Started);
        ASSERT_TRUE(Clock.Run(10'000, AliveWorkerCount, [this] { Pass(); }));
        // The return value is the new state: true when now paused, false when resumed.
        EXPECT_TRUE(TogglePauseSession());
        // The first 10 s have already run, so this is the length of the pause.
        ASSERT_TRUE(Clock.Run(c.resumeAtMs - 10'000, AliveWorkerCount, [this] { Pass(); }));
        EXPECT_TRUE(Shown.empty());
        EXPECT_FALSE(TogglePauseSession());
        ASSERT_TRUE(Clock.Run(120'000, AliveWorkerCount, [this] { Pass(); }));
        ASSERT_EQ(Shown.size(), 1u);
        EXPECT_GE(Shown[0].AtMs - base, c.firesAtMs);
        EXPECT_LE(Shown[0].AtMs - base, c.firesAtMs + 1000);
    }
}

TEST_F(ExecutorTest, TimerFiresOnceAfterItsWaitAndTheSessionEndsByItself) {
    SessionActions = {MakeAction(TActionKind::Timer, 5, SoundId, 12)};
    StartSession();
    EXPECT_TRUE(IsSessionRunning());
    RunFor(60);
    // Five seconds of wait, asset 1 for the sound, and the action's own duration of 12.
    EXPECT_EQ(Shown, (std::vector<Presentation>{{5000, 1, 12}}));
    EXPECT_FALSE(IsSessionRunning());
    EXPECT_FALSE(SessionStopped); // only Stop raises it
}

TEST_F(ExecutorTest, IntervalRereadsItsWaitEachRound) {
    SessionActions = {MakeAction(TActionKind::Interval, 10)};
    StartSession();
    RunFor(25);
    // Changed at 25 s, in the middle of the round from 20 to 30 s. That round keeps its ten
    // seconds; the following ones end at 35, 40 and 45 s.
    SessionActions[0].TWaitDuration = 5; // takes effect from the next round
    RunFor(20);
    std::vector<int64_t> at;
    for (const Presentation& p : Shown)
        at.push_back(p.AtMs);
    EXPECT_EQ(at, (std::vector<int64_t>{10'000, 20'000, 30'000, 35'000, 40'000, 45'000}));
    EXPECT_TRUE(IsSessionRunning());
}

TEST_F(ExecutorTest, IntervalWithoutAWaitStillWaitsAStep) {
    SessionActions = {MakeAction(TActionKind::Interval, 0)};
    StartSession();
    RunFor(3);
    // A wait of 0 is treated as one second, giving three presentations in three seconds.
    EXPECT_EQ(Shown.size(), 3u);
}

TEST_F(ExecutorTest, TwoHourRandomSessionWaitsTenTo119Minutes) {
    SessionActions = {MakeAction(TActionKind::Random, 0), MakeAction(TActionKind::Random, 0, SoundId)};
    StartSession();
    RunFor(2 * 3600);
    // A wait is at most 119 minutes and the run lasts 120, so both actions must fire at least
    // once.
    ASSERT_GE(Shown.size(), 2u);
    // Indexed by asset, which tells the two actions apart. Starting from 0 makes the first gap
    // count from the session's start.
    int64_t last[2] = {0, 0};
    for (const Presentation& p : Shown) {
        const int64_t gap = p.AtMs - last[p.Asset];
        // The bounds are 10 and 119 minutes in milliseconds, and the remainder check demands whole
        // minutes.
        EXPECT_GE(gap, 600'000);
        EXPECT_LE(gap, 7'140'000);
        EXPECT_EQ(gap % 60'000, 0);
        last[p.Asset] = p.AtMs;
    }
}

TEST_F(ExecutorTest, PauseStretchesATimerAndLeavesTheElapsedTimeOut) {
    // Paused on a step boundary, in the middle of a step (which then completes: a short pause never
    // brings the firing forward) and in the last step (the firing waits for the resume).
    struct Case {
        int64_t pauseAtMs;
        int64_t pausedMs;
        int64_t firesAtMs;
    };
    // The timer counts 60 one-second steps. Paused at 20 s for 30 s, it fires at 90 s. Paused at
    // 20.5 s, step 21 still completes at 21 s; after the resume at 50.5 s the other 39 steps end
    // at 89.5 s. A pause of 200 ms is over before that step ends, so nothing shifts. Paused at
    // 59.5 s, the last step ends during the pause and the firing waits for the resume at 89.5 s.
    for (const Case& c : {Case{20'000, 30'000, 90'000}, Case{20'500, 30'000, 89'500},
                          Case{20'500, 200, 60'000}, Case{59'500, 30'000, 89'500}}) {
        SCOPED_TRACE(std::to_string(c.pauseAtMs) + " ms, paused " + std::to_string(c.pausedMs) + " ms");
        ShutdownExecutor();
        Shown.clear();
        const int64_t base = Clock.MonotonicMs();
        SessionActions = {MakeAction(TActionKind::Timer, 60)};
        ASSERT_EQ(StartSession(), TStartResult::Started);
        ASSERT_TRUE(Clock.Run(c.pauseAtMs, AliveWorkerCount, [this] { Pass(); }));
        EXPECT_TRUE(TogglePauseSession());
        EXPECT_TRUE(IsSessionPaused());
        ASSERT_TRUE(Clock.Run(c.pausedMs, AliveWorkerCount, [this] { Pass(); }));
        EXPECT_TRUE(Shown.empty());
        EXPECT_FALSE(TogglePauseSession());
        EXPECT_FALSE(IsSessionPaused());
        int64_t elapsedAtFire = -1;
        ASSERT_TRUE(Clock.Run(60'000, AliveWorkerCount, [&] {
            Pass();
            // Captured at the first presentation only, with -1 meaning none yet, since the elapsed
            // time keeps growing while the session runs.
            if (!Shown.empty() && elapsedAtFire < 0)
                elapsedAtFire = SessionElapsedSeconds();
        }));
        ASSERT_EQ(Shown.size(), 1u);
        EXPECT_EQ(Shown[0].AtMs - base, c.firesAtMs);
        // Elapsed time leaves the pause out: 89.5 s less 30 s is 59.5 s, hence the tolerance of
        // one second.
        EXPECT_NEAR(elapsedAtFire, 60, 1);
    }
}

TEST_F(ExecutorTest, StopEndsWaitingWorkersAtOnceWithoutFiring) {
    TActionData alarm = MakeAction(TActionKind::Alarm, 0);
    alarm.TAlarmTime = rtl::EncodeTime(13, 0, 0, 0);
    SessionActions = {alarm, MakeAction(TActionKind::Timer, 60), MakeAction(TActionKind::Random, 0)};
    StartSession();
    RunFor(30);
    StopSession();
    EXPECT_TRUE(SessionStopped);
    // Shutdown joins every worker; no time passes, so Stop must wake them from their waits.
    ShutdownExecutor();
    EXPECT_FALSE(IsSessionRunning());
    EXPECT_EQ(Clock.MonotonicMs(), 30'000);
    // A pass after the stop would reveal a flag that a worker raised on its way out.
    Pass();
    EXPECT_TRUE(Shown.empty());
}

TEST_F(ExecutorTest, StopDuringAPauseEndsEveryWorkerWithoutFiring) {
    SessionActions = {MakeAction(TActionKind::Timer, 60), MakeAction(TActionKind::Interval, 10),
                      MakeAction(TActionKind::Random, 0)};
    StartSession();
    RunFor(5);
    TogglePauseSession();
    // Unpaused, the interval action would have come due ten times in these 100 s.
    RunFor(100);
    StopSession();
    EXPECT_TRUE(SessionStopped);
    // The workers end without any time passing: Stop wakes them at once.
    ASSERT_TRUE(Clock.WaitUntilIdle([] { return AliveWorkerCount(); }));
    // Threads finish in real time, so this polls for about 30 real seconds at most without moving
    // the virtual clock.
    for (int i = 0; i < 30000 && IsSessionRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(IsSessionRunning());
    EXPECT_EQ(Clock.MonotonicMs(), 105'000);
    Pass();
    EXPECT_TRUE(Shown.empty());
}

// A fresh program ends the running and the paused workers of a session and holds nothing of it,
// while the global names still refer to what it holds; a session starts again on it.
TEST_F(ExecutorTest, AFreshProgramEndsARunningSessionAndKeepsTheNamesValid) {
    SessionActions = {MakeAction(TActionKind::Timer, 60), MakeAction(TActionKind::Interval, 10)};
    ASSERT_EQ(StartSession(), TStartResult::Started);
    RunFor(5);
    TogglePauseSession();
    ASSERT_TRUE(IsSessionRunning());

    TQuelloraProgram::MakeFresh();
    EXPECT_TRUE(Program().Workers.empty());
    EXPECT_TRUE(SessionActions.empty());
    EXPECT_TRUE(FireFlags.empty());
    EXPECT_FALSE(IsSessionRunning());
    EXPECT_TRUE(AssetLibrary.empty());
    // Equal addresses show that the global name refers to the new program's own list, not to one
    // left from the old program.
    EXPECT_EQ(&SessionActions, &Program().SessionActions);
    EXPECT_EQ(&AssetLibrary, &Program().AssetLibrary);

    // The fresh program starts with an empty library, and a worker whose asset is missing ends
    // without firing.
    FillLibrary();
    SessionActions = {MakeAction(TActionKind::Timer, 10)};
    ASSERT_EQ(StartSession(), TStartResult::Started);
    RunFor(15);
    EXPECT_EQ(Shown.size(), 1u);
    EXPECT_FALSE(IsSessionRunning());
}

// Workers whose wait ended during a pause are stopped before they are resumed: none fires after
// Stop. Many rounds of many workers, since the old order lost this race only now and then.
TEST_F(ExecutorTest, StopAfterWaitsEndedDuringAPauseNeverPresents) {
    constexpr int Rounds = 40, Workers = 50;
    int fired = 0;
    for (int round = 0; round < Rounds; ++round) {
        SessionActions.assign(Workers, MakeAction(TActionKind::Timer, 1));
        ASSERT_EQ(StartSession(), TStartResult::Started);
        // All workers must be waiting before time moves; one that began its wait after the advance
        // would be 500 ms behind the rest.
        ASSERT_TRUE(Clock.WaitUntilIdle(AliveWorkerCount)) << round;
        Clock.Advance(500);
        // The pause cuts each one-second wait short; the step under way still completes, so every
        // wait is over while the workers wait for the resume.
        ASSERT_TRUE(TogglePauseSession());
        ASSERT_TRUE(Clock.WaitUntilIdle(AliveWorkerCount)) << round;
        // The steps under way have 500 ms left, so 1000 ms carries all of them past their end
        // while the session stays paused.
        Clock.Advance(1000);
        // Every worker has finished its step and waits for the resume.
        ASSERT_TRUE(Clock.WaitUntilIdle(AliveWorkerCount)) << round;
        StopSession();
        for (int i = 0; i < 30000 && IsSessionRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(IsSessionRunning());
        // Flags are counted before the pass, because a pass clears those it handles.
        for (const auto& flag : FireFlags)
            fired += flag ? 1 : 0;
        Pass();
        ShutdownExecutor();
    }
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(Shown.empty());
}

TEST_F(ExecutorTest, WorkerOfAMissingAssetOrNeverFiringActionEndsAtOnce) {
    // Four reasons to end without firing: an unknown asset, the kind None, a duration of 0 and a
    // kind outside the enumeration. StartSession still reports Started, as it is the workers that
    // give up.
    SessionActions = {MakeAction(TActionKind::Timer, 1, "33333333333333333333333333333333"),
                      MakeAction(TActionKind::None, 1), MakeAction(TActionKind::Timer, 1, ImageId, 0),
                      MakeAction(static_cast<TActionKind>(9), 1)};
    ASSERT_EQ(StartSession(), TStartResult::Started);
    // Zero seconds lets the workers run and finish without the clock moving.
    RunFor(0);
    EXPECT_FALSE(IsSessionRunning());
    EXPECT_EQ(Clock.MonotonicMs(), 0);
    EXPECT_TRUE(Shown.empty());
}

TEST_F(ExecutorTest, PassPresentsRaisedFlagsInIndexOrderOnce) {
    SessionActions = {MakeAction(TActionKind::Timer, 1, ImageId, 10),
                      MakeAction(TActionKind::Timer, 1, SoundId, 20),
                      MakeAction(TActionKind::Timer, 1, ImageId, 30)};
    // Flags are set by hand with no session running, so the pass is tested alone. The vector is
    // built by size because atomics cannot be copied.
    FireFlags = std::vector<std::atomic<bool>>(3);
    FireFlags[2] = true;
    FireFlags[0] = true;
    FireFlags[0] = true; // raised twice before the pass: one presentation
    Pass();
    // Index 2 was raised before index 0, yet index 0 comes first; index 1 was not raised and is
    // absent.
    EXPECT_EQ(Shown, (std::vector<Presentation>{{0, 0, 10}, {0, 0, 30}}));
    EXPECT_FALSE(FireFlags[0]);
    EXPECT_FALSE(FireFlags[2]);
    Shown.clear();
    Pass();
    EXPECT_TRUE(Shown.empty());
}

TEST_F(ExecutorTest, MissingAssetEndsThePassAndLaterFlagsWait) {
    SessionActions = {MakeAction(TActionKind::Timer, 1, "gone"),
                      MakeAction(TActionKind::Timer, 1, SoundId, 20)};
    FireFlags = std::vector<std::atomic<bool>>(2);
    FireFlags[0] = true;
    FireFlags[1] = true;
    Pass();
    EXPECT_TRUE(Shown.empty());
    // The flag is cleared although nothing was shown. Were it left raised, the next pass would
    // stop at index 0 again and never reach index 1.
    EXPECT_FALSE(FireFlags[0]);
    EXPECT_TRUE(FireFlags[1]);
    Pass();
    EXPECT_EQ(Shown, (std::vector<Presentation>{{0, 1, 20}}));
}

TEST_F(ExecutorTest, ListCannotChangeWhileWorkersRun) {
    SessionActions = {MakeAction(TActionKind::Interval, 10), MakeAction(TActionKind::Interval, 10)};
    StartSession();
    EXPECT_EQ(StartSession(), TStartResult::AlreadyRunning);
    // The calls that would alter the list or the mode refuse by returning false, and the checks
    // below confirm that nothing changed.
    EXPECT_FALSE(SwitchMode(false));
    EXPECT_FALSE(AddAction());
    EXPECT_FALSE(DeleteAction(1));
    EXPECT_EQ(SessionActions.size(), 2u);
    EXPECT_TRUE(SequenceMode);
}

// Without the fixture there is no virtual clock, and no teardown either, so the test clears the
// global state itself at its end.
TEST(ExecutorRealThreads, StartPauseResumeStop) {
    AssetLibrary = {{ImageId, "/assets/wave.png", "wave.png", TAssetKind::Image}};
    // The one-hour timer cannot run out during the test, so the session ends only if Stop wakes
    // its worker.
    SessionActions = {MakeAction(TActionKind::Interval, 1), MakeAction(TActionKind::Timer, 3600)};
    ASSERT_EQ(StartSession(), TStartResult::Started);
    EXPECT_TRUE(IsSessionRunning());
    EXPECT_FALSE(SessionStopped);
    EXPECT_TRUE(TogglePauseSession());
    EXPECT_TRUE(IsSessionPaused());
    EXPECT_FALSE(TogglePauseSession());
    EXPECT_FALSE(IsSessionPaused());
    StopSession();
    EXPECT_TRUE(SessionStopped);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (IsSessionRunning() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(IsSessionRunning());
    // The workers are joined before the flags, threads and actions they work with are cleared.
    ShutdownExecutor();
    FireFlags.clear();
    ExecutorThreads.clear();
    SessionActions.clear();
    AssetLibrary.clear();
}
