#pragma once
// VarnelSetup's start-up: the language of its texts, the single instance, the earlier installation,
// the command line with its silent mode, the progress lines for the console it was started from,
// the quit routine and the exit codes. The wizard window is created only after all of this; the
// silent mode installs and ends the process before any window exists.

#include "installer/shared/InstallerShared.h"
#include "utility/Tarn.Languages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VarnelSetup {

// Process-wide state of the start-up.
extern bool IsAdmin;
extern bool Force;        // "-force": several instances, no downgrade question
extern bool AutoDelete;   // delete the installer's own file after quitting
extern uint8_t StartPage; // the page the window shows first
extern std::string TitleSuffix;
extern bool Quitting;
extern InstallerShared::TPreviousInstall PreviousInstall;
extern std::vector<Tarn::TLanguageISO639> LanguageList;
extern Tarn::TLanguageISO639 CurrentLanguage;

// The text "-help" shows; lines end with a carriage return.
extern const char* const HelpText;

// The language setup: the languages of the embedded archive, the user's or "-language"'s choice
// among them (English otherwise) and the global language manager over the archive.
void InitializeMainUnit();
void FinalizeMainUnit();

// Applies an earlier installation to the options: its folder, its scope and the question before a
// downgrade (ends the process with 4 when refused; in silent mode the answer is no).
void CheckPreviousInstall();
// Reads the switches; "-help" ends the process with 0, the silent mode installs and ends it.
void ParseCommandLine();
// The package's program runs (remembered for the window's "Terminate All").
bool IsProgramRunning();
// An all-users installation without administrator rights starts the installer again elevated
// (the process ends with 3).
void EnsureElevation();
// Sets the exit code from the run's outcome and ends the program.
[[noreturn]] void QuitInstaller();

// The program block after the module's set-up: returns the exit code.
int RunInstaller();

} // namespace VarnelSetup
