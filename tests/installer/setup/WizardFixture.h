#pragma once
// VarnelSetup's wizard window on the offscreen backend, in the sandbox of the installer tests: the
// start-up with a command line, then the window, driven by synthetic clicks. Timers run on a manual
// service (the install tick advances by hand); waits return at once, so a page slides in without
// delay; modal boxes are answered by the test.

#include "design/controls/Lumo.Button.h"
#include "design/core/Lumo.ThemeManager.h"
#include "installer/MainUnit.h"
#include "installer/shared/Tarn.Instances.h"
#include "platform/rtl/MainLoop.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Offscreen.h"
#include "tests/design/animation/StepClock.h"
#include "tests/installer/setup/InstallFixture.h"

#include <functional>
#include <string>
#include <vector>

class WizardFixture : public InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        rtl::SetCurrentClock(&Fast);
        SavedRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        std::filesystem::create_directories(Dir / "run");
        setenv("XDG_RUNTIME_DIR", (Dir / "run").c_str(), 1);
        auto backend = std::make_unique<vcl::backend::TOffscreenBackend>();
        Backend = backend.get();
        vcl::backend::SetBackend(std::move(backend));
        rtl::SetCurrentTimerService(&Timers);
        App = vcl::Make<vcl::TApplication>();
        Lumo::InitializeThemeManager();
        Lumo::GlobalThemeManager->SetDarkThemeMode(Lumo::FXDarkSetting::ForceLight);
        Backend->ModalScript = [this](vcl::TCustomForm& form) { AnswerBox(form); };
    }
    void TearDown() override {
        Backend->ModalScript = nullptr;
        App.reset();
        Lumo::FinalizeThemeManager();
        VarnelSetup::FinalizeMainUnit();
        rtl::SetCurrentTimerService(nullptr);
        vcl::backend::SetBackend(nullptr);
        rtl::SetCommandLine(std::vector<std::string>{});
        setenv("XDG_RUNTIME_DIR", SavedRuntime.c_str(), 1);
        InstallFixture::TearDown();
    }

    // The start-up with these arguments, then (after adjust, which may change the package) the wizard
    // shown as the main window.
    VarnelSetup::TInstaller* Open(std::vector<std::string> args = {},
                                  const std::function<void()>& adjust = {}) {
        using namespace VarnelSetup;
        rtl::SetCommandLine(std::move(args));
        InitializeMainUnit();
        StartPage = 2;
        TitleSuffix.clear();
        PreviousInstall = {};
        AutoDelete = false;
        Quitting = false;
        StartInstaller();
        if (adjust)
            adjust();
        Window = App->CreateForm<TInstaller>();
        Window->Show();
        Settle();
        return Window;
    }
    // Pending paints and the page animation done.
    void Settle() {
        rtl::MainThreadWaitUntil([this] { return !Window || !Window->Animating(); });
        App->ProcessMessages();
    }
    void Click(vcl::TControl* control) {
        Backend->Click(control->ClientToScreen(vcl::TPoint{control->Width() / 2, control->Height() / 2}));
        Settle();
    }
    void Next() { Click(Window->Navigation_Next); }
    void Previous() { Click(Window->Navigation_Previous); }
    // One tick of the install timer.
    void Tick() {
        Timers.Advance(750);
        Settle();
    }

    // Records each modal box by its buttons' captions ("Yes|No") and presses the one captioned Press.
    void AnswerBox(vcl::TCustomForm& form) {
        std::string captions;
        Lumo::FXButton* pressed = nullptr;
        for (vcl::TComponent* component : form.ComponentList())
            if (auto* b = dynamic_cast<Lumo::FXButton*>(component)) {
                captions += (captions.empty() ? "" : "|") + b->Text();
                if (b->Text() == Press)
                    pressed = b;
            }
        Boxes.push_back(captions);
        if (pressed)
            Backend->Click(pressed->ClientToScreen({pressed->Width() / 2, pressed->Height() / 2}));
    }

    TStepClock Fast;
    rtl::ManualTimerService Timers;
    vcl::backend::TOffscreenBackend* Backend = nullptr;
    vcl::TOwned<vcl::TApplication> App;
    VarnelSetup::TInstaller* Window = nullptr;
    std::vector<std::string> Boxes; // the boxes shown, by their buttons
    std::string Press = "Ok";
    std::string SavedRuntime;
};
