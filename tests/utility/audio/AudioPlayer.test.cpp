#include "utility/Tarn.Audio.h"

#include "platform/audio/SdlLibrary.h"
#include "platform/audio/SndfileLibrary.h"
#include "tests/platform/audio/AudioTestSupport.h"
#include "tests/platform/audio/PacedHttpServer.h"

#include <dlfcn.h>

#include <atomic>
#include <thread>

using namespace Tarn;
using namespace audio_test;

namespace {

constexpr int Wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

TEST(Level, MedAndSetMed) {
    struct Case {
        int32_t left, right, med;
    };
    for (const Case& c : {Case{3, 4, 3}, Case{-3, -4, -3}, Case{0, 0, 0}, Case{32768, 32768, 32768},
                          Case{INT32_MAX, INT32_MAX, INT32_MAX}}) {
        TLevel level{c.left, c.right};
        EXPECT_EQ(level.Med(), c.med) << c.left << " " << c.right;
    }
    // SetMed halves its value into both channels, rounding toward zero.
    for (const auto& [value, half] :
         {std::pair{7, 3}, {-7, -3}, {0, 0}, {1, 0}, {INT32_MIN, INT32_MIN / 2}}) {
        TLevel level{3, 4};
        level.SetMed(value);
        EXPECT_EQ(level.Left, half) << value;
        EXPECT_EQ(level.Right, half) << value;
    }
}

// Start-up without any audio system: the program's device is the silent one, on which a sound
// plays with the right status and position.
TEST(AudioStartUp, WithoutAnAudioSystemSoundsPlaySilently) {
    testing_support::TempDir dir;
    const std::string file = dir / "tone.wav";
    WriteSound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, Tone(440, 0.2, 44100, 0.5f));
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    InitializeAudio();
    {
        TAudioPlayer player;
        ASSERT_TRUE(player.OpenFile(file));
        // The default device until the first sound finds there is none.
        EXPECT_EQ(player.GetOutputDevice(), 1);
        player.Play();
        EXPECT_EQ(player.GetOutputDevice(), 0);
        EXPECT_EQ(player.GetPlayStatus(), psPlaying);
        EXPECT_TRUE(WaitUntil([&] { return player.GetPlayStatus() == psStopped; }));
        EXPECT_EQ(player.GetPosition(), 200);
    }
    FinalizeAudio();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// The program's device runs only while something plays.
TEST(AudioStartUp, TheDevicePausesWhileNothingPlays) {
    testing_support::TempDir dir;
    const std::string file = dir / "tone.wav";
    WriteSound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, Tone(440, 0.2, 44100, 0.5f));
    InitializeAudio();
    EXPECT_EQ(bass::BASS_IsStarted(), 0u);
    {
        TAudioPlayer first, second;
        ASSERT_TRUE(first.OpenFile(file));
        ASSERT_TRUE(second.OpenFile(file));
        first.Play();
        second.Play();
        EXPECT_EQ(bass::BASS_IsStarted(), 1u);
        first.Pause();
        EXPECT_EQ(bass::BASS_IsStarted(), 1u); // the other one still plays
        // A sound that ended by itself lets the device pause once its end is seen.
        EXPECT_TRUE(WaitUntil([&] { return second.GetPlayStatus() == psStopped; }));
        EXPECT_EQ(bass::BASS_IsStarted(), 0u);
        EXPECT_EQ(second.GetPosition(), 200);
        first.Play();
        EXPECT_EQ(bass::BASS_IsStarted(), 1u);
    }
    // Freeing a playing player lets it go as well.
    EXPECT_EQ(bass::BASS_IsStarted(), 0u);
    FinalizeAudio();
}

// Whether a library file is mapped into this process.
bool LibraryMapped(const char* file) {
    void* library = dlopen(file, RTLD_LAZY | RTLD_NOLOAD);
    if (library)
        dlclose(library);
    return library != nullptr;
}

bool AudioSystemMapped() {
    return LibraryMapped("libSDL2-2.0.so.0");
}

// Start-up loads no audio system and opens no device: the first sound does, on the disk driver
// here, and the device pauses again when it stops.
TEST(AudioStartUp, TheFirstSoundLoadsTheAudioSystemAndOpensTheDevice) {
    testing_support::TempDir dir;
    const std::string file = dir / "tone.wav";
    const std::string output = dir / "output.raw";
    WriteSound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, Tone(440, 0.2, 44100, 0.5f));
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    // The library under a name of this test's own, so that its loader sees it loaded for the first
    // time even when other tests of this process have loaded it before.
    const std::string library = dir / "libSDL2-2.0.so.0";
    std::filesystem::create_symlink(QUELLORA_SDL_LIBRARY, library);
    struct TRestore {
        ~TRestore() {
            bass::SetSdlLibraryFile("");
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        }
    } restore;
    bass::SetSdlLibraryFile(library);
    // This program does not link the library; run alone, nothing has loaded it yet.
    const bool mappedBefore = AudioSystemMapped();
    InitializeAudio();
    {
        TAudioPlayer player;
        ASSERT_TRUE(player.OpenFile(file));
        EXPECT_EQ(player.GetDuration(), 200);
        EXPECT_FALSE(bass::SdlLibraryLoaded());
        if (!mappedBefore) {
            EXPECT_FALSE(AudioSystemMapped());
        }
        EXPECT_EQ(bass::BASS_IsStarted(), 0u);
        EXPECT_FALSE(std::filesystem::exists(output));

        player.Play();
        EXPECT_TRUE(bass::SdlLibraryLoaded());
        EXPECT_TRUE(AudioSystemMapped());
        EXPECT_EQ(bass::BASS_IsStarted(), 1u);
        EXPECT_EQ(player.GetOutputDevice(), 1);
        const auto frames = [&] {
            std::error_code error;
            const auto size = std::filesystem::file_size(output, error);
            return error ? 0 : size / (2 * sizeof(float));
        };
        // The whole sound reaches the file, and the device keeps running until its end is seen.
        EXPECT_TRUE(WaitUntil([&] { return frames() >= 8820 + 8 * 1024; }));
        EXPECT_EQ(bass::BASS_IsStarted(), 1u);
        player.Stop();
        EXPECT_EQ(bass::BASS_IsStarted(), 0u);
        std::ifstream in(output, std::ios::binary);
        std::vector<float> samples(2 * frames());
        in.read(reinterpret_cast<char*>(samples.data()),
                static_cast<std::streamsize>(samples.size() * sizeof(float)));
        const std::vector<float> left = Channel(samples, 0);
        EXPECT_NEAR(Peak(left), 0.5f, 0.002f);
        EXPECT_NEAR(double(Span(left)), 8820, 2);
    }
    FinalizeAudio();
}

bool SoundFileLibraryMapped() {
    return LibraryMapped("libsndfile.so.1");
}

// Taken before any test runs: whether the program maps the library at start.
const bool SoundFileLibraryMappedAtStart = SoundFileLibraryMapped();

// Start-up loads no sound file library: the first sound that is decoded does.
TEST(AudioStartUp, TheFirstDecodedSoundLoadsTheSoundFileLibrary) {
    EXPECT_FALSE(SoundFileLibraryMappedAtStart);
    testing_support::TempDir dir;
    const std::string file = dir / "tone.wav";
    WriteSound(file, Wav16, 44100, 1, Tone(440, 0.2, 44100, 0.5f));
    // The library under a name of this test's own, as for the audio system above.
    const std::string library = dir / "libsndfile.so.1";
    std::filesystem::create_symlink(QUELLORA_SNDFILE_LIBRARY, library);
    struct TRestore {
        ~TRestore() { bass::SetSndfileLibraryFile(""); }
    } restore;
    bass::SetSndfileLibraryFile(library);
    // This program does not link the library; run alone, nothing has loaded it yet.
    const bool mappedBefore = SoundFileLibraryMapped();
    InitializeAudio();
    {
        TAudioPlayer player;
        // A file that cannot be opened needs no decoder.
        EXPECT_FALSE(player.OpenFile(dir / "missing.wav"));
        EXPECT_FALSE(bass::SndfileLibraryLoaded());
        if (!mappedBefore) {
            EXPECT_FALSE(SoundFileLibraryMapped());
        }
        ASSERT_TRUE(player.OpenFile(file));
        EXPECT_TRUE(bass::SndfileLibraryLoaded());
        EXPECT_TRUE(SoundFileLibraryMapped());
        EXPECT_EQ(player.GetDuration(), 200);
    }
    FinalizeAudio();
}

class AudioPlayer : public DiskEngine {};

TEST_F(AudioPlayer, MissingOrDamagedFilesOpenNothing) {
    std::ofstream(Dir / "bad.mp3") << std::string(3000, 'z');
    TAudioPlayer player;
    EXPECT_EQ(player.GetOpenedType(), sotClosed);
    EXPECT_TRUE(player.GetStreamDecoding());
    for (const std::string name : {"missing.wav", "bad.mp3", ""}) {
        EXPECT_FALSE(player.OpenFile(name.empty() ? Dir.Path() : Dir / name)) << name;
        EXPECT_EQ(player.GetOpenedType(), sotFile);
        EXPECT_EQ(player.Stream(), 0u);
        EXPECT_FALSE(player.IsFileOpen());
    }
    // Without a stream everything is harmless.
    player.Play();
    player.Stop();
    player.SetLoop(true);
    player.SetPosition(500);
    EXPECT_EQ(player.GetPlayStatus(), psStopped);
    EXPECT_EQ(player.GetDuration(), 0);
    EXPECT_EQ(player.GetPosition(), 0);
    EXPECT_EQ(player.GetSpeed(), 0.0f);
    EXPECT_FALSE(player.GetLoop());
    EXPECT_EQ(player.GetByteLength(), -1);
    EXPECT_FALSE(player.GetDecoder()->GetFileOpened());
}

TEST_F(AudioPlayer, PauseResumesAndStopRewinds) {
    const std::string file = Dir / "ramp.wav";
    // Twenty seconds (about a second on the disk driver), so that even a slow, loaded machine
    // pauses it long before its end.
    const std::vector<float> ramp = Ramp(20 * 44100);
    WriteSound(file, Wav16, 44100, 2, ramp);
    TAudioPlayer player;
    ASSERT_TRUE(player.OpenFile(file));
    EXPECT_EQ(player.GetDuration(), 20000);
    EXPECT_EQ(player.GetByteLength(), 20 * 44100 * 4);
    player.Play();
    EXPECT_TRUE(WaitUntil([&] { return player.GetPosition() >= 100; }));
    player.Pause();
    EXPECT_EQ(player.GetPlayStatus(), psPaused);
    const int64_t paused = player.GetPosition();
    WaitForOutput(2048);
    EXPECT_EQ(player.GetPosition(), paused);
    player.Play();
    EXPECT_EQ(player.GetPlayStatus(), psPlaying);
    EXPECT_TRUE(WaitUntil([&] { return player.GetPosition() >= 300; }));
    player.Stop();
    EXPECT_EQ(player.GetPlayStatus(), psStopped);
    EXPECT_EQ(player.GetPosition(), 0);
    // A buffer mixed before the stop may still be on its way to the file: silence follows it.
    ASSERT_TRUE(WaitForMixedOutput());
    const size_t stoppedAt = OutputFrames();
    player.Play();
    ASSERT_TRUE(WaitUntil([&] { return player.GetPlayStatus() == psStopped; }));
    EXPECT_EQ(player.GetPosition(), 20000);
    ASSERT_TRUE(WaitForMixedOutput());

    // After the stop the sound started again from its first frame and played whole, in order (a
    // decoder that falls behind on a loaded machine leaves silent gaps: the samples heard count).
    const std::vector<float> out = Output();
    ASSERT_LE(2 * stoppedAt, out.size());
    const std::vector<float> heard =
        Heard({out.begin() + 2 * static_cast<std::ptrdiff_t>(stoppedAt), out.end()});
    ASSERT_EQ(heard.size(), ramp.size());
    const auto mismatch = std::mismatch(heard.begin(), heard.end(), ramp.begin());
    EXPECT_TRUE(mismatch.first == heard.end())
        << "first difference at sample " << mismatch.first - heard.begin();
}

TEST_F(AudioPlayer, PropertiesReachTheStream) {
    const std::string file = Dir / "tone.wav";
    WriteSound(file, Wav16, 32000, 1, Tone(440, 1.0, 32000, 0.5f));
    TAudioPlayer player;
    ASSERT_TRUE(player.OpenFile(file));
    EXPECT_EQ(player.GetSpeed(), 1.0f);
    player.SetSpeed(2.0f);
    float frequency = 0;
    ASSERT_TRUE(bass::BASS_ChannelGetAttribute(player.Stream(), bass::BASS_ATTRIB_FREQ, &frequency));
    EXPECT_EQ(frequency, 64000.0f);
    EXPECT_EQ(player.GetSpeed(), 2.0f);
    player.SetVolume(0.25f);
    EXPECT_EQ(player.GetVolume(), 0.25f);
    player.SetSystemVolume(0.5f);
    EXPECT_EQ(player.GetSystemVolume(), 0.5f);
    EXPECT_FALSE(player.GetLoop());
    player.SetLoop(true);
    EXPECT_TRUE(player.GetLoop());
    player.SetLoop(true);
    EXPECT_TRUE(player.GetLoop());
    player.SetLoop(false);
    EXPECT_FALSE(player.GetLoop());
    player.SetPositionSeconds(0.25);
    EXPECT_EQ(player.GetPosition(), 250);
    EXPECT_DOUBLE_EQ(player.GetPositionSeconds(), 0.25);
    EXPECT_DOUBLE_EQ(player.GetDurationSeconds(), 1.0);
    EXPECT_EQ(player.GetSampleInfo().freq, 32000u);
    EXPECT_EQ(player.ChannelInfo().filename, file);
    int device = player.GetOutputDevice();
    EXPECT_TRUE(player.SetOutputDevice(device));
    int wrong = 42;
    EXPECT_FALSE(player.SetOutputDevice(wrong));
    const std::vector<std::string> devices = player.GetOutputDevices();
    ASSERT_GE(devices.size(), 2u);
    EXPECT_EQ(devices[0], "No sound");
    EXPECT_GE(player.GetCPUUsage(), 0.0f);
}

TEST_F(AudioPlayer, ReopenStartsAgainAtTheBeginningNotPlaying) {
    const std::string file = Dir / "tone.wav";
    WriteSound(file, Wav16, 44100, 1, Tone(440, 1.0, 44100, 0.5f));
    TAudioPlayer player;
    ASSERT_TRUE(player.OpenFile(file));
    const bass::HSTREAM first = player.Stream();
    player.SetPosition(400);
    player.Play();
    player.ReopenFile();
    EXPECT_NE(player.Stream(), first);
    EXPECT_TRUE(player.IsFileOpen());
    EXPECT_EQ(player.GetOpenedType(), sotFile);
    EXPECT_EQ(player.GetPosition(), 0);
    EXPECT_EQ(player.GetPlayStatus(), psStopped);
    EXPECT_EQ(bass::BASS_ChannelIsActive(first), bass::BASS_ACTIVE_STOPPED);
    player.CloseFile();
    EXPECT_EQ(player.GetOpenedType(), sotClosed);
    EXPECT_FALSE(player.IsFileOpen());
}

TEST_F(AudioPlayer, LevelsFollowTheLoudnessOfTheSound) {
    const std::string file = Dir / "steps.wav";
    std::vector<float> samples = Tone(440, 0.5, 44100, 0.8f);
    const std::vector<float> quiet = Tone(440, 0.5, 44100, 0.2f);
    samples.insert(samples.end(), quiet.begin(), quiet.end());
    WriteSound(file, Wav16, 44100, 1, samples);
    TAudioPlayer player;
    ASSERT_TRUE(player.OpenFile(file));
    std::unique_ptr<TAudioDecoder> decoder = player.GetDecoder();
    ASSERT_TRUE(decoder->GetFileOpened());
    EXPECT_EQ(decoder->GetSampleInfo().freq, 44100u);
    const std::vector<TLevel> levels = decoder->GetLevels(4);
    ASSERT_EQ(levels.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const double expected = (i < 2 ? 0.8 : 0.2) * 32768;
        EXPECT_NEAR(levels[i].Left, expected, 40) << i;
        EXPECT_EQ(levels[i].Left, levels[i].Right) << i;
    }
    // A used-up decoder, a count of zero or less, or more parts than reads never overrun.
    EXPECT_EQ(decoder->GetLevels(4), std::vector<TLevel>(4));
    TAudioDecoder fresh;
    ASSERT_TRUE(fresh.OpenFile(file));
    EXPECT_TRUE(fresh.GetLevels(0).empty());
    EXPECT_TRUE(fresh.GetLevels(-3).empty());
    const std::vector<TLevel> many = fresh.GetLevels(100000);
    EXPECT_EQ(many.size(), 100000u);
    TAudioDecoder none;
    EXPECT_FALSE(none.OpenFile(Dir / "missing.wav"));
    EXPECT_EQ(none.GetLevels(3), std::vector<TLevel>(3));
}

TEST_F(AudioPlayer, PlaysAUrlAndSeeksByDecoding) {
    PacedHttpServer server;
    const std::string file = Dir / "tone.wav";
    // Ten seconds: the disk driver plays it in about half a second, which leaves a loaded machine
    // time between the seeks and their checks.
    WriteSound(file, Wav16, 44100, 1, Tone(440, 10.0, 44100, 0.5f));
    server.Add("/tone.wav", ReadFile(file));
    TAudioPlayer player;
    ASSERT_TRUE(player.OpenURL(server.Url("/tone.wav")));
    EXPECT_EQ(player.GetOpenedType(), sotURL);
    player.Play();
    ASSERT_TRUE(WaitUntil([&] { return player.GetPosition() >= 200; }));
    player.SetPosition(6000);
    EXPECT_GE(player.GetPosition(), 6000);
    // Going back opens the download again and decodes up to the point.
    const bass::HSTREAM before = player.Stream();
    player.SetPosition(100);
    EXPECT_NE(player.Stream(), before);
    EXPECT_GE(player.GetPosition(), 100);
    EXPECT_LT(player.GetPosition(), 6000);
    ASSERT_TRUE(WaitUntil([&] { return player.GetPlayStatus() == psStopped; }));
    EXPECT_EQ(player.GetDuration(), 10000);
    ASSERT_TRUE(WaitForMixedOutput());
    EXPECT_NEAR(Peak(Output()), 0.5f, 0.001f);
    EXPECT_FALSE(player.OpenURL(server.Url("/missing.wav")));
    EXPECT_FALSE(player.IsFileOpen());
}

// Lengths and positions beyond 4 GiB of 16-bit samples: a sparse 8-bit WAV file of 3 GiB frames.
TEST_F(AudioPlayer, ByteLengthsAndPositionsBeyondFourGigabytes) {
    const std::string file = Dir / "long.wav";
    const uint32_t dataBytes = 0xC0000000u; // one byte per frame: mono, 8 bit, 8000 Hz
    std::vector<uint8_t> header;
    auto text = [&](const char* s) { header.insert(header.end(), s, s + 4); };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) { header.insert(header.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    text("RIFF"), u32(36 + dataBytes), text("WAVE");
    text("fmt "), u32(16), u16(1), u16(1), u32(8000), u32(8000), u16(1), u16(8);
    text("data"), u32(dataBytes);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    }
    std::filesystem::resize_file(file, header.size() + dataBytes); // a hole: nothing is written

    TAudioPlayer player;
    ASSERT_TRUE(player.OpenFile(file));
    const int64_t bytes = int64_t(dataBytes) * 2; // counted as 16-bit samples
    EXPECT_EQ(player.GetByteLength(), bytes);
    EXPECT_EQ(player.GetDuration(), int64_t(dataBytes) / 8);
    player.SetPosition(400000000); // 400 000 s: 6.4e9 bytes in
    EXPECT_EQ(player.GetPosition(), 400000000);
    EXPECT_EQ(bass::BASS_ChannelGetPosition(player.Stream(), bass::BASS_POS_BYTE), 6400000000u);
}

// Each sound presentation plays on its own thread with its own player, next to a preview player
// on the main thread.
TEST_F(AudioPlayer, PlayersOnSeveralThreads) {
    const std::string file = Dir / "tone.wav";
    WriteSound(file, Wav16, 44100, 1, Tone(440, 0.1, 44100, 0.1f));
    TAudioPlayer preview;
    ASSERT_TRUE(preview.OpenFile(file));
    preview.SetLoop(true);
    preview.Play();
    std::atomic<int> ended{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 5; ++i) {
        threads.emplace_back([&] {
            TAudioPlayer player;
            if (!player.OpenFile(file))
                return;
            player.SetVolume(0.2f);
            player.Play();
            if (WaitUntil([&] { return player.GetPlayStatus() == psStopped; }))
                ++ended;
        });
    }
    for (int i = 0; i < 100; ++i)
        preview.SetVolume(float(i % 10) / 10.0f);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(ended, 5);
    // Still playing; on a loaded machine its decoder may be a moment behind (stalled) at a loop.
    EXPECT_TRUE(WaitUntil([&] { return preview.GetPlayStatus() == psPlaying; }));
}

} // namespace
