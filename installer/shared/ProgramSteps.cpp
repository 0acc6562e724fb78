/*
 * Runs numbered steps through one shared catch: a std::exception sets the failure flag and prints
 * its message, and the loop still goes on to the later steps.
 */
#include "installer/shared/ProgramSteps.h"

#include "installer/shared/InstallerShared.h"

#include <exception>

namespace InstallerShared {

void RunProgramStep(const TProgramSteps& steps, int step) {
    try {
        steps.Run(step);
    } catch (const std::exception& error) {
        *steps.Failed = true;
        ConsoleOutput(error.what());
    }
}

void RunProgramSteps(const TProgramSteps& steps) {
    for (int step = 1; step <= steps.Total; ++step)
        RunProgramStep(steps, step);
}

} // namespace InstallerShared
