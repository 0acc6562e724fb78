// A program on the window layer for the start-up tests: it shows the example main window with the
// title given as its argument, adds " (active)" to the title once the form is active, and runs
// until the window is closed or the process is told to end.

#include "design/core/Lumo.ThemeManager.h"
#include "platform/vcl/Forms.h"
#include "tests/design/windows/ExampleForms.h"

#include <string>

int main(int argc, char** argv) {
    const std::string title = argc > 1 ? argv[1] : "Start probe";
    {
        const auto application = vcl::Make<vcl::TApplication>();
        Lumo::InitializeThemeManager();
        application->Initialize();
        auto* main = vcl::Create<example::TExampleMain>(application.get());
        application->SetMainForm(main);
        main->SetText(title);
        main->OnActivate = [main, title](vcl::TObject*) { main->SetText(title + " (active)"); };
        application->Run();
        Lumo::FinalizeThemeManager();
    }
    vcl::backend::SetBackend(nullptr);
    return 0;
}
