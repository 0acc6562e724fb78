// The three-state check box of the wizard pages: toggling by click and key, the tick's animation on
// the main-loop timer, the disabled colours, the layouts; and the line helpers of its tick.

#include "design/core/Lumo.Types.h"
#include "installer/shared/Lumo.Checkbox.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "tests/design/controls/ThemedFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Lumo;
using State = FXCheckBoxState;

namespace {

// Drives a check box on an offscreen form by clicks, keys and direct calls, and checks its state,
// events, animation and pixels. Add creates a box with the four-colour scheme's accent, back and
// fore colours and attaches the two event counters. Time passes only when a test advances Timers,
// so the ticks of an animation can be counted exactly. GlyphShows reads the painted form, and the
// colours differ from one another so that a pixel tells which was used. The line helpers are
// tested at the end on plain values and a bitmap.
constexpr vcl::TColor Accent = 0x804000, Back = 0xFFFFFF, Fore = 0x000000, Grey = 0x808080;

class CheckboxTest : public ThemedControlTest {
protected:
    // The handlers are attached last, so the counters see what a test does and not the set-up.
    // They are shared by the boxes of one test, and a loop that counts must reset them.
    FXCheckBox* Add(vcl::TRect r = vcl::Bounds(10, 10, 180, 30)) {
        auto* box = vcl::Create<FXCheckBox>(Form);
        FXColorSets* colors = box->CustomColors();
        colors->SetAccent(Accent);
        // Only the light pair is set, so the pixel checks depend on the light theme being active.
        colors->SetLightBackGround(Back);
        colors->SetLightForeGround(Fore);
        colors->SetEnabled(true);
        box->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        box->SetParent(Form);
        box->OnChange = [this](vcl::TObject*) { ++Changes; };
        box->OnChangeValue = [this](vcl::TObject*) { ++ValueChanges; };
        return box;
    }
    // In screen coordinates, which is what the backend's Click takes.
    static vcl::TPoint Middle(vcl::TControl* c) {
        return c->ClientToScreen(vcl::TPoint{c->Width() / 2, c->Height() / 2});
    }
    // Whether some pixel of the box's glyph area on the form has exactly that colour.
    bool GlyphShows(FXCheckBox* box, vcl::TColor color) {
        // The rectangle is relative to the box, so the box's position is added below: for a box at
        // 10,10 the glyph pixel 5,8 is the form's pixel 15,18.
        const vcl::TRect icon = box->IconRect();
        // Lets pending paints happen first, otherwise the pixels could still show the earlier
        // state.
        App->ProcessMessages();
        for (int y = icon.Top; y < icon.Bottom; ++y)
            for (int x = icon.Left; x < icon.Right; ++x)
                if (Form->PresentedPixel(box->Left() + x, box->Top() + y) == Opaque(color))
                    return true;
        return false;
    }
    // Runs the animation timer (at the timers' shortest interval, 10 ms) until it stops; the number
    // of ticks it took (at most 1000).
    int TicksToTheEnd(FXCheckBox* box) {
        int ticks = 0;
        // A box already at 100 gives 0 ticks. The limit keeps an animation that makes no progress
        // from hanging the test.
        while (box->AnimationStatus() < 100 && ticks < 1000) {
            Timers.Advance(10);
            ++ticks;
        }
        return ticks;
    }

    static vcl::backend::TOffscreenBackend* Backend() { return vcl::backend::OffscreenBackend(); }
    int Changes = 0;
    int ValueChanges = 0;
};

} // namespace

TEST_F(CheckboxTest, ConstructionGivesTheDocumentedValues) {
    // Made without Add, which would replace the default size and colours.
    auto* box = vcl::Create<FXCheckBox>(Form);
    EXPECT_EQ(box->State(), State::Unchecked);
    EXPECT_FALSE(box->Checked());
    EXPECT_FALSE(box->AllowGrayed());
    EXPECT_FLOAT_EQ(box->IconScale(), 0.5f);
    EXPECT_FLOAT_EQ(box->ImageScale(), 1.5f);
    EXPECT_EQ(box->TextSpacing(), 6);
    EXPECT_EQ(box->Text(), "Fluent Checkbox");
    EXPECT_TRUE(box->WordWrap());
    EXPECT_TRUE(box->AnimationEnabled());
    EXPECT_EQ(box->Layout(), FXDrawLayout::Left);
    EXPECT_EQ(box->Width(), 180);
    EXPECT_EQ(box->Height(), 30);
}

// Each case makes four steps. With grayed allowed the cycle has three states, so the fourth step
// shows the return to Checked; without it, four steps are two full rounds.
TEST_F(CheckboxTest, ClicksAndKeysCycleTheStates) {
    struct Case {
        const char* Name;
        bool AllowGrayed;
        std::function<void(FXCheckBox*)> Toggle;
        std::vector<State> Expected;
    } cases[] = {
        {"clicks with grayed",
         true,
         [this](FXCheckBox* b) { Backend()->Click(Middle(b)); },
         {State::Checked, State::Grayed, State::Unchecked, State::Checked}},
        {"clicks without grayed",
         false,
         [this](FXCheckBox* b) { Backend()->Click(Middle(b)); },
         {State::Checked, State::Unchecked, State::Checked, State::Unchecked}},
        {"space with grayed",
         true,
         [this](FXCheckBox* b) {
             // A character is sent without naming a control, so the box needs the focus to receive
             // it.
             b->SetFocus();
             Backend()->Char(" ");
         },
         {State::Checked, State::Grayed, State::Unchecked, State::Checked}},
        {"enter without grayed",
         false,
         [this](FXCheckBox* b) {
             b->SetFocus();
             Backend()->Char("\r");
         },
         {State::Checked, State::Unchecked, State::Checked, State::Unchecked}},
    };
    for (const Case& c : cases) {
        auto* box = Add();
        box->SetAllowGrayed(c.AllowGrayed);
        // The counters still hold the previous case's events.
        Changes = ValueChanges = 0;
        for (size_t i = 0; i < c.Expected.size(); ++i) {
            c.Toggle(box);
            EXPECT_EQ(box->State(), c.Expected[i]) << c.Name << " step " << i;
        }
        // User input fires both events, once for each step.
        EXPECT_EQ(Changes, 4) << c.Name;
        EXPECT_EQ(ValueChanges, 4) << c.Name;
        // The next case puts its box in the same place, where a remaining one could take the
        // clicks or cover it.
        vcl::Free(box);
    }
}

TEST_F(CheckboxTest, ADisabledBoxTakesNoClick) {
    auto* box = Add();
    box->SetEnabled(false);
    Backend()->Click(Middle(box));
    EXPECT_EQ(box->State(), State::Unchecked);
    EXPECT_EQ(Changes, 0);
}

// Checking counts one, repeating it none and graying one, which makes two. OnChange stays at zero
// because it is kept for the user's own input.
TEST_F(CheckboxTest, CodeChangesFireOnlyOnChangeValue) {
    auto* box = Add();
    box->SetChecked(true);
    box->SetChecked(true); // no change
    // Code may set Grayed even though AllowGrayed is still false.
    box->SetState(State::Grayed);
    EXPECT_EQ(ValueChanges, 2);
    EXPECT_EQ(Changes, 0);
    EXPECT_TRUE(box->Checked()) << "grayed counts as checked";
    // Turning grayed off unchecks a grayed box.
    box->SetAllowGrayed(true);
    // It was switched on just before so that this call is a real change from true to false.
    box->SetAllowGrayed(false);
    EXPECT_EQ(box->State(), State::Unchecked);
}

TEST_F(CheckboxTest, TheTickAnimatesOverTwentyTicksOnlyForCheckingAndGraying) {
    // Animated is the expected result, AnimationEnabled the setting of the box. They differ where
    // a transition does not animate although animation is on, such as going back to unchecked.
    struct Case {
        const char* Name;
        State From, To;
        bool Animated;
        bool AnimationEnabled;
    } cases[] = {
        {"unchecked to checked", State::Unchecked, State::Checked, true, true},
        {"checked to grayed", State::Checked, State::Grayed, true, true},
        {"checked to unchecked", State::Checked, State::Unchecked, false, true},
        {"grayed to unchecked", State::Grayed, State::Unchecked, false, true},
        {"unchecked to grayed", State::Unchecked, State::Grayed, false, true},
        {"animation off", State::Unchecked, State::Checked, false, false},
    };
    for (const Case& c : cases) {
        auto* box = Add();
        box->SetAnimationEnabled(c.AnimationEnabled);
        box->SetState(c.From);
        // Lets the animation into the starting state finish, so that the status seen afterwards
        // belongs to the second change alone.
        TicksToTheEnd(box);
        box->SetState(c.To);
        if (c.Animated) {
            EXPECT_EQ(box->AnimationStatus(), 0) << c.Name;
            Timers.Advance(10);
            EXPECT_EQ(box->AnimationStatus(), 5) << c.Name;
            // Each tick adds 5: after the first one 95 remain, which is 19 more ticks and 20 in
            // all.
            EXPECT_EQ(TicksToTheEnd(box), 19) << c.Name;
        } else {
            EXPECT_EQ(box->AnimationStatus(), 100) << c.Name;
        }
        // Ten more intervals would carry the status past 100 or start it again if the timer were
        // still running.
        Timers.Advance(100);
        EXPECT_EQ(box->AnimationStatus(), 100) << c.Name << ": the timer has stopped";
        vcl::Free(box);
    }
}

TEST_F(CheckboxTest, ABoxReadFromAFormDoesNotAnimateAndKeepsItsGrayedState) {
    FXCheckBox* checked = nullptr;
    FXCheckBox* grayed = nullptr;
    // The callback stands for the properties being read from a stored form, when a change of state
    // must not start an animation.
    vcl::ReadComponent(Form, [&] {
        checked = vcl::Create<FXCheckBox>(Form);
        checked->SetParent(Form);
        checked->SetChecked(true);
        grayed = vcl::Create<FXCheckBox>(Form);
        grayed->SetParent(Form);
        grayed->SetAllowGrayed(true);
        grayed->SetState(State::Grayed);
        // A stored form can hold both properties. Checked is already true for a grayed box, so
        // setting it must not turn Grayed into Checked.
        grayed->SetChecked(true);
    });
    EXPECT_EQ(checked->State(), State::Checked);
    // No time was advanced, so the tick was complete at once although animation is on by default.
    EXPECT_EQ(checked->AnimationStatus(), 100);
    EXPECT_EQ(grayed->State(), State::Grayed);
}

TEST_F(CheckboxTest, TheBoxIsDrawnInTheForegroundTheAccentOrGreyWhenDisabled) {
    struct Case {
        const char* Name;
        State S;
        bool Enabled;
        vcl::TColor Shown;
        vcl::TColor NotShown;
    } cases[] = {
        {"unchecked", State::Unchecked, true, Fore, Accent},
        {"checked", State::Checked, true, Accent, Grey},
        {"grayed", State::Grayed, true, Accent, Grey},
        {"disabled unchecked", State::Unchecked, false, Grey, Fore},
        {"disabled checked", State::Checked, false, Grey, Accent},
    };
    for (const Case& c : cases) {
        // Twice the default height gives a larger glyph. GlyphShows wants an exact colour, which
        // blended edge pixels do not have.
        auto* box = Add(vcl::Bounds(10, 10, 180, 60));
        box->SetAllowGrayed(true);
        box->SetState(c.S);
        TicksToTheEnd(box);
        // Disabling comes after the animation has ended, so the glyph has to be painted again, in
        // grey.
        box->SetEnabled(c.Enabled);
        EXPECT_TRUE(GlyphShows(box, c.Shown)) << c.Name;
        // The second colour proves that the old one is gone, not merely that the new one appears
        // somewhere.
        EXPECT_FALSE(GlyphShows(box, c.NotShown)) << c.Name;
        vcl::Free(box);
    }
}

TEST_F(CheckboxTest, LayoutsKeepTheBoxTheImageAndTheTextApart) {
    auto* box = Add(vcl::Bounds(0, 0, 200, 120));
    // Switched on so that the image takes up room and its rectangle can be checked against the
    // other two.
    box->Image()->SetEnabled(true);
    for (const FXDrawLayout layout :
         {FXDrawLayout::Left, FXDrawLayout::Right, FXDrawLayout::Top, FXDrawLayout::Bottom}) {
        box->SetLayout(layout);
        const vcl::TRect icon = box->IconRect(), text = box->TextRect(), image = box->ImageRect();
        const std::string name = std::to_string(int(layout));
        EXPECT_FALSE(icon.IsEmpty()) << name;
        EXPECT_FALSE(text.IsEmpty()) << name;
        EXPECT_FALSE(image.IsEmpty()) << name;
        EXPECT_TRUE(vcl::IntersectRect(icon, text).IsEmpty()) << name;
        EXPECT_TRUE(vcl::IntersectRect(image, text).IsEmpty()) << name;
        EXPECT_TRUE(vcl::IntersectRect(image, icon).IsEmpty()) << name;
        if (layout == FXDrawLayout::Top || layout == FXDrawLayout::Bottom) {
            EXPECT_EQ(icon.Width(), icon.Height()) << name;
            // Centred across the width of 200: a glyph 40 wide would start at 80.
            EXPECT_EQ(icon.Left, (200 - icon.Width()) / 2) << name;
        }
    }
}

// The first point stays and the second moves towards it. From 10,20 to 50,0 the distance is 40 and
// -20, so 25 percent ends at 20,15 and 0 percent at the first point itself.
TEST(LineHelpersTest, ShortenLineKeepsThatShareOfTheLine) {
    struct Case {
        float Percent;
        vcl::TPoint End;
    } cases[] = {
        {0, {10, 20}},
        {100, {50, 0}},
        {50, {30, 10}},
        {25, {20, 15}},
    };
    for (const Case& c : cases) {
        TLine line = MakeLine({10, 20}, {50, 0});
        ShortenLine(line, c.Percent);
        EXPECT_EQ(line.Point1, (vcl::TPoint{10, 20})) << c.Percent;
        EXPECT_EQ(line.Point2, c.End) << c.Percent;
    }
    // The ends are given right to left, yet the rectangle starts at the smaller coordinates, 10
    // and 0, with a positive size of 40 by 20.
    EXPECT_EQ(LineBounds(MakeLine({50, 0}, {10, 20})), vcl::Bounds(10, 0, 40, 20));
    // A line without length gives an empty rectangle that keeps its position.
    EXPECT_EQ(LineBounds(MakeLine({5, 5}, {5, 5})), vcl::Bounds(5, 5, 0, 0));
}

TEST_F(CheckboxTest, DrawLineBufferedAndUnbufferedPaintTheSameStroke) {
    for (const bool buffered : {false, true}) {
        vcl::TBitmap bitmap;
        bitmap.SetPixelFormat(vcl::pf32bit);
        bitmap.SetSize(40, 40);
        bitmap.Canvas().Brush().SetColor(0xFFFFFF);
        bitmap.Canvas().FillRect(vcl::Rect(0, 0, 40, 40));
        // The pen takes alpha, red, green, blue, while TColor has blue in the high byte: the same
        // blue is 0xFF0000FF here and 0xFF0000 in the check below.
        const vcl::TGPPen pen(0xFF0000FF, 2);
        DrawLine(bitmap.Canvas(), MakeLine({5, 20}, {35, 20}), &pen, buffered);
        EXPECT_EQ(bitmap.Canvas().Pixel(20, 20), vcl::TColor(0xFF0000)) << buffered << ": blue on the stroke";
        EXPECT_EQ(bitmap.Canvas().Pixel(20, 30), vcl::TColor(0xFFFFFF)) << buffered << ": white beside it";
        // Without a pen nothing is drawn.
        DrawLine(bitmap.Canvas(), MakeLine({5, 30}, {35, 30}), nullptr, buffered);
        // The line without a pen ran straight through this pixel, so any stroke would have
        // coloured it.
        EXPECT_EQ(bitmap.Canvas().Pixel(20, 30), vcl::TColor(0xFFFFFF)) << buffered;
    }
}
