// VarnelSetup: the installer that carries Quellora inside itself.

#include "design/core/Lumo.ThemeManager.h"
#include "installer/MainUnit.h"
#include "platform/resources/Resources.h"
#include "platform/rtl/Params.h"
#include "platform/vcl/Forms.h"

int main(int argc, char** argv) {
    rtl::SetCommandLine(argc, argv);
    // The package must be inside the program; a build without it is broken.
    for (const char* name : {"program", "uninstall", "localizations", "license", "applogo"}) {
        std::string_view bytes;
        if (!rtl::FindResource(name, bytes))
            return 2;
    }
    auto application = vcl::Make<vcl::TApplication>();
    Lumo::InitializeThemeManager();
    VarnelSetup::InitializeMainUnit();
    const int exitCode = VarnelSetup::RunInstaller();
    VarnelSetup::FinalizeMainUnit();
    Lumo::FinalizeThemeManager();
    return exitCode;
}
