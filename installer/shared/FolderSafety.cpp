/*
 * Decides whether a folder is too important to be installed into or deleted. TProtectedFolders
 * gathers the folders once, from the environment, a fixed list and the user database, and stores
 * them in canonical form. Protects then compares a canonical path with them component by
 * component, in three passes: the roots, the folders and the homes. The free functions bring a
 * path into that form first; an empty or relative one is refused or matches nothing.
 */
#include "installer/shared/FolderSafety.h"

#include "platform/win/DesktopSettings.h"
#include "platform/win/Environment.h"

#include <cstdio>
#include <filesystem>
#include <pwd.h>

namespace InstallerShared {

namespace fs = std::filesystem;

namespace {

// System folders below "/" and below $PLATFORM_SYSTEM_ROOT deeper than the generic rules reach.
const char* const SystemFolders[] = {
    "/usr/local/bin",          "/usr/local/lib",   "/usr/local/share", "/usr/local/share/applications",
    "/usr/share/applications", "/var/lib/flatpak", "/var/lib/snapd"};

// The XDG user folders (desktop, documents, download, ...).
const char* const UserFolders[] = {"DESKTOP",  "DOCUMENTS",   "DOWNLOAD",  "MUSIC",
                                   "PICTURES", "PUBLICSHARE", "TEMPLATES", "VIDEOS"};

fs::path Canonical(const std::string& path) {
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(fs::path(path), error);
    // When resolving fails, links stay unresolved and the path is only normalised as text.
    if (error)
        canonical = fs::path(path);
    canonical = canonical.lexically_normal();
    if (canonical.has_filename() || canonical == canonical.root_path())
        return canonical;
    return canonical.parent_path(); // "a/b/" -> "a/b"
}

bool Absolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

// folder is inner itself or one of the folders above it.
bool Holds(const fs::path& folder, const fs::path& inner) {
    // Compares whole components: "/usr" holds "/usr/local", but "/usr/lo" does not. A folder with
    // more components than inner cannot hold it.
    auto f = folder.begin(), i = inner.begin();
    for (; f != folder.end(); ++f, ++i)
        if (i == inner.end() || *f != *i)
            return false;
    return true;
}

// The components of path below base; nothing when path is not below base (or is base).
std::vector<std::string> Below(const fs::path& base, const fs::path& path) {
    if (!Holds(base, path))
        return {};
    std::vector<std::string> parts;
    // Holds has shown that path starts with base, so p can skip as many components. Base
    // "/home/ann" and path "/home/ann/.ssh/keys" give ".ssh" and "keys".
    auto p = path.begin();
    for (auto b = base.begin(); b != base.end(); ++b)
        ++p;
    for (; p != path.end(); ++p)
        if (!p->empty())
            parts.push_back(p->string());
    return parts;
}

std::string XdgFolder(const char* variable, const std::string& fallback) {
    // An empty or relative value counts as unset.
    const auto value = winapi::GetEnvironmentVariable(variable);
    return value && Absolute(*value) ? *value : fallback;
}

// Homes of the accounts in the system's user database, and in $PLATFORM_SYSTEM_ROOT/etc/passwd
// (taken as below the system root) when a system root is set.
void AddAccountHomes(std::vector<std::string>& homes, const std::string& root) {
    setpwent();
    // getpwent may reuse its buffer at the next call, so the home is copied into the vector at
    // once.
    while (const passwd* account = getpwent())
        if (account->pw_dir && Absolute(account->pw_dir))
            homes.push_back(account->pw_dir);
    endpwent();
    if (root.empty())
        return;
    if (FILE* file = std::fopen((root + "/etc/passwd").c_str(), "re")) {
        // With root "/sb" an account home "/home/ann" becomes "/sb/home/ann".
        while (const passwd* account = fgetpwent(file))
            if (account->pw_dir && Absolute(account->pw_dir))
                homes.push_back(root + account->pw_dir);
        std::fclose(file);
    }
}

} // namespace

TProtectedFolders::TProtectedFolders() {
    const std::string home = winapi::GetHomeFolder();
    std::vector<std::string> folders = {
        winapi::GetConfigHome(),
        winapi::GetDataHome(),
        winapi::GetCacheHome(),
        XdgFolder("XDG_STATE_HOME", home + "/.local/state"),
        winapi::GetTempFolder(),
        winapi::GetSpecialFolderPath(winapi::TSpecialFolder::Programs),
        winapi::GetSpecialFolderPath(winapi::TSpecialFolder::CommonPrograms),
        winapi::GetSpecialFolderPath(winapi::TSpecialFolder::ProgramData),
    };
    if (const auto runtime = winapi::GetEnvironmentVariable("XDG_RUNTIME_DIR"))
        folders.push_back(*runtime);
    for (const char* name : UserFolders)
        folders.push_back(winapi::GetXdgUserDir(name));
    const std::string root = winapi::GetSystemRoot();
    for (const char* folder : SystemFolders) {
        folders.push_back(folder);
        if (!root.empty())
            folders.push_back(root + folder);
    }
    std::vector<std::string> homes = {home};
    AddAccountHomes(homes, root);
    // The homes go into both lists: FFolders covers a home and what lies above it, FHomes the
    // hidden folders directly in it.
    folders.insert(folders.end(), homes.begin(), homes.end());

    FRoots.push_back("/");
    if (Absolute(root))
        FRoots.push_back(Canonical(root).string());
    // Lookups that gave an empty or relative path are dropped here.
    for (const std::string& folder : folders)
        if (Absolute(folder))
            FFolders.push_back(Canonical(folder).string());
    for (const std::string& folder : homes)
        if (Absolute(folder))
            FHomes.push_back(Canonical(folder).string());
}

bool TProtectedFolders::Protects(const std::string& path) const {
    if (!Absolute(path))
        return true;
    const fs::path folder(path);
    for (const std::string& root : FRoots) {
        if (Holds(folder, root))
            return true;
        // A top-level folder and its direct children ("/etc", "/usr/local", "/home/ann", "/mnt/disk");
        // below "/opt" only "/opt" itself.
        const std::vector<std::string> parts = Below(root, folder);
        // Under "/", "/usr/local/app" has three parts and goes on to the next checks, and so does
        // "/opt/app", whose first of two parts is "opt".
        if (!parts.empty() && (parts.size() == 1 || (parts.size() == 2 && parts[0] != "opt")))
            return true;
    }
    // Only the folder itself and those above it are refused; a folder inside one, such as an
    // application below the data home, passes this loop.
    for (const std::string& important : FFolders)
        if (Holds(folder, important))
            return true;
    for (const std::string& home : FHomes) {
        const std::vector<std::string> parts = Below(home, folder);
        // Below drops empty components, so front() has a character to read. "~/.ssh/keys" has two
        // parts and is not caught here.
        if (parts.size() == 1 && parts[0].front() == '.') // "~/.ssh", "~/.local", ...
            return true;
    }
    return false;
}

std::string CanonicalFolder(const std::string& path) {
    if (!Absolute(path))
        return "";
    return Canonical(path).string();
}

bool SameFolder(const std::string& a, const std::string& b) {
    // Two unusable paths are not the same folder, even when their texts are equal.
    if (!Absolute(a) || !Absolute(b))
        return false;
    return Canonical(a) == Canonical(b);
}

bool IsProtectedFolder(const std::string& path) {
    if (!Absolute(path))
        return true;
    // Looks the folders up anew at each call, so changes to the environment count.
    return TProtectedFolders().Protects(Canonical(path).string());
}

} // namespace InstallerShared
