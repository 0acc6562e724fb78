#pragma once
// Uninstall's removal engine: the installation it removes (TAppInfo) and the three removal steps that
// delete the links, the installed files (and the application's data) and the "Uninstall" registry
// record. No window: the wizard runs one step per tick, the silent mode all three in a row.
// Everything runs on the main thread.
//
// Nothing is removed before everything is checked: step 1 refuses, changing nothing (links, record
// and data stay), a record without an install folder, a relative or protected folder (the file-system
// root, a system folder, a home or XDG folder, ...), a folder that holds another application's
// installation, and one without a usable manifest when the record names no package files either.
// Step 2 deletes what the manifest lists, else the files the package named when it was installed,
// never a whole folder; links go as links. After a failed or refused removal the record stays, so
// that a second attempt finds the installation, and FailureText says why in the page's language.

#include <string>
#include <vector>

namespace Uninstall {

struct TAppInfo {
    std::string AppName;
    std::string InstallPath; // the recorded install location
    std::string AppDataPath; // the application's data folder
    std::string ExeLocation; // InstallPath with a trailing delimiter, then ExeOfPath
    bool CanBeRun = false;   // the running-program test applies
    std::string ExeOfPath;   // the program's file name, also the process looked for
    std::string AppModelID;  // empty: no application registration to remove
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

// The process-wide description of the installation and the outcome of the removal; the flags are
// only ever set.
extern TAppInfo AppInfo;
extern bool UninstallFailed;
extern bool UninstallSuccess;
// Why the removal was refused or failed, in the page's language; empty when nothing said why.
extern std::string FailureText;

// The package's fixed values: name, program, data folder (expanded for this user), registration
// and data removal. The installation's own values (install path, scope, record) are the caller's.
void LoadAppInfoConstants();

// Runs step 1 Prepare, 2 Delete files or 3 Remove records; other numbers do nothing. Steps 2 and 3
// catch their failures and set UninstallFailed; step 1 lets them through. A refusal (by step 1, or
// by step 2 run on its own) sets UninstallFailed and FailureText and changes nothing.
void DoUninstallStep(int step);

// Deletes the link <folder>/<AppName>.lnk (saved as a .desktop file) when it exists. Does nothing
// for an empty folder (there is no desktop shared by all users).
void DeleteShortcutIn(const std::string& folder);
// Deletes the record key under RegistryHIVE when it exists; raises when it stays.
void DeleteRegistryRecord();

} // namespace Uninstall
