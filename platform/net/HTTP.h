#pragma once
// The HTTP client: GET into text or a stream, POST of a body, over libcurl (loaded on the first
// request; when it cannot be, requests raise EIdException saying why). HTTPS uses TLS 1.2 or
// newer with the system's certificates checked; redirects are followed only when asked for and only
// to https addresses; every request has connect, idle and total timeouts and can be cancelled; a
// reply status of 300 or above raises EIdHTTPProtocolException. One object may be used from one
// thread at a time.

#include "platform/rtl/Exception.h"

#include <cstdint>
#include <functional>
#include <string>

namespace rtl {
class TStream;
}

namespace net {

// Failures of the connection, the TLS layer or the transfer (message from the transport).
class EIdException : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// No connection within ConnectTimeout, no data within ReadTimeout or no end within Timeout.
class EIdTimeout : public EIdException {
public:
    using EIdException::EIdException;
};

// A reply with status 300 or above; the message is its status line ("HTTP/1.1 500 Internal Server Error").
class EIdHTTPProtocolException : public EIdException {
public:
    EIdHTTPProtocolException(std::string message, int errorCode, std::string errorMessage)
        : EIdException(std::move(message)), FErrorCode(errorCode), FErrorMessage(std::move(errorMessage)) {}
    int ErrorCode() const { return FErrorCode; }
    // The reply body (at most 64 KiB of it).
    const std::string& ErrorMessage() const { return FErrorMessage; }

private:
    int FErrorCode;
    std::string FErrorMessage;
};

// Timeouts in milliseconds; 0 means none.
struct TTimeouts {
    int ConnectTimeout = 15000;
    int ReadTimeout = 30000; // no byte received for this long (checked in whole seconds)
    int Timeout = 300000;    // the whole request
};

// The timeouts new clients start with; tests shorten them. Safe from any thread.
TTimeouts DefaultTimeouts();
void SetDefaultTimeouts(const TTimeouts& timeouts);

// Tests trust a certificate of their own: a PEM file whose certificates replace the system's store
// for every later request (empty: the system's store again). Certificate checks stay on.
void SetTrustedCertificatesFile(const std::string& pemFile);

class TIdHTTP {
public:
    struct TRequest {
        std::string ContentType;  // sent when not empty
        std::string CacheControl; // sent when not empty ("no-cache")
    };

    TIdHTTP();

    TRequest Request;
    bool HandleRedirects = false;
    int RedirectMaximum = 15;
    int ConnectTimeout;
    int ReadTimeout;
    int Timeout;
    // Polled during the request (about once a second, more often while data flows): true ends it with
    // EIdException "The transfer was cancelled".
    std::function<bool()> Cancelled;

    // The reply body as text (at most 64 MiB; a larger reply raises EIdException).
    std::string Get(const std::string& url);
    // Writes the reply body into dest from its position; an error reply writes nothing.
    void Get(const std::string& url, rtl::TStream& dest);
    std::string Post(const std::string& url, const std::string& body);

    // Status code of the last reply (0 before the first or when none arrived).
    int ResponseCode() const { return FResponseCode; }

private:
    void Perform(const std::string& method, const std::string& url, const std::string* body,
                 std::string* text, rtl::TStream* stream);

    int FResponseCode = 0;
};

} // namespace net
