#include "platform/audio/UrlSource.h"

#include "platform/audio/Bass.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/net/CurlLibrary.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace bass {

namespace {

constexpr long ConnectTimeoutSeconds = 10;
constexpr long StallTimeoutSeconds = 15; // a download that brings nothing for this long fails
constexpr int AheadSeconds = 4;          // decoded frames kept ahead of playing
// A bounded download keeps this many bytes ahead of what the decoder has read, and this many
// behind it for the decoder's short steps back.
constexpr int64_t WindowAhead = int64_t(1) << 20;
constexpr int64_t WindowBehind = int64_t(64) << 10;
// The size a download without a length reports to the decoder: larger than any stream.
constexpr int64_t UnknownSize = int64_t(1) << 62;

// The bytes of one download, shared by the download thread and the decoder's reader.
struct TDownload {
    std::mutex Lock;
    std::condition_variable Changed;
    std::string Data;      // the bytes from DataStart on
    int64_t DataStart = 0; // bytes dropped from the front
    int64_t Consumed = 0;  // where the decoder's furthest read ended
    bool Block = false;    // asked for: keep a bounded window even when the length is known
    int64_t ContentLength = -1;
    bool HeadersKnown = false;
    bool Done = false;
    bool Failed = false;
    long Status = 0;
    bool Cancelled = false;
    const net::TCurlLibrary* Curl = nullptr; // the HTTP library, for the download thread
    void* Handle = nullptr;                  // the CURL handle, for the download thread's callbacks

    int64_t End() const { return DataStart + static_cast<int64_t>(Data.size()); }
    // A stream without a length (a live stream) is never kept whole. Lock held.
    bool Bounded() const { return Block || ContentLength < 0; }
    // Whether the window holds all it may ahead of the decoder. Lock held.
    bool WindowFull() const { return Bounded() && End() - Consumed >= WindowAhead; }

    void Cancel() {
        std::lock_guard<std::mutex> lock(Lock);
        Cancelled = true;
        Changed.notify_all();
    }
};

size_t WriteData(char* data, size_t size, size_t count, void* user) {
    auto* download = static_cast<TDownload*>(user);
    std::unique_lock<std::mutex> lock(download->Lock);
    // A full window holds the download back until the decoder has read on.
    download->Changed.wait(lock, [download] { return download->Cancelled || !download->WindowFull(); });
    if (download->Cancelled)
        return 0;
    download->Data.append(data, size * count);
    download->Changed.notify_all();
    return size * count;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* download = static_cast<TDownload*>(user);
    std::lock_guard<std::mutex> lock(download->Lock);
    return download->Cancelled ? 1 : 0;
}

size_t Header(char* data, size_t size, size_t count, void* user) {
    // The empty line ends a header block: the length (if any) is known from here on.
    const size_t length = size * count;
    if (length <= 2 && (length == 0 || data[0] == '\r' || data[0] == '\n')) {
        auto* download = static_cast<TDownload*>(user);
        long status = 0;
        curl_off_t contentLength = -1;
        download->Curl->EasyGetinfo(download->Handle, CURLINFO_RESPONSE_CODE, &status);
        download->Curl->EasyGetinfo(download->Handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
        // A redirection's headers are followed by those of the answer itself.
        if (status >= 200 && status < 300) {
            std::lock_guard<std::mutex> lock(download->Lock);
            download->HeadersKnown = true;
            download->ContentLength = contentLength;
            download->Changed.notify_all();
        }
    }
    return length;
}

void RunDownload(const std::string& url, TDownload* download) {
    const net::TCurlLibrary& lib = *download->Curl;
    CURL* curl = lib.EasyInit();
    CURLcode result = CURLE_FAILED_INIT;
    long status = 0;
    if (curl) {
        lib.EasySetopt(curl, CURLOPT_URL, url.c_str());
        lib.EasySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        lib.EasySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        lib.EasySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        lib.EasySetopt(curl, CURLOPT_MAXREDIRS, 5L);
        lib.EasySetopt(curl, CURLOPT_FAILONERROR, 1L);
        lib.EasySetopt(curl, CURLOPT_NOSIGNAL, 1L);
        lib.EasySetopt(curl, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
        lib.EasySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        lib.EasySetopt(curl, CURLOPT_LOW_SPEED_TIME, StallTimeoutSeconds);
        lib.EasySetopt(curl, CURLOPT_WRITEFUNCTION, &WriteData);
        lib.EasySetopt(curl, CURLOPT_WRITEDATA, download);
        lib.EasySetopt(curl, CURLOPT_HEADERFUNCTION, &Header);
        lib.EasySetopt(curl, CURLOPT_HEADERDATA, download);
        lib.EasySetopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
        lib.EasySetopt(curl, CURLOPT_XFERINFODATA, download);
        lib.EasySetopt(curl, CURLOPT_NOPROGRESS, 0L);
        download->Handle = curl;
        result = lib.EasyPerform(curl);
        lib.EasyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        lib.EasyCleanup(curl);
    }
    std::lock_guard<std::mutex> lock(download->Lock);
    download->Done = true;
    download->Failed = result != CURLE_OK;
    download->Status = status;
    download->Changed.notify_all();
}

// Reads the download as it grows; blocks until the wanted bytes have arrived or it has ended.
class TDownloadReader final : public TByteReader {
public:
    explicit TDownloadReader(std::shared_ptr<TDownload> download) : FDownload(std::move(download)) {}

    int64_t Size() override {
        std::unique_lock<std::mutex> lock(FDownload->Lock);
        FDownload->Changed.wait(
            lock, [this] { return FDownload->Done || FDownload->Cancelled || FDownload->HeadersKnown; });
        if (FDownload->ContentLength >= 0)
            return FDownload->ContentLength;
        return FDownload->Done ? FDownload->End() : UnknownSize;
    }

    int64_t Read(void* buffer, int64_t count) override {
        std::unique_lock<std::mutex> lock(FDownload->Lock);
        TDownload& d = *FDownload;
        const int64_t offset = FOffset.load();
        // Bytes already dropped, or further ahead than a bounded window reaches, cannot be had.
        if (d.Bounded() && (offset < d.DataStart || offset > d.Consumed + WindowAhead))
            return 0;
        d.Changed.wait(lock,
                       [&] { return d.Done || d.Cancelled || d.End() >= offset + count || d.WindowFull(); });
        if (d.Cancelled || offset < d.DataStart)
            return 0;
        const int64_t got = std::clamp<int64_t>(d.End() - offset, 0, count);
        std::copy_n(d.Data.data() + (offset - d.DataStart), got, static_cast<char*>(buffer));
        FOffset += got;
        if (got > 0 && offset + got > d.Consumed) {
            d.Consumed = offset + got;
            if (d.Bounded() && d.Consumed - WindowBehind > d.DataStart) {
                const int64_t drop = d.Consumed - WindowBehind - d.DataStart;
                d.Data.erase(0, static_cast<size_t>(drop));
                d.DataStart += drop;
            }
            d.Changed.notify_all();
        }
        return got;
    }

    bool Seek(int64_t offset) override {
        if (offset < 0 || offset > Size())
            return false;
        FOffset = offset;
        return true;
    }

    int64_t Tell() override { return FOffset.load(); }

private:
    std::shared_ptr<TDownload> FDownload;
    std::atomic<int64_t> FOffset{0};
};

// The download behind a stream: stopped and joined when the stream goes.
class TDownloadFeed final : public TSourceFeed {
public:
    TDownloadFeed(std::shared_ptr<TDownload> download, std::thread downloader)
        : FDownload(std::move(download)), FDownloader(std::move(downloader)) {}
    ~TDownloadFeed() override {
        Cancel();
        FDownloader.join();
    }
    void Cancel() override { FDownload->Cancel(); }

private:
    std::shared_ptr<TDownload> FDownload;
    std::thread FDownloader;
};

} // namespace

std::unique_ptr<TChannelSource> OpenUrlSource(const std::string& url, bool block, int* error) {
    const net::TCurlLibrary* curl = net::CurlLibrary();
    if (!curl) {
        // Without the HTTP library no address can be opened.
        *error = BASS_ERROR_FILEOPEN;
        return nullptr;
    }
    auto download = std::make_shared<TDownload>();
    download->Curl = curl;
    download->Block = block;
    std::thread downloader([url, download] { RunDownload(url, download.get()); });
    auto reader = std::make_unique<TDownloadReader>(download);
    std::unique_ptr<TSoundDecoder> decoder = TSoundDecoder::Open(std::move(reader));
    int64_t size = -1;
    bool failed = false;
    {
        std::lock_guard<std::mutex> lock(download->Lock);
        failed = download->Done && download->Failed;
        size = download->ContentLength;
    }
    if (!decoder) {
        download->Cancel();
        downloader.join();
        *error = failed ? BASS_ERROR_FILEOPEN : BASS_ERROR_FILEFORM;
        return nullptr;
    }
    TSourceOptions options;
    options.CanSeek = false; // a download is read once, front to back
    options.Frames = size >= 0 ? decoder->Frames() : -1;
    options.ExactLength = false;
    options.FileSize = size;
    options.AheadSeconds = AheadSeconds;
    options.Feed = std::make_unique<TDownloadFeed>(download, std::move(downloader));
    return MakeDecoderSource(std::move(decoder), std::move(options));
}

} // namespace bass
