#include "platform/audio/SdlLibrary.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace bass {

namespace {

constexpr const char* DefaultFile = "libSDL2-2.0.so.0";

// One file's load: its functions, or why it failed. Never unloaded once loaded.
struct TLoad {
    TSdlLibrary Functions{};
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
    const std::string what = "The audio system's library (" + file + ")";
    void* library = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        load.Error = what + " could not be loaded: " + (reason ? reason : "unknown error");
        return load;
    }
    TSdlLibrary& f = load.Functions;
    const char* missing = nullptr;
    auto resolve = [&](const char* name, auto& target) {
        if (!missing && !Resolve(library, name, target))
            missing = name;
    };
    resolve("SDL_InitSubSystem", f.InitSubSystem);
    resolve("SDL_QuitSubSystem", f.QuitSubSystem);
    resolve("SDL_GetNumAudioDevices", f.GetNumAudioDevices);
    resolve("SDL_GetAudioDeviceName", f.GetAudioDeviceName);
    resolve("SDL_OpenAudioDevice", f.OpenAudioDevice);
    resolve("SDL_PauseAudioDevice", f.PauseAudioDevice);
    resolve("SDL_CloseAudioDevice", f.CloseAudioDevice);
    if (missing) {
        dlclose(library);
        load.Error = what + " has no function " + missing;
    }
    return load;
}

} // namespace

const TSdlLibrary* SdlLibrary(std::string* error) {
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

bool SdlLibraryLoaded() {
    std::lock_guard guard(Lock);
    auto it = Loads.find(FileName);
    return it != Loads.end() && it->second.Error.empty();
}

void SetSdlLibraryFile(const std::string& fileName) {
    std::lock_guard guard(Lock);
    FileName = fileName.empty() ? DefaultFile : fileName;
}

} // namespace bass
