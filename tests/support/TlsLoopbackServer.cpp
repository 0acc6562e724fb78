/*
 * Answers HTTPS requests on a background thread, one connection after another. The constructor
 * makes the key and certificate, writes the certificate out, opens the listener and the wake pipe,
 * and starts the thread last, when all that it uses exists. The thread sleeps until a client
 * connects or a byte arrives in the pipe; the destructor sends that byte and joins before it frees
 * anything. Recorded requests are shared with the test under a lock, while the held connections
 * need none, because the destructor touches them only after the join.
 */
#include "tests/support/TlsLoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace testing_support {

namespace {

// These deleters let unique_ptr free the OpenSSL objects when a Require throws halfway.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};

void Require(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

// The certificate must already have its public key, as the "hash" value is computed from it.
// X509_add_ext stores a copy, so the extension is freed here.
void AddExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    Require(extension != nullptr, "extension");
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// A P-256 key and a self-signed certificate for the address 127.0.0.1, valid for a day.
void MakeCertificate(std::unique_ptr<EVP_PKEY, KeyFree>& key, std::unique_ptr<X509, CertFree>& cert) {
    key.reset(EVP_EC_gen("P-256"));
    Require(key != nullptr, "key");
    cert.reset(X509_new());
    Require(cert != nullptr, "certificate");
    // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Starting an hour back keeps a small clock difference from making the certificate not yet
    // valid.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // The issuer equals the subject, as a self-signed certificate needs.
    X509_set_issuer_name(cert.get(), name);
    AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    // Clients that check the address look for it here as an IP entry, not in the common name.
    AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1");
    AddExtension(cert.get(), NID_subject_key_identifier, "hash");
    // Signing comes last because the signature covers all the fields and extensions set above.
    Require(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signature");
}

// The port is left at 0, so the system picks a free one and getsockname reads it back. Servers
// running side by side therefore do not collide.
int ListenOnLoopback(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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
    // A poll interrupted by a signal is started again.
    while (poll(fds, 2, -1) < 0) {
    }
    // The wake pipe wins when both are ready, so a waiting client does not delay the stop.
    return (fds[1].revents & POLLIN) == 0;
}

// Reads the request head (no body is expected); false when the connection ended first.
bool ReadRequest(SSL* ssl, TLoopbackServer::TRequest& request) {
    std::string data;
    char buffer[4096];
    // The head may arrive in several pieces, so reading goes on until its blank line. A timeout
    // also ends it, as SSL_read then returns no data.
    while (data.find("\r\n\r\n") == std::string::npos) {
        const int got = SSL_read(ssl, buffer, sizeof(buffer));
        if (got <= 0)
            return false;
        data.append(buffer, static_cast<size_t>(got));
    }
    const std::string line = data.substr(0, data.find("\r\n"));
    // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 6 - 3 - 1 = 2
    // characters from 4 on: "/a".
    const size_t space1 = line.find(' ');
    const size_t space2 = line.find(' ', space1 + 1);
    if (space1 == std::string::npos || space2 == std::string::npos)
        return false;
    request.Method = line.substr(0, space1);
    request.Target = line.substr(space1 + 1, space2 - space1 - 1);
    return true;
}

} // namespace

TTlsLoopbackServer::TTlsLoopbackServer(THandler handler, const std::string& certificateFolder)
    : FHandler(std::move(handler)), FCertificateFile(certificateFolder + "/server.pem") {
    // Changes the whole test process: a client that follows these variables would otherwise send
    // its loopback requests to a proxy.
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    std::unique_ptr<EVP_PKEY, KeyFree> key;
    std::unique_ptr<X509, CertFree> cert;
    MakeCertificate(key, cert);
    FILE* file = std::fopen(FCertificateFile.c_str(), "w");
    Require(file != nullptr, "file");
    // The file is closed before the result is checked, so a failed write does not leave it open.
    // Only the certificate is written; the key stays in memory.
    const bool written = PEM_write_X509(file, cert.get()) == 1;
    std::fclose(file);
    Require(written, "file");

    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    Require(context != nullptr, "context");
    FContext = context;
    // The context takes its own references, so key and cert may go at the end of the constructor.
    Require(SSL_CTX_use_certificate(context, cert.get()) == 1 &&
                SSL_CTX_use_PrivateKey(context, key.get()) == 1,
            "server key");

    FListener = ListenOnLoopback(FPort);
    if (pipe2(FWake, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    FThread = std::thread([this] { Run(); });
}

TTlsLoopbackServer::~TTlsLoopbackServer() {
    const char stop = 1;
    (void)!write(FWake[1], &stop, 1);
    // Serve may still be busy with a client, so this can wait for its time limits.
    FThread.join();
    for (auto [fd, ssl] : FHeld) {
        SSL_free(static_cast<SSL*>(ssl));
        close(fd);
    }
    close(FListener);
    close(FWake[0]);
    close(FWake[1]);
    SSL_CTX_free(static_cast<SSL_CTX*>(FContext));
}

std::string TTlsLoopbackServer::URL(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(FPort) + path;
}

std::string TTlsLoopbackServer::PlainURL(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(FPort) + path;
}

std::vector<TTlsLoopbackServer::TRequest> TTlsLoopbackServer::Requests() const {
    std::lock_guard guard(FLock);
    return FRequests;
}

void TTlsLoopbackServer::Run() {
    while (WaitReadable(FListener, FWake[0])) {
        // A failed accept is passed over and the loop waits again.
        const int connection = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
            Serve(connection);
    }
}

void TTlsLoopbackServer::Serve(int connection) {
    // A client that stalls in the handshake or the request cannot block the server for long.
    timeval limit{2, 0};
    // The limit holds for each single receive or send, not for the connection as a whole.
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(FContext));
    SSL_set_fd(ssl, connection);
    TRequest request;
    // A client speaking plain HTTP fails in the handshake: it is closed without a reply and not
    // recorded.
    if (SSL_accept(ssl) != 1 || !ReadRequest(ssl, request)) {
        ERR_clear_error();
        SSL_free(ssl);
        close(connection);
        return;
    }
    {
        std::lock_guard guard(FLock);
        // Recorded before the reply goes out, so a client that has its answer can count on finding
        // the request in Requests.
        FRequests.push_back(request);
    }
    // Runs on the server thread with the lock released, so the handler may call Requests itself.
    const std::optional<std::string> reply = FHandler(request);
    if (!reply) {
        // Ownership of the socket and its SSL passes to FHeld, and the thread is free for the next
        // client.
        FHeld.emplace_back(connection, ssl);
        return;
    }
    size_t sent = 0;
    while (sent < reply->size()) {
        const int put = SSL_write(ssl, reply->data() + sent, static_cast<int>(reply->size() - sent));
        if (put <= 0)
            break;
        sent += static_cast<size_t>(put);
    }
    // Tells the client that the stream ended on purpose, so that it can tell a complete reply from
    // a broken connection.
    SSL_shutdown(ssl);
    ERR_clear_error();
    SSL_free(ssl);
    close(connection);
}

} // namespace testing_support
