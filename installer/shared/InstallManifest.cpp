/*
 * Records what an installation put into its folder and later removes what was recorded.
 * WriteManifest stores the application name and the relative entries; RemoveInstallation reads
 * them back, checks the name and hands the entries to RemoveListed, which deletes them deepest
 * first through open folder descriptors. The manifest goes after the entries and the folder last,
 * so a failed removal can be tried again. RemoveTree works without a manifest and takes the whole
 * tree. Guard is shared by these paths and is called before each deletion.
 */
#include "installer/shared/InstallManifest.h"

#include "installer/shared/FolderSafety.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace InstallerShared {

// SplitEntry refuses this name at the top level, so the manifest is not deleted as one of its own
// entries.
const char* const ManifestFileName = "Installation.manifest";

namespace {

namespace fs = std::filesystem;

const char* const Header = "VarnelSetup manifest 1";
const char* const AppPrefix = "app=";
constexpr off_t MaxManifestSize = 64 * 1024 * 1024;

// Called with the path before a deletion; an exception from it prevents that deletion. RemoveEntry
// and RemoveVisited count it as a failure and let the run go on, elsewhere it passes to the
// caller.
std::function<void(const std::string&)> Guard;

// Closes a descriptor when it goes.
struct TFd {
    int Fd = -1;
    explicit TFd(int fd) : Fd(fd) {}
    ~TFd() {
        if (Fd >= 0)
            close(Fd);
    }
    // A copy would close the same descriptor a second time.
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
};

bool Absolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

[[noreturn]] void Refuse(const std::string& folder, const std::string& why) {
    throw rtl::Exception("Refusing to delete the folder \"" + folder + "\": " + why);
}

// "/a/b/" and "/a/./b" -> "/a/b", links not resolved.
std::string Lexical(const std::string& path) {
    std::string normal = fs::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

// The components of a relative entry; empty when the entry could lead anywhere but below its
// folder (absolute, empty, "." or ".." components, NUL) or names the manifest itself.
std::vector<std::string> SplitEntry(const std::string& entry) {
    std::string name = entry;
    if (!name.empty() && name.back() == '/')
        name.pop_back();
    std::vector<std::string> parts;
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos)
        return {};
    size_t start = 0;
    // Runs once more when start equals the size, which catches a leftover delimiter: "bin//" has
    // become "bin/", and after "bin" the part from position 4 is empty, so the entry is refused.
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return {};
        parts.push_back(std::move(part));
        start = end + 1;
    }
    if (parts.size() == 1 && parts[0] == ManifestFileName)
        return {};
    return parts;
}

std::string Escape(const std::string& text) {
    std::string result;
    // A line feed ends an entry in the manifest, so line breaks are written as a backslash and a
    // letter; the backslash is doubled so that Unescape can tell the two apart.
    for (const char c : text) {
        if (c == '\\')
            result += "\\\\";
        else if (c == '\n')
            result += "\\n";
        else if (c == '\r')
            result += "\\r";
        else
            result += c;
    }
    return result;
}

bool Unescape(const std::string& text, std::string& result) {
    result.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            result += text[i];
            continue;
        }
        // Steps to the character behind the backslash. A backslash at the end, or before anything
        // but a backslash, n or r, fails and leaves result half filled.
        if (++i == text.size())
            return false;
        if (text[i] == '\\')
            result += '\\';
        else if (text[i] == 'n')
            result += '\n';
        else if (text[i] == 'r')
            result += '\r';
        else
            return false;
    }
    return true;
}

void CallGuard(const std::string& path) {
    if (Guard)
        Guard(path);
}

// The folder parts[0..count) below rootFd, opened without following a link; -1 when that fails.
int OpenFolder(int rootFd, const std::vector<std::string>& parts, size_t count) {
    // Works on a duplicate, so the loop can close each descriptor it leaves while rootFd stays
    // open. With count 0 the duplicate itself is returned.
    int fd = fcntl(rootFd, F_DUPFD_CLOEXEC, 0);
    for (size_t i = 0; fd >= 0 && i < count; ++i) {
        // O_NOFOLLOW covers just the last component of a path, so the folders are opened one by
        // one; a link at one of the levels gives -1.
        const int next = openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(fd);
        fd = next;
    }
    return fd;
}

std::string Join(const std::string& folder, const std::vector<std::string>& parts) {
    std::string path = folder;
    for (const std::string& part : parts)
        path += "/" + part;
    return path;
}

// Deletes one listed entry below rootFd: a folder only when empty and not protected, a link as a
// link, a file only when listed as a file. False when it should have gone but did not.
bool RemoveEntry(int rootFd, const std::string& folder, const std::vector<std::string>& parts,
                 bool listedAsFolder, const TProtectedFolders& protectedFolders) {
    const TFd parent(OpenFolder(rootFd, parts, parts.size() - 1));
    if (parent.Fd < 0)
        return true; // gone, or below a link or a file: not followed
    const char* name = parts.back().c_str();
    struct stat st;
    if (fstatat(parent.Fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return true;
    const std::string path = Join(folder, parts);
    const bool isFolder = S_ISDIR(st.st_mode);
    // True here means that the entry may stay, not that it is gone.
    if (isFolder && protectedFolders.Protects(path))
        return true;
    if (!isFolder && !S_ISLNK(st.st_mode) && listedAsFolder)
        return true; // a file where the installation made a folder is not the installation's
    try {
        CallGuard(path);
    } catch (const std::exception&) {
        return false;
    }
    // AT_REMOVEDIR removes only an empty folder. An entry that vanished in the meantime counts as
    // removed.
    if (unlinkat(parent.Fd, name, isFolder ? AT_REMOVEDIR : 0) == 0 || errno == ENOENT)
        return true;
    return isFolder && (errno == ENOTEMPTY || errno == EEXIST); // holds what is not listed: stays
}

// State of the tree removal; nftw's callback takes no context.
struct TTreeRemoval {
    std::string Failed;
};
TTreeRemoval* TreeRemoval = nullptr;

// Returns 0 in every case, because another value would end the walk: the rest is still tried after
// a failure, and the first failing path is kept for the message.
int RemoveVisited(const char* path, const struct stat*, int type, struct FTW*) {
    bool removed = false;
    if (type != FTW_DNR && type != FTW_NS) {
        try {
            CallGuard(path);
            removed = remove(path) == 0 || errno == ENOENT;
        } catch (const std::exception&) {
        }
    }
    if (!removed && TreeRemoval->Failed.empty())
        TreeRemoval->Failed = path;
    return 0;
}

} // namespace

// Entries are not checked here, yet ReadManifest rejects the whole file for one that SplitEntry
// refuses. An application "App" with the entry "bin/" gives three lines: the header, "app=App" and
// "bin/", each ended by a line feed.
void WriteManifest(const std::string& folder, const TManifest& manifest) {
    std::string text = std::string(Header) + "\n" + AppPrefix + Escape(manifest.AppName) + "\n";
    for (const std::string& entry : manifest.Entries)
        text += Escape(entry) + "\n";
    rtl::WriteFileAtomically(folder + "/" + ManifestFileName, text);
}

// On false, manifest is left as it was: the result is built apart and moved in at the end.
bool ReadManifest(const std::string& folder, TManifest& manifest) {
    const TFd file(open((folder + "/" + ManifestFileName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    // Asks the open descriptor, so the file checked is the one read.
    if (file.Fd < 0 || fstat(file.Fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxManifestSize)
        return false;
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(file.Fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
        // The file can grow after fstat, so the limit is tested on what has been read too.
        if (text.size() > static_cast<size_t>(MaxManifestSize))
            return false;
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos)
            return false; // cut short
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() < 2 || lines[0] != Header || lines[1].rfind(AppPrefix, 0) != 0)
        return false;
    TManifest result;
    if (!Unescape(lines[1].substr(std::strlen(AppPrefix)), result.AppName))
        return false;
    for (size_t i = 2; i < lines.size(); ++i) {
        std::string entry;
        if (!Unescape(lines[i], entry) || SplitEntry(entry).empty())
            return false;
        result.Entries.push_back(std::move(entry));
    }
    manifest = std::move(result);
    return true;
}

void RemoveListed(const std::string& folder, const std::vector<std::string>& entries) {
    const TFd root(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (root.Fd < 0) {
        if (errno == ENOENT)
            return;
        throw rtl::EOSError("Cannot open the folder \"" + folder + "\": " + std::strerror(errno), errno);
    }
    struct TListed {
        std::vector<std::string> Parts;
        bool Folder;
    };
    std::vector<TListed> listed;
    for (const std::string& entry : entries) {
        std::vector<std::string> parts = SplitEntry(entry);
        // Refused entries are skipped silently. This matters for package files, which have not
        // passed ReadManifest. A non-empty result also means that entry has a last character to
        // look at.
        if (!parts.empty())
            listed.push_back({std::move(parts), entry.back() == '/'});
    }
    // Deepest first: a folder's contents go before the folder.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const TListed& a, const TListed& b) { return a.Parts.size() > b.Parts.size(); });
    const TProtectedFolders protectedFolders;
    std::string failed;
    // RemoveEntry stands first in the condition, so it still runs for each entry after a failure;
    // only the first failing path is reported.
    for (const TListed& entry : listed)
        if (!RemoveEntry(root.Fd, folder, entry.Parts, entry.Folder, protectedFolders) && failed.empty())
            failed = Join(folder, entry.Parts);
    if (!failed.empty())
        throw rtl::EOSError("Cannot delete \"" + failed + "\"", EBUSY);
}

namespace {

// Removes an installation in folder: what its manifest of appName lists, or, with packageFiles, those
// entries whatever manifest there is (a damaged one goes too); then the manifest, then the folder
// when it is empty and not a link.
void RemoveInstalled(const std::string& folder, const std::string& appName,
                     const std::vector<std::string>* packageFiles) {
    if (!Absolute(folder))
        Refuse(folder, "not an absolute path");
    const std::string canonical = CanonicalFolder(folder);
    if (IsProtectedFolder(canonical))
        Refuse(folder, "a protected folder");
    struct stat st;
    if (stat(canonical.c_str(), &st) != 0)
        return; // nothing installed there (any more)
    if (!S_ISDIR(st.st_mode))
        Refuse(folder, "not a folder");
    // A link given as the install folder leads to it, but the folder it names stays.
    const bool viaLink = lstat(Lexical(folder).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    // Files that are not listed keep the folder in place: its not being empty is no error here.
    const auto removeFolder = [&] {
        if (viaLink)
            return;
        CallGuard(canonical);
        if (rmdir(canonical.c_str()) != 0 && errno != ENOTEMPTY && errno != EEXIST && errno != ENOENT)
            throw rtl::EOSError("Cannot delete the folder \"" + canonical + "\"", errno);
    };
    TManifest manifest;
    // With packageFiles the manifest is not read and appName is not compared.
    if (packageFiles) {
        manifest.Entries = *packageFiles;
    } else if (!ReadManifest(canonical, manifest)) {
        // Without a readable manifest only an empty folder is removed. A damaged manifest is
        // itself content, so it leads to the refusal.
        if (!ListTree(canonical).empty())
            Refuse(folder, "it holds no manifest of " + appName);
        removeFolder();
        return;
    } else if (manifest.AppName != appName) {
        Refuse(folder, "it holds an installation of " + manifest.AppName);
    }
    RemoveListed(canonical, manifest.Entries); // on failure the manifest stays for the next attempt
    const std::string manifestFile = canonical + "/" + ManifestFileName;
    if (lstat(manifestFile.c_str(), &st) == 0) {
        CallGuard(manifestFile);
        if (unlink(manifestFile.c_str()) != 0 && errno != ENOENT)
            throw rtl::EOSError("Cannot delete \"" + manifestFile + "\"", errno);
    }
    removeFolder();
}

} // namespace

void RemoveInstallation(const std::string& folder, const std::string& appName) {
    RemoveInstalled(folder, appName, nullptr);
}

void RemoveInstallationFiles(const std::string& folder, const std::vector<std::string>& packageFiles) {
    RemoveInstalled(folder, "", &packageFiles);
}

void RemoveTree(const std::string& folder) {
    if (!Absolute(folder))
        Refuse(folder, "not an absolute path");
    // The folder's own name is kept, so that a link there goes as a link.
    const fs::path lexical(Lexical(folder));
    // Resolves the parent and appends the name as given: with "/srv/data" a link to "/mnt/d",
    // "/srv/data/tmp" becomes "/mnt/d/tmp".
    const std::string path =
        lexical.has_parent_path() && lexical != lexical.root_path()
            ? Join(CanonicalFolder(lexical.parent_path().string()), {lexical.filename().string()})
            : lexical.string();
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return;
    // A link is deleted alone, before the check for a protected folder, because what it points to
    // stays.
    if (S_ISLNK(st.st_mode)) {
        CallGuard(path);
        if (unlink(path.c_str()) != 0 && errno != ENOENT)
            throw rtl::EOSError("Cannot delete \"" + path + "\"", errno);
        return;
    }
    if (IsProtectedFolder(path))
        Refuse(folder, "a protected folder");
    TTreeRemoval removal;
    // The callback reaches removal through this shared pointer, so two calls must not overlap.
    TreeRemoval = &removal;
    // FTW_DEPTH visits contents before their folder, which remove needs to find empty; FTW_PHYS
    // reports links instead of following them.
    nftw(path.c_str(), RemoveVisited, 16, FTW_DEPTH | FTW_PHYS);
    TreeRemoval = nullptr;
    if (!removal.Failed.empty())
        throw rtl::EOSError("Cannot delete \"" + removal.Failed + "\"", EBUSY);
}

// Gives paths in the form of manifest entries, such as "bin/" and "bin/app". An error ends the
// walk, and what was listed so far is returned. A manifest in the folder is listed as well.
std::vector<std::string> ListTree(const std::string& folder) {
    std::vector<std::string> tree;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
        std::error_code ignored;
        // symlink_status looks at the link itself, so a link to a folder is listed without a final
        // delimiter.
        const bool isFolder = it->symlink_status(ignored).type() == fs::file_type::directory;
        tree.push_back(it->path().lexically_relative(folder).string() + (isFolder ? "/" : ""));
    }
    return tree;
}

// An empty function switches the guard off.
void SetDeletionGuard(std::function<void(const std::string& path)> guard) {
    Guard = std::move(guard);
}

} // namespace InstallerShared
