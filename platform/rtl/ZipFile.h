#pragma once
// Reading ZIP archives (libzip): entry names as stored, whole entries by index, and extraction of a
// whole archive into a folder. Entry names may separate folders with "\" or "/"; names ending in a
// separator are folder entries. Extraction refuses entries that would land outside the target folder
// (".." components, absolute names, drive letters) and links that are absolute or climb with "..".

#include "platform/rtl/Exception.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct zip;

namespace rtl {

class TStream;

class EZipException : public Exception {
public:
    using Exception::Exception;
};

class TZipFile {
public:
    TZipFile();
    ~TZipFile();
    TZipFile(const TZipFile&) = delete;
    TZipFile& operator=(const TZipFile&) = delete;

    // Opens an archive for reading; EZipException when the file is missing or not a valid archive.
    void Open(const std::string& fileName);
    // Opens the archive held in a stream (its bytes from position 0 are copied); the same rule as
    // for files: no bytes are no archive.
    void Open(TStream& stream);
    void Close();
    bool Active() const { return FArchive != nullptr; }

    // True when the file is a readable, consistent ZIP archive.
    static bool IsValid(const std::string& fileName);

    int FileCount() const;
    // Entry names exactly as stored, in archive order.
    const std::vector<std::string>& FileNames() const { return FNames; }
    // Index of the entry with exactly this name (with case and separators), -1 when none.
    int IndexOf(const std::string& name) const;

    // The decompressed bytes of an entry; EZipException for a bad index or a damaged entry.
    std::string Read(int index) const;
    std::string Read(const std::string& name) const;

    // Writes every entry below the folder (created when missing), "\" read as "/": folders,
    // files with their stored permission bits, and links. Checks every entry name before
    // anything is written; a refused entry raises EZipException and nothing is extracted.
    void ExtractAll(const std::string& path) const;

private:
    void Opened(zip* archive);

    zip* FArchive = nullptr;
    std::unique_ptr<std::string> FBuffer; // bytes of an archive opened from a stream
    std::vector<std::string> FNames;
};

} // namespace rtl
