#pragma once
// A small HTTP server on 127.0.0.1 for URL stream tests: serves registered bodies by path (404
// otherwise), in pieces with a pause between them so that a stream has to play as data arrives.
// It can leave the length out (a live stream) and hold a body back after its first bytes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace audio_test {

class PacedHttpServer {
public:
    PacedHttpServer() {
        // Clients talk to it directly.
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        FSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length);
        FPort = ntohs(address.sin_port);
        listen(FSocket, 8);
        FThread = std::thread([this] { Serve(); });
    }
    ~PacedHttpServer() {
        FStop = true;
        Release();
        shutdown(FSocket, SHUT_RDWR);
        close(FSocket);
        FThread.join();
    }

    void Add(const std::string& path, std::string body) {
        std::lock_guard<std::mutex> lock(FLock);
        FBodies[path] = std::make_shared<const std::string>(std::move(body));
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(FPort) + path;
    }
    // Lets a held body go on.
    void Release() {
        {
            std::lock_guard<std::mutex> lock(FLock);
            FReleased = true;
        }
        FRelease.notify_all();
    }
    // Whether a held body went on by itself because it was not released in time.
    bool HoldTimedOut() const { return FHoldTimedOut; }
    // Body bytes handed to the connection so far.
    size_t Sent() const { return FSent; }

    // Bytes sent per piece, and the pause after each piece.
    size_t PieceBytes = 16384;
    int PauseMs = 2;
    // Whether the answer gives the body's length.
    bool SendLength = true;
    // After this many body bytes the body waits for Release, at most HoldLimitMs.
    size_t HoldAfter = SIZE_MAX;
    int HoldLimitMs = 10000;

private:
    void Serve() {
        while (!FStop) {
            const int client = accept(FSocket, nullptr, nullptr);
            if (client < 0)
                return;
            Answer(client);
            close(client);
        }
    }

    void Answer(int client) {
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0)
                return;
            request.append(buffer, static_cast<size_t>(got));
        }
        const size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        // Shared, not copied: a copy of a body of tens of megabytes could take longer under a
        // race checker on a loaded machine than the client waits for its first byte.
        std::shared_ptr<const std::string> found;
        {
            std::lock_guard<std::mutex> lock(FLock);
            if (auto it = FBodies.find(path); it != FBodies.end())
                found = it->second;
        }
        static const std::string none;
        const std::string& body = found ? *found : none;
        const std::string length =
            SendLength ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : "";
        const std::string head =
            found ? "HTTP/1.1 200 OK\r\nContent-Type: audio/wav\r\n" + length + "Connection: close\r\n\r\n"
                  : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        if (send(client, head.data(), head.size(), MSG_NOSIGNAL) < 0)
            return;
        for (size_t sent = 0; sent < body.size() && !FStop;) {
            if (sent == HoldAfter) {
                std::unique_lock<std::mutex> lock(FLock);
                FHoldTimedOut = !FRelease.wait_for(lock, std::chrono::milliseconds(HoldLimitMs),
                                                   [this] { return FReleased; });
            }
            size_t piece = std::min(PieceBytes, body.size() - sent);
            if (sent < HoldAfter)
                piece = std::min(piece, HoldAfter - sent);
            if (send(client, body.data() + sent, piece, MSG_NOSIGNAL) < 0)
                return;
            sent += piece;
            FSent += piece;
            if (PauseMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(PauseMs));
        }
    }

    int FSocket = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::mutex FLock;
    std::condition_variable FRelease;
    bool FReleased = false;
    std::atomic<bool> FHoldTimedOut{false};
    std::atomic<size_t> FSent{0};
    std::map<std::string, std::shared_ptr<const std::string>> FBodies;
    std::thread FThread;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace audio_test
