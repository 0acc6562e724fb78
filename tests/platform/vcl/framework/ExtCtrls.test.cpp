/*
 * Checks how a panel paints on a form of the offscreen backend: its fill, its outer bevel, its
 * default properties and drawing on its canvas outside a paint event. The tests change the panel,
 * run the pending messages so that the painting is done, and then compare pixels that the form
 * presents.
 */
#include "tests/platform/vcl/framework/Framework.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/graphics/Canvas.h"

using namespace vcl;

namespace {

constexpr TColor Red = 0x0000FF, Blue = 0xFF0000;

// Presented pixels hold alpha in the top byte and red in the lowest, as TColor does, so adding
// full alpha is enough: Red becomes 0xFF0000FF. ColorToRGB is needed for system colours such as
// clBtnShadow.
uint32_t Opaque(TColor c) {
    return 0xFF000000u | ColorToRGB(c);
}

} // namespace

using PanelTest = FrameworkTest;

TEST_F(PanelTest, FillsWithItsColourOrLeavesTheParentsPictureAndDrawsItsBevels) {
    TForm* form = ShowForm();
    form->SetColor(Red);
    auto* panel = Create<TPanel>(form);
    panel->SetBounds(10, 10, 100, 50);
    panel->SetColor(Blue);
    panel->SetParent(form);

    struct Case {
        const char* What;
        bool ParentBackground;
        TBevelCut Outer;
        uint32_t Inside, TopLeft, BottomRight;
    } cases[] = {
        {"parent background, raised", true, bvRaised, Opaque(Red), Opaque(clBtnHighlight),
         Opaque(clBtnShadow)},
        {"own colour, lowered", false, bvLowered, Opaque(Blue), Opaque(clBtnShadow), Opaque(clBtnHighlight)},
        {"own colour, no bevel", false, bvNone, Opaque(Blue), Opaque(Blue), Opaque(Blue)},
    };
    for (const Case& c : cases) {
        panel->SetParentBackground(c.ParentBackground);
        panel->SetBevelOuter(c.Outer);
        App->ProcessMessages();
        // The panel covers x 10 to 109, so the three points are its middle, its first column and
        // its last.
        EXPECT_EQ(form->PresentedPixel(60, 35), c.Inside) << c.What;
        EXPECT_EQ(form->PresentedPixel(10, 30), c.TopLeft) << c.What;
        EXPECT_EQ(form->PresentedPixel(109, 30), c.BottomRight) << c.What;
    }
}

TEST_F(PanelTest, DefaultsAreTheFrameworksAndDrawingOutsidePaintReachesTheForm) {
    TForm* form = ShowForm();
    auto* panel = Create<TPanel>(form);
    EXPECT_TRUE(panel->FullRepaint());
    EXPECT_TRUE(panel->ParentBackground());
    EXPECT_TRUE(panel->ShowCaption());
    EXPECT_EQ(panel->BevelOuter(), bvRaised);
    EXPECT_EQ(panel->BevelInner(), bvNone);
    EXPECT_EQ(panel->BevelKind(), bkNone);
    EXPECT_TRUE(panel->ControlStyle().Contains(csAcceptsControls));

    panel->SetBounds(0, 0, 50, 50);
    panel->SetParent(form);
    App->ProcessMessages();
    panel->Canvas().Brush().SetColor(Blue);
    panel->Canvas().FillRect(Rect(20, 20, 30, 30));
    App->ProcessMessages();
    EXPECT_EQ(form->PresentedPixel(25, 25), Opaque(Blue));
}
