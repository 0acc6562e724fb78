#pragma once
// Folders that an installer or uninstaller must never use, empty or delete, whatever a registry
// record, a command line or a manifest names: the file-system root, every top-level folder and its
// direct children (those of "/opt" aside: programs live there), well-known system folders, every
// user's home and the folders holding it, the hidden folders directly in a home, the XDG user and
// base folders, the temporary folder, the system root, and every folder that holds one of them.
// $HOME, $XDG_* and $PLATFORM_SYSTEM_ROOT are honoured, so the rules apply inside a sandbox as well.

#include <string>
#include <vector>

namespace InstallerShared {

// The absolute, normalised form of a path (".." and links resolved as far as the path exists),
// without a trailing delimiter; empty for an empty or relative path.
std::string CanonicalFolder(const std::string& path);
// Both paths name the same folder (compared in canonical form, by components, with case).
bool SameFolder(const std::string& a, const std::string& b);
// Refused: empty, relative, or a protected folder (see above) in canonical form.
bool IsProtectedFolder(const std::string& path);

// The protected folders of this moment, looked up once, for callers that check many paths.
class TProtectedFolders {
public:
    TProtectedFolders();
    // path is absolute and canonical.
    bool Protects(const std::string& path) const;

private:
    std::vector<std::string> FFolders; // canonical; each one and every folder holding it
    std::vector<std::string> FHomes;   // canonical; their hidden folders too
    std::vector<std::string> FRoots;   // "/" and the system root: their children and grandchildren
};

} // namespace InstallerShared
