/*
 * Plays sounds through the BASS-style audio engine and checks what comes out, frame by frame where
 * it can. The tests on the disk driver write a WAV file, play it, wait until the stream stops and
 * its last buffers have reached the output file, then read that file back and measure level,
 * frequency and length. Tests with the virtual clock cover the silent device the engine falls back
 * to when it has no audio system, and the rest check handles, seeking, formats, attributes and
 * threads on SDL's dummy driver. The engine is one per process: each test needs it initialised
 * once and freed again, and fixtures that change SDL_AUDIODRIVER set it back to dummy for the
 * tests after them. Error codes are read straight after the call they belong to, because a later
 * call may replace them.
 */
#include "platform/audio/Bass.h"
#include "platform/audio/SdlLibrary.h"
#include "platform/audio/SndfileLibrary.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/rtl/VirtualClock.h"
#include "tests/platform/audio/AudioTestSupport.h"

#include <atomic>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <thread>

using namespace bass;
using namespace audio_test;

namespace {

constexpr int Wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
// All bits set: what the 64-bit length and position calls return when they fail, so it cannot be
// mistaken for the valid position 0.
constexpr QWORD NoValue = ~QWORD(0);

using EngineOutput = DiskEngine;

// The mono file must come out on both channels: 0.8 times the volume 0.5 gives a peak of 0.4. Half
// a second is 22050 frames; a sine starts on a zero sample, which Span does not count, hence the
// tolerance of 2.
TEST_F(EngineOutput, ToneAtHalfVolumeReachesTheOutputAtHalfLevel) {
    const std::string file = Dir / "tone.wav";
    WriteSound(file, Wav16, 44100, 1, Tone(440, 0.5, 44100, 0.8f));
    const HSTREAM stream = BASS_StreamCreateFile(BASS_FALSE, file, 0, 0, BASS_UNICODE);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, 0.5f));
    ASSERT_TRUE(BASS_ChannelPlay(stream, BASS_FALSE));
    ASSERT_TRUE(WaitUntilStopped(stream));
    const std::vector<float> out = Output();
    for (int channel : {0, 1}) {
        const std::vector<float> samples = Channel(out, channel);
        EXPECT_NEAR(Peak(samples), 0.4f, 0.002f);
        EXPECT_NEAR(Frequency(samples), 440.0, 3.0);
        EXPECT_NEAR(double(Span(samples)), 0.5 * 44100, 2);
    }
}

// Works because no frame of Ramp is zero: a frame that is zero on both channels can only be
// silence, so the sound and the gaps can be told apart in the output.
TEST_F(EngineOutput, PauseIsSilenceAndPlayGoesOnWhereItStopped) {
    const std::string file = Dir / "ramp.wav";
    // Twenty seconds (about a second on the disk driver), so that even a slow, loaded machine
    // pauses it long before its end.
    const std::vector<float> ramp = Ramp(20 * 44100);
    WriteSound(file, Wav16, 44100, 2, ramp);
    const HSTREAM stream = BASS_StreamCreateFile(BASS_FALSE, file, 0, 0, 0);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, BASS_FALSE));
    // Positions are in bytes of the file's format. A 16-bit stereo frame has 4 bytes, so 44100
    // bytes are 11025 frames, a quarter of a second into the sound.
    ASSERT_TRUE(WaitUntil([&] { return BASS_ChannelGetPosition(stream, BASS_POS_BYTE) > 44100; }));
    ASSERT_TRUE(BASS_ChannelPause(stream));
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PAUSED);
    const QWORD paused = BASS_ChannelGetPosition(stream, BASS_POS_BYTE);
    const size_t pausedAt = OutputFrames();
    // The buffer mixed last before the pause may reach the file after pausedAt: the gap is
    // counted from the silence itself.
    WaitForSilentOutput(4096);
    // The device has gone on writing silence for at least 4096 frames by now, so a position that
    // still moved while paused would show here.
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), paused);
    ASSERT_TRUE(BASS_ChannelPlay(stream, BASS_FALSE));
    ASSERT_TRUE(WaitUntilStopped(stream));

    // Every frame of the sound reached the output once and in order, around a silent gap.
    const std::vector<float> out = Output();
    std::vector<float> heard;
    size_t longestGap = 0, gap = 0;
    bool started = false;
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        if (out[i] == 0.0f && out[i + 1] == 0.0f) {
            // Adds 1 only once the sound has begun, so the silence the device wrote before the
            // first frame is not taken for a gap.
            gap += started;
            continue;
        }
        // A gap counts only if the sound comes back after the frame where the pause was seen.
        // Earlier gaps, such as a decoder falling behind before the pause, are left out, though
        // their frames still have to be complete.
        if (started && i / 2 > pausedAt)
            longestGap = std::max(longestGap, gap);
        started = true;
        gap = 0;
        heard.push_back(out[i]);
        heard.push_back(out[i + 1]);
    }
    // Must come before the comparison: std::mismatch reads ramp for as long as heard goes on, and
    // a lost or repeated frame changes the size.
    ASSERT_EQ(heard.size(), ramp.size());
    const auto mismatch = std::mismatch(heard.begin(), heard.end(), ramp.begin());
    EXPECT_TRUE(mismatch.first == heard.end())
        << "first difference at sample " << mismatch.first - heard.begin();
    EXPECT_GE(longestGap, 4096u);
}

// Stop and pause both hold the position, but a stopped stream also has no level to give. The file
// is 16-bit mono, so the 8000 bytes waited for are 4000 frames of its 44100.
TEST_F(EngineOutput, StopKeepsThePositionAndRestartRewinds) {
    const std::string file = Dir / "tone.wav";
    WriteSound(file, Wav16, 22050, 1, Tone(300, 2.0, 22050, 0.5f));
    const HSTREAM stream = BASS_StreamCreateFile(BASS_FALSE, file, 0, 0, 0);
    ASSERT_TRUE(BASS_ChannelPlay(stream, BASS_FALSE));
    ASSERT_TRUE(WaitUntil([&] { return BASS_ChannelGetPosition(stream, BASS_POS_BYTE) > 8000; }));
    ASSERT_TRUE(BASS_ChannelStop(stream));
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
    const QWORD stopped = BASS_ChannelGetPosition(stream, BASS_POS_BYTE);
    EXPECT_GT(stopped, 8000u);
    // Lets the device play 2048 more frames, so that the position is compared after further mixing
    // and not just a moment after the stop.
    WaitForOutput(2048);
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), stopped);
    EXPECT_EQ(BASS_ChannelGetLevel(stream), ~DWORD(0));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOPLAY);

    ASSERT_TRUE(BASS_ChannelPlay(stream, BASS_TRUE));
    // Only compared with the old position, not with 0, because the device may already have mixed
    // some of the restarted sound.
    EXPECT_LT(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), stopped);
    EXPECT_NE(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
}

// The sound is 0.1 s of stereo: 4410 frames of 2 channels with 2 bytes each, 17640 bytes. At its
// end the position stays equal to the length instead of going back to 0.
TEST_F(EngineOutput, ASoundThatEndsReadsStoppedAtItsEnd) {
    const std::string file = Dir / "short.wav";
    const std::vector<float> tone = Tone(1000, 0.1, 44100, 0.5f, 2);
    WriteSound(file, Wav16, 44100, 2, tone);
    const HSTREAM stream = BASS_StreamCreateFile(BASS_FALSE, file, 0, 0, 0);
    ASSERT_TRUE(BASS_ChannelPlay(stream, BASS_FALSE));
    ASSERT_TRUE(WaitUntilStopped(stream));
    EXPECT_EQ(BASS_ChannelGetLength(stream, BASS_POS_BYTE), 4410u * 2 * 2);
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 4410u * 2 * 2);
    EXPECT_NEAR(BASS_ChannelBytes2Seconds(stream, 4410u * 2 * 2), 0.1, 1e-9);
    // Playing it again starts over: each burst is the whole sound from its start. (The device
    // mixes on while the test looks, so the position right after the play may already be anywhere
    // up to the end; and a decoder that falls behind on a loaded machine leaves silent gaps: the
    // samples heard count.)
    const size_t before = OutputFrames();
    ASSERT_TRUE(BASS_ChannelPlay(stream, BASS_FALSE));
    ASSERT_TRUE(WaitUntilStopped(stream));
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 4410u * 2 * 2);
    const std::vector<float> all = Channel(Output(), 0);
    const auto split = all.begin() + static_cast<std::ptrdiff_t>(before);
    // The expected samples go through the same 16-bit rounding as the file, so they can be
    // compared exactly. At 1000 Hz the tone meets zero on every 441st frame, which drops 10 of the
    // 4410 and leaves 4400; Heard drops the same ones from the output.
    const std::vector<float> sound = Heard(Channel(AsWritten(tone), 0));
    EXPECT_GT(sound.size(), 4000u); // silent only where it crosses zero on a sample
    EXPECT_TRUE(Heard({all.begin(), split}) == sound) << "the first burst";
    EXPECT_TRUE(Heard({split, all.end()}) == sound) << "the second burst";
}

// Started paused, the engine opens the device at its first start, not before.
class PausedEngineOutput : public DiskEngine {
protected:
    // Set in the constructor because DiskEngine::SetUp, which runs after it, passes InitFlags to
    // BASS_Init.
    PausedEngineOutput() { InitFlags = BASS_DEVICE_PAUSED; }
};

// Playing a stream on a paused engine succeeds but only readies it: nothing is mixed until
// BASS_Start. The test checks this through the disk driver's output file, which does not exist
// before the device is opened.
TEST_F(PausedEngineOutput, TheFirstStartOpensTheDevice) {
    const std::string file = Dir / "tone.wav";
    WriteSound(file, Wav16, 44100, 1, Tone(440, 0.2, 44100, 0.5f));
    EXPECT_EQ(BASS_IsStarted(), 0u);
    const HSTREAM stream = BASS_StreamCreateFile(BASS_FALSE, file, 0, 0, 0);
    ASSERT_NE(stream, 0u);
    // The device asked for until it is opened.
    EXPECT_EQ(BASS_ChannelGetDevice(stream), 1u);
    BASS_DEVICEINFO info;
    ASSERT_TRUE(BASS_GetDeviceInfo(1, &info));
    EXPECT_TRUE(info.flags & BASS_DEVICE_INIT);
    ASSERT_TRUE(BASS_ChannelPlay(stream, BASS_FALSE));
    // The play call has returned by now; a device opened by it would have created the file, and
    // mixing would have moved the position below.
    EXPECT_FALSE(std::filesystem::exists(OutputFile));
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 0u);
    ASSERT_TRUE(BASS_Start());
    EXPECT_EQ(BASS_IsStarted(), 1u);
    EXPECT_EQ(BASS_ChannelGetDevice(stream), 1u);
    ASSERT_TRUE(WaitUntilStopped(stream));
    const std::vector<float> left = Channel(Output(), 0);
    EXPECT_NEAR(Peak(left), 0.5f, 0.002f);
    EXPECT_NEAR(double(Span(left)), 0.2 * 44100, 2);
    // Paused and started again, it opens the same output.
    ASSERT_TRUE(BASS_Pause());
    EXPECT_EQ(BASS_IsStarted(), 0u);
    // The stream has ended, so it is rewound here. Being played while the engine is paused, it
    // again waits for the start that follows.
    ASSERT_TRUE(BASS_ChannelPlay(stream, BASS_TRUE));
    ASSERT_TRUE(BASS_Start());
    const size_t before = OutputFrames();
    ASSERT_TRUE(WaitUntilStopped(stream));
    EXPECT_GT(OutputFrames(), before);
    EXPECT_EQ(BASS_ChannelGetDevice(stream), 1u);
}

// The levels 0.25 and 0.125 are exact both in 16 bits and as floats, so the sum 0.375 can be
// compared with ==. Neither sound contains a zero, so each non-zero output frame belongs to one
// stream or to both.
TEST_F(EngineOutput, TwoStreamsMix) {
    const std::string a = Dir / "a.wav", b = Dir / "b.wav";
    WriteSound(a, Wav16, 44100, 1, std::vector<float>(22050, 0.25f));
    WriteSound(b, Wav16, 44100, 1, std::vector<float>(22050, 0.125f));
    const HSTREAM first = BASS_StreamCreateFile(BASS_FALSE, a, 0, 0, 0);
    const HSTREAM second = BASS_StreamCreateFile(BASS_FALSE, b, 0, 0, 0);
    ASSERT_TRUE(BASS_ChannelPlay(first, BASS_FALSE));
    ASSERT_TRUE(BASS_ChannelPlay(second, BASS_FALSE));
    ASSERT_TRUE(WaitUntilStopped(first));
    ASSERT_TRUE(WaitUntilStopped(second));
    const std::vector<float> left = Channel(Output(), 0);
    size_t both = 0, total = 0;
    for (float v : left) {
        both += v == 0.375f;
        total += v != 0.0f;
    }
    // The second stream starts a little after the first, as two calls are needed. More than 20000
    // common frames out of 22050 allows a delay of up to 2049 frames.
    EXPECT_GT(both, 20000u);
    EXPECT_EQ(Peak(left), 0.375f);
    // Each stream played all of its frames: 0.25 and 0.125 alone at the edges.
    EXPECT_EQ(2 * 22050 - both, total);
}

// The frequency attribute is the rate at which the file's frames are used up, so it changes length
// and pitch together. At 44100 Hz and speed 2, the 22050 frames go at 88200 a second: 0.25 s, with
// the 441 Hz tone heard at 882 Hz. At 48000 Hz and speed 0.5, 24000 frames take a whole second.
TEST_F(EngineOutput, SpeedAndSampleRateScaleTheTimeAStreamPlays) {
    struct Case {
        int rate;
        float speed;
        double seconds; // at the output
    };
    for (const Case& c : {Case{22050, 1.0f, 0.5}, Case{44100, 2.0f, 0.25}, Case{48000, 0.5f, 1.0}}) {
        const std::string file = Dir / ("tone" + std::to_string(c.rate) + ".wav");
        WriteSound(file, Wav16, c.rate, 1, Tone(441, 0.5, c.rate, 0.5f));
        // The output file grows over all three cases, so each case measures only the frames after
        // this point. The wait at the end of the case before has already brought its last buffers
        // into the file.
        const size_t before = Output().size() / 2;
        const HSTREAM stream = BASS_StreamCreateFile(BASS_FALSE, file, 0, 0, 0);
        ASSERT_TRUE(BASS_ChannelSetAttribute(stream, BASS_ATTRIB_FREQ, c.rate * c.speed));
        ASSERT_TRUE(BASS_ChannelPlay(stream, BASS_FALSE));
        ASSERT_TRUE(WaitUntilStopped(stream));
        const std::vector<float> all = Channel(Output(), 0);
        const std::vector<float> played(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        EXPECT_NEAR(double(Span(played)), c.seconds * OutRate, 3) << c.rate;
        EXPECT_NEAR(Frequency(played), 441.0 * c.speed, 4.0 * c.speed) << c.rate;
        BASS_StreamFree(stream);
    }
}

TEST_F(EngineOutput, MasterVolumeScalesEveryStream) {
    const std::string file = Dir / "dc.wav";
    WriteSound(file, Wav16, 44100, 1, std::vector<float>(4410, 0.5f));
    ASSERT_TRUE(BASS_SetVolume(0.5f));
    EXPECT_EQ(BASS_GetVolume(), 0.5f);
    // Volumes above 1 are refused rather than clamped. The peak below, 0.5 times 0.5 = 0.25, also
    // shows that the refused value left the old one in place.
    EXPECT_FALSE(BASS_SetVolume(1.5f));
    const HSTREAM stream = BASS_StreamCreateFile(BASS_FALSE, file, 0, 0, 0);
    ASSERT_TRUE(BASS_ChannelPlay(stream, BASS_FALSE));
    ASSERT_TRUE(WaitUntilStopped(stream));
    EXPECT_EQ(Peak(Output()), 0.25f);
}

TEST_F(EngineOutput, ALoopingStreamStartsOver) {
    const std::string file = Dir / "short.wav";
    WriteSound(file, Wav16, 44100, 1, Tone(1000, 0.05, 44100, 0.5f));
    const HSTREAM stream = BASS_StreamCreateFile(BASS_FALSE, file, 0, 0, BASS_SAMPLE_LOOP);
    // With a mask of 0 the call changes nothing and only returns the flags.
    EXPECT_EQ(BASS_ChannelFlags(stream, 0, 0) & BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
    ASSERT_TRUE(BASS_ChannelPlay(stream, BASS_FALSE));
    // The sound has 0.05 * 44100 = 2205 frames, so this waits for 8820 frames of output, long
    // enough for a sound without the loop to have ended.
    WaitForOutput(4 * 2205);
    // Four times its length later it still plays (on a loaded machine its decoder may be a moment
    // behind at the loop: stalled until it catches up, never stopped).
    ASSERT_TRUE(WaitUntil([&] { return BASS_ChannelIsActive(stream) == BASS_ACTIVE_PLAYING; }));
    EXPECT_LT(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), BASS_ChannelGetLength(stream, BASS_POS_BYTE));
    // The mask picks the loop flag and the value 0 clears it. The wait below relies on this: while
    // the flag is set the stream starts over and does not stop.
    EXPECT_EQ(BASS_ChannelFlags(stream, 0, BASS_SAMPLE_LOOP) & BASS_SAMPLE_LOOP, 0u);
    ASSERT_TRUE(WaitUntilStopped(stream));
}

// A disk on which reads of one file wait until it is let go (at most a minute, so that nothing
// hangs).
class SlowDisk {
public:
    // The hook owns a share of the state, not a pointer to this object, so a decoder thread still
    // inside the hook keeps the mutex and the condition alive after the SlowDisk is gone. Reads of
    // other paths pass straight through; for the held path wait_for gives up the mutex while it
    // waits, so Hold can take it.
    explicit SlowDisk(std::string path) : FState(std::make_shared<TState>()) {
        FState->Path = std::move(path);
        SetFileReadHook([state = FState](const std::string& path) {
            std::unique_lock<std::mutex> lock(state->Lock);
            if (path == state->Path)
                state->Free.wait_for(lock, std::chrono::seconds(60), [&] { return !state->Held; });
        });
    }
    // Lets the waiting readers go before the hook is removed; otherwise a reader already inside it
    // would sit out its full minute.
    ~SlowDisk() {
        Hold(false);
        SetFileReadHook(nullptr);
    }
    void Hold(bool held) {
        {
            // Held changes under the mutex the reader checks it with, so the change cannot fall
            // between the reader's check and its sleep and be missed. The scope ends before the
            // notification, so woken readers need not wait for this thread to give up the mutex.
            std::lock_guard<std::mutex> lock(FState->Lock);
            FState->Held = held;
        }
        FState->Free.notify_all();
    }

private:
    struct TState {
        std::mutex Lock;
        std::condition_variable Free;
        std::string Path;
        bool Held = false;
    };
    // Shared with the hook installed by the constructor; see there for why it is not a plain
    // member.
    std::shared_ptr<TState> FState;
};

// Follows two streams while the file of one cannot be read: the held one must stall at a fixed
// position without stopping, and the other must go on being decoded and mixed. This would fail if
// one blocked read held up the mixer or the other stream's decoder.
TEST_F(EngineOutput, ASlowDiskHoldsUpOnlyItsOwnStream) {
    const std::string slowFile = Dir / "slow.wav", fastFile = Dir / "fast.wav";
    WriteSound(slowFile, Wav16, 44100, 1, Tone(440, 10.0, 44100, 0.25f));
    // A minute (three seconds on the disk driver): long enough to play on through any wait of a
    // loaded machine.
    WriteSound(fastFile, Wav16, 44100, 1, Tone(1000, 60.0, 44100, 0.25f));
    SlowDisk disk(slowFile);
    const HSTREAM slow = BASS_StreamCreateFile(BASS_FALSE, slowFile, 0, 0, 0);
    const HSTREAM fast = BASS_StreamCreateFile(BASS_FALSE, fastFile, 0, 0, 0);
    ASSERT_NE(slow, 0u);
    ASSERT_NE(fast, 0u);
    // Held only after both streams are open, so that opening the slow file does not itself wait
    // for the disk.
    disk.Hold(true);
    ASSERT_TRUE(BASS_ChannelPlay(slow, BASS_FALSE));
    ASSERT_TRUE(BASS_ChannelPlay(fast, BASS_FALSE));

    // The slow stream plays what was decoded ahead, then waits for its disk; the other plays on
    // (on a loaded machine with stalls of its own while its decoder catches up).
    ASSERT_TRUE(WaitUntil([&] { return BASS_ChannelIsActive(slow) == BASS_ACTIVE_STALLED; }));
    const QWORD slowAt = BASS_ChannelGetPosition(slow, BASS_POS_BYTE);
    // What the device writes from here on was mixed after the stall.
    ASSERT_TRUE(WaitForMixedOutput());
    const size_t stalledAt = OutputFrames();
    const QWORD fastAt = BASS_ChannelGetPosition(fast, BASS_POS_BYTE);
    // 2 * 22050 bytes of 16-bit mono are another half second of the fast sound, all of it played
    // while the slow stream stalls.
    ASSERT_TRUE(
        WaitUntil([&] { return BASS_ChannelGetPosition(fast, BASS_POS_BYTE) >= fastAt + 2 * 22050; }));
    ASSERT_TRUE(WaitForMixedOutput());
    EXPECT_NE(BASS_ChannelIsActive(fast), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelGetPosition(slow, BASS_POS_BYTE), slowAt);
    // What reached the output meanwhile is the other stream alone (its stalls are silence).
    const std::vector<float> left = Channel(Output(), 0);
    std::vector<float> sounding;
    std::copy_if(left.begin() + static_cast<std::ptrdiff_t>(stalledAt), left.end(),
                 std::back_inserter(sounding), [](float v) { return v != 0.0f; });
    ASSERT_GE(sounding.size(), 11025u);
    // A leak of the slow 440 Hz tone would show in both checks: it would disturb the zero
    // crossings, and two tones of 0.25 together would peak near 0.5.
    EXPECT_NEAR(Frequency(sounding), 1000.0, 20.0);
    EXPECT_NEAR(Peak(sounding), 0.25f, 0.01f);
    // A seek on the waiting stream answers at once and takes effect once the disk is back.
    EXPECT_TRUE(BASS_ChannelSetPosition(slow, 2 * 44100, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ChannelGetPosition(slow, BASS_POS_BYTE), 2u * 44100);

    disk.Hold(false);
    // Needs both conditions: the position alone already equals the seek target, and only frames
    // mixed after it carry it past.
    EXPECT_TRUE(WaitUntil([&] {
        return BASS_ChannelGetPosition(slow, BASS_POS_BYTE) > 2u * 44100 &&
               BASS_ChannelIsActive(slow) == BASS_ACTIVE_PLAYING;
    }));
    // Freed here because disk is destroyed at the end of the test body, before TearDown frees the
    // engine.
    EXPECT_TRUE(BASS_StreamFree(slow));
    EXPECT_TRUE(BASS_StreamFree(fast));
}

// ---- streams, handles, formats (on the dummy driver) ----

class Engine : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr)); }
    void TearDown() override { BASS_Free(); }
    testing_support::TempDir Dir;
};

// Uses no fixture, because it begins with an engine that has not been initialised. The file does
// not exist either, yet the error is the missing engine: that is checked before the file.
TEST(EngineDevice, InitAndFreeAreExplicitAndNotDoubled) {
    const std::string file = testing_support::TempDir() / "none.wav";
    EXPECT_EQ(BASS_StreamCreateFile(BASS_FALSE, file, 0, 0, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    EXPECT_FALSE(BASS_Free());
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    EXPECT_FALSE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
    BASS_DEVICEINFO info;
    ASSERT_TRUE(BASS_GetDeviceInfo(0, &info));
    EXPECT_EQ(info.name, "No sound");
    ASSERT_TRUE(BASS_GetDeviceInfo(1, &info));
    EXPECT_EQ(info.name, "Default");
    EXPECT_TRUE(info.flags & BASS_DEVICE_INIT);
    EXPECT_TRUE(BASS_Free());
    EXPECT_FALSE(BASS_Free());
}

// An SDL driver name that does not exist makes the audio system fail, which leaves the engine on
// device 0, the silent one. That device keeps time by the virtual clock, so sound moves on only
// when a test advances it.
class SilentDevice : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        rtl::SetCurrentClock(&Clock);
    }
    void TearDown() override {
        // The engine is freed first because its silent device runs on the clock, which is taken
        // away next and destroyed with the fixture.
        BASS_Free();
        rtl::SetCurrentClock(nullptr);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    rtl::VirtualClock Clock{0};
    testing_support::TempDir Dir;
};

TEST_F(SilentDevice, KeepsTimeWithoutAnAudioSystem) {
    WriteSound(Dir / "tone.wav", Wav16, 44100, 1, Tone(440, 1.0, 44100, 0.5f));
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    BASS_DEVICEINFO info;
    ASSERT_TRUE(BASS_GetDeviceInfo(0, &info));
    EXPECT_TRUE(info.flags & BASS_DEVICE_INIT);
    const HSTREAM stream = BASS_StreamCreateFile(BASS_FALSE, Dir / "tone.wav", 0, 0, 0);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(BASS_ChannelGetDevice(stream), 0u);
    ASSERT_TRUE(Clock.WaitUntilIdle([] { return 1; }));
    ASSERT_TRUE(BASS_ChannelPlay(stream, BASS_FALSE));
    // Half a second of time is 22050 frames, or 44100 bytes of 16-bit mono, the position waited
    // for below.
    Clock.Advance(500);
    ASSERT_TRUE(WaitUntil([&] { return BASS_ChannelGetPosition(stream, BASS_POS_BYTE) >= 2 * 22050; }));
    ASSERT_TRUE(Clock.WaitUntilIdle([] { return 1; }));
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
    // Half a second has been mixed, and no more than one buffer ahead.
    EXPECT_LE(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 2u * (22050 + 1024));
    // Together with the first 500 ms this makes 1100 ms, past the end of the one-second sound. The
    // position must stop at its 44100 frames and not follow the clock any further.
    Clock.Advance(600);
    EXPECT_TRUE(WaitUntil([&] { return BASS_ChannelIsActive(stream) == BASS_ACTIVE_STOPPED; }));
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 2u * 44100);
}

// Without the audio system's library the engine plays on the silent device, opened at once or
// at the first start.
TEST_F(SilentDevice, ALibraryThatCannotBeHadGivesTheSilentDevice) {
    WriteSound(Dir / "tone.wav", Wav16, 44100, 1, Tone(440, 0.1, 44100, 0.5f));
    struct Case {
        const char* file;
        std::string message; // the start of the message
    };
    const Case cases[] = {
        {"libquellora-missing.so.0",
         "The audio system's library (libquellora-missing.so.0) could not be loaded: "},
        // A library that loads but has none of the functions.
        {"libm.so.6", "The audio system's library (libm.so.6) has no function SDL_InitSubSystem"},
    };
    // A failing ASSERT returns from the test at once; the destructor still puts the library
    // setting back, so the tests that follow are not left with a library that cannot load.
    struct TRestore {
        ~TRestore() { SetSdlLibraryFile(""); }
    } restore;
    for (const Case& c : cases) {
        for (const DWORD flags : {DWORD(0), BASS_DEVICE_PAUSED}) {
            SCOPED_TRACE(std::string(c.file) + (flags ? " paused" : ""));
            SetSdlLibraryFile(c.file);
            std::string error;
            EXPECT_EQ(SdlLibrary(&error), nullptr);
            EXPECT_TRUE(error.starts_with(c.message)) << error;
            // Also holds for the second case, whose library does load: one without the needed
            // functions does not count as loaded.
            EXPECT_FALSE(SdlLibraryLoaded());
            ASSERT_TRUE(BASS_Init(-1, 44100, flags, nullptr, nullptr));
            EXPECT_EQ(BASS_IsStarted(), flags ? 0u : 1u);
            // Opens the silent device when the engine was initialised paused, and succeeds without
            // further effect on IsStarted when it was already started.
            ASSERT_TRUE(BASS_Start());
            EXPECT_EQ(BASS_IsStarted(), 1u);
            BASS_DEVICEINFO info;
            // Device 1 exists only with a working audio system, so asking for it fails here, while
            // device 0 reports itself initialised.
            EXPECT_FALSE(BASS_GetDeviceInfo(1, &info));
            ASSERT_TRUE(BASS_GetDeviceInfo(0, &info));
            EXPECT_TRUE(info.flags & BASS_DEVICE_INIT);
            const HSTREAM stream = BASS_StreamCreateFile(BASS_FALSE, Dir / "tone.wav", 0, 0, 0);
            ASSERT_NE(stream, 0u);
            EXPECT_EQ(BASS_ChannelGetDevice(stream), 0u);
            ASSERT_TRUE(Clock.WaitUntilIdle([] { return 1; }));
            ASSERT_TRUE(BASS_ChannelPlay(stream, BASS_FALSE));
            Clock.Advance(200);
            EXPECT_TRUE(WaitUntil([&] { return BASS_ChannelIsActive(stream) == BASS_ACTIVE_STOPPED; }));
            EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 2u * 4410);
            // Each round needs its own initialisation, which would fail with BASS_ERROR_ALREADY if
            // the engine of the round before were still there.
            EXPECT_TRUE(BASS_Free());
        }
    }
}

TEST_F(Engine, MissingOrDamagedFilesGiveNoStream) {
    std::ofstream(Dir / "empty.wav").close();
    std::ofstream(Dir / "garbage.mp3") << std::string(5000, 'x');
    std::ofstream(Dir / "header.wav") << "RIFF\x24\x00\x00\x00WAVEfmt ";
    std::filesystem::create_directory(Dir / "folder.wav");
    struct Case {
        std::string name;
        int error;
    };
    // The code -2 marks a case whose error code is not compared: for the folder it is enough that
    // no stream comes back. The other cases tell a file that cannot be opened from one that opens
    // but is no sound.
    for (const Case& c : {Case{"missing.wav", BASS_ERROR_FILEOPEN}, Case{"empty.wav", BASS_ERROR_FILEFORM},
                          Case{"garbage.mp3", BASS_ERROR_FILEFORM}, Case{"header.wav", BASS_ERROR_FILEFORM},
                          Case{"folder.wav", -2}}) {
        EXPECT_EQ(BASS_StreamCreateFile(BASS_FALSE, Dir / c.name, 0, 0, 0), 0u) << c.name;
        if (c.error != -2) {
            EXPECT_EQ(BASS_ErrorGetCode(), c.error) << c.name;
        }
    }
}

// Without the sound file library no sound can be decoded: opening one fails as a file in an
// unknown format does.
TEST_F(Engine, NoSoundFileLibraryGivesNoStream) {
    WriteSound(Dir / "tone.wav", Wav16, 44100, 1, Tone(440, 0.1, 44100, 0.5f));
    struct Case {
        const char* file;
        std::string message; // the start of the message
    };
    const Case cases[] = {
        {"libquellora-missing.so.1",
         "The sound file library (libquellora-missing.so.1) could not be loaded: "},
        // A library that loads but has none of the functions.
        {"libm.so.6", "The sound file library (libm.so.6) has no function sf_open_virtual"},
    };
    struct TRestore {
        ~TRestore() { SetSndfileLibraryFile(""); }
    } restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SetSndfileLibraryFile(c.file);
        std::string error;
        EXPECT_EQ(SndfileLibrary(&error), nullptr);
        EXPECT_TRUE(error.starts_with(c.message)) << error;
        EXPECT_FALSE(SndfileLibraryLoaded());
        // Streams for playing and streams for decoding only must fail in the same way, since both
        // need the library to read the file.
        for (const DWORD flags : {DWORD(0), BASS_STREAM_DECODE}) {
            EXPECT_EQ(BASS_StreamCreateFile(BASS_FALSE, Dir / "tone.wav", 0, 0, flags), 0u);
            EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
        }
        // A file that cannot be opened still says so.
        EXPECT_EQ(BASS_StreamCreateFile(BASS_FALSE, Dir / "missing.wav", 0, 0, 0), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
    }
    SetSndfileLibraryFile("");
    // The same file opens once the setting is put back, so an earlier failed load is not
    // remembered for the rest of the process.
    const HSTREAM stream = BASS_StreamCreateFile(BASS_FALSE, Dir / "tone.wav", 0, 0, 0);
    EXPECT_NE(stream, 0u) << BASS_ErrorGetCode();
    EXPECT_TRUE(SndfileLibraryLoaded());
    EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST_F(Engine, FormatsDecodeToTheirInfoAndLength) {
    struct Case {
        std::string name;
        int format;
        int rate;
        int channels;
        DWORD ctype;
        bool exactLength;
    };
    const Case cases[] = {
        {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, BASS_CTYPE_STREAM_WAV, true},
        {"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 1, BASS_CTYPE_STREAM_FLAC, true},
        {"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 2, BASS_CTYPE_STREAM_OGG, true},
        {"a.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1, BASS_CTYPE_STREAM_OPUS, false},
        {"a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, BASS_CTYPE_STREAM_MP3, false},
    };
    for (const Case& c : cases) {
        WriteEncodedSound(Dir / c.name, c.format, c.rate, c.channels,
                          Tone(440, 1.0, c.rate, 0.5f, c.channels));
        const HSTREAM stream = BASS_StreamCreateFile(BASS_FALSE, Dir / c.name, 0, 0, BASS_STREAM_DECODE);
        ASSERT_NE(stream, 0u) << c.name;
        BASS_CHANNELINFO info;
        ASSERT_TRUE(BASS_ChannelGetInfo(stream, &info));
        EXPECT_EQ(info.freq, DWORD(c.rate)) << c.name;
        EXPECT_EQ(info.chans, DWORD(c.channels)) << c.name;
        EXPECT_EQ(info.ctype, c.ctype) << c.name;
        EXPECT_EQ(info.filename, Dir / c.name);
        const double seconds =
            BASS_ChannelBytes2Seconds(stream, BASS_ChannelGetLength(stream, BASS_POS_BYTE));
        EXPECT_NEAR(seconds, 1.0, c.exactLength ? 1e-9 : 0.06) << c.name;
        // The decoded sound has the tone's level.
        DWORD loudest = 0;
        // Each level call on a decoding stream reads the next 20 ms, so 25 calls cover the first
        // half second. The low 16 bits are the left channel; an amplitude of 0.5 is 16384 there,
        // and the 10% leaves room for the lossy formats.
        for (int i = 0; i < 25; ++i)
            loudest = std::max(loudest, BASS_ChannelGetLevel(stream) & 0xFFFF);
        EXPECT_NEAR(double(loudest), 16384.0, 16384.0 * 0.1) << c.name;
        BASS_StreamFree(stream);
    }
}

// A decoding stream has no playback of its own: it counts as playing until its data runs out, and
// each level call moves it on by 20 ms, 882 frames at 44100 Hz.
TEST_F(Engine, DecodeStreamsReadOnDemandAndCannotPlay) {
    WriteSound(Dir / "a.wav", Wav16, 44100, 1, Tone(440, 0.1, 44100, 0.5f));
    const HSTREAM stream = BASS_StreamCreateFile(BASS_FALSE, Dir / "a.wav", 0, 0, BASS_STREAM_DECODE);
    EXPECT_FALSE(BASS_ChannelPlay(stream, BASS_FALSE));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DECODE);
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
    BASS_ChannelGetLevel(stream);
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 882u * 2); // 20 ms
    ASSERT_TRUE(BASS_ChannelSetPosition(stream, 4000 * 2, BASS_POS_DECODETO));
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 4000u * 2);
    // Decoding to a position also works backwards, from frame 4000 to frame 1000.
    ASSERT_TRUE(BASS_ChannelSetPosition(stream, 1000 * 2, BASS_POS_DECODETO));
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 1000u * 2);
    int reads = 0;
    // The limit of 100 only keeps a stream that never ends from hanging the test. From frame 1000
    // of 4410, three reads take 2646 frames and the fourth gets the remaining 764, which ends the
    // stream.
    while (BASS_ChannelIsActive(stream) == BASS_ACTIVE_PLAYING && reads < 100) {
        BASS_ChannelGetLevel(stream);
        ++reads;
    }
    EXPECT_EQ(reads, 4); // 3410 frames left: three full reads and a short one
    EXPECT_EQ(BASS_ChannelGetLevel(stream), ~DWORD(0));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ENDED);
    // Frame 5000 lies beyond the 4410 frames of the file.
    EXPECT_FALSE(BASS_ChannelSetPosition(stream, 5000 * 2, BASS_POS_DECODETO));
}

TEST_F(Engine, ALoopGoesOnFromTheStartUntilItIsSwitchedOff) {
    WriteSound(Dir / "a.wav", Wav16, 44100, 1, Tone(440, 0.05, 44100, 0.5f)); // 2205 frames
    const HSTREAM stream =
        BASS_StreamCreateFile(BASS_FALSE, Dir / "a.wav", 0, 0, BASS_STREAM_DECODE | BASS_SAMPLE_LOOP);
    ASSERT_NE(stream, 0u);
    for (int i = 0; i < 3; ++i)
        BASS_ChannelGetLevel(stream); // 882 frames each
    // Three reads take 2646 frames, 441 more than the file has, so the third one crosses the end
    // and the position is 441 frames into the second round.
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), (3u * 882 - 2205) * 2)
        << "past the start again";
    // What was decoded for the next round is dropped: the stream ends with this one.
    BASS_ChannelFlags(stream, 0, BASS_SAMPLE_LOOP);
    int reads = 0;
    while (BASS_ChannelIsActive(stream) == BASS_ACTIVE_PLAYING && reads < 100) {
        BASS_ChannelGetLevel(stream);
        ++reads;
    }
    // The 1764 frames left are exactly two reads of 882, so neither comes up short; only a third
    // read finds the end. In the test above, the short last read found it.
    EXPECT_EQ(reads, 3); // the 1764 frames left, then the end
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 2205u * 2);
}

TEST_F(Engine, SeekingStaysWithinTheStream) {
    WriteSound(Dir / "a.wav", Wav16, 44100, 2, Tone(440, 0.5, 44100, 0.5f, 2));
    const HSTREAM stream = BASS_StreamCreateFile(BASS_FALSE, Dir / "a.wav", 0, 0, 0);
    const QWORD length = BASS_ChannelGetLength(stream, BASS_POS_BYTE);
    EXPECT_EQ(length, 22050u * 4);
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(stream, 0.25), 11025u * 4);
    ASSERT_TRUE(BASS_ChannelSetPosition(stream, 11025 * 4, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 11025u * 4);
    // One stereo frame, 4 bytes, past the end. The seek is refused instead of being moved to the
    // end, and the old position stays.
    EXPECT_FALSE(BASS_ChannelSetPosition(stream, length + 4, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_POSITION);
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 11025u * 4);
}

// Handles go on counting across BASS_Free and a new BASS_Init, so a handle kept from before cannot
// reach a stream opened later. Dead ones here are a freed stream, one ended by BASS_Free, zero and
// a made-up value.
TEST_F(Engine, HandlesAreNeverReusedAndDeadHandlesFailCleanly) {
    WriteSound(Dir / "a.wav", Wav16, 44100, 1, Tone(440, 0.1, 44100, 0.5f));
    const HSTREAM first = BASS_StreamCreateFile(BASS_FALSE, Dir / "a.wav", 0, 0, 0);
    ASSERT_TRUE(BASS_StreamFree(first));
    const HSTREAM second = BASS_StreamCreateFile(BASS_FALSE, Dir / "a.wav", 0, 0, 0);
    EXPECT_NE(second, first);
    BASS_Free();
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    const HSTREAM third = BASS_StreamCreateFile(BASS_FALSE, Dir / "a.wav", 0, 0, 0);
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);

    for (const HSTREAM dead : {first, second, HSTREAM(0), HSTREAM(0xDEADBEEF)}) {
        // A value the failing attribute call must leave alone; it is still 7 below.
        float value = 7;
        BASS_CHANNELINFO info;
        EXPECT_FALSE(BASS_ChannelPlay(dead, BASS_FALSE));
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
        EXPECT_FALSE(BASS_ChannelPause(dead));
        EXPECT_FALSE(BASS_ChannelStop(dead));
        EXPECT_FALSE(BASS_StreamFree(dead));
        EXPECT_EQ(BASS_ChannelIsActive(dead), BASS_ACTIVE_STOPPED);
        EXPECT_EQ(BASS_StreamGetFilePosition(dead, BASS_FILEPOS_CURRENT), NoValue);
        EXPECT_EQ(BASS_ChannelGetLength(dead, BASS_POS_BYTE), NoValue);
        EXPECT_EQ(BASS_ChannelGetPosition(dead, BASS_POS_BYTE), NoValue);
        EXPECT_FALSE(BASS_ChannelSetPosition(dead, 0, BASS_POS_BYTE));
        EXPECT_FALSE(BASS_ChannelSetPosition(dead, 0, BASS_POS_DECODETO));
        EXPECT_FALSE(BASS_ChannelSetAttribute(dead, BASS_ATTRIB_VOL, 1));
        EXPECT_FALSE(BASS_ChannelGetAttribute(dead, BASS_ATTRIB_VOL, &value));
        EXPECT_EQ(value, 7);
        EXPECT_FALSE(BASS_ChannelGetInfo(dead, &info));
        EXPECT_EQ(BASS_ChannelFlags(dead, 0, 0), ~DWORD(0));
        EXPECT_EQ(BASS_ChannelGetDevice(dead), ~DWORD(0));
        EXPECT_EQ(BASS_ChannelGetLevel(dead), ~DWORD(0));
        EXPECT_LT(BASS_ChannelBytes2Seconds(dead, 100), 0.0);
        EXPECT_EQ(BASS_ChannelSeconds2Bytes(dead, 1.0), NoValue);
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    }
}

TEST_F(Engine, AttributesAreCheckedAndKept) {
    WriteSound(Dir / "a.wav", Wav16, 32000, 1, Tone(440, 0.1, 32000, 0.5f));
    const HSTREAM stream = BASS_StreamCreateFile(BASS_FALSE, Dir / "a.wav", 0, 0, 0);
    float value = 0;
    ASSERT_TRUE(BASS_ChannelGetAttribute(stream, BASS_ATTRIB_FREQ, &value));
    EXPECT_EQ(value, 32000.0f);
    ASSERT_TRUE(BASS_ChannelGetAttribute(stream, BASS_ATTRIB_VOL, &value));
    EXPECT_EQ(value, 1.0f);
    // NaN and an unknown attribute are refused, whereas a volume above 1 is accepted and clamped
    // to 1. This differs from the master volume, which refuses 1.5.
    EXPECT_FALSE(BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, std::nanf("")));
    EXPECT_FALSE(BASS_ChannelSetAttribute(stream, 99, 1.0f));
    ASSERT_TRUE(BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, 3.0f));
    ASSERT_TRUE(BASS_ChannelGetAttribute(stream, BASS_ATTRIB_VOL, &value));
    EXPECT_EQ(value, 1.0f);
    ASSERT_TRUE(BASS_ChannelSetAttribute(stream, BASS_ATTRIB_FREQ, 64000.0f));
    // A frequency of 0 means the file's own rate: after 64000 the attribute reads 32000 again.
    ASSERT_TRUE(BASS_ChannelSetAttribute(stream, BASS_ATTRIB_FREQ, 0.0f));
    ASSERT_TRUE(BASS_ChannelGetAttribute(stream, BASS_ATTRIB_FREQ, &value));
    EXPECT_EQ(value, 32000.0f);
    EXPECT_TRUE(BASS_ChannelSetDevice(stream, BASS_ChannelGetDevice(stream)));
    EXPECT_FALSE(BASS_ChannelSetDevice(stream, 77));
}

// Players on several threads while the main thread plays too, as sound presentations do.
TEST_F(Engine, StreamsOnManyThreadsAtOnce) {
    WriteSound(Dir / "a.wav", Wav16, 22050, 1, Tone(440, 0.05, 22050, 0.5f));
    const HSTREAM preview = BASS_StreamCreateFile(BASS_FALSE, Dir / "a.wav", 0, 0, BASS_SAMPLE_LOOP);
    ASSERT_TRUE(BASS_ChannelPlay(preview, BASS_FALSE));
    std::atomic<int> played{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 4; ++round) {
                const HSTREAM stream = BASS_StreamCreateFile(BASS_FALSE, Dir / "a.wav", 0, 0, 0);
                // A stream that could not be opened is skipped and shows up as a count below 24.
                if (!stream)
                    continue;
                BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, 0.1f);
                BASS_ChannelPlay(stream, BASS_FALSE);
                WaitUntil([&] { return BASS_ChannelGetPosition(stream, BASS_POS_BYTE) > 0; });
                BASS_ChannelPause(stream);
                BASS_ChannelPlay(stream, BASS_FALSE);
                // BASS_StreamFree returns 1 on success, so played counts the streams freed: 6
                // threads with 4 rounds each make 24.
                played += BASS_StreamFree(stream);
                // Asks for a handle that was just freed while other threads open and free streams;
                // it must not disturb them.
                BASS_ChannelIsActive(stream);
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        BASS_ChannelGetPosition(preview, BASS_POS_BYTE);
        BASS_ChannelSetAttribute(preview, BASS_ATTRIB_VOL, (i % 10) / 10.0f);
    }
    // Joined before the count is read, and before the locals that the threads use by reference go
    // away.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(played, 24);
    EXPECT_EQ(BASS_ChannelIsActive(preview), BASS_ACTIVE_PLAYING);
}

// The sound lasts 5 s, so it is still playing when the engine is freed. Its handle reads stopped
// from then on, first for want of an engine (BASS_ERROR_INIT) and, once there is a new one, as an
// unknown handle (BASS_ERROR_HANDLE).
TEST_F(Engine, FreeEndsStreamsStillPlaying) {
    WriteSound(Dir / "a.wav", Wav16, 44100, 1, Tone(440, 5, 44100, 0.5f));
    const HSTREAM stream = BASS_StreamCreateFile(BASS_FALSE, Dir / "a.wav", 0, 0, 0);
    ASSERT_TRUE(BASS_ChannelPlay(stream, BASS_FALSE));
    ASSERT_TRUE(BASS_Free());
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

} // namespace
