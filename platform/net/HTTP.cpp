/*
 * Runs one HTTP request at a time per client object over a fresh libcurl handle. The public Get
 * and Post calls all end in Perform, which sets the options, blocks in the transfer and then turns
 * its outcome into a return or an exception. While libcurl runs, it calls back into the functions
 * below, which share one TTransfer on Perform's stack: they store the body, status line and error
 * text there, and note why they stopped a transfer. Default timeouts and the certificate file are
 * process-wide, guarded by one mutex and copied out before use.
 */
#include "platform/net/HTTP.h"

#include "platform/net/CurlLibrary.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>

namespace net {

namespace {

constexpr size_t MaxTextReply = 64u << 20;
// An error body is cut at this size, while a text reply over its own limit fails the request.
constexpr size_t MaxErrorBody = 64u << 10;

std::mutex DefaultsLock;
TTimeouts Defaults;
std::string TrustedCertificates;

// The HTTP library's functions; raises EIdException when it cannot be had.
const TCurlLibrary& Curl() {
    std::string error;
    const TCurlLibrary* curl = CurlLibrary(&error);
    if (!curl)
        throw EIdException(error);
    return *curl;
}

// The deleters carry the function table because libcurl is loaded at run time and its clean-up
// functions are reached only through it.
struct CurlCleanup {
    const TCurlLibrary* Curl;
    void operator()(CURL* handle) const { Curl->EasyCleanup(handle); }
};
struct SlistCleanup {
    const TCurlLibrary* Curl;
    void operator()(curl_slist* list) const { Curl->SlistFreeAll(list); }
};

// What the callbacks of one transfer share.
struct TTransfer {
    const TCurlLibrary* Curl = nullptr;
    CURL* Handle = nullptr;
    std::string* Text = nullptr;
    rtl::TStream* Stream = nullptr;
    std::string StatusLine;
    std::string ErrorBody;
    bool TooLarge = false;
    const std::function<bool()>* Cancelled = nullptr;
    bool WasCancelled = false;
    // An exception must not unwind through libcurl's C code, so it is parked here and rethrown by
    // Perform.
    std::exception_ptr StreamError;
};

size_t ReceiveBody(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<TTransfer*>(user);
    const size_t length = size * count;
    long code = 0;
    transfer.Curl->EasyGetinfo(transfer.Handle, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 300) {
        // An error reply or a redirect being followed: never part of the result.
        const size_t room = MaxErrorBody - std::min(MaxErrorBody, transfer.ErrorBody.size());
        // With 65000 bytes kept and 1000 arriving, room is 536 and only those are added. The full
        // length is still returned, since any other count would make libcurl abort.
        transfer.ErrorBody.append(data, std::min(room, length));
        return length;
    }
    if (transfer.Text) {
        // Checked before appending, so the text never grows past the limit; a reply of exactly the
        // limit still passes. Returning 0 makes libcurl stop with a write error, and the flag
        // tells Perform the real cause.
        if (transfer.Text->size() + length > MaxTextReply) {
            transfer.TooLarge = true;
            return 0;
        }
        transfer.Text->append(data, length);
        return length;
    }
    try {
        transfer.Stream->WriteBuffer(data, static_cast<int64_t>(length));
    } catch (...) {
        transfer.StreamError = std::current_exception();
        return 0;
    }
    return length;
}

size_t ReceiveHeader(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<TTransfer*>(user);
    const size_t length = size * count;
    const std::string_view line(data, length);
    // Each reply of a redirect chain begins with its own status line, so the last one seen
    // replaces those before it.
    if (line.starts_with("HTTP/")) {
        const size_t end = line.find_last_not_of("\r\n");
        transfer.StatusLine = std::string(line.substr(0, end == std::string_view::npos ? 0 : end + 1));
    }
    return length;
}

int TransferProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<TTransfer*>(user);
    // Tests the pointer, then whether the function is set, as calling an empty std::function would
    // throw.
    if (transfer.Cancelled && *transfer.Cancelled && (*transfer.Cancelled)()) {
        transfer.WasCancelled = true;
        return 1; // aborts the transfer
    }
    return 0;
}

// The value goes through C varargs, where nothing converts it: T must be exactly the type libcurl
// reads for the option, hence the 1L constants and the casts to long at the calls.
template <typename T> void SetOption(const TCurlLibrary& curl, CURL* handle, CURLoption option, T value) {
    const CURLcode result = curl.EasySetopt(handle, option, value);
    if (result != CURLE_OK)
        throw EIdException(std::string("HTTP option refused: ") + curl.EasyStrerror(result));
}

} // namespace

TTimeouts DefaultTimeouts() {
    std::lock_guard guard(DefaultsLock);
    return Defaults;
}

void SetDefaultTimeouts(const TTimeouts& timeouts) {
    std::lock_guard guard(DefaultsLock);
    Defaults = timeouts;
}

void SetTrustedCertificatesFile(const std::string& pemFile) {
    std::lock_guard guard(DefaultsLock);
    TrustedCertificates = pemFile;
}

// The defaults are copied here, so a later change to them does not reach existing clients.
TIdHTTP::TIdHTTP() {
    const TTimeouts timeouts = DefaultTimeouts();
    ConnectTimeout = timeouts.ConnectTimeout;
    ReadTimeout = timeouts.ReadTimeout;
    Timeout = timeouts.Timeout;
}

std::string TIdHTTP::Get(const std::string& url) {
    std::string text;
    Perform("GET", url, nullptr, &text, nullptr);
    return text;
}

void TIdHTTP::Get(const std::string& url, rtl::TStream& dest) {
    Perform("GET", url, nullptr, nullptr, &dest);
}

std::string TIdHTTP::Post(const std::string& url, const std::string& body) {
    std::string text;
    Perform("POST", url, &body, &text, nullptr);
    return text;
}

void TIdHTTP::Perform(const std::string& method, const std::string& url, const std::string* body,
                      std::string* text, rtl::TStream* stream) {
    // Cleared first, so a request that fails before any reply does not leave the previous status
    // behind.
    FResponseCode = 0;
    const TCurlLibrary& lib = Curl();
    std::unique_ptr<CURL, CurlCleanup> handle(lib.EasyInit(), CurlCleanup{&lib});
    if (!handle)
        throw EIdException("The HTTP transport could not be initialised");
    CURL* curl = handle.get();

    TTransfer transfer;
    transfer.Curl = &lib;
    transfer.Handle = curl;
    transfer.Text = text;
    transfer.Stream = stream;
    transfer.Cancelled = &Cancelled;
    char errorText[CURL_ERROR_SIZE] = {};

    std::unique_ptr<curl_slist, SlistCleanup> headers(nullptr, SlistCleanup{&lib});
    auto addHeader = [&lib, &headers](const std::string& header) {
        // Appending returns the head of the whole list, or null with the old list intact and still
        // owned by headers.
        curl_slist* list = lib.SlistAppend(headers.get(), header.c_str());
        if (!list)
            throw EIdException("Out of memory");
        // The returned list contains the old entries, so ownership is given up first; reset alone
        // would free them while still in use.
        headers.release();
        headers.reset(list);
    };
    if (!Request.ContentType.empty())
        addHeader("Content-Type: " + Request.ContentType);
    if (!Request.CacheControl.empty())
        addHeader("Cache-Control: " + Request.CacheControl);
    addHeader("Expect:"); // send a body at once, without waiting for "100 Continue"

    SetOption(lib, curl, CURLOPT_URL, url.c_str());
    SetOption(lib, curl, CURLOPT_ERRORBUFFER, errorText);
    SetOption(lib, curl, CURLOPT_NOSIGNAL, 1L);
    SetOption(lib, curl, CURLOPT_PROTOCOLS_STR, "http,https");
    SetOption(lib, curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    SetOption(lib, curl, CURLOPT_FOLLOWLOCATION, HandleRedirects ? 1L : 0L);
    SetOption(lib, curl, CURLOPT_MAXREDIRS, static_cast<long>(RedirectMaximum));
    SetOption(lib, curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    SetOption(lib, curl, CURLOPT_SSL_VERIFYPEER, 1L);
    SetOption(lib, curl, CURLOPT_SSL_VERIFYHOST, 2L);
    std::string trusted;
    {
        // Only the copy is made under the lock, so a long transfer never holds up other threads.
        std::lock_guard guard(DefaultsLock);
        trusted = TrustedCertificates;
    }
    if (!trusted.empty())
        SetOption(lib, curl, CURLOPT_CAINFO, trusted.c_str());
    SetOption(lib, curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ConnectTimeout));
    SetOption(lib, curl, CURLOPT_TIMEOUT_MS, static_cast<long>(Timeout));
    if (ReadTimeout > 0) {
        SetOption(lib, curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Rounded up to whole seconds: 1500 ms gives 2499 / 1000 = 2. Rounding down would turn 500
        // ms into 0, which switches the check off.
        SetOption(lib, curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>((ReadTimeout + 999) / 1000));
    }
    SetOption(lib, curl, CURLOPT_HTTPHEADER, headers.get());
    SetOption(lib, curl, CURLOPT_WRITEFUNCTION, &ReceiveBody);
    SetOption(lib, curl, CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
    SetOption(lib, curl, CURLOPT_HEADERFUNCTION, &ReceiveHeader);
    SetOption(lib, curl, CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
    // libcurl's progress calls are off by default and are turned on only when there is something
    // to poll.
    if (Cancelled) {
        SetOption(lib, curl, CURLOPT_XFERINFOFUNCTION, &TransferProgress);
        SetOption(lib, curl, CURLOPT_XFERINFODATA, static_cast<void*>(&transfer));
        SetOption(lib, curl, CURLOPT_NOPROGRESS, 0L);
    }
    if (method == "POST") {
        SetOption(lib, curl, CURLOPT_POST, 1L);
        // The explicit size lets a body contain zero bytes. libcurl does not copy the body, so it
        // must stay alive until the transfer ends; for POST it must not be null.
        SetOption(lib, curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        SetOption(lib, curl, CURLOPT_POSTFIELDS, body->data());
    } else {
        SetOption(lib, curl, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode result = lib.EasyPerform(curl);
    long code = 0;
    lib.EasyGetinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    FResponseCode = static_cast<int>(code);

    // Causes noted by the callbacks come before the result code, which would show them only as a
    // general write or abort error.
    if (transfer.StreamError)
        std::rethrow_exception(transfer.StreamError);
    if (transfer.WasCancelled)
        throw EIdException("The transfer was cancelled");
    if (transfer.TooLarge)
        throw EIdException("The reply is too large");
    if (result != CURLE_OK) {
        // The buffer starts empty, so an untouched one falls back to libcurl's general text for
        // the code.
        std::string message = errorText[0] ? errorText : lib.EasyStrerror(result);
        if (result == CURLE_OPERATION_TIMEDOUT)
            throw EIdTimeout(message);
        // A 3xx status with this result means the redirect target's scheme was not allowed.
        if (result == CURLE_UNSUPPORTED_PROTOCOL && code >= 300 && code < 400)
            message = "Redirect refused: only https addresses are followed";
        throw EIdException(message);
    }
    // An error status is a successful transfer to libcurl, so it is sorted out here; with
    // redirects off, a 302 also ends here.
    if (code >= 300) {
        std::string status =
            transfer.StatusLine.empty() ? "HTTP " + std::to_string(code) : transfer.StatusLine;
        throw EIdHTTPProtocolException(std::move(status), static_cast<int>(code),
                                       std::move(transfer.ErrorBody));
    }
}

} // namespace net
