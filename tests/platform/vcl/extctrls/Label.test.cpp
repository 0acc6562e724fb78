// The label: AutoSize to the text measured by the canvas, word wrap within the width, alignment
// of the size change, layout of the text and its background.

#include "tests/platform/vcl/framework/Framework.h"

#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"

using namespace vcl;

namespace {

constexpr TColor Red = 0x0000FF, Blue = 0xFF0000;

uint32_t Opaque(TColor c) {
    return 0xFF000000u | ColorToRGB(c);
}

// Places a label at (10, 10) on a red form. Expected sizes are not fixed numbers: they come from a
// separate bitmap canvas using the label's font, so the tests hold for whichever font is
// installed.
class LabelTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        Form = ShowForm();
        Form->SetColor(Red);
        Label = Create<TLabel>(Form);
        Label->SetParent(Form);
        Label->SetLeft(10);
        Label->SetTop(10);
        Measure.Canvas().SetFont(Label->Font());
    }
    TSize Extent(const std::string& text) { return Measure.Canvas().TextExtent(text); }
    // The rows of the label that hold pixels other than its background.
    std::pair<int, int> InkRows(TColor background) {
        // Presents pending changes first. The inner loop stops at the first differing pixel, since
        // one is enough to mark a row. Both results are inclusive, and both are -1 when the label
        // shows only its background.
        App->ProcessMessages();
        int first = -1, last = -1;
        for (int y = 0; y < Label->Height(); ++y)
            for (int x = 0; x < Label->Width(); ++x)
                if (Form->PresentedPixel(Label->Left() + x, Label->Top() + y) != Opaque(background)) {
                    if (first < 0)
                        first = y;
                    last = y;
                    break;
                }
        return {first, last};
    }
    TForm* Form = nullptr;
    TLabel* Label = nullptr;
    TBitmap Measure{10, 10, pf24bit};
};

} // namespace

TEST_F(LabelTest, AutoSizeFollowsTextAndFont) {
    EXPECT_TRUE(Label->AutoSize());
    EXPECT_FALSE(Label->WordWrap());
    EXPECT_FALSE(Label->Transparent());
    EXPECT_EQ(Label->Alignment(), taLeftJustify);
    EXPECT_EQ(Label->Layout(), tlTop);
    const int lineHeight = Extent("Ag").cy;
    EXPECT_EQ(Label->Height(), lineHeight) << "an empty label keeps a line's height";

    Label->SetCaption("Hello world");
    EXPECT_EQ(Label->Width(), Extent("Hello world").cx);
    EXPECT_EQ(Label->Height(), lineHeight);
    Label->SetCaption("Two\nlines");
    EXPECT_EQ(Label->Height(), 2 * lineHeight);

    Label->Font().SetSize(20);
    // The measuring canvas must be given the font again after a change, or Extent would still
    // measure at the old size.
    Measure.Canvas().SetFont(Label->Font());
    EXPECT_EQ(Label->Height(), 2 * Extent("Ag").cy);

    // Without AutoSize nothing changes.
    Label->SetAutoSize(false);
    const TRect before = Label->BoundsRect();
    Label->SetCaption("A much longer text than before");
    EXPECT_EQ(Label->BoundsRect(), before);
}

TEST_F(LabelTest, RightJustifiedLabelsKeepTheirRightEdge) {
    Label->SetCaption("Short");
    Label->SetAlignment(taRightJustify);
    // Taken after the alignment is set; from here on a longer caption must move the left edge
    // instead.
    const int right = Label->Left() + Label->Width();
    Label->SetCaption("Somewhat longer");
    EXPECT_EQ(Label->Left() + Label->Width(), right);
    EXPECT_EQ(Label->Width(), Extent("Somewhat longer").cx);
}

TEST_F(LabelTest, WordWrapKeepsTheWidthAndFitsTheHeight) {
    const int lineHeight = Extent("Ag").cy;
    Label->SetWordWrap(true);
    // AutoSize is off while the width is set, so the text cannot override the 60 pixels. Turned on
    // again with wrapping, it adjusts only the height.
    Label->SetAutoSize(false);
    Label->SetWidth(60);
    Label->SetAutoSize(true);
    Label->SetCaption("one two three four five six seven");
    EXPECT_EQ(Label->Width(), 60);
    // The exact number of lines depends on the font, so the test asks for at least three and for a
    // whole number of lines.
    EXPECT_GE(Label->Height(), 3 * lineHeight);
    EXPECT_EQ(Label->Height() % lineHeight, 0);
    const int wrapped = Label->Height();
    Label->SetWordWrap(false);
    EXPECT_EQ(Label->Height(), lineHeight);
    EXPECT_GT(Label->Width(), 60);
    Label->SetWordWrap(true);
    EXPECT_EQ(Label->Height(), lineHeight) << "the width is the whole line now";
    Label->SetWidth(60);
    Label->SetCaption(Label->Caption() + " eight");
    // The added word may still fit on the last line, so an equal height is accepted.
    EXPECT_GE(Label->Height(), wrapped);
}

TEST_F(LabelTest, LayoutAndBackground) {
    Label->SetAutoSize(false);
    Label->SetBounds(10, 10, 150, 60);
    Label->SetColor(Blue);
    Label->SetCaption("Text");
    const int textHeight = Extent("Text").cy;

    struct Case {
        TTextLayout Layout;
        // Low is inclusive and High exclusive. With a text height of 16, for example, the centred
        // text may use rows 22 to 37 of the 60.
        int Low, High; // the ink lies within these rows
    } cases[] = {
        {tlTop, 0, textHeight},
        {tlCenter, (60 - textHeight) / 2, (60 - textHeight) / 2 + textHeight},
        {tlBottom, 60 - textHeight, 60},
    };
    for (const Case& c : cases) {
        Label->SetLayout(c.Layout);
        const auto [first, last] = InkRows(Blue);
        // Stops when no ink was found: a last row of -1 would pass the upper check.
        ASSERT_GE(first, 0);
        EXPECT_GE(first, c.Low) << int(c.Layout);
        EXPECT_LT(last, c.High) << int(c.Layout);
    }

    Label->SetTransparent(true);
    App->ProcessMessages();
    // The point lies inside the label, which spans x 10 to 159 and y 10 to 69, but near its top
    // right corner. The layout is still tlBottom from the last case, so no text is there and only
    // the background decides the colour.
    EXPECT_EQ(Form->PresentedPixel(155, 12), Opaque(Red));
    Label->SetTransparent(false);
    App->ProcessMessages();
    EXPECT_EQ(Form->PresentedPixel(155, 12), Opaque(Blue));
}
