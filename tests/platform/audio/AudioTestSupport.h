#pragma once
// Test support for the audio engine: sound files (16-bit WAV written directly, other formats with
// libsndfile), an engine on SDL's "disk" driver whose output file the tests read back, and polling
// waits (the limits only stop a hang).

#include "platform/audio/Bass.h"
#include "tests/support/PollUntil.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace audio_test {

constexpr int OutRate = 44100;

// A sample as a 16-bit value: v stands for v / 32768.
inline long Pcm16(float sample) {
    return std::clamp<long>(std::lround(sample * 32768.0f), -32768, 32767);
}

// Writes interleaved samples as a 16-bit WAV file; format must be SF_FORMAT_WAV | SF_FORMAT_PCM_16.
// Written directly, so that making a test sound neither needs nor loads the sound file library.
inline void WriteSound(const std::string& path, int format, int rate, int channels,
                       const std::vector<float>& samples) {
    ASSERT_EQ(format, SF_FORMAT_WAV | SF_FORMAT_PCM_16) << "other formats: WriteEncodedSound";
    std::string bytes;
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    const auto dataSize = static_cast<uint32_t>(samples.size() * 2);
    bytes += "RIFF";
    put(36 + dataSize, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2); // PCM
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * 2, 4);
    put(channels * 2, 2);
    put(16, 2);
    bytes += "data";
    put(dataSize, 4);
    for (const float sample : samples)
        put(static_cast<uint16_t>(Pcm16(sample)), 2);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    ASSERT_TRUE(out) << path;
}

// Writes interleaved samples in any format the sound file library writes (e.g. SF_FORMAT_FLAC |
// SF_FORMAT_PCM_24); a test program that calls it links the library.
inline void WriteEncodedSound(const std::string& path, int format, int rate, int channels,
                              const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    const auto frames = static_cast<sf_count_t>(samples.size() / channels);
    ASSERT_EQ(sf_writef_float(file, samples.data(), frames), frames);
    sf_close(file);
}

// A sine of hz at amplitude, the same on every channel.
inline std::vector<float> Tone(double hz, double seconds, int rate, float amplitude, int channels = 1) {
    const auto frames = static_cast<size_t>(seconds * rate);
    std::vector<float> samples(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * channels + c] = amplitude * static_cast<float>(std::sin(2 * M_PI * hz * i / rate));
    return samples;
}

// Stereo 16-bit values that tell every frame apart and are never zero: left counts up, right down.
inline std::vector<float> Ramp(size_t frames) {
    std::vector<float> samples(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        samples[2 * i] = static_cast<float>(1 + i % 30000) / 32768.0f;
        samples[2 * i + 1] = -static_cast<float>(1 + i % 30000) / 32768.0f;
    }
    return samples;
}

inline bool WaitUntil(const std::function<bool()>& condition, int limitMs = 20000) {
    return testing_support::PollUntil(condition, limitMs);
}

// The engine on the disk driver: every buffer the device plays lands in a file, at about 20
// times real speed. A derived fixture may set InitFlags before SetUp.
class DiskEngine : public ::testing::Test {
protected:
    void SetUp() override {
        OutputFile = Dir / "output.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", OutputFile.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
        ASSERT_TRUE(bass::BASS_Init(-1, OutRate, InitFlags, nullptr, nullptr));
    }
    void TearDown() override {
        bass::BASS_Free();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // What reached the output so far, as interleaved stereo floats.
    std::vector<float> Output() const {
        std::ifstream in(OutputFile, std::ios::binary | std::ios::ate);
        const auto bytes = static_cast<size_t>(in.tellg()) / (2 * sizeof(float)) * (2 * sizeof(float));
        std::vector<float> samples(bytes / sizeof(float));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(bytes));
        return samples;
    }
    size_t OutputFrames() const {
        std::error_code error;
        const auto size = std::filesystem::file_size(OutputFile, error);
        return error ? 0 : size / (2 * sizeof(float));
    }
    // Waits until the output has grown by frames more frames.
    void WaitForOutput(size_t frames) {
        const size_t target = OutputFrames() + frames;
        ASSERT_TRUE(WaitUntil([&] { return OutputFrames() >= target; }));
    }
    // Waits until the output's last frames frames are silent on both channels: what was mixed
    // before (and may still be on its way to the file) has been followed by that much silence.
    void WaitForSilentOutput(size_t frames) {
        ASSERT_TRUE(WaitUntil([&] {
            const size_t have = OutputFrames();
            if (have < frames)
                return false;
            std::vector<float> tail(2 * frames);
            std::ifstream in(OutputFile, std::ios::binary);
            in.seekg(static_cast<std::streamoff>((have - frames) * 2 * sizeof(float)));
            in.read(reinterpret_cast<char*>(tail.data()),
                    static_cast<std::streamsize>(tail.size() * sizeof(float)));
            return in && std::all_of(tail.begin(), tail.end(), [](float v) { return v == 0.0f; });
        }));
    }
    // Waits until what was mixed so far has reached the file: the device writes a buffer after its
    // mix returns, so a few more buffers must follow.
    bool WaitForMixedOutput() {
        const size_t target = OutputFrames() + 4 * 1024;
        return WaitUntil([&] { return OutputFrames() >= target; });
    }
    // Waits until the stream reads stopped and all it played has reached the file.
    bool WaitUntilStopped(bass::DWORD handle) {
        return WaitUntil([&] { return bass::BASS_ChannelIsActive(handle) == bass::BASS_ACTIVE_STOPPED; }) &&
               WaitForMixedOutput();
    }

    bass::DWORD InitFlags = 0;
    testing_support::TempDir Dir;
    std::string OutputFile;
};

// Samples of one channel (0 left, 1 right) of interleaved stereo.
inline std::vector<float> Channel(const std::vector<float>& stereo, int channel) {
    std::vector<float> result;
    result.reserve(stereo.size() / 2);
    for (size_t i = channel; i < stereo.size(); i += 2)
        result.push_back(stereo[i]);
    return result;
}

inline float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float v : samples)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

// How many samples lie from the first to the last that is not silent.
inline size_t Span(const std::vector<float>& samples) {
    size_t first = samples.size(), last = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] != 0.0f) {
            first = std::min(first, i);
            last = i;
        }
    }
    return last >= first ? last - first + 1 : 0;
}

// The samples that are not silent, in order.
inline std::vector<float> Heard(const std::vector<float>& samples) {
    std::vector<float> heard;
    std::copy_if(samples.begin(), samples.end(), std::back_inserter(heard),
                 [](float v) { return v != 0.0f; });
    return heard;
}

// Samples as they read back from the 16-bit file WriteSound makes of them.
inline std::vector<float> AsWritten(const std::vector<float>& samples) {
    std::vector<float> written(samples.size());
    std::transform(samples.begin(), samples.end(), written.begin(),
                   [](float v) { return static_cast<float>(Pcm16(v)) / 32768.0f; });
    return written;
}

// Upward zero crossings per second over the non-silent part of a mono signal.
inline double Frequency(const std::vector<float>& samples) {
    size_t first = samples.size(), last = 0, crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i] != 0.0f) {
            first = std::min(first, i);
            last = i;
        }
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
            ++crossings;
    }
    return last > first ? crossings * double(OutRate) / double(last - first) : 0.0;
}

} // namespace audio_test
