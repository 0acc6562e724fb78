// VarnelSetup: the installer that carries Quellora inside itself.
// Program entry only for now; its start-up and window come with their own units.

#include "platform/resources/Resources.h"
#include "platform/rtl/Params.h"

int main(int argc, char** argv) {
    rtl::SetCommandLine(argc, argv);
    // The package must be inside the program; a build without it is broken.
    for (const char* name : {"program", "uninstall", "localizations", "license", "applogo"}) {
        std::string_view bytes;
        if (!rtl::FindResource(name, bytes))
            return 2;
    }
    return 1; // closed without an installation
}
