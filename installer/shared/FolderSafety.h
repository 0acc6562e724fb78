#pragma once
// Folders that an installer or uninstaller must never empty or delete, whatever a registry record or
// a command line names: the file-system root and every top-level folder, the user's home, data,
// configuration, cache, desktop and temporary folders, the system root, well-known system folders,
// and every folder that holds one of them.

#include <string>

namespace InstallerShared {

// The absolute, normalised form of a path (".." and links resolved as far as the path exists),
// without a trailing delimiter; empty for an empty path.
std::string CanonicalFolder(const std::string& path);
// Both paths name the same folder (compared in canonical form, by components, with case).
bool SameFolder(const std::string& a, const std::string& b);
bool IsProtectedFolder(const std::string& path);

} // namespace InstallerShared
