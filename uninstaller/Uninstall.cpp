// Uninstall: removes an installation of Quellora made by VarnelSetup.

#include "uninstaller/UninstallProgram.h"

int main(int argc, char** argv) {
    Uninstall::TUninstallProgram& program = Uninstall::Program();
    // The language pages must be inside the program; a build without them is broken.
    if (!program.Start(argc, argv))
        return 2;
    const int exitCode = program.Run();
    program.Shutdown();
    return exitCode;
}
