// The slider's value and range rules, its thumb and tick placement, mouse and key input, the
// centre dot's animation and the position hint, on the offscreen backend.

#include "design/controls/Lumo.Slider.h"
#include "design/core/Lumo.ToolTip.h"
#include "platform/vcl/HintController.h"
#include "platform/vcl/Messages.h"
#include "tests/platform/vcl/framework/Framework.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Lumo;
using vcl::Bounds;
using vcl::TRect;

namespace {

// Four different colours, so that a single pixel tells which part of the slider was painted there.
constexpr vcl::TColor TrackColor = 0x00C000, FillColor = 0x0000FF, ThumbColor = 0xFF0000,
                      PageColor = 0xFFFFFF;

// The tests share one geometry: a track 244 long and a thumb of 22 leave 222 pixels of travel, and
// the thumb's centre runs from x 11 to x 233. The expected pixels and positions below follow from
// these numbers, so a change of the bounds in SetUp changes nearly all of them.
class SliderTest : public FrameworkTest {
protected:
    // A shown form at (100, 100) with a 244 x 40 slider at (10, 10) that counts its events.
    void SetUp() override {
        FrameworkTest::SetUp();
        Form = ShowForm();
        Form->SetColor(PageColor);
        Slider = vcl::Create<FXSlider>(Form);
        Slider->SetBounds(10, 10, 244, 40);
        Slider->SetParent(Form);
        Slider->OnChangeValue = [this](vcl::TObject*) { ++ValueChanges; };
        Slider->OnChange = [this](vcl::TObject*) { ++UserChanges; };
    }
    // The screen point of a point of the slider.
    vcl::TPoint At(int x, int y) const { return Slider->ClientToScreen(vcl::TPoint{x, y}); }
    // Pending messages are processed first, so that a repaint caused by the last setter is on the
    // form before the pixel is read. The coordinates are the slider's; its place on the form is
    // added here, and the mask drops the top byte so that the result compares with a plain colour.
    uint32_t Pixel(int x, int y) {
        App->ProcessMessages();
        return Form->PresentedPixel(Slider->Left() + x, Slider->Top() + y) & 0xFFFFFF;
    }
    // Moves the fixture's timers on far enough for the centre dot's animation to reach its end.
    void Settle() { Timers.Advance(1000); }

    vcl::TForm* Form = nullptr;
    FXSlider* Slider = nullptr;
    // Counts changes of the value from code and from input alike, whereas UserChanges stays at
    // zero when only code sets the position.
    int ValueChanges = 0;
    int UserChanges = 0;
};

} // namespace

TEST_F(SliderTest, RangeChangesClampThePositionSilentlyAndCodeChangesReportOnlyTheValue) {
    // The steps build on each other and ValueChanges is a running total. The new position is
    // compared with the stored one before it is clamped: a second 150 differs from the stored 100
    // and is reported although the result is 100 again, and -5 on 10..100 is reported although the
    // position stays 10.
    struct Step {
        const char* Action;
        std::function<void()> Do;
        int64_t Min, Max, Position;
        int ValueChanges;
    } steps[] = {
        {"150 on 0..100 is stored as 100", [&] { Slider->SetPosition(150); }, 0, 100, 100, 1},
        {"150 again: differs from the stored value, clamped back", [&] { Slider->SetPosition(150); }, 0, 100,
         100, 2},
        {"100 is the stored value", [&] { Slider->SetPosition(100); }, 0, 100, 100, 2},
        {"max below the position moves it without events", [&] { Slider->SetMax(50); }, 0, 50, 50, 2},
        {"max below min lowers min", [&] { Slider->SetMax(-10); }, -10, -10, -10, 2},
        {"min above max raises max and the position", [&] { Slider->SetMin(10); }, 10, 10, 10, 2},
        {"range back", [&] { Slider->SetMax(100); }, 10, 100, 10, 2},
        {"below the range", [&] { Slider->SetPosition(-5); }, 10, 100, 10, 3},
        {"while reading: stored as written, no event",
         [&] { vcl::ReadComponent(Form, [&] { Slider->SetPosition(500); }); }, 10, 100, 500, 3},
    };
    for (const Step& s : steps) {
        s.Do();
        EXPECT_EQ(Slider->Min(), s.Min) << s.Action;
        EXPECT_EQ(Slider->Max(), s.Max) << s.Action;
        EXPECT_EQ(Slider->Position(), s.Position) << s.Action;
        EXPECT_EQ(ValueChanges, s.ValueChanges) << s.Action;
    }
    EXPECT_EQ(UserChanges, 0) << "code changes are no user changes";

    // Both properties have a lower limit: a step of at least 1 and a tick count of at least 0.
    Slider->SetSmallChange(0);
    Slider->SetTotalTicks(-1);
    EXPECT_EQ(Slider->SmallChange(), 1);
    EXPECT_EQ(Slider->TotalTicks(), 0);
}

// The thumb's offset is (position - min) / (max - min) x 222, so 55 on 10..100 gives 45 / 90 x 222
// = 111. The filling ends under the thumb's centre, 11 pixels further. An empty range would divide
// by zero, and the thumb is expected at the start instead.
TEST_F(SliderTest, ThumbAndFillingFollowThePosition) {
    // 244 wide, thumb 22: 222 pixels of travel.
    struct Case {
        const char* Name;
        FXOrientation Orientation;
        int64_t Min, Max, Position;
        TRect Thumb;
        int Filled; // length of the filled part
    } cases[] = {
        {"at the start", FXOrientation::Horizontal, 0, 100, 0, Bounds(0, 9, 22, 22), 11},
        {"in the middle", FXOrientation::Horizontal, 0, 100, 50, Bounds(111, 9, 22, 22), 111 + 11},
        {"at the end", FXOrientation::Horizontal, 0, 100, 100, Bounds(222, 9, 22, 22), 222 + 11},
        {"a range from 10", FXOrientation::Horizontal, 10, 100, 55, Bounds(111, 9, 22, 22), 111 + 11},
        {"an empty range", FXOrientation::Horizontal, 5, 5, 5, Bounds(0, 9, 22, 22), 11},
        {"vertical grows from the top", FXOrientation::Vertical, 0, 100, 50, Bounds(9, 111, 22, 22),
         111 + 11},
    };
    for (const Case& c : cases) {
        Slider->SetOrientation(c.Orientation);
        Slider->SetMin(c.Min);
        Slider->SetMax(c.Max);
        Slider->SetMin(c.Min);
        // The range has to be in place first, because a position is clamped to the current one:
        // after the 5..5 case, 50 would be stored as 5.
        Slider->SetPosition(c.Position);
        EXPECT_EQ(Slider->IconRect(), c.Thumb) << c.Name;
        const TRect full = Slider->SliderFull();
        const bool horizontal = c.Orientation == FXOrientation::Horizontal;
        EXPECT_EQ(horizontal ? full.Width() : full.Height(), c.Filled) << c.Name;
        EXPECT_EQ(horizontal ? full.Height() : full.Width(), 6) << c.Name << ": the track's thickness";
        if (!horizontal) {
            EXPECT_EQ(Slider->Width(), 40) << "width and height swapped";
        }
        // Swaps the sides back, so that the next case starts from 244 x 40 again.
        Slider->SetOrientation(FXOrientation::Horizontal);
    }
}

// The mouse maps back through the same travel: x 122 gives 10 + (122 - 11) / 222 x 90 = 55. Points
// left of 11 or right of 233 are clamped to the ends of the range.
TEST_F(SliderTest, DraggingSetsTheValueUnderTheThumbsCentre) {
    Slider->SetMin(10);
    Slider->SetMax(100);
    struct Case {
        const char* Name;
        int X;
        int64_t Position;
    } cases[] = {
        {"the track's middle", 122, 55},      {"the thumb's first place", 11, 10},
        {"the thumb's last place", 233, 100}, {"left of the track", 0, 10},
        {"right of the track", 243, 100},
    };
    for (const Case& c : cases) {
        Backend->MouseMove(At(c.X, 20));
        Backend->MouseDown(At(c.X, 20));
        // Checked before the release, since the press alone has to set the value.
        EXPECT_EQ(Slider->Position(), c.Position) << c.Name;
        Backend->MouseUp(At(c.X, 20));
    }
    // A press in the middle, then a drag to three quarters.
    UserChanges = ValueChanges = 0;
    // The cases above left the position at 100, so the press changes it to 55 and the move to 77.
    // That makes two events of each kind; the release at the same point adds none.
    Backend->MouseMove(At(122, 20));
    Backend->MouseDown(At(122, 20));
    Backend->MouseMove(At(177, 20));
    Backend->MouseUp(At(177, 20));
    EXPECT_EQ(Slider->Position(), 77); // (177 - 11) / 222 x 90 = 67.3
    EXPECT_EQ(UserChanges, 2);
    EXPECT_EQ(ValueChanges, 2);
    // Without the button the mouse changes nothing.
    Backend->MouseMove(At(20, 20));
    EXPECT_EQ(Slider->Position(), 77);
}

TEST_F(SliderTest, TheHintShowsTheNewValueAboveTheThumbAndHidesAfterTheRelease) {
    Slider->SetMin(10);
    Slider->SetMax(100);
    // The handler receives the finished text by reference and may change it, so 55 is shown as
    // 55%.
    Slider->OnHint = [](FXSlider*, std::string& hint) { hint += "%"; };
    FXHintPopup& hint = Slider->HintPopup();
    EXPECT_FALSE(hint.IsVisible());

    Backend->MouseMove(At(122, 20));
    Backend->MouseDown(At(122, 20));
    ASSERT_TRUE(hint.IsVisible());
    EXPECT_EQ(hint.Text(), "55%") << "the value is set before the hint shows";
    EXPECT_TRUE(hint.Window().Visible());
    const vcl::TPoint centre = At(111 + 11, 9 + 11);
    EXPECT_EQ(hint.Position(), (vcl::TPoint{centre.X, centre.Y - 44}));
    const TRect window = hint.Window().BoundsRect();
    // A window with an odd width or height has no whole middle pixel, so one pixel of difference
    // is accepted.
    EXPECT_LE(std::abs((window.Left + window.Right) / 2 - centre.X), 1) << "centred on the point";
    EXPECT_LE(std::abs((window.Top + window.Bottom) / 2 - (centre.Y - 44)), 1);
    EXPECT_FALSE(hint.AutoHidePending()) << "stays while the button is down";

    Backend->MouseMove(At(177, 20));
    EXPECT_EQ(hint.Text(), "77%");
    Backend->MouseUp(At(177, 20));
    EXPECT_TRUE(hint.AutoHidePending());
    EXPECT_EQ(hint.Duration(), 100);
    // The time counts from the release here: 990 is just short of the second, and 20 more makes
    // 1010, just past it.
    Timers.Advance(990);
    EXPECT_TRUE(hint.IsVisible()) << "one second after its last show";
    Timers.Advance(20);
    EXPECT_FALSE(hint.IsVisible());
    EXPECT_FALSE(hint.Window().Visible());

    // Switched off, no hint at all.
    Slider->SetEnablePositionHint(false);
    Backend->MouseDown(At(50, 20));
    EXPECT_FALSE(hint.IsVisible());
    Backend->MouseUp(At(50, 20));
}

// Keys reach the slider only while it has the focus. The steps run on from position 50, and from
// the first vertical step on the slider stays vertical, where Up and Down replace Left and Right.
TEST_F(SliderTest, KeysStepBySmallChangeAlongTheOrientation) {
    Slider->SetPosition(50);
    Slider->SetSmallChange(5);
    Slider->SetFocus();
    struct Step {
        const char* Action;
        std::function<void()> Do;
        int64_t Position;
    } steps[] = {
        {"right", [&] { Backend->KeyDown(vcl::VK_RIGHT); }, 55},
        {"left", [&] { Backend->KeyDown(vcl::VK_LEFT); }, 50},
        {"minus", [&] { Backend->Char("-"); }, 45},
        {"plus", [&] { Backend->Char("+"); }, 50},
        {"equals", [&] { Backend->Char("="); }, 55},
        {"vertical: up lowers",
         [&] {
             Slider->SetOrientation(FXOrientation::Vertical);
             Backend->KeyDown(vcl::VK_UP);
         },
         50},
        {"vertical: down raises", [&] { Backend->KeyDown(vcl::VK_DOWN); }, 55},
        {"vertical: right is no step", [&] { Backend->KeyDown(vcl::VK_RIGHT); }, 55},
    };
    for (const Step& s : steps) {
        UserChanges = 0;
        s.Do();
        EXPECT_EQ(Slider->Position(), s.Position) << s.Action;
    }
    // Key steps update the hint too. There is no button release to wait for, so its hiding is
    // already pending.
    EXPECT_EQ(Slider->HintPopup().Text(), "55");
    EXPECT_TRUE(Slider->HintPopup().AutoHidePending());
}

TEST_F(SliderTest, CentreDotSettlesForEachState) {
    // The mouse stays where the step before left it. That is why the release goes back to the
    // hover size of 65 and not to 50, which needs the pointer to leave the slider.
    struct Step {
        const char* Action;
        std::function<void()> Do;
        int Fill;
    } steps[] = {
        {"at rest", [] {}, 50},
        {"hover", [&] { Backend->MouseMove(At(100, 20)); }, 65},
        {"press", [&] { Backend->MouseDown(At(100, 20)); }, 45},
        {"release", [&] { Backend->MouseUp(At(100, 20)); }, 65},
        {"leave", [&] { Backend->MouseMove(At(300, 300)); }, 50},
    };
    for (const Step& s : steps) {
        s.Do();
        // The target changes at once with the state, while CenterFill gets there only as the
        // timers advance; hence the order of these checks.
        EXPECT_EQ(Slider->DestinedFill(), s.Fill) << s.Action;
        Settle();
        EXPECT_EQ(Slider->CenterFill(), s.Fill) << s.Action;
        EXPECT_FALSE(Slider->FillAnimating()) << s.Action << ": the animation stops";
    }
}

// The ticks divide the 222 pixels of travel evenly, starting at 11: four ticks are 222 / 3 = 74
// apart, at 11, 85, 159 and 233. A single tick has no gap to divide and sits at the start.
TEST_F(SliderTest, TicksSitUnderTheThumbsPlaces) {
    struct Case {
        int Ticks;
        std::vector<int> Positions;
    } cases[] = {
        {1, {11}},
        {2, {11, 233}},
        {3, {11, 122, 233}},
        {4, {11, 85, 159, 233}},
    };
    Slider->CustomColors()->SetEnabled(true);
    Slider->CustomColors()->SetLightBackGround(PageColor);
    Slider->CustomColors()->SetLightBackGroundInterior(TrackColor);
    Slider->CustomColors()->SetAccent(FillColor);
    Slider->CustomColors()->SetLightForeGround(ThumbColor);
    Slider->SetPosition(100); // the thumb at the end, out of the way of the ticks
    Slider->UpdateTheme(false);
    // Thumb 22 high at the top 9, track 6: ticks of (22 - 6) div 2 - 3 = 5 pixels.
    for (const Case& c : cases) {
        Slider->SetTotalTicks(c.Ticks);
        for (int i = 0; i < c.Ticks; ++i)
            EXPECT_EQ(Slider->TickPosition(i), c.Positions[size_t(i)]) << c.Ticks << " ticks, tick " << i;
        // A 2-pixel mark on each side of the track, antialiased around its centre line; nothing
        // between the marks.
        for (int x = 0; x < 222; ++x) {
            // Tells whether some tick lies within d pixels of column x. The scan ends before 222,
            // where the thumb begins, so the last tick at 233 is checked through TickPosition
            // alone.
            const auto near = [&](int d) {
                return std::any_of(c.Positions.begin(), c.Positions.end(),
                                   [&](int p) { return std::abs(p - x) <= d; });
            };
            // Rows 11 and 28 mirror each other about the middle of the 40 rows, one in the upper
            // and one in the lower mark. The columns directly beside a tick are left unchecked,
            // because antialiasing gives them a mixed colour.
            if (near(0)) {
                EXPECT_EQ(Pixel(x, 11), TrackColor) << c.Ticks << " ticks, x " << x;
                EXPECT_EQ(Pixel(x, 28), TrackColor) << c.Ticks << " ticks, x " << x;
            } else if (!near(1)) {
                EXPECT_EQ(Pixel(x, 11), PageColor) << c.Ticks << " ticks, x " << x;
                EXPECT_EQ(Pixel(x, 28), PageColor) << c.Ticks << " ticks, x " << x;
            }
        }
    }
}

TEST_F(SliderTest, PaintsTrackFillingAndThumb) {
    Slider->CustomColors()->SetEnabled(true);
    Slider->CustomColors()->SetLightBackGround(PageColor);
    Slider->CustomColors()->SetLightBackGroundInterior(TrackColor);
    Slider->CustomColors()->SetAccent(FillColor);
    Slider->CustomColors()->SetLightForeGround(ThumbColor);
    Slider->UpdateTheme(false);
    // Puts the thumb at x 111 to 133, so 50 lies in the filled part and 200 beyond it. The track
    // takes the 6 middle rows, 17 to 22, which leaves row 10 to the background.
    Slider->SetPosition(50);
    EXPECT_EQ(Pixel(50, 20), FillColor) << "filled up to the thumb";
    EXPECT_EQ(Pixel(200, 20), TrackColor) << "the track beyond it";
    EXPECT_EQ(Pixel(200, 10), PageColor) << "the background above the track";
    EXPECT_EQ(Pixel(111 + 3, 20), ThumbColor) << "the thumb's ring";
    EXPECT_EQ(Pixel(111 + 11, 20), FillColor) << "the centre dot";

    Slider->SetDrawSliderFilling(false);
    EXPECT_EQ(Pixel(50, 20), TrackColor) << "without filling";
}

// Width 22 leaves no travel and width 10 would make it negative (10 - 22 = -12). Neither may be
// used as a divisor, so the thumb stays at 0 and a press yields the minimum.
TEST_F(SliderTest, ATrackNoLongerThanTheThumbKeepsTheThumbAtTheStart) {
    for (int width : {22, 10}) {
        Slider->SetBounds(10, 10, width, 40);
        // Set anew for each width, because the press below leaves the position at 0.
        Slider->SetPosition(60);
        EXPECT_EQ(Slider->PositionDraw(), 0) << width;
        EXPECT_EQ(Slider->IconRect().Left, 0) << width;
        Backend->MouseMove(At(width - 1, 20));
        Backend->MouseDown(At(width - 1, 20));
        EXPECT_EQ(Slider->Position(), 0) << width << ": nowhere to travel";
        Backend->MouseUp(At(width - 1, 20));
        Backend->MouseMove(At(300, 300));
    }
}

TEST_F(SliderTest, TheHintNotificationShowsThePositionHint) {
    Slider->SetPosition(42);
    vcl::THintInfo info;
    // The message carries the address of the hint record as its last parameter. The hint must
    // appear without any mouse press, and as no release will follow, its hiding is pending
    // straight away.
    Slider->Perform(vcl::CM_HINTSHOW, 0, reinterpret_cast<intptr_t>(&info));
    EXPECT_TRUE(Slider->HintPopup().IsVisible());
    EXPECT_EQ(Slider->HintPopup().Text(), "42");
    EXPECT_TRUE(Slider->HintPopup().AutoHidePending());
}
