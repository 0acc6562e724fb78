// The scroll box on presented pixels: scroll positions move the children, which stay clipped to
// the box; ranges follow the children; hidden bars do not scroll; the scrolled content area of
// aligned children; ScrollWindow and ScrollBy.

#include "tests/platform/vcl/framework/Framework.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ScrollBox.h"
#include "platform/vcl/StdCtrls.h"

using namespace vcl;

namespace {

// TColor keeps red in the lowest byte and blue in the third, so 0x0000FF is red and 0xFF0000 is
// blue.
constexpr TColor Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;

// Presented pixels are compared as whole 32-bit values, so the colour needs its top byte set to
// full alpha before the two can be equal.
uint32_t Opaque(TColor c) {
    return 0xFF000000u | ColorToRGB(c);
}

// A plain coloured block: a windowed child.
TPanel* Block(TWinControl* parent, TComponent* owner, TRect bounds, TColor color) {
    // The owner frees the panel and the parent shows it, so a block can lie in the box while the
    // form owns it.
    auto* panel = Create<TPanel>(owner);
    // With the parent's background and the bevel switched off, the block shows its own colour
    // right to its edges. The clipping checks rely on this, because they sample the box's first
    // rows.
    panel->SetParentBackground(false);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(color);
    // The bounds are set before the parent, so the box meets the child at its final place when it
    // works out its ranges.
    panel->SetBoundsRect(bounds);
    panel->SetParent(parent);
    return panel;
}

class ScrollBoxTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        Form = ShowForm();
        Form->SetColor(Red);
        Box = Create<TScrollBox>(Form);
        // The box covers 50 to 149 of the form on both axes. The pixel checks add 50 to a child's
        // coordinates to get the form's: child row 30 is form row 80.
        Box->SetBounds(50, 50, 100, 100);
        Box->SetColor(Blue);
        Box->SetParent(Form);
    }
    TForm* Form = nullptr;
    TScrollBox* Box = nullptr;
};

} // namespace

TEST_F(ScrollBoxTest, DefaultsAreThePlatformsAndTheBoxFillsItsColour) {
    // This second box only answers the questions about defaults. It gets no parent, and the pixel
    // read at the end belongs to the fixture's Box.
    auto* box = Create<TScrollBox>(Form);
    EXPECT_TRUE(box->AutoScroll());
    EXPECT_EQ(box->BorderStyle(), bsSingle);
    EXPECT_TRUE(box->ControlStyle().Contains(csAcceptsControls));
    EXPECT_EQ(box->Width(), 185);
    EXPECT_EQ(box->Height(), 41);
    for (TControlScrollBar* bar : {box->HorzScrollBar(), box->VertScrollBar()}) {
        EXPECT_TRUE(bar->Visible());
        EXPECT_EQ(bar->Position(), 0);
        EXPECT_EQ(bar->Range(), 0);
        EXPECT_EQ(bar->Increment(), 8);
    }
    EXPECT_EQ(box->HorzScrollBar()->Kind(), sbHorizontal);
    EXPECT_EQ(box->VertScrollBar()->Kind(), sbVertical);
    // Painting is done from the message queue, so messages are processed before a pixel is read,
    // here and in the other tests.
    App->ProcessMessages();
    EXPECT_EQ(Form->PresentedPixel(100, 100), Opaque(Blue));
}

TEST_F(ScrollBoxTest, PositionsMoveTheChildrenWhichStayClippedToTheBox) {
    // Content 250 pixels tall in a 100-pixel view: the child starts below the box.
    TPanel* child = Block(Box, Form, Bounds(10, 150, 50, 100), Green);
    // The range is the far edge of the furthest child: 150 + 100 = 250 down and 10 + 50 = 60
    // across. Only the first exceeds the 100-pixel view, so only the vertical bar shows.
    EXPECT_EQ(Box->VertScrollBar()->Range(), 250);
    EXPECT_EQ(Box->HorzScrollBar()->Range(), 60);
    EXPECT_TRUE(Box->VertScrollBar()->IsScrollBarVisible());
    EXPECT_FALSE(Box->HorzScrollBar()->IsScrollBarVisible());
    App->ProcessMessages();
    EXPECT_EQ(Form->PresentedPixel(70, 149), Opaque(Blue));
    // Unclipped, the child would cover form rows 200 to 299, so green at row 210 would mean that
    // it leaked out of the box.
    EXPECT_EQ(Form->PresentedPixel(70, 210), Opaque(Red)) << "a child below the box is not drawn";

    // ChildTop is 150 minus the position. At 120 the child's top is 30, which puts it on form rows
    // 80 to 179; row 140 is then green, while row 160 lies past the box's last row, 149, and stays
    // red.
    struct Case {
        int Asked, Position, ChildTop;
        uint32_t InBox, BelowBox;
    } cases[] = {
        {120, 120, 30, Opaque(Green), Opaque(Red)}, // child from y 80 on, cut at the box's bottom
        {1000, 150, 0, Opaque(Green), Opaque(Red)}, // clamped to range - view
        {-5, 0, 150, Opaque(Blue), Opaque(Red)},
    };
    // The cases share one box, so each starts from the position the case before it left behind.
    for (const Case& c : cases) {
        Box->VertScrollBar()->SetPosition(c.Asked);
        App->ProcessMessages();
        EXPECT_EQ(Box->VertScrollBar()->Position(), c.Position) << c.Asked;
        EXPECT_EQ(child->Top(), c.ChildTop) << c.Asked;
        EXPECT_EQ(Form->PresentedPixel(70, 140), c.InBox) << c.Asked;
        EXPECT_EQ(Form->PresentedPixel(70, 160), c.BelowBox) << c.Asked;
    }

    // A child scrolled past the top edge is cut there too.
    Box->VertScrollBar()->SetPosition(170);
    App->ProcessMessages();
    EXPECT_EQ(child->Top(), 0) << "the range allows 150 at most";
    // A range of 400 allows positions up to 400 - 100 = 300, so the 170 that was cut to 150 above
    // is now taken in full.
    Box->VertScrollBar()->SetRange(400); // a range by hand ends AutoScroll
    EXPECT_FALSE(Box->AutoScroll());
    Box->VertScrollBar()->SetPosition(170);
    App->ProcessMessages();
    EXPECT_EQ(child->Top(), -20);
    // With its top at -20 the child spans form rows 30 to 129, so row 45 is within its bounds and
    // only the clipping keeps it red.
    EXPECT_EQ(Form->PresentedPixel(70, 45), Opaque(Red)) << "above the box";
    EXPECT_EQ(Form->PresentedPixel(70, 50), Opaque(Green));
}

TEST_F(ScrollBoxTest, HiddenBarsDoNotScrollAndTakeThePositionBack) {
    TPanel* child = Block(Box, Form, Bounds(150, 150, 50, 50), Green);
    // Both ranges are 200, which allows positions up to 100, so neither 60 nor 70 is clamped.
    Box->HorzScrollBar()->SetPosition(60);
    Box->VertScrollBar()->SetPosition(70);
    EXPECT_EQ(child->Left(), 90);
    EXPECT_EQ(child->Top(), 80);

    // Hiding a bar puts its position back to 0 and moves the children with it, so no content stays
    // out of reach behind a bar that is gone.
    Box->HorzScrollBar()->SetVisible(false);
    Box->VertScrollBar()->SetVisible(false);
    EXPECT_EQ(Box->HorzScrollBar()->Position(), 0);
    EXPECT_EQ(Box->VertScrollBar()->Position(), 0);
    EXPECT_EQ(child->Left(), 150);
    EXPECT_EQ(child->Top(), 150);
    Box->VertScrollBar()->SetPosition(30);
    // The range of 200 would allow 30, so the refusal comes from the bar being hidden and not from
    // clamping.
    EXPECT_EQ(Box->VertScrollBar()->Position(), 0);
    EXPECT_EQ(Box->VertScrollBar()->ScrollPos(), 0);
    // The ranges still follow the children.
    EXPECT_EQ(Box->VertScrollBar()->Range(), 200);
}

TEST_F(ScrollBoxTest, AlignedChildrenLieInTheScrolledContentArea) {
    Block(Box, Form, Bounds(0, 260, 20, 40), Green); // content 300 tall
    TPanel* top = Block(Box, Form, Bounds(0, 0, 10, 30), Green);
    top->SetAlign(alTop);
    // The content is only 20 wide, so the aligned panel takes the view's width of 100. Its height
    // of 30 is kept.
    EXPECT_EQ(top->BoundsRect(), Bounds(0, 0, 100, 30));

    Box->VertScrollBar()->SetPosition(40);
    // Aligned children scroll away with the content and do not stick to the top of the view.
    EXPECT_EQ(top->Top(), -40);
    TRect area = Box->ClientRect();
    // AdjustClientRect changes the rectangle in place, from the 100 by 100 view to the whole
    // content moved up by the position.
    Box->AdjustClientRect(area);
    EXPECT_EQ(area, Bounds(0, -40, 100, 300));

    // A hidden bar's axis is just the view.
    Box->VertScrollBar()->SetVisible(false);
    area = Box->ClientRect();
    Box->AdjustClientRect(area);
    EXPECT_EQ(area, Bounds(0, 0, 100, 100));
    EXPECT_EQ(top->Top(), 0);
}

TEST_F(ScrollBoxTest, ShrinkingContentScrollsBack) {
    TPanel* child = Block(Box, Form, Bounds(0, 150, 20, 50), Green);
    // The content is 200 tall, so 100 is the last position allowed. Any loss of height must then
    // pull the position back.
    Box->VertScrollBar()->SetPosition(100);
    EXPECT_EQ(child->Top(), 50);
    child->SetHeight(10); // content now 160: at most 60
    EXPECT_EQ(Box->VertScrollBar()->Range(), 160);
    EXPECT_EQ(Box->VertScrollBar()->Position(), 60);
    EXPECT_EQ(child->Top(), 90);
    // A view of 200 is taller than the content of 160, so the only position left is 0 and the
    // child returns to its unscrolled top.
    Box->SetHeight(200); // the whole content fits
    EXPECT_EQ(Box->VertScrollBar()->Position(), 0);
    EXPECT_EQ(child->Top(), 150);
}

TEST_F(ScrollBoxTest, ScrollWindowMovesTheWindowedChildrenOnly) {
    // Hidden bars hold the positions at 0, so nothing but the explicit calls below moves the
    // children.
    Box->VertScrollBar()->SetVisible(false);
    Box->HorzScrollBar()->SetVisible(false);
    TPanel* panel = Block(Box, Form, Bounds(10, 10, 20, 20), Green);
    auto* label = Create<TLabel>(Form);
    label->SetBounds(60, 60, 20, 20);
    label->SetParent(Box);
    App->ProcessMessages();
    EXPECT_EQ(Form->PresentedPixel(70, 70), Opaque(Green));

    ScrollWindow(Box, 15, -5);
    // The panel goes from (10, 10) to (25, 5), which is (75, 55) on the form. Pixel (70, 70) is
    // now left of it and (80, 60) inside it.
    EXPECT_EQ(panel->BoundsRect(), Bounds(25, 5, 20, 20));
    // The label is a child without a window, so ScrollWindow leaves its bounds alone.
    EXPECT_EQ(label->BoundsRect(), Bounds(60, 60, 20, 20));
    App->ProcessMessages();
    EXPECT_EQ(Form->PresentedPixel(70, 70), Opaque(Blue)) << "the old place is repainted";
    EXPECT_EQ(Form->PresentedPixel(80, 60), Opaque(Green));

    ScrollWindow(nullptr, 1, 1); // nothing to do

    // ScrollBy moves every child.
    Box->ScrollBy(-15, 5);
    EXPECT_EQ(panel->BoundsRect(), Bounds(10, 10, 20, 20));
    EXPECT_EQ(label->BoundsRect(), Bounds(45, 65, 20, 20));
}
