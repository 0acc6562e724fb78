#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of network clients: it records every request and
// answers with what the test's handler returns, or keeps the connection open without a word.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class TLoopbackServer {
public:
    struct TRequest {
        std::string Method;
        std::string Target;
        std::vector<std::pair<std::string, std::string>> Headers;
        std::string Body;
        // The value of a header (name without case), or nullopt.
        std::optional<std::string> Header(const std::string& name) const;
    };
    // The complete reply bytes, or nullopt to never answer.
    using THandler = std::function<std::optional<std::string>(const TRequest&)>;

    // Starts listening on a free port. Clears the proxy variables so clients talk to it directly.
    explicit TLoopbackServer(THandler handler);
    ~TLoopbackServer();
    TLoopbackServer(const TLoopbackServer&) = delete;
    TLoopbackServer& operator=(const TLoopbackServer&) = delete;

    int Port() const { return FPort; }
    // "http://127.0.0.1:<port>" + path
    std::string URL(const std::string& path = "/") const;
    std::vector<TRequest> Requests() const;

    // A reply with status line, Content-Length, optional Content-Type and extra header lines.
    static std::string Reply(int status, const std::string& reason, const std::string& body,
                             const std::string& contentType = "application/json",
                             const std::string& extraHeaders = "");

private:
    void Run();
    void Serve(int connection);

    THandler FHandler;
    int FListener = -1;
    int FWake[2] = {-1, -1};
    int FPort = 0;
    std::vector<int> FHeld; // connections that get no answer; closed at the end
    mutable std::mutex FLock;
    std::vector<TRequest> FRequests;
    std::thread FThread;
};

// A port on 127.0.0.1 that nobody listens on (bound for a moment, then released).
int UnusedLoopbackPort();

} // namespace testing_support
