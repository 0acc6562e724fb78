#pragma once
// Themed forms on the offscreen backend: a fresh registry, an application and the theme manager in
// the light theme; forms whose designed values a test chooses.

#include "design/core/Lumo.Forms.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/Clock.h"
#include "platform/vcl/backend/Offscreen.h"
#include "tests/platform/win/RegistryFixture.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Every timed wait returns at once and moves time forward; Sampled runs at each wait, so a test
// sees the value an animation step left behind before the next step.
class TSampleClock final : public rtl::Clock {
public:
    TSampleClock() { rtl::SetCurrentClock(this); }
    ~TSampleClock() override { rtl::SetCurrentClock(nullptr); }
    rtl::TDateTime Now() override { return rtl::IncMilliSecond(45000, FNow); }
    int64_t MonotonicMs() override { return FNow; }
    void Sleep(uint32_t ms) override {
        FNow += ms;
        Waits.push_back(ms);
        if (Sampled)
            Sampled();
    }
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t timeoutMs,
                 const std::function<bool()>& ready) override {
        if (ready())
            return true;
        if (timeoutMs < 0) {
            cv.wait(lock, ready);
            return true;
        }
        Sleep(static_cast<uint32_t>(timeoutMs));
        return ready();
    }
    std::function<void()> Sampled;
    std::vector<int64_t> Waits;

private:
    int64_t FNow = 0;
};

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
