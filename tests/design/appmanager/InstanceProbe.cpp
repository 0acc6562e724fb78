// A program with an application manager on its main form, for the single-instance tests:
//   InstanceProbe name                 prints the instance name of this program file
//   InstanceProbe run [kill] [args...] builds the main form (identifier "probeapp", single instance,
//                                      override permitted) and prints "other" when told of another
//                                      instance, then "closing" (exit code 3) or "running"; a
//                                      running probe waits until its standard input ends.
// "kill" answers the other-instance event with KillProcess.

#include "design/core/Lumo.AppManager.h"
#include "design/core/Lumo.Instances.h"
#include "platform/rtl/Params.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Offscreen.h"
#include "platform/win/DesktopSettings.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

class TProbeForm : public vcl::TForm {
public:
    TProbeForm(vcl::TComponent* AOwner, bool kill) : vcl::TForm(AOwner) {
        vcl::ReadComponent(this, [&] {
            SetName("ProbeForm");
            Manager = vcl::Create<Lumo::FXAppManager>(this);
            Manager->SetApplicationIdentifier("probeapp");
            Manager->SetPublisherName("Brightvane");
            Manager->SetSingleInstance(true);
            Manager->SetSettings({Lumo::FXAppSetting::PermitOverrideSingleInstance});
            Manager->OnOtherInstance = [kill](vcl::TObject*, Lumo::FXOtherInstanceAction& action) {
                std::cout << "other" << std::endl;
                if (kill)
                    action = Lumo::FXOtherInstanceAction::KillProcess;
            };
        });
    }
    Lumo::FXAppManager* Manager = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "name") {
        std::cout << Lumo::InstanceSemaphoreName() << std::endl;
        return 0;
    }
    if (args.empty() || args[0] != "run")
        return 2;
    args.erase(args.begin());
    bool kill = false;
    if (!args.empty() && args[0] == "kill") {
        kill = true;
        args.erase(args.begin());
    }
    rtl::SetCommandLine(args);
    // The desktop has no say in the tests.
    winapi::SetDesktopSettingReader([](const std::string&, const std::string&) { return std::nullopt; });
    vcl::backend::SetBackend(std::make_unique<vcl::backend::TOffscreenBackend>());
    int code = 0;
    {
        const auto application = vcl::Make<vcl::TApplication>();
        Lumo::InitializeAppManager();
        application->SetMainForm(vcl::Create<TProbeForm>(application.get(), kill));
        if (Lumo::AppManagerData->InstanceClosing()) {
            // The start-up stops here: no windows, nothing saved.
            std::cout << "closing" << (application->Terminated() ? " terminated" : "") << std::endl;
            code = 3;
        } else {
            std::cout << "running" << std::endl;
            for (std::string line; std::getline(std::cin, line);) {
            }
        }
    }
    Lumo::FinalizeAppManager();
    Lumo::FinalizeInstances();
    vcl::backend::SetBackend(nullptr);
    return code;
}
