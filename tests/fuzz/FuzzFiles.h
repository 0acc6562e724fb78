#pragma once
// For fuzz targets whose reader takes a file name: a private folder, made once per process and
// removed at its end, and the input written there as a file.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace FuzzFiles {

// The folder, with a trailing "/": in memory where the system offers that (/dev/shm), since the
// writers flush every file to disk. Kept for the whole process (it is removed at exit, after the
// statics it could live in are gone).
inline const std::string& Folder() {
    static const std::string* const folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::error_code error;
        if (std::filesystem::is_directory("/dev/shm", error))
            base = "/dev/shm";
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/quellora-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(Folder(), error);
        });
        return new std::string(pattern + "/");
    }();
    return *folder;
}

inline void Write(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out.flush())
        std::abort();
}

} // namespace FuzzFiles
