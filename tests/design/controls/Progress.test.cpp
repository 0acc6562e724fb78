/*
 * Steps the timers by hand and checks the value a progress bar reports, the length it draws and
 * the colour that reaches the form. Setting a value changes Value() at once, while ShownValue()
 * and BarRect() follow in timer steps, so the tests advance time and read the state in between.
 * The moving segment of the Intermediate kind is a second animation beside that glide.
 */
#include "design/controls/Lumo.Progress.h"
#include "design/core/Lumo.ThemeManager.h"
#include "tests/platform/vcl/framework/Framework.h"

#include <cmath>
#include <limits>

using namespace Lumo;
using vcl::TRect;

namespace {

constexpr vcl::TColor White = 0xFFFFFF;

// A progress bar of 200 x 20 at (10, 10) on a shown white form, under a light theme.
class ProgressTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        InitializeThemeManager();
        GlobalThemeManager->SetDarkThemeMode(FXDarkSetting::ForceLight);
        Form = ShowForm();
        Form->SetColor(White);
        Bar = vcl::Create<FXProgress>(Form);
        Bar->SetBounds(10, 10, 200, 20);
        Bar->SetParent(Form);
    }
    void TearDown() override {
        // The application goes first, while the theme manager still exists, so nothing destroyed
        // with it can need a manager that is already gone.
        App.reset();
        FinalizeThemeManager();
        FrameworkTest::TearDown();
    }
    // Sets a value without gliding.
    void Jump(float value) {
        // With animations off ShownValue() equals the new value at once. They are switched on
        // again so that the next SetValue in a test can glide.
        Bar->SetAnimations(false);
        Bar->SetValue(value);
        Bar->SetAnimations(true);
    }
    // The colour on the form at the middle of the bar.
    uint32_t BarPixel() {
        // Pending messages are handled first so that the pixel comes from the latest paint.
        // BarRect() is relative to the bar, so the bar's own position is added: a rect from 0 to
        // 120 is sampled at x = 10 + 60 = 70. A bar moved away from (10, 10) would be sampled
        // wrongly.
        App->ProcessMessages();
        const TRect r = Bar->BarRect();
        return Form->PresentedPixel(10 + (r.Left + r.Right) / 2, 10 + (r.Top + r.Bottom) / 2);
    }

    vcl::TForm* Form = nullptr;
    FXProgress* Bar = nullptr;
};

// A presented pixel carries a full alpha byte that the colour constants lack: 0x005D9D has to be
// compared as 0xFF005D9D.
uint32_t Opaque(vcl::TColor c) {
    return 0xFF000000u | c;
}

} // namespace

TEST_F(ProgressTest, ValueOutsideTheRangeOrUnchangedIsIgnored) {
    Jump(40);
    struct Case {
        float Set;
        float Expected;
        bool Glides;
    };
    // NaN compares false with both bounds, so a check for below 0 or above 100 alone would let it
    // through. The bounds themselves are accepted.
    const Case cases[] = {
        {150, 40, false}, {-1, 40, false},  {std::numeric_limits<float>::quiet_NaN(), 40, false},
        {40, 40, false},  {100, 100, true}, {0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Set);
        // The case before may have left a glide running, and each case has to start at rest on 40.
        Jump(40);
        Bar->SetValue(c.Set);
        EXPECT_EQ(Bar->Value(), c.Expected);
        EXPECT_EQ(Bar->Gliding(), c.Glides);
        EXPECT_FLOAT_EQ(Bar->ShownValue(), 40); // a glide starts from the old value
    }
}

TEST_F(ProgressTest, ValueGlidesToTheNewValueInTwentyFiveStepsOfTenMilliseconds) {
    Bar->SetValue(100);
    struct Step {
        int At; // ms since the change
        float Shown;
        int BarWidth; // of 199 usable pixels
    };
    // The glide is linear, 4 points per step. The widths are the share of 199 rounded to the
    // nearest pixel: 4% is 7.96 and gives 8, 96% is 191.04 and gives 191.
    const Step steps[] = {{0, 0, 0}, {10, 4, 8}, {100, 40, 80}, {240, 96, 191}, {250, 100, 199}};
    int now = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.At);
        Timers.Advance(s.At - now);
        now = s.At;
        EXPECT_NEAR(Bar->ShownValue(), s.Shown, 0.01);
        EXPECT_EQ(Bar->BarRect().Width(), s.BarWidth);
    }
    EXPECT_FALSE(Bar->Gliding());
    Timers.Advance(100);
    EXPECT_EQ(Bar->ShownValue(), 100);
}

TEST_F(ProgressTest, ANewValueDuringTheGlideRestartsItFromThePreviousTarget) {
    Bar->SetValue(100);
    Timers.Advance(120);
    EXPECT_NEAR(Bar->ShownValue(), 48, 0.01);
    Bar->SetValue(50);
    // No picture shows the new value with the old offset: the glide starts again at 100.
    EXPECT_NEAR(Bar->ShownValue(), 100, 0.01);
    float last = 100;
    // From 100 to 50 in 25 steps is 2 points each. The shown value may only fall, with a small
    // allowance for float rounding.
    for (int t = 10; t <= 250; t += 10) {
        Timers.Advance(10);
        EXPECT_LE(Bar->ShownValue(), last + 0.001f) << t;
        EXPECT_GE(Bar->ShownValue(), 50) << t;
        last = Bar->ShownValue();
    }
    EXPECT_EQ(Bar->ShownValue(), 50);
    EXPECT_FALSE(Bar->Gliding());
}

TEST_F(ProgressTest, WithoutAnimationsTheBarJumps) {
    Bar->SetAnimations(false);
    Bar->SetValue(75);
    EXPECT_EQ(Bar->ShownValue(), 75);
    EXPECT_FALSE(Bar->Gliding());
    EXPECT_EQ(Bar->BarRect().Width(), 149);
}

TEST_F(ProgressTest, ResetShowsZeroAtOnceAndKeepsTheKind) {
    Bar->SetValue(100);
    Bar->SetProgressKind(FXProgressKind::Paused);
    Timers.Advance(100);
    Bar->Reset();
    EXPECT_EQ(Bar->Value(), 0);
    EXPECT_EQ(Bar->ShownValue(), 0);
    // Longer than a whole glide of 250 ms, so a step left over from the interrupted one would
    // show.
    Timers.Advance(300);
    EXPECT_EQ(Bar->ShownValue(), 0);
    EXPECT_EQ(Bar->BarRect().Width(), 0);
    EXPECT_EQ(Bar->ProgressKind(), FXProgressKind::Paused);
}

TEST_F(ProgressTest, PausedAndErrorRecolourTheBarAndKeepItsLength) {
    Jump(60);
    const TRect normal = Bar->BarRect();
    struct Case {
        FXProgressKind Kind;
        bool Dark;
        vcl::TColor Color;
    };
    const Case cases[] = {
        {FXProgressKind::Paused, false, 0x005D9D}, {FXProgressKind::Error, false, 0x1C2BC4},
        {FXProgressKind::Paused, true, 0x00E1FC},  {FXProgressKind::Error, true, 0xA499FF},
        {FXProgressKind::Normal, false, 0}, // the theme's accent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Kind) * 10 + c.Dark);
        GlobalThemeManager->SetDarkThemeMode(c.Dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
        Bar->UpdateTheme(false);
        Bar->SetProgressKind(c.Kind);
        // The 0 in the Normal row is never compared. The accent is read only after this row's mode
        // has been set.
        const vcl::TColor color =
            c.Kind == FXProgressKind::Normal ? GlobalThemeManager->SystemColorSet.GetAccent() : c.Color;
        EXPECT_EQ(Bar->BarColor(), color);
        EXPECT_EQ(Bar->BarRect(), normal);
        EXPECT_EQ(BarPixel(), Opaque(color));
        EXPECT_FALSE(Bar->SegmentAnimating());
    }
}

TEST_F(ProgressTest, IntermediateMovesASegmentUntilTheKindChanges) {
    struct Case {
        int Length;
    };
    // A line shorter than 30 pixels moves too.
    for (const Case c : {Case{200}, Case{20}}) {
        SCOPED_TRACE(c.Length);
        Bar->SetProgressKind(FXProgressKind::Normal);
        Bar->SetBounds(10, 10, c.Length, 20);
        Jump(30);
        const TRect valueBar = Bar->BarRect();
        Bar->SetProgressKind(FXProgressKind::Intermediate);
        ASSERT_TRUE(Bar->SegmentAnimating());
        EXPECT_GT(Bar->BarRect().Width(), 0);
        // The segment is at most the length divided by 2.2, rounded up: 91 pixels of 200, 10
        // pixels of 20.
        EXPECT_LE(Bar->BarRect().Width(), int(std::ceil(c.Length / 2.2)));
        EXPECT_FALSE(Bar->TrackRect().IsEmpty());
        const int first = Bar->BarRect().Left;
        Timers.Advance(10);
        EXPECT_GT(Bar->BarRect().Left, first);
        // After running off the end the segment enters again from before the start.
        bool wrapped = false;
        for (int t = 0; t < 400 && !wrapped; t += 10) {
            Timers.Advance(10);
            wrapped = Bar->BarRect().Left < 0;
        }
        EXPECT_TRUE(wrapped);

        Bar->SetProgressKind(FXProgressKind::Normal);
        EXPECT_FALSE(Bar->SegmentAnimating());
        EXPECT_EQ(Bar->BarRect(), valueBar);
        Timers.Advance(100);
        EXPECT_EQ(Bar->BarRect(), valueBar);
    }
}

TEST_F(ProgressTest, VerticalBarSwapsItsSizeAndGrowsFromTheTop) {
    Bar->SetOrientation(FXOrientation::Vertical);
    EXPECT_EQ(Bar->Width(), 20);
    EXPECT_EQ(Bar->Height(), 200);
    Jump(50);
    // Both are centred across the width of 20: the bar is 4 wide from 8, the track 2 wide from 9.
    // Half of 199 is 99.5 and rounds to 100.
    EXPECT_EQ(Bar->BarRect(), vcl::Rect(8, 0, 12, 100));
    EXPECT_EQ(Bar->TrackRect(), vcl::Rect(9, 0, 11, 200));
}

TEST_F(ProgressTest, FreeingWhileAnimatingStopsEveryStep) {
    for (bool intermediate : {false, true}) {
        SCOPED_TRACE(intermediate);
        auto* bar = vcl::Create<FXProgress>(Form);
        bar->SetBounds(10, 40, 200, 20);
        bar->SetParent(Form);
        bar->SetValue(80);
        if (intermediate)
            bar->SetProgressKind(FXProgressKind::Intermediate);
        Timers.Advance(30);
        const size_t running = Timers.Count();
        delete bar;
        // After 30 of 250 ms the glide still holds its timer, and the segment holds a second one.
        // Both must go with the control; timers of other controls cancel out in the difference.
        EXPECT_EQ(Timers.Count(), running - (intermediate ? 2 : 1));
        // Under the address sanitizer a step on the freed control would be caught here.
        Timers.Advance(300);
    }
}
