// Every text of VarnelSetup's wizard fits where it is drawn, in each of its eight languages: the nine
// pages (the error page with a refusal that names a folder), the message boxes its pages ask and
// the package-information sheet. Each look is saved as a PNG in "screenshots/installer-textfits"
// of the build folder, to be looked at.

#include "tests/support/TextFits.h"
#include "design/controls/Lumo.Edit.h"
#include "installer/shared/Lumo.Lists.Strings.h"
#include "tests/installer/setup/WizardFixture.h"

#include <fstream>

using namespace VarnelSetup;
using testing_support::LookAt;

namespace {

const char* const Languages[] = {"en", "de", "es", "fr", "ja", "pt", "ro", "zh"};

class TextFitsTest : public WizardFixture {
protected:
    void Look(vcl::TCustomForm& form, const std::string& name, bool countEllipsis = false) {
        EXPECT_EQ(
            LookAt(form, std::string(SCREENSHOT_DIR) + "/installer-textfits/" + name + ".png", countEllipsis),
            "")
            << name;
    }
    // Each box is looked at while it is shown ("box<n>-<language>"), then answered.
    void LookAtBoxes(const std::string& language) {
        Backend->ModalScript = [this, language](vcl::TCustomForm& form) {
            App->ProcessMessages();
            Look(form, "box" + std::to_string(Boxes.size() + 1) + "-" + language);
            AnswerBox(form);
        };
    }
    void CloseWindow() {
        vcl::Free(Window);
        Window = nullptr;
        FinalizeMainUnit();
    }
};

} // namespace

TEST_F(TextFitsTest, EveryPageBoxAndSheetInEveryLanguage) {
    for (const char* language : Languages) {
        SCOPED_TRACE(language);
        Open({"-language", language});
        LookAtBoxes(language);
        Look(*Window, std::string("page1-") + language);
        Next(); // no scope chosen yet: a box
        Click(Window->Navigation_Info);
        Click(Window->InstallType_ThisUser);
        Next();
        ASSERT_EQ(Window->CurrentPage(), 2);
        for (int page = 2; page <= 8; ++page) {
            Window->GoToPage(page);
            Settle();
            ASSERT_EQ(Window->CurrentPage(), page);
            Look(*Window, "page" + std::to_string(page) + "-" + language);
            if (page == 4) {
                Next(); // "Disagree" is chosen: a box
            } else if (page == 5) {
                // A folder that exists is questioned, then refused for the file it holds.
                std::filesystem::create_directories(Home + "/Games");
                std::ofstream(Home + "/Games/notes.txt") << "mine";
                const std::string path = Window->Option_SetPath->Text();
                Window->Option_SetPath->SetText(Home + "/Games");
                Press = "No";
                Next();
                Press = "Ok";
                ASSERT_EQ(Window->CurrentPage(), 5);
                Window->Option_SetPath->SetText(path);
            }
        }
        // The names of the running programs, shortened with an ellipsis when they are long.
        Window->GoToPage(3);
        Settle();
        Window->Process_Names->Items()->SetText("Quellora.exe\nQuellora with a very long name indeed.exe");
        App->ProcessMessages();
        const auto ellipsis = testing_support::FindCutTexts(*Window, true);
        ASSERT_EQ(ellipsis.size(), 1u) << testing_support::Describe(ellipsis);
        EXPECT_TRUE(ellipsis[0].Ellipsis);
        Look(*Window, std::string("page3-long-") + language);
        CloseWindow();

        // The error page with a refusal that names the folder, and its question.
        Open({"-language", language, "-start", "-user", "-installpath", Home});
        LookAtBoxes(language);
        Tick();
        Tick();
        ASSERT_EQ(Window->CurrentPage(), 9);
        Look(*Window, std::string("page9-") + language);
        Press = "No";
        Click(Window->FXButton1);
        Press = "Ok";
        Backend->ModalScript = [this](vcl::TCustomForm& form) { AnswerBox(form); };
        CloseWindow();
    }
}
