/*
 * Checks the common base of the windowed controls: how backgrounds are composed from parents and
 * siblings, when pictures are drawn and let go, and how input, messages and scaling arrive. Tests
 * build small trees with Add, change one control, then compare the probes' counters or pixels read
 * through Pixel, which first runs pending paints. Three coordinate systems meet here: bounds are
 * relative to the parent, pixels to the form, and the mouse to the screen, where the form starts
 * at (100, 100). The order of the Add calls counts, because it sets the ComponentIndex that
 * decides which siblings show through.
 */
#include "design/core/Lumo.Controls.h"
#include "platform/vcl/graphics/Canvas.h"
#include "tests/platform/vcl/framework/Framework.h"

#include <string>
#include <vector>

using namespace Lumo;
using vcl::Bounds;
using vcl::Rect;
using vcl::TRect;

namespace {

// The bytes run blue, green, red from the top, so Red is 0x0000FF and Opaque(Red) is 0xFF0000FF.
constexpr vcl::TColor Red = 0x0000FF, Blue = 0xFF0000, Green = 0x00FF00, White = 0xFFFFFF, Black = 0;

// $AABBGGRR of an opaque colour, as the form reports its pixels.
uint32_t Opaque(vcl::TColor c) {
    return 0xFF000000u | c;
}

// A control that paints its background, then a black square of 4 x 4 pixels at its centre, and
// counts what happens to it.
class TProbe : public FXWindowsControl {
public:
    explicit TProbe(vcl::TComponent* owner) : FXWindowsControl(owner) {}
    // Switched off where the black square would hide the background a test wants to read.
    bool Mark = true;
    // Also counts the paints caused by adding and setting up, so tests reset it or compare it with
    // an earlier reading.
    int Paints = 0;
    int Layouts = 0;
    std::vector<uint32_t> Received;
    // The sizes asked for, as "70x40", one for each SetBounds call. Within the class the name
    // hides vcl::Bounds, so rectangles here have to be built with Rect.
    std::vector<std::string> Bounds;
    std::vector<uint16_t> KeysDown;

    // The order is needed: the background would cover a mark drawn before it. The base comes last,
    // so whatever it adds lies on top of both.
    void PaintContent() override {
        ++Paints;
        PaintBackground(false);
        if (Mark) {
            Buffer().Brush().SetColor(Black);
            // Half open on both axes: in a control 40 wide the mark covers 18 up to, but not
            // including, 22.
            Buffer().FillRect(Rect(Width() / 2 - 2, Height() / 2 - 2, Width() / 2 + 2, Height() / 2 + 2));
        }
        FXWindowsControl::PaintContent();
    }
    // Only counts; the base version is not called.
    void RecalculateLayout() override { ++Layouts; }
    void WndProc(vcl::TMessage& message) override {
        // The range takes in 1535 and 2037, which must not be passed on to children, so that a
        // wrongly passed one would be seen.
        if (message.Msg >= 1500 && message.Msg <= 2100)
            Received.push_back(message.Msg);
        FXWindowsControl::WndProc(message);
    }
    void SetBounds(int l, int t, int w, int h) override {
        // Noted before the base applies it, so this is the requested size even if the control ends
        // up with another.
        Bounds.push_back(std::to_string(w) + "x" + std::to_string(h));
        FXWindowsControl::SetBounds(l, t, w, h);
    }
    void KeyDown(uint16_t& key, vcl::TShiftState shift) override {
        // Noted before the base sees the key, since the base gets it by reference and could change
        // it.
        KeysDown.push_back(key);
        FXWindowsControl::KeyDown(key, shift);
    }
    using FXWindowsControl::FAutoFocusLine;
    using FXWindowsControl::PresentedBuffer;
};

// A parent without a mark or counters: its area is plain background, so any other colour found
// there comes from a child.
class TContainer : public FXContainerWindowsControl {
public:
    explicit TContainer(vcl::TComponent* owner) : FXContainerWindowsControl(owner) {}
    void PaintContent() override {
        PaintBackground(false);
        FXContainerWindowsControl::PaintContent();
    }
};

class TMenu : public vcl::TComponent, public IFXContextMenu {
public:
    explicit TMenu(vcl::TComponent* owner) : vcl::TComponent(owner) {}
    std::vector<vcl::TPoint> Shown;
    // Opens nothing; it keeps the requested points in call order.
    void PopupAtPoint(vcl::TPoint point) override { Shown.push_back(point); }
};

class WindowsControlTest : public FrameworkTest {
protected:
    // A shown form at (100, 100), 400 x 300, white.
    vcl::TForm* Form() {
        if (!FForm) {
            FForm = ShowForm();
            FForm->SetColor(White);
        }
        return FForm;
    }
    template <class T = TProbe> T* Add(vcl::TWinControl* parent, TRect r, vcl::TColor color) {
        // The form owns the control whatever its parent is, so ComponentIndex follows the order of
        // the Add calls across the whole tree.
        auto* c = vcl::Create<T>(Form());
        c->SetColor(color);
        c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        c->SetParent(parent);
        return c;
    }
    uint32_t Pixel(int x, int y) {
        App->ProcessMessages();
        // Without running the pending paints first, the pixel would come from the picture before
        // the change.
        return Form()->PresentedPixel(x, y);
    }

private:
    vcl::TForm* FForm = nullptr;
};

} // namespace

// ---- background composition ----

TEST_F(WindowsControlTest, TransparentControlShowsItsParentAndTheLowerSiblingsByComponentIndex) {
    auto* parent = Add<TContainer>(Form(), Bounds(10, 10, 200, 150), Red);
    auto* lower = Add(parent, Bounds(20, 20, 40, 40), Blue);
    lower->Mark = false;
    lower->SetTransparent(false);
    auto* probe = Add(parent, Bounds(40, 40, 100, 80), Green);
    // Made after the probe (a higher ComponentIndex) but sent below it: it is not a lower sibling.
    auto* later = Add(parent, Bounds(120, 40, 60, 40), Blue);
    later->SetTransparent(false);
    later->Mark = false;
    later->SendToBack();
    // Composes the probe once more now that all its siblings have their final colour, mark and
    // order.
    probe->Redraw();

    struct Case {
        const char* Where;
        // Each sum adds the parent's origin, 10, to a point inside the parent. Parent point (45,
        // 45) lies in both the lower sibling (20 to 60) and the probe (from 40); (130, 50) lies in
        // both the probe and the later sibling.
        int X, Y; // in the form
        uint32_t Expected;
    } cases[] = {
        {"over the lower sibling", 10 + 45, 10 + 45, Opaque(Blue)},
        {"over the parent only", 10 + 100, 10 + 100, Opaque(Red)},
        {"over the later sibling below in z-order", 10 + 130, 10 + 50, Opaque(Red)},
        {"the probe's own drawing", 10 + 40 + 50, 10 + 40 + 40, Opaque(Black)},
        {"the parent outside the probe", 10 + 5, 10 + 5, Opaque(Red)},
        {"the form", 5, 5, Opaque(White)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pixel(c.X, c.Y), c.Expected) << c.Where;

    // An opaque control shows its own colour instead.
    probe->SetTransparent(false);
    EXPECT_EQ(Pixel(10 + 45, 10 + 45), Opaque(Green));
}

TEST_F(WindowsControlTest, LowerSiblingsDrawTheirChildrenCutAtTheInnerMarginsInPlace) {
    auto* lower = Add<TContainer>(Form(), Bounds(0, 0, 200, 150), Red);
    lower->InnerMarginsFill()->SetLeft(10);
    auto* child = Add(lower, Bounds(0, 20, 40, 40), Blue); // cut at x = 10; its mark at 18..22
    child->SetTransparent(false);
    // Transparent and laid over the container, so the pixels below are what the probe composed
    // from the container and its child, not the container's own picture.
    auto* probe = Add(Form(), Bounds(0, 0, 100, 100), White);
    probe->Mark = false;
    probe->Redraw();
    // The child starts at (0, 20), so the centre of its mark is (20, 40). Had the inner margin
    // moved the child instead of cutting it, the mark would lie elsewhere.
    EXPECT_EQ(Pixel(20, 40), Opaque(Black)) << "the child's mark where it lies";
    EXPECT_EQ(Pixel(30, 40), Opaque(Blue));
    EXPECT_EQ(Pixel(5, 40), Opaque(Red)) << "the child is cut at the inner margin";
}

TEST_F(WindowsControlTest, OpacityMultipliesThroughTransparentParentsOnly) {
    struct Case {
        const char* Name;
        bool ParentTransparent;
        float ParentOpacity;
        float GrandParentOpacity;
        float Own;
        // Own 50 % times the parent's 50 % is 25 %, and 0.25 * 255 = 63.75 gives 64. In the second
        // row the grandparent's 10 % would bring this down to about 6, so 64 shows that the walk
        // stops at the opaque parent, whose own opacity still counts.
        uint8_t Alpha;
    } cases[] = {
        {"transparent parent at 50", true, 50, 100, 50, 64},
        {"opaque parent at 50: grandparent not consulted", false, 50, 10, 50, 64},
        {"transparent chain up to the grandparent", true, 50, 50, 100, 64},
        {"full", false, 100, 100, 100, 255},
    };
    for (const Case& c : cases) {
        auto* grand = Add<TContainer>(Form(), Bounds(0, 0, 300, 200), Red);
        grand->SetOpacity(c.GrandParentOpacity);
        grand->SetTransparent(true);
        auto* parent = Add<TContainer>(grand, Bounds(10, 10, 200, 150), Red);
        parent->SetTransparent(c.ParentTransparent);
        parent->SetOpacity(c.ParentOpacity);
        auto* probe = Add(parent, Bounds(10, 10, 50, 50), Green);
        probe->SetOpacity(c.Own);
        EXPECT_EQ(PercentToAlpha(probe->EffectiveOpacity()), c.Alpha) << c.Name;
        vcl::Free(grand);
    }

    // Presented at half opacity over its composed background: the black mark over the red parent.
    auto* parent = Add<TContainer>(Form(), Bounds(0, 0, 200, 150), Red);
    auto* probe = Add(parent, Bounds(10, 10, 50, 50), Green);
    probe->SetOpacity(50);
    // (35, 35) is the centre of the mark. Black at half opacity over red leaves half of 255, 0x7F,
    // in the red byte. At (15, 15) the composed red lies over the same red and does not change.
    EXPECT_EQ(Pixel(35, 35), 0xFF00007Fu);
    EXPECT_EQ(Pixel(15, 15), Opaque(Red));
    probe->SetInvisible(true);
    EXPECT_EQ(Pixel(35, 35), Opaque(Red));
}

TEST_F(WindowsControlTest, AHiddenBranchKeepsNoPicturesAndIsDrawnWhenItShowsAgain) {
    auto* page = Add<TContainer>(Form(), Bounds(0, 0, 200, 150), Red);
    auto* opaque = Add(page, Bounds(20, 20, 40, 40), Green);
    opaque->SetTransparent(false);
    auto* clear = Add(page, Bounds(100, 20, 40, 40), Blue);
    EXPECT_EQ(Pixel(25, 25), Opaque(Green));
    EXPECT_EQ(Pixel(40, 40), Opaque(Black)) << "the opaque control's mark";
    EXPECT_EQ(Pixel(105, 25), Opaque(Red)) << "the transparent one shows the page";

    page->SetVisible(false);
    EXPECT_EQ(Pixel(25, 25), Opaque(White));
    // Checked for both kinds, since an opaque and a transparent control must each give up their
    // picture when only their parent hides.
    EXPECT_TRUE(opaque->PresentedBuffer().Empty());
    EXPECT_TRUE(clear->PresentedBuffer().Empty());
    // Changes while hidden wait for the branch to show.
    const int paints = opaque->Paints;
    // Both changes must be visible later although neither they nor the redraw request paints now.
    opaque->SetColor(Blue);
    opaque->Mark = false;
    opaque->Redraw();
    EXPECT_EQ(opaque->Paints, paints);
    EXPECT_TRUE(opaque->PresentedBuffer().Empty());

    page->SetVisible(true);
    // The centre, where the mark was black before: blue here proves both the new colour and the
    // missing mark.
    EXPECT_EQ(Pixel(40, 40), Opaque(Blue)) << "the opaque control drawn again, with its change";
    EXPECT_EQ(Pixel(105, 25), Opaque(Red));
    EXPECT_EQ(Pixel(5, 5), Opaque(Red));

    // A hidden container that is drawn elsewhere (an item template) keeps drawing.
    auto* items = Add<TContainer>(Form(), Bounds(210, 0, 100, 100), Green);
    // Set before hiding, and the item is added only afterwards, so its first picture is drawn
    // entirely within a hidden container.
    items->SetDrawnWhileHidden(true);
    items->SetVisible(false);
    auto* item = Add(items, Bounds(0, 0, 30, 30), Blue);
    item->Redraw();
    EXPECT_FALSE(item->InHiddenBranch());
    EXPECT_EQ(item->PresentedBuffer().Width(), 30);
    EXPECT_EQ(Pixel(215, 5), Opaque(White)) << "but is not shown in place";
    // Nor does it lose its pictures when a container around it hides.
    auto* holder = Add<TContainer>(Form(), Bounds(210, 110, 100, 100), Green);
    items->SetParent(holder);
    // Gives the item a picture under its new parents, so there is something to lose when the
    // holder hides.
    item->Redraw();
    holder->SetVisible(false);
    EXPECT_EQ(item->PresentedBuffer().Width(), 30);
}

TEST_F(WindowsControlTest, AnIdlePictureIsLetGoAndDrawnAgainWhenPresentedOrRead) {
    auto* list = Add(Form(), Bounds(10, 10, 200, 150), Green);
    list->SetTransparent(false);
    list->SetReleasesIdlePicture(true);
    // A transparent child over the list's black mark (at 98..102, 73..77 of the list).
    auto* child = Add(list, Bounds(90, 65, 40, 40), Red);
    child->Mark = false;
    // The mark's centre in form coordinates, (110, 85). The transparent child covers this point,
    // so the black arrives through the child's composed background.
    const auto mark = [&] { return Pixel(10 + 100, 10 + 75); };
    EXPECT_EQ(mark(), Opaque(Black));

    // Drawn every second, the picture stays.
    for (int i = 0; i < 3; ++i) {
        Timers.Advance(1000);
        list->Redraw();
        EXPECT_TRUE(list->HoldsPicture()) << "redraw " << i;
    }
    // Nothing draws or reads the list in these 1500 ms, which is long enough for the default delay
    // to run out.
    Timers.Advance(1500);
    // HoldsPicture only asks. PresentedBuffer, used in the next check, brings a released picture
    // back, so swapping the two checks would hide the release.
    EXPECT_FALSE(list->HoldsPicture()) << "at rest";
    EXPECT_FALSE(list->PresentedBuffer().Empty()) << "reading the picture draws it again";
    EXPECT_TRUE(list->HoldsPicture());

    // A child that draws reads the list's picture under it.
    Timers.Advance(1500);
    // The extra paint counted below is expected only if the picture is really gone at this point.
    ASSERT_FALSE(list->HoldsPicture());
    const int paints = list->Paints;
    child->Redraw();
    EXPECT_EQ(list->Paints, paints + 1);
    EXPECT_EQ(mark(), Opaque(Black)) << "the child shows the list's mark";

    // The window's own picture goes as well; painting it again presents the list's picture.
    Timers.Advance(1500);
    ASSERT_FALSE(list->HoldsPicture());
    // With both pictures released, the pixels below need the form painted again, and that in turn
    // needs the list's picture.
    ASSERT_FALSE(Form()->HoldsPicture());
    EXPECT_EQ(Pixel(10 + 20, 10 + 20), Opaque(Green));
    EXPECT_EQ(mark(), Opaque(Black));
    EXPECT_TRUE(list->HoldsPicture());

    // Turned off, the picture is kept.
    list->SetReleasesIdlePicture(false);
    // Twice the time that released the picture before.
    Timers.Advance(3000);
    EXPECT_TRUE(list->HoldsPicture());
    EXPECT_FALSE(list->PresentedBuffer().Empty());

    // With a brief delay (a list drawn in bursts), reading the picture keeps it as drawing does.
    list->SetReleasesIdlePicture(true, vcl::BriefPictureMs);
    list->Redraw();
    for (int i = 0; i < 3; ++i) {
        // The gaps add up to 1200 ms, well beyond the half second of the brief delay, while each
        // one stays under it. Only readings that restart the delay can keep the picture.
        Timers.Advance(400);
        EXPECT_FALSE(list->PresentedBuffer().Empty());
    }
    const int paintsWhileRead = list->Paints;
    Timers.Advance(400);
    EXPECT_TRUE(list->HoldsPicture());
    EXPECT_EQ(list->Paints, paintsWhileRead) << "read, not drawn again";
    // 400 + 100 ms since the last PresentedBuffer call. The HoldsPicture check in between does not
    // count as a reading, or the picture would still be there.
    Timers.Advance(100);
    EXPECT_FALSE(list->HoldsPicture()) << "half a second after the last reading";
}

TEST_F(WindowsControlTest, PropertiesKeepTheirRulesAndSizeCopiesWidthThenHeight) {
    auto* probe = Add(Form(), Bounds(0, 0, 50, 40), Green);
    // Inner margins wider than the control leave an empty client rectangle at the right edge.
    probe->InnerMarginsFill()->SetLeft(40);
    probe->InnerMarginsFill()->SetRight(30);
    // The margins ask for 40 + 30 of 50 pixels. The right edge is 50 - 30 = 20, and the left edge,
    // wanted at 40, is held back to 20, so the width is 0 and never negative.
    EXPECT_EQ(probe->ClientRect(), Rect(20, 0, 20, 40));

    probe->SetOpacity(40);
    // Values outside 0 to 100 are ignored, not clamped: clamping would give 100 and then 0, but 40
    // stays.
    probe->SetOpacity(150);
    probe->SetOpacity(-1);
    EXPECT_EQ(probe->Opacity(), 40);
    probe->SetInvisible(true);
    EXPECT_EQ(probe->Opacity(), 0);
    probe->SetInvisible(false);
    // Turning invisibility off gives full opacity; the 40 from before is not remembered.
    EXPECT_EQ(probe->Opacity(), 100);

    auto* other = Add(Form(), Bounds(0, 0, 70, 90), Green);
    // Add has already recorded a size, which would stand first in the list compared below.
    probe->Bounds.clear();
    probe->SetSize(other->Size());
    EXPECT_EQ(probe->Bounds, (std::vector<std::string>{"70x40", "70x90"}));

    // The outer margins reach the platform's margins used for alignment.
    probe->MarginsFill()->SetAround(3);
    probe->MarginsFill()->SetLeft(2);
    // The margin around and the one for the side add up: 3 + 2 = 5 on the left, while the top has
    // only the 3.
    EXPECT_EQ(probe->Margins()->Left(), 5);
    EXPECT_EQ(probe->Margins()->Top(), 3);
}

// ---- redraw rules ----

TEST_F(WindowsControlTest, RedrawHelpersWaitForAParentAWindowAndTheEndOfReading) {
    auto* hiddenForm = vcl::Create<vcl::TForm>(App.get());
    auto* orphan = vcl::Create<TProbe>(hiddenForm);
    // Called with neither parent nor window: each helper, and Redraw itself, has to return without
    // painting.
    orphan->RedrawIfReady();
    orphan->RelayoutAndRedrawIfReady();
    orphan->RecolorRelayoutAndRedrawIfReady();
    orphan->Redraw();
    EXPECT_EQ(orphan->Paints, 0) << "without a parent";
    orphan->SetParent(hiddenForm);
    orphan->RedrawIfReady();
    EXPECT_EQ(orphan->Paints, 0) << "without a window";
    EXPECT_FALSE(orphan->IsReadyToDraw());
    hiddenForm->Show();
    // Exactly one paint, so the requests refused earlier were dropped and not queued for the
    // window.
    EXPECT_EQ(orphan->Paints, 1) << "the window's first picture";
    EXPECT_FALSE(orphan->WindowNotCreated());

    TProbe* read = nullptr;
    // The calls inside run as if the form were being read from its stored state. The redraw and
    // opacity requests must not paint there; together they end in a single paint once reading is
    // over.
    vcl::ReadComponent(Form(), [&] {
        read = vcl::Create<TProbe>(Form());
        read->SetParent(Form());
        read->SetBounds(0, 0, 30, 30);
        read->RedrawIfReady();
        read->SetOpacity(50);
        EXPECT_EQ(read->Paints, 0) << "while reading";
    });
    EXPECT_EQ(read->Paints, 1) << "realized after reading";
    const int layouts = read->Layouts;
    read->RelayoutAndRedrawIfReady();
    EXPECT_EQ(read->Paints, 2);
    EXPECT_EQ(read->Layouts, layouts + 1);
}

TEST_F(WindowsControlTest, MovingUnderATransparentSiblingRedrawsItForTheOldAndTheNewPlace) {
    auto* moving = Add(Form(), Bounds(10, 10, 50, 50), Blue);
    auto* above = Add(Form(), Bounds(0, 0, 120, 120), Green);
    auto* opaqueAbove = Add(Form(), Bounds(0, 0, 120, 120), Green);
    opaqueAbove->SetTransparent(false);
    opaqueAbove->SendToBack(); // z-order does not matter, only ComponentIndex
    // Adding the controls and changing their settings may have painted them, and only the move is
    // to be counted.
    above->Paints = 0;
    opaqueAbove->Paints = 0;
    moving->SetBounds(30, 30, 50, 50);
    // One paint for the place left and one for the place taken. The opaque sibling shows nothing
    // of what lies below, so it has no reason to draw.
    EXPECT_EQ(above->Paints, 2);
    EXPECT_EQ(opaqueAbove->Paints, 0);
}

// ---- input ----

TEST_F(WindowsControlTest, MouseGivesHoverAndPressAndARightReleaseOpensTheContextMenu) {
    auto* probe = Add(Form(), Bounds(50, 50, 100, 80), Green);
    // Screen points: the form starts at (100, 100), so inside is form point (60, 60), which is
    // (10, 10) in the probe.
    const vcl::TPoint inside{100 + 60, 100 + 60}, outside{100 + 300, 100 + 250};
    struct Step {
        const char* Action;
        std::function<void()> Do;
        // The state after the step. The steps run in sequence on one probe, so each starts from
        // the state the one before it left; a right press does not change Hover.
        FXControlState State;
    } steps[] = {
        {"enter", [&] { Backend->MouseMove(inside); }, FXControlState::Hover},
        {"left press", [&] { Backend->MouseDown(inside); }, FXControlState::Press},
        {"left release", [&] { Backend->MouseUp(inside); }, FXControlState::Hover},
        {"right press", [&] { Backend->MouseDown(inside, vcl::mbRight); }, FXControlState::Hover},
        {"right release without menu", [&] { Backend->MouseUp(inside, vcl::mbRight); },
         FXControlState::Hover},
        {"leave", [&] { Backend->MouseMove(outside); }, FXControlState::None},
    };
    for (const Step& s : steps) {
        s.Do();
        EXPECT_EQ(probe->InteractionState(), s.State) << s.Action;
    }
    EXPECT_EQ(probe->PreviousInteractionState(), FXControlState::Hover);

    auto* menu = vcl::Create<TMenu>(Form());
    probe->SetPopupMenu(menu);
    Backend->Click(inside, vcl::mbRight);
    // The menu gets the point in screen coordinates, exactly as clicked.
    EXPECT_EQ(menu->Shown, (std::vector<vcl::TPoint>{inside}));
    vcl::Free(menu);
    // Freeing the menu has to clear the probe's pointer, or the next right release would call a
    // destroyed object.
    EXPECT_EQ(probe->PopupMenu(), nullptr);

    // Without hit testing the mouse goes to what lies below.
    probe->SetHitTest(false);
    Backend->MouseMove(inside);
    EXPECT_EQ(probe->InteractionState(), FXControlState::None);
}

TEST_F(WindowsControlTest, FocusLineShowsForTabNotForAClickAndFocusFlagsKeepKeys) {
    auto* first = Add(Form(), Bounds(10, 10, 60, 40), Green);
    auto* probe = Add(Form(), Bounds(100, 10, 60, 40), Green);
    probe->FAutoFocusLine = true;
    probe->Mark = false;
    // Form point (130, 30), inside the probe.
    const vcl::TPoint click{100 + 130, 100 + 30};

    Backend->Click(click);
    EXPECT_TRUE(probe->Focused());
    EXPECT_FALSE(probe->HasEnteredTab());
    EXPECT_EQ(Pixel(130, 10), Opaque(Green)) << "no line after a click";

    // The focus goes back to the control added before the probe, so that Tab moves it onto the
    // probe again, this time by keyboard.
    first->SetFocus();
    Backend->PressKey(vcl::VK_TAB);
    EXPECT_TRUE(probe->Focused());
    EXPECT_TRUE(probe->HasEnteredTab());
    // The line in the theme's foreground (black without a theme) along the top edge.
    EXPECT_NE(Pixel(130, 10), Opaque(Green));
    // The second row from the top, so the line is at least two pixels thick. The alpha byte is
    // masked off and the rest compared with Green.
    EXPECT_NE(Pixel(130, 11) & 0xFFFFFF, 0x00FF00u);

    // With the flag the left arrow arrives in KeyDown and does not move the focus; the flag covers
    // that key alone.
    probe->SetFocusFlags({FXFocusFlag::CatchLeft});
    Backend->PressKey(vcl::VK_LEFT);
    EXPECT_TRUE(probe->Focused());
    EXPECT_EQ(probe->KeysDown, (std::vector<uint16_t>{vcl::VK_LEFT}));
    Backend->PressKey(vcl::VK_TAB);
    EXPECT_FALSE(probe->Focused()) << "Tab still moves the focus";
}

// ---- messages and scaling ----

TEST_F(WindowsControlTest, DesignSystemMessagesReachChildrenAtEveryDepth) {
    auto* top = Add(Form(), Bounds(0, 0, 200, 200), Green);
    auto* middle = Add(top, Bounds(0, 0, 100, 100), Green);
    auto* deep = Add(middle, Bounds(0, 0, 50, 50), Green);
    for (uint32_t msg : {1535u, 1536u, 1537u, 2036u, 2037u})
        top->Perform(msg);
    const std::vector<uint32_t> passed{1536, 1537, 2036};
    // Only top is sent the messages, and 1535 and 2037 must stop there. Comparing the whole list
    // also shows that each arrives once and in order: deep must not get one from both top and
    // middle.
    EXPECT_EQ(middle->Received, passed);
    EXPECT_EQ(deep->Received, passed);
}

TEST_F(WindowsControlTest, ScalingScalesTheFontAndTheSideValues) {
    auto* container = Add<TContainer>(Form(), Bounds(0, 0, 200, 200), Red);
    auto* probe = Add(container, Bounds(10, 20, 30, 40), Green);
    probe->TextFont().SetHeight(-15);
    probe->MarginsFill()->SetAround(3);
    probe->InnerMarginsFill()->SetLeft(5);
    probe->PaddingFill()->SetVertical(-7);
    // Read after the properties are set, so layouts they cause are not counted as part of the
    // scaling.
    const int layouts = probe->Layouts;
    // Only the container is told to scale, by 3 / 2; everything checked below is on its child.
    container->ChangeScale(3, 2, true);
    EXPECT_EQ(probe->TextFont().Height(), -22); // -22.5 rounds half to even
    EXPECT_EQ(probe->MarginsFill()->GetAround(), 4);
    EXPECT_EQ(probe->Margins()->Top(), 4);
    // Side values drop the fraction towards zero, unlike the font height: 5 * 1.5 = 7.5 gives 7,
    // where half to even would give 8. Likewise 4.5 gives 4 and -10.5 gives -10.
    EXPECT_EQ(probe->InnerMarginsFill()->GetLeft(), 7);
    EXPECT_EQ(probe->PaddingFill()->GetVertical(), -10);
    EXPECT_EQ(probe->BoundsRect(), Bounds(15, 30, 45, 60));
    EXPECT_GE(probe->Layouts, layouts + 2); // scaling, then the resolution change
}
