#pragma once
// Whether another instance of the same program file runs. Each instance holds the design system's
// instance semaphore (a lock file named after its program file in the user's runtime folder) for
// as long as it lives; the kernel releases it when the process ends, however it ends.

#include <string>

namespace Tarn {

// The design system's instance name: the program file's full path with every "." and "/" replaced
// by "_" and every ":" removed, cut to its last 100 characters; computed once.
std::string InstanceName();

// Takes this instance's share of the lock. The record of the main window that another instance
// could read is not offered here: nothing reads it. True when this is the first instance.
bool StartInstanceGuard(bool ShareRecord = false, bool PublishWindow = true);
// Whether another instance held the lock when the guard started; raises "Semaphore is not
// created." before StartInstanceGuard.
bool HasOtherInstance();
// Lets the lock go and clears the state.
void ReleaseInstanceGuard();

} // namespace Tarn
