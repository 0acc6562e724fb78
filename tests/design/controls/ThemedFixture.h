#pragma once
// A headless application over a fresh registry with the program's theme manager: controls take
// their colours from GlobalThemeManager as in the programs.

#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Offscreen.h"
#include "tests/platform/win/RegistryFixture.h"

#include <memory>

class ThemedControlTest : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        auto backend = std::make_unique<vcl::backend::TOffscreenBackend>();
        vcl::backend::SetBackend(std::move(backend));
        rtl::SetCurrentTimerService(&Timers);
        App = vcl::Make<vcl::TApplication>();
        Lumo::InitializeThemeManager();
        Form = vcl::Create<vcl::TForm>(App.get());
        Form->SetPosition(vcl::poDesigned);
        Form->SetBounds(100, 100, 400, 300);
        Form->SetColor(0xFFFFFF);
        Form->Show();
    }
    void TearDown() override {
        Lumo::FinalizeThemeManager();
        App.reset();
        rtl::SetCurrentTimerService(nullptr);
        vcl::backend::SetBackend(nullptr);
        RegistryFixture::TearDown();
    }
    Lumo::FXThemeManager& Theme() { return *Lumo::GlobalThemeManager; }
    // $AABBGGRR of the form's presented picture at a form point, after pending paints.
    uint32_t Pixel(int x, int y) {
        App->ProcessMessages();
        return Form->PresentedPixel(x, y);
    }
    static uint32_t Opaque(vcl::TColor c) { return 0xFF000000u | vcl::ColorToRGB(c); }

    rtl::ManualTimerService Timers;
    vcl::TOwned<vcl::TApplication> App;
    vcl::TForm* Form = nullptr;
};
