#pragma once
// Quellora's main window on the offscreen backend: a fresh registry and data folder for each test,
// the shipped language pages beside the test program, a manual timer service and a settable clock,
// the shell and the end of the process replaced by recorders, and every modal dialog answered by
// a script.

#include "app/ActionsFile.h"
#include "app/EndUserLicenseUI.h"
#include "app/MainUI.h"
#include "app/SessionModel.h"
#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.TextBox.h"
#include "design/core/Lumo.AppManager.h"
#include "design/core/Lumo.Dialogs.h"
#include "design/core/Lumo.Files.h"
#include "design/core/Lumo.Instances.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/backend/Offscreen.h"
#include "platform/win/Shell.h"
#include "tests/platform/win/RegistryFixture.h"
#include "utility/Tarn.IniSettings.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Now is what the test says; the rest is the system's.
class TFixedClock final : public rtl::Clock {
public:
    TFixedClock() { rtl::SetCurrentClock(this); }
    ~TFixedClock() override { rtl::SetCurrentClock(nullptr); }
    rtl::TDateTime Now() override { return Time; }
    int64_t MonotonicMs() override { return FSystem.MonotonicMs(); }
    void Sleep(uint32_t ms) override { FSystem.Sleep(ms); }
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t timeoutMs,
                 const std::function<bool()>& ready) override {
        return FSystem.WaitFor(lock, cv, timeoutMs, ready);
    }
    rtl::TDateTime Time = rtl::EncodeDate(2026, 12, 13) + 0.5;

private:
    rtl::SystemClock FSystem;
};

// One modal dialog the window showed: its kind and every text on it.
struct TShownDialog {
    bool Licence = false;
    std::string Texts;
};

class MainWindowTest : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        auto backend = std::make_unique<vcl::backend::TOffscreenBackend>();
        Backend = backend.get();
        backend->SetMonitors({{vcl::Rect(0, 0, 1920, 1080), vcl::Rect(0, 0, 1920, 1040), true}});
        vcl::backend::SetBackend(std::move(backend));
        rtl::SetCurrentTimerService(&Timers);
        App = vcl::Make<vcl::TApplication>();
        Lumo::InitializeThemeManager();
        Lumo::GlobalThemeManager->SetDarkThemeMode(Lumo::FXDarkSetting::ForceLight);
        Quellora::TQuelloraProgram::MakeFresh();
        Quellora::EndProcess = [this](int code) { Ended.push_back(code); };
        winapi::SetDefaultHandlerLauncher([this](const std::string& uri) {
            Opened.push_back(uri);
            return true;
        });
        winapi::SetProgramSpawner([this](const std::vector<std::string>& argv, const std::string&) {
            Started.push_back(argv);
            return winapi::ShellExecuteSucceeded;
        });
        Backend->ModalScript = [this](vcl::TCustomForm& form) { Answer(form); };
        Labels = Lumo::DialogButtonLabels;
    }
    void TearDown() override {
        Lumo::DialogButtonLabels = Labels;
        Lumo::FinalizeThemeManager();
        App.reset();
        Lumo::FinalizeAppManager();
        Lumo::FinalizeInstances();
        Tarn::FreeLanguageManager();
        Quellora::TQuelloraProgram::MakeFresh();
        winapi::SetDefaultHandlerLauncher(nullptr);
        winapi::SetProgramSpawner(nullptr);
        rtl::SetCurrentTimerService(nullptr);
        vcl::backend::SetBackend(nullptr);
        RegistryFixture::TearDown();
    }

    // Where the application manager puts the data folder (made here for files written before a
    // start).
    static std::string Data() {
        const std::string folder =
            rtl::IncludeTrailingPathDelimiter(Lumo::ExpandPath("%APPDATA%")) + "Brightvane/Quellora/";
        rtl::ForceDirectories(folder + "Database");
        return folder;
    }
    static void WriteFile(const std::string& name, const std::string& bytes) {
        rtl::WriteFileAtomically(Data() + name, bytes);
    }
    // A settings.ini that has the licence accepted, plus more lines.
    static void Settings(const std::string& more = "") {
        WriteFile("settings.ini", "[General]\nEula accepted=1\n" + more);
    }

    // Creates and shows the main window (the start-up runs while it is created).
    // The application manager's data lives once per process: each window after a freed one gets
    // a fresh one, as a new process would.
    Quellora::TMain* Start() {
        if (!Lumo::ActiveAppManager) {
            Lumo::FinalizeAppManager();
            Lumo::FinalizeInstances();
            Lumo::InitializeAppManager();
        }
        auto* main = App->CreateForm<Quellora::TMain>();
        if (Ended.empty()) {
            main->Show();
            App->ProcessMessages();
        }
        return main;
    }

    // The modal dialogs: the licence is answered with LicenceAnswer (nullopt: closed without an
    // answer), a dialog with buttons by the button with ButtonAnswer's text (none: closed).
    void Answer(vcl::TCustomForm& form) {
        App->ProcessMessages();
        TShownDialog shown;
        if (auto* licence = dynamic_cast<Quellora::TEndUserLicense*>(&form)) {
            shown.Licence = true;
            Dialogs.push_back(shown);
            if (DuringLicence)
                DuringLicence(*licence);
            if (LicenceAgrees.has_value())
                (*LicenceAgrees ? licence->FXButton1 : licence->FXButton2)->Click();
            return;
        }
        for (vcl::TComponent* c : form.ComponentList()) {
            if (auto* text = dynamic_cast<Lumo::FXCustomTextBox*>(c))
                shown.Texts += text->Text() + "\n";
        }
        Dialogs.push_back(shown);
        for (vcl::TComponent* c : form.ComponentList())
            if (auto* button = dynamic_cast<Lumo::FXButton*>(c); button && button->Text() == ButtonAnswer) {
                button->Click();
                return;
            }
    }
    int LicenceDialogs() const {
        int n = 0;
        for (const TShownDialog& d : Dialogs)
            n += d.Licence ? 1 : 0;
        return n;
    }
    int OtherDialogs() const { return static_cast<int>(Dialogs.size()) - LicenceDialogs(); }

    TFixedClock Clock;
    rtl::ManualTimerService Timers;
    vcl::backend::TOffscreenBackend* Backend = nullptr;
    vcl::TOwned<vcl::TApplication> App;
    Lumo::TButtonLabelsArray Labels;

    std::optional<bool> LicenceAgrees = true;
    std::function<void(Quellora::TEndUserLicense&)> DuringLicence;
    std::string ButtonAnswer = "No";
    std::vector<TShownDialog> Dialogs;
    std::vector<int> Ended;
    std::vector<std::string> Opened;
    std::vector<std::vector<std::string>> Started;
};
