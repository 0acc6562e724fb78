// Uninstall's wizard window on the offscreen backend, over installations made by VarnelSetup's
// steps: the removal by clicks with its progress, the data folder's box, the running program, the
// start and auto-close switches.

#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.Progress.h"
#include "design/controls/Lumo.TextBox.h"
#include "design/core/Lumo.ThemeManager.h"
#include "installer/shared/Lumo.Checkbox.h"
#include "installer/shared/Lumo.Lists.Strings.h"
#include "installer/shared/Tarn.Registry.h"
#include "platform/rtl/MainLoop.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Offscreen.h"
#include "tests/design/animation/StepClock.h"
#include "tests/support/TextFits.h"
#include "tests/uninstaller/UninstallFixture.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace Uninstall;
namespace fs = std::filesystem;

namespace {

// Runs the real window with a simulated screen, clock and timers, so the removal moves on only
// when a test calls Tick. TearDown drops the application first, while the theme manager, timer
// service and backend it was created with still exist.
class UninstallWizardTest : public UninstallFixture {
protected:
    void SetUp() override {
        UninstallFixture::SetUp();
        rtl::SetCurrentClock(&Fast);
        auto backend = std::make_unique<vcl::backend::TOffscreenBackend>();
        // The raw pointer is taken before ownership moves to SetBackend; Click uses it, and it is
        // valid until TearDown replaces the backend.
        Backend = backend.get();
        vcl::backend::SetBackend(std::move(backend));
        rtl::SetCurrentTimerService(&Timers);
        App = vcl::Make<vcl::TApplication>();
        Lumo::InitializeThemeManager();
        Lumo::GlobalThemeManager->SetDarkThemeMode(Lumo::FXDarkSetting::ForceLight);
    }
    void TearDown() override {
        App.reset();
        Lumo::FinalizeThemeManager();
        FinalizeMainUnit();
        rtl::SetCurrentTimerService(nullptr);
        vcl::backend::SetBackend(nullptr);
        rtl::SetCommandLine(std::vector<std::string>{});
        UninstallFixture::TearDown();
    }
    // The switches and a fresh program state are in place before StartUninstaller runs, and the
    // form is created after it. A window from an earlier Open is not freed here: a test that opens
    // several frees each one and calls FinalizeMainUnit in between.
    void Open(std::vector<std::string> args = {}) {
        rtl::SetCommandLine(std::move(args));
        ResetUninstall();
        InitializeMainUnit();
        StartUninstaller();
        Window = App->CreateForm<TUninstaller>();
        Window->Show();
        Settle();
    }
    // Page changes are animated, so a test may look at the window only after the animation has
    // ended and pending messages are handled. A null Window counts as settled.
    void Settle() {
        rtl::MainThreadWaitUntil([this] { return !Window || !Window->Animating(); });
        App->ProcessMessages();
    }
    // Sends the click to the centre of the control in screen coordinates, through the backend, so
    // it takes the path of user input instead of calling a handler directly.
    void Click(vcl::TControl* control) {
        Backend->Click(control->ClientToScreen(vcl::TPoint{control->Width() / 2, control->Height() / 2}));
        Settle();
    }
    // One call carries the removal one timer step further; without it a window on page 3 stays
    // where it is.
    void Tick() {
        Timers.Advance(750);
        Settle();
    }

    TStepClock Fast;
    rtl::ManualTimerService Timers;
    vcl::backend::TOffscreenBackend* Backend = nullptr;
    vcl::TOwned<vcl::TApplication> App;
    TUninstaller* Window = nullptr;
};

} // namespace

TEST_F(UninstallWizardTest, TheRemovalByClicksShowsItsProgressAndEndsOnSuccess) {
    struct Case {
        const char* Name;
        bool Uncheck;
        bool DataKept;
    } cases[] = {
        {"the data removed", false, false},
        {"the box unchecked keeps the data", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Install(true);
        Open();
        ASSERT_EQ(Window->CurrentPage(), 1);
        EXPECT_EQ(Window->Text(), "Quellora Uninstaller");
        EXPECT_EQ(Window->Program_title->Text(), "Welcome to the Quellora uninstaller");
        EXPECT_EQ(Window->Navigation_Next->Text(), "Uninstall");
        EXPECT_TRUE(Window->Option_RemoveProgramData->Visible());
        EXPECT_TRUE(Window->Option_RemoveProgramData->Checked());
        if (c.Uncheck)
            Click(Window->Option_RemoveProgramData);
        Click(Window->Navigation_Next);
        ASSERT_EQ(Window->CurrentPage(), 3);
        EXPECT_FALSE(Window->Navigation_Next->Visible());
        std::vector<int> progress;
        // Four ticks for three removal steps: the first still shows 0, then one third gives 33,
        // two thirds 67 and the last 100. The cast truncates, so 67 means the value itself was
        // rounded, since 66.7 would become 66.
        for (int tick = 0; tick < 4; ++tick) {
            Tick();
            progress.push_back(int(Window->Uninstall_Progress->Value()));
        }
        EXPECT_EQ(progress, (std::vector<int>{0, 33, 67, 100}));
        EXPECT_EQ(Window->CurrentPage(), 4);
        EXPECT_TRUE(IsRemoved());
        EXPECT_EQ(fs::exists(DataFolder() + "/settings.ini"), c.DataKept);
        EXPECT_EQ(Window->Navigation_Next->Text(), "Close");
        Click(Window->Navigation_Next);
        EXPECT_FALSE(Window->Visible());
        EXPECT_EQ(UninstallExitCode(), 0);
        vcl::Free(Window);
        // Settle reads this pointer, so it must not go on naming a freed window.
        Window = nullptr;
        FinalizeMainUnit();
        // The second case keeps its data, so the folder is cleared here to leave nothing behind
        // from either case.
        fs::remove_all(DataFolder());
    }
}

TEST_F(UninstallWizardTest, WithoutTheDataFolderTheBoxIsHidden) {
    Install(true);
    // Install has written settings.ini there, so the folder has to go before the window opens and
    // decides about the box.
    fs::remove_all(DataFolder());
    Open();
    EXPECT_FALSE(Window->Option_RemoveProgramData->Visible());
}

TEST_F(UninstallWizardTest, ARunningProgramIsListedUntilItEnds) {
    Install(true);
    // The installation's own program, and one of the same name in another folder.
    const pid_t running = StartProgramIn(Installed);
    // Shares only its file name with the installed program, so it shows that processes are matched
    // by their folder as well.
    const pid_t elsewhere = StartProgramIn(Dir / "elsewhere");
    ASSERT_GT(running, 0);
    ASSERT_GT(elsewhere, 0);
    Open();
    Click(Window->Navigation_Next);
    EXPECT_EQ(Window->CurrentPage(), 2);
    // A single line proves that the second process was left out of the list.
    EXPECT_EQ(Window->Process_Names->Items()->Text(), "Quellora.exe\r\n");
    Click(Window->Navigation_Next);
    EXPECT_EQ(Window->CurrentPage(), 2) << "still running";
    Click(Window->Navigation_Terminate);
    int status = 0;
    // Blocks until the child has ended and collects its status; WIFSIGNALED then tells an end by
    // signal from a normal exit.
    waitpid(running, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(StillRunning(elsewhere)) << "another folder's program was ended";
    Click(Window->Navigation_Next);
    EXPECT_EQ(Window->CurrentPage(), 3);
    // The timer is armed but never advanced here, so the test ends before a removal step runs.
    EXPECT_TRUE(Window->UninstallTick->Enabled());
    EndProgram(elsewhere);
}

TEST_F(UninstallWizardTest, ASameNamedProgramElsewhereDoesNotHoldTheRemoval) {
    Install(true);
    const pid_t elsewhere = StartProgramIn(Dir / "elsewhere");
    ASSERT_GT(elsewhere, 0);
    Open();
    Click(Window->Navigation_Next);
    // Page 2 is passed over, because no process from the installation's own folder is running.
    EXPECT_EQ(Window->CurrentPage(), 3);
    EndProgram(elsewhere);
}

TEST_F(UninstallWizardTest, WaitingForTheProgramCanBeCancelledAndChangesNothing) {
    Install(true);
    Open({"-start"});
    ASSERT_EQ(Window->CurrentPage(), 3);
    // Had it been running before Open, the wizard could have stopped at the list of programs;
    // started now, it is first met by the next tick.
    const pid_t running = StartProgramIn(Installed); // started after the page was reached
    ASSERT_GT(running, 0);
    Tick();
    EXPECT_EQ(Window->FXTextBox2->Text(), "Waiting for program to exit...");
    ASSERT_TRUE(Window->Navigation_Cancel->Visible());
    Click(Window->Navigation_Cancel);
    EXPECT_FALSE(Window->UninstallTick->Enabled());
    EXPECT_EQ(Window->CurrentPage(), 1);
    // Back at zero, so a later attempt begins with the first step.
    EXPECT_EQ(Window->StepCounter(), 0);
    EXPECT_TRUE(IsInstalled(true));
    EndProgram(running);
}

// Every text fits in each language: the five pages, the removal page while it waits for the
// program, the error page with a refusal that names the folder and long program names, shortened
// with an ellipsis. Each look is saved as "screenshots/uninstall-textfits/<page>-<language>.png".
TEST_F(UninstallWizardTest, EveryPageFitsInEveryLanguage) {
    const auto look = [this](const std::string& name) {
        EXPECT_EQ(testing_support::LookAt(*Window, std::string(SCREENSHOT_DIR) + "/uninstall-textfits/" +
                                                       name + ".png"),
                  "")
            << name;
    };
    // One installation serves all the languages, because none of the windows below gets as far as
    // removing it.
    Install(true);
    for (const std::string language : {"en", "de", "es", "fr", "ja", "pt", "ro", "zh"}) {
        SCOPED_TRACE(language);
        Open({"-language", language});
        for (const int page : {1, 2, 3, 4, 5}) {
            Window->GoToPage(page); // the removal page is looked at: its timer is never advanced
            Settle();
            look("page" + std::to_string(page) + "-" + language);
        }
        Window->GoToPage(2);
        Settle();
        // The first name fits and the second is too long for the list, so exactly one shortened
        // text is expected below.
        Window->Process_Names->Items()->SetText("Quellora.exe\nQuellora with a very long name indeed.exe");
        App->ProcessMessages();
        look("page2-long-" + language);
        const auto shortened = testing_support::FindCutTexts(*Window, true);
        ASSERT_EQ(shortened.size(), 1u) << testing_support::Describe(shortened);
        EXPECT_TRUE(shortened[0].Ellipsis);
        vcl::Free(Window);
        Window = nullptr;
        FinalizeMainUnit();

        // A running program: the removal page waits for it.
        Open({"-language", language, "-start"});
        const pid_t running = StartProgramIn(Installed);
        ASSERT_GT(running, 0);
        Tick();
        ASSERT_TRUE(Window->Navigation_Cancel->Visible());
        look("page3-waiting-" + language);
        // Ended before the next window opens, which would otherwise wait for it instead of
        // reaching the error page.
        EndProgram(running);
        vcl::Free(Window);
        Window = nullptr;
        FinalizeMainUnit();

        // A record that names a folder no installation may take is refused on the error page.
        Tarn::TQuickReg::WriteValue("HKCU\\" + RecordKey(), "InstallLocation", Home);
        Open({"-language", language, "-start"});
        // Stops as soon as the error page shows and gives up after three ticks, so a missing
        // refusal fails the assertion below instead of looping forever.
        for (int tick = 0; tick < 3 && Window->CurrentPage() != 5; ++tick)
            Tick();
        ASSERT_EQ(Window->CurrentPage(), 5);
        look("page5-refused-" + language);
        // The true folder is put back so that the next language finds the installation again.
        Tarn::TQuickReg::WriteValue("HKCU\\" + RecordKey(), "InstallLocation", Installed);
        vcl::Free(Window);
        Window = nullptr;
        FinalizeMainUnit();
    }
}

TEST_F(UninstallWizardTest, StartOpensOnTheRemovalAndAutoCloseClosesOnSuccess) {
    Install(true);
    Open({"-start", "-auto-close"});
    EXPECT_EQ(Window->CurrentPage(), 3);
    // The loop ends early once the window has closed itself; four ticks are as many as the removal
    // by clicks takes.
    for (int tick = 0; tick < 4 && Window->Visible(); ++tick)
        Tick();
    EXPECT_FALSE(Window->Visible()) << "closed by itself";
    EXPECT_TRUE(Quitting);
    EXPECT_TRUE(IsRemoved());
    EXPECT_EQ(UninstallExitCode(), 0);
}
