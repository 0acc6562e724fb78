#include "platform/audio/SndfileLibrary.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace bass {

namespace {

constexpr const char* DefaultFile = "libsndfile.so.1";

// One file's load: its functions, or why it failed. Never unloaded once loaded.
struct TLoad {
    TSndfileLibrary Functions{};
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
    const std::string what = "The sound file library (" + file + ")";
    void* library = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        load.Error = what + " could not be loaded: " + (reason ? reason : "unknown error");
        return load;
    }
    TSndfileLibrary& f = load.Functions;
    const char* missing = nullptr;
    auto resolve = [&](const char* name, auto& target) {
        if (!missing && !Resolve(library, name, target))
            missing = name;
    };
    resolve("sf_open_virtual", f.OpenVirtual);
    resolve("sf_readf_float", f.ReadfFloat);
    resolve("sf_seek", f.Seek);
    resolve("sf_close", f.Close);
    if (missing) {
        dlclose(library);
        load.Error = what + " has no function " + missing;
    }
    return load;
}

} // namespace

const TSndfileLibrary* SndfileLibrary(std::string* error) {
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

bool SndfileLibraryLoaded() {
    std::lock_guard guard(Lock);
    auto it = Loads.find(FileName);
    return it != Loads.end() && it->second.Error.empty();
}

void SetSndfileLibraryFile(const std::string& fileName) {
    std::lock_guard guard(Lock);
    FileName = fileName.empty() ? DefaultFile : fileName;
}

} // namespace bass
