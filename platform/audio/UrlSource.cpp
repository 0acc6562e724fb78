#include "platform/audio/UrlSource.h"

#include "platform/audio/Bass.h"
#include "platform/audio/SoundDecoder.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace bass {

namespace {

constexpr long ConnectTimeoutSeconds = 10;
constexpr long StallTimeoutSeconds = 15; // a download that brings nothing for this long fails
constexpr size_t QueueSeconds = 4;       // decoded frames kept ahead of playing

// The bytes of one download, shared by the download thread and the decoder's reader.
struct TDownload {
    std::mutex Lock;
    std::condition_variable Changed;
    std::string Data;
    int64_t ContentLength = -1;
    bool HeadersKnown = false;
    bool Done = false;
    bool Failed = false;
    long Status = 0;
    bool Cancelled = false;
    void* Handle = nullptr; // the CURL handle, for the download thread's callbacks

    void Cancel() {
        std::lock_guard<std::mutex> lock(Lock);
        Cancelled = true;
        Changed.notify_all();
    }
};

size_t WriteData(char* data, size_t size, size_t count, void* user) {
    auto* download = static_cast<TDownload*>(user);
    std::lock_guard<std::mutex> lock(download->Lock);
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
        curl_easy_getinfo(download->Handle, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(download->Handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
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
    CURL* curl = curl_easy_init();
    CURLcode result = CURLE_FAILED_INIT;
    long status = 0;
    if (curl) {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, StallTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteData);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, download);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Header);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, download);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, download);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        download->Handle = curl;
        result = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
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
        // Without a length the size is only known when everything has arrived.
        FDownload->Changed.wait(lock, [this] {
            return FDownload->Done || FDownload->Cancelled ||
                   (FDownload->HeadersKnown && FDownload->ContentLength >= 0);
        });
        if (FDownload->ContentLength >= 0)
            return FDownload->ContentLength;
        return static_cast<int64_t>(FDownload->Data.size());
    }

    int64_t Read(void* buffer, int64_t count) override {
        std::unique_lock<std::mutex> lock(FDownload->Lock);
        const int64_t offset = FOffset.load();
        FDownload->Changed.wait(lock, [&] {
            return FDownload->Done || FDownload->Cancelled ||
                   static_cast<int64_t>(FDownload->Data.size()) >= offset + count;
        });
        if (FDownload->Cancelled)
            return 0;
        const int64_t available = static_cast<int64_t>(FDownload->Data.size()) - offset;
        const int64_t got = std::clamp<int64_t>(available, 0, count);
        std::copy_n(FDownload->Data.data() + offset, got, static_cast<char*>(buffer));
        FOffset += got;
        return got;
    }

    bool Seek(int64_t offset) override {
        if (offset < 0)
            return false;
        const int64_t size = Size();
        if (offset > size)
            return false;
        FOffset = offset;
        return true;
    }

    int64_t Tell() override { return FOffset.load(); }

private:
    std::shared_ptr<TDownload> FDownload;
    std::atomic<int64_t> FOffset{0};
};

class TUrlSource final : public TChannelSource {
public:
    TUrlSource(std::shared_ptr<TDownload> download, std::thread downloader,
               std::unique_ptr<TSoundDecoder> decoder, int64_t size)
        : FDownload(std::move(download)), FDownloader(std::move(downloader)), FDecoder(std::move(decoder)),
          FRate(FDecoder->Rate()), FChannels(FDecoder->Channels()), FKind(FDecoder->Kind()),
          FBits(FDecoder->Bits()), FSize(size), FEstimate(FDecoder->Frames()) {
        FDecoding = std::thread([this] { Decode(); });
    }

    ~TUrlSource() override {
        FDownload->Cancel();
        {
            std::lock_guard<std::mutex> lock(FLock);
            FCancelled = true;
        }
        FChanged.notify_all();
        FDecoding.join();
        FDownloader.join();
    }

    int Rate() const override { return FRate; }
    int Channels() const override { return FChannels; }
    uint32_t Kind() const override { return FKind; }
    uint32_t Bits() const override { return FBits; }

    int64_t Frames() override {
        std::lock_guard<std::mutex> lock(FLock);
        if (FFinished)
            return FDecoded;
        return FSize >= 0 ? FEstimate : -1;
    }

    int64_t Read(float* buffer, int64_t frames) override {
        std::lock_guard<std::mutex> lock(FLock);
        const int64_t got = std::min<int64_t>(frames, static_cast<int64_t>(FQueue.size()) / FChannels);
        std::copy_n(FQueue.begin(), got * FChannels, buffer);
        FQueue.erase(FQueue.begin(), FQueue.begin() + got * FChannels);
        FChanged.notify_all();
        return got;
    }

    // Also true when frames arrived between a Read that found none and this call.
    bool Waiting() override {
        std::lock_guard<std::mutex> lock(FLock);
        return !FFinished || !FQueue.empty();
    }

    void WaitForData(int ms) override {
        std::unique_lock<std::mutex> lock(FLock);
        FChanged.wait_for(lock, std::chrono::milliseconds(ms),
                          [this] { return FFinished || !FQueue.empty(); });
    }

    // A download is read once, front to back.
    bool Seek(int64_t) override { return false; }

    int64_t FilePosition() override { return FDecoder ? FPosition.load() : -1; }
    int64_t FileSize() override { return FSize; }

private:
    void Decode() {
        std::vector<float> block(static_cast<size_t>(1024) * FChannels);
        const size_t limit = QueueSeconds * FRate * FChannels;
        for (;;) {
            const int64_t got = FDecoder->Read(block.data(), 1024);
            FPosition = FDecoder->Reader().Tell();
            std::unique_lock<std::mutex> lock(FLock);
            if (got == 0 || FCancelled) {
                FFinished = true;
                FChanged.notify_all();
                return;
            }
            FChanged.wait(lock, [&] { return FCancelled || FQueue.size() < limit; });
            FQueue.insert(FQueue.end(), block.begin(), block.begin() + got * FChannels);
            FDecoded += got;
            FChanged.notify_all();
        }
    }

    std::shared_ptr<TDownload> FDownload;
    std::thread FDownloader;
    std::unique_ptr<TSoundDecoder> FDecoder; // used by the decoding thread only
    const int FRate;
    const int FChannels;
    const uint32_t FKind;
    const uint32_t FBits;
    const int64_t FSize;
    const int64_t FEstimate;
    std::atomic<int64_t> FPosition{0};

    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<float> FQueue;
    int64_t FDecoded = 0;
    bool FFinished = false;
    bool FCancelled = false;
    std::thread FDecoding;
};

std::once_flag CurlStarted;

} // namespace

std::unique_ptr<TChannelSource> OpenUrlSource(const std::string& url, int* error) {
    std::call_once(CurlStarted, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    auto download = std::make_shared<TDownload>();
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
    return std::make_unique<TUrlSource>(download, std::move(downloader), std::move(decoder), size);
}

} // namespace bass
