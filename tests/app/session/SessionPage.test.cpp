// The session page in a host form on the offscreen backend: mode, session controls, the list and
// the editing popups driven by synthetic input.

#include "app/AssetDisplayUI.h"
#include "app/AssetPresentation.h"
#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.Edit.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.Lists.Linear.h"
#include "design/controls/Lumo.Selector.h"
#include "design/controls/Lumo.TextBox.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/HintController.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/TimePicker.h"
#include "tests/app/session/SessionPageFixture.h"
#include "tests/support/PollUntil.h"

#include <algorithm>
#include <cairo.h>
#include <gtest/gtest.h>
#include <set>

using namespace Quellora;
using namespace session_test;

namespace {

// Adds to the fixture the helpers these tests share: finding the one open popup, selecting a row
// without a mouse click, and answering modal dialogs. The answers run later, from inside the
// dialog that the page opens, and leave their trace in Dialogs.
class SessionPageTest : public SessionPageFixture {
protected:
    // Null stands for two failures: the number of open popups is not exactly one, or the open one
    // is of another type. One ASSERT_NE on the result therefore checks both, and it has to come
    // before the pointer is used.
    template <class T> T* OnlyPopup() {
        if (Page->OpenPopups().size() != 1)
            return nullptr;
        return dynamic_cast<T*>(Page->OpenPopups().front());
    }
    // Selects through the list, not by a click on a cell, so the test itself decides which cell
    // handler runs next. Those handlers work on the selected row and open nothing while the index
    // is -1.
    void Select(int row) {
        Page->FXLinearControlList2->SetItemIndex(row);
        App->ProcessMessages();
    }
    // The dialogs shown through the modal script, answered with the given button caption.
    void Answer(const std::string& caption) {
        // The caption is captured by value because the script runs after Answer has returned, when
        // a reference to the parameter could be dangling.
        Backend->ModalScript = [this, caption](vcl::TCustomForm& form) {
            // Queued messages are handled first, so that the button's centre is read from the form
            // as it then stands.
            App->ProcessMessages();
            Dialogs.push_back(form.Caption());
            for (int i = 0; i < form.ComponentCount(); ++i)
                if (auto* b = dynamic_cast<Lumo::FXButton*>(form.Components(i)); b && b->Text() == caption) {
                    // The button is pressed by a synthetic click at its centre, so the dialog's
                    // own click handling gives the answer. The first button with the caption ends
                    // the search.
                    Backend->Click(Centre(b));
                    return;
                }
            // Without a button of that caption the form is closed, so the test runs on to its
            // expectations. The dialog's caption has been recorded by then.
            form.Close();
        };
    }
    // Captions in the order the dialogs appeared. A test that counts a second round clears the
    // list first.
    std::vector<std::string> Dialogs;
};

} // namespace

// The number of loaded actions decides the mode: exactly one gives Standard (selector item 0),
// none or several give Sequence (item 1). The buttons for adding and deleting rows show in
// Sequence mode alone.
TEST_F(SessionPageTest, ModeOnLoadPicksTheSelectorItemAndTheButtons) {
    struct Case {
        int Actions;
        bool Sequence;
        int Item;
    };
    for (const Case& c : {Case{0, true, 1}, Case{1, false, 0}, Case{2, true, 1}}) {
        Load(std::vector<TActionData>(c.Actions, MakeAction(TActionKind::Timer, 60)));
        EXPECT_EQ(SequenceMode, c.Sequence) << c.Actions;
        EXPECT_EQ(Page->FXSelector1->SelectedItem(), c.Item) << c.Actions;
        EXPECT_EQ(Page->FXButton17->Visible(), c.Sequence) << c.Actions;
        EXPECT_EQ(Page->FXButton18->Visible(), c.Sequence) << c.Actions;
        EXPECT_EQ(Page->FXLinearControlList2->ItemCount(), static_cast<int>(SessionActions.size()));
    }
}

TEST_F(SessionPageTest, ColumnsFollowTheRowsAndTheMode) {
    Load({MakeAction(TActionKind::Timer, 60), MakeAction(TActionKind::Timer, 60)});
    // The rows are the header row less the list's scroll-bar room.
    const int row = Page->FXLayout9->Width() - Page->FXLinearControlList2->VertScrollBar()->Width();
    // Guards the comparisons below: in a page not yet laid out the widths could agree at some tiny
    // value and prove nothing.
    ASSERT_GT(row, 400);
    // The second argument is true for Sequence mode. The same width has to reach the three header
    // layouts and the three cell layouts, or headers and cells would drift apart.
    const int sequenceWidth = SessionColumnWidth(row, true);
    for (Lumo::FXLayout* column : {Page->FXLayout10, Page->FXLayout20, Page->FXLayout28, Page->FXLayout29,
                                   Page->FXLayout30, Page->FXLayout31})
        EXPECT_EQ(column->Width(), sequenceWidth) << column->Name();
    // Two actions are loaded, so leaving Sequence mode asks first. Without a "Yes" the page would
    // return to Sequence and the narrower or wider Standard columns could not be checked.
    Answer("Yes");
    Page->FXSelector1->SetSelectedItem(0);
    Page->FXSelector1Change(Page->FXSelector1);
    EXPECT_EQ(Page->FXLayout29->Width(), SessionColumnWidth(row, false));
    // A tall page lets the list fill the room; a short one keeps 300 pixels.
    EXPECT_EQ(Page->FXLayout7->Align(), vcl::alClient);
    // The width stays at 834 and the height alone shrinks, so what changes below comes from the
    // height.
    Host->SetBounds(100, 50, 834, 420);
    App->ProcessMessages();
    Page->FormResize();
    EXPECT_EQ(Page->FXLayout7->Align(), vcl::alTop);
    EXPECT_EQ(Page->FXLayout7->Height(), 300);
}

// Checks the geometry in both modes, at narrow, middle and wide hosts, and with and without a
// scroll bar, since each of these changes the room that the columns share.
TEST_F(SessionPageTest, CellsStayInsideTheirRowUnderTheirHeaders) {
    struct Case {
        int HostWidth;
        int Actions; // one loads Standard mode, more Sequence mode
        bool ScrollBar;
    };
    // Twelve rows are too many for the 760 pixel high host and bring the scroll bar; one or two
    // fit without it. The assertion on the bar's visibility makes sure each case tests what it
    // claims.
    const Case cases[] = {{834, 2, false}, {834, 1, false}, {834, 12, true},
                          {560, 12, true}, {560, 1, false}, {1400, 12, true}};
    for (const Case& c : cases) {
        const std::string name =
            std::to_string(c.HostWidth) + " wide, " + std::to_string(c.Actions) + " rows";
        Host->SetBounds(100, 50, c.HostWidth, 760);
        Load(std::vector<TActionData>(c.Actions, MakeAction(TActionKind::Timer, 60)));
        // A running session shows the state glyphs.
        Page->FXButton4Click(Page->FXButton4);
        ASSERT_TRUE(IsSessionRunning()) << name;
        Lumo::FXLinearControlList* list = Page->FXLinearControlList2;
        // The visibility of the state glyph is set while a row is prepared for drawing, so the
        // list must be drawn again before the glyph is checked.
        list->Redraw();
        App->ProcessMessages();
        ASSERT_EQ(list->VertScrollBar()->Visible(), c.ScrollBar) << name;
        ASSERT_TRUE(Page->FXIconView5->Visible()) << name;

        // Left to right: the delete button (Sequence mode), the three cells, the state cell; none
        // over another and all inside the row.
        const vcl::TRect row = list->GetItemDisplayRect(0);
        // Hidden children are left out, which is how the delete button drops from the count in
        // Standard mode.
        std::vector<vcl::TControl*> shown;
        for (vcl::TControl* child : list->Container()->ControlList())
            if (child->Visible())
                shown.push_back(child);
        // Sorted by left edge, each control needs comparing with just the one before it to show
        // that none overlap.
        std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->Left() < b->Left(); });
        // Five are the delete button, three cells and the state cell; four are the same without
        // the delete button.
        ASSERT_EQ(shown.size(), c.Actions > 1 ? 5u : 4u) << name;
        EXPECT_EQ(shown.back(), Page->FXLayout35) << name;
        // Holds the right edge of the control before. For example, a control at 10 with width 50
        // sets it to 60, and the next one must then start at 60 or later.
        int right = 0;
        for (vcl::TControl* child : shown) {
            EXPECT_GE(child->Left(), right) << name << ": " << child->Name();
            right = child->Left() + child->Width();
            EXPECT_LE(right, row.Width()) << name << ": " << child->Name();
            EXPECT_GE(child->Top(), 0) << name << ": " << child->Name();
            EXPECT_LE(child->Top() + child->Height(), row.Height()) << name << ": " << child->Name();
        }
        // The state cell closes the row.
        EXPECT_GE(Page->FXLayout35->Left() + Page->FXLayout35->Width(), row.Width() - 4) << name;
        // Each header stands over its column.
        const std::pair<vcl::TControl*, vcl::TControl*> columns[] = {{Page->FXLayout10, Page->FXLayout29},
                                                                     {Page->FXLayout20, Page->FXLayout30},
                                                                     {Page->FXLayout28, Page->FXLayout31}};
        // Left is relative to each control's own parent, so equal values mean equal places because
        // the header row and the list's rows start at the same left edge.
        for (const auto& [header, cell] : columns) {
            EXPECT_EQ(header->Left(), cell->Left()) << name << ": " << header->Name();
            EXPECT_EQ(header->Width(), cell->Width()) << name << ": " << header->Name();
        }
        // The selected row's colour shows behind the state glyph as in the gaps between the cells.
        list->SetItemIndex(0);
        list->Redraw();
        App->ProcessMessages();
        // Reads a presented pixel of row 0 at x, ten pixels below the row's top. The point goes
        // from the list to the screen and back into the host, as the picture belongs to the host
        // and not to the list.
        const auto pixel = [&](int x) {
            const vcl::TRect r = list->GetItemDisplayRect(0);
            const vcl::TPoint p = Host->ScreenToClient(list->ClientToScreen({r.Left + x, r.Top + 10}));
            return Host->PresentedPixel(p.X, p.Y);
        };
        // Compares a point two pixels inside the state cell with one two pixels past the kind
        // cell, which lies in the gap before the next cell.
        EXPECT_EQ(pixel(Page->FXLayout35->Left() + 2),
                  pixel(Page->FXLayout29->Left() + Page->FXLayout29->Width() + 2))
            << name;
        // The session is stopped before the next case loads its own actions. The workers' end
        // comes first and the page's refresh after it, so an enabled start button is what shows
        // that the page is idle again.
        Page->FXButton6Click(Page->FXButton6);
        ASSERT_TRUE(Settle([] { return !IsSessionRunning(); })) << name;
        ASSERT_TRUE(Settle([this] { return Page->FXButton4->Enabled(); })) << name;
    }
}

// Covers both answers. "No" must leave the actions, the mode and the selector as they were; "Yes"
// keeps a single action and moves to Standard.
TEST_F(SessionPageTest, SwitchingToStandardAsksWithSeveralActions) {
    for (const bool yes : {false, true}) {
        Dialogs.clear();
        // Loaded anew in each round, because "Yes" leaves one action behind and a switch with one
        // action does not ask.
        Load({MakeAction(TActionKind::Timer, 60), MakeAction(TActionKind::Timer, 120)});
        Answer(yes ? "Yes" : "No");
        const vcl::TPoint centre = Centre(Page->FXSelector1);
        // A quarter of the width left of the centre is the middle of the left half, which is item
        // 0. With a width of 200 the click lands 50 pixels from the left edge.
        Backend->Click({centre.X - Page->FXSelector1->Width() / 4, centre.Y});
        App->ProcessMessages();
        EXPECT_EQ(Dialogs.size(), 1u);
        EXPECT_EQ(SessionActions.size(), yes ? 1u : 2u);
        EXPECT_EQ(SequenceMode, !yes);
        // After "No" the selector has to go back to item 1, although the click had already moved
        // it to item 0.
        EXPECT_EQ(Page->FXSelector1->SelectedItem(), yes ? 0 : 1);
    }
    // With one action it does not ask.
    Dialogs.clear();
    // The last round left one action in Standard mode. The way to Sequence and back makes the
    // second change a real switch to Standard.
    Page->FXSelector1->SetSelectedItem(1);
    Page->FXSelector1Change(Page->FXSelector1);
    Page->FXSelector1->SetSelectedItem(0);
    Page->FXSelector1Change(Page->FXSelector1);
    EXPECT_TRUE(Dialogs.empty());
    EXPECT_EQ(SessionActions.size(), 1u);
}

// A refused start must leave every control as in an idle page: start and mode choice enabled,
// pause and stop disabled, and the elapsed time hidden.
TEST_F(SessionPageTest, StartWithoutActionsShowsNoActionsAndChangesNothing) {
    Load({});
    Answer("Ok");
    Backend->Click(Centre(Page->FXButton4));
    App->ProcessMessages();
    EXPECT_EQ(Dialogs.size(), 1u);
    EXPECT_FALSE(IsSessionRunning());
    EXPECT_TRUE(Page->FXButton4->Enabled());
    EXPECT_FALSE(Page->FXButton5->Enabled());
    EXPECT_FALSE(Page->FXButton6->Enabled());
    EXPECT_TRUE(Page->FXSelector1->Enabled());
    EXPECT_FALSE(Page->FXTextBox34->Visible());
}

TEST_F(SessionPageTest, ControlsFollowTheSessionThroughPauseAndStop) {
    // An hour for each action keeps the workers from firing or ending by themselves, so each
    // change seen here comes from a click.
    Load({MakeAction(TActionKind::Timer, 3600), MakeAction(TActionKind::Interval, 3600)});
    Backend->Click(Centre(Page->FXButton4));
    App->ProcessMessages();
    ASSERT_TRUE(IsSessionRunning());
    EXPECT_FALSE(Page->FXButton4->Enabled());
    EXPECT_TRUE(Page->FXButton5->Enabled());
    EXPECT_TRUE(Page->FXButton6->Enabled());
    EXPECT_FALSE(Page->FXSelector1->Enabled());
    // A disabled cell is what keeps a row from being edited while its worker runs on the values it
    // was started with.
    EXPECT_FALSE(Page->FXLayout29->Enabled());
    EXPECT_FALSE(Page->FXButton17->Enabled());
    EXPECT_TRUE(Page->FXTextBox34->Visible());
    EXPECT_EQ(Page->FXTextBox34->Text(), "00:00");
    EXPECT_TRUE(Page->OcassionalRedraw->Enabled());

    Backend->Click(Centre(Page->FXButton5));
    App->ProcessMessages();
    EXPECT_TRUE(IsSessionPaused());
    EXPECT_TRUE(Page->FXButton5->Checked());
    EXPECT_TRUE(Page->FXButton6->Enabled()); // stop stays possible during a pause
    EXPECT_FALSE(Page->OcassionalRedraw->Enabled());

    // Stop during the pause: the next refresh after the workers ended unchecks and disables pause.
    Backend->Click(Centre(Page->FXButton6));
    App->ProcessMessages();
    // The stop request is recorded at once, but the workers end in their own time. The test
    // therefore waits for them first, then for the refresh that enables the start button, and
    // reads the other controls after that.
    EXPECT_TRUE(SessionStopped);
    ASSERT_TRUE(Settle([] { return !IsSessionRunning(); }));
    ASSERT_TRUE(Settle([this] { return Page->FXButton4->Enabled(); }));
    EXPECT_FALSE(Page->FXButton5->Checked());
    EXPECT_FALSE(Page->FXButton5->Enabled());
    EXPECT_FALSE(Page->FXButton6->Enabled());
    EXPECT_TRUE(Page->FXSelector1->Enabled());
    EXPECT_TRUE(Page->FXLayout29->Enabled());
    EXPECT_FALSE(Page->FXTextBox34->Visible());
}

// The secondly refresh timer should run just when a session is running, not paused, and the page
// can be seen. The test changes one of these conditions at a time.
TEST_F(SessionPageTest, TheRefreshWaitsWhileNobodySeesThePage) {
    Load({MakeAction(TActionKind::Timer, 3600), MakeAction(TActionKind::Interval, 3600)});
    Page->FXButton4Click(Page->FXButton4);
    App->ProcessMessages();
    ASSERT_TRUE(Page->OcassionalRedraw->Enabled());

    Host->SetWindowState(vcl::wsMinimized);
    App->ProcessMessages();
    ASSERT_TRUE(Host->OutOfSight());
    EXPECT_FALSE(Page->OcassionalRedraw->Enabled()) << "nothing wakes the program each second";
    Page->ThreadReSyncTimer(Page->ThreadReSync); // a worker's pass does not arm it either
    EXPECT_FALSE(Page->OcassionalRedraw->Enabled());

    // A marker that a refresh overwrites. If it is gone right after the window returns, the
    // refresh ran without waiting for the timer's next second.
    Page->FXTextBox34->SetText("stale");
    Host->SetWindowState(vcl::wsNormal);
    App->ProcessMessages();
    EXPECT_TRUE(Page->OcassionalRedraw->Enabled());
    EXPECT_NE(Page->FXTextBox34->Text(), "stale") << "the elapsed time is refreshed at once";

    // Paused, nothing is armed when the window comes into sight; a hide ends the out of sight too.
    Backend->Click(Centre(Page->FXButton5));
    App->ProcessMessages();
    ASSERT_TRUE(IsSessionPaused());
    // Minimised and restored during the pause: coming into sight must not arm the timer by itself,
    // as the pause still holds it off.
    Host->SetWindowState(vcl::wsMinimized);
    Host->SetWindowState(vcl::wsNormal);
    App->ProcessMessages();
    EXPECT_FALSE(Page->OcassionalRedraw->Enabled());
    Backend->Click(Centre(Page->FXButton5));
    App->ProcessMessages();
    ASSERT_FALSE(IsSessionPaused());
    // Hiding a minimised host clears OutOfSight, and the timer is armed again. Without this, a
    // window hidden while minimised would leave the page waiting for a restore.
    Host->SetWindowState(vcl::wsMinimized);
    Host->Hide();
    EXPECT_FALSE(Host->OutOfSight());
    EXPECT_TRUE(Page->OcassionalRedraw->Enabled());

    // Another page shown: the main window tells the page as it switches.
    Host->Show();
    Host->Pg_Home->SetVisible(false);
    // Changing the visibility of the page's parent is not enough to tell the page, so the test
    // calls SightChanged in the main window's place, after the change has been made.
    Page->SightChanged();
    EXPECT_FALSE(Page->OcassionalRedraw->Enabled());
    Page->ThreadReSyncTimer(Page->ThreadReSync);
    EXPECT_FALSE(Page->OcassionalRedraw->Enabled());
    Host->Pg_Home->SetVisible(true);
    Page->SightChanged();
    EXPECT_TRUE(Page->OcassionalRedraw->Enabled());
}

// Lets a timer of one second run out in real time, so the worker itself raises the flag and wakes
// the page. No pass is started by hand.
TEST_F(SessionPageTest, AFiringWorkerWakesThePassAndTheSessionEndsByItself) {
    Load({MakeAction(TActionKind::Timer, 1, SilentId)});
    ASSERT_FALSE(Page->ThreadReSync->Enabled()); // nothing polls while idle
    Page->FXButton4Click(Page->FXButton4);
    ASSERT_TRUE(IsSessionRunning());
    ASSERT_TRUE(Settle([] { return !IsSessionRunning(); }));
    // The signal enables the pass once; it runs, clears the flag and goes quiet again.
    ASSERT_TRUE(Settle([this] { return Page->FXButton4->Enabled() && !FireFlags[0]; }));
    ASSERT_TRUE(Settle([this] { return !Page->ThreadReSync->Enabled(); }));
    EXPECT_FALSE(Page->OcassionalRedraw->Enabled());
    // This flag marks a stop that was asked for. A session whose workers have all ended by
    // themselves leaves it false.
    EXPECT_FALSE(SessionStopped);
}

TEST_F(SessionPageTest, TheSecondlyRefreshDrawsTheListOnlyWhenARowShowsAnotherState) {
    // A timer that ends after a second beside an interval that keeps the session running.
    Load({MakeAction(TActionKind::Timer, 1, SilentId), MakeAction(TActionKind::Interval, 3600)});
    // Counts the rows drawn. It is set back to zero before each refresh, so that draws from the
    // start or from an earlier check are not counted.
    int drawn = 0;
    // The page's own handler is copied before it is replaced and is still called from the counting
    // one, so the rows keep getting their contents.
    auto draw = Page->FXLinearControlList2->OnBeforeDrawItem;
    Page->FXLinearControlList2->OnBeforeDrawItem = [&](vcl::TObject* sender, int index,
                                                       const vcl::TRect& rect, vcl::TCanvas& canvas) {
        ++drawn;
        draw(sender, index, rect, canvas);
    };
    Page->FXButton4Click(Page->FXButton4);
    App->ProcessMessages();
    ASSERT_TRUE(IsSessionRunning());
    drawn = 0;
    // Called directly as one tick of the timer, which ties any counted draw to this refresh.
    Page->OcassionalRedrawTimer(Page->OcassionalRedraw);
    EXPECT_EQ(drawn, 0) << "both rows still show their running workers";

    // The timer's worker ends in real time by itself. Neither the page's timers nor its paints run
    // meanwhile: a refresh or paint there would already draw the ended row, and the one below is
    // the one looked at.
    ASSERT_TRUE(testing_support::PollUntil([] { return ExecutorThreads[0].load() == nullptr; }));
    // The interval must still be running, or the refresh would see the end of the whole session
    // and not just one changed row.
    ASSERT_TRUE(IsSessionRunning());
    drawn = 0;
    Page->OcassionalRedrawTimer(Page->OcassionalRedraw);
    EXPECT_GT(drawn, 0) << "the ended timer's row changes its state";
    drawn = 0;
    // The refresh before has drawn the ended row, so a second one finds no difference and must
    // draw nothing.
    Page->OcassionalRedrawTimer(Page->OcassionalRedraw);
    EXPECT_EQ(drawn, 0);
}

// Follows the kind popup from the clicked cell to the stored action: once confirmed by mouse with
// a new duration, once by the Return key with a kind that needs none.
TEST_F(SessionPageTest, KindPopupEditsTheClickedRow) {
    TActionData first = MakeAction(TActionKind::Alarm, 700);
    // Half a day, which is noon. It and the wait of 700 are values that Random does not use, so
    // the end of the test can see whether they survived.
    first.TAlarmTime = 0.5;
    Load({first, MakeAction(TActionKind::Timer, 5400)});
    ClickCell(Page->FXLayout29, 1);
    EXPECT_EQ(Page->FXLinearControlList2->ItemIndex(), 1);
    auto* kind = OnlyPopup<TPickKind>();
    ASSERT_NE(kind, nullptr);
    EXPECT_TRUE(kind->Visible());
    EXPECT_EQ(kind->UpdateActionIndex, 1);
    EXPECT_EQ(kind->FXSelector1->SelectedItem(), 1);
    // 5400 seconds are 1 hour and 30 minutes.
    EXPECT_DOUBLE_EQ(kind->TimePicker1->Time(), rtl::EncodeTime(1, 30, 0, 0));
    // Below the row, at the cell's left edge.
    const vcl::TRect row = Page->FXLinearControlList2->GetItemDisplayRect(1);
    // The bottom edge of row 1 is turned into screen coordinates because the popup is a window of
    // its own and is placed on the screen.
    EXPECT_EQ(kind->Top(), Page->FXLinearControlList2->ClientToScreen({0, row.Bottom}).Y);

    // Interval with 00:00 cannot be confirmed; 00:01 stores 60 seconds.
    kind->FXSelector1->SetSelectedItem(2);
    EXPECT_FALSE(kind->FXButton1->Enabled());
    EXPECT_TRUE(kind->TimePicker1->Visible());
    kind->TimePicker1->SetTime(rtl::EncodeTime(0, 1, 0, 0));
    // After the time is set from code, the test asks for the button's state to be worked out
    // again; a zero time disables OK and 00:01 enables it.
    kind->RefreshOkButton();
    ASSERT_TRUE(kind->FXButton1->Enabled());
    Backend->Click(Centre(kind->FXButton1));
    App->ProcessMessages();
    EXPECT_TRUE(Page->OpenPopups().empty());
    EXPECT_EQ(SessionActions[1].Kind, TActionKind::Interval);
    EXPECT_EQ(SessionActions[1].TWaitDuration, 60u);

    // Random keeps the earlier wait and alarm time.
    Select(0);
    // The handler is called without a click and takes the selected row, here row 0.
    Page->FXLayout29Click(Page->FXLayout29);
    kind = OnlyPopup<TPickKind>();
    ASSERT_NE(kind, nullptr);
    kind->FXSelector1->SetSelectedItem(3);
    // Random has no time to choose, so a text takes the picker's place and OK needs no valid time.
    EXPECT_FALSE(kind->TimePicker1->Visible());
    EXPECT_TRUE(kind->FXTextBox2->Visible());
    Backend->PressKey(vcl::VK_RETURN);
    App->ProcessMessages();
    EXPECT_TRUE(Page->OpenPopups().empty());
    EXPECT_EQ(SessionActions[0].Kind, TActionKind::Random);
    EXPECT_EQ(SessionActions[0].TWaitDuration, 700u);
    EXPECT_DOUBLE_EQ(SessionActions[0].TAlarmTime, 0.5);
}

TEST_F(SessionPageTest, DurationPopupShowsMinutesAndSecondsAndRefusesZero) {
    Load({MakeAction(TActionKind::Timer, 60, ImageId, 75), MakeAction(TActionKind::Timer, 60)});
    ClickCell(Page->FXLayout31, 0);
    auto* duration = OnlyPopup<TPickDuration>();
    ASSERT_NE(duration, nullptr);
    // 75 seconds are shown as 1 minute and 15 seconds.
    EXPECT_DOUBLE_EQ(duration->TimePicker1->Time(), rtl::EncodeTime(0, 1, 15, 0));
    duration->TimePicker1->SetTime(0);
    duration->RefreshOkButton();
    EXPECT_FALSE(duration->FXButton1->Enabled());
    // Return must respect the disabled OK button: the stored 75 stays, and the popup remains open
    // for the steps that follow.
    Backend->PressKey(vcl::VK_RETURN);
    App->ProcessMessages();
    EXPECT_EQ(SessionActions[0].Duration, 75u);

    // Escape while the picker has the focus belongs to the picker.
    duration->TimePicker1->SetFocus();
    App->ProcessMessages();
    ASSERT_TRUE(duration->TimePicker1->Focused());
    Backend->PressKey(vcl::VK_ESCAPE);
    App->ProcessMessages();
    ASSERT_EQ(OnlyPopup<TPickDuration>(), duration);
    // Cancel changes nothing.
    Backend->Click(Centre(duration->FXButton2));
    App->ProcessMessages();
    EXPECT_TRUE(Page->OpenPopups().empty());
    EXPECT_EQ(SessionActions[0].Duration, 75u);
}

TEST_F(SessionPageTest, AssetPopupStoresTheChosenAsset) {
    // The first action has no asset yet, so the popup opens with nothing chosen and its OK button
    // disabled.
    Load({MakeAction(TActionKind::Timer, 60, ""), MakeAction(TActionKind::Timer, 60)});
    Select(0);
    Page->FXLayout30Click(Page->FXLayout30);
    auto* pick = OnlyPopup<TPickAssetFromStore>();
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->FXLinearControlList1->ItemCount(), 3);
    App->ProcessMessages();
    // The first row (the image) is drawn, not left empty.
    {
        // Distinct colours on every second pixel of a 110 x 115 area at the list's top left, 55 x
        // 58 = 3190 samples. An empty row would give little more than its background, a drawn
        // picture gives many.
        std::set<uint32_t> colours;
        const vcl::TPoint o = pick->ScreenToClient(pick->FXLinearControlList1->ClientToScreen({0, 0}));
        for (int y = 0; y < 115; y += 2)
            for (int x = 0; x < 110; x += 2)
                colours.insert(pick->PresentedPixel(o.X + x, o.Y + y));
        EXPECT_GT(colours.size(), 8u) << "the first row shows its asset";
    }
    EXPECT_FALSE(pick->FXButton1->Enabled());
    // The kind filter on sounds hides the others.
    pick->FXButton3Click(pick->FXButton3);
    // The kind filter moves on with each click, and the second click reaches sounds, shown by the
    // tag 2.
    pick->FXButton3Click(pick->FXButton3);
    EXPECT_TRUE(pick->FXButton3->Checked());
    EXPECT_EQ(pick->FXButton3->Tag(), 2);
    // Filtering hides rows without renumbering them: the image keeps index 0 and the sound index
    // 1, so an index still names the same asset.
    EXPECT_FALSE(pick->FXLinearControlList1->GetItemVisible(0));
    EXPECT_TRUE(pick->FXLinearControlList1->GetItemVisible(1));
    pick->FXLinearControlList1->SetItemIndex(1);
    // The selection is reported by hand after the index is set from code; this enables OK.
    pick->FXLinearControlList1->OnItemSelect(pick->FXLinearControlList1);
    ASSERT_TRUE(pick->FXButton1->Enabled());
    Backend->Click(Centre(pick->FXButton1));
    App->ProcessMessages();
    EXPECT_EQ(SessionActions[0].AssetId, SoundId);
}

TEST_F(SessionPageTest, NoPopupWithoutASelectedRowOrWhileRunning) {
    Load({MakeAction(TActionKind::Timer, 3600), MakeAction(TActionKind::Timer, 3600)});
    // Loading leaves no row selected, which the three handler calls below depend on: without a row
    // they have nothing to edit.
    ASSERT_EQ(Page->FXLinearControlList2->ItemIndex(), -1);
    Page->FXLayout29Click(Page->FXLayout29);
    Page->FXLayout30Click(Page->FXLayout30);
    Page->FXLayout31Click(Page->FXLayout31);
    EXPECT_TRUE(Page->OpenPopups().empty());

    // A popup open at Start closes, and none opens while the session runs.
    Select(0);
    Page->FXLayout31Click(Page->FXLayout31);
    ASSERT_EQ(Page->OpenPopups().size(), 1u);
    // Starting must close the open popup, because its OK could otherwise change an action whose
    // worker is already running.
    Page->FXButton4Click(Page->FXButton4);
    EXPECT_TRUE(Page->OpenPopups().empty());
    Page->FXLayout31Click(Page->FXLayout31);
    EXPECT_TRUE(Page->OpenPopups().empty());
}

// A popup remembers its row by index, and adding or removing rows can make that index point
// elsewhere. Closing popups on a change is the first guard; the check of the index at OK is the
// second.
TEST_F(SessionPageTest, AnyChangeToTheListClosesThePopupsAndOkChecksTheRow) {
    Load({MakeAction(TActionKind::Timer, 60), MakeAction(TActionKind::Timer, 60)});
    Select(1);
    Page->FXLayout31Click(Page->FXLayout31);
    ASSERT_EQ(Page->OpenPopups().size(), 1u);
    Backend->Click(Centre(Page->FXButton17)); // add
    App->ProcessMessages();
    EXPECT_EQ(SessionActions.size(), 3u);
    EXPECT_TRUE(Page->OpenPopups().empty());

    // OK of a popup whose row is gone writes nothing.
    Select(2);
    Page->FXLayout31Click(Page->FXLayout31);
    auto* duration = OnlyPopup<TPickDuration>();
    ASSERT_NE(duration, nullptr);
    // The rows are 0 to 2, so index 7 stands for a row that was removed while its popup was open.
    duration->UpdateActionIndex = 7;
    duration->TimePicker1->SetTime(rtl::EncodeTime(0, 5, 0, 0));
    duration->RefreshOkButton();
    Backend->Click(Centre(duration->FXButton1));
    App->ProcessMessages();
    EXPECT_TRUE(Page->OpenPopups().empty());
    // The first two actions keep their 30 seconds and the added one its 60. The 5 minutes entered
    // in the popup, 300 seconds, must appear in none of them.
    EXPECT_EQ(SessionActions[0].Duration, 30u);
    EXPECT_EQ(SessionActions[1].Duration, 30u);
    EXPECT_EQ(SessionActions[2].Duration, 60u);
}

TEST_F(SessionPageTest, KeysOnTheList) {
    // The waits 1, 2 and 3 act as labels that show which row was deleted.
    Load({MakeAction(TActionKind::Timer, 1), MakeAction(TActionKind::Timer, 2),
          MakeAction(TActionKind::Timer, 3)});
    Page->FXLinearControlList2->SetFocus();
    // Without a selection the keys do nothing.
    Backend->PressKey(vcl::VK_DELETE);
    Backend->PressKey('1');
    App->ProcessMessages();
    EXPECT_EQ(SessionActions.size(), 3u);
    EXPECT_TRUE(Page->OpenPopups().empty());

    Select(0);
    // Selecting a row does not bring the keyboard to the list, so the focus is set again before
    // the key is pressed.
    Page->FXLinearControlList2->SetFocus();
    Backend->PressKey(vcl::VK_DELETE);
    App->ProcessMessages();
    ASSERT_EQ(SessionActions.size(), 2u);
    // Waits 2 and 3 remain in their order, so it was the selected first row that went.
    EXPECT_EQ(SessionActions[0].TWaitDuration, 2u);
    EXPECT_EQ(SessionActions[1].TWaitDuration, 3u);

    struct Case {
        uint16_t Key;
        // The popup type expected for a key cannot be stored as a value, so each case carries a
        // check that tries the cast.
        std::function<bool(TSessionPopup*)> IsRight;
    };
    const Case cases[] = {
        {'1', [](TSessionPopup* p) { return dynamic_cast<TPickKind*>(p) != nullptr; }},
        {'2', [](TSessionPopup* p) { return dynamic_cast<TPickAssetFromStore*>(p) != nullptr; }},
        {'3', [](TSessionPopup* p) { return dynamic_cast<TPickDuration*>(p) != nullptr; }},
    };
    for (const Case& c : cases) {
        // Row 1 is selected for each key, so the index the popup receives shows that the selection
        // was used and not a default of 0.
        Select(1);
        Page->FXLinearControlList2->SetFocus();
        App->ProcessMessages();
        Backend->PressKey(c.Key);
        App->ProcessMessages();
        ASSERT_EQ(Page->OpenPopups().size(), 1u) << char(c.Key);
        EXPECT_TRUE(c.IsRight(Page->OpenPopups().front())) << char(c.Key);
        EXPECT_EQ(Page->OpenPopups().front()->UpdateActionIndex, 1);
        // Closed before the next case, which expects to find exactly one open popup.
        Page->OpenPopups().front()->Close();
        App->ProcessMessages();
        EXPECT_TRUE(Page->OpenPopups().empty());
    }
}

TEST_F(SessionPageTest, ValuesThePickersCannotShowGiveAnErrorAndNoPopup) {
    // 86400 seconds are 24:00:00, one second past the last time of a day, and 3600 seconds are
    // 60:00 in minutes and seconds, one past 59:59. Neither fits its picker.
    Load({MakeAction(TActionKind::Timer, 86400, ImageId, 3600), MakeAction(TActionKind::Timer, 60)});
    Select(0);
    EXPECT_THROW(Page->FXLayout29Click(Page->FXLayout29), rtl::EConvertError);
    EXPECT_THROW(Page->FXLayout31Click(Page->FXLayout31), rtl::EConvertError);
    App->ProcessMessages();
    // The error leaves the handler after work on the popup may have begun, so the test also checks
    // that no half-prepared popup stays open.
    EXPECT_TRUE(Page->OpenPopups().empty());
}

TEST_F(SessionPageTest, RowsShowTheirActions) {
    Load({MakeAction(TActionKind::Timer, 5400, "55555555555555555555555555555555", 75)});
    // Called without painting: the handler fills the controls that stand for a row with the values
    // of row 0, and they can be read afterwards.
    Page->FXLinearControlList2BeforeDrawItem(Page->FXLinearControlList2, 0, {}, Host->Canvas());
    EXPECT_EQ(Page->FXTextBox31->Text(), "01:30:00");
    // The stored id matches no asset, so the cell shows the invitation to choose one, in the
    // accent colour, and not the id.
    EXPECT_EQ(Page->FXTextBox32->Text(), "[[home@click_to_select_asset]]");
    EXPECT_TRUE(Page->FXTextBox32->UseAccentAsForeground());
    // Durations are shown in minutes and seconds: 75 becomes 01:15. The wait of 5400 above it is
    // shown with hours.
    EXPECT_EQ(Page->FXTextBox33->Text(), "01:15");
    EXPECT_FALSE(Page->FXIconView5->Visible()); // no session: no state glyph
}

// Includes an action of kind None, which has to take up a row like the others.
TEST_F(SessionPageTest, EveryRowIsPainted) {
    Load({MakeAction(TActionKind::Timer, 1), MakeAction(TActionKind::Random, 2),
          MakeAction(TActionKind::None, 3)});
    Page->FXLinearControlList2->Redraw();
    App->ProcessMessages();
    EXPECT_EQ(Page->FXLinearControlList2->VisibleItems().size(), 3u);
    EXPECT_EQ(Page->FXLinearControlList2->ClientHeight(),
              Page->FXLinearControlList2->Height() - Page->FXLinearControlList2->HorzScrollBar()->Height());
    // The horizontal scroll bar takes its height from the rows' room, so an oversized one would
    // push rows out of sight.
    EXPECT_LT(Page->FXLinearControlList2->HorzScrollBar()->Height(), 40);
}

namespace {

// The colour of the host's picture at a point inside a cell of a list row (0xRRGGBB).
uint32_t CellPixel(THostForm* host, Lumo::FXLinearControlList* list, vcl::TControl* cell, int row) {
    // The cell's position is relative to its row, so the row's corner is added first. Three pixels
    // inside the cell's corner the point is clear of its text or glyph. The row must be one that
    // is shown.
    const vcl::TRect r = list->GetItemDisplayRect(row);
    const vcl::TPoint screen = list->ClientToScreen({r.Left + cell->Left() + 3, r.Top + cell->Top() + 3});
    // Subtracting the host's origin turns the screen point into one in its picture: screen (130,
    // 90) with the origin at (100, 50) is pixel (30, 40).
    const vcl::TPoint origin = host->ClientToScreen({0, 0});
    cairo_surface_t* picture = host->BackingSurface();
    // Cairo requires a flush before the pixels are read directly, as drawing may still be pending.
    cairo_surface_flush(picture);
    const auto* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    // The stride counts bytes, so the row offset is added before the pointer is cast to 32-bit
    // pixels. The mask drops the top byte, which leaves 0xRRGGBB.
    return reinterpret_cast<const uint32_t*>(data + (screen.Y - origin.Y) * stride)[screen.X - origin.X] &
           0xFFFFFF;
}

} // namespace

// A cell shows its own background only under the mouse: elsewhere, in the hovered and in the
// selected row too, the row's colour shows through it (as through the state cell).
TEST_F(SessionPageTest, OnlyTheCellUnderTheMouseShowsItsBackground) {
    Load({MakeAction(TActionKind::Timer, 60), MakeAction(TActionKind::Timer, 60),
          MakeAction(TActionKind::Timer, 60)});
    // Gives each row its own state: row 0 is under the mouse, row 1 is selected and row 2 is
    // plain.
    Select(1);
    Backend->MouseMove(CellCentre(Page->FXLayout29, 0));
    App->ProcessMessages();
    auto* list = Page->FXLinearControlList2;
    for (const int row : {0, 1, 2}) {
        SCOPED_TRACE(row);
        // The state cell has no background of its own, so its colour serves as the row's colour
        // for the comparisons.
        const uint32_t rowColour = CellPixel(Host, list, Page->FXLayout35, row);
        EXPECT_EQ(CellPixel(Host, list, Page->FXLayout31, row), rowColour);
        EXPECT_EQ(CellPixel(Host, list, Page->FXLayout30, row), rowColour);
        if (row == 0)
            EXPECT_NE(CellPixel(Host, list, Page->FXLayout29, row), rowColour);
        else
            EXPECT_EQ(CellPixel(Host, list, Page->FXLayout29, row), rowColour);
    }
    // The hovered and the selected row differ from a plain one.
    EXPECT_NE(CellPixel(Host, list, Page->FXLayout35, 0), CellPixel(Host, list, Page->FXLayout35, 2));
    // Without these two checks the test would also pass if hovering and selecting did not change a
    // row's colour at all.
    EXPECT_NE(CellPixel(Host, list, Page->FXLayout35, 1), CellPixel(Host, list, Page->FXLayout35, 2));
}

// Each glyph-only button says what it does when the mouse rests on it (the delete button in any
// row); the pause button says resume while the session is paused.
TEST_F(SessionPageTest, GlyphButtonsShowWhatTheyDoAsHints) {
    Load({MakeAction(TActionKind::Timer, 1800), MakeAction(TActionKind::Timer, 1800)});
    Page->FXSelector1->SetSelectedItem(1);
    Page->FXSelector1Change(Page->FXSelector1);
    App->ProcessMessages();
    const auto hintAt = [&](vcl::TPoint point) -> std::string {
        // The mouse first leaves for the corner and time moves on, so a hint from the call before
        // is gone and cannot be taken for the new one.
        Backend->MouseMove({0, 0});
        App->ProcessMessages();
        Timers.Advance(5000);
        // Twice: the list learns which of its row's controls is under the mouse on the first move.
        Backend->MouseMove(point);
        Backend->MouseMove({point.X + 1, point.Y});
        App->ProcessMessages();
        // The timers are moved on by hand, by just the pause after which a hint appears, so no
        // real time is spent waiting.
        Timers.Advance(App->HintPause);
        vcl::THintWindow* shown = App->HintController().ShownWindow();
        // No hint window gives an empty text, which is what the plain cell is expected to return.
        return shown ? shown->Text() : "";
    };
    // The buttons that are enabled with no session running, then those of a running session.
    const std::pair<vcl::TPoint, const char*> idle[] = {
        {Centre(Page->FXButton4), "[[home@hint_start]]"},
        {Centre(Page->FXButton17), "[[home@hint_add]]"},
        {CellCentre(Page->FXButton18, 1), "[[home@hint_delete]]"},
        {CellCentre(Page->FXLayout29, 1), ""}};
    for (const auto& [point, hint] : idle)
        EXPECT_EQ(hintAt(point), hint);
    Page->FXButton4Click(nullptr);
    ASSERT_TRUE(IsSessionRunning());
    EXPECT_EQ(hintAt(Centre(Page->FXButton5)), "[[home@hint_pause]]");
    EXPECT_EQ(hintAt(Centre(Page->FXButton6)), "[[home@hint_stop]]");
    // The handler reads the button's checked state, which a real click would have changed before
    // calling it, so the test sets that state first.
    Page->FXButton5->SetChecked(true);
    Page->FXButton5Click(nullptr);
    ASSERT_TRUE(IsSessionPaused());
    EXPECT_EQ(hintAt(Centre(Page->FXButton5)), "[[home@hint_resume]]");
}

namespace {

// A sound that plays until it is closed.
class EndlessPlayer final : public IAssetPlayer {
public:
    // The assignment also gives the return value, so opening succeeds for any name and no file is
    // needed.
    bool OpenFile(const std::string&) override { return Open = true; }
    void SetVolume(float) override {}
    void Play() override {}
    // No end is ever reported, so the playback can finish only by being closed from outside, which
    // is what the shutdown has to do.
    Tarn::TPlayStatus GetPlayStatus() const override { return Tarn::psPlaying; }
    bool IsFileOpen() const override { return Open; }
    void CloseFile() override { Open = false; }
    bool Open = false;
};

} // namespace

TEST_F(SessionPageTest, ShutdownStopsTheSessionAndJoinsWhatItStarted) {
    // Set before anything plays, so that the playback below gets the endless player. It is taken
    // back at the end, as it would otherwise stay for later tests.
    SetAssetPlayerFactory([] { return std::make_unique<EndlessPlayer>(); });
    Load({MakeAction(TActionKind::Interval, 3600), MakeAction(TActionKind::Timer, 3600)});
    Page->FXButton4Click(Page->FXButton4);
    ASSERT_TRUE(IsSessionRunning());
    Page->FXButton5->SetChecked(true);
    Page->FXButton5Click(Page->FXButton5); // paused workers must end too
    // A display owned by the application, not by the page; the shutdown has to find it among the
    // application's components.
    vcl::Create<TAssetDisplay>(App.get());
    PlaybackAsset("/assets/Bell.mp3", 3600, 1.0f);
    ASSERT_EQ(ActivePlaybackCount(), 1);
    Select(0);
    Page->FXLayout31Click(Page->FXLayout31);

    Page->Shutdown();
    EXPECT_FALSE(IsSessionRunning()); // joined, not only asked
    EXPECT_TRUE(SessionStopped);
    EXPECT_EQ(ActivePlaybackCount(), 0);
    EXPECT_TRUE(Page->OpenPopups().empty());
    // The displays must be gone from their owner, not merely hidden, so every remaining component
    // is checked.
    for (int i = 0; i < App->ComponentCount(); ++i)
        EXPECT_EQ(dynamic_cast<TAssetDisplay*>(App->Components(i)), nullptr);
    // With both callbacks cleared, a late signal has no way back into a page that is being taken
    // down.
    EXPECT_FALSE(OnSessionSignal);
    EXPECT_FALSE(OnSessionChanged);
    SetAssetPlayerFactory(nullptr);
}

TEST_F(SessionPageTest, FlagsLeftByAPassThatEndedEarlyGetTheNextPass) {
    // The first action names an asset that does not exist, and its pass ends early there. The
    // second action's flag has to be served all the same.
    Load({MakeAction(TActionKind::Timer, 1, "gone"), MakeAction(TActionKind::Timer, 1, SilentId)});
    // The flags are made by hand because no session is started. Atomics can be neither copied nor
    // moved, so the vector cannot be resized and a new one of the right size takes its place.
    FireFlags = std::vector<std::atomic<bool>>(2);
    FireFlags[0] = true;
    FireFlags[1] = true;
    Page->ThreadReSync->SetEnabled(true);
    // The first pass clears the flag of row 0 and ends before row 1. The timer stays enabled
    // because a flag is left.
    Timers.Advance(10);
    EXPECT_FALSE(FireFlags[0]);
    EXPECT_TRUE(FireFlags[1]);
    EXPECT_TRUE(Page->ThreadReSync->Enabled());
    // The second pass takes the flag of row 1. With none left the timer goes quiet, so nothing
    // polls while idle.
    Timers.Advance(10);
    EXPECT_FALSE(FireFlags[1]);
    EXPECT_FALSE(Page->ThreadReSync->Enabled());
}
