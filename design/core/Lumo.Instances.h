#pragma once
// Whether another instance of the program runs: each instance holds a named semaphore for its whole
// life; the name is the program file's path, or what the program set (the application manager
// sets its application identifier).

#include <string>

namespace Lumo {

// When none was set: the program file's full path with every ".", "/" and "\" replaced by "_" and
// every ":" removed, cut to its last 100 characters (UTF-16 code units). Computed once and kept.
std::string InstanceSemaphoreName();
void SetInstanceSemaphoreName(const std::string& Name);
// Opens the semaphore of InstanceSemaphoreName and keeps it open for the life of the process (it
// is what shows this instance to be running); true when another holder had it already. Every
// holder counts: also one that runs despite another. A second call in the same process therefore
// finds the first call's semaphore.
bool IsOtherInstanceRunning();

// Shutdown: forgets the kept name and closes the semaphores this process opened.
void FinalizeInstances();

} // namespace Lumo
