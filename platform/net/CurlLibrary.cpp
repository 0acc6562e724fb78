#include "platform/net/CurlLibrary.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace net {

namespace {

constexpr const char* DefaultFile = "libcurl.so.4";

// One file's load: its functions, or why it failed. Never unloaded once started.
struct TLoad {
    TCurlLibrary Functions{};
    std::string Error; // empty when loaded
};

std::mutex Lock;
std::string FileName = DefaultFile;
std::map<std::string, TLoad> Loads; // by file name; nodes stay in place

// Sets *target to the named function; false when the library lacks it.
template <typename T> bool Resolve(void* library, const char* name, T*& target) {
    target = reinterpret_cast<T*>(dlsym(library, name));
    return target != nullptr;
}

TLoad Load(const std::string& file) {
    TLoad load;
    const std::string what = "The HTTP library (" + file + ")";
    void* library = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        load.Error = what + " could not be loaded: " + (reason ? reason : "unknown error");
        return load;
    }
    TCurlLibrary& f = load.Functions;
    const char* missing = nullptr;
    auto resolve = [&](const char* name, auto& target) {
        if (!missing && !Resolve(library, name, target))
            missing = name;
    };
    resolve("curl_global_init", f.GlobalInit);
    resolve("curl_easy_init", f.EasyInit);
    resolve("curl_easy_setopt", f.EasySetopt);
    resolve("curl_easy_perform", f.EasyPerform);
    resolve("curl_easy_getinfo", f.EasyGetinfo);
    resolve("curl_easy_cleanup", f.EasyCleanup);
    resolve("curl_easy_strerror", f.EasyStrerror);
    resolve("curl_slist_append", f.SlistAppend);
    resolve("curl_slist_free_all", f.SlistFreeAll);
    if (missing) {
        dlclose(library);
        load.Error = what + " has no function " + missing;
        return load;
    }
    if (f.GlobalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        load.Error = what + " could not be initialised";
    return load;
}

} // namespace

const TCurlLibrary* CurlLibrary(std::string* error) {
    std::lock_guard guard(Lock);
    auto it = Loads.find(FileName);
    if (it == Loads.end())
        it = Loads.emplace(FileName, Load(FileName)).first;
    if (!it->second.Error.empty()) {
        if (error)
            *error = it->second.Error;
        return nullptr;
    }
    return &it->second.Functions;
}

void SetCurlLibraryFile(const std::string& fileName) {
    std::lock_guard guard(Lock);
    FileName = fileName.empty() ? DefaultFile : fileName;
}

} // namespace net
