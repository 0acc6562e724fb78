/*
 * Exercises the pages that the update check and the update download lay over a form, using
 * simulated clicks and modal dialogs answered by a script. The fixture swaps the clock, the timers
 * and the program spawner, so waits can be read back from Clock.Slept and a started installer is
 * only recorded. Downloads come from a loopback TLS server while the page works on its own thread,
 * so these tests keep processing messages with RunUntil until the page's state changes. What a
 * test sets for the spawner or the server has to be in place before it presses Download.
 */
#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.Panels.h"
#include "design/controls/Lumo.Progress.h"
#include "design/controls/Lumo.StandardIcons.h"
#include "design/controls/Lumo.TextBox.h"
#include "design/core/Lumo.AppIntegration.h"
#include "design/core/Lumo.FormTemplates.h"
#include "platform/rtl/JsonObject.h"
#include "platform/rtl/MainLoop.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/win/Shell.h"
#include "tests/design/forms/ThemedFormsFixture.h"
#include "tests/design/update/UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Lumo;
using namespace update_test;

namespace {

// Only the bytes matter: the fixture's spawner records the command line and does not run the
// script.
const std::string Installer = "#!/bin/sh\nexit 0\n";

// The download folders in the temporary folder.
int InstallFolders() {
    // Callers compare the count from before a download with the one after it, so folders that were
    // already there do no harm. TMPDIR must be set, since a path cannot be made from the null that
    // getenv would return.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::getenv("TMPDIR")))
        if (entry.path().filename().string().starts_with("update-"))
            ++count;
    return count;
}

// Adds replaceable time, timers and program start to the themed forms fixture. The services
// installed globally point at members of this object, so they must be taken out again before it is
// destroyed.
class UpdatePagesTest : public ThemedFormsFixture {
protected:
    void SetUp() override {
        // The clock and the timers go in before the base fixture is set up, so that whatever it
        // creates already runs on them. TearDown goes in the opposite order.
        rtl::SetCurrentClock(&Clock);
        rtl::SetCurrentTimerService(&Timers);
        ThemedFormsFixture::SetUp();
        winapi::SetProgramSpawner([this](const std::vector<std::string>& argv, const std::string& directory) {
            // The lock guards the recorded command, which the tests read under the same lock.
            // SpawnResult lets a test choose beforehand whether the start succeeds.
            std::lock_guard guard(SpawnLock);
            Spawned = argv;
            SpawnFolder = directory;
            return SpawnResult;
        });
    }
    void TearDown() override {
        // The spawner captured this fixture, so it must not stay installed beyond the test.
        winapi::SetProgramSpawner(nullptr);
        ThemedFormsFixture::TearDown();
        rtl::SetCurrentTimerService(nullptr);
        rtl::SetCurrentClock(nullptr);
    }

    // A shown main form at (300, 200), 800 x 600, the application's main form.
    TMainForm* ShowMain() {
        auto* form = vcl::Create<TMainForm>(App.get(), [](TMainForm& f) {
            f.SetPosition(vcl::poDesigned);
            f.SetBounds(300, 200, 800, 600);
        });
        // Another call makes its new form the main form and leaves the earlier one alive, so a
        // test that wants the earlier one gone has to free it.
        App->SetMainForm(form);
        form->Show();
        App->ProcessMessages();
        return form;
    }

    // Returns the first component of type T, or of a type derived from it, that owner owns
    // directly, and null when there is none. Components owned further down are not searched, and
    // further matches go unnoticed.
    template <class T> static T* Find(vcl::TComponent& owner) {
        for (vcl::TComponent* c : owner.ComponentList())
            if (auto* found = dynamic_cast<T*>(c))
                return found;
        return nullptr;
    }

    void Press(FXButton* button) {
        // Pending messages are handled first so that the layout has settled before the button's
        // position is taken. The click goes to its centre in screen coordinates, for a 200 pixel
        // wide button 100 from its left edge, and the second round lets the handlers run.
        App->ProcessMessages();
        Backend->Click(button->ClientToScreen({button->Width() / 2, button->Height() / 2}));
        App->ProcessMessages();
    }

    // Serves the main thread until done() or 20 s have passed.
    bool RunUntil(const std::function<bool()>& done) {
        // Uses the steady clock and not the fixture's Clock, because network transfers and threads
        // take actual time.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            App->ProcessMessages();
            // The short sleep gives the worker thread time to go on without this loop taking a
            // whole processor.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Handles what was queued while the condition became true, so that the caller sees the
        // controls updated.
        App->ProcessMessages();
        return true;
    }

    static FXUpdateCheckState NewerVersion(const std::string& reply) {
        FXUpdateCheckState state;
        state.ApplicationName = "Quellora";
        state.UpdateCheckSuccess = true;
        state.UpdateCheckResult = 1;
        state.ServerVersion = FXVersion("2.0.0.0");
        state.ServerVersion.APIResponse = rtl::AsJSONObject(rtl::TJSONValue::ParseJSONValue(reply));
        return state;
    }

    // The update page ShowUpdateResult puts on form for a download from url.
    FXFormUpdateTemplate* OfferUpdate(vcl::TCustomForm* form, const std::string& url) {
        // The address is put into the JSON text without escaping, so it must not contain quotes or
        // backslashes. The false argument means that the update is not forced.
        ShowUpdateResult(form, false, NewerVersion(R"({"version":"2.0.0.0","updateurl":")" + url + R"("})"));
        // Null when no page was put on the form, so callers assert on the result before they use
        // it.
        auto* page = Find<FXFormUpdateTemplate>(*form);
        if (page)
            App->ProcessMessages();
        return page;
    }

    // Slept adds up the milliseconds waited; a test that checks single waits sets it back to 0
    // before each.
    TInstantClock Clock;
    rtl::ManualTimerService Timers;
    std::mutex SpawnLock;
    std::vector<std::string> Spawned;
    std::string SpawnFolder;
    // Read when the spawner is called, so a test that wants a failing start changes it before
    // pressing Download.
    int SpawnResult = winapi::ShellExecuteSucceeded;
};

TEST_F(UpdatePagesTest, APageCoversItsFormBelowOrIncludingTheTitleBar) {
    auto* main = ShowMain();
    const int bar = main->GetTitlebarHeight();
    const vcl::TRect client = main->ClientRect();
    struct Case {
        FXFormFill Mode;
        vcl::TRect Bounds;
        int ContainerTop;
    };
    // In both modes the content starts at the same height of the form. With a bar of 32, TitleBar
    // gives a page at 32 with a margin of 20, and Complete a page at 0 with a margin of 52: 52
    // either way.
    const Case cases[] = {
        {FXFormFill::TitleBar, vcl::TRect(0, bar, client.Right, client.Bottom), 20},
        {FXFormFill::Complete, vcl::TRect(0, 0, client.Right, client.Bottom), 20 + bar},
    };
    for (const Case& c : cases) {
        auto* page = vcl::Create<FXTaskExecutingTemplate>(main, 0);
        // Starting from Complete makes the TitleBar case an actual change, so the switch back has
        // to undo both the bounds and the margin.
        page->SetFillMode(FXFormFill::Complete);
        page->SetFillMode(c.Mode);
        EXPECT_EQ(page->ParentForm(), main);
        EXPECT_EQ(page->Parent(), main);
        EXPECT_EQ(page->BoundsRect(), c.Bounds);
        EXPECT_EQ(page->TitlebarHeight(), bar);
        EXPECT_EQ(page->BorderStyle(), vcl::bsNone);
        EXPECT_EQ(page->Container()->Margins()->Top(), c.ContainerTop);
        EXPECT_EQ(page->Container()->Margins()->Left(), 20);
        EXPECT_EQ(page->Container()->Margins()->Bottom(), 20);
        vcl::Free(page);
    }
}

TEST_F(UpdatePagesTest, ClosingAPageHidesOrFreesItAsItsCloseActionSays) {
    auto* main = ShowMain();
    // The two ways of creating a page differ in their close action: without the extra argument 0
    // the page is only hidden by Close, with it the page is freed.
    auto* designed = vcl::Create<FXTaskExecutingTemplate>(main);
    EXPECT_EQ(designed->CloseAction(), FXFormCloseAction::Hide);
    auto* made = vcl::Create<FXTaskExecutingTemplate>(main, 0);
    EXPECT_EQ(made->CloseAction(), FXFormCloseAction::Free);
    designed->Show();
    made->Show();
    designed->Close();
    made->Close();
    // Gives a release that is queued, and not done at once, the chance to take place before the
    // components are checked.
    App->ProcessMessages();
    EXPECT_EQ(Find<FXTaskExecutingTemplate>(*main), designed);
    EXPECT_FALSE(designed->Visible());
    // Find stops at designed, which was created first, so it could not show that made is gone; the
    // list is searched for it instead. Only the pointer's value is compared, because the object
    // itself may no longer be used.
    EXPECT_EQ(main->ComponentList().end(),
              std::find(main->ComponentList().begin(), main->ComponentList().end(), made));
}

TEST_F(UpdatePagesTest, TaskPageIconCancelAndProperties) {
    auto* main = ShowMain();
    auto* page = vcl::Create<FXTaskExecutingTemplate>(main, 0);
    page->Show();
    EXPECT_EQ(page->Title(), "Title");
    EXPECT_EQ(page->Text(), "Text");
    EXPECT_EQ(page->ProgressText(), "Loading");
    EXPECT_EQ(page->ProgressKind(), FXProgressKind::Intermediate);
    EXPECT_EQ(page->Animated_Box->Count(), 4);
    EXPECT_EQ(page->Button_Cancel->Text(), "Cancel");
    EXPECT_EQ(page->SelectedIcon(), FXStandardIconType::Information);
    EXPECT_TRUE(page->Dialog_Icon->Visible());
    // The texts start at 75 while an icon is shown and at 5 without one, so changing the icon
    // moves title and text by 70. Both directions are tried below.
    EXPECT_EQ(page->Title_Box->Margins()->Left(), 75);

    page->SetSelectedIcon(FXStandardIconType::None);
    EXPECT_FALSE(page->Dialog_Icon->Visible());
    EXPECT_EQ(page->Title_Box->Margins()->Left(), 5);
    EXPECT_EQ(page->Text_Box->Margins()->Left(), 5);
    page->SetSelectedIcon(FXStandardIconType::Warning);
    EXPECT_EQ(page->Text_Box->Margins()->Left(), 75);

    int cancels = 0;
    page->OnCancel = [&](vcl::TObject* sender) {
        // The event names the page as its sender, not the button that was clicked.
        EXPECT_EQ(sender, page);
        ++cancels;
    };
    EXPECT_FALSE(page->Canceled());
    Press(page->Button_Cancel);
    EXPECT_TRUE(page->Canceled());
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(page->Visible()); // the page does not close itself
}

TEST_F(UpdatePagesTest, CheckingPageTextsAndWait) {
    struct Case {
        const char* Name;
        int Delay;
        int64_t Slept;
        const char* Text;
    };
    // The wait is made of whole steps of 10 ms and the rest is dropped: 23 gives two steps and 20
    // ms, 4 gives none. An empty application name changes the sentence to "this software".
    const Case cases[] = {
        {"Quellora", 2000, 2000,
         "Checking the update server for a new version of \"Quellora\". Please stand by..."},
        {"", 23, 20, "Checking the update server for a new version of this software. Please stand by..."},
        {"Quellora", 4, 0,
         "Checking the update server for a new version of \"Quellora\". Please stand by..."},
        {"", 0, 0, "Checking the update server for a new version of this software. Please stand by..."},
    };
    auto* main = ShowMain();
    for (const Case& c : cases) {
        // The delay identifies the case, since the names repeat and the delays do not.
        SCOPED_TRACE(c.Delay);
        FXUpdateCheckState state;
        state.ApplicationName = c.Name;
        state.UserUpdateWaitDelay = c.Delay;
        vcl::TCustomForm* page = nullptr;
        Clock.Slept = 0;
        // The page comes back through the reference parameter, and only after the wait has passed.
        ShowUpdateCheckPrompt(main, page, state);
        EXPECT_EQ(Clock.Slept.load(), c.Slept);
        auto* checking = dynamic_cast<FXTaskExecutingTemplate*>(page);
        ASSERT_NE(checking, nullptr);
        EXPECT_TRUE(checking->Visible());
        EXPECT_EQ(checking->Owner(), main);
        EXPECT_EQ(checking->FillMode(), FXFormFill::TitleBar);
        EXPECT_EQ(checking->Title(), "Checking for updates");
        EXPECT_EQ(checking->Text(), c.Text);
        EXPECT_EQ(checking->ProgressText(), "Now contacting the update server");
        EXPECT_FALSE(checking->ShowCancel());

        // Frees the page and clears the caller's pointer, which is why the second call below finds
        // null and has nothing to do.
        CloseUpdateCheckPrompt(page);
        EXPECT_EQ(page, nullptr);
        EXPECT_EQ(Find<FXTaskExecutingTemplate>(*main), nullptr);
        CloseUpdateCheckPrompt(page); // nothing left to close
    }
}

TEST_F(UpdatePagesTest, ACheckingPageFreedMeanwhileIsNeverTouchedAgain) {
    auto* main = ShowMain();
    FXUpdateCheckState state;
    // The delay makes the prompt wait and process messages, and that is when the queued call below
    // runs and frees the page.
    state.UserUpdateWaitDelay = 100;
    // Freed while the wait processes messages: the caller gets no page.
    rtl::QueueCall(nullptr, [&] { vcl::Free(Find<FXTaskExecutingTemplate>(*main)); });
    vcl::TCustomForm* page = nullptr;
    ShowUpdateCheckPrompt(main, page, state);
    EXPECT_EQ(page, nullptr);

    // Freed with its form before the check completed: closing it later does nothing.
    auto* other = ShowMain();
    // Without a delay the prompt returns a living page, so that it can be freed afterwards
    // together with its form.
    state.UserUpdateWaitDelay = 0;
    ShowUpdateCheckPrompt(other, page, state);
    ASSERT_NE(page, nullptr);
    // The form owns the page, so page now holds the address of a destroyed object. Closing must
    // notice this without using the object, and still set the pointer to null.
    vcl::Free(other);
    CloseUpdateCheckPrompt(page);
    EXPECT_EQ(page, nullptr);

    // Without a form there is nothing to put a page on, and the pointer stays null.
    ShowUpdateCheckPrompt(nullptr, page, state);
    EXPECT_EQ(page, nullptr);
}

TEST_F(UpdatePagesTest, ResultOfTheCheck) {
    struct Case {
        const char* Name;
        FXUpdateCheckState State;
        bool Force;
        const char* DialogText; // nullptr: no message
        bool Page;
    };
    // The result says newer, but the success flag was not set: the flag has to be looked at before
    // the result, or this case would go on to look for a link.
    FXUpdateCheckState failed;
    failed.UpdateCheckResult = 1;
    FXUpdateCheckState current = NewerVersion(R"({"version":"1.0.0.0","updateurl":"https://x.invalid/s"})");
    current.UpdateCheckResult = 0;
    FXUpdateCheckState older = current;
    older.UpdateCheckResult = -1;
    const Case cases[] = {
        {"the check failed", failed, false, "We could not check for updates", false},
        {"newer with a link", NewerVersion(R"({"version":"2.0.0.0","updateurl":"https://x.invalid/s"})"),
         false, nullptr, true},
        {"newer with a link, forced",
         NewerVersion(R"({"version":"2.0.0.0","updateurl":"https://x.invalid/s"})"), true, nullptr, true},
        {"newer without a link", NewerVersion(R"({"version":"2.0.0.0"})"), false,
         "The update link was not found. You will need to update manually.", false},
        {"newer with an empty link", NewerVersion(R"({"version":"2.0.0.0","updateurl":""})"), false,
         "The update link was not found. You will need to update manually.", false},
        {"current", current, false, nullptr, false},
        {"older", older, false, nullptr, false},
    };
    auto* main = ShowMain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string title, text;
        int dialogs = 0;
        // Runs when a modal dialog opens and reads its texts by component name. The counter also
        // catches a dialog in the cases that expect none.
        Backend->ModalScript = [&](vcl::TCustomForm& form) {
            ++dialogs;
            if (auto* box = dynamic_cast<FXTextBox*>(form.FindComponent("TitleBox")))
                title = box->Text();
            if (auto* box = dynamic_cast<FXTextBox*>(form.FindComponent("TextBox")))
                text = box->Text();
        };
        ShowUpdateResult(main, c.Force, c.State);
        // The script refers to variables of this round of the loop, so it must be removed before
        // they go out of scope.
        Backend->ModalScript = nullptr;
        EXPECT_EQ(dialogs, c.DialogText ? 1 : 0);
        if (c.DialogText) {
            EXPECT_EQ(title, "An error occured");
            EXPECT_EQ(text, c.DialogText);
        }
        auto* page = Find<FXFormUpdateTemplate>(*main);
        ASSERT_EQ(page != nullptr, c.Page);
        if (!page)
            continue;
        EXPECT_TRUE(page->Visible());
        EXPECT_EQ(page->FillMode(), FXFormFill::TitleBar);
        EXPECT_EQ(page->CloseAction(), FXFormCloseAction::Free);
        // A forced update cannot be put off: snoozing is not allowed and its button is disabled.
        EXPECT_EQ(page->AllowSnooze(), !c.Force);
        EXPECT_EQ(page->Button_Cancel->Enabled(), !c.Force);
        EXPECT_EQ(page->AppName(), "Quellora");
        EXPECT_EQ(page->Title_Box->Text(),
                  "Quellora needs an update. Would you like to download the update now?");
        EXPECT_EQ(page->DownloadURL(), "https://x.invalid/s");
        EXPECT_EQ(page->InstallParameters(), "-auto-delete -start -auto-execute");
        // A page left behind would be the one Find returns in the next case.
        vcl::Free(page);
    }
}

TEST_F(UpdatePagesTest, UpdatePageLayoutAndTexts) {
    auto* main = ShowMain();
    auto* page = vcl::Create<FXFormUpdateTemplate>(main, 0);
    EXPECT_EQ(page->AppName(), "Test Varnel Fluent Application");
    EXPECT_TRUE(page->AllowSnooze());
    page->SetAppName("");
    // The name is simply put in front of a fixed sentence, so an empty one leaves the leading
    // space.
    EXPECT_EQ(page->Title_Box->Text(), " needs an update. Would you like to download the update now?");
    auto* note = dynamic_cast<FXTextBox*>(page->FindComponent("Note_Box"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Text(),
              "On mobile networks, data charges may occur. After the update, the application will "
              "re-open automatically.");
    EXPECT_TRUE(page->Button_Contain->Visible());
    EXPECT_FALSE(page->Download_Progress->Visible());
    EXPECT_FALSE(page->Error_Contain->Visible());
    EXPECT_FALSE(page->Error_Buttons->Visible());
    EXPECT_EQ(page->Animated_Box->AdderText(), "Downloading updates");
    struct Button {
        FXButton* Control;
        const char* Caption;
        int Tag;
        bool Accent;
    };
    // The tags 0 to 3 tell the four buttons apart, and the accent marks the main choice of each
    // pair: Download beside Snooze, Close beside Copy error.
    for (const Button& b :
         {Button{page->Button_Download, "Download", 1, true}, Button{page->Button_Cancel, "Snooze", 0, false},
          Button{page->Button_CopyError, "Copy error", 2, false},
          Button{page->Button_Close, "Close", 3, true}}) {
        SCOPED_TRACE(b.Caption);
        EXPECT_EQ(b.Control->Text(), b.Caption);
        EXPECT_EQ(b.Control->Tag(), b.Tag);
        EXPECT_EQ(b.Control->ButtonKind() == FXButtonKind::Accent, b.Accent);
        EXPECT_EQ(b.Control->Width(), 200);
    }
    // Download stands at the right edge, Snooze to its left.
    page->Show();
    App->ProcessMessages();
    EXPECT_LT(page->Button_Cancel->Left(), page->Button_Download->Left());

    page->SetAllowSnooze(false);
    EXPECT_FALSE(page->Button_Cancel->Enabled());
    // Snooze has to be enabled again before the click, as a disabled button does not react to one.
    page->SetAllowSnooze(true);
    Press(page->Button_Cancel);
    EXPECT_FALSE(page->Visible()); // snoozed: hidden, still owned by its form
    EXPECT_EQ(Find<FXFormUpdateTemplate>(*main), page);
}

TEST_F(UpdatePagesTest, DownloadStartsTheInstallerAndClosesTheProgram) {
    TTrustedServer server([](const TLoopbackServer::TRequest&) { return Body(Installer); });
    auto* main = ShowMain();
    auto* page = OfferUpdate(main, server->URL("/setup.exe"));
    ASSERT_NE(page, nullptr);
    Press(page->Button_Download);
    EXPECT_FALSE(page->Button_Contain->Visible());
    EXPECT_TRUE(page->Download_Progress->Visible());
    // Installing() is false after a failure too; only the hidden main form shows that the sequence
    // reached its successful end.
    ASSERT_TRUE(RunUntil([&] { return !page->Installing() && !main->Visible(); }));

    std::vector<std::string> argv;
    std::string folder;
    {
        // The values are copied under the lock so that the checks below can work on them without
        // holding it.
        std::lock_guard guard(SpawnLock);
        argv = Spawned;
        folder = SpawnFolder;
    }
    // Stops the test on a different count, because the lines below index the four entries: the
    // file and the three install parameters, split at their spaces.
    ASSERT_EQ(argv.size(), 4u);
    EXPECT_EQ(argv[1], "-auto-delete");
    EXPECT_EQ(argv[2], "-start");
    EXPECT_EQ(argv[3], "-auto-execute");
    const std::string file = argv[0];
    EXPECT_EQ(ReadFile(file), Installer);
    const std::string name = file.substr(file.rfind('/') + 1);
    EXPECT_EQ(name.size(), std::string("updateinstall_12345678.exe").size());
    EXPECT_EQ(name.rfind("updateinstall_", 0), 0u);
    // The prefix "updateinstall_" is 14 characters long, so the 8 random ones start at index 14;
    // with ".exe" the name has 26. Only lower case letters and digits are accepted.
    for (char ch : name.substr(14, 8))
        EXPECT_TRUE((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) << name;
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // DownloadToFile leaves its file with mode 0600, so the page has to add the right to execute
    // before it starts the installer.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The installer is started in the folder that holds it. Adding the slash keeps a folder whose
    // name merely begins the same way from matching.
    EXPECT_EQ(file.substr(0, folder.size() + 1), folder + "/");
    // Compares paths element by element, so TMPDIR must be written without a slash at its end:
    // "/tmp/" and "/tmp" are different paths.
    EXPECT_EQ(std::filesystem::path(folder).parent_path(), std::filesystem::path(std::getenv("TMPDIR")));

    EXPECT_EQ(page->Animated_Box->AdderText(), "Closing");
    EXPECT_FALSE(page->Error_Contain->Visible());
    EXPECT_GE(Clock.Slept.load(), 7000); // 1 s before the download, 1 s before the start, 5 s to close
    EXPECT_FALSE(main->Visible());
}

TEST_F(UpdatePagesTest, FailuresShowTheErrorPanelAndKeepTheProgramOpen) {
    struct Case {
        const char* Name;
        std::string Reply;
        int SpawnResult;
        const char* Title;
        const char* Text;
        const char* Detail;
    };
    // The first two cases fail during the download. The third downloads the whole file and fails
    // only when the spawner returns an error code, which leads to other texts and means that a
    // complete file has to be removed.
    const Case cases[] = {
        {"404", TLoopbackServer::Reply(404, "Not Found", "", ""), winapi::ShellExecuteSucceeded,
         "Download error",
         "Unfortunately a download error occured and the install cannot continue. Try again at a later time.",
         "The file could not be downloaded."},
        {"truncated", Truncated(Installer), winapi::ShellExecuteSucceeded, "Download error",
         "Unfortunately a download error occured and the install cannot continue. Try again at a later time.",
         "The file could not be downloaded."},
        {"the installer does not start", Body(Installer), winapi::SE_ERR_FNF, "Install error",
         "Unfortunately the installer could not be started and the install cannot continue. Try again at a "
         "later time.",
         "The installer could not be started."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTrustedServer server([&](const TLoopbackServer::TRequest&) { return c.Reply; });
        SpawnResult = c.SpawnResult;
        // Taken before the download creates its folder, so that the same count afterwards proves
        // the cleanup.
        const int folders = InstallFolders();
        auto* main = ShowMain();
        auto* page = OfferUpdate(main, server->URL("/setup.exe"));
        ASSERT_NE(page, nullptr);
        Press(page->Button_Download);
        // The main form stays visible after a failure, so the end of the installation is the only
        // thing to wait for.
        ASSERT_TRUE(RunUntil([&] { return !page->Installing(); }));
        EXPECT_TRUE(page->Error_Contain->Visible());
        EXPECT_TRUE(page->Error_Buttons->Visible());
        EXPECT_FALSE(page->Download_Progress->Visible());
        EXPECT_FALSE(page->Button_Contain->Visible());
        EXPECT_EQ(page->Error_Title->Text(), c.Title);
        EXPECT_EQ(page->Error_Text->Text(), c.Text);
        EXPECT_EQ(page->LastErrorText(), c.Detail);
        // No installer file nor its folder stays behind.
        EXPECT_EQ(InstallFolders(), folders);

        // Copies the short detail from LastErrorText, not the longer text shown on the panel.
        Press(page->Button_CopyError);
        EXPECT_EQ(vcl::Clipboard().AsText(), c.Detail);
        EXPECT_EQ(page->Button_CopyError->StateText(), "Copied!");
        // The page is read again after this click, so the button has to hide it and not free it.
        // The page goes with its form at the end of the round.
        Press(page->Button_Close);
        EXPECT_FALSE(page->Visible());
        EXPECT_TRUE(main->Visible());
        EXPECT_FALSE(App->Terminated());
        vcl::Free(main);
    }
}

TEST_F(UpdatePagesTest, AFormFreedDuringTheDownloadStopsTheSequence) {
    // The request is never answered, which keeps the transfer waiting while the form is freed.
    TTrustedServer server([](const TLoopbackServer::TRequest&) { return std::nullopt; });
    net::TTimeouts patient;
    patient.ReadTimeout = 0;
    patient.Timeout = 60000; // only the cancellation ends the transfer in time
    net::SetDefaultTimeouts(patient);
    const int folders = InstallFolders();
    auto* main = ShowMain();
    auto* page = OfferUpdate(main, server->URL("/setup.exe"));
    ASSERT_NE(page, nullptr);
    Press(page->Button_Download);
    // Waits for the request to arrive, so that the form is freed in the middle of a transfer and
    // not before it began.
    ASSERT_TRUE(RunUntil([&] { return !server->Requests().empty(); }));
    const auto start = std::chrono::steady_clock::now();
    vcl::Free(main); // the page goes with its form and waits for its thread
    // The timeout is 60 s, so finishing within 20 s shows that freeing the form cancelled the
    // transfer and did not wait it out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // The page has waited for its thread by now, so the folder must already be gone and no further
    // messages are needed.
    EXPECT_EQ(InstallFolders(), folders);
    std::lock_guard guard(SpawnLock);
    EXPECT_TRUE(Spawned.empty());
}

} // namespace
