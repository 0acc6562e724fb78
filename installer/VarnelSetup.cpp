// VarnelSetup: the installer that carries Quellora inside itself.

#include "installer/SetupProgram.h"

int main(int argc, char** argv) {
    VarnelSetup::TSetupProgram& program = VarnelSetup::Program();
    // The package must be inside the program; a build without it is broken.
    if (!program.Start(argc, argv))
        return 2;
    const int exitCode = program.Run();
    program.Shutdown();
    return exitCode;
}
