/*
 * Builds plain and scrolling layouts on a shared form and checks how they align children, paint
 * their background, store their picture and scroll. Most scrolling tests start from a 200 x 150
 * viewport, add a child whose size decides the scroll ranges, then set a position or send wheel
 * deltas and read back positions, bounds and bar visibility. Ranges are worked out when the layout
 * realigns, so a test that changes a child's size must realign before reading them. The table
 * tests free their layout after each case, which keeps one case from covering or feeding the next.
 */
#include "design/controls/Lumo.Layouts.h"
#include "platform/vcl/Controls.h"
#include "tests/design/controls/ThemedFixture.h"

#include <chrono>
#include <thread>

using namespace Lumo;
using vcl::Bounds;
using vcl::TRect;

namespace {

// Exposes the wheel animations.
class TScrollLayout : public FXScrollLayout {
public:
    using FXScrollLayout::FXScrollLayout;
    FXIntAnim& AnimY() { return *FAnimY; }
    FXIntAnim& AnimX() { return *FAnimX; }
};

// Exposes the picture.
class TOpenLayout : public FXLayout {
public:
    using FXLayout::FXLayout;
    using FXWindowsControl::PresentedBuffer;
};

class LayoutsTest : public ThemedControlTest {
protected:
    void SetUp() override {
        ThemedControlTest::SetUp();
        // Forcing the light theme keeps the expected colours independent of the system setting; a
        // test that needs dark switches it itself.
        Theme().SetDarkThemeMode(FXDarkSetting::ForceLight);
    }
    // A 200 x 150 scroll layout at (10, 10) of the form, without wheel animation.
    TScrollLayout* MakeScroll() {
        auto* layout = vcl::Create<TScrollLayout>(Form);
        layout->SetBounds(10, 10, 200, 150);
        // With animation off a wheel step reaches its position at once, so tests can read it right
        // after the call.
        layout->SetScrollAnimation(false);
        layout->SetParent(Form);
        App->ProcessMessages();
        return layout;
    }
    // A plain child of the layout at the given bounds.
    vcl::TControl* AddChild(FXScrollLayout* layout, TRect r, vcl::TAlign align = vcl::alNone,
                            vcl::TAnchors anchors = {vcl::akLeft, vcl::akTop}) {
        // Bounds, anchors and alignment are set before the parent, so the layout first meets the
        // child in its final form. The Realign that follows brings ranges and bars up to date
        // before the caller looks at them.
        auto* child = vcl::Create<FXLayout>(Form);
        child->SetBoundsRect(r);
        child->SetAnchors(anchors);
        child->SetAlign(align);
        child->SetParent(layout);
        layout->Realign();
        return child;
    }
};

TEST_F(LayoutsTest, DefaultsOfTheLayouts) {
    // No parent is set, so the values read here are those the constructor leaves.
    auto* layout = vcl::Create<FXLayout>(Form);
    EXPECT_EQ(layout->Width(), 250);
    EXPECT_EQ(layout->Height(), 200);
    EXPECT_FALSE(layout->KeepSolid());
    EXPECT_EQ(layout->BackgroundColor(), FXBackgroundColor::Background);
    EXPECT_FALSE(layout->Transparent());
    EXPECT_FALSE(layout->TabStop());
    EXPECT_TRUE(layout->IsContainer());
    EXPECT_TRUE(layout->ControlStyle().Contains(vcl::csAcceptsControls));

    auto* scroll = vcl::Create<FXScrollLayout>(Form);
    EXPECT_TRUE(scroll->ShowScrollbars());
    EXPECT_TRUE(scroll->HandleScrolling());
    EXPECT_TRUE(scroll->ScrollAnimation());
    EXPECT_TRUE(scroll->ResetScrollPositionToTopOn());
    EXPECT_FALSE(scroll->KeepScrollClientWhenBarHidden());
    EXPECT_EQ(scroll->ScrollExtendX(), 100);
    EXPECT_EQ(scroll->ScrollExtendY(), 100);
    EXPECT_EQ(scroll->VertScroll().Width(), 12);
    EXPECT_EQ(scroll->HorzScroll().Height(), 12);
    EXPECT_EQ(scroll->VertScroll().Orientation(), FXOrientation::Vertical);
    EXPECT_EQ(scroll->HorzScroll().Orientation(), FXOrientation::Horizontal);
    // The tags tell the two bars apart: 0 for the vertical one, 1 for the horizontal one.
    EXPECT_EQ(scroll->VertScroll().Tag(), 0);
    EXPECT_EQ(scroll->HorzScroll().Tag(), 1);
    EXPECT_FALSE(scroll->VertScroll().TabStop());
    EXPECT_EQ(scroll->RangeX(), 0);
    EXPECT_EQ(scroll->RangeY(), 0);
}

// Children stack inside the layout's padding by their alignment.
TEST_F(LayoutsTest, AlignmentTable) {
    // The layout keeps its default 250 x 200, so a padding of 10 leaves 230 x 180. A child aligned
    // to an edge keeps its 40 pixels across that edge and fills the other direction: at the bottom
    // it starts at 200 - 10 - 40 = 150, at the right at 250 - 10 - 40 = 200. Without alignment the
    // padding does not move it.
    struct Case {
        vcl::TAlign Align;
        TRect Expected;
    };
    const Case cases[] = {
        {vcl::alTop, Bounds(10, 10, 230, 40)},     {vcl::alBottom, Bounds(10, 150, 230, 40)},
        {vcl::alLeft, Bounds(10, 10, 40, 180)},    {vcl::alRight, Bounds(200, 10, 40, 180)},
        {vcl::alClient, Bounds(10, 10, 230, 180)}, {vcl::alNone, Bounds(60, 70, 40, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Align));
        auto* layout = vcl::Create<FXLayout>(Form);
        layout->SetParent(Form);
        layout->PaddingFill()->SetAround(10);
        auto* child = vcl::Create<FXLayout>(Form);
        child->SetBounds(60, 70, 40, 40);
        child->SetAlign(c.Align);
        child->SetParent(layout);
        layout->Realign();
        EXPECT_EQ(child->BoundsRect(), c.Expected);
        vcl::Free(layout);
    }
}

// The layout's colour from the theme, in light and dark, as BackgroundColor says.
TEST_F(LayoutsTest, PaintsTheThemeBackground) {
    // KeepSolid varies between the cases but has no part in the expected colour, so the table also
    // shows that it does not change what is painted.
    struct Case {
        bool Dark;
        FXBackgroundColor Kind;
        bool KeepSolid;
    };
    const Case cases[] = {{false, FXBackgroundColor::Background, false},
                          {true, FXBackgroundColor::Background, true},
                          {false, FXBackgroundColor::Content, true},
                          {true, FXBackgroundColor::Content, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Dark << int(c.Kind) << c.KeepSolid);
        Theme().SetDarkThemeMode(c.Dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
        auto* layout = vcl::Create<FXLayout>(Form);
        layout->SetBounds(20, 20, 100, 80);
        layout->SetBackgroundColor(c.Kind);
        layout->SetKeepSolid(c.KeepSolid);
        layout->SetParent(Form);
        layout->UpdateTheme(false);
        const FXColorSet& system = Theme().SystemColor;
        const TColor expected = c.Kind == FXBackgroundColor::Content
                                    ? Theme().SystemColor.GetBackGroundInterior()
                                    : system.GetBackGround();
        EXPECT_EQ(Pixel(60, 60), Opaque(expected));
        // Background() reports the theme's plain background for both kinds, even when the interior
        // colour is what gets painted.
        EXPECT_EQ(layout->Background(), system.GetBackGround());
        vcl::Free(layout);
    }
}

TEST_F(LayoutsTest, AnOpaqueLayoutKeepsItsPictureAsOnePixelThatShowsEverywhere) {
    auto* layout = vcl::Create<TOpenLayout>(Form);
    layout->SetBounds(20, 20, 100, 80);
    layout->SetParent(Form);
    layout->CustomColors()->SetEnabled(true);
    // The light variant is enough because SetUp forces the light theme.
    layout->CustomColors()->SetLightBackGround(0x0000FF);
    layout->UpdateTheme(false);
    // A transparent child composes its background from the layout's picture.
    auto* child = vcl::Create<TOpenLayout>(Form);
    child->SetTransparent(true);
    child->SetBounds(40, 30, 50, 40);
    child->SetParent(layout);
    App->ProcessMessages();
    // An opaque layout of one colour needs no more than one stored pixel, which is stretched over
    // its area when shown. The points below check that stretch at the first corner, at the last
    // pixel (20 + 100 - 1, 20 + 80 - 1) and at (70, 60), which lies inside the transparent child.
    EXPECT_EQ(layout->PresentedBuffer().Width(), 1);
    EXPECT_EQ(layout->PresentedBuffer().Height(), 1);
    for (const vcl::TPoint p : {vcl::TPoint{20, 20}, vcl::TPoint{119, 99}, vcl::TPoint{70, 60}})
        EXPECT_EQ(Pixel(p.X, p.Y), Opaque(0x0000FF)) << p.X << ", " << p.Y;
    EXPECT_EQ(Pixel(19, 19), Opaque(0xFFFFFF)) << "the form around it";
    EXPECT_EQ(child->PresentedBuffer().Width(), 1) << "a transparent layout on one colour is that colour";

    // A transparent layout over a sibling shows that sibling: it keeps its whole picture.
    auto* over = vcl::Create<TOpenLayout>(Form);
    over->SetTransparent(true);
    // This reaches 5 pixels past the child's right edge (95 against 90) and 5 below its bottom (75
    // against 70), so the child covers it in part only and the picture stays 40 wide.
    over->SetBounds(55, 45, 40, 30);
    over->SetParent(layout);
    App->ProcessMessages();
    EXPECT_EQ(over->PresentedBuffer().Width(), 40);
    vcl::Free(over);

    // Over a one-colour sibling that covers it all, it is that colour; over one that covers a part,
    // or that has something on it, it keeps its whole picture.
    struct Case {
        const char* Name;
        TRect Below;
        bool ChildOnBelow;
        // Expected width of the upper layout's picture: 1 when it collapses to a colour, 40 when
        // it is kept whole.
        int Width;
    };
    // The upper layout spans columns 35 to 74 and rows 30 to 59. The first sibling spans 30 to 99
    // by 25 to 74 and covers it; the second ends at column 49 and leaves 25 columns uncovered.
    const Case cases[] = {{"covered", Bounds(30, 25, 70, 50), false, 1},
                          {"covered in part", Bounds(30, 25, 20, 50), false, 40},
                          {"covered by one with a child", Bounds(30, 25, 70, 50), true, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* below = vcl::Create<TOpenLayout>(Form);
        below->SetBounds(c.Below.Left, c.Below.Top, c.Below.Width(), c.Below.Height());
        below->SetParent(layout);
        if (c.ChildOnBelow) {
            auto* mark = vcl::Create<TOpenLayout>(Form);
            // In the layout's coordinates the mark takes columns 30 to 34 and rows 25 to 29, just
            // outside the upper layout. The picture must stay whole all the same: that the sibling
            // has a child is enough, wherever the child lies.
            mark->SetBounds(0, 0, 5, 5);
            mark->SetParent(below);
        }
        auto* above = vcl::Create<TOpenLayout>(Form);
        above->SetTransparent(true);
        above->SetBounds(35, 30, 40, 30);
        above->SetParent(layout);
        App->ProcessMessages();
        EXPECT_EQ(above->PresentedBuffer().Width(), c.Width);
        vcl::Free(above);
        vcl::Free(below);
    }

    // Translucent, it keeps its whole picture again, and so does the child that shows it.
    layout->SetOpacity(50);
    layout->Redraw();
    EXPECT_EQ(layout->PresentedBuffer().Width(), 100);
    EXPECT_EQ(child->PresentedBuffer().Width(), 50);
    // An opaque control's background is its own colour.
    EXPECT_EQ(Pixel(25, 25), Opaque(0x0000FF));
}

TEST_F(LayoutsTest, ContentThatFitsHidesBothBars) {
    auto* layout = MakeScroll();
    // A child of 150 x 100 stays inside the 200 x 150 viewport, so no scroll extension is added
    // and both ranges remain zero.
    AddChild(layout, Bounds(0, 0, 150, 100));
    EXPECT_EQ(layout->RangeX(), 0);
    EXPECT_EQ(layout->RangeY(), 0);
    EXPECT_FALSE(layout->VertScroll().Visible());
    EXPECT_FALSE(layout->HorzScroll().Visible());
    EXPECT_EQ(layout->ClientRect(), Bounds(0, 0, 200, 150));
}

// The ranges follow the children that grow toward the far edges; the other bar's thickness is
// left out of the length the content is seen in.
TEST_F(LayoutsTest, RangeTable) {
    using vcl::akBottom;
    using vcl::akLeft;
    using vcl::akRight;
    using vcl::akTop;
    // A range is the child's far edge plus the default extension of 100, less the visible length,
    // and it is zero while the child fits. Tall gives 400 + 100 - 150 = 350. With both bars shown
    // each takes 12 from the other's length, so both gives 500 - 188 = 312 and 500 - 138 = 362.
    // Children anchored or aligned to the far edge follow the viewport's size and add nothing in
    // that direction.
    struct Case {
        const char* Name;
        TRect Child;
        vcl::TAlign Align;
        vcl::TAnchors Anchors;
        int RangeX, RangeY;
    };
    const Case cases[] = {
        {"tall", Bounds(0, 0, 100, 400), vcl::alNone, {akLeft, akTop}, 0, 350},
        {"wide", Bounds(0, 0, 400, 100), vcl::alNone, {akLeft, akTop}, 300, 0},
        {"both", Bounds(0, 0, 400, 400), vcl::alNone, {akLeft, akTop}, 312, 362},
        {"offset", Bounds(50, 100, 100, 100), vcl::alNone, {akLeft, akTop}, 0, 150},
        {"left and right", Bounds(0, 0, 400, 100), vcl::alNone, {akLeft, akTop, akRight}, 0, 0},
        {"top and bottom", Bounds(0, 0, 100, 400), vcl::alNone, {akLeft, akTop, akBottom}, 0, 0},
        {"client", Bounds(0, 0, 400, 400), vcl::alClient, {akLeft, akTop}, 0, 0},
        {"top", Bounds(0, 0, 100, 400), vcl::alTop, {akLeft, akTop}, 0, 350},
        {"left", Bounds(0, 0, 400, 100), vcl::alLeft, {akLeft, akTop}, 300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* layout = MakeScroll();
        AddChild(layout, c.Child, c.Align, c.Anchors);
        layout->Realign();
        EXPECT_EQ(layout->RangeX(), c.RangeX);
        EXPECT_EQ(layout->RangeY(), c.RangeY);
        EXPECT_EQ(layout->HorzScroll().Visible(), c.RangeX > 0);
        EXPECT_EQ(layout->VertScroll().Visible(), c.RangeY > 0);
        vcl::Free(layout);
    }
}

TEST_F(LayoutsTest, BarsSitAtTheEdgesAndShrinkTheClientArea) {
    auto* layout = MakeScroll();
    AddChild(layout, Bounds(0, 0, 400, 400));
    EXPECT_EQ(layout->VertScroll().BoundsRect(), Bounds(188, 0, 12, 150));
    // The horizontal bar stops at 188, where the vertical one begins, so the corner belongs to the
    // vertical bar.
    EXPECT_EQ(layout->HorzScroll().BoundsRect(), Bounds(0, 138, 188, 12));
    EXPECT_EQ(layout->ClientRect(), Bounds(0, 0, 188, 138));
}

TEST_F(LayoutsTest, OnlyHorizontalEnabledSpansTheWidth) {
    auto* layout = MakeScroll();
    layout->SetEnableVertical(false);
    AddChild(layout, Bounds(0, 0, 400, 400));
    EXPECT_FALSE(layout->VertScroll().Visible());
    ASSERT_TRUE(layout->HorzScroll().Visible());
    // With the vertical direction disabled there is no bar to leave room for, so this one takes
    // the full 200 pixels.
    EXPECT_EQ(layout->HorzScroll().BoundsRect(), Bounds(0, 138, 200, 12));
}

TEST_F(LayoutsTest, HiddenBarsAndShowScrollbarsOff) {
    auto* layout = MakeScroll();
    layout->SetShowScrollbars(false);
    AddChild(layout, Bounds(0, 0, 400, 400));
    // Hiding the bars leaves the range in place, and the client area gets back the 12 pixels each
    // bar would take.
    EXPECT_GT(layout->RangeY(), 0);
    EXPECT_FALSE(layout->VertScroll().Visible());
    EXPECT_FALSE(layout->HorzScroll().Visible());
    EXPECT_EQ(layout->ClientRect(), Bounds(0, 0, 200, 150));
}

TEST_F(LayoutsTest, PositionsMoveTheChildren) {
    auto* layout = MakeScroll();
    vcl::TControl* free = AddChild(layout, Bounds(0, 0, 400, 400));
    vcl::TControl* top = AddChild(layout, Bounds(0, 0, 50, 30), vcl::alTop);
    // Alignment decides where this child sits, so its top is read back and the scrolled position
    // is compared with that value.
    const int topY = top->Top();
    layout->SetPositionY(100);
    layout->SetPositionX(40);
    EXPECT_EQ(free->Left(), -40);
    EXPECT_EQ(free->Top(), -100);
    EXPECT_EQ(top->Top(), topY - 100);
    // LastScroll holds the positions as (X, Y), positive, while the children move by the negated
    // amounts.
    EXPECT_EQ(layout->LastScroll, vcl::TPoint(40, 100));
    // The bars stay at the edges.
    EXPECT_EQ(layout->VertScroll().Left(), 188);
    EXPECT_EQ(layout->HorzScroll().Top(), 138);
    layout->SetPositionY(0);
    layout->SetPositionX(0);
    // Scrolling back must restore the exact bounds, so neither an offset nor a changed size may be
    // left behind by the moves.
    EXPECT_EQ(free->BoundsRect(), Bounds(0, 0, 400, 400));
}

// Without a shown window the layout moves its windowed children itself, not the bars.
TEST_F(LayoutsTest, PositionsMoveTheChildrenOfAHiddenLayout) {
    auto* layout = MakeScroll();
    vcl::TControl* child = AddChild(layout, Bounds(0, 0, 400, 400));
    // Hidden before the position changes, so that the move takes the path for a window that is not
    // shown.
    Form->Hide();
    layout->SetPositionY(100);
    EXPECT_EQ(child->Top(), -100);
    EXPECT_EQ(layout->VertScroll().Top(), 0);
    EXPECT_EQ(layout->HorzScroll().Top(), 138);
}

TEST_F(LayoutsTest, ShrinkingContentKeepsTheRangeUntilThePositionReturns) {
    auto* layout = MakeScroll();
    vcl::TControl* child = AddChild(layout, Bounds(0, 0, 100, 400));
    ASSERT_EQ(layout->RangeY(), 350);
    layout->SetPositionY(250);
    // The shorter child would give a range of 200 + 100 - 150 = 150, less than the current
    // position of 250. The old range of 350 stays, so the view does not jump while it is scrolled.
    child->SetHeight(200);
    layout->Realign();
    EXPECT_EQ(layout->RangeY(), 350);
    EXPECT_EQ(layout->PositionY(), 250);
    EXPECT_EQ(child->Top(), -250);
    layout->SetPositionY(0);
    // At position zero nothing holds the old range any longer, and realigning brings it down to
    // 150.
    layout->Realign();
    EXPECT_EQ(child->Top(), 0);
    EXPECT_EQ(layout->RangeY(), 150);
}

TEST_F(LayoutsTest, WheelTable) {
    struct Case {
        const char* Name;
        vcl::TShiftState Shift;
        std::vector<int> Deltas;
        int X, Y;
        bool EventSeen;
    };
    // A full notch of 120 moves 75 pixels and fractions are cut: a delta of 30 is 18.75, giving
    // 18. Ten deltas of 12 still reach 75, because the 7.5 pixels of each are carried on; cutting
    // each one to 7 would end at 70. Six notches would be 450 and stop at the range of 362. Shift
    // turns the movement sideways, and Ctrl leaves the position alone and passes the message to
    // the event.
    const Case cases[] = {
        {"notch down", {}, {-120}, 0, 75, false},
        {"notch up at the top", {}, {120}, 0, 0, false},
        {"two notches", {}, {-120, -120}, 0, 150, false},
        {"to the end", {}, {-120, -120, -120, -120, -120, -120}, 0, 362, false},
        {"shift", {vcl::ssShift}, {-120}, 75, 0, false},
        {"ctrl", {vcl::ssCtrl}, {-120}, 0, 0, true},
        {"touchpad tenths", {}, std::vector<int>(10, -12), 0, 75, false},
        {"touchpad quarter", {}, {-30}, 0, 18, false},
        {"no delta", {}, {0}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* layout = MakeScroll();
        AddChild(layout, Bounds(0, 0, 400, 400));
        bool seen = false;
        // Records whether the wheel message got through to the event, which must not happen when
        // the layout scrolls by itself.
        layout->OnMouseWheel = [&](vcl::TObject*, vcl::TShiftState, int, vcl::TPoint, bool&) { seen = true; };
        for (int delta : c.Deltas)
            layout->DoMouseWheel(c.Shift, delta, {20, 20});
        EXPECT_EQ(layout->PositionX(), c.X);
        EXPECT_EQ(layout->PositionY(), c.Y);
        EXPECT_EQ(seen, c.EventSeen);
        vcl::Free(layout);
    }
}

TEST_F(LayoutsTest, WheelOnVerticalContentlessLayoutScrollsHorizontally) {
    auto* layout = MakeScroll();
    // At 100 pixels high the child fits vertically, so RangeY is zero and an unshifted notch goes
    // to the horizontal position instead.
    AddChild(layout, Bounds(0, 0, 400, 100));
    layout->DoMouseWheel({}, -120, {20, 20});
    EXPECT_EQ(layout->PositionX(), 75);
    EXPECT_EQ(layout->PositionY(), 0);
}

TEST_F(LayoutsTest, HandleScrollingOffLeavesTheWheelToTheEvents) {
    auto* layout = MakeScroll();
    AddChild(layout, Bounds(0, 0, 400, 400));
    layout->SetHandleScrolling(false);
    int downs = 0;
    // With its own scrolling off, the layout must raise the wheel-down event exactly once for the
    // notch and keep its position.
    layout->OnMouseWheelDown = [&](vcl::TObject*, vcl::TShiftState, vcl::TPoint, bool&) { ++downs; };
    layout->DoMouseWheel({}, -120, {20, 20});
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(layout->PositionY(), 0);
}

// Animated notches extend the running target, which stays inside the range.
TEST_F(LayoutsTest, AnimatedWheelAddsUpAndStaysInRange) {
    auto* layout = MakeScroll();
    layout->SetScrollAnimation(true);
    AddChild(layout, Bounds(0, 0, 100, 400));
    layout->DoMouseWheel({}, -120, {20, 20});
    EXPECT_EQ(layout->AnimY().EndValue(), 75);
    // Together with the first notch this makes nine, or 675 pixels, so the target has to stop at
    // the range of 350.
    for (int i = 0; i < 8; ++i)
        layout->DoMouseWheel({}, -120, {20, 20});
    EXPECT_EQ(layout->AnimY().EndValue(), 350);
    // The animation needs messages to be processed while it runs. The limit of 3000 rounds turns
    // an animation that does not end into a failed assertion below instead of a hang.
    for (int i = 0; i < 3000 && layout->AnimY().Running(); ++i) {
        App->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    App->ProcessMessages();
    ASSERT_FALSE(layout->AnimY().Running());
    EXPECT_EQ(layout->PositionY(), 350);
    EXPECT_EQ(layout->LastScroll.Y, 350);
}

// A user action on a bar stops the wheel animations.
TEST_F(LayoutsTest, BarChangeStopsTheAnimation) {
    auto* layout = MakeScroll();
    layout->SetScrollAnimation(true);
    AddChild(layout, Bounds(0, 0, 100, 400));
    layout->DoMouseWheel({}, -120, {20, 20});
    // Makes sure an animation is under way; otherwise the last expectation would also hold if none
    // had ever started.
    ASSERT_TRUE(layout->AnimY().Running());
    std::string plus = "+";
    layout->VertScroll().KeyPress(plus);
    EXPECT_FALSE(layout->AnimY().Running());
}

// Stored positions are dropped when the form is read, unless asked to keep them.
TEST_F(LayoutsTest, LoadingResetsStoredPositions) {
    for (bool reset : {true, false}) {
        SCOPED_TRACE(reset);
        auto* layout = vcl::Create<FXScrollLayout>(Form);
        layout->SetBounds(10, 10, 200, 150);
        // The callback runs as the reading of the form, so the position counts as a stored one.
        // The layout has no children and thus no range from content at this point.
        vcl::ReadComponent(Form, [&] {
            layout->SetResetScrollPositionToTopOn(reset);
            layout->SetPositionY(300);
        });
        EXPECT_EQ(layout->PositionY(), reset ? 0 : 300);
        if (!reset) {
            // A kept position needs a maximum that admits it, so the bar's maximum must have grown
            // to 300 although there is no content yet.
            EXPECT_EQ(layout->VertScroll().Max(), 300);
        }
        vcl::Free(layout);
    }
}

} // namespace
