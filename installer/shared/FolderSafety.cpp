#include "installer/shared/FolderSafety.h"

#include "platform/win/DesktopSettings.h"
#include "platform/win/Environment.h"

#include <filesystem>
#include <vector>

namespace InstallerShared {

namespace fs = std::filesystem;

namespace {

// System folders below "/" and below $PLATFORM_SYSTEM_ROOT; the top-level ones are refused anyway.
const char* const SystemFolders[] = {"/usr/bin",
                                     "/usr/lib",
                                     "/usr/lib64",
                                     "/usr/libexec",
                                     "/usr/local",
                                     "/usr/local/bin",
                                     "/usr/local/lib",
                                     "/usr/local/share",
                                     "/usr/sbin",
                                     "/usr/share",
                                     "/usr/src",
                                     "/var/cache",
                                     "/var/lib",
                                     "/var/log",
                                     "/var/tmp",
                                     "/var/spool",
                                     "/usr/local/share/applications",
                                     "/usr/share/applications"};

fs::path Canonical(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error)
        absolute = path;
    fs::path canonical = fs::weakly_canonical(absolute, error);
    if (error)
        canonical = absolute;
    canonical = canonical.lexically_normal();
    if (canonical.has_filename() || canonical == canonical.root_path())
        return canonical;
    return canonical.parent_path(); // "a/b/" -> "a/b"
}

// folder is inner itself or one of the folders above it.
bool Holds(const fs::path& folder, const fs::path& inner) {
    auto f = folder.begin(), i = inner.begin();
    for (; f != folder.end(); ++f, ++i)
        if (i == inner.end() || *f != *i)
            return false;
    return true;
}

std::vector<std::string> ProtectedFolders() {
    std::vector<std::string> folders = {
        "/",
        winapi::GetHomeFolder(),
        winapi::GetConfigHome(),
        winapi::GetDataHome(),
        winapi::GetCacheHome(),
        winapi::GetTempFolder(),
        winapi::GetXdgUserDir("DESKTOP"),
        winapi::GetSpecialFolderPath(winapi::TSpecialFolder::Programs),
        winapi::GetSpecialFolderPath(winapi::TSpecialFolder::CommonPrograms),
        winapi::GetSpecialFolderPath(winapi::TSpecialFolder::ProgramData),
    };
    if (const auto runtime = winapi::GetEnvironmentVariable("XDG_RUNTIME_DIR"))
        folders.push_back(*runtime);
    const std::string root = winapi::GetSystemRoot();
    for (const char* folder : SystemFolders)
        folders.push_back(folder);
    if (!root.empty()) {
        // The system root stands for "/": its top-level folders are system folders too.
        folders.push_back(root);
        for (const char* top :
             {"/bin", "/boot", "/etc", "/home", "/lib", "/opt", "/root", "/srv", "/tmp", "/usr", "/var"})
            folders.push_back(root + top);
        for (const char* folder : SystemFolders)
            folders.push_back(root + folder);
    }
    return folders;
}

} // namespace

std::string CanonicalFolder(const std::string& path) {
    if (path.empty())
        return "";
    return Canonical(path).string();
}

bool SameFolder(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return false;
    return Canonical(a) == Canonical(b);
}

bool IsProtectedFolder(const std::string& path) {
    if (path.empty())
        return true;
    const fs::path folder = Canonical(path);
    // "/" and every top-level folder ("/usr", "/home", "/opt", ...).
    if (std::distance(folder.begin(), folder.end()) <= 2)
        return true;
    for (const std::string& important : ProtectedFolders())
        if (!important.empty() && Holds(folder, Canonical(important)))
            return true;
    return false;
}

} // namespace InstallerShared
