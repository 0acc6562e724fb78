/*
 * These tests stream sound over HTTP from a local server and check what the stream reports and
 * plays while the body is still arriving. Bodies are either WAV files written to disk and read
 * back, or bytes built in memory by WavHeader and Samples. The server's thread reads its pacing
 * settings without a lock while it answers, so each test sets them before it opens a stream.
 * Lengths and positions are in bytes of decoded sound, so the WAV header does not count towards
 * them.
 */
#include "platform/audio/Bass.h"
#include "platform/audio/SndfileLibrary.h"
#include "platform/net/CurlLibrary.h"
#include "tests/platform/audio/AudioTestSupport.h"
#include "tests/platform/audio/PacedHttpServer.h"

using namespace bass;
using namespace audio_test;

namespace {

// All bits set, the value the length and position calls give when there is no answer, such as the
// length of a live stream that has not ended.
constexpr QWORD NoValue = ~QWORD(0);

// Each test gets its own server, so changed pacing, a released hold and the count of sent bytes do
// not carry over to the next test.
class UrlStream : public DiskEngine {
protected:
    PacedHttpServer Server;
};

// A WAV header for 16-bit sound; frames < 0 gives the header of a live stream, whose sizes are
// all ones because the end is not known.
std::string WavHeader(int rate, int channels, int64_t frames) {
    // Lowest byte first, as WAV wants: 44100 is 0xAC44 and becomes 44 AC 00 00.
    auto le32 = [](uint32_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    };
    auto le16 = [](uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
    // For 100 mono frames the data size is 200 and the RIFF size 236: the latter counts the whole
    // file except its first 8 bytes, and the header takes 44.
    const uint32_t data = frames < 0 ? 0xFFFFFFFFu : uint32_t(frames * channels * 2);
    const uint32_t riff = frames < 0 ? 0xFFFFFFFFu : data + 36;
    return "RIFF" + le32(riff) + "WAVEfmt " + le32(16) + le16(1) + le16(uint16_t(channels)) +
           le32(uint32_t(rate)) + le32(uint32_t(rate * channels * 2)) + le16(uint16_t(channels * 2)) +
           le16(16) + "data" + le32(data);
}

// 16-bit samples of a mono tone.
std::string Samples(const std::vector<float>& tone) {
    std::string bytes;
    for (float v : tone) {
        // Scaling by 32767 keeps a full-scale 1.0 inside 16 bits, where 32768 would overflow. 0.5
        // gives 16383.5, which rounds to 16384.
        const auto s = static_cast<int16_t>(std::lround(v * 32767.0f));
        bytes += char(s & 0xFF);
        bytes += char((s >> 8) & 0xFF);
    }
    return bytes;
}

TEST_F(UrlStream, PlaysFromALoopbackServerAsTheDataArrives) {
    const std::string file = Dir / "tone.wav";
    WriteSound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, Tone(440, 1.0, 44100, 0.5f));
    Server.Add("/tone.wav", ReadFile(file));
    Server.PieceBytes = 4096;
    const HSTREAM stream = BASS_StreamCreateURL(Server.Url("/tone.wav"), 0, BASS_UNICODE, nullptr, nullptr);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    BASS_CHANNELINFO info;
    ASSERT_TRUE(BASS_ChannelGetInfo(stream, &info));
    EXPECT_EQ(info.freq, 44100u);
    EXPECT_EQ(info.filename, Server.Url("/tone.wav"));
    EXPECT_NE(BASS_StreamGetFilePosition(stream, BASS_FILEPOS_CURRENT), NoValue);
    EXPECT_FALSE(BASS_ChannelSetPosition(stream, 1000, BASS_POS_BYTE)); // a download cannot seek
    ASSERT_TRUE(BASS_ChannelPlay(stream, BASS_FALSE));
    ASSERT_TRUE(WaitUntilStopped(stream));
    // One second of 16-bit mono is 44100 frames of 2 bytes, 88200 in all.
    EXPECT_EQ(BASS_ChannelGetLength(stream, BASS_POS_BYTE), 44100u * 2);
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 44100u * 2);
    // Every frame reached the output once and in order, with stalls (if any) as silence between.
    auto sounding = [](const std::vector<float>& samples) {
        // Dropping zeros removes the silence of a stall, but also the tone's own zero samples. The
        // expected tone therefore goes through the same filter, or the two would differ in length.
        std::vector<float> result;
        std::copy_if(samples.begin(), samples.end(), std::back_inserter(result),
                     [](float v) { return v != 0.0f; });
        return result;
    };
    const std::vector<float> tone = Tone(440, 1.0, 44100, 0.5f);
    // The file holds 16-bit samples, so the expected values are rounded to steps of 1/32768 to
    // allow an exact comparison.
    std::vector<float> expected;
    for (float v : tone)
        expected.push_back(std::lround(v * 32768.0f) / 32768.0f);
    EXPECT_EQ(sounding(Channel(Output(), 0)), sounding(expected));
}

TEST_F(UrlStream, DecodesToAPositionWhileDownloading) {
    const std::string file = Dir / "tone.wav";
    WriteSound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 2, Tone(440, 2.0, 22050, 0.5f, 2));
    Server.Add("/tone.wav", ReadFile(file));
    Server.PieceBytes = 8192;
    const HSTREAM stream =
        BASS_StreamCreateURL(Server.Url("/tone.wav"), 0, BASS_STREAM_DECODE, nullptr, nullptr);
    ASSERT_NE(stream, 0u);
    // 88200 bytes is one second of 16-bit stereo at 22050 Hz, half of the sound. This mode decodes
    // forward to the target instead of seeking, so it can work on a download.
    ASSERT_TRUE(BASS_ChannelSetPosition(stream, 22050 * 4, BASS_POS_DECODETO));
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 22050u * 4);
    EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST_F(UrlStream, FailuresGiveNoStream) {
    Server.Add("/noise.wav", std::string(20000, 'x'));
    struct Case {
        std::string url;
        int error;
    };
    // The error tells the stages apart: a body that arrives but is not sound gives FILEFORM, while
    // a 404, a refused connection and a URL that is not HTTP give FILEOPEN.
    for (const Case& c : {Case{Server.Url("/missing.wav"), BASS_ERROR_FILEOPEN},
                          Case{Server.Url("/noise.wav"), BASS_ERROR_FILEFORM},
                          Case{"http://127.0.0.1:1/none.wav", BASS_ERROR_FILEOPEN},
                          Case{"file:///etc/passwd", BASS_ERROR_FILEOPEN}}) {
        EXPECT_EQ(BASS_StreamCreateURL(c.url, 0, 0, nullptr, nullptr), 0u) << c.url;
        EXPECT_EQ(BASS_ErrorGetCode(), c.error) << c.url;
    }
}

TEST_F(UrlStream, NoHTTPLibraryGivesNoStream) {
    Server.Add("/tone.wav", WavHeader(44100, 1, 100) + Samples(std::vector<float>(100, 0.0f)));
    // The library choice is not part of the fixture, so a destructor undoes it however the test is
    // left.
    struct TRestore {
        ~TRestore() { net::SetCurlLibraryFile(""); }
    } restore;
    net::SetCurlLibraryFile("libquellora-missing.so.4");
    EXPECT_EQ(BASS_StreamCreateURL(Server.Url("/tone.wav"), 0, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
    net::SetCurlLibraryFile("");
    // The same URL now opens, which shows that the earlier failure was not remembered.
    const HSTREAM stream =
        BASS_StreamCreateURL(Server.Url("/tone.wav"), 0, BASS_STREAM_DECODE, nullptr, nullptr);
    EXPECT_NE(stream, 0u) << BASS_ErrorGetCode();
    EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST_F(UrlStream, NoSoundFileLibraryGivesNoStream) {
    Server.Add("/tone.wav", WavHeader(44100, 1, 100) + Samples(std::vector<float>(100, 0.0f)));
    struct TRestore {
        ~TRestore() { SetSndfileLibraryFile(""); }
    } restore;
    SetSndfileLibraryFile("libquellora-missing.so.1");
    EXPECT_EQ(BASS_StreamCreateURL(Server.Url("/tone.wav"), 0, 0, nullptr, nullptr), 0u);
    // Without the decoder the result is the same error as for a body in an unknown format.
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    SetSndfileLibraryFile("");
    const HSTREAM stream =
        BASS_StreamCreateURL(Server.Url("/tone.wav"), 0, BASS_STREAM_DECODE, nullptr, nullptr);
    EXPECT_NE(stream, 0u) << BASS_ErrorGetCode();
    EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST_F(UrlStream, ALiveStreamOpensAfterItsFirstBlockAndPlaysAsItComes) {
    Server.Add("/live", WavHeader(44100, 1, -1) + Samples(Tone(440, 3.0, 44100, 0.5f)));
    Server.SendLength = false;
    Server.PieceBytes = 8192;
    // Four pieces of 8192 bytes. Less the 44-byte header they hold 32724 bytes of sound, about
    // 0.37 seconds.
    Server.HoldAfter = 32768; // the rest follows once released
    const HSTREAM stream = BASS_StreamCreateURL(
        Server.Url("/live"), 0, BASS_UNICODE | BASS_STREAM_STATUS | BASS_STREAM_BLOCK, nullptr, nullptr);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    // Had opening needed more than the held part, it would have returned only after the server's
    // hold ran out, and this flag would be set.
    EXPECT_FALSE(Server.HoldTimedOut()) << "the stream opened only when the download went on";
    EXPECT_EQ(BASS_ChannelGetLength(stream, BASS_POS_BYTE), NoValue);
    EXPECT_EQ(BASS_StreamGetFilePosition(stream, BASS_FILEPOS_SIZE), NoValue);
    ASSERT_TRUE(BASS_ChannelPlay(stream, BASS_FALSE));
    // It plays what has come, then waits for more.
    ASSERT_TRUE(WaitUntil(
        [&] {
            // Both conditions are needed: a stall at position 0 would only show that nothing had
            // played yet.
            return BASS_ChannelGetPosition(stream, BASS_POS_BYTE) > 0 &&
                   BASS_ChannelIsActive(stream) == BASS_ACTIVE_STALLED;
        },
        5000));
    const QWORD held = BASS_ChannelGetPosition(stream, BASS_POS_BYTE);
    EXPECT_GT(held, 0u);
    EXPECT_LE(held, 32768u);
    Server.Release();
    ASSERT_TRUE(WaitUntilStopped(stream));
    // Three seconds of mono, 264600 bytes: the stall neither lost nor repeated any data.
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 3u * 44100 * 2);
    EXPECT_EQ(BASS_ChannelGetLength(stream, BASS_POS_BYTE), 3u * 44100 * 2) << "known at the end";
    EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST_F(UrlStream, ABoundedDownloadKeepsAWindowNotTheWholeStream) {
    // Four minutes of stereo silence: 42 MB, far more than the window and the socket buffers.
    constexpr int64_t Frames = 4 * 60 * 44100;
    const std::string silence(size_t(Frames) * 4, '\0');
    // Length decides both whether the server sends a Content-Length and whether the WAV header has
    // real sizes. Whole says whether the entire body should be fetched without playing.
    struct Case {
        const char* What;
        bool Length;
        DWORD Flags;
        bool Whole;
    } cases[] = {
        {"the block flag", true, BASS_STREAM_BLOCK, false},
        {"a stream without a length", false, 0, false},
        {"a download of known length", true, 0, true},
    };
    // With no pause between pieces, a count that stands still means that the client has stopped
    // reading and the server's send is blocked.
    Server.PieceBytes = 65536;
    Server.PauseMs = 0;
    for (const Case& c : cases) {
        const std::string body = WavHeader(44100, 2, c.Length ? Frames : -1) + silence;
        Server.Add("/long.wav", body);
        Server.SendLength = c.Length;
        // The server's count runs on over all its connections, so each case measures from its own
        // start.
        const size_t before = Server.Sent();
        const HSTREAM stream = BASS_StreamCreateURL(Server.Url("/long.wav"), 0, c.Flags, nullptr, nullptr);
        ASSERT_NE(stream, 0u) << c.What << ": error " << BASS_ErrorGetCode();
        // Not played: the download goes as far as the stream lets it, until it has not moved
        // for a while. (The limit only stops a hang: a loaded machine may take a minute for the
        // whole download.)
        size_t last = 0;
        int still = 0;
        ASSERT_TRUE(WaitUntil(
            [&] {
                const size_t sent = Server.Sent() - before;
                // Counts polls in a row without progress, and any new byte starts it again. A
                // bounded case ends after 500 such polls, while a whole download ends only when
                // every byte is sent.
                still = sent == last ? still + 1 : 0;
                last = sent;
                return sent == body.size() || (!c.Whole && still >= 500);
            },
            180000))
            << c.What << ": " << last << " of " << body.size() << " bytes sent";
        if (!c.Whole) {
            // Half is about 21 MB, which leaves ample room for the window and the socket buffers.
            EXPECT_LT(last, body.size() / 2) << c.What;
        }
        // The server answers one connection at a time, so the next case is served only after this
        // one's connection has ended.
        EXPECT_TRUE(BASS_StreamFree(stream));
    }
}

TEST_F(UrlStream, FreeingStopsADownloadInProgress) {
    const std::string file = Dir / "long.wav";
    WriteSound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, Tone(440, 10.0, 44100, 0.5f, 2));
    Server.Add("/long.wav", ReadFile(file));
    Server.PieceBytes = 1024;
    // Ten seconds of stereo is 1764000 bytes, or 1723 pieces. At 5 ms each the download takes over
    // 8 seconds, so it is still running when the stream is freed.
    Server.PauseMs = 5;
    const HSTREAM stream = BASS_StreamCreateURL(Server.Url("/long.wav"), 0, 0, nullptr, nullptr);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, BASS_FALSE));
    EXPECT_TRUE(BASS_StreamFree(stream));
    // A freed handle reads as stopped.
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
}

} // namespace
