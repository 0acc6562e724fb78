#include "platform/rtl/AtomicSave.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

namespace {

constexpr size_t UniqueLength = 6; // as mkstemp's XXXXXX

std::string FolderOf(const std::string& path) {
    const std::string folder = ExtractFileDir(path);
    return folder.empty() ? std::string(".") : folder;
}

// ".<name>." : a temporary's name is this and six letters or digits.
std::string TemporaryPrefix(const std::string& path) {
    return "." + ExtractFileName(path) + ".";
}

bool IsTemporaryName(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + UniqueLength || name.substr(0, prefix.size()) != prefix)
        return false;
    for (const char c : name.substr(prefix.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

std::string UniqueLetters() {
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[UniqueLength] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        const auto seed = static_cast<unsigned>(clock()) ^ static_cast<unsigned>(getpid()) * 2654435761u;
        for (size_t i = 0; i < UniqueLength; ++i)
            random[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    std::string letters;
    for (const unsigned char r : random)
        letters += Letters[r % (sizeof Letters - 1)];
    return letters;
}

[[noreturn]] void RaiseWriteError(const std::string& path, int code) {
    throw EWriteError("Cannot write file \"" + path + "\". " + std::strerror(code));
}

// The file being written: its descriptor (locked while it lives, so that no clean-up takes it) and,
// once it has one, its name.
class TTemporaryFile {
public:
    TTemporaryFile(const std::string& path, TSaveTemporary kind) : FPath(path) {
        const std::string folder = FolderOf(path);
        if (kind == TSaveTemporary::Unnamed)
            FFd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (FFd < 0) {
            FName = folder + "/" + TemporaryPrefix(path) + "XXXXXX";
            FFd = mkostemp(FName.data(), O_CLOEXEC);
            if (FFd < 0)
                throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
        }
        flock(FFd, LOCK_EX);
    }
    ~TTemporaryFile() {
        if (!FName.empty())
            unlink(FName.c_str());
        close(FFd);
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    bool Unnamed() const { return FName.empty(); }

    // The permission bits of the file being replaced; a new file gets the usual 0666 less umask.
    void TakeModeOf(const std::string& path) {
        struct stat old;
        if (stat(path.c_str(), &old) == 0) {
            fchmod(FFd, old.st_mode & 07777);
        } else {
            const mode_t mask = umask(0);
            umask(mask);
            fchmod(FFd, 0666 & ~mask);
        }
    }

    void WriteAndFlush(std::string_view bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(FFd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                RaiseWriteError(FPath, n < 0 ? errno : ENOSPC);
            done += static_cast<size_t>(n);
        }
        if (fsync(FFd) != 0)
            RaiseWriteError(FPath, errno);
    }

    // Gives an unnamed file a hidden name through /proc; false (errno set) when that cannot be done.
    bool LinkIn() {
        const std::string source = "/proc/self/fd/" + std::to_string(FFd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = FolderOf(FPath) + "/" + TemporaryPrefix(FPath) + UniqueLetters();
            if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                FName = std::move(name);
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    // Renames the file over the target; the descriptor (and its lock) stays until the end.
    void Replace() {
        if (rename(FName.c_str(), FPath.c_str()) != 0)
            RaiseWriteError(FPath, errno);
        FName.clear();
    }

private:
    std::string FPath;
    std::string FName;
    int FFd = -1;
};

// False when the unnamed file could not be linked in: the caller writes a named one instead.
bool Save(const std::string& path, std::string_view bytes, TSaveTemporary kind) {
    TTemporaryFile file(path, kind);
    file.TakeModeOf(path);
    file.WriteAndFlush(bytes);
    if (file.Unnamed() && !file.LinkIn()) {
        if (errno == ENOENT || errno == EXDEV || errno == EPERM || errno == EOPNOTSUPP)
            return false; // no /proc, or the file system links no unnamed files
        RaiseWriteError(path, errno);
    }
    file.Replace();
    return true;
}

} // namespace

void WriteFileAtomically(const std::string& path, std::string_view bytes, TSaveTemporary temporary) {
    RemoveStaleSaveTemporaries(path, StaleSaveTemporaryAge);
    if (!Save(path, bytes, temporary))
        Save(path, bytes, TSaveTemporary::Named);
    // Make the rename itself durable.
    const int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    WriteFileAtomically(path, bytes, TSaveTemporary::Unnamed);
}

int RemoveStaleSaveTemporaries(const std::string& path, std::chrono::seconds minimumAge) {
    DIR* folder = opendir(FolderOf(path).c_str());
    if (!folder)
        return 0;
    const std::string prefix = TemporaryPrefix(path);
    const time_t now = time(nullptr);
    int removed = 0;
    while (const dirent* entry = readdir(folder)) {
        if (!IsTemporaryName(entry->d_name, prefix))
            continue;
        const int fd =
            openat(dirfd(folder), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened, named;
        const bool stale = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
                           now - opened.st_mtime >= minimumAge.count() && flock(fd, LOCK_EX | LOCK_NB) == 0;
        // Still the same file under that name, and held locked while it goes.
        if (stale && fstatat(dirfd(folder), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino &&
            unlinkat(dirfd(folder), entry->d_name, 0) == 0)
            ++removed;
        close(fd);
    }
    closedir(folder);
    return removed;
}

} // namespace rtl
