/*
 * Runs modal dialogs on an offscreen window backend and checks how they are laid out, what they
 * answer and what they paint. Execute does not return while the dialog is open, so a test first
 * puts a callback into Backend->ModalScript; it receives the shown form during the run and there
 * takes readings, then clicks, presses a key or does nothing. The readings go into a TSeen on the
 * test's stack and are compared after Execute has returned, when the form may already be freed.
 * The script must therefore be set before Execute, and a script that gives no answer leads to
 * mrNone or -1.
 */
#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.StandardIcons.h"
#include "design/controls/Lumo.TextBox.h"
#include "design/core/Lumo.Dialogs.h"
#include "design/core/Lumo.QuickDialogs.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/Messages.h"
#include "tests/design/forms/ThemedFormsFixture.h"

#include <cairo.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace Lumo;
using vcl::TPoint;
using vcl::TRect;

namespace {

// What a script saw of a shown dialog form.
struct TSeen {
    // Stays false when the script never ran, so checking it also proves that the modal run took
    // place.
    bool Shown = false;
    TRect Bounds;
    int ClientWidth = 0, ClientHeight = 0;
    std::vector<std::string> Captions; // buttons from left to right
    std::vector<bool> Accent;          // the same order
    bool Icon = false;
    // Keeps its default value when the form has no FXTextBox named TextBox.
    TRect TextBox;
    // Filled only when Script is given a parent; without one, false says nothing about dimming.
    bool ParentSmoke = false;
};

// Swaps in a timer service and keeps a copy of the global button labels around each test, so a
// test may overwrite labels without changing the captions that later tests click by.
class DialogsTest : public ThemedFormsFixture {
protected:
    void SetUp() override {
        // Set before the base set-up and cleared after the base tear-down, so that whatever the
        // base creates or destroys meets the same timer service.
        rtl::SetCurrentTimerService(&Timers);
        ThemedFormsFixture::SetUp();
        Saved = DialogButtonLabels;
    }
    void TearDown() override {
        DialogButtonLabels = Saved;
        ThemedFormsFixture::TearDown();
        // Timers is a member passed by address, so the global pointer has to be dropped before the
        // fixture object goes away.
        rtl::SetCurrentTimerService(nullptr);
    }

    // A shown main form at (300, 200), 800 x 600, the active form.
    TMainForm* ShowMain() {
        // App owns the form, so callers need not free it unless they want it gone before the test
        // ends.
        auto* form = vcl::Create<TMainForm>(App.get(), [](TMainForm& f) {
            f.SetPosition(vcl::poDesigned);
            f.SetBounds(300, 200, 800, 600);
        });
        form->Show();
        App->ProcessMessages();
        return form;
    }

    // The dialog's buttons from left to right.
    static std::vector<FXButton*> Buttons(vcl::TCustomForm& form) {
        std::vector<FXButton*> buttons;
        for (vcl::TComponent* c : form.ComponentList())
            if (auto* b = dynamic_cast<FXButton*>(c))
                buttons.push_back(b);
        // Screen coordinates keep positions comparable whatever parent a button has. Callers index
        // the result by place in the row, which the order of the component list need not match.
        std::sort(buttons.begin(), buttons.end(), [](FXButton* a, FXButton* b) {
            return a->ClientToScreen({0, 0}).X < b->ClientToScreen({0, 0}).X;
        });
        return buttons;
    }

    // Records the shown dialog into seen, then runs answer (nothing: the loop ends unanswered).
    void Script(TSeen& seen, std::function<void(vcl::TCustomForm&)> answer, vcl::TForm* parent = nullptr) {
        // seen is held by reference and must outlive Execute; answer and parent are copied,
        // because Script returns before the callback runs.
        Backend->ModalScript = [this, &seen, answer, parent](vcl::TCustomForm& form) {
            // Pending messages are handled first, so that sizes and positions are read from a form
            // that has processed them.
            App->ProcessMessages();
            seen.Shown = form.Visible();
            seen.Bounds = form.BoundsRect();
            seen.ClientWidth = form.ClientWidth();
            seen.ClientHeight = form.ClientHeight();
            for (FXButton* b : Buttons(form)) {
                seen.Captions.push_back(b->Text());
                seen.Accent.push_back(b->ButtonKind() == FXButtonKind::Accent);
            }
            seen.Icon = form.FindComponent("StatusIcon") != nullptr;
            if (auto* text = dynamic_cast<FXTextBox*>(form.FindComponent("TextBox")))
                seen.TextBox = text->BoundsRect();
            if (auto* p = dynamic_cast<FXCustomForm*>(parent))
                seen.ParentSmoke = p->GetSmokeEffect();
            // The answer comes last because it may close the dialog, and the readings above need
            // it open.
            if (answer)
                answer(form);
        };
    }

    // Clicks the button with this caption.
    void ClickButton(vcl::TCustomForm& form, const std::string& caption) {
        // Captions must match exactly, case included: FXMessageBox shows "OK" while the standard
        // button shows "Ok". Without a match the failure is recorded and the script ends with no
        // answer.
        for (FXButton* b : Buttons(form))
            if (b->Text() == caption) {
                Backend->Click(b->ClientToScreen({b->Width() / 2, b->Height() / 2}));
                return;
            }
        ADD_FAILURE() << "no button " << caption;
    }

    TSampleClock Clock;
    rtl::ManualTimerService Timers;
    TButtonLabelsArray Saved;
};

// Used once for the pixel check, three times over to widen a dialog, and forty times over to reach
// the width limit.
const std::string LongText =
    "The version of this application you are installing is older than the present version on this "
    "computer. Continue anyways? Settings, sessions and every action you made stay as they are; only the "
    "program files are replaced, and you can install the newer version again at any time afterwards.";

} // namespace

TEST_F(DialogsTest, LayoutOfTheContent) {
    struct Case {
        const char* Name;
        std::function<void(FXMessageBox&)> Set;
        int ClientWidth; // 0: check only that it is wider than 440, a multiple of 50 plus 40
    };
    // The client width is the content width plus 20 on either side, so 400 gives 440. The seven
    // added buttons join the box's own OK to make eight: 8 * 120 + 10 + 40 = 1010.
    const Case cases[] = {
        {"short title and text: the base width 400 dominates one button",
         [](FXMessageBox& d) {
             d.Title = "Saved";
             d.Text = "Your timer was saved.";
         },
         440},
        {"no title nor text", [](FXMessageBox&) {}, 440},
        {"eight dynamic buttons widen the row",
         [](FXMessageBox& d) {
             for (int i = 0; i < 7; ++i)
                 d.AddButton("B" + std::to_string(i));
         },
         8 * 120 + 10 + 40},
        {"a long text widens in steps of 50",
         [](FXMessageBox& d) { d.Text = LongText + " " + LongText + " " + LongText; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FXMessageBox box;
        c.Set(box);
        TSeen seen;
        Script(seen, [this](vcl::TCustomForm& f) { ClickButton(f, "OK"); });
        EXPECT_EQ(box.Execute(), vcl::mrOk);
        EXPECT_TRUE(seen.Shown);
        if (c.ClientWidth) {
            EXPECT_EQ(seen.ClientWidth, c.ClientWidth);
        } else {
            EXPECT_GT(seen.ClientWidth, 440);
            // Without the margins the content width must be a multiple of 50: a client width of
            // 490 leaves 450 and passes, 470 leaves 430 and fails.
            EXPECT_EQ((seen.ClientWidth - 40) % 50, 0);
            // The wrapped block is at most a third as tall as it is wide.
            EXPECT_LE(seen.TextBox.Height(), seen.TextBox.Width() / 3);
            EXPECT_EQ(seen.TextBox.Width(), seen.ClientWidth - 40);
        }
        EXPECT_EQ(box.Form(), nullptr); // freed after the run
    }
}

TEST_F(DialogsTest, AVeryLongTextStopsAt1000) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += LongText + " ";
    FXMessageBox box;
    box.Text = text;
    TSeen seen;
    Script(seen, nullptr);
    // The script only records, so the run ends with mrNone. The content stops growing at 1000, and
    // the margins add 40.
    EXPECT_EQ(box.Execute(), vcl::mrNone);
    EXPECT_EQ(seen.ClientWidth, 1040);
}

TEST_F(DialogsTest, QuestionWithYesAndNo) {
    // Entries 0 and 1 are the captions of Yes and No. They are changed before the dialog is built,
    // and TearDown puts the old ones back.
    DialogButtonLabels[0] = "Ja";
    DialogButtonLabels[1] = "Nein";
    auto* main = ShowMain();
    TSeen seen;
    Script(
        seen, [this](vcl::TCustomForm& f) { ClickButton(f, "Nein"); }, main);
    // 7 is mrNo: the result belongs to the button and does not depend on its caption.
    EXPECT_EQ(ShowModalDialog("Are you sure?", "Switch anyways?", {mbYes, mbNo}), 7);
    ASSERT_EQ(seen.Captions, (std::vector<std::string>{"Nein", "Ja"}));
    EXPECT_EQ(seen.Accent, (std::vector<bool>{false, true}));
    // Centred over the dimmed main form.
    EXPECT_TRUE(seen.ParentSmoke);
    // A dialog 440 wide, for example, would start at 300 + (800 - 440) / 2 = 480.
    EXPECT_EQ(seen.Bounds.Left, 300 + (800 - seen.Bounds.Width()) / 2);
    EXPECT_EQ(seen.Bounds.Top, 200 + (600 - seen.Bounds.Height()) / 2);
    // Dimming lasts only for the modal run, so the main form must be clear again here.
    EXPECT_FALSE(main->GetSmokeEffect());
}

TEST_F(DialogsTest, StandardButtonsAnswerTheirModalResults) {
    struct Case {
        TMsgDlgButtons Buttons;
        const char* Press;
        vcl::TModalResult Result;
        std::vector<std::string> Captions; // left to right
        std::vector<bool> Accent;
    };
    // The order in Buttons does not settle the order on screen: {mbOK, mbCancel} puts Cancel left
    // of Ok, yet {mbRetry, mbCancel} puts Retry left of Cancel. A row has at most one accent
    // button, and No, Ignore, Help or Close alone get none. Yes to All is accented only when All
    // is absent.
    const Case cases[] = {
        {{mbYes, mbNo}, "Yes", vcl::mrYes, {"No", "Yes"}, {false, true}},
        {{mbOK}, "Ok", vcl::mrOk, {"Ok"}, {true}},
        {{mbOK, mbCancel}, "Cancel", vcl::mrCancel, {"Cancel", "Ok"}, {false, true}},
        {{mbNo, mbCancel}, "No", vcl::mrNo, {"Cancel", "No"}, {false, false}},
        {{mbAbort, mbRetry, mbIgnore},
         "Abort",
         vcl::mrAbort,
         {"Ignore", "Retry", "Abort"},
         {false, true, false}},
        {{mbRetry, mbCancel}, "Retry", vcl::mrRetry, {"Retry", "Cancel"}, {true, false}},
        {{mbIgnore}, "Ignore", vcl::mrIgnore, {"Ignore"}, {false}},
        {{mbAll, mbNoToAll, mbYesToAll},
         "All",
         vcl::mrAll,
         {"Yes to All", "No to All", "All"},
         {false, false, true}},
        {{mbNoToAll, mbYesToAll}, "No to All", vcl::mrNoToAll, {"Yes to All", "No to All"}, {true, false}},
        {{mbYesToAll}, "Yes to All", vcl::mrYesToAll, {"Yes to All"}, {true}},
        {{mbHelp}, "Help", vcl::mrHelp, {"Help"}, {false}},
        {{mbClose}, "Close", vcl::mrClose, {"Close"}, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Press);
        FXModalDialog dialog;
        dialog.Title = "Question";
        dialog.Buttons = c.Buttons;
        TSeen seen;
        // Capturing c by reference is fine because the script runs inside the Execute call of the
        // same pass.
        Script(seen, [&](vcl::TCustomForm& f) { ClickButton(f, c.Press); });
        EXPECT_EQ(dialog.Execute(), c.Result);
        EXPECT_EQ(seen.Captions, c.Captions);
        EXPECT_EQ(seen.Accent, c.Accent);
    }
}

TEST_F(DialogsTest, KeyboardAndClosingWithoutAButton) {
    enum Action { Enter, Escape, CloseButton, Nothing };
    struct Case {
        const char* Name;
        TMsgDlgButtons Buttons;
        Action Do;
        vcl::TModalResult Result;
    };
    // {mbNo, mbCancel} has no accent button, so Enter finds nothing to press and the loop ends
    // unanswered. Escape gives mrNone even where a No button exists; it does not stand for No.
    const Case cases[] = {
        {"Enter presses the default button", {mbYes, mbNo}, Enter, vcl::mrYes},
        {"Enter without a default button does nothing", {mbNo, mbCancel}, Enter, vcl::mrNone},
        {"Escape closes unanswered", {mbYes, mbNo}, Escape, vcl::mrNone},
        {"the window's close button closes unanswered", {mbOK}, CloseButton, vcl::mrNone},
        {"a loop ended without an answer", {mbOK}, Nothing, vcl::mrNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FXModalDialog dialog;
        dialog.Buttons = c.Buttons;
        TSeen seen;
        Script(seen, [&](vcl::TCustomForm& f) {
            switch (c.Do) {
            case Enter:
                Backend->PressKey(vcl::VK_RETURN);
                break;
            case Escape:
                Backend->PressKey(vcl::VK_ESCAPE);
                break;
            case CloseButton:
                // The cast is unchecked and relies on the fixture's backend creating offscreen
                // windows.
                Backend->RequestClose(static_cast<vcl::backend::TOffscreenWindow*>(f.NativeWindow()));
                break;
            case Nothing:
                break;
            }
        });
        EXPECT_EQ(dialog.Execute(), c.Result);
        EXPECT_TRUE(seen.Shown);
    }
}

TEST_F(DialogsTest, IconDialog) {
    struct Case {
        FXDialogKind Kind;
        bool Icon;
        int ClientWidth;
    };
    const Case cases[] = {
        {FXDialogKind::None, false, 440},
        // The content moves right by the icon and its gap; the right margin mirrors the left one.
        {FXDialogKind::Error, true, 400 + 2 * 80},
        {FXDialogKind::Success, true, 400 + 2 * 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Kind));
        FXIconDialog dialog;
        dialog.Kind = c.Kind;
        dialog.Title = "Application error";
        dialog.Text = "Something failed.";
        dialog.AddButton("Close", "", true);
        // Added second, so its index is 1, which Execute must return. Later buttons stand further
        // left, hence Copy before Close in the captions.
        dialog.AddButton("Copy", "\xEE\xA3\x88");
        TSeen seen;
        Script(seen, [this](vcl::TCustomForm& f) { ClickButton(f, "Copy"); });
        EXPECT_EQ(dialog.Execute(), 1);
        EXPECT_EQ(seen.Icon, c.Icon);
        EXPECT_EQ(seen.ClientWidth, c.ClientWidth);
        EXPECT_EQ(seen.TextBox.Left, c.Icon ? 80 : 20);
        EXPECT_EQ(seen.Captions, (std::vector<std::string>{"Copy", "Close"}));
    }
    // Closed without a button: -1.
    FXIconDialog dialog;
    dialog.AddButton("Close");
    TSeen seen;
    Script(seen, nullptr);
    EXPECT_EQ(dialog.Execute(), -1);
}

TEST_F(DialogsTest, WithoutParentCentredOnTheScreenAndNothingDimmed) {
    // This form is created but never shown, so it must be neither chosen as parent nor dimmed.
    auto* hidden = vcl::Create<TMainForm>(App.get(), [](TMainForm& f) { f.SetBounds(0, 0, 300, 200); });
    FXMessageBox box;
    box.Title = "Alone";
    TSeen seen;
    bool smoke = false;
    // Smoke is read during the run, since after Execute it would be off in either case.
    Script(seen, [&](vcl::TCustomForm&) { smoke = hidden->GetSmokeEffect(); });
    box.Execute();
    EXPECT_EQ(box.ActualParent(), nullptr);
    EXPECT_FALSE(smoke);
    const TRect screen = vcl::Screen->PrimaryMonitor()->BoundsRect();
    // The tolerance of 1 absorbs integer halving: a width of 441 gives 220, not 220.5.
    EXPECT_NEAR(seen.Bounds.Left + seen.Bounds.Width() / 2, screen.Left + screen.Width() / 2, 1);
    EXPECT_NEAR(seen.Bounds.Top + seen.Bounds.Height() / 2, screen.Top + screen.Height() / 2, 1);
}

TEST_F(DialogsTest, ButtonListEditing) {
    FXButtonedDialog dialog;
    dialog.AddButton("A", "", false, 5);
    dialog.AddButton("B");
    dialog.SetButton(1, {"C", "x", true, 7});
    EXPECT_EQ(dialog.GetButton(1), (FXDialogButtonInfo{"C", "x", true, 7}));
    // Removing entry 0 moves C down to index 0 and leaves one button, so 3 lies past the end and
    // -1 before the start; both must throw.
    dialog.RemoveButton(0);
    EXPECT_EQ(dialog.ButtonCount(), 1);
    EXPECT_THROW(dialog.RemoveButton(3), rtl::EArgumentOutOfRangeException);
    EXPECT_THROW(dialog.GetButton(-1), rtl::EArgumentOutOfRangeException);
    dialog.ClearButtons();
    EXPECT_EQ(dialog.ButtonCount(), 0);
}

TEST_F(DialogsTest, PixelsLightAndDark) {
    struct Case {
        FXDarkSetting Theme;
        bool DarkBackground;
    };
    for (const Case& c : {Case{FXDarkSetting::ForceLight, false}, Case{FXDarkSetting::ForceDark, true}}) {
        SCOPED_TRACE(c.DarkBackground ? "dark" : "light");
        // The theme is chosen before any form of this pass exists, so both forms are created under
        // it.
        GlobalThemeManager->SetDarkThemeMode(c.Theme);
        auto* main = ShowMain();
        FXModalDialog dialog;
        dialog.Title = "Installed version is newer";
        dialog.Text = LongText;
        dialog.Buttons = {mbYes, mbNo};
        // Set directly instead of through Script, because pixels can be read only while the form
        // is up. A failed ASSERT leaves just this lambda; the dialog then ends unanswered and the
        // mrYes check fails too.
        Backend->ModalScript = [&](vcl::TCustomForm& f) {
            App->ProcessMessages();
            // Averages the three colour bytes and ignores the top one: 0xFF202020 gives 32, which
            // counts as dark below the limit of 100.
            auto luma = [](uint32_t p) { return ((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) / 3; };
            // The content background near the top left, below the title bar.
            const uint32_t content = f.PresentedPixel(5, 40);
            EXPECT_EQ(luma(content) < 100, c.DarkBackground);
            // The text is drawn: some pixel of the text box differs from the background.
            auto* text = dynamic_cast<FXTextBox*>(f.FindComponent("TextBox"));
            ASSERT_NE(text, nullptr);
            bool drawn = false;
            // Searches a strip of 200 by 15 pixels and stops at the first one that differs in
            // colour; the mask leaves out the top byte.
            for (int x = text->Left(); x < text->Left() + 200 && !drawn; ++x)
                for (int y = text->Top(); y < text->Top() + 15 && !drawn; ++y)
                    drawn = (f.PresentedPixel(x, y) & 0xFFFFFF) != (content & 0xFFFFFF);
            EXPECT_TRUE(drawn);
            // The accent button's middle differs from the row's background.
            std::vector<FXButton*> buttons = Buttons(f);
            // Must be fatal, as buttons[1] is read next. Yes is the right one of the two.
            ASSERT_EQ(buttons.size(), 2u);
            FXButton* yes = buttons[1];
            // One point lies 6 pixels inside the button's left edge, the other 5 pixels outside it
            // at the same height. Going through screen coordinates gives form coordinates whatever
            // the button's parent is.
            const TPoint mid = f.ScreenToClient(yes->ClientToScreen({6, yes->Height() / 2}));
            const TPoint row = f.ScreenToClient(yes->ClientToScreen({-5, yes->Height() / 2}));
            EXPECT_NE(f.PresentedPixel(mid.X, mid.Y) & 0xFFFFFF, f.PresentedPixel(row.X, row.Y) & 0xFFFFFF);
            // A picture is written only when the variable is set and not empty; the checks do not
            // depend on it.
            if (const char* dir = std::getenv("QUELLORA_SCREENSHOT_DIR"); dir && *dir)
                if (cairo_surface_t* s = static_cast<vcl::TForm&>(f).BackingSurface())
                    cairo_surface_write_to_png(
                        s, (std::string(dir) + "/dialog-" + (c.DarkBackground ? "dark" : "light") + ".png")
                               .c_str());
            ClickButton(f, "Yes");
        };
        EXPECT_EQ(dialog.Execute(), vcl::mrYes);
        // Each pass shows its own main form, so this one is freed before the next theme is set.
        vcl::Free(main);
    }
}
