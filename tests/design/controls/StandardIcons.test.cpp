/*
 * Checks an icon control by showing it on a themed form and reading back single pixels, which are
 * compared with the theme's colours and the disc colours of the icon kinds. The helpers share one
 * placement, (10, 10) on the form, so the tests add 10 to icon coordinates before they read a
 * pixel. Size rules are read from the control itself, and the pen width is caught by a handler
 * during painting.
 */
#include "design/controls/Lumo.StandardIcons.h"
#include "platform/vcl/graphics/Canvas.h"
#include "tests/design/controls/ThemedFixture.h"

#include <string>
#include <vector>

using namespace Lumo;
using Icon = FXStandardIconType;

namespace {

class StandardIconTest : public ThemedControlTest {
protected:
    // An opaque icon at (10, 10) of the form, 60 x 60.
    FXStandardIcon* Add(Icon icon) {
        // The form becomes the owner and frees the icon, so the tests hide icons they are done
        // with and do not delete them.
        auto* c = vcl::Create<FXStandardIcon>(Form);
        c->SetTransparent(false);
        c->SetSelectedIcon(icon);
        c->SetBounds(10, 10, 60, 60);
        c->SetParent(Form);
        return c;
    }
    // Whether the column x (icon coordinates) holds a pixel of the colour between y0 and y1.
    bool ColumnHas(int x, int y0, int y1, vcl::TColor color) {
        // Both ends are included. A range is searched because the exact rows a character covers
        // depend on its font.
        for (int y = y0; y <= y1; ++y)
            if (Pixel(10 + x, 10 + y) == Opaque(color))
                return true;
        return false;
    }
};

} // namespace

// The cases depend on their order. The first leaves 100 x 100, so in the second only the height
// differs and sets both sides to 80.
TEST_F(StandardIconTest, ProportionalIconStaysSquare) {
    auto* icon = Add(Icon::Checkmark);
    struct Case {
        const char* What;
        bool Proportional;
        int Width, Height;
        int ExpectedWidth, ExpectedHeight;
    } cases[] = {
        {"width and height together: the width wins", true, 100, 50, 100, 100},
        {"only the height changes", true, 100, 80, 80, 80},
        {"not proportional", false, 120, 50, 120, 50},
    };
    for (const Case& c : cases) {
        icon->SetProportional(c.Proportional);
        icon->SetBounds(10, 10, c.Width, c.Height);
        EXPECT_EQ(icon->Width(), c.ExpectedWidth) << c.What;
        EXPECT_EQ(icon->Height(), c.ExpectedHeight) << c.What;
    }
    icon->SetProportional(true);
    EXPECT_EQ(icon->Height(), 120) << "switching it on squares to the width";
    EXPECT_EQ(icon->Width(), 120);
}

TEST_F(StandardIconTest, EachIconDrawsItsDiscAndSymbol) {
    const vcl::TColor fore = Theme().SystemColor.GetForeGround(), back = Theme().SystemColor.GetBackGround();
    // With equal colours the symbol and the background could not be told apart.
    ASSERT_NE(fore, back);
    constexpr vcl::TColor green = 0x5FCB6C, red = 0xA499FF, blue = 0xD6C5B0, yellow = 0x00E1FC;
    struct Point {
        int X, Y;
        vcl::TColor Expected;
    };
    // The points lie on a stroke, on the disc beside it or outside the disc. For the tick, (18,
    // 36) is about halfway along its first stroke, and (1, 1) is in the corner that the disc does
    // not reach.
    struct Case {
        Icon Kind;
        std::vector<Point> Points; // icon coordinates
    } cases[] = {
        // The tick runs (12, 31) - (24, 42) - (44, 16).
        {Icon::Checkmark, {{18, 36, fore}, {24, 41, fore}, {40, 22, fore}, {30, 50, green}, {1, 1, back}}},
        // Two 6-pixel strokes from (20, 20) to (40, 40) and from (40, 20) to (20, 40).
        {Icon::Error, {{30, 30, fore}, {24, 24, fore}, {36, 24, fore}, {30, 20, red}, {20, 30, red}}},
        // A pentagram filled by winding: its centre is filled, the notches between points are not.
        {Icon::Star, {{30, 30, fore}, {30, 12, fore}, {12, 24, fore}, {12, 45, yellow}, {30, 47, yellow}}},
        {Icon::Question, {{8, 30, blue}, {58, 58, back}}},
        {Icon::Information, {{8, 30, blue}}},
        {Icon::Warning, {{8, 30, yellow}}},
    };
    for (const Case& c : cases) {
        auto* icon = Add(c.Kind);
        for (const Point& p : c.Points)
            EXPECT_EQ(Pixel(10 + p.X, 10 + p.Y), Opaque(p.Expected))
                << "icon " << int(c.Kind) << " at " << p.X << "," << p.Y;
        // The next icon is put at the same place, so this one must not be left showing there.
        icon->Hide();
    }

    // The characters stand on the centre column of the icon.
    for (Icon kind : {Icon::Question, Icon::Information, Icon::Warning}) {
        auto* icon = Add(kind);
        EXPECT_TRUE(ColumnHas(30, 12, 29, fore)) << "upper half of " << int(kind);
        EXPECT_TRUE(ColumnHas(30, 31, 48, fore)) << "lower half of " << int(kind);
        EXPECT_FALSE(ColumnHas(5, 20, 40, fore)) << "nothing at the left of " << int(kind);
        icon->Hide();
    }
}

TEST_F(StandardIconTest, NoneShowsTheBackgroundOrAnAccentDiscWithoutSymbol) {
    auto* icon = Add(Icon::None);
    const vcl::TColor back = Theme().SystemColor.GetBackGround(), accent = Theme().SystemColor.GetAccent();
    ASSERT_NE(back, accent);
    EXPECT_EQ(Pixel(10 + 30, 10 + 30), Opaque(back));
    EXPECT_EQ(Pixel(10 + 5, 10 + 30), Opaque(back));

    icon->SetUseAccentColor(true);
    EXPECT_EQ(Pixel(10 + 30, 10 + 30), Opaque(accent)) << "an accent disc, no symbol";
    // This point lies on the tick of a Checkmark, so the accent colour here shows that no tick is
    // drawn.
    EXPECT_EQ(Pixel(10 + 18, 10 + 36), Opaque(accent));
    EXPECT_EQ(Pixel(10 + 1, 10 + 1), Opaque(back)) << "outside the disc";

    icon->SetSelectedIcon(Icon::Error);
    EXPECT_EQ(Pixel(10 + 30, 10 + 20), Opaque(accent)) << "the accent replaces the icon's own colour";
}

TEST_F(StandardIconTest, PenWidthIsAPerCentOfTheContentWidth) {
    auto* icon = Add(Icon::Error);
    int penWidth = 0;
    // The pen is read while the icon is painting; the Redraw below triggers that before the value
    // is checked.
    icon->OnPaintBuffer = [&](vcl::TObject*) { penWidth = icon->Buffer().Pen().Width(); };
    struct Case {
        int PenWidth, Padding, Expected;
    } cases[] = {{10, 0, 6}, {20, 0, 12}, {10, 10, 4}};
    // The padding is taken off before the percentage: 60 - 10 - 10 = 40, and 10% of that is 4.
    // Without padding, 20% of 60 is 12.
    for (const Case& c : cases) {
        icon->SetPenWidth(c.PenWidth);
        icon->PaddingFill()->SetLeft(c.Padding);
        icon->PaddingFill()->SetRight(c.Padding);
        icon->Redraw();
        EXPECT_EQ(penWidth, c.Expected) << c.PenWidth << "% with padding " << c.Padding;
    }
}
