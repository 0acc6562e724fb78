#pragma once
// What VarnelSetup and Uninstall share about an installation: the "Uninstall" registry record that
// describes it, the search for a running program and the relaunch of the own program.

#include "design/core/Lumo.Dialogs.h"
#include "installer/shared/Tarn.Version.h"
#include "installer/shared/Tarn.Windows.h"
#include "utility/Tarn.Languages.h"

#include <cstdint>
#include <functional>
#include <string>

namespace InstallerShared {

// As a package setting: the scopes an installation may have; as the kind of a found installation:
// the one it has.
enum class TInstallSupport : uint8_t { Both, AllUser, ThisUser };

struct TPreviousInstall {
    bool Exists = false;
    std::string InstallPath; // "InstallLocation"; empty when the value is missing
    // ThisUser when found under HKEY_CURRENT_USER, AllUser under HKEY_LOCAL_MACHINE; when nothing
    // was found, the last scope searched.
    TInstallSupport Kind = TInstallSupport::Both;
    Tarn::TVersion Version; // "DisplayVersion"; 0.0.0.0 when missing or damaged

    bool UserInstall() const { return Kind == TInstallSupport::ThisUser; }
};

// "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\<appName>" and the hive it lives in,
// "HKEY_CURRENT_USER" for a per-user installation, else "HKEY_LOCAL_MACHINE".
void GetRegistryRecord(std::string& keyPath, std::string& hiveName, const std::string& appName, bool perUser);

// The installation of appName that the registry records, per-user before all-users (a scope of
// AllUser or ThisUser searches only that one). A record that cannot be read counts as missing.
TPreviousInstall GetPreviousInstall(const std::string& appName, TInstallSupport scope);

// The first running process whose program file's name is exactly exeName (with case).
bool FindProcess(const std::string& exeName, Tarn::TProcess& process);
// Where an installation's program runs from: the file exeName inside folder; for a per-user
// installation only this user's processes count.
struct TProgramPlace {
    std::string Folder;
    std::string ExeName;
    bool ThisUserOnly = false;
};
// The running processes of that program: those whose executable, as the kernel names it, is the
// file in the folder (links resolved). A program of the same name in another folder, or another
// user's for a per-user installation, is not this installation's and never counts.
std::vector<Tarn::TProcess> FindProgram(const TProgramPlace& place);
// Limits FindProcess and FindProgram to the processes accept takes (tests: their own children);
// nullptr: all.
void SetProcessScope(std::function<bool(const Tarn::TProcess&)> accept);

// The exit code of both programs when administrator rights are needed but cannot be asked for (no
// pkexec): neither success, failure nor a closed window.
constexpr int ElevationUnavailableExitCode = 6;

// Starts the own program again with extra (when not empty), "-force" and the arguments it was
// started with, elevated ("runas") or not, waits 500 ms and ends the process with exit code 3
// (elevated) or 4. Whether the new process started is not checked.
[[noreturn]] void Relaunch(const std::string& extra, bool elevated);
// The same, but the process stays until the new one has ended (pkexec refuses a caller whose parent
// has gone, and the console it was started from stays), then ends with exit code 3 (elevated) or
// 4. Where elevation cannot be asked for (no pkexec), a fatal error with ElevationUnavailableExitCode.
[[noreturn]] void RelaunchAndWait(const std::string& extra, bool elevated);

// The language setup of both programs: the languages of the embedded archive "localizations", the
// user's language among them (else English), "-language <code>" when the archive has it, and the
// global language manager over the archive (page references only when the program has no pages).
void InitializeLanguages(std::vector<Tarn::TLanguageISO639>& languages, Tarn::TLanguageISO639& current);

// How a run goes: with the window from its first page ("-start": from the steps' page), or without a
// window ("-silent", which wins over "-start").
enum class TStartMode { Normal, Start, Silent };
TStartMode ReadStartMode();
// The help text (lines ended by a carriage return): its lines on the console when started from one,
// else a modal box titled "Help".
void ShowHelp(const std::string& text);

// Whether the program was started from a console: its standard output is a terminal, a pipe or a
// file (a program started from the desktop writes to nowhere or to the session's log).
bool StartedFromConsole();
// Writes text as one line to the standard output, through Tarn::sysconsole, when the program was
// started from a console; otherwise does nothing. A write that fails (the reader of a pipe has gone)
// never ends the process.
void ConsoleOutput(const std::string& text);
// A modal themed message box with that title, text and standard buttons, owned by the application's
// main window when it exists and is visible; answers the pressed button's modal result (mrNone when
// the box was closed without one).
vcl::TModalResult ModalMessage(const std::string& title, const std::string& text,
                               Lumo::TMsgDlgButtons buttons);
// Ends the process with exitCode after telling why: a console line when started from a console,
// else a modal error box titled with the "error" text of the page "DIALOGS".
[[noreturn]] void FatalError(const std::string& text, int exitCode);

} // namespace InstallerShared
