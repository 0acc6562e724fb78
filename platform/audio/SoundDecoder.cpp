/*
 * Opens and decodes sounds with libsndfile, which gets its bytes through callbacks instead of a
 * file name. Each callback receives the TByteReader as its user pointer and passes the call on, so
 * the library does not know where the data comes from. The decoder owns both the reader and the
 * library's handle, and the handle has to be closed while the reader still exists.
 */
#include "platform/audio/SoundDecoder.h"

#include "platform/audio/Bass.h"
#include "platform/audio/SndfileLibrary.h"

#include <cstdio>
#include <mutex>

namespace bass {

namespace {

std::mutex TheHookLock;
std::function<void(const std::string&)> TheFileReadHook;

void BeforeFileRead(const std::string& path) {
    std::function<void(const std::string&)> hook;
    {
        // Only the copy is made under the lock. The hook may be slow, and may itself call
        // SetFileReadHook, which would deadlock if the lock were still held.
        std::lock_guard<std::mutex> lock(TheHookLock);
        hook = TheFileReadHook;
    }
    if (hook)
        hook(path);
}

// Owns the FILE and closes it when destroyed.
class TFileReader final : public TByteReader {
public:
    TFileReader(FILE* file, std::string path) : FFile(file), FPath(std::move(path)) {
        // The size is measured once, here. If that fails it stays -1 and Seek refuses every
        // offset.
        if (std::fseek(FFile, 0, SEEK_END) == 0)
            FSize = std::ftell(FFile);
        std::fseek(FFile, 0, SEEK_SET);
    }
    ~TFileReader() override { std::fclose(FFile); }

    int64_t Size() override { return FSize; }
    int64_t Read(void* buffer, int64_t count) override {
        BeforeFileRead(FPath);
        return count <= 0 ? 0
                          : static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(count), FFile));
    }
    bool Seek(int64_t offset) override {
        // The end itself is a valid offset: a file of 1000 bytes accepts 1000 and refuses 1001.
        return offset >= 0 && offset <= FSize && std::fseek(FFile, offset, SEEK_SET) == 0;
    }
    int64_t Tell() override { return std::ftell(FFile); }

private:
    FILE* FFile;
    std::string FPath;
    int64_t FSize = -1;
};

sf_count_t VioLength(void* user) {
    const int64_t size = static_cast<TByteReader*>(user)->Size();
    return size < 0 ? 0 : size;
}

sf_count_t VioSeek(sf_count_t offset, int whence, void* user) {
    auto* reader = static_cast<TByteReader*>(user);
    // The reader knows absolute offsets only, so the others are converted: -128 from the end of
    // 1000 bytes becomes 872.
    sf_count_t target = offset;
    if (whence == SEEK_CUR)
        target += reader->Tell();
    else if (whence == SEEK_END)
        target += reader->Size();
    if (!reader->Seek(target))
        return -1;
    return reader->Tell();
}

sf_count_t VioRead(void* buffer, sf_count_t count, void* user) {
    return static_cast<TByteReader*>(user)->Read(buffer, count);
}

// Sounds are opened with SFM_READ only, so there is nothing to write.
sf_count_t VioWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t VioTell(void* user) {
    return static_cast<TByteReader*>(user)->Tell();
}

uint32_t KindOf(int format) {
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
        return BASS_CTYPE_STREAM_WAV;
    case SF_FORMAT_MPEG:
        return BASS_CTYPE_STREAM_MP3;
    case SF_FORMAT_FLAC:
        return BASS_CTYPE_STREAM_FLAC;
    case SF_FORMAT_OGG:
        // Ogg is a container for several codecs, so the subtype has to tell Opus from the rest.
        return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS ? BASS_CTYPE_STREAM_OPUS
                                                              : BASS_CTYPE_STREAM_OGG;
    default:
        return BASS_CTYPE_STREAM;
    }
}

uint32_t BitsOf(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 32;
    case SF_FORMAT_DOUBLE:
        return 64;
    default:
        // Compressed formats such as Vorbis have no fixed sample size.
        return 0;
    }
}

} // namespace

std::unique_ptr<TByteReader> OpenFileReader(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    return std::make_unique<TFileReader>(file, path);
}

void SetFileReadHook(std::function<void(const std::string& path)> hook) {
    std::lock_guard<std::mutex> lock(TheHookLock);
    TheFileReadHook = std::move(hook);
}

std::unique_ptr<TSoundDecoder> TSoundDecoder::Open(std::unique_ptr<TByteReader> reader) {
    if (!reader)
        return nullptr;
    // Without the library no format is known.
    const TSndfileLibrary* library = SndfileLibrary();
    if (!library)
        return nullptr;
    // One table serves all decoders, since it holds no state of its own.
    static SF_VIRTUAL_IO io{VioLength, VioSeek, VioRead, VioWrite, VioTell};
    SF_INFO info{};
    // The library keeps this raw pointer. Moving the unique_ptr into the decoder later does not
    // move the reader, so the pointer stays valid.
    SNDFILE* file = library->OpenVirtual(&io, SFM_READ, &info, reader.get());
    if (!file)
        return nullptr;
    // A file whose header promises no channels or an absurd rate is not playable.
    if (info.channels <= 0 || info.channels > 64 || info.samplerate <= 0 || info.samplerate > 768000) {
        // Closed before returning, while the reader that the handle refers to is still alive.
        library->Close(file);
        return nullptr;
    }
    // The constructor is private, so make_unique cannot be used.
    std::unique_ptr<TSoundDecoder> decoder(new TSoundDecoder());
    decoder->FLibrary = library;
    decoder->FReader = std::move(reader);
    decoder->FFile = file;
    decoder->FRate = info.samplerate;
    decoder->FChannels = info.channels;
    // A negative or implausibly large count is treated as an unknown length.
    decoder->FFrames = info.frames >= 0 && info.frames < (int64_t(1) << 50) ? info.frames : -1;
    decoder->FKind = KindOf(info.format);
    decoder->FBits = BitsOf(info.format);
    decoder->FSeekable = info.seekable != 0;
    return decoder;
}

TSoundDecoder::~TSoundDecoder() {
    // The destructor's body runs before the members are destroyed, so FReader still exists while
    // the library closes.
    if (FFile)
        FLibrary->Close(static_cast<SNDFILE*>(FFile));
}

int64_t TSoundDecoder::Read(float* buffer, int64_t frames) {
    const sf_count_t got = FLibrary->ReadfFloat(static_cast<SNDFILE*>(FFile), buffer, frames);
    return got > 0 ? got : 0;
}

bool TSoundDecoder::Seek(int64_t frame) {
    // sf_seek returns the position reached or -1, so landing anywhere but on frame counts as
    // failure.
    return FSeekable && FLibrary->Seek(static_cast<SNDFILE*>(FFile), frame, SEEK_SET) == frame;
}

} // namespace bass
