/*
 * Starts and ends the installer's parts in a fixed order around one static program object, whose
 * members the units reach through global references.
 */
#include "installer/SetupProgram.h"

#include "design/core/Lumo.ProgramServices.h"
#include "design/core/Lumo.Utilities.h"
#include "installer/MainUnit.h"
#include "platform/resources/Resources.h"
#include "platform/rtl/Params.h"
#include "platform/vcl/Forms.h"

#include <memory>

namespace VarnelSetup {

bool TSetupProgram::Start(int argc, char** argv) {
    rtl::SetCommandLine(argc, argv);
    for (const char* name : {"program", "uninstall", "localizations", "license", "applogo"}) {
        std::string_view bytes;
        // Checked before anything is created, so a caller that gets false can leave without
        // Shutdown, as main does.
        if (!rtl::FindResource(name, bytes))
            return false;
    }
    FApplication = vcl::Make<vcl::TApplication>().release();
    Lumo::StartProgramServices(!Lumo::HasParameter("silent")); // a silent run has no window
    InitializeMainUnit();
    return true;
}

int TSetupProgram::Run() {
    return RunInstaller();
}

void TSetupProgram::Shutdown() {
    FinalizeMainUnit();
    Lumo::StopProgramServices();
    vcl::Free(FApplication);
    FApplication = nullptr;
}

TSetupProgram& Program() {
    // Made at the first call, so it exists before the header's inline references bind to it.
    static TSetupProgram program;
    return program;
}

void TSetupProgram::MakeFresh() {
    // In place, so that the global names, references into it, stay valid.
    TSetupProgram& program = Program();
    // FApplication is a raw pointer and is not freed here, so a started program needs Shutdown
    // first.
    std::destroy_at(&program);
    std::construct_at(&program);
}

} // namespace VarnelSetup
