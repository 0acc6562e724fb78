/*
 * Loads libcurl on first request, binds the functions the program calls into one table and starts
 * the library. Both public functions go through a single function-local static loader, which C++
 * constructs once even when several threads arrive together.
 */
#include "platform/net/CurlLibrary.h"

#include "platform/rtl/LoadedLibrary.h"

namespace net {

namespace {

rtl::TLoadedLibrary<TCurlLibrary>& Library() {
    static rtl::TLoadedLibrary<TCurlLibrary> library(
        "The HTTP library", "libcurl.so.4", [](rtl::TLibrarySymbols& s, TCurlLibrary& f) {
            s.Bind("curl_global_init", f.GlobalInit);
            s.Bind("curl_easy_init", f.EasyInit);
            s.Bind("curl_easy_setopt", f.EasySetopt);
            s.Bind("curl_easy_perform", f.EasyPerform);
            s.Bind("curl_easy_getinfo", f.EasyGetinfo);
            s.Bind("curl_easy_cleanup", f.EasyCleanup);
            s.Bind("curl_easy_strerror", f.EasyStrerror);
            s.Bind("curl_slist_append", f.SlistAppend);
            s.Bind("curl_slist_free_all", f.SlistFreeAll);
            // Started once; never cleaned up, as the library stays loaded.
            if (s.Missing().empty() && f.GlobalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
                return std::string("could not be initialised");
            // Also reached when symbols are missing: the start-up call is skipped then, because
            // its own pointer may be among those not bound.
            return std::string();
        });
    return library;
}

} // namespace

const TCurlLibrary* CurlLibrary(std::string* error) {
    return Library().Functions(error);
}

void SetCurlLibraryFile(const std::string& fileName) {
    Library().SetFile(fileName);
}

} // namespace net
