// VarnelSetup's wizard window on the offscreen backend: the first page, every page reached by
// clicks, the questions and refusals of the settings page, the install tick, the language of the
// texts and the package-information dialog.

#include "design/controls/Lumo.Edit.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.Progress.h"
#include "design/controls/Lumo.RadioButton.h"
#include "design/controls/Lumo.TextBox.h"
#include "installer/Package_u.h"
#include "installer/shared/Lumo.Checkbox.h"
#include "installer/shared/Lumo.Lists.Strings.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/RichEdit.h"
#include "tests/installer/setup/WizardFixture.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>

extern char** environ;

using namespace VarnelSetup;
namespace fs = std::filesystem;

namespace {

// Drives the real window through clicks and ticks. A test that opens it several times frees it,
// clears the pointer and calls FinalizeMainUnit before the next Open.
class WizardTest : public WizardFixture {
protected:
    std::string UserFolder() const { return DataHome() + "/Brightvane/Quellora"; }
    void SetPath(const std::string& path) { Window->Option_SetPath->SetText(path); }
    // Opens for the current user on the settings page.
    void OpenOnSettings() {
        // The switch settles the scope, so the install path is filled in before the jump to page
        // 5. The ASSERT below leaves only this helper, not the calling test.
        Open({"-user"});
        Window->GoToPage(5);
        Settle();
        ASSERT_EQ(Window->CurrentPage(), 5);
    }
};

} // namespace

// Without a scope the wizard starts on page 1, with one on page 2, and "-start" goes straight to
// the installation on page 7, where there is no Next button to press.
TEST_F(WizardTest, TheFirstPageFollowsTheScopeAndTheStartSwitch) {
    struct Case {
        std::vector<std::string> Args;
        bool Admin;
        int Page;
    } cases[] = {
        {{}, false, 1},
        {{"-user"}, false, 2},
        {{"-alluser"}, true, 2},
        {{"-start", "-user"}, false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.empty() ? "no switch" : c.Args.front());
        Admin = c.Admin;
        Open(c.Args);
        EXPECT_EQ(Window->CurrentPage(), c.Page);
        EXPECT_TRUE(Window->Page_InstallPick->Visible() == (c.Page == 1));
        EXPECT_EQ(Window->FXButton2->Visible(), c.Page <= 2) << "the language button";
        EXPECT_EQ(Window->Navigation_Next->Visible(), c.Page != 7);
        EXPECT_EQ(Window->Text(), "Quellora Installer");
        // The unit's state is finalized after the window is gone, so that the next Open starts
        // afresh; the null keeps the freed window from being used again.
        vcl::Free(Window);
        Window = nullptr;
        FinalizeMainUnit();
    }
}

// Next without a choice shows one box and stays. The second radio button has to release the first,
// and the scope and its default path are in InstallOptions once Next has been accepted.
TEST_F(WizardTest, NextWithoutAScopeAsksAndStaysThenAScopeLeadsOn) {
    Open();
    Next();
    EXPECT_EQ(Boxes, std::vector<std::string>{"Ok"});
    EXPECT_EQ(Window->CurrentPage(), 1);
    Click(Window->InstallType_AllUser);
    Click(Window->InstallType_ThisUser);
    EXPECT_FALSE(Window->InstallType_AllUser->Checked());
    EXPECT_TRUE(Window->InstallType_ThisUser->Checked());
    Next();
    EXPECT_EQ(Window->CurrentPage(), 2);
    EXPECT_EQ(InstallOptions.InstallPick, TInstallPick::User);
    EXPECT_EQ(InstallOptions.InstallPath, UserFolder());
    EXPECT_EQ(Window->Program_Title->Text(), "Welcome to the Quellora installer");
}

// The whole way by clicks: scope, welcome, the running program and its end, the licence, the
// settings, ready, the installation and success; then Close ends the run with 0.
TEST_F(WizardTest, EveryPageIsReachedByClicksAndTheInstallationSucceeds) {
    // The package's program running from the install folder, and one of the same name elsewhere.
    const pid_t running = StartProgramIn(UserFolder());
    const pid_t elsewhere = StartProgramIn(Dir / "elsewhere");
    ASSERT_GT(running, 0);
    ASSERT_GT(elsewhere, 0);

    Open();
    // Records the page after the steps below and compares the whole way at once: 1, 2, 3, then 3
    // again as the program still runs, 4 once it has ended, back to 2, 4 after two Nexts, the
    // second of which is refused, then 5 to 8.
    std::vector<int> pages{Window->CurrentPage()};
    Click(Window->InstallType_ThisUser);
    Next();
    pages.push_back(Window->CurrentPage());
    Next();
    pages.push_back(Window->CurrentPage());
    EXPECT_EQ(Window->Process_Names->Items()->Text(), "Quellora.exe\r\n");
    Next(); // still running: stays
    pages.push_back(Window->CurrentPage());
    Click(Window->Navigation_Terminate);
    int status = 0;
    // Waits until the program has really ended, so that the next click no longer finds it running.
    // As it is a child of the test, this also collects it, and the status shows that a signal
    // ended it.
    waitpid(running, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    // Two programs share a name here; only the one in the install folder may be ended, so the name
    // alone must not decide.
    EXPECT_TRUE(StillRunning(elsewhere)) << "another folder's program was ended";
    EndProgram(elsewhere);
    fs::remove_all(UserFolder()); // the folder is installed into empty
    Next();
    pages.push_back(Window->CurrentPage());
    Previous(); // the processes page is skipped backwards
    pages.push_back(Window->CurrentPage());
    Next();
    Next(); // "Disagree" is chosen: the licence box, and no further
    pages.push_back(Window->CurrentPage());
    // A single box up to here also shows that neither Next on the processes page nor the ending of
    // the program asked anything.
    EXPECT_EQ(Boxes, std::vector<std::string>{"Ok"});
    Click(Window->License_Agree);
    Next();
    pages.push_back(Window->CurrentPage());
    EXPECT_EQ(Window->Option_SetPath->Text(), UserFolder());
    EXPECT_TRUE(Window->Create_Desktop->Checked());
    EXPECT_TRUE(Window->Create_StartMenu->Checked());
    // Clears one of the two boxes, so the desktop link must be missing later while the start menu
    // link exists.
    Click(Window->Create_Desktop); // no desktop link
    Next();
    pages.push_back(Window->CurrentPage());
    EXPECT_EQ(Window->Navigation_Next->Text(), "Install");
    EXPECT_FALSE(InstallOptions.CreateDesktop);
    Next();
    pages.push_back(Window->CurrentPage());
    // Five steps need six ticks, as the first one still shows 0 percent and the sixth shows 100
    // and moves to page 8.
    for (int tick = 0; tick < 6; ++tick)
        Tick();
    pages.push_back(Window->CurrentPage());
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 3, 4, 2, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(InstallSuccess);
    EXPECT_TRUE(fs::exists(UserFolder() + "/Quellora.exe"));
    EXPECT_TRUE(fs::exists(UserPrograms() + "/Quellora.desktop"));
    EXPECT_FALSE(fs::exists(Home + "/Desktop/Quellora.desktop"));
    EXPECT_EQ(Window->Navigation_Next->Text(), "Close");
    // The button now reads "Close": the same click hides the window and asks the application to
    // quit instead of turning a page.
    Next();
    EXPECT_FALSE(Window->Visible());
    EXPECT_TRUE(Quitting);
    EXPECT_EQ(InstallExitCode(), 0);
}

// "Yes" puts a folder of the program's name below the chosen one and stays on the page, "Cancel"
// changes nothing, and "No" keeps the folder as it is and goes on. With a file inside, "No" leads
// to a second box and a refusal.
TEST_F(WizardTest, AnExistingFolderIsQuestionedOnTheSettingsPage) {
    struct Case {
        const char* Press;
        bool WithAFile;
        std::vector<std::string> Boxes;
        int Page;
        const char* PathAfter; // relative to the folder
    } cases[] = {
        {"Yes", false, {"Yes|No|Cancel"}, 5, "/Quellora"},
        {"Cancel", false, {"Yes|No|Cancel"}, 5, ""},
        {"No", false, {"Yes|No|Cancel"}, 6, ""},
        // The installation would have to delete what is there: refused.
        {"No", true, {"Yes|No|Cancel", "Ok"}, 5, ""},
    };
    OpenOnSettings();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Press) + (c.WithAFile ? " with a file" : ""));
        // A new folder for each case, so that the file or the answer of one cannot affect the
        // next.
        const std::string folder = Dir / ("target" + std::to_string(n++));
        fs::create_directories(folder);
        if (c.WithAFile)
            std::ofstream(folder + "/notes.txt") << "mine";
        // The accepted case has left the wizard on page 6, so the next one has to be taken back to
        // the settings first.
        if (Window->CurrentPage() != 5) {
            Window->GoToPage(5);
            Settle();
        }
        SetPath(folder);
        Boxes.clear();
        Press = c.Press;
        Next();
        EXPECT_EQ(Boxes, c.Boxes);
        EXPECT_EQ(Window->CurrentPage(), c.Page);
        EXPECT_EQ(Window->Option_SetPath->Text(), folder + c.PathAfter);
        // Whatever was answered, the folder and its file must still be there; without a file the
        // empty suffix checks the folder itself.
        EXPECT_TRUE(fs::exists(folder + (c.WithAFile ? "/notes.txt" : "")));
    }
}

// The programs folder is open to an administrator only, the system folder not even to one. The new
// folder in the user's data shows that an ordinary path needs no rights.
TEST_F(WizardTest, PathsUnderTheSystemFoldersAreRefused) {
    struct Case {
        const char* Name;
        std::string Path;
        bool Admin;
        bool Refused;
    } cases[] = {
        {"under the system folder, as administrator", System + "/usr/Quellora", true, true},
        {"under the programs folder, without rights", System + "/opt/Quellora", false, true},
        {"under the programs folder, as administrator", System + "/opt/Quellora", true, false},
        {"relative", "Quellora", false, true},
        {"below a file", Dir / "file/Quellora", false, true},
        {"the home folder", Home, false, true},
        {"a new folder in the user's data", UserFolder(), false, false},
    };
    // A plain file in the place of a folder, so that "file/Quellora" has a parent that exists but
    // cannot hold it.
    std::ofstream(Dir / "file") << "x";
    OpenOnSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // One window serves all cases, so the rights are changed in place rather than by opening
        // it again.
        IsAdmin = c.Admin;
        if (Window->CurrentPage() != 5) {
            Window->GoToPage(5);
            Settle();
        }
        SetPath(c.Path);
        Boxes.clear();
        Press = "No";
        Next();
        EXPECT_EQ(Window->CurrentPage(), c.Refused ? 5 : 6);
        // Only the last box is compared, because a folder that exists, like the home folder, can
        // be questioned before it is refused. Pressing "No" keeps its path unchanged.
        if (c.Refused)
            EXPECT_EQ(Boxes.back(), "Ok");
        else
            EXPECT_EQ(InstallOptions.InstallPath, c.Path);
    }
}

// Going back passes over page 3, the running programs, from any later page, and over page 4 when
// the package has no licence: from 5 that leads to 4 with one and to 2 without.
TEST_F(WizardTest, PreviousSkipsThePagesThatAreNotShown) {
    struct Case {
        const char* Name;
        bool HasEULA;
        int From;
        int To;
    } cases[] = {
        {"from the licence", true, 4, 2},
        {"from the settings with a licence", true, 5, 4},
        {"from the settings without a licence", false, 5, 2},
        {"from ready", true, 6, 5},
        {"from the processes page", true, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Open({"-user"}, [&] { InstallOptions.HasEULA = c.HasEULA; });
        Window->GoToPage(c.From);
        Settle();
        Previous();
        EXPECT_EQ(Window->CurrentPage(), c.To);
        vcl::Free(Window);
        Window = nullptr;
        FinalizeMainUnit();
    }
}

// The progress goes up by 20 for each of the five steps. A successful run shows 0 on its first
// tick and 100 on its sixth, which also changes the page; the refused one changes it on its second
// tick, at 20.
TEST_F(WizardTest, TheInstallTickShowsProgressAndEndsOnTheSuccessOrErrorPage) {
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        std::vector<int> Progress; // after each tick
        int LastPage;
        int ExitCode;
    } cases[] = {
        // The home folder is refused by step 1: the next tick shows the error page.
        {"failure", {"-start", "-user", "-installpath", Home}, {0, 20}, 9, 2},
        {"success", {"-start", "-user"}, {0, 20, 40, 60, 80, 100}, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The failing case comes first and leaves InstallFailed set, which would otherwise carry
        // over into the successful one.
        InstallFailed = InstallSuccess = false;
        Open(c.Args);
        ASSERT_EQ(Window->CurrentPage(), 7);
        std::vector<int> progress;
        for (size_t tick = 0; tick < c.Progress.size(); ++tick) {
            // Checked before each tick, so the page may change on the last tick of the list and
            // not earlier.
            EXPECT_EQ(Window->CurrentPage(), 7) << "tick " << tick;
            Tick();
            progress.push_back(int(Window->Install_Progress->Value()));
        }
        EXPECT_EQ(progress, c.Progress);
        EXPECT_EQ(Window->CurrentPage(), c.LastPage);
        // The timer must be off after either ending, or it would go on ticking on the last page.
        EXPECT_FALSE(Window->InstallTick->Enabled());
        EXPECT_EQ(InstallExitCode(), c.ExitCode);
        vcl::Free(Window);
        Window = nullptr;
        FinalizeMainUnit();
    }
}

// The button asks each time: "No" leaves the file and "Yes" deletes it. The refused install path
// is the home folder, so the last check makes sure that the deletion keeps to the temporary files.
TEST_F(WizardTest, TheErrorPageDeletesTheTemporaryFilesWhenConfirmed) {
    Open({"-start", "-user", "-installpath", Home});
    Tick();
    Tick();
    ASSERT_EQ(Window->CurrentPage(), 9);
    // The name is appended to TempDir as it stands, so TempDir has to end with a separator for the
    // file to lie inside it.
    std::ofstream(TempDir + "program.zip") << "left over";
    Press = "No";
    Click(Window->FXButton1);
    EXPECT_TRUE(fs::exists(TempDir + "program.zip"));
    Press = "Yes";
    Click(Window->FXButton1);
    EXPECT_FALSE(fs::exists(TempDir + "program.zip"));
    EXPECT_EQ(Boxes, (std::vector<std::string>{"Yes|No", "Yes|No"}));
    EXPECT_TRUE(fs::exists(Home + "/Desktop")) << "the home stays";
}

TEST_F(WizardTest, LanguageJapaneseShowsJapaneseTextsOnTheFirstPage) {
    Open({"-language", "ja"});
    ASSERT_EQ(Window->CurrentPage(), 1);
    EXPECT_EQ(Window->InstallType_Title->Text(), "インストールの種類を選択してください");
    EXPECT_EQ(Window->InstallType_AllUser->Text(), "すべてのユーザーにインストール");
    EXPECT_EQ(Window->Navigation_Next->Text(), "次へ");
    EXPECT_EQ(Window->Text(), "Quellora インストーラー");
}

// The case without a record comes first, because the record written for the second stays in the
// registry. It adds one section: 7 become 8.
TEST_F(WizardTest, ThePackageInformationListsItsSectionsAndCopiesThem) {
    struct Case {
        const char* Name;
        bool Earlier;
        int Sections;
    } cases[] = {
        {"without an earlier installation", false, 7},
        {"with one", true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Written before the window opens, so that the start-up already finds the earlier
        // installation.
        if (c.Earlier) {
            winapi::TRegistry registry(winapi::KEY_ALL_ACCESS);
            registry.SetRootKey(winapi::HKEY_CURRENT_USER);
            ASSERT_TRUE(registry.OpenKey(RecordKey(), true));
            registry.WriteString("InstallLocation", UserFolder());
            registry.WriteString("DisplayVersion", "0.0.16.0");
        }
        Open({"-user"});
        const int page = Window->CurrentPage();
        std::string sheet, copied, stateText;
        TPackageInfo* shown = nullptr;
        // Runs while the dialog is shown and has to close it at its end, otherwise the click that
        // opened the dialog would not return. Messages are processed after the copy click, so that
        // the button's new text and the clipboard are ready to be read.
        Backend->ModalScript = [&](vcl::TCustomForm& form) {
            auto* info = dynamic_cast<TPackageInfo*>(&form);
            ASSERT_NE(info, nullptr);
            shown = info;
            sheet = info->DataSheet->Lines().Text();
            Backend->Click(info->FXButton1->ClientToScreen({10, 10}));
            App->ProcessMessages();
            stateText = info->FXButton1->DisplayedText();
            copied = vcl::Clipboard().AsText();
            Backend->Click(info->Navigation_Close->ClientToScreen({10, 10}));
        };
        Click(Window->Navigation_Info);
        // The arrow U+1F882 is F0 9F A2 82 in UTF-8, so its first byte is counted once for each
        // title. This holds while no other four-byte character stands in the sheet.
        const int sections =
            int(std::count(sheet.begin(), sheet.end(), '\xF0')); // each title starts with the arrow
        EXPECT_EQ(sections, c.Sections);
        EXPECT_NE(sheet.find("Program name: Quellora\r\n"), std::string::npos);
        EXPECT_NE(sheet.find("Installer: VarnelSetup\r\nVersion: 1.12.0.0\r\nPublisher: Varnel Software\r\n"),
                  std::string::npos);
        EXPECT_EQ(sheet.find("Previous installation") != std::string::npos, c.Earlier);
        EXPECT_EQ(copied, sheet);
        EXPECT_EQ(stateText, "Copied!");
        // A failed ASSERT inside the script leaves only the script, so the test checks here that
        // the dialog was really seen.
        EXPECT_NE(shown, nullptr);
        // The dialog is gone; the window stays on its page.
        for (vcl::TComponent* component : Window->ComponentList())
            EXPECT_EQ(dynamic_cast<TPackageInfo*>(component), nullptr);
        EXPECT_EQ(Window->CurrentPage(), page);
        // The script above refers to this round's local variables, so it is replaced before they
        // go out of scope.
        Backend->ModalScript = [this](vcl::TCustomForm& form) { AnswerBox(form); };
        vcl::Free(Window);
        Window = nullptr;
        FinalizeMainUnit();
    }
}

// Splits the sheet into paragraphs and requires each character of a title to be bold and no
// character of any other paragraph.
TEST_F(WizardTest, OnlyTheSectionTitlesOfThePackageInformationAreBold) {
    Open({"-user"});
    TPackageInfo* info = vcl::Create<TPackageInfo>(Window);
    FillPackageInfo(*info, vcl::clBlack);
    const vcl::TRichText& text = info->DataSheet->Content();
    int titles = 0, values = 0;
    size_t start = 0;
    // Goes one past the last character, so that a final paragraph without a line end is closed
    // too. With "A\r\rB" the ends are found at 1, 2 and 4; the one at 2 closes an empty paragraph
    // and is passed over.
    for (size_t i = 0; i <= text.Length(); ++i) {
        if (i < text.Length() && text.Text()[i] != u'\r')
            continue;
        if (i > start) {
            // The text is UTF-16, in which U+1F882 takes two units: 0x1F882 - 0x10000 = 0xF882,
            // whose upper bits 0x3E give the first unit, 0xD83E.
            const bool title = text.Text()[start] == 0xD83E; // the arrow U+1F882 begins a title
            (title ? titles : values) += 1;
            for (size_t at = start; at < i; ++at)
                ASSERT_EQ((text.FormatAt(at).Style & vcl::fsBold) != 0, title) << "paragraph at " << start;
        }
        start = i + 1;
    }
    EXPECT_EQ(titles, 7);
    EXPECT_GT(values, 20);
    // Filling must leave the cursor at the start with nothing selected.
    EXPECT_EQ(info->DataSheet->SelStart(), 0);
    EXPECT_EQ(info->DataSheet->SelLength(), 0);
    vcl::Free(info);
}
