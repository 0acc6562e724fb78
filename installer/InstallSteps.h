#pragma once
// VarnelSetup's install engine: the five installation steps that turn the embedded "program" archive
// into an installed program, the "Uninstall" registry record, the shortcuts, the finish action and
// the removal of the record. No window: the wizard runs one step per tick, the silent mode all five
// in a row. Everything runs on the main thread and reads AppInfo and InstallOptions.
//
// The install folder is made absolute and canonical by step 1; steps 3 and 4 end by writing its
// manifest (every file and folder the installation made there). An earlier installation in the
// folder is removed by its manifest, so a file the user added stays.
//
// A run stops at its first failure: once InstallFailed is set, later steps do nothing, and what the
// run had made (the files and folders it created, the shortcuts, the registry record it created, the
// exported archive) is removed again; nothing else is.

#include "installer/SetupProgram.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace VarnelSetup {

// The engine's state for the run (InstallFailed, InstallSuccess, TempDir, FailureText,
// FinishAction) is the program's (installer/SetupProgram.h).

// TempDir := "<local application data>/Varnel Software/Varnel Installer/Temp/", created when missing.
void SetupTempDir();
// Deletes that folder and its two parents when they are empty (a failed run's package stays).
void RemoveTempDir();

// Runs step 1 Prepare, 2 Export, 3 Extract, 4 Write or 5 Verify; other numbers do nothing. Failures
// of guarded work set InstallFailed; the others (a missing resource, a damaged archive, a shortcut
// or registration that cannot be made) set it too, undo the run and leave as exceptions.
void DoInstallStep(int step);

// Whether step 1 may use the folder: an absolute path, missing or empty, or the recorded
// installation of this application that holds its manifest (or, without one, nothing but the
// package's files); never a protected folder (the root, a top-level or system folder, a home, a
// hidden or XDG folder, ...), and never a file.
bool InstallFolderAllowed(const std::string& folder);
// Why folder may not take the installation: a key of the page "DIALOGS" ("cantinstall_txt_invalid",
// "cantinstall_txt_protected" for a home, system or user folder, "cantinstall_txt_notempty" for a
// folder with other files); empty when it may.
std::string InstallFolderRefusal(const std::string& folder);
// The text of such a key of the page "DIALOGS" (also "installpath_ignored") in the page's language
// (English without the pages), naming the folder.
std::string RefusalText(const std::string& key, const std::string& folder);

// The "Uninstall" record of RegistryRecord under RegistryHIVE; raises on failure.
void WriteUninstallRecord();
// The link <folder>/<AppName>.lnk (saved as a .desktop file) to the program. Does nothing for an
// empty folder (there is no desktop shared by all users); a missing folder is created.
void CreateShortcutIn(const std::string& folder);
// The text lower-cased, then every "%installdir%" replaced by the install path, "\" read as "/".
std::string ReplaceInstallDir(const std::string& text);
// Carries out FinishAction. The program is started only after a successful installation.
void RunFinishAction();
// Removes the record key of this installation when it exists.
void DeleteRegistryRecord();

// The user who asked for an installation that runs as root: the one pkexec's PKEXEC_UID or else
// sudo's SUDO_UID names, when the system knows that user. Root itself never counts.
struct TRequestingUser {
    bool Found = false;
    unsigned Uid = 0, Gid = 0;
    std::string Name, Home, Shell;
};
TRequestingUser RequestingUser();
// The environment a program started for that user gets, from the current one (NAME=value lines):
// the user's HOME, USER, LOGNAME and SHELL, the session's display, language and desktop variables,
// the user's runtime folder and session bus when they exist; nothing of root's own settings.
std::vector<std::string> UserEnvironment(const TRequestingUser& user,
                                         const std::vector<std::string>& current);

// The exit code a run ends with: 0 after a successful installation, 2 after a failed one, else 1.
int InstallExitCode();
// What quitting means; the start-up binds its quit routine. Without one (nullptr), the process ends
// with InstallExitCode().
void SetQuitRoutine(std::function<void()> quit);

} // namespace VarnelSetup
