#pragma once
// Libraries loaded on first use (dlopen): a program that never needs one does not map it and its
// dependencies at start. Each file is loaded once per process and never unloaded; its functions are
// looked up by name into a table of function pointers. Tests may name another file.

#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace rtl {

// Opens a library file; nullptr with the loader's reason in error.
void* OpenLibrary(const std::string& file, std::string& error);
void CloseLibrary(void* library);

// Looks up the functions of an opened library; the first one missing stops the lookups.
class TLibrarySymbols {
public:
    explicit TLibrarySymbols(void* library) : FLibrary(library) {}
    template <typename T> void Bind(const char* name, T*& target) {
        if (!FMissing.empty())
            return;
        target = reinterpret_cast<T*>(Find(name));
        if (!target)
            FMissing = name;
    }
    // The first function not found (empty: all were).
    const std::string& Missing() const { return FMissing; }

private:
    void* Find(const char* name) const;
    void* FLibrary;
    std::string FMissing;
};

// The function table TFunctions of one library, loaded on first use (safe from any thread).
template <class TFunctions> class TLoadedLibrary {
public:
    // Fills the table through the symbols; after a complete lookup it may start the library and
    // return why that failed (empty: it is ready).
    using TBind = std::function<std::string(TLibrarySymbols&, TFunctions&)>;

    // what names the library in messages, e.g. "The HTTP library".
    TLoadedLibrary(std::string what, std::string defaultFile, TBind bind)
        : FWhat(std::move(what)), FDefaultFile(std::move(defaultFile)), FFile(FDefaultFile),
          FBind(std::move(bind)) {}

    // The functions; nullptr when the file cannot be loaded, lacks a function or does not start,
    // with *error (when given) saying why.
    const TFunctions* Functions(std::string* error = nullptr) {
        std::lock_guard guard(FLock);
        auto it = FLoads.find(FFile);
        if (it == FLoads.end())
            it = FLoads.emplace(FFile, Load(FFile)).first;
        if (!it->second.Error.empty()) {
            if (error)
                *error = it->second.Error;
            return nullptr;
        }
        return &it->second.Functions;
    }
    // Whether the current file has been loaded.
    bool Loaded() {
        std::lock_guard guard(FLock);
        const auto it = FLoads.find(FFile);
        return it != FLoads.end() && it->second.Error.empty();
    }
    // Tests only: the file loaded from now on (empty: the default one again).
    void SetFile(const std::string& file) {
        std::lock_guard guard(FLock);
        FFile = file.empty() ? FDefaultFile : file;
    }

private:
    struct TLoad {
        TFunctions Functions{};
        std::string Error; // empty when loaded
    };

    TLoad Load(const std::string& file) {
        TLoad load;
        const std::string what = FWhat + " (" + file + ")";
        std::string reason;
        void* library = OpenLibrary(file, reason);
        if (!library) {
            load.Error = what + " could not be loaded: " + reason;
            return load;
        }
        TLibrarySymbols symbols(library);
        const std::string failure = FBind(symbols, load.Functions);
        if (!symbols.Missing().empty()) {
            CloseLibrary(library);
            load.Error = what + " has no function " + symbols.Missing();
        } else if (!failure.empty()) {
            load.Error = what + " " + failure;
        }
        return load;
    }

    const std::string FWhat;
    const std::string FDefaultFile;
    std::string FFile;
    const TBind FBind;
    std::mutex FLock;
    std::map<std::string, TLoad> FLoads; // by file name; nodes stay in place
};

} // namespace rtl
