#pragma once
// Files, folders and paths. Paths are Linux paths; a "\" that comes from Windows-style text is
// turned into "/" by ToNativePath where a caller builds paths from such text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

constexpr char PathDelim = '/';

std::string ToNativePath(std::string_view path);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the folder and its missing parents; true when it exists afterwards.
bool ForceDirectories(const std::string& path);
bool DeleteFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);
// Copies a file (contents and permission bits); false on failure or when failIfExists and the target exists.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);
// Size in bytes, -1 when the file does not exist.
int64_t GetFileSize(const std::string& path);

std::string IncludeTrailingPathDelimiter(std::string_view path);
std::string ExcludeTrailingPathDelimiter(std::string_view path);
std::string ExtractFileName(std::string_view path); // "a/b.txt" -> "b.txt"
std::string ExtractFileExt(std::string_view path);  // "a/b.txt" -> ".txt"
std::string ExtractFilePath(std::string_view path); // "a/b.txt" -> "a/"
std::string ExtractFileDir(std::string_view path);  // "a/b.txt" -> "a"
std::string ChangeFileExt(std::string_view path, std::string_view extension);
std::string GetCurrentDir();
std::string ExpandFileName(std::string_view path);

// Windows file masks ("*", "?"), case-insensitive: "Bell.MP3" matches "*.mp3".
bool MatchesMask(std::string_view name, std::string_view mask);

enum class TSearchOption { TopDirectoryOnly, AllDirectories };

struct TDirectory {
    // Full paths of the files in a folder that match the mask, sorted by name. Raises
    // EDirectoryNotFoundException ("The specified path was not found") when the folder is missing.
    static std::vector<std::string> GetFiles(const std::string& path, const std::string& mask = "*",
                                             TSearchOption option = TSearchOption::TopDirectoryOnly);
    static std::vector<std::string> GetDirectories(const std::string& path);
    static bool Exists(const std::string& path) { return DirectoryExists(path); }
    // Deletes a folder; with recursive, everything in it too. Raises EOSError on failure.
    static void Delete(const std::string& path, bool recursive);
    // Bytes of all files below a folder.
    static int64_t Size(const std::string& path);
};

// Whole file contents; EFOpenError when the file cannot be read.
std::string ReadFileBytes(const std::string& path);
// The same without raising: false, with bytes untouched, when the file cannot be read (for files
// that are often missing, such as settings not yet written).
bool TryReadFileBytes(const std::string& path, std::string& bytes);
// Replaces a file safely: writes a temporary file in the same folder, flushes it to disk and renames
// it over the target, so the old contents stay whole if anything fails. Raises EFCreateError when
// the temporary file cannot be created and EWriteError when writing or renaming fails.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

} // namespace rtl
