#pragma once
// The audio player and the level decoder over the audio engine. The device they play on is set up
// at program start-up (InitializeAudio), opened by the first sound and closed at shutdown
// (FinalizeAudio).
// A player belongs to one thread at a time; players on different threads share the device.

#include "platform/audio/Bass.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tarn {

enum TPlayStatus { psStopped = 0, psPlaying = 1, psStalled = 2, psPaused = 3 };

enum TStreamOpenType { sotClosed = 0, sotFile = 1, sotURL = 2 };

// One peak level pair.
struct TLevel {
    int32_t Left = 0;
    int32_t Right = 0;

    // (Left + Right) div 2, rounding toward zero.
    int32_t Med() const { return static_cast<int32_t>((int64_t(Left) + Right) / 2); }
    // Both channels at Value div 2 (toward zero), so SetMed(7) gives 3 and 3.
    void SetMed(int32_t value) { Left = Right = value / 2; }

    bool operator==(const TLevel&) const = default;
};

// A decode-only stream for computing a level envelope.
class TAudioDecoder {
public:
    TAudioDecoder() = default;
    ~TAudioDecoder();
    TAudioDecoder(const TAudioDecoder&) = delete;
    TAudioDecoder& operator=(const TAudioDecoder&) = delete;

    bool OpenFile(const std::string& filePath);
    bool OpenURL(const std::string& url);
    void CloseFile();
    bool GetFileOpened() const;
    bass::BASS_CHANNELINFO GetSampleInfo() const;

    // The stream cut into levelCount equal parts, each with the peak levels of its part (0 to
    // 32768). Empty for a count of 0 or less; all zero when nothing could be decoded.
    std::vector<TLevel> GetLevels(int levelCount);

    bass::HSTREAM Decoder() const { return FDecoder; }

private:
    bass::HSTREAM FDecoder = 0;
    TStreamOpenType FOpenedType = sotClosed;
};

// One playable stream over a file or a URL.
class TAudioPlayer {
public:
    TAudioPlayer() = default;
    ~TAudioPlayer();
    TAudioPlayer(const TAudioPlayer&) = delete;
    TAudioPlayer& operator=(const TAudioPlayer&) = delete;

    // False (and no stream) when the file is missing or not a sound.
    bool OpenFile(const std::string& filePath);
    bool OpenURL(const std::string& url);
    void CloseFile();
    // Opens the current source again: at its beginning, not playing.
    void ReopenFile();

    void Play() { SetPlayStatus(psPlaying); }
    void Pause() { SetPlayStatus(psPaused); }
    // Rewinds, then stops.
    void Stop();

    TPlayStatus GetPlayStatus() const;
    void SetPlayStatus(TPlayStatus value);
    TStreamOpenType GetOpenedType() const { return FOpenedType; }
    void SetOpenedType(TStreamOpenType value) { FOpenedType = value; }
    bool GetStreamDecoding() const { return FStreamDecoding; }
    void SetStreamDecoding(bool value) { FStreamDecoding = value; }

    // Milliseconds; 0 when not known.
    int64_t GetDuration() const;
    double GetDurationSeconds() const { return static_cast<double>(GetDuration()) / 1000.0; }
    int64_t GetPosition() const;
    void SetPosition(int64_t value);
    double GetPositionSeconds() const { return static_cast<double>(GetPosition()) / 1000.0; }
    void SetPositionSeconds(double value) { SetPosition(static_cast<int64_t>(value * 1000.0)); }
    // Decodes forward to value milliseconds (for streams that cannot seek).
    void DecodeToPosition(int64_t value);

    // 1 is the normal speed; 0 without a stream.
    float GetSpeed() const;
    void SetSpeed(float value);
    float GetVolume() const;
    void SetVolume(float value);
    float GetSystemVolume() const;
    void SetSystemVolume(float value);

    bool IsFileOpen() const;
    bool GetLoop() const;
    void SetLoop(bool value);
    bass::HSTREAM Stream() const { return FStream; }
    int GetOutputDevice() const;
    bool SetOutputDevice(int& value);

    std::vector<std::string> GetOutputDevices() const;
    float GetCPUUsage() const;
    bass::BASS_CHANNELINFO GetSampleInfo() const;
    bass::BASS_CHANNELINFO ChannelInfo() const { return GetSampleInfo(); }
    // Length in bytes; -1 when not known.
    int64_t GetByteLength() const;
    // A decoder on the same source (nothing opened for a closed player).
    std::unique_ptr<TAudioDecoder> GetDecoder() const;

private:
    int64_t Milliseconds(bass::QWORD bytes) const;
    bass::QWORD Bytes(int64_t milliseconds) const;

    bass::HSTREAM FStream = 0;
    TStreamOpenType FOpenedType = sotClosed;
    bool FStreamDecoding = true;
    // Whether this player keeps the device running (it plays, or played until it was last asked).
    mutable bool FHoldsDevice = false;
};

// Sets up the default output device at 44100 Hz without opening it: the first player that plays
// loads the audio system and opens the device (the silent device when there is none). The device
// runs only while a player plays: it pauses when the last one stops, pauses, closes or is found to
// have ended.
void InitializeAudio();
// Closes it; every stream still open is freed.
void FinalizeAudio();

} // namespace Tarn
