#pragma once
// What a stream plays: interleaved float frames at the source's own rate and channel count.
// The engine calls a source with its lock held, so Read never blocks.

#include <cstdint>
#include <memory>
#include <string>

namespace bass {

class TSoundDecoder;

class TChannelSource {
public:
    virtual ~TChannelSource() = default;

    virtual int Rate() const = 0;
    virtual int Channels() const = 0;
    virtual uint32_t Kind() const = 0;
    virtual uint32_t Bits() const = 0;
    // Length in frames; -1 while not known.
    virtual int64_t Frames() = 0;
    // Up to frames frames; 0 at the end or, while Waiting(), when nothing has arrived yet.
    virtual int64_t Read(float* buffer, int64_t frames) = 0;
    // True while more data is on its way (a download in progress).
    virtual bool Waiting() { return false; }
    // Blocks up to ms until more data has arrived or the source has ended (engine lock not held).
    virtual void WaitForData(int ms) {}
    virtual bool Seek(int64_t frame) = 0;
    // Byte offset in the source file of what has been read, and the file's size (-1: not known).
    virtual int64_t FilePosition() = 0;
    virtual int64_t FileSize() = 0;
};

// A source that decodes on demand (local files).
std::unique_ptr<TChannelSource> MakeDecoderSource(std::unique_ptr<TSoundDecoder> decoder);

} // namespace bass
