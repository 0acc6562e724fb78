/*
 * Streams an https download straight into a newly created file. DownloadToFile opens the
 * descriptor itself, to control how the file is created, and hands it to a TDescriptorStream,
 * which owns it from then on and takes the reply's body from the HTTP client. Failures after the
 * open meet at the end, where the file is removed again.
 */
#include "design/core/Lumo.Internet.h"

#include "platform/net/HTTP.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

namespace Lumo {

namespace {

// Writes into a file descriptor that it closes.
class TDescriptorStream final : public rtl::TStream {
public:
    explicit TDescriptorStream(int fd) : FHandle(fd) {}
    ~TDescriptorStream() override { Close(); }

    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void* buffer, int64_t count) override {
        const char* data = static_cast<const char*>(buffer);
        int64_t done = 0;
        while (done < count) {
            const ssize_t written = ::write(FHandle, data + done, static_cast<size_t>(count - done));
            // A signal can interrupt the call before a byte is written; the same part is then
            // tried again.
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                throw rtl::Exception("The file could not be written");
            done += written;
        }
        FPosition += done;
        return done;
    }
    int64_t Seek(int64_t, rtl::TSeekOrigin) override { return FPosition; }
    // Flushes to the disk; false when the file could not be completed.
    bool Close() {
        if (FHandle < 0)
            return true;
        const bool synced = ::fsync(FHandle) == 0;
        const bool closed = ::close(FHandle) == 0;
        FHandle = -1;
        return synced && closed;
    }

private:
    int FHandle;
    int64_t FPosition = 0;
};

} // namespace

bool DownloadToFile(const std::string& URL, const std::string& FileName,
                    const std::function<bool()>& Cancelled) {
    if (!rtl::StartsText("https://", URL) || FileName.empty())
        return false;
    // O_EXCL makes the open fail when the name is taken. The return below comes before the unlink,
    // so a file that was already there is not deleted.
    const int fd = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool complete = false;
    try {
        TDescriptorStream file(fd);
        net::TIdHTTP http;
        http.HandleRedirects = true;
        http.Cancelled = Cancelled;
        // Statuses from 300 up raise; only a final 2xx reply is a file.
        http.Get(URL, file);
        // Close comes last so that the flush to disk counts towards success; the destructor's own
        // Close then finds the handle at -1 and does nothing.
        complete = http.ResponseCode() >= 200 && http.ResponseCode() < 300 && file.Close();
    } catch (const std::exception&) {
        complete = false;
    }
    if (!complete)
        ::unlink(FileName.c_str());
    return complete;
}

} // namespace Lumo
