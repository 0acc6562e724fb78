#pragma once
// The process list from /proc and ending a process with a signal.

#include <cstdint>
#include <string>
#include <vector>

namespace winapi {

struct TProcessEntry {
    std::string ExeFile; // the program file's name ("Quellora.exe")
    uint32_t ProcessID = 0;
    uint32_t ParentProcessID = 0;
    uint32_t Threads = 0;
    int32_t PriClassBase = 8; // the Windows base priority of a normal process, shifted by the nice value
    uint32_t Flags = 0;
    std::string Path;        // full path of the program file; empty when it cannot be read
    std::string CommandLine; // best effort; empty when it cannot be read
};

// Every process, by ascending identifier.
std::vector<TProcessEntry> CreateProcessSnapshot();

// Asks the process to end (SIGTERM), or ends it at once when forced (SIGKILL). Does not wait.
bool TerminateProcessById(uint32_t pid, bool force);

} // namespace winapi
