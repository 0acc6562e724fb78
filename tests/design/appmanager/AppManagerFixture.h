#pragma once
// The application manager on the offscreen backend: a fresh registry and sandboxed folders (the
// roaming data folder is $XDG_CONFIG_HOME, the instance locks lie in $XDG_RUNTIME_DIR), an
// application, the theme manager and fresh manager data for each test; a main form whose manager
// carries the designed values a test chooses.

#include "design/core/Lumo.AppManager.h"
#include "design/core/Lumo.Instances.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/MainThread.h"
#include "platform/rtl/Params.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Offscreen.h"
#include "tests/platform/win/RegistryFixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

// A main form as its builder makes it: name, designed bounds, then the manager with the values the
// form file would hold.
class TManagedForm : public vcl::TForm {
public:
    TManagedForm(vcl::TComponent* AOwner, const std::function<void(Lumo::FXAppManager&)>& design)
        : vcl::TForm(AOwner) {
        vcl::ReadComponent(this, [&] {
            SetName("MainForm");
            SetPosition(vcl::poDesigned);
            SetBounds(100, 80, 640, 480);
            Manager = vcl::Create<Lumo::FXAppManager>(this);
            Manager->SetName("AppManager1");
            if (design)
                design(*Manager);
        });
    }
    Lumo::FXAppManager* Manager = nullptr;
};

class AppManagerFixture : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        SavedRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        std::filesystem::create_directories(Dir / "run");
        setenv("XDG_RUNTIME_DIR", (Dir / "run").c_str(), 1);
        auto backend = std::make_unique<vcl::backend::TOffscreenBackend>();
        Backend = backend.get();
        Backend->SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}});
        vcl::backend::SetBackend(std::move(backend));
        App = vcl::Make<vcl::TApplication>();
        vcl::Screen->UpdateMonitors();
        Lumo::InitializeThemeManager();
        Lumo::GlobalThemeManager->SetDarkThemeMode(Lumo::FXDarkSetting::ForceLight);
        Lumo::InitializeAppManager();
        rtl::SetCommandLine(std::vector<std::string>{});
    }
    void TearDown() override {
        App.reset();
        Lumo::FinalizeAppManager();
        Lumo::FinalizeInstances();
        Lumo::UpdatePageHooks = {};
        Lumo::FinalizeThemeManager();
        vcl::backend::SetBackend(nullptr);
        rtl::SetCommandLine(std::vector<std::string>{});
        setenv("XDG_RUNTIME_DIR", SavedRuntime.c_str(), 1);
        RegistryFixture::TearDown();
    }

    // The roaming data folder as the manager sees it.
    std::string Roaming() const { return Dir / "config/"; }

    TManagedForm* MakeForm(const std::function<void(Lumo::FXAppManager&)>& design) {
        return vcl::Create<TManagedForm>(App.get(), design);
    }
    // A form with the identity every test can use.
    TManagedForm* MakeNamedForm(const std::function<void(Lumo::FXAppManager&)>& more = nullptr) {
        return MakeForm([&](Lumo::FXAppManager& m) {
            m.SetApplicationIdentifier("probeapp");
            m.SetPublisherName("Brightvane");
            if (more)
                more(m);
        });
    }

    // Serves the main loop until done() holds (a worker's completion is queued there).
    void ServeUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            App->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    vcl::backend::TOffscreenBackend* Backend = nullptr;
    vcl::TOwned<vcl::TApplication> App;

private:
    std::string SavedRuntime;
};
