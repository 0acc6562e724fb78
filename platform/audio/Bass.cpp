#include "platform/audio/Bass.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/ChannelSource.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/UrlSource.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace bass {

namespace {

constexpr QWORD NoValue = ~QWORD(0);
constexpr DWORD NoDword = ~DWORD(0);
constexpr int BlockFrames = 1024;
constexpr int BytesPerSample = 2; // lengths and positions count 16-bit samples

thread_local int LastError = BASS_OK;

template <typename T> T Fail(int code, T result) {
    LastError = code;
    return result;
}

template <typename T> T Succeed(T result) {
    LastError = BASS_OK;
    return result;
}

enum class TPull { Frame, End, Wait };

// One stream: its source and where it stands. Guarded by the engine lock.
struct TChannel {
    DWORD Handle = 0;
    DWORD Flags = 0;
    std::string Name;
    std::unique_ptr<TChannelSource> Source;
    int Rate = 0;
    int Chans = 0;

    DWORD State = BASS_ACTIVE_STOPPED;
    bool Ended = false;
    bool Stalled = false;
    float Volume = 1.0f;
    float Freq = 0.0f;
    DWORD Level = 0;

    // Frames read from the source and not yet used.
    std::vector<float> Block;
    int64_t BlockCount = 0;
    int64_t BlockNext = 0;
    int64_t NextIndex = 0; // source index of the next frame the block hands out

    // Linear interpolation between frame A (index PosA) and frame B at fraction Frac.
    float A[2] = {0, 0};
    float B[2] = {0, 0};
    int64_t PosA = 0;
    int64_t PosB = 0;
    bool HaveA = false;
    bool HaveB = false;
    bool SourceEnded = false;
    double Frac = 0.0;

    bool IsDecode() const { return (Flags & BASS_STREAM_DECODE) != 0; }
    bool IsLoop() const { return (Flags & BASS_SAMPLE_LOOP) != 0; }

    // Makes sure the block has a frame left to hand out (Frame), or tells why not. Only takes
    // what the source has decoded already (a loop's start follows its end there).
    TPull Refill() {
        if (BlockNext < BlockCount)
            return TPull::Frame;
        if (Block.empty())
            Block.resize(static_cast<size_t>(BlockFrames) * Chans);
        int64_t first = NextIndex;
        BlockCount = Source->Read(Block.data(), BlockFrames, &first);
        BlockNext = 0;
        if (BlockCount == 0)
            return Source->Waiting() ? TPull::Wait : TPull::End;
        NextIndex = first;
        return TPull::Frame;
    }

    // The next source frame as a stereo pair.
    TPull Pull(float* frame, int64_t* index) {
        if (const TPull got = Refill(); got != TPull::Frame)
            return got;
        const float* in = Block.data() + BlockNext * Chans;
        frame[0] = in[0];
        frame[1] = Chans > 1 ? in[1] : in[0];
        ++BlockNext;
        *index = NextIndex++;
        return TPull::Frame;
    }

    bool SeekTo(int64_t frame) {
        if (!Source->Seek(frame))
            return false;
        NextIndex = frame;
        BlockCount = BlockNext = 0;
        HaveA = HaveB = SourceEnded = false;
        Frac = 0.0;
        Ended = false;
        return true;
    }

    // Gives up the interpolation pair so that reading goes on from the play point. A source that
    // cannot seek loses the pair's frames.
    void DropPair() {
        if (!HaveA || SeekTo(PosA))
            return;
        HaveA = HaveB = SourceEnded = false;
        Frac = 0.0;
    }

    // Source frames played so far (a step past A counts before B has been fetched).
    int64_t Position() const { return HaveA ? PosA + static_cast<int64_t>(Frac) : NextIndex; }

    void Finish() {
        State = BASS_ACTIVE_STOPPED;
        Ended = true;
        Stalled = false;
    }

    // Mixes up to frames output frames at outRate into out, scaled by gain.
    void Mix(float* out, int frames, int outRate, float gain) {
        const double step = static_cast<double>(Freq) / outRate;
        Stalled = false;
        Ended = false;
        if (step == 1.0 && !HaveA) {
            MixDirect(out, frames, gain);
            return;
        }
        float peakL = 0, peakR = 0;
        for (int i = 0; i < frames; ++i) {
            // Make A the frame at or before the play point and B the one after it.
            for (;;) {
                if (!HaveA) {
                    const TPull got = Pull(A, &PosA);
                    if (got == TPull::End) {
                        Finish();
                        break;
                    }
                    if (got == TPull::Wait) {
                        Stalled = true;
                        break;
                    }
                    HaveA = true;
                }
                if (!HaveB && !SourceEnded) {
                    const TPull got = Pull(B, &PosB);
                    if (got == TPull::Wait) {
                        Stalled = true;
                        break;
                    }
                    HaveB = got == TPull::Frame;
                    SourceEnded = got == TPull::End;
                }
                if (Frac < 1.0)
                    break;
                Frac -= 1.0;
                if (HaveB) {
                    A[0] = B[0];
                    A[1] = B[1];
                    PosA = PosB;
                    HaveB = false;
                } else {
                    HaveA = false;
                }
            }
            if (Ended || Stalled)
                break;
            float left = A[0], right = A[1];
            if (HaveB && Frac > 0.0) {
                const float t = static_cast<float>(Frac);
                left += (B[0] - A[0]) * t;
                right += (B[1] - A[1]) * t;
            }
            peakL = std::max(peakL, std::fabs(left));
            peakR = std::max(peakR, std::fabs(right));
            out[2 * i] += left * gain;
            out[2 * i + 1] += right * gain;
            Frac += step;
        }
        Level = MakeLevel(peakL, peakR);
    }

    // At the device's rate, with no interpolation pair pending, every output frame is the next
    // source frame: runs of frames go straight from the block to the output.
    void MixDirect(float* out, int frames, float gain) {
        float peakL = 0, peakR = 0;
        const int64_t right = Chans > 1 ? 1 : 0; // mono plays on both sides
        for (int i = 0; i < frames;) {
            const TPull got = Refill();
            if (got == TPull::End) {
                Finish();
                break;
            }
            if (got == TPull::Wait) {
                Stalled = true;
                break;
            }
            const int64_t run = std::min<int64_t>(frames - i, BlockCount - BlockNext);
            const float* in = Block.data() + BlockNext * Chans;
            for (int64_t k = 0; k < run; ++k, ++i) {
                const float l = in[k * Chans], r = in[k * Chans + right];
                peakL = std::max(peakL, std::fabs(l));
                peakR = std::max(peakR, std::fabs(r));
                out[2 * i] += l * gain;
                out[2 * i + 1] += r * gain;
            }
            BlockNext += run;
            NextIndex += run;
        }
        Level = MakeLevel(peakL, peakR);
    }

    // Reads up to frames source frames without playing them, as far as they have been decoded;
    // keeps their peaks in peakL and peakR and returns how many were read.
    int64_t Skip(int64_t frames, float& peakL, float& peakR) {
        float frame[2];
        int64_t index;
        int64_t done = 0;
        for (; done < frames; ++done) {
            const TPull got = Pull(frame, &index);
            if (got == TPull::End) {
                Finish();
                break;
            }
            if (got == TPull::Wait)
                break;
            peakL = std::max(peakL, std::fabs(frame[0]));
            peakR = std::max(peakR, std::fabs(frame[1]));
        }
        return done;
    }

    static DWORD MakeLevel(float left, float right) {
        auto scale = [](float v) { return static_cast<DWORD>(std::lround(std::min(v, 1.0f) * 32768.0f)); };
        return scale(left) | (scale(right) << 16);
    }
};

using TChannelRef = std::shared_ptr<TChannel>;

// The device and every stream on it.
class TEngine {
public:
    // The device every stream plays on: the one asked for until the output is first opened, then
    // 0 when the audio system or its output could not be opened.
    int Device = 0;
    // The output is opened at BASS_Init, or with BASS_DEVICE_PAUSED at the first BASS_Start.
    bool Opened = false;
    bool SystemStarted = false;
    // What BASS_Start opens again: a system output of this name (empty: the default), or the silent one.
    bool SystemOutput = false;
    std::string OutputName;
    std::unique_ptr<TAudioOutput> Output;
    std::map<DWORD, TChannelRef> Channels;
    float MasterVolume = 1.0f;
    float Cpu = 0.0f;
    int OutRate = 44100;
    std::vector<float> Scratch;

    void Mix(float* out, int frames);
};

// The engine lock guards everything below and every channel. The output's thread holds the
// audio system's own lock while it mixes, so the audio system is never called with the engine
// lock held: device changes are serialised by the device lock instead (taken first).
std::mutex TheDeviceLock;
std::mutex TheLock;
std::unique_ptr<TEngine> TheEngine;
DWORD TheNextHandle = 1; // never reused, also across BASS_Free and BASS_Init

void TEngine::Mix(float* out, int frames) {
    const auto started = std::chrono::steady_clock::now();
    std::fill(out, out + 2 * frames, 0.0f);
    std::lock_guard<std::mutex> lock(TheLock);
    for (auto& [handle, channel] : Channels) {
        if (channel->State == BASS_ACTIVE_PLAYING)
            channel->Mix(out, frames, OutRate, channel->Volume * MasterVolume);
    }
    for (int i = 0; i < 2 * frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double share = 100.0 * spent * OutRate / std::max(frames, 1);
    Cpu = static_cast<float>(0.9 * Cpu + 0.1 * share);
}

// The channel of handle, with the lock held; nullptr (error set) when there is none.
TChannel* Find(DWORD handle) {
    if (!TheEngine)
        return Fail(BASS_ERROR_INIT, nullptr);
    auto it = TheEngine->Channels.find(handle);
    if (it == TheEngine->Channels.end())
        return Fail(BASS_ERROR_HANDLE, nullptr);
    return it->second.get();
}

HSTREAM AddChannel(std::unique_ptr<TChannelSource> source, const std::string& name, DWORD flags) {
    auto channel = std::make_shared<TChannel>();
    channel->Flags = flags & (BASS_STREAM_DECODE | BASS_SAMPLE_LOOP | BASS_STREAM_BLOCK | BASS_STREAM_STATUS);
    channel->Name = name;
    channel->Rate = source->Rate();
    channel->Chans = source->Channels();
    channel->Freq = static_cast<float>(channel->Rate);
    source->SetLoop(channel->IsLoop());
    channel->Source = std::move(source);
    std::unique_lock<std::mutex> lock(TheLock);
    if (!TheEngine || TheNextHandle == 0) {
        lock.unlock(); // the source may join threads when it goes
        channel.reset();
        return Fail(TheEngine ? BASS_ERROR_MEM : BASS_ERROR_INIT, HSTREAM(0));
    }
    channel->Handle = TheNextHandle++;
    TheEngine->Channels.emplace(channel->Handle, channel);
    return Succeed(channel->Handle);
}

bool Initialised() {
    std::lock_guard<std::mutex> lock(TheLock);
    return TheEngine != nullptr;
}

QWORD BytesOf(const TChannel& channel, int64_t frames) {
    return static_cast<QWORD>(frames) * channel.Chans * BytesPerSample;
}

int64_t FramesOf(const TChannel& channel, QWORD bytes) {
    return static_cast<int64_t>(bytes / (static_cast<QWORD>(channel.Chans) * BytesPerSample));
}

// Opens the output that plays the engine's mix, with the device lock held and the engine lock not.
// The first time it starts the audio system and opens the output asked for; when either fails the
// engine keeps time on the silent device from then on.
std::unique_ptr<TAudioOutput> OpenOutput(TEngine& engine) {
    auto mix = [&engine](float* out, int frames) { engine.Mix(out, frames); };
    if (!engine.Opened) {
        engine.Opened = true;
        if (engine.Device != 0) {
            if (!engine.SystemStarted)
                engine.SystemStarted = StartAudioSystem();
            if (engine.SystemStarted) {
                if (auto output = OpenSystemOutput(engine.OutputName, engine.OutRate, mix)) {
                    engine.SystemOutput = true;
                    return output;
                }
            }
            std::lock_guard<std::mutex> lock(TheLock);
            engine.Device = 0;
        }
    } else if (engine.SystemOutput) {
        if (auto output = OpenSystemOutput(engine.OutputName, engine.OutRate, mix))
            return output;
    }
    return OpenSilentOutput(engine.OutRate, mix);
}

} // namespace

int BASS_ErrorGetCode() {
    return LastError;
}

BOOL BASS_Init(int device, DWORD freq, DWORD flags, void* win, const void* clsid) {
    std::lock_guard<std::mutex> deviceLock(TheDeviceLock);
    if (Initialised())
        return Fail(BASS_ERROR_ALREADY, BASS_FALSE);
    if (device < -1 || freq < 8000 || freq > 192000)
        return Fail(device < -1 ? BASS_ERROR_DEVICE : BASS_ERROR_ILLPARAM, BASS_FALSE);
    auto engine = std::make_unique<TEngine>();
    engine->OutRate = static_cast<int>(freq);
    engine->Device = device == -1 ? 1 : device;
    if (device >= 2) {
        // A named output is looked up now, so that a wrong number fails here. Without an audio
        // system the engine plays on the silent device.
        engine->SystemStarted = StartAudioSystem();
        if (engine->SystemStarted) {
            const std::vector<std::string> outputs = AudioSystemOutputs();
            if (static_cast<size_t>(device - 2) >= outputs.size()) {
                StopAudioSystem();
                return Fail(BASS_ERROR_DEVICE, BASS_FALSE);
            }
            engine->OutputName = outputs[static_cast<size_t>(device - 2)];
        } else {
            engine->Device = 0;
        }
    }
    if ((flags & BASS_DEVICE_PAUSED) == 0)
        engine->Output = OpenOutput(*engine);
    std::lock_guard<std::mutex> lock(TheLock);
    TheEngine = std::move(engine);
    return Succeed(BASS_TRUE);
}

BOOL BASS_Pause() {
    std::lock_guard<std::mutex> deviceLock(TheDeviceLock);
    std::unique_ptr<TAudioOutput> output;
    {
        std::lock_guard<std::mutex> lock(TheLock);
        if (!TheEngine)
            return Fail(BASS_ERROR_INIT, BASS_FALSE);
        output = std::move(TheEngine->Output);
    }
    // Closing the output waits for a mix in progress, which takes the engine lock.
    output.reset();
    return Succeed(BASS_TRUE);
}

BOOL BASS_Start() {
    std::lock_guard<std::mutex> deviceLock(TheDeviceLock);
    TEngine* engine = nullptr;
    {
        std::lock_guard<std::mutex> lock(TheLock);
        if (!TheEngine)
            return Fail(BASS_ERROR_INIT, BASS_FALSE);
        if (TheEngine->Output)
            return Succeed(BASS_TRUE);
        engine = TheEngine.get();
    }
    // The device lock keeps the engine alive; the new output mixes through the engine lock.
    std::unique_ptr<TAudioOutput> output = OpenOutput(*engine);
    std::lock_guard<std::mutex> lock(TheLock);
    engine->Output = std::move(output);
    return Succeed(BASS_TRUE);
}

DWORD BASS_IsStarted() {
    std::lock_guard<std::mutex> lock(TheLock);
    return TheEngine && TheEngine->Output ? 1 : 0;
}

BOOL BASS_Free() {
    std::lock_guard<std::mutex> deviceLock(TheDeviceLock);
    std::unique_ptr<TEngine> engine;
    {
        std::lock_guard<std::mutex> lock(TheLock);
        if (!TheEngine)
            return Fail(BASS_ERROR_INIT, BASS_FALSE);
        engine = std::move(TheEngine);
    }
    // Closing the output waits for a mix in progress, which takes the engine lock.
    engine->Output.reset();
    std::map<DWORD, TChannelRef> channels;
    {
        std::lock_guard<std::mutex> lock(TheLock);
        channels.swap(engine->Channels);
    }
    channels.clear();
    if (engine->SystemStarted)
        StopAudioSystem();
    return Succeed(BASS_TRUE);
}

BOOL BASS_GetDeviceInfo(DWORD device, BASS_DEVICEINFO* info) {
    if (!info)
        return Fail(BASS_ERROR_ILLPARAM, BASS_FALSE);
    std::lock_guard<std::mutex> deviceLock(TheDeviceLock);
    int current = -1;
    {
        std::lock_guard<std::mutex> lock(TheLock);
        current = TheEngine ? TheEngine->Device : -1;
    }
    BASS_DEVICEINFO result;
    if (device == 0) {
        result.name = "No sound";
        result.driver = "";
    } else {
        // The audio system is reference counted: starting it here leaves a running device alone.
        if (!StartAudioSystem())
            return Fail(BASS_ERROR_DEVICE, BASS_FALSE);
        const std::vector<std::string> outputs = AudioSystemOutputs();
        StopAudioSystem();
        if (device == 1) {
            result.name = "Default";
            result.flags |= BASS_DEVICE_DEFAULT;
        } else if (device - 2 < outputs.size()) {
            result.name = outputs[device - 2];
        } else {
            return Fail(BASS_ERROR_DEVICE, BASS_FALSE);
        }
    }
    result.flags |= BASS_DEVICE_ENABLED;
    if (static_cast<int>(device) == current)
        result.flags |= BASS_DEVICE_INIT;
    *info = std::move(result);
    return Succeed(BASS_TRUE);
}

float BASS_GetVolume() {
    std::lock_guard<std::mutex> lock(TheLock);
    if (!TheEngine)
        return Fail(BASS_ERROR_INIT, -1.0f);
    return Succeed(TheEngine->MasterVolume);
}

BOOL BASS_SetVolume(float volume) {
    std::lock_guard<std::mutex> lock(TheLock);
    if (!TheEngine)
        return Fail(BASS_ERROR_INIT, BASS_FALSE);
    if (!(volume >= 0.0f && volume <= 1.0f))
        return Fail(BASS_ERROR_ILLPARAM, BASS_FALSE);
    TheEngine->MasterVolume = volume;
    return Succeed(BASS_TRUE);
}

float BASS_GetCPU() {
    std::lock_guard<std::mutex> lock(TheLock);
    if (!TheEngine)
        return Fail(BASS_ERROR_INIT, 0.0f);
    return Succeed(TheEngine->Cpu);
}

HSTREAM BASS_StreamCreateFile(BOOL mem, const std::string& file, QWORD offset, QWORD length, DWORD flags) {
    // Streams from memory and from a part of a file are not used here.
    if (mem || offset != 0 || length != 0)
        return Fail(BASS_ERROR_NOTAVAIL, HSTREAM(0));
    if (!Initialised())
        return Fail(BASS_ERROR_INIT, HSTREAM(0));
    // Decoding starts outside the lock: opening a file may take a while. The start is decoded
    // here, so that the stream can play at once; the rest is decoded ahead on the source's worker.
    std::unique_ptr<TByteReader> reader = OpenFileReader(file);
    if (!reader)
        return Fail(BASS_ERROR_FILEOPEN, HSTREAM(0));
    std::unique_ptr<TSoundDecoder> decoder = TSoundDecoder::Open(std::move(reader));
    if (!decoder)
        return Fail(BASS_ERROR_FILEFORM, HSTREAM(0));
    TSourceOptions options;
    options.CanSeek = decoder->Seekable();
    options.Frames = decoder->Frames();
    options.FileSize = decoder->Reader().Size();
    options.PrefillFrames = int64_t(options.AheadSeconds) * decoder->Rate();
    return AddChannel(MakeDecoderSource(std::move(decoder), std::move(options)), file, flags);
}

HSTREAM BASS_StreamCreateURL(const std::string& url, DWORD offset, DWORD flags, void* proc, void* user) {
    if (offset != 0 || proc)
        return Fail(BASS_ERROR_NOTAVAIL, HSTREAM(0));
    if (!Initialised())
        return Fail(BASS_ERROR_INIT, HSTREAM(0));
    int error = BASS_OK;
    std::unique_ptr<TChannelSource> source = OpenUrlSource(url, (flags & BASS_STREAM_BLOCK) != 0, &error);
    if (!source)
        return Fail(error, HSTREAM(0));
    return AddChannel(std::move(source), url, flags);
}

BOOL BASS_StreamFree(HSTREAM handle) {
    TChannelRef channel;
    {
        std::lock_guard<std::mutex> lock(TheLock);
        if (!Find(handle))
            return BASS_FALSE;
        auto it = TheEngine->Channels.find(handle);
        channel = std::move(it->second);
        TheEngine->Channels.erase(it);
    }
    channel.reset(); // outside the lock: a download thread is joined here
    return Succeed(BASS_TRUE);
}

QWORD BASS_StreamGetFilePosition(HSTREAM handle, DWORD mode) {
    std::lock_guard<std::mutex> lock(TheLock);
    TChannel* channel = Find(handle);
    if (!channel)
        return NoValue;
    int64_t value = -1;
    if (mode == BASS_FILEPOS_CURRENT)
        value = channel->Source->FilePosition();
    else if (mode == BASS_FILEPOS_SIZE)
        value = channel->Source->FileSize();
    else
        return Fail(BASS_ERROR_ILLPARAM, NoValue);
    if (value < 0)
        return Fail(BASS_ERROR_NOTAVAIL, NoValue);
    return Succeed(static_cast<QWORD>(value));
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
    std::lock_guard<std::mutex> lock(TheLock);
    TChannel* channel = Find(handle);
    if (!channel)
        return BASS_FALSE;
    if (channel->IsDecode())
        return Fail(BASS_ERROR_DECODE, BASS_FALSE);
    // A stream that has played to its end starts over, as a restart does.
    if (restart || channel->Ended) {
        if (!channel->SeekTo(0) && restart)
            return Fail(BASS_ERROR_POSITION, BASS_FALSE);
    }
    channel->State = BASS_ACTIVE_PLAYING;
    return Succeed(BASS_TRUE);
}

BOOL BASS_ChannelPause(DWORD handle) {
    std::lock_guard<std::mutex> lock(TheLock);
    TChannel* channel = Find(handle);
    if (!channel)
        return BASS_FALSE;
    if (channel->IsDecode())
        return Fail(BASS_ERROR_DECODE, BASS_FALSE);
    if (channel->State != BASS_ACTIVE_PLAYING)
        return Fail(channel->State == BASS_ACTIVE_PAUSED ? BASS_ERROR_ALREADY : BASS_ERROR_NOPLAY,
                    BASS_FALSE);
    channel->State = BASS_ACTIVE_PAUSED;
    return Succeed(BASS_TRUE);
}

BOOL BASS_ChannelStop(DWORD handle) {
    std::lock_guard<std::mutex> lock(TheLock);
    TChannel* channel = Find(handle);
    if (!channel)
        return BASS_FALSE;
    if (channel->IsDecode())
        return Fail(BASS_ERROR_DECODE, BASS_FALSE);
    channel->State = BASS_ACTIVE_STOPPED;
    return Succeed(BASS_TRUE);
}

DWORD BASS_ChannelIsActive(DWORD handle) {
    std::lock_guard<std::mutex> lock(TheLock);
    TChannel* channel = Find(handle);
    if (!channel)
        return BASS_ACTIVE_STOPPED;
    LastError = BASS_OK;
    if (channel->IsDecode())
        return channel->Ended ? BASS_ACTIVE_STOPPED : BASS_ACTIVE_PLAYING;
    if (channel->State == BASS_ACTIVE_PLAYING && channel->Stalled)
        return BASS_ACTIVE_STALLED;
    return channel->State;
}

BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info) {
    std::lock_guard<std::mutex> lock(TheLock);
    TChannel* channel = Find(handle);
    if (!channel)
        return BASS_FALSE;
    if (!info)
        return Fail(BASS_ERROR_ILLPARAM, BASS_FALSE);
    BASS_CHANNELINFO result;
    result.freq = static_cast<DWORD>(channel->Rate);
    result.chans = static_cast<DWORD>(channel->Chans);
    result.flags = channel->Flags;
    result.ctype = channel->Source->Kind();
    result.origres = channel->Source->Bits();
    result.filename = channel->Name;
    *info = std::move(result);
    return Succeed(BASS_TRUE);
}

DWORD BASS_ChannelFlags(DWORD handle, DWORD flags, DWORD mask) {
    std::lock_guard<std::mutex> lock(TheLock);
    TChannel* channel = Find(handle);
    if (!channel)
        return NoDword;
    const DWORD changeable = mask & BASS_SAMPLE_LOOP;
    channel->Flags = (channel->Flags & ~changeable) | (flags & changeable);
    channel->Source->SetLoop(channel->IsLoop());
    return Succeed(channel->Flags);
}

BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value) {
    std::lock_guard<std::mutex> lock(TheLock);
    TChannel* channel = Find(handle);
    if (!channel)
        return BASS_FALSE;
    if (std::isnan(value))
        return Fail(BASS_ERROR_ILLPARAM, BASS_FALSE);
    if (attrib == BASS_ATTRIB_VOL) {
        channel->Volume = std::clamp(value, 0.0f, 1.0f);
    } else if (attrib == BASS_ATTRIB_FREQ) {
        // 0 restores the source's rate; the rest is kept within what mixing can follow.
        channel->Freq =
            value == 0.0f ? static_cast<float>(channel->Rate) : std::clamp(value, 100.0f, 1000000.0f);
    } else {
        return Fail(BASS_ERROR_ILLPARAM, BASS_FALSE);
    }
    return Succeed(BASS_TRUE);
}

BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float* value) {
    std::lock_guard<std::mutex> lock(TheLock);
    TChannel* channel = Find(handle);
    if (!channel)
        return BASS_FALSE;
    if (!value || (attrib != BASS_ATTRIB_VOL && attrib != BASS_ATTRIB_FREQ))
        return Fail(BASS_ERROR_ILLPARAM, BASS_FALSE);
    *value = attrib == BASS_ATTRIB_VOL ? channel->Volume : channel->Freq;
    return Succeed(BASS_TRUE);
}

QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode) {
    std::lock_guard<std::mutex> lock(TheLock);
    TChannel* channel = Find(handle);
    if (!channel)
        return NoValue;
    if (mode != BASS_POS_BYTE)
        return Fail(BASS_ERROR_NOTAVAIL, NoValue);
    const int64_t frames = channel->Source->Frames();
    if (frames < 0)
        return Fail(BASS_ERROR_NOTAVAIL, NoValue);
    return Succeed(BytesOf(*channel, frames));
}

QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode) {
    std::lock_guard<std::mutex> lock(TheLock);
    TChannel* channel = Find(handle);
    if (!channel)
        return NoValue;
    if (mode != BASS_POS_BYTE)
        return Fail(BASS_ERROR_NOTAVAIL, NoValue);
    return Succeed(BytesOf(*channel, channel->Position()));
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode) {
    TChannelRef ref;
    int64_t target = 0;
    {
        std::lock_guard<std::mutex> lock(TheLock);
        TChannel* channel = Find(handle);
        if (!channel)
            return BASS_FALSE;
        target = FramesOf(*channel, pos);
        const int64_t length = channel->Source->Frames();
        if (mode == BASS_POS_BYTE) {
            if ((length >= 0 && target > length) || !channel->SeekTo(target))
                return Fail(BASS_ERROR_POSITION, BASS_FALSE);
            return Succeed(BASS_TRUE);
        }
        if (mode != BASS_POS_DECODETO)
            return Fail(BASS_ERROR_NOTAVAIL, BASS_FALSE);
        // Decoding to a point behind the current one starts from the beginning.
        if (target < channel->Position() && !channel->SeekTo(0))
            return Fail(BASS_ERROR_POSITION, BASS_FALSE);
        ref = TheEngine->Channels[handle];
    }
    // Decode forward in pieces; a download may have to be waited for, without the lock.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(TheLock);
            if (!TheEngine || TheEngine->Channels.count(handle) == 0)
                return Fail(BASS_ERROR_HANDLE, BASS_FALSE);
            TChannel& channel = *ref;
            channel.DropPair();
            const int64_t from = channel.Position();
            if (from >= target)
                return Succeed(BASS_TRUE);
            float peakL = 0, peakR = 0;
            const int64_t skipped = channel.Skip(std::min<int64_t>(target - from, 65536), peakL, peakR);
            if (channel.Ended)
                return Fail(BASS_ERROR_POSITION, BASS_FALSE);
            if (skipped > 0)
                continue;
        }
        ref->Source->WaitForData(100);
    }
}

double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos) {
    std::lock_guard<std::mutex> lock(TheLock);
    TChannel* channel = Find(handle);
    if (!channel)
        return -1.0;
    if (pos == NoValue)
        return Fail(BASS_ERROR_ILLPARAM, -1.0);
    const double bytesPerSecond = static_cast<double>(channel->Rate) * channel->Chans * BytesPerSample;
    return Succeed(static_cast<double>(pos) / bytesPerSecond);
}

QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double pos) {
    std::lock_guard<std::mutex> lock(TheLock);
    TChannel* channel = Find(handle);
    if (!channel)
        return NoValue;
    if (!(pos >= 0.0) || pos > 1e9)
        return Fail(BASS_ERROR_ILLPARAM, NoValue);
    // Whole frames, so that a position never falls inside a frame.
    const auto frames = static_cast<int64_t>(pos * channel->Rate);
    return Succeed(BytesOf(*channel, frames));
}

DWORD BASS_ChannelGetDevice(DWORD handle) {
    std::lock_guard<std::mutex> lock(TheLock);
    if (!Find(handle))
        return NoDword;
    return Succeed(static_cast<DWORD>(TheEngine->Device));
}

BOOL BASS_ChannelSetDevice(DWORD handle, DWORD device) {
    std::lock_guard<std::mutex> lock(TheLock);
    if (!Find(handle))
        return BASS_FALSE;
    // One device is open at a time: a stream can only move to it.
    if (static_cast<int>(device) != TheEngine->Device)
        return Fail(BASS_ERROR_DEVICE, BASS_FALSE);
    return Succeed(BASS_TRUE);
}

DWORD BASS_ChannelGetLevel(DWORD handle) {
    TChannelRef ref;
    int64_t left = 0;
    {
        std::lock_guard<std::mutex> lock(TheLock);
        TChannel* channel = Find(handle);
        if (!channel)
            return NoDword;
        if (!channel->IsDecode()) {
            if (channel->State != BASS_ACTIVE_PLAYING)
                return Fail(BASS_ERROR_NOPLAY, NoDword);
            return Succeed(channel->Level);
        }
        if (channel->Ended)
            return Fail(BASS_ERROR_ENDED, NoDword);
        ref = TheEngine->Channels[handle];
        left = std::max(1, channel->Rate / 50);
    }
    // A decode stream decodes its next 20 ms; what the worker has not decoded yet is waited for
    // without the lock.
    float peakL = 0, peakR = 0;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(TheLock);
            if (!TheEngine || TheEngine->Channels.count(handle) == 0)
                return Fail(BASS_ERROR_HANDLE, NoDword);
            const int64_t skipped = ref->Skip(left, peakL, peakR);
            left -= skipped;
            if (left == 0 || ref->Ended)
                return Succeed(TChannel::MakeLevel(peakL, peakR));
            if (skipped > 0)
                continue;
        }
        ref->Source->WaitForData(100);
    }
}

} // namespace bass
