#pragma once
// What the update tests share: an HTTPS loopback server that the HTTP client trusts through the test
// hook only, short network limits, and an instant clock that threads may share.

#include "platform/net/HTTP.h"
#include "platform/rtl/Clock.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TlsLoopbackServer.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace update_test {

using testing_support::TLoopbackServer;
using testing_support::TTlsLoopbackServer;

// Every sleep and timed wait returns at once and moves this clock forward; safe from any thread.
class TInstantClock final : public rtl::Clock {
public:
    rtl::TDateTime Now() override { return rtl::SystemClock().Now(); }
    int64_t MonotonicMs() override { return FNow.load(); }
    void Sleep(uint32_t ms) override {
        FNow += ms;
        Slept += ms;
    }
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t timeoutMs,
                 const std::function<bool()>& ready) override {
        if (ready())
            return true;
        if (timeoutMs < 0) {
            cv.wait(lock, ready);
            return true;
        }
        Sleep(static_cast<uint32_t>(timeoutMs));
        return ready();
    }
    std::atomic<int64_t> Slept{0};

private:
    std::atomic<int64_t> FNow{0};
};

// The server's certificate is trusted for the test's life, and requests give up within seconds.
class TTrustedServer {
public:
    explicit TTrustedServer(TLoopbackServer::THandler handler) : FServer(std::move(handler), FFolder.Path()) {
        net::SetTrustedCertificatesFile(FServer.CertificateFile());
        net::TTimeouts limits;
        limits.ConnectTimeout = 2000;
        limits.ReadTimeout = 1000;
        limits.Timeout = 3000;
        net::SetDefaultTimeouts(limits);
    }
    ~TTrustedServer() {
        net::SetTrustedCertificatesFile("");
        net::SetDefaultTimeouts(net::TTimeouts{});
    }
    TTlsLoopbackServer& operator*() { return FServer; }
    TTlsLoopbackServer* operator->() { return &FServer; }

private:
    testing_support::TempDir FFolder;
    TTlsLoopbackServer FServer;
};

inline std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A complete reply, or one that announces more bytes than it sends.
inline std::string Body(const std::string& body) {
    return TLoopbackServer::Reply(200, "OK", body, "application/octet-stream");
}
inline std::string Truncated(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
           std::to_string(body.size() + 1000) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace update_test
