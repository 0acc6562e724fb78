#pragma once
// Themed forms on the offscreen backend: a fresh registry, an application and the theme manager in
// the light theme; forms whose designed values a test chooses.

#include "design/core/Lumo.Forms.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/vcl/backend/Offscreen.h"
#include "tests/platform/win/RegistryFixture.h"

#include <functional>
#include <memory>

// A form whose designed values a test chooses (as a form file would set them).
template <class Base> class TDesigned : public Base {
public:
    TDesigned(vcl::TComponent* owner, const std::function<void(TDesigned&)>& design) : Base(owner) {
        if (design)
            design(*this);
    }
};
using TMainForm = TDesigned<Lumo::FXForm>;
using TDialog = TDesigned<Lumo::FXDialogForm>;
using TPopup = TDesigned<Lumo::FXPopupForm>;

class ThemedFormsFixture : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        auto backend = std::make_unique<vcl::backend::TOffscreenBackend>();
        Backend = backend.get();
        vcl::backend::SetBackend(std::move(backend));
        App = vcl::Make<vcl::TApplication>();
        Lumo::InitializeThemeManager();
        Lumo::GlobalThemeManager->SetDarkThemeMode(Lumo::FXDarkSetting::ForceLight);
    }
    void TearDown() override {
        Lumo::FinalizeThemeManager();
        App.reset();
        vcl::backend::SetBackend(nullptr);
        RegistryFixture::TearDown();
    }

    vcl::backend::TOffscreenBackend* Backend = nullptr;
    vcl::TOwned<vcl::TApplication> App;
};
