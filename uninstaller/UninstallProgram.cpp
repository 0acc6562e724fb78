/*
 * Start-up, run and shutdown of the process's single program object; Shutdown is due only after
 * Start returned true.
 */
#include "uninstaller/UninstallProgram.h"

#include "design/core/Lumo.ProgramServices.h"
#include "design/core/Lumo.Utilities.h"
#include "platform/resources/Resources.h"
#include "platform/rtl/Params.h"
#include "platform/vcl/Forms.h"
#include "uninstaller/MainUnit.h"

#include <memory>

namespace Uninstall {

bool TUninstallProgram::Start(int argc, char** argv) {
    rtl::SetCommandLine(argc, argv);
    std::string_view bytes;
    // Checked before anything is created, so a false return leaves nothing to free.
    if (!rtl::FindResource("localizations", bytes))
        return false;
    FApplication = vcl::Make<vcl::TApplication>().release();
    Lumo::StartProgramServices(!Lumo::HasParameter("silent")); // a silent run has no window
    InitializeMainUnit();
    return true;
}

int TUninstallProgram::Run() {
    return RunUninstaller();
}

void TUninstallProgram::Shutdown() {
    FinalizeMainUnit();
    Lumo::StopProgramServices();
    vcl::Free(FApplication);
    FApplication = nullptr;
}

TUninstallProgram& Program() {
    // Built on the first call, so the header's inline references can bind during static
    // initialization, whichever source file comes first.
    static TUninstallProgram program;
    return program;
}

void TUninstallProgram::MakeFresh() {
    // In place, so that the global names, references into it, stay valid.
    TUninstallProgram& program = Program();
    // The destructor does not free what FApplication points to, so Shutdown must come before this.
    std::destroy_at(&program);
    std::construct_at(&program);
}

} // namespace Uninstall
