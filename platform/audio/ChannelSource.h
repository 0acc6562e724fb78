#pragma once
// What a stream plays: interleaved float frames at the source's own rate and channel count,
// decoded ahead on a worker thread of the source's own. The engine calls a source with its lock
// held, so nothing here waits for a file, a download or the decoder except WaitForData.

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
    // Up to frames consecutive frames of what has been decoded; *first is the index of the first
    // of them. 0 at the end or, while Waiting(), when nothing has been decoded yet.
    virtual int64_t Read(float* buffer, int64_t frames, int64_t* first) = 0;
    // True while more frames are on their way.
    virtual bool Waiting() = 0;
    // Blocks up to ms until more frames have been decoded or the source has ended (engine lock
    // not held).
    virtual void WaitForData(int ms) = 0;
    // Moves reading to frame: false when the source cannot seek; otherwise the frames before the
    // call are dropped and the ones from frame on follow once the worker has decoded them.
    virtual bool Seek(int64_t frame) = 0;
    // With loop on, the frames from the start follow the last one (not for a source with nothing
    // to play, nor for one that cannot seek).
    virtual void SetLoop(bool loop) = 0;
    // Byte offset in the source file of what has been decoded, and the file's size (-1: not known).
    virtual int64_t FilePosition() = 0;
    virtual int64_t FileSize() = 0;
};

// Whatever feeds a decoder besides a local file: a download, stopped when the source goes.
class TSourceFeed {
public:
    virtual ~TSourceFeed() = default;
    // Wakes a read that waits for data; reads return 0 from then on.
    virtual void Cancel() = 0;
};

struct TSourceOptions {
    bool CanSeek = true;
    // The length known at opening, in frames (-1: none). Unless it is exact, the length is the
    // index of the end once the end has been decoded.
    int64_t Frames = -1;
    bool ExactLength = true;
    int64_t FileSize = -1;
    // Seconds decoded ahead of reading.
    int AheadSeconds = 2;
    // Frames decoded on the calling thread before the worker starts, so that playing can begin
    // at once.
    int64_t PrefillFrames = 0;
    std::unique_ptr<TSourceFeed> Feed;
};

std::unique_ptr<TChannelSource> MakeDecoderSource(std::unique_ptr<TSoundDecoder> decoder,
                                                  TSourceOptions options);

} // namespace bass
