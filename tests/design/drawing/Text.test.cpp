// Text in a rectangle with word wrap, line measuring, and icon glyphs fitted to a rectangle.

#include "design/core/Lumo.Graphics.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Lumo;
using vcl::TBitmap;
using vcl::TRect;

namespace {

using enum FXTextFlag;

class LumoText : public ::testing::Test {
protected:
    LumoText() : Bitmap(200, 120, vcl::pf24bit) {
        Canvas().Brush().SetColor(vcl::clWhite);
        Canvas().FillRect(TRect(0, 0, 200, 120));
        Canvas().Brush().SetStyle(vcl::bsClear);
        Canvas().Font().SetColor(vcl::clBlack);
    }
    vcl::TCanvas& Canvas() { return Bitmap.Canvas(); }
    // The plain fitting search in the canvas font: grow from -11 while the text fits with room to
    // spare, then shrink until it fits.
    int SearchFontHeight(const std::string& text, int width, int height) {
        vcl::TFont& font = Canvas().Font();
        int size = -10;
        vcl::TSize measured;
        do {
            font.SetHeight(--size);
            measured = Canvas().TextExtent(text);
        } while (measured.cx < width && measured.cy < height && size > -4000);
        do {
            font.SetHeight(++size);
            measured = Canvas().TextExtent(text);
        } while (!((width >= measured.cx && height >= measured.cy) || size == 1));
        return size;
    }
    // Rows holding any pixel that is not white.
    std::pair<int, int> InkRows() {
        int first = -1, last = -1;
        for (int y = 0; y < Bitmap.Height(); ++y)
            for (int x = 0; x < Bitmap.Width(); ++x)
                if (Bitmap.Pixel(x, y) != vcl::clWhite) {
                    if (first < 0)
                        first = y;
                    last = y;
                    break;
                }
        return {first, last};
    }
    TBitmap Bitmap;
};

TEST_F(LumoText, WrapsAtSpacesAndLineBreaks) {
    const int word = Canvas().TextWidth("abc ");
    struct Case {
        const char* Name;
        std::string Text;
        int Width;
        std::vector<std::string> Lines;
    };
    const Case cases[] = {
        {"fits on one line", "abc abc", 3 * word, {"abc abc"}},
        {"breaks between words", "abc abc abc", word + 2, {"abc ", "abc ", "abc"}},
        {"too wide a first word", "abcabcabc", word, {"", "abcabcabc"}},
        {"CR LF is two breaks", "a\r\nb", 100, {"a", "", "b"}},
        {"LF CR is one break", "a\n\rb", 100, {"a", "b"}},
        {"a lone LF breaks", "a\nb c", 100, {"a", "b c"}},
        {"breaks inside a word", "ab\rcd ef", 100, {"ab", "cd ef"}},
        {"leading break", "\rab", 100, {"", "ab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(WrapTextLines(Canvas(), c.Text, TRect(0, 0, c.Width, 50)), c.Lines);
    }
    // Text written without spaces breaks between its characters; other words stay whole.
    const int two = Canvas().TextWidth("日本");
    const Case ideographic[] = {
        {"between ideographs", "日本語の文", two + 1, {"日本", "語の", "文"}},
        {"a word before ideographs", "abc日本", Canvas().TextWidth("abc日本"), {"abc日本"}},
        {"a word after them moves whole", "日本abc", Canvas().TextWidth("日本ab"), {"日本", "abc"}},
    };
    for (const Case& c : ideographic) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(WrapTextLines(Canvas(), c.Text, TRect(0, 0, c.Width, 50)), c.Lines);
    }
}

TEST_F(LumoText, EmptyTextDrawsNothingAndMeasuresEmpty) {
    Canvas().Brush().SetStyle(vcl::bsSolid);
    Canvas().Brush().SetColor(vcl::clRed);
    DrawTextInRect(Canvas(), TRect(10, 10, 100, 50), "", {WordWrap}, 0);
    DrawTextInRect(Canvas(), TRect(10, 10, 100, 50), "", {}, 0);
    EXPECT_EQ(InkRows().first, -1);
    EXPECT_EQ(MeasureTextInRect(Canvas(), TRect(10, 10, 100, 50), "", {WordWrap}, 5), TRect(15, 15, 15, 15));
}

TEST_F(LumoText, AutoWrapsOnlyWhatIsTooWide) {
    const std::string text = "Wide words here";
    const int width = Canvas().TextWidth(text);
    const int line = LineHeight(Canvas(), text);
    // Narrower than the rectangle: one line, the rectangle itself.
    const TRect wide(0, 0, width + 10, 100);
    EXPECT_EQ(MeasureTextInRect(Canvas(), wide, text, {Auto}, 0), wide);
    DrawTextInRect(Canvas(), wide, text, {Auto}, 0);
    EXPECT_LT(InkRows().second, line);
    // Wider: three lines, top aligned.
    Canvas().Brush().SetStyle(vcl::bsSolid);
    Canvas().FillRect(TRect(0, 0, 200, 120));
    Canvas().Brush().SetStyle(vcl::bsClear);
    const TRect narrow(0, 0, Canvas().TextWidth("words ") + 1, 100);
    EXPECT_EQ(MeasureTextInRect(Canvas(), narrow, text, {Auto}, 0), TRect(0, 0, narrow.Right, 3 * line));
    DrawTextInRect(Canvas(), narrow, text, {Auto}, 0);
    EXPECT_GE(InkRows().second, 2 * line);
}

TEST_F(LumoText, WrappedLinesAlignVertically) {
    const int line = LineHeight(Canvas(), "x");
    const TRect rect(0, 10, 200, 110);
    struct Case {
        const char* Name;
        FXTextFlags Flags;
        int Top;
    };
    const Case cases[] = {
        {"top", {WordWrap}, 10},
        {"centre", {WordWrap, VerticalCenter}, 10 + int(std::nearbyint(50 - line))},
        {"bottom", {WordWrap, Bottom}, 110 - 2 * line},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(MeasureTextInRect(Canvas(), rect, "x\ny", c.Flags, 0),
                  TRect(0, c.Top, 200, c.Top + 2 * line));
    }
    // An empty line keeps its height; the drawn lines fall inside the measured band.
    EXPECT_EQ(LineHeight(Canvas(), ""), line);
    DrawTextInRect(Canvas(), rect, "x\ny", {WordWrap, Bottom}, 0);
    const auto [first, last] = InkRows();
    EXPECT_GE(first, 110 - 2 * line);
    EXPECT_LT(last, 110);
}

TEST_F(LumoText, AmpersandShowsUnlessAcceleratorsAreAsked) {
    const TRect rect(0, 0, 200, 40);
    DrawTextInRect(Canvas(), rect, "&&&&&&", {}, 0);
    TBitmap shown(200, 40, vcl::pf24bit);
    shown.Canvas().Brush().SetColor(vcl::clWhite);
    shown.Canvas().FillRect(rect);
    shown.Canvas().Font().SetColor(vcl::clBlack);
    shown.Canvas().Brush().SetStyle(vcl::bsClear);
    DrawTextInRect(shown.Canvas(), rect, "&&&&&&", {ShowAccelChar}, 0);
    // Six ampersands against three: the first drawing reaches further right.
    auto rightmost = [](TBitmap& B) {
        int right = -1;
        for (int y = 0; y < B.Height(); ++y)
            for (int x = 0; x < B.Width(); ++x)
                if (B.Pixel(x, y) != vcl::clWhite)
                    right = std::max(right, x);
        return right;
    };
    EXPECT_GT(rightmost(Bitmap), rightmost(shown) + Canvas().TextWidth("&&") / 2);
}

TEST_F(LumoText, FitFontHeightFindsTheLargestFittingSize) {
    struct Case {
        int Width, Height;
    };
    for (const Case& c : {Case{40, 40}, Case{100, 20}, Case{12, 60}}) {
        SCOPED_TRACE(c.Width * 1000 + c.Height);
        const int height = FitFontHeight(Canvas(), "Ag", c.Width, c.Height);
        ASSERT_LT(height, 0);
        Canvas().Font().SetHeight(height);
        const vcl::TSize fits = Canvas().TextExtent("Ag");
        EXPECT_LE(fits.cx, c.Width);
        EXPECT_LE(fits.cy, c.Height);
        Canvas().Font().SetHeight(height - 1);
        const vcl::TSize larger = Canvas().TextExtent("Ag");
        // The growing search stops at the first size that reaches a side.
        EXPECT_TRUE(larger.cx >= c.Width || larger.cy >= c.Height);
    }
    EXPECT_EQ(FitFontHeight(Canvas(), "", 40, 40), 0);
    // Nothing fits into no room: the search ends at 1 instead of looping.
    EXPECT_EQ(FitFontHeight(Canvas(), "Ag", 0, 0), 1);
    // A text without visible width still ends.
    EXPECT_LE(FitFontHeight(Canvas(), "\r", 40, 40), 1);
}

TEST_F(LumoText, FitFontHeightAgreesWithASearchOneSizeAtATime) {
    for (const char* name : {"Segoe UI", "Segoe MDL2 Assets"})
        for (const std::string text : {"Ag", "\xEE\x9C\x80", "Wide text"})
            for (const int width : {5, 12, 20, 33, 64, 150})
                for (const int height : {8, 16, 24, 40, 99}) {
                    Canvas().Font().SetName(name);
                    const int expected = SearchFontHeight(text, width, height);
                    EXPECT_EQ(FitFontHeight(Canvas(), text, width, height), expected)
                        << name << " \"" << text << "\" in " << width << " x " << height;
                    EXPECT_EQ(Canvas().Font().Height(), expected) << "the canvas is left at the size found";
                }
}

// Icon glyphs are fitted by their ems instead of a search: the same sizes, around every edge where
// a glyph just fits, in square and oblong boxes, and for a glyph the icon font does not draw.
TEST_F(LumoText, FitFontHeightOfIconGlyphsAgreesWithTheSearch) {
    Canvas().Font().SetName("Segoe Fluent Icons");
    for (const std::string glyph :
         {"\xEE\xB9\x97", "\xEE\xA0\x8F", "\xEE\x9C\xB4", "\xEF\x96\xB0", "\xEE\xA6\x99"})
        for (const int width : {0, 10, 11, 12, 13, 20, 21, 22, 29, 50, 51, 150})
            for (const int height : {0, 10, 12, 13, 21, 22, 29, 33, 50, 99}) {
                const int expected = SearchFontHeight(glyph, width, height);
                EXPECT_EQ(FitFontHeight(Canvas(), glyph, width, height), expected)
                    << "\"" << glyph << "\" in " << width << " x " << height;
                EXPECT_EQ(Canvas().Font().Height(), expected);
            }
    // A box beyond the largest size the search tries gets the size below it, as from the search.
    EXPECT_EQ(FitFontHeight(Canvas(), "\xEE\xA0\x8F", 5000, 5000), -3999);
}

TEST_F(LumoText, GlyphsAreDrawnCentredAndTheFontIsRestored) {
    Canvas().Font().SetName("Segoe UI");
    Canvas().Font().SetHeight(-13);
    const TRect rect(50, 30, 90, 70);
    // A check mark glyph of the icon font, twice layered.
    DrawGlyphText(Canvas(), "\uE73E\uE73E", vcl::clRed, rect);
    int red = 0;
    for (int y = 0; y < Bitmap.Height(); ++y)
        for (int x = 0; x < Bitmap.Width(); ++x)
            if (Bitmap.Pixel(x, y) != vcl::clWhite) {
                EXPECT_TRUE(rect.Contains({x, y})) << x << "," << y;
                red += Bitmap.Pixel(x, y) == vcl::clRed;
            }
    EXPECT_GT(red, 20);
    EXPECT_EQ(Canvas().Font().Name(), "Segoe UI");
    EXPECT_EQ(Canvas().Font().Height(), -13);
    EXPECT_EQ(Canvas().Font().Color(), vcl::clBlack);
}

} // namespace
