/*
 * Plays a mix function's stereo float frames either on an SDL device or on a thread that keeps
 * time without sound. In both cases the output pulls: SDL's callback or the silent thread calls
 * the mix function whenever frames are due, away from the thread that opened the output.
 * StartAudioSystem has to succeed before devices are listed or opened, while the silent output
 * needs no SDL. Destroying an output ends its calls to the mix function.
 */
#include "platform/audio/AudioOutput.h"

#include "platform/audio/SdlLibrary.h"
#include "platform/rtl/Clock.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace bass {

namespace {

constexpr int OutputBufferFrames = 1024;

class TSystemOutput final : public TAudioOutput {
public:
    TSystemOutput(const TSdlLibrary& sdl, TMixFunction mix) : FSdl(sdl), FMix(std::move(mix)) {}
    ~TSystemOutput() override {
        // Closing here, in the destructor's body, comes before FMix is destroyed, so a callback
        // still running finds it intact. After a failed Open the device is 0 and there is nothing
        // to close.
        if (FDevice)
            FSdl.CloseAudioDevice(FDevice); // waits for a running callback
    }

    bool Open(const std::string& name, int rate) {
        SDL_AudioSpec want{};
        want.freq = rate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = OutputBufferFrames;
        want.callback = &TSystemOutput::Callback;
        // SDL keeps this address, so the object must stay in place while the device is open.
        want.userdata = this;
        SDL_AudioSpec have{};
        // No allowed changes: SDL converts to whatever the hardware takes.
        FDevice = FSdl.OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &want, &have, 0);
        if (FDevice == 0)
            return false;
        FFrames = have.samples;
        // SDL opens a device paused; the callback starts only now, with FFrames already set.
        FSdl.PauseAudioDevice(FDevice, 0);
        return true;
    }

    int BufferFrames() const override { return FFrames; }

private:
    static void Callback(void* user, Uint8* stream, int length) {
        auto* self = static_cast<TSystemOutput*>(user);
        // The length is in bytes and a frame is two floats, 8 bytes: 8192 bytes are 1024 frames.
        self->FMix(reinterpret_cast<float*>(stream), length / static_cast<int>(2 * sizeof(float)));
    }

    const TSdlLibrary& FSdl;
    TMixFunction FMix;
    SDL_AudioDeviceID FDevice = 0;
    int FFrames = OutputBufferFrames;
};

// Pulls the mix in steps of at most one buffer so that, on the current clock, as many frames have
// been mixed as real output would have played.
class TSilentOutput final : public TAudioOutput {
public:
    TSilentOutput(int rate, TMixFunction mix) : FRate(rate), FMix(std::move(mix)) {
        FThread = std::thread([this] { Run(); });
    }
    ~TSilentOutput() override {
        {
            std::lock_guard<std::mutex> lock(FLock);
            FStop = true;
        }
        FWake.notify_all();
        FThread.join();
    }

    int BufferFrames() const override { return OutputBufferFrames; }

private:
    void Run() {
        rtl::Clock& clock = rtl::CurrentClock();
        std::vector<float> buffer(2 * OutputBufferFrames);
        const int64_t start = clock.MonotonicMs();
        int64_t mixed = 0;
        std::unique_lock<std::mutex> lock(FLock);
        while (!FStop) {
            // Runs one buffer ahead of the clock: at 48000 Hz, 10 ms after the start, 480 + 1024 =
            // 1504 frames are due, mixed as 1024 and 480. Counting from the start keeps rounding
            // errors from adding up.
            const int64_t due = (clock.MonotonicMs() - start) * FRate / 1000 + OutputBufferFrames;
            // The mix runs unlocked, so the destructor can set FStop meanwhile; the frames already
            // due are still finished first.
            lock.unlock();
            while (mixed < due) {
                const int frames = static_cast<int>(std::min<int64_t>(due - mixed, OutputBufferFrames));
                FMix(buffer.data(), frames);
                mixed += frames;
            }
            lock.lock();
            // Half a buffer's time, 10 ms at 48000 Hz, so the thread wakes before its lead is used
            // up.
            const int64_t waitMs = std::max<int64_t>(1, OutputBufferFrames * 1000 / FRate / 2);
            clock.WaitFor(lock, FWake, waitMs, [this] { return FStop; });
        }
    }

    const int FRate;
    TMixFunction FMix;
    std::mutex FLock;
    std::condition_variable FWake;
    bool FStop = false;
    std::thread FThread;
};

} // namespace

// SDL counts these starts, so each successful one needs its own StopAudioSystem.
bool StartAudioSystem() {
    const TSdlLibrary* sdl = SdlLibrary();
    return sdl && sdl->InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void StopAudioSystem() {
    if (const TSdlLibrary* sdl = SdlLibrary())
        sdl->QuitSubSystem(SDL_INIT_AUDIO);
}

std::vector<std::string> AudioSystemOutputs() {
    std::vector<std::string> names;
    const TSdlLibrary* sdl = SdlLibrary();
    if (!sdl)
        return names;
    // SDL may return -1 for an unknown count; the loop then adds nothing.
    const int count = sdl->GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* name = sdl->GetAudioDeviceName(i, 0);
        // A device without a name keeps its place, so positions match SDL's indexes.
        names.emplace_back(name ? name : "");
    }
    return names;
}

std::unique_ptr<TAudioOutput> OpenSystemOutput(const std::string& name, int rate, TMixFunction mix) {
    const TSdlLibrary* sdl = SdlLibrary();
    if (!sdl)
        return nullptr;
    auto output = std::make_unique<TSystemOutput>(*sdl, std::move(mix));
    if (!output->Open(name, rate))
        return nullptr;
    return output;
}

std::unique_ptr<TAudioOutput> OpenSilentOutput(int rate, TMixFunction mix) {
    return std::make_unique<TSilentOutput>(rate, std::move(mix));
}

} // namespace bass
