// Uninstall: removes an installation of Quellora made by VarnelSetup.

#include "design/core/Lumo.ThemeManager.h"
#include "platform/resources/Resources.h"
#include "platform/rtl/Params.h"
#include "platform/vcl/Forms.h"
#include "uninstaller/MainUnit.h"

int main(int argc, char** argv) {
    rtl::SetCommandLine(argc, argv);
    // The language pages must be inside the program; a build without them is broken.
    std::string_view bytes;
    if (!rtl::FindResource("localizations", bytes))
        return 2;
    auto application = vcl::Make<vcl::TApplication>();
    Lumo::InitializeThemeManager();
    Uninstall::InitializeMainUnit();
    const int exitCode = Uninstall::RunUninstaller();
    Uninstall::FinalizeMainUnit();
    Lumo::FinalizeThemeManager();
    return exitCode;
}
