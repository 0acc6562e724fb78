/*
 * Exercises the control tree through its public interface: parenting and Z order, published
 * properties, the align and anchor engine, message delivery, mouse, wheel, focus and keys, window
 * creation and clipped drawing. Tests typically show a form, build small controls on it with the
 * helpers below, then drive them through setters or simulated input from Backend. What happened is
 * read back from bounds, counters or log vectors filled by event handlers and by overridden
 * message methods. Order matters in nearly all of them, because later steps build on the layout,
 * focus or capture that earlier steps left behind. The shown form has its client origin at screen
 * (100, 100) and measures 400 x 300, which is where the expected coordinates come from.
 */
#include "tests/platform/vcl/framework/Framework.h"

#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

#include <functional>
#include <string>
#include <vector>

using namespace vcl;

namespace {

// A bare windowed control that serves as a probe: it can report each message, record those in one
// number range, pass them on to its own children and let hit tests fall through.
class TPanelish : public TCustomControl {
public:
    explicit TPanelish(TComponent* owner) : TCustomControl(owner) {}
    std::vector<uint32_t> Received;
    bool Transparent = false;
    bool Rebroadcast = false;
    // Called before the inherited handling, so a handler sees a message before the control has
    // reacted to it. May stay empty.
    std::function<void(const TMessage&)> OnMessage;
    void WndProc(TMessage& message) override {
        if (OnMessage)
            OnMessage(message);
        // The inherited handling has to run first: it fills in Result for a hit test, and the
        // HTTRANSPARENT below must replace that answer rather than be replaced by it.
        TCustomControl::WndProc(message);
        if (message.Msg == WM_NCHITTEST && Transparent)
            message.Result = HTTRANSPARENT;
        // Both ends are included. Restricting the record to this range keeps the ordinary window
        // messages out of Received, so tests can compare the whole vector.
        if (message.Msg >= 1536 && message.Msg <= 2036) {
            Received.push_back(message.Msg);
            // Broadcast reaches direct children only, so a message travels one level further for
            // each control that has this flag set.
            if (Rebroadcast)
                Broadcast(message);
        }
    }
};

// Builds a panel inside parent. The result belongs to its owner, so callers delete it only when
// the deletion is what they test.
TPanelish* Panel(TWinControl* parent, TRect r, TAlign align = alNone) {
    // The new panel shares its parent's owner, and an ownerless parent becomes the owner itself.
    // Nested panels therefore end up with one common owner, whatever their depth.
    auto* p = Create<TPanelish>(parent->Owner() ? parent->Owner() : parent);
    // Bounds and alignment are set while there is no parent yet, so the control joins its parent
    // with both already in place.
    p->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    p->SetAlign(align);
    p->SetParent(parent);
    return p;
}

} // namespace

using ControlTreeTest = FrameworkTest;

TEST_F(ControlTreeTest, ChildrenKeepZOrderAndFollowTheirParent) {
    TForm* form = ShowForm();
    TPanelish* a = Panel(form, Bounds(0, 0, 50, 50));
    TPanelish* b = Panel(form, Bounds(10, 10, 50, 50));
    EXPECT_EQ(form->Controls(0), a);
    // Index 0 is the bottom of the Z order. The list goes from a, b to b, a, which puts a at index
    // 1.
    a->BringToFront();
    EXPECT_EQ(form->Controls(1), a);
    // Moving b takes it off the form's list and keeps its bounds, now relative to a. Client point
    // (1, 2) is then at 100 + 0 + 10 + 1 = 111 and 100 + 0 + 10 + 2 = 112 on the screen.
    b->SetParent(a);
    EXPECT_EQ(form->ControlCount(), 1);
    EXPECT_EQ(b->Parent(), a);
    EXPECT_EQ(b->ClientToScreen({1, 2}), (TPoint{100 + 0 + 10 + 1, 100 + 0 + 10 + 2}));
    EXPECT_EQ(b->ScreenToClient({111, 112}), (TPoint{1, 2}));
    // b already sits inside a, so this would close a loop in the parent chain. The attempt must
    // throw.
    EXPECT_THROW(a->SetParent(static_cast<TWinControl*>(b)), EInvalidOperation);
    // A parent going away takes its children with it and leaves the owner's list consistent.
    const int owned = App->ComponentCount() + form->ComponentCount();
    delete a;
    EXPECT_EQ(form->ControlCount(), 0);
    // Two fewer, for a and its child b. Adding both counts makes the check independent of whether
    // the application or the form owns the panels.
    EXPECT_EQ(App->ComponentCount() + form->ComponentCount(), owned - 2);
}

TEST_F(ControlTreeTest, ControlPropertiesArePublishedWithPaths) {
    TForm* form = ShowForm();
    TPanelish* p = Panel(form, Bounds(0, 0, 50, 50));
    // The dotted name walks from the control into its Margins object; the enumeration and the set
    // below are written as text by the names of their values.
    SetOrdProp(*p, "Margins.Left", 9);
    SetPropValue(*p, "Align", std::string("alClient"));
    SetPropValue(*p, "Anchors", std::string("[akLeft,akBottom]"));
    EXPECT_EQ(p->Margins()->Left(), 9);
    EXPECT_EQ(p->Align(), alClient);
    EXPECT_EQ(std::get<std::string>(GetPropValue(*p, "Anchors")), "[akLeft,akBottom]");
    // Top still has its default value and need not be stored, while Left was changed to 9 above
    // and must be.
    EXPECT_FALSE(IsStoredProp(*p->Margins(), *GetPropInfo(*p->Margins(), "Top")));
    EXPECT_TRUE(IsStoredProp(*p->Margins(), *GetPropInfo(*p->Margins(), "Left")));
}

// ---- align engine ----

struct AlignCase {
    const char* Name;
    TAlign Align;
    // Passed to SetAlignWithMargins. The margins themselves are set in every case, so cases with
    // false also prove that they are ignored.
    bool WithMargins;
    // Edges as left, top, right, bottom in the form's client coordinates, not a width and height.
    TRect Expected;
};

// Readable, stable test names and messages: the case's own name instead of its bytes.
void PrintTo(const AlignCase& c, std::ostream* os) {
    *os << c.Name;
}

class AlignEngineTest : public FrameworkTest, public testing::WithParamInterface<AlignCase> {};

// The padding leaves the area (10, 20) to (370, 260). With margins 1, 2, 3, 4 a top control starts
// at 10 + 1 = 11 and 20 + 2 = 22, ends at 370 - 3 = 367 and keeps its height of 80, so its bottom
// is 102. A right control keeps its width of 70 instead: 367 - 70 = 297. With alNone neither
// padding nor margins move the control.
TEST_P(AlignEngineTest, PlacesOneControlInThePaddedClientArea) {
    const AlignCase& c = GetParam();
    TForm* form = ShowForm(); // 400 x 300
    // The four values are left, top, right and bottom distances, unlike the position and size that
    // a control's SetBounds takes.
    form->Padding()->SetBounds(10, 20, 30, 40);
    TPanelish* p = Panel(form, Bounds(50, 60, 70, 80));
    p->Margins()->SetBounds(1, 2, 3, 4);
    p->SetAlignWithMargins(c.WithMargins);
    p->SetAlign(c.Align);
    EXPECT_EQ(p->BoundsRect(), c.Expected) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Cases, AlignEngineTest,
                         testing::Values(AlignCase{"top", alTop, false, Rect(10, 20, 370, 100)},
                                         AlignCase{"bottom", alBottom, false, Rect(10, 180, 370, 260)},
                                         AlignCase{"left", alLeft, false, Rect(10, 20, 80, 260)},
                                         AlignCase{"right", alRight, false, Rect(300, 20, 370, 260)},
                                         AlignCase{"client", alClient, false, Rect(10, 20, 370, 260)},
                                         AlignCase{"top margins", alTop, true, Rect(11, 22, 367, 102)},
                                         AlignCase{"right margins", alRight, true, Rect(297, 22, 367, 256)},
                                         AlignCase{"client margins", alClient, true, Rect(11, 22, 367, 256)},
                                         AlignCase{"none", alNone, true, Rect(50, 60, 120, 140)}),
                         [](const testing::TestParamInfo<AlignCase>& info) {
                             // Googletest does not accept spaces in a test name, so "top margins"
                             // becomes "top_margins". The names must also stay unique within the
                             // suite.
                             std::string n = info.param.Name;
                             for (char& ch : n)
                                 if (ch == ' ')
                                     ch = '_';
                             return n;
                         });

// Top and bottom controls take the full width first, the left one gets the height between them,
// and the client control fills what remains, whatever the order of creation.
TEST_F(ControlTreeTest, AlignedControlsStackAndTheClientTakesTheRest) {
    TForm* form = ShowForm();
    TPanelish* top2 = Panel(form, Bounds(0, 100, 10, 30), alTop);
    // Created after top2 and yet expected above it: creation order alone does not decide how
    // controls of the same alignment stack.
    TPanelish* top1 = Panel(form, Bounds(0, 0, 10, 20), alTop);
    TPanelish* left = Panel(form, Bounds(0, 0, 40, 10), alLeft);
    TPanelish* client = Panel(form, Bounds(0, 0, 5, 5), alClient);
    TPanelish* bottom = Panel(form, Bounds(0, 0, 10, 25), alBottom);
    // Changing a constraint lays the form out again. The height drops from 25 to 15, so the bottom
    // control starts at 300 - 15 = 285, and the left and client controls grow down to that line.
    bottom->Constraints()->SetMaxHeight(15);
    EXPECT_EQ(top1->BoundsRect(), Rect(0, 0, 400, 20));
    EXPECT_EQ(top2->BoundsRect(), Rect(0, 20, 400, 50));
    EXPECT_EQ(bottom->BoundsRect(), Rect(0, 285, 400, 300));
    EXPECT_EQ(left->BoundsRect(), Rect(0, 50, 40, 285));
    EXPECT_EQ(client->BoundsRect(), Rect(40, 50, 400, 285));
    // Hiding a control gives its space to the others; resizing the form re-lays everything out.
    top1->Hide();
    EXPECT_EQ(top2->BoundsRect(), Rect(0, 0, 400, 30));
    form->SetBounds(100, 100, 500, 400);
    // top2 now ends at 30 and the bottom control starts at 400 - 15 = 385; the left control still
    // takes 40.
    EXPECT_EQ(client->BoundsRect(), Rect(40, 30, 500, 385));
}

// The form grows by 100 x 40. An edge that is anchored keeps its distance to the parent's edge, so
// anchoring opposite sides stretches a control and anchoring one side moves it.
TEST_F(ControlTreeTest, AnchorsFollowTheParentsSizeAndConstraintsClamp) {
    TForm* form = ShowForm(); // 400 x 300
    TPanelish* right = Panel(form, Bounds(300, 10, 50, 20));
    right->SetAnchors({akTop, akRight});
    TPanelish* stretch = Panel(form, Bounds(10, 10, 100, 100));
    stretch->SetAnchors({akLeft, akTop, akRight, akBottom});
    // Stretching would give 100 + 100 = 200, and the constraint cuts that to 150. The height has
    // no limit and becomes 100 + 40 = 140.
    stretch->Constraints()->SetMaxWidth(150);
    TPanelish* free = Panel(form, Bounds(100, 100, 20, 20));
    // With no anchors the control moves by half of the growth: 100 + 100 / 2 = 150 across and 100
    // + 40 / 2 = 120 down.
    free->SetAnchors({});
    form->SetBounds(100, 100, 500, 340);
    EXPECT_EQ(right->BoundsRect(), Bounds(400, 10, 50, 20));
    EXPECT_EQ(stretch->BoundsRect(), Bounds(10, 10, 150, 140));
    EXPECT_EQ(free->BoundsRect(), Bounds(150, 120, 20, 20));
}

TEST_F(ControlTreeTest, AutoSizeFitsTheChildrenAndRealignIsGuarded) {
    TForm* form = ShowForm();
    TPanelish* box = Panel(form, Bounds(0, 0, 10, 10));
    box->Padding()->SetBounds(2, 2, 2, 2);
    Panel(box, Bounds(5, 5, 30, 20));
    Panel(box, Bounds(0, 0, 10, 15), alTop);
    box->SetAutoSize(true);
    // The first child reaches 5 + 30 = 35 across and 5 + 20 = 25 down, and the padding adds 2 on
    // each far side. The top strip ends at 2 + 15 = 17 and takes its width from the box, so it
    // does not decide the size.
    EXPECT_EQ(box->Width(), 35 + 2);
    EXPECT_EQ(box->Height(), 25 + 2);

    // A resize handler that changes the layout again during the pass does not recurse forever.
    TPanelish* client = Panel(form, Bounds(0, 0, 10, 10), alClient);
    int resizes = 0;
    // Every call raises the left margin by one and so asks for yet another width. The layout would
    // never settle by itself; only the guard in the align pass ends it.
    client->OnResize = [&](TObject*) {
        ++resizes;
        form->Realign();
        client->Margins()->SetLeft(client->Margins()->Left() + 1);
        client->SetAlignWithMargins(true);
    };
    form->SetBounds(100, 100, 420, 320);
    // Just a ceiling that tells a bounded number of passes from a runaway one; the exact count is
    // not part of the contract.
    EXPECT_LT(resizes, 20);
}

// ---- messages ----

TEST_F(ControlTreeTest, BroadcastReachesDirectChildrenOnlyUnlessTheyPassItOn) {
    TForm* form = ShowForm();
    TPanelish* a = Panel(form, Bounds(0, 0, 50, 50));
    TPanelish* inner = Panel(a, Bounds(0, 0, 10, 10));
    TMessage m{1537, 0, 0, 0};
    form->Broadcast(m);
    EXPECT_EQ(a->Received, (std::vector<uint32_t>{1537}));
    EXPECT_TRUE(inner->Received.empty());
    a->Rebroadcast = true;
    TMessage m2{1538, 0, 0, 0};
    form->Broadcast(m2);
    // The vector holds 1538 alone, which also shows that 1537 never arrived at the inner panel.
    EXPECT_EQ(inner->Received, (std::vector<uint32_t>{1538}));
    EXPECT_EQ(a->Perform(WM_NCHITTEST), HTCLIENT);
}

TEST_F(ControlTreeTest, ChangesReachTheControlAsNotifications) {
    TForm* form = ShowForm();
    TPanelish* p = Panel(form, Bounds(0, 0, 50, 50));
    TPanelish* child = Panel(p, Bounds(0, 0, 10, 10));
    child->SetParentColor(true);
    std::vector<std::string> log;
    // Installed after the panels are built, so the log starts with the first change below and not
    // with the messages of their creation.
    p->OnMessage = [&](const TMessage& m) {
        switch (m.Msg) {
        case WM_MOVE:
            // The low 16 bits hold x and the high bits y: position (5, 6) arrives as 0x00060005.
            // WM_SIZE packs width and height the same way.
            log.push_back("move " + std::to_string(m.LParam & 0xFFFF) + "," + std::to_string(m.LParam >> 16));
            break;
        case WM_SIZE:
            log.push_back("size " + std::to_string(m.LParam & 0xFFFF) + "," + std::to_string(m.LParam >> 16));
            break;
        case CM_VISIBLECHANGED:
            log.push_back("visible " + std::to_string(m.WParam));
            break;
        case CM_ENABLEDCHANGED:
            log.push_back("enabled");
            break;
        }
    };
    // Only the position differs here and only the size in the next call, so each must yield
    // exactly one message.
    p->SetBounds(5, 6, 50, 50);
    p->SetBounds(5, 6, 70, 80);
    p->SetBounds(5, 6, 70, 80); // no change, no message
    p->Hide();
    p->Show();
    p->SetEnabled(false);
    p->SetEnabled(false);
    EXPECT_EQ(log, (std::vector<std::string>{"move 5,6", "size 70,80", "visible 0", "visible 1", "enabled"}));
    // A child that takes its parent's colour follows every change of it.
    p->SetColor(0x123456);
    EXPECT_EQ(child->Color(), TColor(0x123456));
    // Giving the child a colour of its own switches ParentColor off, which is why the parent's
    // next change no longer reaches it.
    child->SetColor(0x654321);
    EXPECT_FALSE(child->ParentColor());
    p->SetColor(0x111111);
    EXPECT_EQ(child->Color(), TColor(0x654321));
}

// ---- mouse ----

TEST_F(ControlTreeTest, HitTestingPassesThroughTransparentControls) {
    TForm* form = ShowForm();
    TPanelish* below = Panel(form, Bounds(10, 10, 100, 100));
    // Same bounds as below but created later, so it lies on top and gets the first click. Screen
    // point (150, 150) is (50, 50) on the form.
    TPanelish* above = Panel(form, Bounds(10, 10, 100, 100));
    int belowClicks = 0, aboveClicks = 0;
    below->OnClick = [&](TObject*) { ++belowClicks; };
    above->OnClick = [&](TObject*) { ++aboveClicks; };
    Backend->Click({150, 150});
    EXPECT_EQ(aboveClicks, 1);
    // The panel now answers hit tests with HTTRANSPARENT, and the search goes on to the sibling
    // underneath.
    above->Transparent = true;
    EXPECT_EQ(form->ControlAtPos({50, 50}), below);
    Backend->Click({150, 150});
    EXPECT_EQ(belowClicks, 1);
    EXPECT_EQ(aboveClicks, 1);
    // A disabled control takes no clicks; a hidden one is not hit.
    below->SetEnabled(false);
    Backend->Click({150, 150});
    EXPECT_EQ(belowClicks, 1);
    below->Hide();
    // below is hidden and above still lets the point through, so no control is left to find.
    EXPECT_EQ(form->ControlAtPos({50, 50}, true), nullptr);
}

TEST_F(ControlTreeTest, MouseEnterLeaveCaptureAndClickRules) {
    TForm* form = ShowForm();
    TPanelish* a = Panel(form, Bounds(0, 0, 100, 100));
    TPanelish* b = Panel(form, Bounds(200, 0, 100, 100));
    std::vector<std::string> log;
    a->OnMouseEnter = [&](TObject*) { log.push_back("enter a"); };
    a->OnMouseLeave = [&](TObject*) { log.push_back("leave a"); };
    b->OnMouseEnter = [&](TObject*) { log.push_back("enter b"); };
    a->OnMouseMove = [&](TObject*, TShiftState, int x, int) { log.push_back("move a " + std::to_string(x)); };
    a->OnClick = [&](TObject*) { log.push_back("click a"); };
    Backend->MouseMove({110, 110});
    Backend->MouseDown({110, 110});
    // Pressing the button captures the mouse, and the release below ends the capture.
    EXPECT_TRUE(a->MouseCapture());
    Backend->MouseMove({350, 110}); // captured: moves still go to a, in its coordinates
    Backend->MouseUp({350, 110});
    EXPECT_FALSE(a->MouseCapture());
    // Enter and leave follow the pointer even during capture, while the move goes to a: 350 - 100
    // = 250 in its coordinates, beyond its width of 100. The release out there adds no click.
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "move a 10", "leave a", "enter b", "move a 250"}));
    // Released outside: no click. Released inside: a click.
    Backend->Click({150, 150});
    EXPECT_EQ(log.back(), "click a");
    // A second press in time is a double click, with ssDouble in the shift state.
    a->OnDblClick = [&](TObject*) { log.push_back("double a"); };
    a->OnMouseDown = [&](TObject*, TMouseButton, TShiftState shift, int, int) {
        log.push_back(shift.Contains(ssDouble) ? "down double" : "down");
    };
    Backend->MouseDown({150, 150}, mbLeft, {}, true);
    // The double-click event comes before the mouse-down event of the same press.
    EXPECT_EQ(log[log.size() - 2], "double a");
    EXPECT_EQ(log.back(), "down double");
}

// The innermost control under the pointer is asked first. As long as a handler leaves handled
// false, the parent is asked next with the same delta.
TEST_F(ControlTreeTest, WheelGoesToTheControlUnderTheMouseAndBubblesUp) {
    TForm* form = ShowForm();
    TPanelish* outer = Panel(form, Bounds(0, 0, 200, 200));
    TPanelish* inner = Panel(outer, Bounds(0, 0, 50, 50));
    int outerDelta = 0;
    bool innerHandles = false;
    int innerSeen = 0;
    inner->OnMouseWheel = [&](TObject*, TShiftState, int delta, TPoint, bool& handled) {
        innerSeen += delta;
        handled = innerHandles;
    };
    outer->OnMouseWheel = [&](TObject*, TShiftState, int delta, TPoint pos, bool& handled) {
        outerDelta += delta;
        handled = true;
        EXPECT_EQ(pos, (TPoint{110, 110})); // screen coordinates
    };
    Backend->Wheel({110, 110}, -120);
    EXPECT_EQ(innerSeen, -120);
    EXPECT_EQ(outerDelta, -120);
    innerHandles = true;
    Backend->Wheel({110, 110}, 240);
    // Unchanged from the first turn, because inner reported the second one as handled.
    EXPECT_EQ(outerDelta, -120);
}

// ---- focus and keys ----

namespace {

// A tab stop that logs its focus messages and lets a test choose which keys it claims for itself.
class TFocusable : public TCustomControl {
public:
    explicit TFocusable(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
    intptr_t DlgCode = 0;
    // Not owned; null turns the logging off.
    std::vector<std::string>* Log = nullptr;

protected:
    void Dispatch(TMessage& message) override {
        if (message.Msg == WM_GETDLGCODE) {
            // Answered here without the inherited handling, so DlgCode alone decides whether keys
            // such as the arrows go to the control or to the form's navigation.
            message.Result = DlgCode;
            return;
        }
        if (Log && message.Msg == WM_SETFOCUS)
            Log->push_back("setfocus " + Name());
        if (Log && message.Msg == WM_KILLFOCUS)
            Log->push_back("killfocus " + Name());
        TCustomControl::Dispatch(message);
    }
};

// Unlike Panel, this makes the form the owner. The name is set because the log entries identify
// controls by it.
TFocusable* Focusable(TForm* form, const char* name, int x) {
    auto* c = Create<TFocusable>(form);
    c->SetName(name);
    c->SetBounds(x, 0, 20, 20);
    c->SetParent(form);
    return c;
}

} // namespace

TEST_F(ControlTreeTest, TabAndArrowsMoveTheFocusInTabOrder) {
    TForm* form = ShowForm();
    TFocusable* a = Focusable(form, "A", 0);
    TFocusable* b = Focusable(form, "B", 30);
    TFocusable* c = Focusable(form, "C", 60);
    std::vector<std::string> log;
    for (TFocusable* f : {a, b, c}) {
        f->Log = &log;
        // f is captured by value since the loop variable changes with each round; log is shared by
        // reference.
        f->OnEnter = [&log, f](TObject*) { log.push_back("enter " + f->Name()); };
        f->OnExit = [&log, f](TObject*) { log.push_back("exit " + f->Name()); };
    }
    // The tab order becomes C, A, B, and B is then taken out of tabbing. Tab from A therefore
    // skips B and wraps round to C, and Shift+Tab goes back the same way.
    c->SetTabOrder(0);
    b->SetTabStop(false);
    EXPECT_EQ(form->FindNextControl(nullptr, true, true, false), c);
    a->SetFocus();
    EXPECT_TRUE(a->Focused());
    Backend->PressKey(VK_TAB);
    EXPECT_TRUE(c->Focused());
    Backend->PressKey(VK_TAB, {ssShift});
    EXPECT_TRUE(a->Focused());
    // Arrows also reach controls that are no tab stops.
    Backend->PressKey(VK_RIGHT);
    EXPECT_TRUE(b->Focused());
    // For each change the old control gets its exit event and then its killfocus message, before
    // the new one gets enter and then setfocus.
    EXPECT_EQ(log, (std::vector<std::string>{"enter A", "setfocus A", "exit A", "killfocus A", "enter C",
                                             "setfocus C", "exit C", "killfocus C", "enter A", "setfocus A",
                                             "exit A", "killfocus A", "enter B", "setfocus B"}));
    // Hidden or disabled controls cannot take the focus.
    c->Hide();
    EXPECT_THROW(c->SetFocus(), EInvalidOperation);
    b->SetEnabled(false);
    // Disabling the focused control clears the active control instead of moving the focus to
    // another one.
    EXPECT_EQ(form->ActiveControl(), nullptr);
}

TEST_F(ControlTreeTest, KeysReachTheFocusedControlAfterKeyPreview) {
    TForm* form = ShowForm();
    TFocusable* a = Focusable(form, "A", 0);
    TFocusable* b = Focusable(form, "B", 30);
    a->SetFocus();
    std::vector<std::string> log;
    a->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) { log.push_back("a " + std::to_string(key)); };
    a->OnKeyPress = [&](TObject*, std::string& key) { log.push_back("press " + key); };
    form->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
        log.push_back("form " + std::to_string(key));
        // Setting the key to 0 swallows it. The entry is logged before that, so the log shows
        // "form 88" with no "a 88" after it.
        if (key == 'X')
            key = 0;
    };
    Backend->PressKey('Q');
    form->SetKeyPreview(true);
    Backend->PressKey('W');
    Backend->PressKey('X'); // swallowed by the form
    Backend->Char("é");
    // 'Q' is 81 and comes before the preview is on, so the form does not see it. PressKey yields
    // no key-press entries; those come from Char, which passes a whole UTF-8 character.
    EXPECT_EQ(log, (std::vector<std::string>{"a 81", "form 87", "a 87", "form 88", "press é"}));
    // A control that keeps the arrows gets them instead of the navigation.
    a->DlgCode = DLGC_WANTARROWS;
    Backend->PressKey(VK_RIGHT);
    EXPECT_TRUE(a->Focused());
    EXPECT_EQ(log.back(), "a " + std::to_string(VK_RIGHT));
    EXPECT_FALSE(b->Focused());
}

// ---- realization and window clipping ----

namespace {

// Counts how often its window is created, so tests can tell a first creation from a repeated one.
class TRealizing : public TPanelish {
public:
    using TPanelish::TPanelish;
    int Created = 0;

protected:
    void CreateWnd() override {
        TPanelish::CreateWnd();
        // Counted only after the inherited call has returned, so a creation that throws is not
        // included.
        ++Created;
    }
};

} // namespace

TEST_F(ControlTreeTest, ControlsAreRealizedWhenVisibleOnARealizedParent) {
    // Created without being shown, so there is no window yet and the children cannot be realized
    // on joining it.
    auto* form = Create<TForm>(App.get());
    auto* shown = Create<TRealizing>(form);
    shown->SetParent(form);
    auto* hidden = Create<TRealizing>(form);
    hidden->Hide();
    hidden->SetParent(form);
    auto* inner = Create<TRealizing>(form);
    inner->SetParent(hidden);
    EXPECT_FALSE(shown->HandleAllocated());

    form->Show(); // the window exists: the visible controls are realized, parents first
    EXPECT_EQ(shown->Created, 1);
    EXPECT_FALSE(hidden->HandleAllocated());
    inner->HandleNeeded(); // realizes the hidden parent on the way
    EXPECT_TRUE(hidden->HandleAllocated());
    EXPECT_TRUE(inner->HandleAllocated());
    hidden->Show();
    // Its window was already made through inner, so showing it must not create a second one.
    EXPECT_EQ(hidden->Created, 1);

    // Leaving the parent unrealizes; coming back realizes again. Without a form there is no window.
    hidden->SetParent(nullptr);
    EXPECT_FALSE(inner->HandleAllocated());
    // The parent chain now ends at hidden, with no form above it, so there is nothing to realize
    // the window on.
    EXPECT_THROW(inner->HandleNeeded(), EInvalidOperation);
    hidden->SetParent(form);
    EXPECT_EQ(hidden->Created, 2);
    // The whole subtree comes back with its parent: inner was first created by HandleNeeded and
    // now a second time.
    EXPECT_EQ(inner->Created, 2);

    // Controls read from designed values are realized once reading is over.
    TRealizing* read = nullptr;
    // The callback runs while the form counts as being read, which holds realization back until
    // ReadComponent is finished.
    ReadComponent(form, [&] {
        read = Create<TRealizing>(form);
        read->SetParent(form);
        EXPECT_EQ(read->Created, 0);
    });
    EXPECT_EQ(read->Created, 1);
}

TEST_F(ControlTreeTest, AWindowedControlDrawsAroundItsChildrenAndTheSiblingsAboveIt) {
    TForm* form = ShowForm();
    TPanelish* parent = Panel(form, Bounds(0, 0, 100, 100));
    parent->SetColor(clRed);
    TPanelish* child = Panel(parent, Bounds(10, 10, 20, 20));
    child->SetColor(clBlue);
    TPanelish* above = Panel(form, Bounds(90, 90, 30, 30));
    above->SetColor(clLime);
    // Paints everything once, so that the child and the sibling already show their colours before
    // the parent draws over its area.
    App->ProcessMessages();
    // The parent fills its whole canvas outside a paint pass, as a control drawing on its window.
    parent->Canvas().Brush().SetColor(clYellow);
    parent->Canvas().FillRect(Rect(0, 0, 100, 100));
    // Pixels read as alpha, blue, green, red from the high byte down, so yellow is 0xFF00FFFF and
    // blue is 0xFFFF0000. The fill covers all three points: (5, 5) is the parent alone, (15, 15)
    // lies in the child and (95, 95) where above overlaps the parent.
    EXPECT_EQ(form->PresentedPixel(5, 5), 0xFF00FFFFu);   // yellow
    EXPECT_EQ(form->PresentedPixel(15, 15), 0xFFFF0000u); // the child stays blue
    EXPECT_EQ(form->PresentedPixel(95, 95), 0xFF00FF00u); // the sibling above stays green
}
