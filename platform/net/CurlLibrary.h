#pragma once
// The HTTP library (libcurl), loaded on first use: programs that never go online do not map it and
// its many dependencies at start. Its types and constants come from its own header; its functions
// are called through the table handed out here.

#include <curl/curl.h>

#include <string>

namespace net {

struct TCurlLibrary {
    CURLcode (*GlobalInit)(long flags);
    CURL* (*EasyInit)();
    CURLcode (*EasySetopt)(CURL* handle, CURLoption option, ...);
    CURLcode (*EasyPerform)(CURL* handle);
    CURLcode (*EasyGetinfo)(CURL* handle, CURLINFO info, ...);
    void (*EasyCleanup)(CURL* handle);
    const char* (*EasyStrerror)(CURLcode code);
    curl_slist* (*SlistAppend)(curl_slist* list, const char* text);
    void (*SlistFreeAll)(curl_slist* list);
};

// Loads and starts the library once (safe from any thread) and returns its functions; nullptr when
// it cannot be loaded, lacks a function or does not start, with *error (when given) saying why.
const TCurlLibrary* CurlLibrary(std::string* error = nullptr);

// Tests only: the file loaded instead of "libcurl.so.4" from now on (empty: that one again).
void SetCurlLibraryFile(const std::string& fileName);

} // namespace net
