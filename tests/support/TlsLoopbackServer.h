#pragma once
// An HTTPS server on 127.0.0.1 for tests of download clients. It makes a fresh key and a
// self-signed certificate for 127.0.0.1 at start; a client trusts it only through the PEM file it
// writes (CertificateFile). Each connection carries one request: the handler returns the complete
// reply bytes, sent before the connection is closed, or nullopt to keep the connection open without
// a word until the server stops.

#include "tests/support/LoopbackServer.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class TTlsLoopbackServer {
public:
    using TRequest = TLoopbackServer::TRequest;
    using THandler = TLoopbackServer::THandler;

    // certificateFolder receives "server.pem".
    TTlsLoopbackServer(THandler handler, const std::string& certificateFolder);
    ~TTlsLoopbackServer();
    TTlsLoopbackServer(const TTlsLoopbackServer&) = delete;
    TTlsLoopbackServer& operator=(const TTlsLoopbackServer&) = delete;

    int Port() const { return FPort; }
    // "https://127.0.0.1:<port>" + path
    std::string URL(const std::string& path = "/") const;
    // "http://127.0.0.1:<port>" + path: the same port without TLS (never answered in clear).
    std::string PlainURL(const std::string& path = "/") const;
    const std::string& CertificateFile() const { return FCertificateFile; }
    std::vector<TRequest> Requests() const;

private:
    void Run();
    void Serve(int connection);

    THandler FHandler;
    std::string FCertificateFile;
    void* FContext = nullptr; // SSL_CTX
    int FListener = -1;
    int FWake[2] = {-1, -1};
    int FPort = 0;
    std::vector<std::pair<int, void*>> FHeld; // connection and its SSL, closed at the end
    mutable std::mutex FLock;
    std::vector<TRequest> FRequests;
    std::thread FThread;
};

} // namespace testing_support
