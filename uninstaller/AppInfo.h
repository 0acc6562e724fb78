#pragma once
// The installation Uninstall removes, as its record and the package's constants describe it.

#include <string>
#include <vector>

namespace Uninstall {

struct TAppInfo {
    std::string AppName;
    std::string InstallPath;  // the recorded install location
    std::string AppDataPath;  // the application's data folder
    std::string AppCachePath; // what the application keeps in the user's cache folder
    std::string ExeLocation;  // InstallPath with a trailing delimiter, then ExeOfPath
    bool CanBeRun = false;    // the running-program test applies
    std::string ExeOfPath;    // the program's file name, also the process looked for
    std::string AppModelID;   // empty: no application registration to remove
    bool AppModelUninstallUnregister = false;
    bool UserInstall = false;
    std::string RegistryRecord; // key path of the record
    std::string RegistryHIVE;   // "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE"
    bool RemoveProgramData = false;
    // What the package put into the install folder, as the record keeps it ("PackageFiles"):
    // removed when the folder's manifest is missing or damaged.
    std::vector<std::string> PackageFiles;

    bool HasAppModelID() const { return !AppModelID.empty(); }
};

} // namespace Uninstall
