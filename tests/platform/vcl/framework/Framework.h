#pragma once
// A headless application for framework tests: the offscreen backend on a 1920 x 1080 fake screen
// and a manual timer service.

#include "platform/rtl/MainLoop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Offscreen.h"

#include <gtest/gtest.h>

#include <memory>

class FrameworkTest : public testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<vcl::backend::TOffscreenBackend>();
        Backend = backend.get();
        vcl::backend::SetBackend(std::move(backend));
        rtl::SetCurrentTimerService(&Timers);
        App = vcl::Make<vcl::TApplication>();
    }
    void TearDown() override {
        App.reset();
        rtl::SetCurrentTimerService(nullptr);
        vcl::backend::SetBackend(nullptr);
    }
    // A visible, active form at (100, 100) of 400 x 300.
    vcl::TForm* ShowForm() {
        auto* form = vcl::Create<vcl::TForm>(App.get());
        form->SetPosition(vcl::poDesigned);
        form->SetBounds(100, 100, 400, 300);
        form->Show();
        return form;
    }

    rtl::ManualTimerService Timers;
    vcl::backend::TOffscreenBackend* Backend = nullptr;
    vcl::TOwned<vcl::TApplication> App;
};
