/*
 * Checks a scroll bar from its numbers to its picture: how range and position limit each other,
 * how long the thumb is and where it lies, how mouse and keys move it, and how it shrinks to a
 * thin thumb while the mouse is away. A subclass opens up the layout rectangles, and the fixture
 * counts two events, one for new positions and one for user actions, so the tests can tell them
 * apart. Most tests run a table, some with steps that build on one another. Held buttons repeat on
 * the test's timers, while the minimise animation takes real time and must be waited for.
 */
#include "design/controls/Lumo.Scrollbar.h"
#include "platform/vcl/Forms.h"
#include "tests/platform/vcl/framework/Framework.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>

using namespace Lumo;
using vcl::Bounds;
using vcl::TRect;

namespace {

// With these two as limits the length of the range is 2^64 - 1, which an int64_t cannot hold, so
// plain subtraction in the bar would overflow.
constexpr int64_t Lowest = std::numeric_limits<int64_t>::min();
constexpr int64_t Highest = std::numeric_limits<int64_t>::max();

// Exposes the layout and the minimise animation.
class TBar : public FXScrollbar {
public:
    explicit TBar(vcl::TComponent* owner) : FXScrollbar(owner) {}
    TRect Thumb() const { return SliderRect; }
    TRect Minus() const { return Button1; }
    TRect Plus() const { return Button2; }
    // The bar keeps the animation; the reference is valid only as long as the bar exists.
    FXIntAnim& Anim() { return *FAnim; }
};

class ScrollbarTest : public FrameworkTest {
protected:
    // A shown form at (100, 100) with a 12 x 225 bar at (10, 10) that counts its events.
    void SetUp() override {
        FrameworkTest::SetUp();
        Form = ShowForm();
        Form->SetColor(0xFFFFFF);
        Bar = vcl::Create<TBar>(Form);
        Bar->SetLeft(10);
        Bar->SetTop(10);
        Bar->SetParent(Form);
        Bar->OnChangeValue = [this](vcl::TObject*) { ++ValueChanges; };
        Bar->OnChange = [this](vcl::TObject*) { ++UserChanges; };
    }
    // The screen point of a point of the bar.
    vcl::TPoint At(int x, int y) const { return {100 + 10 + x, 100 + 10 + y}; }
    // Takes a point of the bar, which lies at (10, 10) of the form. Pending paints are served
    // first, and the top byte is dropped so that the result compares with plain colours.
    uint32_t Pixel(int x, int y) {
        App->ProcessMessages();
        return Form->PresentedPixel(10 + x, 10 + y) & 0xFFFFFF;
    }
    // Serves the main thread until the minimise animation has finished its run.
    void FinishAnimation() {
        // Sleeps in real time, as advancing the test's timers does not move this animation. After
        // 2000 rounds it gives up, so a run that never ends fails instead of hanging.
        for (int i = 0; i < 2000 && Bar->Anim().Running(); ++i) {
            App->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Serves what the last step of the animation has left in the queue, such as its repaint.
        // The assertion after it leaves only this helper; the calling test goes on.
        App->ProcessMessages();
        ASSERT_FALSE(Bar->Anim().Running());
    }

    vcl::TForm* Form = nullptr;
    TBar* Bar = nullptr;
    // Counts OnChangeValue, which comes with each new position, whether set by code or by the
    // user.
    int ValueChanges = 0;
    // Counts OnChange, which comes with user actions, even one that leaves the position as it is.
    int UserChanges = 0;
};

} // namespace

// Each step starts from the state the one before left. A limit that passes the other pushes it
// along: a maximum of -10 pulls the minimum down from 0 to -10, and the position with it. Moves
// forced by the range raise no event. While the form is being read a position is kept even outside
// the range, as the limits may be read after it.
TEST_F(ScrollbarTest, RangeChangesClampThePositionAndOnlyNewPositionsNotify) {
    struct Step {
        const char* Action;
        std::function<void()> Do;
        int64_t Min, Max, Position;
        // The total so far, not the number for this step.
        int ValueChanges;
    } steps[] = {
        {"position 80", [&] { Bar->SetPosition(80); }, 0, 100, 80, 1},
        {"max below the position moves it silently", [&] { Bar->SetMax(50); }, 0, 50, 50, 1},
        {"max below min lowers min", [&] { Bar->SetMax(-10); }, -10, -10, -10, 1},
        {"min above max raises max and the position", [&] { Bar->SetMin(200); }, 200, 200, 200, 1},
        {"range back", [&] { Bar->SetMin(0), Bar->SetMax(100); }, 0, 100, 100, 1},
        {"position 0", [&] { Bar->SetPosition(0); }, 0, 100, 0, 2},
        {"500 is stored as the maximum, one event", [&] { Bar->SetPosition(500); }, 0, 100, 100, 3},
        {"500 again is no new position", [&] { Bar->SetPosition(500); }, 0, 100, 100, 3},
        {"below the range", [&] { Bar->SetPosition(-7); }, 0, 100, 0, 4},
        {"while reading: stored as written, no event",
         [&] { vcl::ReadComponent(Form, [&] { Bar->SetPosition(500); }); }, 0, 100, 500, 4},
        {"the widest range", [&] { Bar->SetMin(Lowest), Bar->SetMax(Highest); }, Lowest, Highest, 500, 4},
    };
    for (const Step& s : steps) {
        s.Do();
        EXPECT_EQ(Bar->Min(), s.Min) << s.Action;
        EXPECT_EQ(Bar->Max(), s.Max) << s.Action;
        EXPECT_EQ(Bar->Position(), s.Position) << s.Action;
        EXPECT_EQ(ValueChanges, s.ValueChanges) << s.Action;
    }
    // None of the steps came from the user, so the second event must not have fired.
    EXPECT_EQ(UserChanges, 0);
    // The last step left the widest range, so this also checks that the share is worked out
    // without overflow.
    EXPECT_DOUBLE_EQ(Bar->GetPercentageCustom(Lowest), 0);
    EXPECT_DOUBLE_EQ(Bar->GetPercentageCustom(Highest), 1);

    // Small change and page size keep their last value above 0.
    Bar->SetSmallChange(0);
    Bar->SetPageSize(-5);
    EXPECT_EQ(Bar->SmallChange(), 1);
    EXPECT_EQ(Bar->PageSize(), 1);
}

// With a page above 1 the length is the page's share of the track, rounded down: 189 x 50 / 100 =
// 94, but at least 20. The thumb then moves over what is left of the track: with 40 that is 149,
// so at the end its top is 15 + 149. A custom size of 60 at the middle gives 129 / 2, rounded down
// to 64.
TEST_F(ScrollbarTest, ThumbLengthFollowsThePageAndItsPlaceThePosition) {
    // 225 high: buttons of 12, spacing 3, a track of 225 - 6 - 6 - 24 = 189 pixels.
    struct Case {
        const char* Name;
        int64_t Min, Max, Position;
        int PageSize, Custom;
        int Length, Top;
    } cases[] = {
        {"page 1: fixed length", 0, 100, 0, 1, 0, 40, 3 + 12},
        {"page 50 of 100: half the track", 0, 100, 0, 50, 0, 94, 3 + 12},
        {"a small page: at least 20", 0, 100, 0, 5, 0, 20, 3 + 12},
        {"half a range that does not start at 0", 100, 200, 200, 50, 0, 94, 3 + 12 + 95},
        {"a page wider than the range: the whole track", 0, 10, 0, 50, 0, 189, 3 + 12},
        {"at the end", 0, 100, 100, 1, 0, 40, 3 + 12 + 149},
        {"custom size", 0, 100, 50, 50, 60, 60, 3 + 12 + 64},
        {"custom size as long as the bar is ignored", 0, 100, 0, 1, 225, 40, 3 + 12},
        {"an empty range", 7, 7, 7, 50, 0, 20, 3 + 12},
    };
    for (const Case& c : cases) {
        // A new bar for each case, so no limit or size of the case before has an influence.
        auto* bar = vcl::Create<TBar>(Form);
        bar->SetParent(Form);
        bar->SetMax(c.Max);
        bar->SetMin(c.Min);
        // Set after the range, which would cut it: 200 would become 100 under the default maximum.
        bar->SetPosition(c.Position);
        bar->SetPageSize(c.PageSize);
        bar->SetCustomScrollbarSize(c.Custom);
        EXPECT_EQ(bar->Thumb().Height(), c.Length) << c.Name;
        EXPECT_EQ(bar->Thumb().Top, c.Top) << c.Name;
        EXPECT_EQ(bar->Thumb().Left, 3) << c.Name;
        EXPECT_EQ(bar->Thumb().Right, 9) << c.Name;
        vcl::Free(bar);
    }

    // Horizontal mirrors the layout: the control turns, the plus button goes to the right.
    Bar->SetPageSize(50);
    // Turning swaps width and height and keeps the top-left corner, so 12 x 225 becomes 225 x 12.
    Bar->SetOrientation(FXOrientation::Horizontal);
    EXPECT_EQ(Bar->BoundsRect(), Bounds(10, 10, 225, 12));
    EXPECT_EQ(Bar->Minus(), Bounds(0, 0, 12, 12));
    EXPECT_EQ(Bar->Plus(), Bounds(213, 0, 12, 12));
    EXPECT_EQ(Bar->Thumb(), Bounds(15, 3, 94, 6));
    // 100 is more than the bar's height of 12 but less than its width, so it holds only if the
    // limit is taken along the bar.
    Bar->SetCustomScrollbarSize(100);
    EXPECT_EQ(Bar->Thumb().Width(), 100) << "a horizontal bar's custom size is limited by its width";
}

// A length of 60 leaves a track of 24: the fixed 40 and the custom 30 are both cut to 24, while a
// page of 50 gives 12 and is raised to 20. At 40 only 4 pixels remain, less than the usual
// minimum, and from 36 down there is no track and no thumb.
TEST_F(ScrollbarTest, OnShortBarsTheThumbStaysInsideTheTrack) {
    // A bar of length L has a track of L - 36 pixels between its buttons (starting at 15).
    struct Case {
        int Length;
        int PageSize, Custom;
        int Thumb; // its length: 0 when there is no track
    } cases[] = {
        {100, 1, 0, 40}, {60, 1, 0, 24}, {60, 50, 0, 20}, {60, 1, 30, 24}, {40, 1, 0, 4},
        {36, 1, 0, 0},   {30, 1, 0, 0},  {20, 1, 0, 0},   {12, 1, 0, 0},
    };
    for (const FXOrientation orientation : {FXOrientation::Vertical, FXOrientation::Horizontal}) {
        for (const Case& c : cases) {
            auto* bar = vcl::Create<TBar>(Form);
            bar->SetParent(Form);
            // Before the bounds, because turning the bar swaps its width and height.
            bar->SetOrientation(orientation);
            const bool vertical = orientation == FXOrientation::Vertical;
            if (vertical)
                bar->SetBounds(0, 0, 12, c.Length);
            else
                bar->SetBounds(0, 0, c.Length, 12);
            bar->SetPageSize(c.PageSize);
            bar->SetCustomScrollbarSize(c.Custom);
            // Start, middle and end of the default range, as a thumb too long for its track would
            // show at different ends.
            for (const int64_t position : {0, 50, 100}) {
                bar->SetPosition(position);
                const TRect thumb = bar->Thumb();
                const std::string name = std::string(vertical ? "vertical " : "horizontal ") +
                                         std::to_string(c.Length) + ", page " + std::to_string(c.PageSize) +
                                         ", custom " + std::to_string(c.Custom) + ", position " +
                                         std::to_string(position);
                const int start = vertical ? thumb.Top : thumb.Left;
                const int end = vertical ? thumb.Bottom : thumb.Right;
                EXPECT_EQ(end - start, c.Thumb) << name;
                // Without a track only the length of 0 is checked, since the place of an empty
                // thumb means nothing.
                if (c.Thumb > 0) {
                    EXPECT_GE(start, 15) << name << ": below the minus button";
                    // The track starts at 15 and is L - 36 long, so it ends at L - 21: for a
                    // length of 60 it runs from 15 to 39.
                    EXPECT_LE(end, c.Length - 21) << name << ": above the plus button";
                    if (position == 100) {
                        EXPECT_EQ(end, c.Length - 21) << name << ": at the track's end";
                    }
                }
            }
            vcl::Free(bar);
        }
    }
}

// The steps form one session. Held for 600 ms, a button moves once at the press and then at 500,
// 550 and 600 ms, so minus goes from 57 by way of 56 to 53. Dragging to 57 gives (57 - 20) / 185 x
// 100 = 20.
TEST_F(ScrollbarTest, HeldButtonsRepeatAndTheTrackDrags) {
    Bar->SetAnimation(false);
    Bar->SetPosition(50);
    // Setting the start raised one event, which should not count among those of the steps.
    ValueChanges = 0;
    // The centres of the end buttons: minus covers 0 to 12, plus 213 to 225.
    const vcl::TPoint minus = At(6, 6), plus = At(6, 219);
    struct Step {
        const char* Action;
        std::function<void()> Do;
        int64_t Position;
        // The total so far. It ends one above the count of new positions, because of the last key
        // press at the minimum.
        int UserChanges;
    } steps[] = {
        {"press plus: one step at once", [&] { Backend->MouseDown(plus); }, 51, 1},
        {"nothing before 500 ms", [&] { Timers.Advance(499); }, 51, 1},
        {"the second step at 500 ms", [&] { Timers.Advance(1); }, 52, 2},
        {"then every 50 ms", [&] { Timers.Advance(49); }, 52, 2},
        {"50 ms", [&] { Timers.Advance(1); }, 53, 3},
        {"200 ms more", [&] { Timers.Advance(200); }, 57, 7},
        {"release stops it", [&] { Backend->MouseUp(plus), Timers.Advance(1000); }, 57, 7},
        {"press minus", [&] { Backend->MouseDown(minus); }, 56, 8},
        {"held for 600 ms", [&] { Timers.Advance(600); }, 53, 11},
        {"release", [&] { Backend->MouseUp(minus), Timers.Advance(1000); }, 53, 11},
        // Thumb 40 on a 225 pixel bar: position = round((y - 20) / 185 x 100).
        {"a press on the track does not move", [&] { Backend->MouseDown(At(6, 100)); }, 53, 11},
        {"dragging to 57 gives 20", [&] { Backend->MouseMove(At(6, 57)); }, 20, 12},
        {"far past the end gives the maximum", [&] { Backend->MouseMove(At(300, 900)); }, 100, 13},
        {"far above gives the minimum", [&] { Backend->MouseMove(At(6, -500)); }, 0, 14},
        {"the drag ends on release", [&] { Backend->MouseUp(At(6, -500)), Backend->MouseMove(At(6, 100)); },
         0, 14},
        {"key +", [&] { Bar->SetFocus(), Backend->Char("+"); }, 1, 15},
        {"key -", [&] { Backend->Char("-"); }, 0, 16},
        {"key - at the minimum: a user action without a new position", [&] { Backend->Char("-"); }, 0, 17},
    };
    for (const Step& s : steps) {
        s.Do();
        EXPECT_EQ(Bar->Position(), s.Position) << s.Action;
        EXPECT_EQ(UserChanges, s.UserChanges) << s.Action;
    }
    EXPECT_EQ(ValueChanges, 16) << "every new position, not the last step at the minimum";

    // Steps at the ends of the 64-bit range stay inside it; a drag over it lands at its ends.
    Bar->SetMin(Lowest);
    Bar->SetMax(Highest);
    // A step this large from either end would leave the 64-bit range if it were simply added.
    Bar->SetSmallChange(1000);
    Bar->SetPosition(Highest);
    Backend->Char("+");
    EXPECT_EQ(Bar->Position(), Highest);
    Bar->SetPosition(Lowest);
    Backend->Char("-");
    EXPECT_EQ(Bar->Position(), Lowest);
    Backend->MouseDown(At(6, 100));
    Backend->MouseMove(At(6, 2000));
    EXPECT_EQ(Bar->Position(), Highest);
    Backend->MouseMove(At(6, 113)); // (113 - 20) / 185 of the range: just past the middle
    EXPECT_GT(Bar->Position(), 0);
    // 93 / 185 is about 0.5027 of the range, which is near 5 x 10^16, while a tenth of the highest
    // value is about 9 x 10^17.
    EXPECT_LT(Bar->Position(), Highest / 10);
    Backend->MouseUp(At(6, 113));
}

// Minimised, the thumb keeps only its far half, x 6 to 9, and track and arrows give way to the
// background. So x = 7 is thumb in both looks, but x = 4 only when open.
TEST_F(ScrollbarTest, OutsideTheMouseOnlyAThinThumbShowsAtTheFarSide) {
    constexpr vcl::TColor Back = 0x0000C0, Fore = 0x00C000, Interior = 0xC00000;
    // Three colours far apart tell background, thumb and track from each other by one pixel. The
    // set is enabled after all three are in place.
    FXCompleteColorSets* colors = Bar->CustomColors();
    colors->SetLightBackGround(Back);
    colors->SetLightForeGround(Fore);
    colors->SetLightBackGroundInterior(Interior);
    colors->SetEnabled(true);
    Bar->SetAnimation(false);
    // Thumb at y 15..55, x 3..9 when open, 6..9 when thin; the minus arrow around (6, 8).
    struct Look {
        const char* Where;
        int X, Y;
        // The colour expected at the point in each of the two looks.
        uint32_t Minimised, Open;
    } looks[] = {
        {"thumb, far half", 7, 35, Fore, Fore}, {"thumb, near half", 4, 35, Back, Fore},
        {"track", 4, 100, Back, Interior},      {"minus arrow", 6, 9, Back, Fore},
        {"plus arrow", 6, 216, Back, Fore},
    };
    // The mouse has not been over the bar yet, so it starts out minimised.
    for (const Look& l : looks)
        EXPECT_EQ(Pixel(l.X, l.Y), l.Minimised) << "minimised: " << l.Where;

    Backend->MouseMove(At(6, 100));
    // The state changes with the mouse move itself; the pixels are compared only after the
    // animation has finished.
    EXPECT_FALSE(Bar->Minimised());
    FinishAnimation();
    for (const Look& l : looks)
        EXPECT_EQ(Pixel(l.X, l.Y), l.Open) << "open: " << l.Where;

    // x = 200 is far outside the 12 pixels of the bar, so the mouse has left it.
    Backend->MouseMove(At(200, 100));
    EXPECT_TRUE(Bar->Minimised());
    FinishAnimation();
    for (const Look& l : looks)
        EXPECT_EQ(Pixel(l.X, l.Y), l.Minimised) << "minimised again: " << l.Where;

    // Without auto-minimising the bar stays as it is.
    Bar->SetAutoMinimise(false);
    // The bar was minimised when the automatism was switched off, so it has to stay thin even with
    // the mouse over it.
    Backend->MouseMove(At(6, 100));
    EXPECT_TRUE(Bar->Minimised());
}
