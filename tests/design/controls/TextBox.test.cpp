/*
 * Checks the text labels on a shown form: the pixels they paint, how they size themselves to their
 * text, and how two derived kinds build that text from a name and a value or from a list of items.
 * Tests take their boxes from Add, which gives each one a palette of its own, and compare
 * presented pixels or sizes measured in the box's own font. Time moves through Timers.Advance, so
 * the changing text is stepped by hand. The form is made on first use and owns the boxes; loops
 * free each box before the next case starts.
 */
#include "design/controls/Lumo.TextBox.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"
#include "tests/platform/vcl/framework/Framework.h"

#include <string>
#include <vector>

using namespace Lumo;
using vcl::TRect;

namespace {

constexpr vcl::TColor Back = 0xE0C0A0, Fore = 0x102030, Accent = 0x0000FF, White = 0xFFFFFF;

// Presented pixels carry an alpha byte above the colour, so Fore, 0x102030, has to be compared as
// 0xFF102030.
uint32_t Opaque(vcl::TColor c) {
    return 0xFF000000u | c;
}

class TextBoxTest : public FrameworkTest {
protected:
    // The first call creates the form and later calls return the same one. White differs from the
    // three palette colours, so the form cannot be mistaken for a box.
    vcl::TForm* Form() {
        if (!FForm) {
            FForm = ShowForm();
            FForm->SetColor(White);
        }
        return FForm;
    }
    // A label on the form with its own palette (light theme: Back, Fore and Accent).
    template <class T = FXTextBox> T* Add(TRect r) {
        auto* box = vcl::Create<T>(Form());
        FXColorSets* colors = box->CustomColors();
        colors->SetAccent(Accent);
        colors->SetLightBackGround(Back);
        colors->SetLightForeGround(Fore);
        colors->SetEnabled(true);
        // The box has its palette and its place before it gets a parent, so it joins the form
        // already set up.
        box->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        box->SetParent(Form());
        return box;
    }
    // The size of a text in the label's font.
    static vcl::TSize Measure(FXCustomTextBox& box, const std::string& text) {
        // Nothing is drawn here: one pixel is enough to have a canvas whose font can measure.
        // Taking expected sizes from the box's font keeps the tests free of fixed text widths.
        vcl::TBitmap bitmap(1, 1, vcl::pf32bit);
        bitmap.Canvas().Font().Assign(box.TextFont());
        return {bitmap.Canvas().TextWidth(text), bitmap.Canvas().TextHeight(text)};
    }
    // The rectangle is in form coordinates, with Right and Bottom exclusive. Pending paints run
    // first, or the count would come from the old picture. Only exact matches count, so a glyph
    // edge blended with the background adds nothing.
    int CountPixels(TRect r, vcl::TColor color) {
        App->ProcessMessages();
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += Form()->PresentedPixel(x, y) == Opaque(color);
        return n;
    }

private:
    // Null until Form() is first called; it is private so that tests have to go through Form().
    vcl::TForm* FForm = nullptr;
};

} // namespace

TEST_F(TextBoxTest, PaintsTheTextInItsPaletteAtItsLayoutOnItsBackground) {
    auto* box = Add(vcl::Bounds(10, 10, 200, 40));
    // Turned off before the text is set, so that the text does not resize the box and leave the
    // layout no spare width to place it in.
    box->SetAutoSize(false);
    box->SetText("WWWW");
    const TRect left = vcl::Bounds(10, 10, 100, 40), right = vcl::Bounds(110, 10, 100, 40);
    // Two pixels inside the box's corner, away from the text: its own background, not the form's
    // white.
    EXPECT_EQ(Form()->PresentedPixel(12, 12), Opaque(Back));
    EXPECT_GT(CountPixels(left, Fore), 0);
    EXPECT_EQ(CountPixels(right, Fore), 0) << "laid out at the beginning";

    box->SetLayoutHorizontal(TLayout::Ending);
    EXPECT_EQ(CountPixels(left, Fore), 0);
    EXPECT_GT(CountPixels(right, Fore), 0);

    box->SetUseAccentAsForeground(true);
    // Both counts matter: the accent has to replace the foreground, not appear beside it.
    EXPECT_EQ(CountPixels(right, Fore), 0);
    EXPECT_GT(CountPixels(right, Accent), 0);

    // Hovering draws nothing new.
    box->SetUseAccentAsForeground(false);
    box->SetInteractionState(FXControlState::Hover);
    EXPECT_GT(CountPixels(right, Fore), 0);
}

TEST_F(TextBoxTest, AutoSizeFollowsTheTextButKeepsWhatTheAlignmentFixes) {
    const std::string text = "A somewhat longer label text";
    struct Case {
        const char* Name;
        vcl::TAlign Align;
        // Tells which dimension the alignment owns. The other must equal the measured text plus
        // the margin on its side.
        bool KeepsWidth, KeepsHeight;
    } cases[] = {
        {"no alignment", vcl::alNone, false, false},
        {"top: only the height adapts", vcl::alTop, true, false},
        {"left: only the width adapts", vcl::alLeft, false, true},
        {"client: never resizes", vcl::alClient, true, true},
    };
    for (const Case& c : cases) {
        auto* box = Add(vcl::Bounds(20, 20, 60, 60));
        // Left and top get different amounts, so swapping them in the size calculation would fail
        // the case without alignment.
        box->InnerMarginsFill()->SetLeft(5);
        box->InnerMarginsFill()->SetTop(3);
        box->SetAlign(c.Align);
        // Read after the alignment, which may already have stretched the box. A kept dimension is
        // compared with this size and not with the 60 given to Add.
        const TRect before = box->BoundsRect();
        box->SetText(text);
        const vcl::TSize size = Measure(*box, text);
        EXPECT_EQ(box->Width(), c.KeepsWidth ? before.Width() : size.cx + 5) << c.Name;
        EXPECT_EQ(box->Height(), c.KeepsHeight ? before.Height() : size.cy + 3) << c.Name;
        // A box left on the form would take part in the alignment of the next one.
        vcl::Free(box);
    }
}

TEST_F(TextBoxTest, AutoSizeGrowsAroundTheLayoutAnchor) {
    struct Case {
        const char* Name;
        TLayout Horizontal, Vertical;
        int LeftShare, TopShare; // of the growth, in halves: 0 none, 1 half, 2 all
    } cases[] = {
        {"beginning keeps the left and top edges", TLayout::Beginning, TLayout::Beginning, 0, 0},
        {"centred grows equally to both sides", TLayout::Center, TLayout::Center, 1, 1},
        {"ending keeps the right and bottom edges", TLayout::Ending, TLayout::Ending, 2, 2},
    };
    for (const Case& c : cases) {
        auto* box = Add(vcl::Bounds(150, 100, 10, 10));
        box->SetLayoutHorizontal(c.Horizontal);
        box->SetLayoutVertical(c.Vertical);
        box->SetText(""); // no width and no height
        // Taken after the empty text, so growth counts from the collapsed box and not from the 10
        // x 10 given to Add.
        const TRect before = box->BoundsRect();
        box->SetText("a much longer text");
        const TRect after = box->BoundsRect();
        const int dw = after.Width() - before.Width(), dh = after.Height() - before.Height();
        // Without growth the expected shifts below would all be 0 and any layout would pass.
        ASSERT_GT(dw, 10) << c.Name;
        ASSERT_GT(dh, 0) << c.Name;
        // The integer division sets who gets an odd pixel: growing by 101 when centred, the left
        // edge moves 1 * 101 / 2 = 50 and the right edge 51. At the ending layout, 2 * 101 / 2
        // moves the left edge by all 101.
        EXPECT_EQ(before.Left - after.Left, c.LeftShare * dw / 2) << c.Name;
        EXPECT_EQ(before.Top - after.Top, c.TopShare * dh / 2) << c.Name;
        vcl::Free(box);
    }

    // A centred label held by a maximum width stays in place however often its text changes.
    auto* box = Add(vcl::Bounds(150, 100, 10, 10));
    box->SetLayoutHorizontal(TLayout::Center);
    box->Constraints()->SetMaxWidth(40);
    box->SetText("a text much wider than forty pixels");
    // Taken once the width is already capped. If centring used the width the text wants instead of
    // the 40 it gets, each further text would push the box to the left.
    const int left = box->Left();
    for (const char* text : {"another text much wider than forty", "a third text much wider than forty"})
        box->SetText(text);
    EXPECT_EQ(box->Width(), 40);
    EXPECT_EQ(box->Left(), left);
}

TEST_F(TextBoxTest, WrappedAutoSizeKeepsTheWidthAndTakesTheLinesHeight) {
    auto* box = Add(vcl::Bounds(0, 0, 120, 20));
    box->SetWordWrap(true);
    const std::string text = "one two three four five six seven eight nine ten eleven twelve";
    box->SetText(text);
    EXPECT_EQ(box->Width(), 120);
    // A lower bound, because the exact line breaks depend on the font.
    EXPECT_GE(box->Height(), 3 * Measure(*box, text).cy) << "at least three lines";

    // Margins and padding count, also for a label that has no parent (and no window) yet.
    auto* orphan = vcl::Create<FXTextBox>(Form());
    orphan->InnerMarginsFill()->SetLeft(4);
    orphan->PaddingFill()->SetTop(2);
    // No text was set, so the box measures the one it was created with. The left margin adds 4 to
    // the width and the top padding 2 to the height.
    EXPECT_EQ(orphan->Width(), Measure(*orphan, "Hello World").cx + 4);
    EXPECT_EQ(orphan->Height(), Measure(*orphan, "Hello World").cy + 2);
}

TEST_F(TextBoxTest, WrappedAutoSizeKeepsTheWidthThroughAnEmptyTextAndAnInnerMargin) {
    const std::string text = "one two three four five six seven eight nine ten eleven twelve";
    for (int margin : {0, 5}) {
        auto* box = Add(vcl::Bounds(0, 0, 120, 20));
        box->SetInnerMargin(margin);
        box->SetWordWrap(true);
        struct Step {
            const char* Text;
            // At 0 the height check holds for any box, so the empty text tests the width alone.
            int MinLines;
        } steps[] = {{text.c_str(), 3}, {"", 0}, {"short", 1}, {text.c_str(), 3}, {text.c_str(), 3}};
        // The order matters, as one box goes through all the steps: if the empty or short text
        // shrank it, the long text after it would wrap at the wrong width. The last step sets the
        // same text again.
        for (const Step& s : steps) {
            box->SetText(s.Text);
            EXPECT_EQ(box->Width(), 120) << "margin " << margin << ", text \"" << s.Text << "\"";
            EXPECT_GE(box->Height(), s.MinLines * Measure(*box, "A").cy)
                << "margin " << margin << ", text \"" << s.Text << "\"";
        }
        vcl::Free(box);
    }
}

TEST_F(TextBoxTest, ValueTextFollowsTheFormatAndTheOrder) {
    auto* box = Add<FXValueTextBox>(vcl::Bounds(10, 10, 50, 20));
    // The text before any name or value is given.
    EXPECT_EQ(box->Text(), "Value: none");
    box->SetValueName("Version");
    box->SetValue("1.2");
    struct Case {
        const char* Format;
        bool Flip;
        const char* Expected;
    } cases[] = {
        {"%S: %S", false, "Version: 1.2"},
        {"%S: %S", true, "1.2: Version"},
        {"%s (%s)", true, "1.2 (Version)"},
    };
    // Flipping swaps the two arguments and leaves the format alone, so "%s (%s)" puts the value
    // first. The last case stays in force for the checks after the loop.
    for (const Case& c : cases) {
        box->SetValueFormat(c.Format);
        box->SetFlipOrder(c.Flip);
        EXPECT_EQ(box->Text(), c.Expected) << c.Format << " flipped " << c.Flip;
        EXPECT_EQ(box->Width(), Measure(*box, c.Expected).cx) << "sized to the text";
    }

    // A format that does not take two strings is refused and leaves the box as it was.
    EXPECT_THROW(box->SetValueFormat("%d: %S"), rtl::EConvertError);
    EXPECT_EQ(box->ValueFormat(), "%s (%s)");
    // A new value rebuilds the text, which shows that the earlier format and the flipped order are
    // both still in use.
    box->SetValue("2.0");
    EXPECT_EQ(box->Text(), "2.0 (Version)");
}

TEST_F(TextBoxTest, AnimatedTextCyclesOnTheTimerWhileVisible) {
    auto* box = Add<FXAnimatedTextBox>(vcl::Bounds(10, 10, 50, 20));
    EXPECT_EQ(box->Text(), "No items");
    vcl::TStringList items{"A", "B"};
    box->SetItems(&items);
    EXPECT_EQ(box->Text(), "A");

    std::vector<std::string> shown;
    auto tick = [&] {
        Timers.Advance(1000);
        shown.push_back(box->Text());
    };
    // Setting the list showed A without advancing, so the first tick shows A again. After A, B, A
    // the next position is 1, the value the hidden tick below must leave alone.
    tick(), tick(), tick();
    EXPECT_EQ(shown, (std::vector<std::string>{"A", "B", "A"}));

    // Hidden, it neither shows nor advances.
    box->SetVisible(false);
    tick();
    EXPECT_EQ(box->Position(), 1);
    box->SetVisible(true);

    box->Items()->Clear();
    EXPECT_EQ(box->Text(), "No items");
    // Clearing already showed the empty message, so another text is put in its place to prove that
    // the tick writes it again.
    box->SetText("stale");
    tick();
    EXPECT_EQ(box->Text(), "No items") << "an empty list at the next tick";

    box->Items()->Add("X");
    box->SetAdderMode(true);
    box->SetAdderText("> ");
    shown.clear();
    // The prefix is put before the item afresh at each tick; added to the shown text it would pile
    // up as "> > X".
    tick(), tick(), tick();
    EXPECT_EQ(shown, (std::vector<std::string>{"> X", "> X", "> X"}));

    box->SetAnimating(false);
    box->SetText("held");
    tick();
    EXPECT_EQ(box->Text(), "held");
}

TEST_F(TextBoxTest, PublishesTheLabelPropertiesWithTheirDefaults) {
    auto* box = Add(vcl::Bounds(0, 0, 10, 10));
    // Set by name through the published property data, the way a form file reaches properties.
    vcl::SetStrProp(*box, "Text", "Hello");
    EXPECT_EQ(box->Text(), "Hello");
    vcl::SetEnumProp(*box, "LayoutVertical", "Ending");
    EXPECT_EQ(box->LayoutVertical(), TLayout::Ending);
    EXPECT_FALSE(vcl::GetOrdProp(*box, "TabStop"));
    // Always streamed, even at their defaults.
    for (const char* name : {"AutoSize", "Elipsis", "InnerMargin"})
        EXPECT_TRUE(vcl::IsStoredProp(*box, *vcl::GetPropInfo(*box, name))) << name;
    // The counterpart to the three above: a property left at its default is normally not stored.
    EXPECT_FALSE(vcl::IsStoredProp(*box, *vcl::GetPropInfo(*box, "WordWrap")));

    auto* animated = Add<FXAnimatedTextBox>(vcl::Bounds(0, 0, 10, 10));
    // This kind writes its text from the items, so the text is not offered as a published
    // property.
    EXPECT_FALSE(vcl::IsPublishedProp(*animated, "Text"));
    EXPECT_EQ(vcl::GetOrdProp(*animated, "Delay"), 1000);
}
