#pragma once
// A host form with an empty page layout, as the main window gives the session page, on the
// offscreen backend with the theme manager in the light theme; the session state starts empty and
// is emptied again after each test.

#include "app/ActionExecutor.h"
#include "app/AssetRecords.h"
#include "app/SessionModel.h"
#include "app/SessionPage.h"
#include "design/controls/Lumo.IconView.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.Lists.Linear.h"
#include "design/core/Lumo.Forms.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/MainLoop.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/backend/Offscreen.h"
#include "tests/platform/win/RegistryFixture.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace session_test {

inline const std::string ImageId = "11111111111111111111111111111111";
inline const std::string SoundId = "22222222222222222222222222222222";
// An asset that presents nothing, for sessions that fire in tests.
inline const std::string SilentId = "33333333333333333333333333333333";

inline Quellora::TActionData MakeAction(Quellora::TActionKind kind, uint32_t wait,
                                        const std::string& asset = ImageId, uint32_t duration = 30) {
    Quellora::TActionData a;
    a.Kind = kind;
    a.TWaitDuration = wait;
    a.Duration = duration;
    a.AssetId = asset;
    return a;
}

// A main window's stand-in: a form with the page layout Pg_Home filling it.
class THostForm : public Lumo::FXForm {
public:
    explicit THostForm(vcl::TComponent* AOwner) : Lumo::FXForm(AOwner) {
        vcl::ReadComponent(this, [this] { Build(); });
    }
    Lumo::FXLayout* Pg_Home = nullptr;

private:
    void Build() {
        SetName("HostForm");
        SetText("Quellora");
        SetPosition(vcl::poDesigned);
        SetBounds(100, 50, 834, 760);
        Pg_Home = vcl::Create<Lumo::FXLayout>(this);
        Pg_Home->SetName("Pg_Home");
        Pg_Home->SetParent(this);
        Pg_Home->SetAlign(vcl::alClient);
    }
};

class SessionPageFixture : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        auto backend = std::make_unique<vcl::backend::TOffscreenBackend>();
        Backend = backend.get();
        vcl::backend::SetBackend(std::move(backend));
        rtl::SetCurrentTimerService(&Timers);
        App = vcl::Make<vcl::TApplication>();
        Lumo::InitializeThemeManager();
        Lumo::GlobalThemeManager->SetDarkThemeMode(Lumo::FXDarkSetting::ForceLight);
        Quellora::TQuelloraProgram::MakeFresh();
        Quellora::AssetLibrary = {{ImageId, "/assets/Wave.png", "Wave.png", Quellora::TAssetKind::Image},
                                  {SoundId, "/assets/Bell.mp3", "Bell.mp3", Quellora::TAssetKind::Audio},
                                  {SilentId, "/assets/None.txt", "None.txt", Quellora::TAssetKind::Unknown}};
        Host = vcl::Create<THostForm>(App.get());
        Page = vcl::Create<Quellora::TSessionPage>(Host, Host->Pg_Home);
        Host->OnSightChange = [this](vcl::TObject*) { Page->SightChanged(); };
        Host->Show();
        App->ProcessMessages();
    }
    void TearDown() override {
        Page->Shutdown();
        Quellora::TQuelloraProgram::MakeFresh();
        Lumo::FinalizeThemeManager();
        App.reset();
        rtl::SetCurrentTimerService(nullptr);
        vcl::backend::SetBackend(nullptr);
        RegistryFixture::TearDown();
    }

    // Loads the actions and starts the page as the main window does after LoadActions.
    void Load(std::vector<Quellora::TActionData> actions) {
        Quellora::SessionActions = std::move(actions);
        Page->Startup();
        App->ProcessMessages();
    }
    // The screen point at the centre of a control of the page, or of a cell of a list row.
    static vcl::TPoint Centre(vcl::TControl* c) {
        return c->ClientToScreen({c->Width() / 2, c->Height() / 2});
    }
    vcl::TPoint CellCentre(vcl::TControl* cell, int row) {
        const vcl::TRect r = Page->FXLinearControlList2->GetItemDisplayRect(row);
        return Page->FXLinearControlList2->ClientToScreen(
            {r.Left + cell->Left() + cell->Width() / 2, r.Top + cell->Top() + cell->Height() / 2});
    }
    void ClickCell(vcl::TControl* cell, int row) {
        const vcl::TPoint p = CellCentre(cell, row);
        Backend->MouseMove(p);
        App->ProcessMessages();
        Backend->Click(p);
        App->ProcessMessages();
    }
    // Serves the workers' signals and runs the timers until done() or the real-time limit.
    bool Settle(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            rtl::ServeMainThreadQueue();
            Timers.Advance(10);
            App->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    vcl::backend::TOffscreenBackend* Backend = nullptr;
    rtl::ManualTimerService Timers;
    vcl::TOwned<vcl::TApplication> App;
    THostForm* Host = nullptr;
    Quellora::TSessionPage* Page = nullptr;
};

} // namespace session_test
