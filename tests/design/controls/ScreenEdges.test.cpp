// Popups of the design system near every edge of the screen, on the offscreen backend with two
// monitors: hints, the slider's position hint and popup forms stay on the work area of the
// monitor they belong to. (The popup menu's own placement has its table in PopupMenu.test.cpp.)

#include "design/controls/Lumo.Hint.h"
#include "design/controls/Lumo.Slider.h"
#include "design/core/Lumo.Forms.h"
#include "design/core/Lumo.ScreenFit.h"
#include "design/core/Lumo.ToolTip.h"
#include "tests/platform/vcl/framework/Framework.h"

#include <string>

using namespace Lumo;
using vcl::TPoint;
using vcl::TRect;

namespace {

// The left monitor has a panel at its bottom, the right one a panel at its top.
const TRect LeftWork = vcl::Rect(0, 0, 1920, 1040);
// The rectangles give edges, not sizes: this one is 1920 wide and 1050 high, below a panel of 30.
const TRect RightWork = vcl::Rect(1920, 30, 3840, 1080);

// The monitors touch at x = 1920, so a popup pushed past the left one's right edge would show on
// its neighbour instead of being cut off.
class ScreenEdgesTest : public FrameworkTest {
protected:
    // The base comes first, as it provides the backend used here. The screen then takes over the
    // new monitors before a test places anything.
    void SetUp() override {
        FrameworkTest::SetUp();
        Backend->SetMonitors({{vcl::Rect(0, 0, 1920, 1080), LeftWork, true},
                              {vcl::Rect(1920, 0, 3840, 1080), RightWork, false}});
        vcl::Screen->UpdateMonitors();
    }
    // Touching edges count as inside. An empty rectangle can pass as well, so the hint test checks
    // for that separately.
    static bool Inside(const TRect& r, const TRect& area) {
        return r.Left >= area.Left && r.Top >= area.Top && r.Right <= area.Right && r.Bottom <= area.Bottom;
    }
};

// Points near each edge and corner of both monitors, with the work area the popup must keep to.
struct EdgeCase {
    const char* Edge;
    TPoint At;
    // The work area of the monitor that holds the point, even where the point lies on a panel:
    // (900, 1070) is below 1040 and still belongs to LeftWork.
    TRect Work;
};
const EdgeCase Edges[] = {
    {"left edge", {2, 500}, LeftWork},
    {"top edge", {900, 1}, LeftWork},
    {"bottom edge, over the panel", {900, 1070}, LeftWork},
    {"right edge of the left monitor", {1915, 500}, LeftWork},
    {"top left corner", {0, 0}, LeftWork},
    {"top edge of the right monitor, under its panel", {2500, 5}, RightWork},
    {"right edge of the right monitor", {3838, 600}, RightWork},
    {"bottom right corner", {3839, 1079}, RightWork},
};

} // namespace

// Moves each axis by itself and keeps the size. The second case, 20 x 20 at (-5, 90), goes 5 right
// and 10 up to (0, 80). One too large for the area lines up with its top-left corner and sticks
// out at the right and bottom.
TEST_F(ScreenEdgesTest, FitIntoMovesByAsLittleAsNeeded) {
    const TRect area = vcl::Rect(0, 0, 100, 100);
    struct Case {
        TRect In, Out;
    } cases[] = {
        {vcl::Rect(10, 10, 30, 30), vcl::Rect(10, 10, 30, 30)},
        {vcl::Rect(-5, 90, 15, 110), vcl::Rect(0, 80, 20, 100)},
        {vcl::Rect(95, -3, 115, 17), vcl::Rect(80, 0, 100, 20)},
        {vcl::Rect(50, 50, 250, 250), vcl::Rect(0, 0, 200, 200)}, // larger: top-left corner kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitInto(c.In, area), c.Out);
    EXPECT_EQ(FitInto(cases[1].In, TRect{}), cases[1].In) << "no area: unchanged";
    EXPECT_EQ(WorkAreaOf(vcl::Rect(3000, 500, 3100, 600)), RightWork);
    // Only 20 of its 200 pixels of width lie on the left monitor: the corner decides, not the
    // larger share.
    EXPECT_EQ(WorkAreaOf(vcl::Rect(1900, 500, 2100, 600)), LeftWork) << "where its top-left corner is";
}

TEST_F(ScreenEdgesTest, HintsStayOnTheWorkAreaOfTheirMonitor) {
    // One popup serves every case, so it must also find its place again after showing on the other
    // monitor. Hiding it between cases makes each show a fresh one.
    FXHintPopup hint;
    hint.SetText("A hint long enough to reach past an edge of the screen");
    for (bool centred : {true, false})
        for (const EdgeCase& c : Edges) {
            SCOPED_TRACE(std::string(c.Edge) + (centred ? ", centred" : ", below right"));
            hint.SetCenterToPosition(centred);
            hint.ShowAtPoint(c.At);
            App->ProcessMessages();
            const TRect r = hint.Window().BoundsRect();
            EXPECT_FALSE(r.IsEmpty());
            EXPECT_TRUE(Inside(r, c.Work)) << r.Left << "," << r.Top << " " << r.Right << "," << r.Bottom;
            hint.Hide();
        }
}

// The slider is as wide as its form, so the form's place and the value together bring the thumb to
// an edge: at x = 1660 with value 100 it is near x = 1920. With the form at y = 0 there is no room
// above the thumb.
TEST_F(ScreenEdgesTest, TheSlidersHintStaysOnScreenAndGoesBelowTheThumbAtTheTop) {
    struct Case {
        const char* Edge;
        TPoint FormAt;
        int Value;
        // Whether the hint's top is expected under the thumb's centre.
        bool Below;
    } cases[] = {
        {"middle of the screen", {800, 500}, 50, false},
        {"top edge", {800, 0}, 50, true},
        {"right edge", {1920 - 260, 500}, 100, false},
        {"top right corner", {1920 - 260, 0}, 100, true},
        {"left edge", {0, 500}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Edge);
        auto* form = vcl::Create<vcl::TForm>(App.get());
        // Keeps the form where SetBounds puts it. Without a border its client area starts at that
        // very point, so the slider really touches the screen's edge.
        form->SetPosition(vcl::poDesigned);
        form->SetBorderStyle(vcl::bsNone);
        form->SetBounds(c.FormAt.X, c.FormAt.Y, 260, 60);
        form->Show();
        auto* slider = vcl::Create<FXSlider>(form);
        slider->SetBounds(0, 0, 260, 40);
        slider->SetParent(form);
        App->ProcessMessages();
        slider->SetPosition(c.Value);
        const TRect thumb = slider->IconRect();
        // The thumb is in the slider's coordinates, the backend's mouse in those of the screen.
        const TPoint centre =
            slider->ClientToScreen({(thumb.Left + thumb.Right) / 2, (thumb.Top + thumb.Bottom) / 2});
        Backend->MouseMove(centre);
        Backend->MouseDown(centre);
        FXHintPopup& hint = slider->HintPopup();
        // The hint's place means nothing unless it shows, so the test stops here if it does not.
        ASSERT_TRUE(hint.IsVisible());
        const TRect r = hint.Window().BoundsRect();
        EXPECT_TRUE(Inside(r, LeftWork)) << r.Left << "," << r.Top << " " << r.Right << "," << r.Bottom;
        EXPECT_EQ(r.Top > centre.Y, c.Below) << "above the thumb unless that leaves the screen";
        // Ends the press while the slider still exists.
        Backend->MouseUp(centre);
        delete form;
    }
}

TEST_F(ScreenEdgesTest, PopupFormsStayOnTheWorkAreaOfTheirMonitor) {
    auto* owner = ShowForm();
    auto* popup = vcl::Create<FXPopupForm>(owner);
    // Set once for all cases: a popup form may be moved to fit but never shrunk, which the width
    // and height checks confirm.
    popup->SetBounds(0, 0, 300, 200);
    for (const EdgeCase& c : Edges) {
        SCOPED_TRACE(c.Edge);
        popup->Show(c.At);
        App->ProcessMessages();
        EXPECT_TRUE(Inside(popup->BoundsRect(), c.Work));
        EXPECT_EQ(popup->Width(), 300);
        EXPECT_EQ(popup->Height(), 200);
        popup->Hide();
    }
    // From 1800, 900 on, 300 x 200 would pass both the right edge at 1920 and the panel's at 1040.
    popup->ShowAtControl(owner, 1800, 900);
    EXPECT_TRUE(Inside(popup->BoundsRect(), LeftWork)) << "at a control too";
    popup->Hide();
}
