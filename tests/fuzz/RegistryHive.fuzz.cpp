// Fuzz target for the registry hive file reader: any text reads as a key tree (damaged lines are
// counted and skipped), and the tree written out reads back to the same text with no damaged line.
// Built for libFuzzer (QUELLORA_LIBFUZZER, clang) and everywhere with the stand-alone driver in
// FuzzDriver.cpp.

#include "platform/win/RegistryStore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "Registry hive fuzz target: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int damaged = 0;
    const auto root = winapi::ParseHive(text, &damaged);
    Check(root != nullptr, "no tree for a hive");
    Check(damaged >= 0, "a negative count of damaged lines");
    const std::string written = winapi::SerializeHive(*root);
    int damagedAgain = 0;
    const auto again = winapi::ParseHive(written, &damagedAgain);
    Check(again != nullptr && damagedAgain == 0, "a written hive reads back with damaged lines");
    Check(winapi::SerializeHive(*again) == written, "a written hive reads back to another tree");
    return 0;
}
