// Uninstall: removes an installation of Quellora made by VarnelSetup.
// Program entry only for now; its start-up and window come with their own units.

#include "platform/rtl/Params.h"

int main(int argc, char** argv) {
    rtl::SetCommandLine(argc, argv);
    return 1; // closed without a removal
}
