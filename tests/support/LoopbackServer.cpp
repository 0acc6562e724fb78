/*
 * One background thread accepts connections and serves them one after another: it parses a
 * request, records it, asks the handler and sends back the bytes it returns. The test's own thread
 * reads the recorded requests through a mutex. A pipe ends the thread: every wait for input also
 * watches it, and the destructor writes to it before joining. Connections without an answer stay
 * open until then.
 */
#include "tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <stdexcept>
#include <strings.h>

namespace testing_support {

// When a header occurs more than once, the first in order of arrival wins. ReadRequest uses this
// lookup too, for Content-Length.
std::optional<std::string> TLoopbackServer::TRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : Headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return std::nullopt;
}

namespace {

int ListenOnLoopback(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free one; getsockname then reads the choice back into address.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("cannot listen on the loopback");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Waits until fd is readable or the wake pipe is; false when woken (the server stops).
bool WaitReadable(int fd, int wake) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    // A poll interrupted by a signal returns -1 and is simply started again.
    while (poll(fds, 2, -1) < 0) {
    }
    // The wake byte is never read from the pipe, so once written it makes this and every later
    // wait return false. One byte thus ends both a half-read request and the accept loop. Stopping
    // wins when both descriptors are readable.
    return (fds[1].revents & POLLIN) == 0;
}

std::string Trimmed(std::string text) {
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t\r");
    // For " 12 \r" first is 1 and last is 2, which gives "12". For a lone "\r" last is npos, the
    // length wraps round to 0 and the result is empty.
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Reads one request; false when the connection ended first or is no HTTP (a TLS hello, say).
bool ReadRequest(int connection, int wake, TLoopbackServer::TRequest& request) {
    std::string data;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    size_t contentLength = 0;
    // Until the blank line is found the total length is unknown, so reading goes on. After that
    // the 4 bytes of the separator and the body count too: headers ending at 50 with a
    // Content-Length of 10 need 64 bytes.
    while (headerEnd == std::string::npos || data.size() < headerEnd + 4 + contentLength) {
        if (!WaitReadable(connection, wake))
            return false;
        const ssize_t got = read(connection, buffer, sizeof(buffer));
        if (got <= 0)
            return false;
        data.append(buffer, static_cast<size_t>(got));
        if (data[0] < 'A' || data[0] > 'Z')
            return false;
        // Once the headers are parsed, further reads only add to the body. Before that, the search
        // covers all data again, so a separator split between two reads is still found.
        if (headerEnd != std::string::npos || (headerEnd = data.find("\r\n\r\n")) == std::string::npos)
            continue;
        // The line break cut off with the separator is put back so that the last header line ends
        // like the others and each find below succeeds.
        const std::string head = data.substr(0, headerEnd) + "\r\n";
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t space1 = requestLine.find(' ');
        const size_t space2 = requestLine.find(' ', space1 + 1);
        request.Method = requestLine.substr(0, space1);
        // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from
        // 4, "/a".
        request.Target = requestLine.substr(space1 + 1, space2 - space1 - 1);
        for (size_t lineStart = lineEnd + 2; lineStart < head.size(); lineStart = lineEnd + 2) {
            lineEnd = head.find("\r\n", lineStart);
            const std::string line = head.substr(lineStart, lineEnd - lineStart);
            const size_t colon = line.find(':');
            if (colon != std::string::npos)
                request.Headers.emplace_back(line.substr(0, colon), Trimmed(line.substr(colon + 1)));
        }
        // Without this header the length stays 0 and the request ends at the blank line.
        if (const auto length = request.Header("Content-Length"))
            contentLength = std::stoul(*length);
    }
    request.Body = data.substr(headerEnd + 4, contentLength);
    return true;
}

} // namespace

TLoopbackServer::TLoopbackServer(THandler handler) : FHandler(std::move(handler)) {
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    FListener = ListenOnLoopback(FPort);
    if (pipe2(FWake, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // Started last, since Run uses the listener and the pipe at once. Clients may connect even
    // before the thread runs, because the socket is already listening and queues them.
    FThread = std::thread([this] { Run(); });
}

TLoopbackServer::~TLoopbackServer() {
    const char stop = 1;
    (void)!write(FWake[1], &stop, 1);
    // FHeld belongs to the server thread and has no lock, so it and the descriptors may be touched
    // only after the join.
    FThread.join();
    for (int fd : FHeld)
        close(fd);
    close(FListener);
    close(FWake[0]);
    close(FWake[1]);
}

std::string TLoopbackServer::URL(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(FPort) + path;
}

std::vector<TLoopbackServer::TRequest> TLoopbackServer::Requests() const {
    std::lock_guard guard(FLock);
    return FRequests;
}

std::string TLoopbackServer::Reply(int status, const std::string& reason, const std::string& body,
                                   const std::string& contentType, const std::string& extraHeaders) {
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    if (!contentType.empty())
        reply += "Content-Type: " + contentType + "\r\n";
    // The blank line follows extraHeaders directly, so each extra line must bring its own "\r\n".
    reply += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" + extraHeaders +
             "\r\n" + body;
    return reply;
}

void TLoopbackServer::Run() {
    while (WaitReadable(FListener, FWake[0])) {
        const int connection = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
            Serve(connection);
    }
}

void TLoopbackServer::Serve(int connection) {
    TRequest request;
    if (!ReadRequest(connection, FWake[0], request)) {
        close(connection);
        return;
    }
    {
        std::lock_guard guard(FLock);
        // Recorded before the handler runs, so a client that has its reply can count on finding
        // its request in Requests().
        FRequests.push_back(request);
    }

    // Runs on the server thread with the lock released, so a handler may call Requests() without
    // deadlock. While it runs, no other connection is served.
    const std::optional<std::string> reply = FHandler(request);
    if (!reply) {
        FHeld.push_back(connection);
        return;
    }
    size_t sent = 0;
    while (sent < reply->size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that
        // has gone away into an error here instead of a SIGPIPE that would end the test program.
        const ssize_t put = send(connection, reply->data() + sent, reply->size() - sent, MSG_NOSIGNAL);
        if (put <= 0)
            break;
        sent += static_cast<size_t>(put);
    }
    shutdown(connection, SHUT_WR);
    close(connection);
}

int UnusedLoopbackPort() {
    int port = 0;
    const int fd = ListenOnLoopback(port);
    // Nothing reserves the port after this, so it is best used straight away.
    close(fd);
    return port;
}

} // namespace testing_support
