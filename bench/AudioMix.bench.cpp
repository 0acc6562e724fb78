// Mixing cost of the audio engine in CPU seconds per second of audio (the process's CPU time from
// the scheduler, which a busy machine does not inflate as it does wall time) with the factor over
// real time beside it, and the delay from Play to the first
// sound at the output counted in device buffers. Never touches the real audio device: mixing
// runs on the silent device under a virtual clock, the delay is read from SDL's disk driver.

#include "platform/audio/Bass.h"
#include "platform/rtl/VirtualClock.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace bass;

namespace {

std::string TempFolder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/quellora-bench-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

std::string WriteMp3(const std::string& folder, int index) {
    const std::string path = folder + "/tone" + std::to_string(index) + ".mp3";
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<float> samples(2 * 44100 * 5);
    for (size_t i = 0; i < samples.size() / 2; ++i)
        samples[2 * i] = samples[2 * i + 1] = 0.3f * std::sin(2 * M_PI * (220 + 55 * index) * i / 44100);
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / 2));
    sf_close(file);
    return path;
}

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// 8 MP3 streams playing: CPU seconds per second of audio, and audio seconds mixed per wall-clock
// second (the factor over real time).
void MixEightMp3Streams(benchmark::State& state) {
    const std::string folder = TempFolder();
    setenv("SDL_AUDIODRIVER", "none-for-bench", 1);
    rtl::VirtualClock clock(0);
    rtl::SetCurrentClock(&clock);
    BASS_Init(-1, 44100, 0, nullptr, nullptr);
    for (int i = 0; i < 8; ++i) {
        const HSTREAM stream = BASS_StreamCreateFile(BASS_FALSE, WriteMp3(folder, i), 0, 0, BASS_SAMPLE_LOOP);
        BASS_ChannelPlay(stream, BASS_FALSE);
    }
    clock.WaitUntilIdle([] { return 1; });
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        clock.Advance(1000);
        clock.WaitUntilIdle([] { return 1; });
    }
    // Each iteration mixes one second of audio.
    state.counters["cpu_s_per_audio_s"] =
        (ProcessCpuSeconds() - cpuStart) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    BASS_Free();
    rtl::SetCurrentClock(nullptr);
    std::filesystem::remove_all(folder);
}
BENCHMARK(MixEightMp3Streams)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t FileFrames(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size / (2 * sizeof(float));
}

// Output frames from Play to the first sound, in device buffers (1024 frames).
void PlayToFirstSound(benchmark::State& state) {
    const std::string folder = TempFolder();
    const std::string output = folder + "/output.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "2", 1);
    BASS_Init(-1, 44100, 0, nullptr, nullptr);
    const std::string file = WriteMp3(folder, 0);
    double worst = 0, total = 0;
    for (auto _ : state) {
        const HSTREAM stream = BASS_StreamCreateFile(BASS_FALSE, file, 0, 0, 0);
        const size_t before = FileFrames(output);
        BASS_ChannelPlay(stream, BASS_FALSE);
        while (BASS_ChannelGetPosition(stream, BASS_POS_BYTE) < 4 * 4096)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        BASS_StreamFree(stream);
        while (FileFrames(output) < before + 4096)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The first sounding frame after the moment of Play.
        std::ifstream in(output, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(before * 2 * sizeof(float)));
        size_t frame = before;
        float pair[2];
        while (in.read(reinterpret_cast<char*>(pair), sizeof(pair)) && pair[0] == 0.0f && pair[1] == 0.0f)
            ++frame;
        const double buffers = static_cast<double>(frame - before) / 1024.0;
        worst = std::max(worst, buffers);
        total += buffers;
        // Let the output settle back to silence between rounds.
        while (FileFrames(output) < frame + 4096)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    state.counters["buffers_mean"] = total / static_cast<double>(state.iterations());
    state.counters["buffers_worst"] = worst;
    BASS_Free();
    std::filesystem::remove_all(folder);
}
BENCHMARK(PlayToFirstSound)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
