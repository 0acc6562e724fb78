#pragma once
// Uninstall's removal engine: the installation it removes (AppInfo) and the three removal steps that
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

#include "uninstaller/UninstallProgram.h"

#include <string>

namespace Uninstall {

// The installation (AppInfo) and the removal's outcome (UninstallFailed, UninstallSuccess and
// FailureText, why the removal was refused or failed) are the program's
// (uninstaller/UninstallProgram.h); the flags are only ever set.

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
