/*
 * Plays a sound through a queue of decoded blocks: a worker thread fills it from the decoder and
 * Read empties it, so reading does not wait for decoding. One lock guards the queue and its flags,
 * and one condition variable wakes either side when they change. The worker lets go of the lock
 * while it seeks or decodes; the generation number then tells it whether a seek or a switched-off
 * loop has made the result unwanted. Looping is a seek to frame 0 that keeps the queue, so the
 * first frames follow directly on the last ones.
 */
#include "platform/audio/ChannelSource.h"

#include "platform/audio/SoundDecoder.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace bass {

namespace {

constexpr int64_t BlockFrames = 1024;

// Frames decoded in one go, from frame First on.
struct TChunk {
    int64_t First = 0;
    std::vector<float> Samples;
    int64_t Taken = 0;      // frames handed out
    bool AfterWrap = false; // the first chunk after a loop went back to the start
};

class TDecodedSource final : public TChannelSource {
public:
    TDecodedSource(std::unique_ptr<TSoundDecoder> decoder, TSourceOptions options)
        : FDecoder(std::move(decoder)), FFeed(std::move(options.Feed)), FRate(FDecoder->Rate()),
          FChannels(FDecoder->Channels()), FKind(FDecoder->Kind()), FBits(FDecoder->Bits()),
          FCanSeek(options.CanSeek), FExactLength(options.ExactLength), FOpeningFrames(options.Frames),
          FFileSize(options.FileSize),
          FLimit(std::max<int64_t>(BlockFrames, int64_t(std::max(options.AheadSeconds, 1)) * FRate)),
          FPosition(FDecoder->Reader().Tell()) {
        // Decoded here, before any other thread can touch the source.
        const int64_t prefill = std::min(options.PrefillFrames, FLimit);
        // Whole blocks are decoded, so a prefill of 3000 frames queues three blocks, 3072 frames.
        // A sound shorter than that stops the loop through FAtEnd.
        while (FQueued < prefill && !FAtEnd)
            DecodeBlockAlone();
        FWorker = std::thread([this] { Work(); });
    }

    ~TDecodedSource() override {
        // The worker may be inside a decoder read that waits for the feed. Cancelling first lets
        // that read return; otherwise the join below could hang.
        if (FFeed)
            FFeed->Cancel();
        {
            // Set under the lock, so the worker cannot test the flag, find it false and then sleep
            // through the notification.
            std::lock_guard<std::mutex> lock(FLock);
            FCancelled = true;
        }
        FChanged.notify_all();
        FWorker.join();
        FDecoder.reset();
        FFeed.reset();
    }

    int Rate() const override { return FRate; }
    int Channels() const override { return FChannels; }
    uint32_t Kind() const override { return FKind; }
    uint32_t Bits() const override { return FBits; }

    int64_t Frames() override {
        std::lock_guard<std::mutex> lock(FLock);
        if (FExactLength && FOpeningFrames >= 0)
            return FOpeningFrames;
        return FEndIndex >= 0 ? FEndIndex : FOpeningFrames;
    }

    int64_t Read(float* buffer, int64_t frames, int64_t* first) override {
        std::lock_guard<std::mutex> lock(FLock);
        if (FQueue.empty() || frames <= 0)
            return 0;
        TChunk& chunk = FQueue.front();
        const int64_t size = static_cast<int64_t>(chunk.Samples.size()) / FChannels;
        // Serves the front chunk only, so a call may give fewer frames than asked and never runs
        // across a loop point. With 800 of 1024 frames taken, a request for 512 gets 224, and
        // *first is chunk.First + 800.
        const int64_t got = std::min(frames, size - chunk.Taken);
        std::copy_n(chunk.Samples.begin() + chunk.Taken * FChannels, got * FChannels, buffer);
        *first = chunk.First + chunk.Taken;
        chunk.Taken += got;
        FQueued -= got;
        if (chunk.Taken == size)
            FQueue.pop_front();
        // The queue has shrunk, which may let the worker decode again.
        FChanged.notify_all();
        return got;
    }

    // Also true when frames arrived between a Read that found none and this call.
    bool Waiting() override {
        std::lock_guard<std::mutex> lock(FLock);
        return !FQueue.empty() || !FAtEnd || WrapWanted();
    }

    void WaitForData(int ms) override {
        std::unique_lock<std::mutex> lock(FLock);
        FChanged.wait_for(lock, std::chrono::milliseconds(ms),
                          [this] { return FCancelled || !FQueue.empty() || (FAtEnd && !WrapWanted()); });
    }

    // True means only that the seek was accepted. The decoder moves later, on the worker, and a
    // move that fails then shows up as the end of the sound.
    bool Seek(int64_t frame) override {
        if (!FCanSeek || frame < 0)
            return false;
        {
            std::lock_guard<std::mutex> lock(FLock);
            Restart(frame, false);
        }
        FChanged.notify_all();
        return true;
    }

    void SetLoop(bool loop) override {
        {
            std::lock_guard<std::mutex> lock(FLock);
            if (loop == FLoop)
                return;
            FLoop = loop;
            if (!loop) {
                // What was decoded past the end for another round is dropped.
                auto wrap = std::find_if(FQueue.begin(), FQueue.end(),
                                         [](const TChunk& c) { return c.AfterWrap && c.Taken == 0; });
                // The first untouched wrap chunk goes with all that follows it; one already being
                // read belongs to the current round and stays. If only FWrapping is set, the
                // worker has stored nothing since going back, so there is nothing to erase, but
                // the new generation makes it discard what it is decoding.
                if (wrap != FQueue.end() || FWrapping) {
                    for (auto it = wrap; it != FQueue.end(); ++it)
                        FQueued -= static_cast<int64_t>(it->Samples.size()) / FChannels - it->Taken;
                    FQueue.erase(wrap, FQueue.end());
                    ++FGeneration;
                    FSeekPending = FWrapping = false;
                    // The sound was decoded to its end before the wrap, so the worker rests until
                    // a seek or a new loop restarts it.
                    FAtEnd = true;
                }
            }
        }
        FChanged.notify_all();
    }

    int64_t FilePosition() override { return FPosition.load(); }
    int64_t FileSize() override { return FFileSize; }

private:
    // FEverDecoded keeps a sound without frames from being sent back to the start over and over;
    // FWrapFailed does the same once a move back has failed.
    bool WrapWanted() const { return FLoop && FCanSeek && FEverDecoded && !FWrapFailed; }

    // Drops what was decoded and has the worker go on from frame. Lock held.
    void Restart(int64_t frame, bool wrap) {
        ++FGeneration;
        // A loop keeps the queue, because the frames before the end are still to be played.
        if (!wrap) {
            FQueue.clear();
            FQueued = 0;
        }
        FSeekPending = true;
        FSeekFrame = frame;
        FWrapping = wrap;
        FAtEnd = false;
    }

    // One block decoded before the worker runs.
    void DecodeBlockAlone() {
        std::vector<float> block(static_cast<size_t>(BlockFrames * FChannels));
        const int64_t got = FDecoder->Read(block.data(), BlockFrames);
        FPosition = FDecoder->Reader().Tell();
        Store(std::move(block), got, false);
    }

    // Keeps a decoded block (got frames of it), or marks the end. Lock held once the worker runs.
    void Store(std::vector<float> block, int64_t got, bool afterWrap) {
        // The index reached is the length: 5000 frames arrive as four blocks of 1024 and one of
        // 904, and the empty read after them sets FEndIndex to 5000.
        if (got == 0) {
            FAtEnd = true;
            FEndIndex = FDecodeIndex;
            return;
        }
        block.resize(static_cast<size_t>(got * FChannels));
        FQueue.push_back(TChunk{FDecodeIndex, std::move(block), 0, afterWrap});
        FDecodeIndex += got;
        FQueued += got;
        FEverDecoded = true;
    }

    void Work() {
        std::unique_lock<std::mutex> lock(FLock);
        for (;;) {
            FChanged.wait(lock, [this] {
                // A pending seek is served even when the queue is full. The limit is tested before
                // a block is decoded, so the queue can pass it by up to 1023 frames.
                return FCancelled || FSeekPending || (!FAtEnd && FQueued < FLimit) ||
                       (FAtEnd && WrapWanted());
            });
            if (FCancelled)
                return;
            if (FAtEnd && !FSeekPending)
                Restart(0, true); // a loop goes on from the start
            // Taken after the Restart above, which changes the number itself; with an older value
            // the worker would mistake its own wrap for a newer seek.
            const uint64_t generation = FGeneration;
            if (FSeekPending) {
                const int64_t frame = FSeekFrame;
                const bool wrap = FWrapping;
                // Cleared before the lock is released, so a seek that arrives during the move sets
                // it again and is not lost.
                FSeekPending = false;
                lock.unlock();
                const bool moved = FDecoder->Seek(frame);
                lock.lock();
                if (generation != FGeneration)
                    continue; // another seek came meanwhile
                if (!moved) {
                    FAtEnd = true;
                    FWrapping = false;
                    FWrapFailed = FWrapFailed || wrap;
                    FChanged.notify_all();
                    continue;
                }
                FDecodeIndex = frame;
                continue;
            }
            std::vector<float> block(static_cast<size_t>(BlockFrames * FChannels));
            lock.unlock();
            const int64_t got = FDecoder->Read(block.data(), BlockFrames);
            FPosition = FDecoder->Reader().Tell();
            lock.lock();
            if (generation != FGeneration)
                continue; // decoded before a seek: not wanted
            // Only the first block after the wrap is marked, which gives SetLoop the place to cut.
            Store(std::move(block), got, FWrapping);
            FWrapping = false;
            FChanged.notify_all();
        }
    }

    std::unique_ptr<TSoundDecoder> FDecoder; // used by the worker only, once it runs
    std::unique_ptr<TSourceFeed> FFeed;
    // The constructor fills this from FDecoder and computes FLimit from it, so the declaration
    // order of these fields matters.
    const int FRate;
    const int FChannels;
    const uint32_t FKind;
    const uint32_t FBits;
    const bool FCanSeek;
    const bool FExactLength;
    const int64_t FOpeningFrames;
    const int64_t FFileSize;
    const int64_t FLimit; // frames kept ahead
    // Atomic because the worker writes it without holding FLock.
    std::atomic<int64_t> FPosition;

    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<TChunk> FQueue;
    int64_t FQueued = 0;      // frames in the queue not handed out yet
    uint64_t FGeneration = 0; // changes whenever decoded frames stop being wanted
    bool FSeekPending = false;
    int64_t FSeekFrame = 0;
    bool FWrapping = false; // the worker went back to the start for a loop and has stored nothing since
    int64_t FDecodeIndex = 0;
    bool FAtEnd = false;
    // Restart leaves this alone, so a length once found outlasts later seeks.
    int64_t FEndIndex = -1;
    bool FLoop = false;
    bool FEverDecoded = false;
    bool FWrapFailed = false;
    bool FCancelled = false;
    std::thread FWorker;
};

} // namespace

std::unique_ptr<TChannelSource> MakeDecoderSource(std::unique_ptr<TSoundDecoder> decoder,
                                                  TSourceOptions options) {
    return std::make_unique<TDecodedSource>(std::move(decoder), std::move(options));
}

} // namespace bass
