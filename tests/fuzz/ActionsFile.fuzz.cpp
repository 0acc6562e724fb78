// Fuzz target for the actions file: any bytes either load as a list of actions (copied aside first
// when they are not UTF-8), or are moved aside as a damaged file with an empty list; a loaded list saves to a
// file that loads and saves again to the same bytes. Built for libFuzzer (QUELLORA_LIBFUZZER, clang) and
// everywhere with the stand-alone driver in FuzzDriver.cpp.

#include "app/ActionsFile.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "Actions file fuzz target: %s\n", what);
        std::abort();
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Quellora::DatabaseFolder = FuzzFiles::Folder();
    const std::string path = Quellora::ActionsFilePath();
    const std::string damaged = path + ".bad";
    std::filesystem::remove(damaged);
    FuzzFiles::Write(path, data, size);

    const Quellora::TActionsLoad found = Quellora::LoadActions();
    if (found == Quellora::TActionsLoad::KeptAside) {
        Check(std::filesystem::exists(damaged), "a damaged file is not kept aside");
        Check(!std::filesystem::exists(path), "a damaged file stays in place");
        Check(Quellora::SessionActions.empty(), "a damaged file gives actions");
        return 0;
    }
    Check(std::filesystem::exists(path), "a file that loads is gone");
    if (found == Quellora::TActionsLoad::CopiedAside)
        Check(ReadFile(damaged) == ReadFile(path), "a file read with replacements is not copied aside whole");
    else
        Check(!std::filesystem::exists(damaged), "a file read as it is was kept aside");
    Quellora::SaveActions();
    const std::string saved = ReadFile(path);
    const size_t count = Quellora::SessionActions.size();
    Check(Quellora::LoadActions() == Quellora::TActionsLoad::Read, "a saved file does not load as it is");
    Check(Quellora::SessionActions.size() == count, "a saved file loads to another number of actions");
    Quellora::SaveActions();
    Check(ReadFile(path) == saved, "a saved file loads and saves to other bytes");
    Quellora::SessionActions.clear();
    return 0;
}
