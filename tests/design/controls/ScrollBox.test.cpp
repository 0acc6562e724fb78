/*
 * Checks a scroll box through its effects: the ranges and visibility of its two bars, the places
 * of its children, the positions it reports and the pixels of the form. Red panels serve as
 * content; adding one lets the box lay itself out before anything is read. Scrolling moves the
 * children, so a panel that starts at 0 has the negated position as its top. Wheel input enters
 * through the offscreen backend in screen coordinates, while pixels are read in those of the form.
 * Animated scrolling is driven by advancing the test's timers, so it does not depend on real time.
 */
#include "design/controls/Lumo.ScrollBox.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/vcl/ExtCtrls.h"
#include "tests/design/controls/ThemedFixture.h"

#include <functional>
#include <vector>

using namespace Lumo;
using vcl::TRect;

namespace {

constexpr vcl::TColor Red = 0x0000FF;

// A 200 x 150 scroll box at (10, 10) of a shown form at (100, 100), under a light theme, with
// animated wheel scrolling off unless a test turns it on.
class FXScrollBoxTest : public ThemedControlTest {
protected:
    // The theme is forced before the box is created. The handler records the vertical position at
    // each scroll event, so a test can check both how many events came and where each one led.
    void SetUp() override {
        ThemedControlTest::SetUp();
        Theme().SetDarkThemeMode(FXDarkSetting::ForceLight);
        Box = vcl::Create<FXScrollBox>(Form);
        Box->SetBounds(10, 10, 200, 150);
        Box->SetParent(Form);
        Box->SetAnimateScroll(false);
        Box->OnScroll = [this](vcl::TObject*) { Positions.push_back(Box->ScrollBarVert()->Position()); };
        App->ProcessMessages();
    }
    // The cast to a reference throws if another backend is current, so a test never goes on with a
    // wrong one.
    vcl::backend::TOffscreenBackend& Backend() {
        return dynamic_cast<vcl::backend::TOffscreenBackend&>(vcl::backend::CurrentBackend());
    }
    // Screen point of a point in the box: 100 for the form's place and 10 for the box's in it.
    // At(50, 50) is (160, 160).
    static vcl::TPoint At(int x, int y) { return {100 + 10 + x, 100 + 10 + y}; }
    // A red panel in the box.
    vcl::TPanel* AddPanel(int left, int top, int width, int height) {
        auto* panel = vcl::Create<vcl::TPanel>(Form);
        // Without the parent's background and a bevel the panel is plain red up to its edges, so a
        // single pixel tells whether it shows.
        panel->SetParentBackground(false);
        panel->SetBevelOuter(vcl::bvNone);
        panel->SetColor(Red);
        panel->SetBounds(left, top, width, height);
        panel->SetParent(Box);
        // Lets the box take in the new child, so that ranges and pixels can be checked right after
        // the call.
        App->ProcessMessages();
        return panel;
    }
    // A delta of 120 is one notch and a negative one scrolls down. Served at once, so without
    // animation the content has moved on return.
    void Wheel(int delta, vcl::TShiftState shift = {}) {
        Backend().Wheel(At(50, 50), delta, shift);
        App->ProcessMessages();
    }

    FXScrollBox* Box = nullptr;
    std::vector<int64_t> Positions;
};

} // namespace

TEST_F(FXScrollBoxTest, ContentThatFitsShowsNoBarsAndTheWheelScrollsNothing) {
    auto* panel = AddPanel(0, 0, 100, 100);
    EXPECT_FALSE(Box->ScrollBarVert()->Visible());
    EXPECT_FALSE(Box->ScrollBarHorz()->Visible());
    EXPECT_EQ(Box->ScrollBarVert()->Max(), 0);
    Wheel(-120);
    EXPECT_EQ(panel->Top(), 0);
    EXPECT_TRUE(Positions.empty());
}

// The view is 188 x 138: 12 pixels are taken off both ways even if only one bar shows. Tall
// content gives 400 + 100 - 138 = 362, wide content 300 - 188 = 112. The extra room of 100 counts
// only once the content is too long: at a height of 138 the maximum stays 0.
TEST_F(FXScrollBoxTest, RangesFollowTheChildren) {
    struct Case {
        const char* Name;
        TRect Bounds;
        int64_t VertMax, HorzMax;
        bool Vert, Horz;
    } cases[] = {
        // 400 of content and 100 of extra room in a view of 150 - 12.
        {"tall", vcl::Bounds(0, 0, 100, 400), 362, 0, true, false},
        // No extra room sideways by default.
        {"wide", vcl::Bounds(0, 0, 300, 100), 0, 112, false, true},
        {"just fits", vcl::Bounds(0, 0, 188, 138), 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Removes the panel of the case before, which would otherwise count towards the ranges
        // too.
        Box->DestroyAll();
        AddPanel(c.Bounds.Left, c.Bounds.Top, c.Bounds.Width(), c.Bounds.Height());
        EXPECT_EQ(Box->ScrollBarVert()->Max(), c.VertMax);
        EXPECT_EQ(Box->ScrollBarHorz()->Max(), c.HorzMax);
        EXPECT_EQ(Box->ScrollBarVert()->Visible(), c.Vert);
        EXPECT_EQ(Box->ScrollBarHorz()->Visible(), c.Horz);
    }
    // A bar switched off stays hidden.
    Box->DestroyAll();
    Box->SetScrollbarEnableVertical(false);
    AddPanel(0, 0, 100, 400);
    EXPECT_FALSE(Box->ScrollBarVert()->Visible());
}

// The steps build on each other. A notch is 25 pixels, and deltas below a notch add up: ten of -12
// make -120. The last step asks for 20 x 25 = 500 more from 50 and stops at the maximum of 362.
TEST_F(FXScrollBoxTest, WheelMovesTheChildrenAndStopsAtTheEnds) {
    auto* panel = AddPanel(0, 0, 100, 400);
    struct Step {
        const char* Name;
        int Delta;
        vcl::TShiftState Shift;
        // How often the delta is sent, each time as a wheel event of its own.
        int Repeat;
        int Top;
    } steps[] = {
        {"a notch scrolls 25 pixels", -120, {}, 1, -25},
        {"a notch back", 120, {}, 1, 0},
        {"not above the top", 120, {}, 1, 0},
        {"ten touchpad deltas of a tenth make a notch", -12, {}, 10, -25},
        {"ctrl scrolls nothing", -120, {vcl::ssCtrl}, 1, -25},
        // Without a horizontal bar, shift turns the vertical one.
        {"shift without a horizontal bar", -120, {vcl::ssShift}, 1, -50},
        {"not below the end", -120, {}, 20, -362},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Name);
        for (int i = 0; i < s.Repeat; ++i)
            Wheel(s.Delta, s.Shift);
        EXPECT_EQ(panel->Top(), s.Top);
        EXPECT_EQ(Box->ScrollBarVert()->Position(), -s.Top);
    }
    // The bars stay in place while the content moves.
    EXPECT_EQ(Box->ScrollBarVert()->BoundsRect(), vcl::Bounds(188, 0, 12, 150));
}

// Each timer step moves by at most 20, and notches that arrive meanwhile add to the distance left:
// two make 50, run as 20, 20 and 10. From 340, three notches ask for 75, but the range ends at
// 362, so the run is 360, 362 and the rest is dropped.
TEST_F(FXScrollBoxTest, AnimatedWheelScrollsInStepsOfTwenty) {
    AddPanel(0, 0, 100, 400);
    Box->SetAnimateScroll(true);
    struct Case {
        const char* Name;
        std::vector<int> Deltas;
        int64_t Start;
        // The positions the scroll event has to report, in this order and no others.
        std::vector<int64_t> Positions;
    } cases[] = {
        {"a notch: 20, then the remaining 5", {-120}, 0, {20, 25}},
        {"two quick notches: 20, 20 and 10", {-120, -120}, 0, {20, 40, 50}},
        {"upwards alike", {120, 120}, 100, {80, 60, 50}},
        {"stops at the end with distance left", {-120, -120, -120}, 340, {360, 362}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The start is set without animation, so it is reached at once and no distance is left
        // from it.
        Box->SetAnimateScroll(false);
        Box->ScrollBarVert()->SetPosition(c.Start);
        Box->SetAnimateScroll(true);
        // Forgets what the jump to the start may have reported.
        Positions.clear();
        for (int d : c.Deltas)
            Wheel(d);
        EXPECT_TRUE(Positions.empty()); // the timer scrolls, not the wheel
        // The limit makes an animation that never ends fail below instead of hanging the test.
        for (int i = 0; i < 100 && Box->ScrollAnimationRunning(); ++i) {
            Timers.Advance(10);
            App->ProcessMessages();
        }
        EXPECT_FALSE(Box->ScrollAnimationRunning());
        EXPECT_EQ(Positions, c.Positions);
    }
}

TEST_F(FXScrollBoxTest, ChildrenAreClippedToTheBox) {
    // At position 50 the panel runs from -30 to 370 in the box, so it would show above and below
    // the box if it were not clipped.
    auto* panel = AddPanel(20, 20, 100, 400);
    Box->ScrollBarVert()->SetPosition(50);
    App->ProcessMessages();
    EXPECT_EQ(panel->Top(), -30);
    const uint32_t red = Opaque(Red);
    EXPECT_EQ(Pixel(10 + 50, 10 + 2), red);   // the panel at the box's top
    EXPECT_NE(Pixel(10 + 50, 10 - 2), red);   // above the box: the form
    EXPECT_EQ(Pixel(10 + 50, 10 + 148), red); // at the box's bottom
    EXPECT_NE(Pixel(10 + 50, 10 + 152), red); // below the box
    EXPECT_NE(Pixel(10 + 10, 10 + 50), red);  // left of the panel: the box
    // The bar stays above the content: its track hides the panel behind it.
    auto* wide = AddPanel(0, 60, 250, 20);
    (void)wide;
    // The point (194, 70) of the box lies in the bar, which starts at 188, and in the wide panel,
    // which covers 60 to 80.
    EXPECT_NE(Pixel(10 + 194, 10 + 70), red);
}

// The bars are children of the box as well: three panels and two bars make five, and clearing must
// spare those two.
TEST_F(FXScrollBoxTest, DestroyAllLeavesOnlyTheBars) {
    AddPanel(0, 0, 50, 50);
    AddPanel(0, 60, 50, 50);
    AddPanel(0, 120, 50, 300);
    EXPECT_EQ(Box->ControlCount(), 5);
    Box->DestroyAll();
    ASSERT_EQ(Box->ControlCount(), 2);
    EXPECT_EQ(Box->ScrollBarVert()->Parent(), Box);
    EXPECT_EQ(Box->ScrollBarHorz()->Parent(), Box);
}

TEST_F(FXScrollBoxTest, ContentBackgroundRecoloursTheBoxAndItsBars) {
    AddPanel(0, 0, 100, 400);
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        Theme().SetDarkThemeMode(dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
        // Set anew for each theme, because the pass before left the box on the content colour.
        Box->SetBackgroundColor(FXBackgroundColor::Background);
        Box->UpdateTheme(true);
        const FXCompleteColorSet& colors = Theme().SystemColor;
        EXPECT_EQ(Box->Color(), colors.GetBackGround());
        // The point (150, 60) is right of the panel, which ends at 100, and left of the bar, so it
        // shows the box itself.
        EXPECT_EQ(Pixel(10 + 150, 10 + 60), Opaque(colors.GetBackGround()));
        // No theme update follows this time: setting the property alone has to recolour the box
        // and its bars.
        Box->SetBackgroundColor(FXBackgroundColor::Content);
        App->ProcessMessages();
        EXPECT_EQ(Box->Color(), colors.GetBackGroundInterior());
        EXPECT_EQ(Box->Background(), colors.GetBackGroundInterior());
        EXPECT_EQ(Pixel(10 + 150, 10 + 60), Opaque(colors.GetBackGroundInterior()));
        // The bar's rounded corner shows the box behind it.
        EXPECT_EQ(Pixel(10 + 188, 10 + 0), Opaque(colors.GetBackGroundInterior()));
    }
}
