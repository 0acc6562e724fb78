/*
 * Drives the application's hint controller with a simulated mouse and a manual clock. The fixture
 * puts two probe controls side by side on a form; when the pause is over, the controller sends
 * CM_HINTSHOW to the control under the mouse, and the probe records the proposal and may change or
 * refuse it. The tests then look at the window the controller shows. They fix three times: 500 ms
 * before a first hint, 50 ms when moving on from a visible one, and 2500 ms until a hint goes by
 * itself.
 */
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/HintController.h"
#include "tests/platform/vcl/framework/Framework.h"

#include <functional>
#include <string>

namespace {

using vcl::Bounds;
using vcl::Point;

// A control that records the CM_HINTSHOW it receives and lets a test answer it.
class THintProbe : public vcl::TControl {
public:
    using vcl::TControl::TControl;
    // LParam carries the address of the controller's own THintInfo, so what the callback changes
    // there takes effect. The copy is stored before the callback runs, so Seen holds what the
    // controller proposed, not the answer. The message ends here and does not reach TControl.
    void WndProc(vcl::TMessage& message) override {
        if (message.Msg == vcl::CM_HINTSHOW) {
            auto& info = *reinterpret_cast<vcl::THintInfo*>(message.LParam);
            Seen.push_back(info);
            if (OnHintShow)
                OnHintShow(info, message);
            return;
        }
        vcl::TControl::WndProc(message);
    }
    std::vector<vcl::THintInfo> Seen;
    std::function<void(vcl::THintInfo&, vcl::TMessage&)> OnHintShow;
};

// The probes touch: First covers x 10 to 109 of the form and Second 110 to 209, so the mouse can
// pass from one to the other without crossing the bare form.
class HintsTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        Form = ShowForm(); // client area at (100, 100), 400 x 300
        First = Probe(Bounds(10, 10, 100, 40), "Save|Saves the session to disk");
        Second = Probe(Bounds(110, 10, 100, 40), "Open");
    }
    // The form owns the probe, so a test frees one only to check that case. Setting ShowHint also
    // ends following the parent's setting.
    THintProbe* Probe(const vcl::TRect& bounds, const std::string& hint) {
        auto* probe = vcl::Create<THintProbe>(Form);
        probe->SetParent(Form);
        probe->SetBoundsRect(bounds);
        probe->SetHint(hint);
        probe->SetShowHint(true);
        return probe;
    }
    // Null while no hint is showing.
    vcl::THintWindow* Shown() { return App->HintController().ShownWindow(); }
    // Moves the mouse to a point of the form's client area.
    void MoveTo(int x, int y) { Backend->MouseMove(Point(100 + x, 100 + y)); }

    vcl::TForm* Form = nullptr;
    THintProbe* First = nullptr;
    THintProbe* Second = nullptr;
};

TEST_F(HintsTest, ShowsTheShortHintBelowTheCursorAfterThePause) {
    MoveTo(20, 20);
    // One millisecond short of the pause, not even the question has been sent to the control.
    Timers.Advance(499);
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_TRUE(First->Seen.empty());
    Timers.Advance(1);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->Text(), "Save");
    ASSERT_EQ(First->Seen.size(), 1u);
    const vcl::THintInfo& info = First->Seen[0];
    EXPECT_EQ(info.HintControl, First);
    EXPECT_EQ(info.HintStr, "Save");
    // The mouse is at (20, 20) on the form, which is (10, 10) in the probe and (120, 120) on the
    // screen. The proposed place is 20 pixels below it, at (120, 140).
    EXPECT_EQ(info.CursorPos, Point(10, 10));
    EXPECT_EQ(info.CursorRect, First->ClientRect());
    EXPECT_EQ(info.HintMaxWidth, 1920);
    EXPECT_EQ(info.HintPos, Point(120, 140));
    const vcl::TRect size = Shown()->CalcHintRect(1920, "Save", nullptr);
    EXPECT_EQ(Shown()->BoundsRect(), Bounds(120, 140, size.Width(), size.Height()));
    // Shown without taking the focus.
    EXPECT_TRUE(Form->Active());
    EXPECT_FALSE(Shown()->Active());
    EXPECT_NE(Shown()->ExStyle() & vcl::WS_EX_NOACTIVATE, 0u);
    // Moving inside the control keeps it; no second CM_HINTSHOW.
    MoveTo(30, 25);
    // Well within the 2500 ms that a hint stays, so the timeout plays no part here.
    Timers.Advance(1000);
    EXPECT_NE(Shown(), nullptr);
    EXPECT_EQ(First->Seen.size(), 1u);
}

TEST_F(HintsTest, WhichControlsShowHints) {
    auto* panel = vcl::Create<vcl::TPanel>(Form);
    panel->SetParent(Form);
    panel->SetBounds(0, 100, 300, 150);
    auto* inner = vcl::Create<THintProbe>(Form);
    inner->SetParent(panel);
    inner->SetBounds(10, 10, 50, 50);
    struct Case {
        const char* Name;
        std::function<void()> Setup;
        const char* Expected; // the hint shown, nullptr for none
    };
    const Case cases[] = {
        {"own ShowHint off",
         [&] {
             inner->SetHint("Inner");
             inner->SetShowHint(false);
         },
         nullptr},
        {"follows the parent that shows hints",
         [&] {
             inner->SetHint("Inner");
             inner->SetParentShowHint(true);
             panel->SetShowHint(true);
         },
         "Inner"},
        {"follows the parent that does not",
         [&] {
             inner->SetHint("Inner");
             inner->SetParentShowHint(true);
         },
         nullptr},
        {"empty hint", [&] { inner->SetShowHint(true); }, nullptr},
        {"only a '|' long part",
         [&] {
             // The short hint is the part before the '|', which is empty here.
             inner->SetHint("|Long only");
             inner->SetShowHint(true);
         },
         nullptr},
        {"the parent's hint when the control does not show hints",
         [&] {
             inner->SetHint("Inner");
             inner->SetShowHint(false);
             panel->SetShowHint(true);
             panel->SetHint("Panel");
         },
         "Panel"},
        {"hints off for the application",
         [&] {
             inner->SetHint("Inner");
             inner->SetShowHint(true);
             App->ShowHint = false;
         },
         nullptr},
    };
    for (const Case& c : cases) {
        // The cases share their controls, so the mouse first goes to a bare part of the form,
        // which ends the last hint, and the properties go back to the same start. ParentShowHint
        // is set after ShowHint, because setting ShowHint can turn it off.
        MoveTo(5, 5);
        panel->SetShowHint(false);
        panel->SetParentShowHint(true);
        panel->SetHint("");
        inner->SetHint("");
        inner->SetShowHint(false);
        App->ShowHint = true;
        c.Setup();
        // The panel starts at (0, 100) and the inner control at (10, 10) in it, so this point is
        // (10, 10) within the inner control.
        MoveTo(20, 120);
        Timers.Advance(500);
        if (c.Expected) {
            ASSERT_NE(Shown(), nullptr) << c.Name;
            EXPECT_EQ(Shown()->Text(), c.Expected) << c.Name;
        } else {
            EXPECT_EQ(Shown(), nullptr) << c.Name;
        }
    }
    EXPECT_TRUE(First->ShowHint());
    EXPECT_FALSE(First->ParentShowHint());
}

TEST_F(HintsTest, TheControlMayChangeOrRefuseTheHint) {
    First->OnHintShow = [](vcl::THintInfo& info, vcl::TMessage&) {
        info.HintStr = "Changed text";
        info.HintPos = Point(300, 50);
    };
    MoveTo(20, 20);
    Timers.Advance(500);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->Text(), "Changed text");
    EXPECT_EQ(Shown()->BoundsRect().TopLeft(), Point(300, 50));

    // A result other than zero refuses the hint.
    Second->OnHintShow = [](vcl::THintInfo&, vcl::TMessage& message) { message.Result = 1; };
    MoveTo(150, 20);
    // Long enough to show that the control is asked once and a refusal is not followed by another
    // question.
    Timers.Advance(2000);
    EXPECT_EQ(Second->Seen.size(), 1u);
    EXPECT_EQ(Shown(), nullptr);

    // An emptied text shows nothing either.
    First->OnHintShow = [](vcl::THintInfo& info, vcl::TMessage&) { info.HintStr.clear(); };
    MoveTo(20, 20);
    Timers.Advance(2000);
    EXPECT_EQ(First->Seen.size(), 2u);
    EXPECT_EQ(Shown(), nullptr);
}

TEST_F(HintsTest, StaysInsideTheWorkArea) {
    // A monitor whose work area ends above a bottom panel and left of a side panel.
    Backend->SetMonitors({{Bounds(0, 0, 1920, 1080), vcl::Rect(0, 0, 1880, 1040), true}});
    // The screen object has to read the monitors again before the new work area counts.
    vcl::Screen->UpdateMonitors();
    Form->SetBounds(1500, 760, 400, 300);
    First->SetHint("A hint long enough to pass the right edge of the work area");
    // On the screen these points lie at x 1515, 1600 and 1520, so a hint wider than 365 pixels
    // that began at the cursor would pass 1880 from all three and has to move left.
    for (const vcl::TPoint cursor : {Point(15, 15), Point(100, 45), Point(20, 35)}) {
        Backend->MouseMove(Point(1500 + 200, 760 + 200)); // off the control
        Backend->MouseMove(Point(1500 + cursor.X, 760 + cursor.Y));
        Timers.Advance(500);
        ASSERT_NE(Shown(), nullptr);
        const vcl::TRect r = Shown()->BoundsRect();
        EXPECT_GE(r.Left, 0);
        EXPECT_LE(r.Right, 1880);
        EXPECT_LE(r.Bottom, 1040);
        EXPECT_GE(r.Top, 0);
    }
    // Near the bottom: the hint goes above the cursor.
    First->SetBounds(10, 240, 100, 40);
    Backend->MouseMove(Point(1500 + 200, 760 + 100));
    Backend->MouseMove(Point(1500 + 20, 760 + 270)); // y 1030
    Timers.Advance(500);
    ASSERT_NE(Shown(), nullptr);
    // Twenty pixels below the cursor would be y 1050, past the work area's end at 1040, so the
    // hint's bottom edge lies at the cursor's own 1030 instead.
    EXPECT_EQ(Shown()->BoundsRect().Bottom, 1030);
    EXPECT_EQ(Shown()->BoundsRect().Right, 1880);
}

TEST_F(HintsTest, HidesOnLeaveClickKeyTimeoutAndFormHide) {
    struct Case {
        const char* Name;
        std::function<void()> Action;
    };
    const Case cases[] = {
        {"leave to the form", [&] { MoveTo(300, 200); }},
        {"leave the window", [&] { Backend->MouseMove(Point(1000, 900)); }},
        {"click", [&] { Backend->Click(Point(120, 120)); }},
        {"key", [&] { Backend->PressKey(vcl::VK_SPACE); }},
        {"timeout", [&] { Timers.Advance(2500); }},
        {"form hidden", [&] { Form->Hide(); }},
    };
    for (const Case& c : cases) {
        // Needed after a case that hid the form.
        Form->Show();
        // After a click, a key or a timeout the mouse may still be over the control, where the
        // hint does not return. Leaving first makes the next move a new entry.
        MoveTo(300, 200);
        MoveTo(20, 20);
        Timers.Advance(500);
        ASSERT_NE(Shown(), nullptr) << c.Name;
        // Kept because Shown() is null after the action, while the window itself is still
        // examined: it must be hidden but not yet destroyed.
        vcl::THintWindow* window = Shown();
        c.Action();
        EXPECT_EQ(Shown(), nullptr) << c.Name;
        EXPECT_FALSE(window->Visible()) << c.Name;
        // It does not come back while the mouse stays where it is.
        Timers.Advance(5000);
        EXPECT_EQ(Shown(), nullptr) << c.Name;
    }
    // Just before the timeout it still shows.
    Form->Show();
    MoveTo(300, 200);
    MoveTo(20, 20);
    // The hint appears at 500 ms and stays 2500 ms, so this is its last millisecond.
    Timers.Advance(500 + 2499);
    EXPECT_NE(Shown(), nullptr);
}

TEST_F(HintsTest, FromOneHintToTheNextAfterTheShortPause) {
    MoveTo(20, 20);
    Timers.Advance(500);
    ASSERT_NE(Shown(), nullptr);
    MoveTo(150, 20); // straight onto the neighbour
    EXPECT_EQ(Shown(), nullptr);
    Timers.Advance(49);
    EXPECT_EQ(Shown(), nullptr);
    Timers.Advance(1);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->Text(), "Open");
    // One hint window at a time.
    int visible = 0;
    // Hint windows are forms and so may be listed by the screen even when hidden; those that are
    // visible are counted.
    for (int i = 0; i < vcl::Screen->FormCount(); ++i)
        visible += dynamic_cast<vcl::THintWindow*>(vcl::Screen->Forms(i)) && vcl::Screen->Forms(i)->Visible();
    EXPECT_EQ(visible, 1);

    // After a pause without hint the full pause applies again.
    MoveTo(300, 200);
    MoveTo(20, 20);
    // No time passed over the bare form, so it is the move off the controls that brings back the
    // full pause: 50 ms are not enough, 50 + 450 are.
    Timers.Advance(50);
    EXPECT_EQ(Shown(), nullptr);
    Timers.Advance(450);
    EXPECT_NE(Shown(), nullptr);
}

TEST_F(HintsTest, LeavingTheCursorRectShowsTheHintAgain) {
    // CursorRect is in the control's coordinates and bounds the area for which the hint holds.
    // When the mouse leaves it, the controller hides the hint and asks the same control again.
    // Form x 20 is 10 in the control, the left half; form x 80 is 70, the right half.
    First->OnHintShow = [](vcl::THintInfo& info, vcl::TMessage&) {
        // One hint per half of the control.
        info.CursorRect = info.CursorPos.X < 50 ? vcl::Rect(0, 0, 50, 40) : vcl::Rect(50, 0, 100, 40);
        info.HintStr = info.CursorPos.X < 50 ? "Left" : "Right";
    };
    MoveTo(20, 20);
    Timers.Advance(500);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->Text(), "Left");
    MoveTo(80, 20);
    EXPECT_EQ(Shown(), nullptr);
    // A hint was showing just before, so the short pause applies although the control is the same.
    Timers.Advance(50);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->Text(), "Right");
}

TEST_F(HintsTest, AControlFreedWhileWaitingOrShowing) {
    MoveTo(20, 20);
    // Freed during the pause: the controller must forget the control, or the timer would send
    // CM_HINTSHOW to a destroyed object.
    vcl::Free(First);
    Timers.Advance(1000);
    EXPECT_EQ(Shown(), nullptr);
    MoveTo(150, 20);
    Timers.Advance(500);
    ASSERT_NE(Shown(), nullptr);
    // Freed while its hint shows: the hint goes at once, without the clock moving, and the
    // controller keeps no pointer to the control.
    vcl::Free(Second);
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_EQ(App->HintController().HintControl(), nullptr);
}

} // namespace
