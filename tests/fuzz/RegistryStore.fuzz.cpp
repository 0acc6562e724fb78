// Fuzz target for the registry store over a hive file of any bytes, as the user's hive: every key
// and value the store lists reads, a key and a value written there read back, and the values read
// before stay as they were. Built for libFuzzer (QUELLORA_LIBFUZZER, clang) and everywhere with the
// stand-alone driver in FuzzDriver.cpp.

#include "platform/win/RegistryStore.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "Registry store fuzz target: %s\n", what);
        std::abort();
    }
}

// The values read before the write; the first ones are enough, and keep a run short.
constexpr size_t MostValuesRead = 32;

struct TRead {
    std::string Path;
    winapi::TRegValue Value;
};

void Walk(const std::string& path, int depth, std::vector<TRead>& read) {
    using namespace winapi;
    Check(path.empty() || RegistryStore::KeyExists(HKEY_CURRENT_USER, path), "a listed key does not exist");
    for (const std::string& name : RegistryStore::GetValueNames(HKEY_CURRENT_USER, path)) {
        if (read.size() >= MostValuesRead)
            return;
        TRegValue value;
        Check(RegistryStore::GetValue(HKEY_CURRENT_USER, path, name, value), "a listed value does not read");
        read.push_back({path, value});
    }
    if (depth < 4)
        for (const std::string& key : RegistryStore::GetKeyNames(HKEY_CURRENT_USER, path))
            Walk(path.empty() ? key : path + "\\" + key, depth + 1, read);
}

void ThroughStore(const uint8_t* data, size_t size) {
    using namespace winapi;
    static const bool home = [] {
        // The user's folders in the private folder: the real ones are never touched.
        ::setenv("HOME", FuzzFiles::Folder().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (FuzzFiles::Folder() + "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (FuzzFiles::Folder() + "data").c_str(), 1);
        std::filesystem::create_directories(FuzzFiles::Folder() + "config/winreg");
        return true;
    }();
    (void)home;
    FuzzFiles::Write(HiveFileName(HKEY_CURRENT_USER), data, size);
    std::vector<TRead> read;
    Walk("", 0, read);
    const TRegValue written{"Fuzz value", REG_SZ, "written"};
    Check(RegistryStore::CreateKey(HKEY_CURRENT_USER, "Fuzz key"), "a key cannot be created");
    Check(RegistryStore::SetValue(HKEY_CURRENT_USER, "Fuzz key", written), "a value cannot be written");
    TRegValue back;
    Check(RegistryStore::GetValue(HKEY_CURRENT_USER, "Fuzz key", written.Name, back) &&
              back.Data == written.Data,
          "a written value reads back otherwise");
    for (const TRead& before : read) {
        TRegValue after;
        Check(RegistryStore::GetValue(HKEY_CURRENT_USER, before.Path, before.Value.Name, after) &&
                  after.Type == before.Value.Type && after.Data == before.Value.Data,
              "writing a value changed another one");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ThroughStore(data, size);
    return 0;
}
