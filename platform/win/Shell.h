#pragma once
// ShellExecute: starting programs, documents, folders and links.
//   "open":  a program file is started with posix_spawn and an argument vector parsed from the
//            Windows-quoted parameters (never through a shell); documents, folders, URLs and mailto
//            links go to the desktop's default handler (GIO). "taskkill /PID n [/F]" ends a process
//            and "explorer.exe <path>" opens the path with the default handler.
//   "runas": the program is started through pkexec, keeping the display; fails cleanly when pkexec
//            is not installed.

#include <functional>
#include <string>
#include <vector>

namespace winapi {

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;

// Results above 32 mean success, as the shell's do; the others are these errors.
constexpr int SE_ERR_FNF = 2;          // file not found
constexpr int SE_ERR_ACCESSDENIED = 5; // elevation not available
constexpr int SE_ERR_NOASSOC = 31;     // no handler for the document or link
constexpr int SE_ERR_DDEFAIL = 29;     // the start failed
constexpr int ShellExecuteSucceeded = 42;

int ShellExecute(void* ownerWindow, const std::string& verb, const std::string& file,
                 const std::string& parameters, const std::string& directory, int showCommand);
// The same with the arguments as a vector, passed on exactly as they are (no quoting to survive).
int ShellExecute(void* ownerWindow, const std::string& verb, const std::string& file,
                 const std::vector<std::string>& arguments, const std::string& directory, int showCommand);

// ShellExecute with an argument vector that, when it starts a program (elevated or not), waits until
// that program has ended. Documents, folders and links handed to the default handler are not waited
// for. The result says whether the start succeeded, whatever the program's own exit code.
int ShellExecuteAndWait(void* ownerWindow, const std::string& verb, const std::string& file,
                        const std::vector<std::string>& arguments, const std::string& directory,
                        int showCommand);

// Splits Windows-quoted text into arguments: blanks separate, double quotes group, 2n backslashes
// before a quote give n and the quote toggles, 2n+1 give n and a literal quote, "" inside quotes is one.
std::vector<std::string> ParseCommandLine(const std::string& text);

// Deletes file delayMs after the call, from a small process of its own that outlives the caller
// and then ends (the running program's own file can go once the program has quit). False when that
// process could not be started.
bool DeleteFileLater(const std::string& file, int delayMs);

// Tests replace how a URI reaches the default handler, which program elevates and how a program is
// spawned (an empty value restores GIO, "pkexec" from PATH and posix_spawn). A spawner gets the full
// argument vector (the elevation program first when elevated) and the working folder, and returns
// what ShellExecute returns; for ShellExecuteAndWait its return means the program has ended.
void SetDefaultHandlerLauncher(std::function<bool(const std::string& uri)> launcher);
void SetElevationProgram(const std::string& path);
using TProgramSpawner =
    std::function<int(const std::vector<std::string>& argv, const std::string& directory)>;
void SetProgramSpawner(TProgramSpawner spawner);

} // namespace winapi
