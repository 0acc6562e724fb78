#pragma once
// Decoding of sound files (WAV, FLAC, Ogg Vorbis, Opus, MP3) with libsndfile (loaded by the first
// sound, see SndfileLibrary.h), reading the bytes through a TByteReader so that a local file and a
// download in progress decode the same way.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace bass {

struct TSndfileLibrary;

// Where a decoder reads its bytes from. Read may block (a download in progress) and returns 0
// only at the end of the data.
class TByteReader {
public:
    virtual ~TByteReader() = default;
    // Size in bytes; -1 when not known yet.
    virtual int64_t Size() = 0;
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Moves the read offset; false when the offset lies outside the data.
    virtual bool Seek(int64_t offset) = 0;
    virtual int64_t Tell() = 0;
};

// A local file. Open returns nullptr when the file cannot be opened.
std::unique_ptr<TByteReader> OpenFileReader(const std::string& path);

// Called before every read from a local file, on the reading thread, with the file's path: lets a
// test make a disk slow. Empty: none.
void SetFileReadHook(std::function<void(const std::string& path)> hook);

// Decodes to interleaved float frames at the source's rate and channel count.
class TSoundDecoder {
public:
    // nullptr when the data is not a sound in a known format, or the sound file library cannot be
    // loaded.
    static std::unique_ptr<TSoundDecoder> Open(std::unique_ptr<TByteReader> reader);
    ~TSoundDecoder();
    TSoundDecoder(const TSoundDecoder&) = delete;
    TSoundDecoder& operator=(const TSoundDecoder&) = delete;

    int Rate() const { return FRate; }
    int Channels() const { return FChannels; }
    // Length in frames; -1 when not known.
    int64_t Frames() const { return FFrames; }
    uint32_t Kind() const { return FKind; } // BASS_CTYPE_STREAM_...
    uint32_t Bits() const { return FBits; } // bits per sample of the source, 0 when not known
    bool Seekable() const { return FSeekable; }
    TByteReader& Reader() { return *FReader; }

    // Reads up to frames frames into buffer (frames * Channels() floats); 0 at the end.
    int64_t Read(float* buffer, int64_t frames);
    bool Seek(int64_t frame);

private:
    TSoundDecoder() = default;

    const TSndfileLibrary* FLibrary = nullptr;
    std::unique_ptr<TByteReader> FReader;
    void* FFile = nullptr; // SNDFILE*
    int FRate = 0;
    int FChannels = 0;
    int64_t FFrames = -1;
    uint32_t FKind = 0;
    uint32_t FBits = 0;
    bool FSeekable = false;
};

} // namespace bass
