#include "platform/audio/Bass.h"
#include "tests/platform/audio/AudioTestSupport.h"
#include "tests/platform/audio/LoopbackServer.h"

using namespace bass;
using namespace audio_test;

namespace {

constexpr QWORD NoValue = ~QWORD(0);

class UrlStream : public DiskEngine {
protected:
    LoopbackServer Server;
};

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
    EXPECT_EQ(BASS_ChannelGetLength(stream, BASS_POS_BYTE), 44100u * 2);
    EXPECT_EQ(BASS_ChannelGetPosition(stream, BASS_POS_BYTE), 44100u * 2);
    // Every frame reached the output once and in order, with stalls (if any) as silence between.
    auto sounding = [](const std::vector<float>& samples) {
        std::vector<float> result;
        std::copy_if(samples.begin(), samples.end(), std::back_inserter(result),
                     [](float v) { return v != 0.0f; });
        return result;
    };
    const std::vector<float> tone = Tone(440, 1.0, 44100, 0.5f);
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
    for (const Case& c : {Case{Server.Url("/missing.wav"), BASS_ERROR_FILEOPEN},
                          Case{Server.Url("/noise.wav"), BASS_ERROR_FILEFORM},
                          Case{"http://127.0.0.1:1/none.wav", BASS_ERROR_FILEOPEN},
                          Case{"file:///etc/passwd", BASS_ERROR_FILEOPEN}}) {
        EXPECT_EQ(BASS_StreamCreateURL(c.url, 0, 0, nullptr, nullptr), 0u) << c.url;
        EXPECT_EQ(BASS_ErrorGetCode(), c.error) << c.url;
    }
}

TEST_F(UrlStream, FreeingStopsADownloadInProgress) {
    const std::string file = Dir / "long.wav";
    WriteSound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, Tone(440, 10.0, 44100, 0.5f, 2));
    Server.Add("/long.wav", ReadFile(file));
    Server.PieceBytes = 1024;
    Server.PauseMs = 5;
    const HSTREAM stream = BASS_StreamCreateURL(Server.Url("/long.wav"), 0, 0, nullptr, nullptr);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, BASS_FALSE));
    EXPECT_TRUE(BASS_StreamFree(stream));
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
}

} // namespace
