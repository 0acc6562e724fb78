#pragma once
// The manifest an installation keeps in its install folder: the application it belongs to and every
// file and folder the installation created there, relative to the folder, folders with a trailing
// "/". Removal deletes exactly what a manifest lists (then the listed folders left empty, then the
// install folder when it is empty), never follows a symbolic link (a link is deleted as a link),
// and never touches a protected folder. A file the user put into the folder stays, and so does the
// folder then.

#include <functional>
#include <string>
#include <vector>

namespace InstallerShared {

// The manifest's file name inside the install folder.
extern const char* const ManifestFileName;

struct TManifest {
    std::string AppName;
    std::vector<std::string> Entries; // relative; folders end with "/"
};

// Writes the manifest of folder atomically (temporary file, flushed to the disk, renamed); raises on
// failure.
void WriteManifest(const std::string& folder, const TManifest& manifest);
// Reads the manifest of folder. False when it is missing, not a plain file, damaged, or lists an
// entry that could lead outside the folder (absolute, "..", empty or "." components).
bool ReadManifest(const std::string& folder, TManifest& manifest);

// Deletes the listed entries below folder (an absolute, canonical path): files and links first,
// then the listed folders deepest first, each only when empty. Entries that are missing, or below a
// link or a file, are skipped. Raises when an entry cannot be deleted (after trying the others).
void RemoveListed(const std::string& folder, const std::vector<std::string>& entries);

// Removes the installation of appName in folder (absolute; a link to a folder is followed only for
// the folder itself): what its manifest lists, the manifest, then the folder when it is empty and
// not a link. A missing folder is nothing to do; an empty folder without a manifest is removed.
// Raises, deleting nothing, when the path is relative or protected, or when the folder holds
// anything but no manifest of appName.
void RemoveInstallation(const std::string& folder, const std::string& appName);

// The same without a usable manifest: the listed package files (entries as in a manifest) go, and a
// damaged manifest with them; nothing else in the folder is touched.
void RemoveInstallationFiles(const std::string& folder, const std::vector<std::string>& packageFiles);

// Deletes a folder with everything in it without following links (a link, the folder itself
// included, goes as a link). Raises, deleting nothing, for a relative or protected path.
void RemoveTree(const std::string& folder);

// Every entry below folder, relative, folders with a trailing "/", links not followed.
std::vector<std::string> ListTree(const std::string& folder);

// Called with the absolute path of every file, link and folder just before it is deleted by the
// routines above; an exception it raises counts as a failure to delete that entry. Tests use it to
// watch and to fail deletions; an empty function removes it.
void SetDeletionGuard(std::function<void(const std::string& path)> guard);

} // namespace InstallerShared
