/*
 * Path text helpers, file and folder operations and whole-file reading, built on POSIX calls and
 * std::filesystem. The Extract functions and ChangeFileExt work on the text alone and never touch
 * the disk. Most operations report failure through their result, while TDirectory's listings and
 * Delete, and ReadFileBytes, throw. Nothing is kept between calls, but relative paths depend on
 * the process's current folder.
 */
#include "platform/rtl/Files.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace rtl {

std::string ToNativePath(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// stat follows links, so a link to a folder is no file and a dangling link does not exist; devices
// and pipes do count as files.
bool FileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
    if (path.empty())
        return false;
    std::error_code error;
    fs::create_directories(path, error);
    // The result comes from a fresh look, as create_directories also returns false when the folder
    // was already there.
    return DirectoryExists(path);
}

bool DeleteFile(const std::string& path) {
    struct stat st;
    // lstat looks at the link itself, so a link to a folder can be deleted and its target stays.
    if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return unlink(path.c_str()) == 0;
}

// An existing target file is replaced, and a move to another file system fails.
bool RenameFile(const std::string& from, const std::string& to) {
    return rename(from.c_str(), to.c_str()) == 0;
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
    std::error_code error;
    const auto options = failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
    return fs::copy_file(from, to, options, error) && !error;
}

int64_t GetFileSize(const std::string& path) {
    struct stat st;
    // -1 keeps a missing file or a folder apart from an empty file, which gives 0.
    if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return -1;
    return st.st_size;
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    std::string out(path);
    if (out.empty() || out.back() != PathDelim)
        out += PathDelim;
    return out;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
    std::string out(path);
    // The size check keeps a root path whole; only one trailing delimiter is removed.
    if (out.size() > 1 && out.back() == PathDelim)
        out.pop_back();
    return out;
}

std::string ExtractFileName(std::string_view path) {
    const size_t slash = path.rfind(PathDelim);
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFileExt(std::string_view path) {
    const size_t slash = path.rfind(PathDelim);
    const size_t dot = path.rfind('.');
    // A dot before the last delimiter belongs to a folder name. A leading dot counts: ".profile"
    // is all extension, and "x.tar.gz" gives ".gz".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return std::string(path.substr(dot));
}

std::string ExtractFilePath(std::string_view path) {
    const size_t slash = path.rfind(PathDelim);
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtractFileDir(std::string_view path) {
    const size_t slash = path.rfind(PathDelim);
    if (slash == std::string_view::npos)
        return {};
    // Unlike ExtractFilePath, this drops the trailing delimiter, except for the root, which would
    // otherwise become empty.
    return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

// The new extension brings its own dot: "a.txt" with ".bak" gives "a.bak". A path without an
// extension just gets it appended.
std::string ChangeFileExt(std::string_view path, std::string_view extension) {
    const std::string ext = ExtractFileExt(path);
    return std::string(path.substr(0, path.size() - ext.size())) + std::string(extension);
}

std::string GetCurrentDir() {
    std::error_code error;
    return fs::current_path(error).string();
}

std::string ExpandFileName(std::string_view path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(std::string(path)), error);
    // Resolves "." and ".." in the text alone, so the path need not exist and links are not
    // followed.
    return absolute.lexically_normal().string();
}

bool MatchesMask(std::string_view name, std::string_view mask) {
    // Iterative wildcard match with one backtrack point, on lower-cased ASCII.
    const std::string n = LowerCase(name), m = LowerCase(mask);
    size_t i = 0, j = 0, star = std::string::npos, mark = 0;
    while (i < n.size()) {
        if (j < m.size() && (m[j] == '?' || m[j] == n[i])) {
            ++i, ++j;
        } else if (j < m.size() && m[j] == '*') {
            // The star first stands for nothing; mark remembers where in the name its match would
            // end.
            star = j++;
            mark = i;
        } else if (star != std::string::npos) {
            // Lets the latest star take one more character and tries again. "abcbc" against "a*bc"
            // runs out of mask at i = 3, restarts at 2, then at 3, and matches. Earlier stars need
            // no retry, since the latest one can take up whatever they would.
            j = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    // Stars left over may stand for nothing, so "a" matches "a*"; "*.*" still needs a dot in the
    // name.
    while (j < m.size() && m[j] == '*')
        ++j;
    return j == m.size();
}

std::vector<std::string> TDirectory::GetFiles(const std::string& path, const std::string& mask,
                                              TSearchOption option) {
    if (!DirectoryExists(path))
        throw EDirectoryNotFoundException("The specified path was not found");
    std::vector<std::string> files;
    std::error_code error;
    auto consider = [&](const fs::directory_entry& entry) {
        if (entry.is_regular_file(error) && MatchesMask(entry.path().filename().string(), mask))
            files.push_back(entry.path().string());
    };
    if (option == TSearchOption::AllDirectories) {
        // Links to folders are not entered. An error while stepping turns the iterator into the
        // end, so the files found until then are returned.
        for (auto it =
                 fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, error);
             it != fs::recursive_directory_iterator(); it.increment(error))
            consider(*it);
    } else {
        for (auto it = fs::directory_iterator(path, error); it != fs::directory_iterator();
             it.increment(error))
            consider(*it);
    }
    // Directory order is unspecified; sorting gives callers a stable list.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> TDirectory::GetDirectories(const std::string& path) {
    if (!DirectoryExists(path))
        throw EDirectoryNotFoundException("The specified path was not found");
    std::vector<std::string> folders;
    std::error_code error;
    for (auto it = fs::directory_iterator(path, error); it != fs::directory_iterator(); it.increment(error))
        if (it->is_directory(error))
            folders.push_back(it->path().string());
    std::sort(folders.begin(), folders.end());
    return folders;
}

// A path that does not exist is no error to either call. Without recursive, a folder that still
// has entries raises EOSError.
void TDirectory::Delete(const std::string& path, bool recursive) {
    std::error_code error;
    if (recursive)
        fs::remove_all(path, error);
    else
        fs::remove(path, error);
    if (error)
        RaiseLastOSError(error.value());
}

int64_t TDirectory::Size(const std::string& path) {
    int64_t total = 0;
    std::error_code error;
    for (auto it =
             fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        struct stat st;
        // lstat leaves links out of the sum, so their targets are not counted through them.
        if (lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
            total += st.st_size;
    }
    return total;
}

namespace {

// The whole file into bytes; 0, or the error of the failed open (opened false) or read.
int ReadWholeFile(const std::string& path, std::string& bytes, bool& opened) {
    opened = false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    // Opening a folder for reading can succeed, so it is caught here and reported as EISDIR.
    if (fd < 0 || fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int code = fd < 0 ? errno : EISDIR;
        if (fd >= 0)
            close(fd);
        return code;
    }
    opened = true;
    std::string data;
    char buffer[65536];
    for (;;) {
        // Reads until the end rather than trusting the size from fstat, so a file that grows
        // meanwhile, or reports size 0, is still read to its end.
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved first, as close may overwrite errno.
            const int code = errno;
            close(fd);
            return code;
        }
        if (n == 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    // Handed over only after a complete read; on failure the caller's bytes stay as they were,
    // which TryReadFileBytes passes on to its callers.
    bytes = std::move(data);
    return 0;
}

} // namespace

std::string ReadFileBytes(const std::string& path) {
    std::string bytes;
    bool opened;
    if (const int code = ReadWholeFile(path, bytes, opened)) {
        if (!opened)
            throw EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(code));
        throw EReadError("Cannot read file \"" + path + "\". " + std::strerror(code));
    }
    return bytes;
}

bool TryReadFileBytes(const std::string& path, std::string& bytes) {
    bool opened;
    return ReadWholeFile(path, bytes, opened) == 0;
}

} // namespace rtl
