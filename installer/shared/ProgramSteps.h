#pragma once
// The numbered steps VarnelSetup and Uninstall run: one per tick of the wizard's step timer, or all
// in a row in silent mode. Both ways run a step alike: a failure that escapes it is recorded in the
// program's failure flag and told on the console the program was started from.

namespace InstallerShared {

struct TProgramSteps {
    int Total = 0;
    // Runs step 1..Total (any other number does nothing); a step after a failed one looks at the
    // failure flag itself. Throws for a failure the step let through.
    void (*Run)(int step) = nullptr;
    // The program's failure flag.
    bool* Failed = nullptr;
};

// Runs one step: a failure it lets through sets the failure flag and its message is told on the
// console (the next tick then ends the steps on the error page).
void RunProgramStep(const TProgramSteps& steps, int step);
// Runs every step in order (the silent mode).
void RunProgramSteps(const TProgramSteps& steps);

} // namespace InstallerShared
