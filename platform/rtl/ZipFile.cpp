/*
 * Reads zip archives through libzip, from a file or from a stream copied into memory, and extracts
 * them to disk. Both Open methods end in Opened, which caches the entry names so that a position
 * in FNames is also the libzip index. Read returns one entry's bytes. ExtractAll works in two
 * passes: it first describes and checks every entry, then creates folders, links and files, so a
 * refused name or link stops it before anything is written. Failures are raised as EZipException.
 */
#include "platform/rtl/ZipFile.h"

#include "platform/rtl/Streams.h"

#include <zip.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

namespace {

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Archives may store backslashes; turning them into slashes first lets the later checks see every
// separator.
std::string Separators(std::string name) {
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

// Keeps empty parts: "a//b/" gives "a", "", "b", "", and an empty path gives one empty part.
// Callers drop or ignore them.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

enum class TEntryKind { File, Folder, Link };

// What the first pass of ExtractAll learns about an entry and the second pass uses. Index is valid
// both for libzip and for FNames; LinkTarget is filled only for links.
struct TEntry {
    zip_uint64_t Index;
    std::vector<std::string> Parts; // relative path below the target, no empty or "." parts
    TEntryKind Kind;
    mode_t Mode;
    std::string LinkTarget;
};

// The checked relative path of an entry; raises for names that would leave the target folder.
std::vector<std::string> RelativeParts(const std::string& storedName) {
    const std::string name = Separators(storedName);
    const auto refuse = [&](const char* why) {
        throw EZipException("Zip entry \"" + storedName + "\" refused: " + why);
    };
    if (name.empty())
        refuse("empty name");
    if (name[0] == '/')
        refuse("absolute name");
    // Refuses any name with a colon in second place, such as "C:\x" or "C:x".
    if (name.size() >= 2 && name[1] == ':')
        refuse("drive name");
    std::vector<std::string> parts;
    for (std::string& part : SplitPath(name)) {
        // Refused even where the path would stay inside, as in "a/../b", so no path has to be
        // resolved.
        if (part == "..")
            refuse("leads outside the target folder");
        // A null would cut the path short in the C file calls, which would then act on another
        // name.
        if (part.find('\0') != std::string::npos)
            refuse("invalid character");
        // "./a//b" becomes "a", "b". A name such as "./" leaves no parts and stands for the target
        // folder itself.
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
    }
    return parts;
}

TEntry DescribeEntry(zip* archive, zip_uint64_t index, const std::string& storedName) {
    TEntry entry{index, RelativeParts(storedName), TEntryKind::File, 0644, {}};
    const std::string name = Separators(storedName);
    // Zero values describe an entry without Unix attributes, which then gets its kind from the
    // name and its mode from the defaults.
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes);
    // Unix archives keep the file mode in the upper 16 bits: 0x81A40000 gives 0100644, a regular
    // file with mode 0644.
    const mode_t unixMode = opsys == ZIP_OPSYS_UNIX ? static_cast<mode_t>(attributes >> 16) : 0;
    // A trailing slash decides first, whatever the attributes say, so such an entry is never
    // treated as a link.
    if (!name.empty() && name.back() == '/')
        entry.Kind = TEntryKind::Folder;
    else if (S_ISDIR(unixMode) || (opsys != ZIP_OPSYS_UNIX && (attributes & 0x10)))
        entry.Kind = TEntryKind::Folder;
    else if (S_ISLNK(unixMode))
        entry.Kind = TEntryKind::Link;
    if (entry.Kind == TEntryKind::Folder)
        entry.Mode = 0755;
    // Only the permission bits are taken over; setuid, setgid and sticky are dropped, so 04755
    // becomes 0755. A mode without any bits keeps the default.
    if ((unixMode & 07777) != 0)
        entry.Mode = unixMode & 0777;
    // Owner needs to write files and enter folders it extracts into.
    entry.Mode |= entry.Kind == TEntryKind::Folder ? S_IRWXU : (S_IRUSR | S_IWUSR);
    // Guarantees that files and links have at least one part, which ExtractAll relies on when it
    // takes the size minus one.
    if (entry.Parts.empty() && entry.Kind != TEntryKind::Folder)
        throw EZipException("Zip entry \"" + storedName + "\" refused: empty name");
    return entry;
}

// Takes the error as a value, because cleanup calls made before raising may change errno.
[[noreturn]] void RaiseWriteError(const std::string& path, int error) {
    throw EZipException("Cannot extract \"" + path + "\": " + std::strerror(error));
}

// Folder below root made of the parts [0, count); every existing part must be a real folder (links are
// never followed, so an earlier entry cannot redirect later ones), missing ones are created.
std::string EnsureFolder(const std::string& root, const std::vector<std::string>& parts, size_t count) {
    std::string path = root;
    for (size_t i = 0; i < count; ++i) {
        path += '/';
        path += parts[i];
        struct stat st;
        // lstat looks at the link itself, so a link to a folder fails the test below as well.
        if (lstat(path.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                throw EZipException("Cannot extract into \"" + path + "\": not a folder");
            continue;
        }
        if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            RaiseWriteError(path, errno);
    }
    return path;
}

std::string JoinParts(const std::string& root, const std::vector<std::string>& parts) {
    std::string path = root;
    for (const auto& part : parts)
        path += '/' + part;
    return path;
}

// Removes a file or link that an entry replaces; a folder in the way is an error.
void ClearPlace(const std::string& path) {
    struct stat st;
    // Usually nothing is there yet; other causes show up when the entry is created.
    if (lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode))
        throw EZipException("Cannot extract \"" + path + "\": a folder is in the way");
    // Removes a link itself, not what it points to.
    if (unlink(path.c_str()) != 0)
        RaiseWriteError(path, errno);
}

std::string ReadEntry(zip* archive, zip_uint64_t index, const std::string& name) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, 0, &st) != 0)
        throw EZipException("Cannot read zip entry \"" + name + "\": " + zip_strerror(archive));
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file)
        throw EZipException("Cannot read zip entry \"" + name + "\": " + zip_strerror(archive));
    std::string bytes;
    // The size is the archive's own claim, so at most 1 GiB is reserved in advance. Larger entries
    // still read fully, as the string grows.
    if (st.valid & ZIP_STAT_SIZE)
        bytes.reserve(static_cast<size_t>(std::min<zip_uint64_t>(st.size, 1u << 30)));
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            // Copied before zip_fclose, which frees the file and its error text.
            const std::string reason = zip_file_strerror(file);
            zip_fclose(file);
            throw EZipException("Cannot read zip entry \"" + name + "\": " + reason);
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    zip_fclose(file);
    return bytes;
}

// Copies the entry in chunks, so its size is not bound by memory. The first error is kept in
// failure, and all errors after the open share one cleanup at the end.
void WriteFileEntry(zip* archive, const TEntry& entry, const std::string& path, const std::string& name) {
    zip_file_t* file = zip_fopen_index(archive, entry.Index, 0);
    if (!file)
        throw EZipException("Cannot read zip entry \"" + name + "\": " + zip_strerror(archive));
    // O_EXCL needs the place to be empty, which ClearPlace sees to, and fails rather than write
    // through something that appeared since. The file stays private to its owner until the
    // contents are complete.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        zip_fclose(file);
        RaiseWriteError(path, error);
    }
    std::string failure;
    static thread_local char buffer[256 * 1024];
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            failure = "Cannot read zip entry \"" + name + "\": " + zip_file_strerror(file);
            break;
        }
        if (n == 0)
            break;
        // write may take only part of the data: of 100 bytes it may accept 60, and the next round
        // sends the remaining 40.
        for (zip_int64_t done = 0; done < n && failure.empty();) {
            const ssize_t w = write(fd, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            // A write of zero bytes sets no errno and would repeat forever, so it counts as a full
            // disk.
            if (w <= 0)
                failure = "Cannot extract \"" + path + "\": " + std::strerror(w < 0 ? errno : ENOSPC);
            else
                done += w;
        }
        if (!failure.empty())
            break;
    }
    zip_fclose(file);
    // Set explicitly because the file was created with 0600; unlike the mode given to open, this
    // one is not reduced by the umask.
    if (failure.empty() && fchmod(fd, entry.Mode) != 0)
        failure = "Cannot extract \"" + path + "\": " + std::strerror(errno);
    // close may report a write error that came late. It stands first in the condition so that the
    // descriptor is released even after a failure.
    if (close(fd) != 0 && failure.empty())
        failure = "Cannot extract \"" + path + "\": " + std::strerror(errno);
    if (!failure.empty()) {
        // Leaves no partial file behind.
        unlink(path.c_str());
        throw EZipException(failure);
    }
}

void WriteLinkEntry(const TEntry& entry, const std::string& path) {
    if (symlink(entry.LinkTarget.c_str(), path.c_str()) != 0)
        RaiseWriteError(path, errno);
}

} // namespace

TZipFile::TZipFile() = default;

TZipFile::~TZipFile() {
    Close();
}

void TZipFile::Open(const std::string& fileName) {
    // Closing first means that a failed open leaves the object closed, not on the previous
    // archive.
    Close();
    int code = 0;
    zip* archive = zip_open(fileName.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        throw EZipException("Cannot open zip file \"" + fileName + "\": " + ZipErrorText(code));
    Opened(archive);
}

void TZipFile::Open(TStream& stream) {
    Close();
    stream.SetPosition(0);
    // Held on the heap so that the bytes keep their address when ownership moves to FBuffer below.
    // libzip reads from them in place, as the 0 passed to zip_source_buffer_create leaves their
    // ownership here.
    auto buffer = std::make_unique<std::string>(stream.ReadRest());
    // The rule of files: no bytes are no archive (an empty archive still has its end record).
    if (buffer->empty())
        throw EZipException("Cannot open zip stream: " + ZipErrorText(ZIP_ER_NOZIP));
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(buffer->data(), buffer->size(), 0, &error);
    zip* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive) {
        const std::string reason = zip_error_strerror(&error);
        // A successful open hands the source to the archive; after a failed one it still belongs
        // to this function.
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        throw EZipException("Cannot open zip stream: " + reason);
    }
    zip_error_fini(&error);
    FBuffer = std::move(buffer);
    Opened(archive);
}

void TZipFile::Opened(zip* archive) {
    FArchive = archive;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    FNames.clear();
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        // An entry without a name is kept as an empty string, so that later positions still match
        // libzip's indexes. It can be read by index, but ExtractAll refuses it.
        FNames.emplace_back(name ? name : "");
    }
}

void TZipFile::Close() {
    if (FArchive) {
        // The archive goes before FBuffer, since its source may point into those bytes. Discarding
        // closes it without writing anything.
        zip_discard(FArchive);
        FArchive = nullptr;
    }
    FBuffer.reset();
    FNames.clear();
}

bool TZipFile::IsValid(const std::string& fileName) {
    int code = 0;
    zip* archive = zip_open(fileName.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        return false;
    zip_discard(archive);
    return true;
}

int TZipFile::FileCount() const {
    return static_cast<int>(FNames.size());
}

// Compares the stored name exactly, including case and backslashes. With duplicate names the first
// entry wins.
int TZipFile::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < FNames.size(); ++i)
        if (FNames[i] == name)
            return static_cast<int>(i);
    return -1;
}

std::string TZipFile::Read(int index) const {
    if (!FArchive)
        throw EZipException("Zip file is not open");
    if (index < 0 || index >= FileCount())
        throw EZipException("Zip entry index " + std::to_string(index) + " out of bounds");
    // The cast is valid because the bounds were checked above.
    return ReadEntry(FArchive, static_cast<zip_uint64_t>(index), FNames[static_cast<size_t>(index)]);
}

std::string TZipFile::Read(const std::string& name) const {
    const int index = IndexOf(name);
    if (index < 0)
        throw EZipException("Zip entry \"" + name + "\" not found");
    return Read(index);
}

void TZipFile::ExtractAll(const std::string& path) const {
    if (!FArchive)
        throw EZipException("Zip file is not open");
    std::vector<TEntry> entries;
    entries.reserve(FNames.size());
    for (size_t i = 0; i < FNames.size(); ++i) {
        TEntry entry = DescribeEntry(FArchive, i, FNames[i]);
        if (entry.Kind == TEntryKind::Link) {
            // Only links that stay below their own folder: no absolute target, no "..".
            entry.LinkTarget = ReadEntry(FArchive, i, FNames[i]);
            const std::string& target = entry.LinkTarget;
            bool safe = !target.empty() && target[0] != '/' && target.find('\0') == std::string::npos;
            // "sub/x" passes, while "../x" and "a/../b" are refused, even where the latter would
            // stay inside.
            for (const auto& part : SplitPath(target))
                safe = safe && part != "..";
            if (!safe)
                throw EZipException("Zip entry \"" + FNames[i] +
                                    "\" refused: link leads outside the target folder");
        }
        entries.push_back(std::move(entry));
    }

    std::string root = path;
    // "out//" becomes "out", while "/" stays as it is.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    if (root.empty())
        throw EZipException("Cannot extract into an empty folder name");
    std::error_code error;
    // The error is only kept for the message; the stat below decides whether the folder is usable.
    // stat follows links, so the target folder itself may be a link, unlike the folders below it.
    std::filesystem::create_directories(root, error);
    struct stat st;
    if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw EZipException("Cannot extract into \"" + root +
                            "\": " + (error ? error.message() : std::string("not a folder")));

    for (const TEntry& entry : entries) {
        const std::string& name = FNames[entry.Index];
        if (entry.Kind == TEntryKind::Folder) {
            const std::string folder = EnsureFolder(root, entry.Parts, entry.Parts.size());
            // An entry such as "./" means the target folder, whose own mode is left alone.
            if (!entry.Parts.empty())
                chmod(folder.c_str(), entry.Mode);
            continue;
        }
        // Creates parents on demand, since an archive need not list folders before their files, or
        // at all.
        EnsureFolder(root, entry.Parts, entry.Parts.size() - 1);
        const std::string target = JoinParts(root, entry.Parts);
        // Lets extraction replace files from an earlier run, and lets a later duplicate entry
        // replace an earlier one.
        ClearPlace(target);
        if (entry.Kind == TEntryKind::Link)
            WriteLinkEntry(entry, target);
        else
            WriteFileEntry(FArchive, entry, target, name);
    }
}

} // namespace rtl
