// Text on the canvas, checked against pango's own layout of the same font rather than against
// pixel values of one font version: alignment, word break, ellipsis, vertical centring, CalcRect,
// font sizes and the icon-font table.

#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/FontMapping.h"
#include "platform/vcl/graphics/IconGlyphs.h"
#include "platform/vcl/graphics/PlainGlyphs.h"
#include "platform/vcl/graphics/TextContext.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

using namespace vcl;

namespace {

// A text in a font style, for tables of cases.
struct TStyledText {
    const char* Text;
    TFontStyles Style;
};

// The bounding box of every pixel that is not white.
TRect InkBounds(TBitmap& bmp) {
    TRect r(bmp.Width(), bmp.Height(), -1, -1);
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x)
            if (bmp.Pixel(x, y) != clWhite) {
                r.Left = std::min(r.Left, x), r.Top = std::min(r.Top, y);
                r.Right = std::max(r.Right, x + 1), r.Bottom = std::max(r.Bottom, y + 1);
            }
    return r.Right < 0 ? TRect() : r;
}

struct TextFixture : testing::Test {
    TBitmap Bmp{300, 120, pf24bit};
    TCanvas& C() { return Bmp.Canvas(); }
    void SetUp() override {
        C().Brush().SetColor(clWhite);
        C().FillRect(TRect(0, 0, 300, 120));
        C().Brush().SetStyle(bsClear);
        C().Font().SetName("Segoe UI");
        C().Font().SetSize(12);
        C().Font().SetColor(clBlack);
    }
    // Pango's width of text in the canvas font, one line.
    int PangoWidth(const std::string& text) {
        PangoLayout* layout = CreateTextLayout(C().Font(), text);
        int w, h;
        pango_layout_get_pixel_size(layout, &w, &h);
        g_object_unref(layout);
        return w;
    }
    int PangoLines(const std::string& text, int width) {
        PangoLayout* layout = CreateTextLayout(C().Font(), text);
        pango_layout_set_width(layout, width * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
        const int lines = pango_layout_get_line_count(layout);
        g_object_unref(layout);
        return lines;
    }
};

} // namespace

TEST_F(TextFixture, MeasuresLikePango) {
    EXPECT_EQ(C().TextWidth("Hello, world"), PangoWidth("Hello, world"));
    EXPECT_EQ(C().TextHeight(""), 0);
    EXPECT_EQ(C().TextWidth(""), 0);
    EXPECT_GT(C().TextHeight("x"), 12);
    EXPECT_EQ(C().TextHeight("x"), C().TextHeight("Xg"));
    const int normal = C().TextWidth("Settings");
    C().Font().SetStyle(fsBold);
    EXPECT_GT(C().TextWidth("Settings"), normal);
}

// Measurements are remembered: each font and text keeps its own answer, also when fonts take turns.
TEST_F(TextFixture, EveryFontKeepsItsOwnMeasureWhenTheyTakeTurns) {
    struct Variant {
        const char* Name;
        int Size;
        TFontStyles Style;
    };
    const Variant variants[] = {{"Segoe UI", 12, {}},          {"Segoe UI", 20, {}},
                                {"Segoe UI", 12, fsBold},      {"Segoe UI", 12, fsItalic},
                                {"Segoe UI Semibold", 12, {}}, {"Segoe Fluent Icons", 12, {}}};
    const std::string texts[] = {"Settings", "Wg", "\xEE\x9C\x91"};
    for (int round = 0; round < 2; ++round)
        for (const Variant& v : variants)
            for (const std::string& text : texts) {
                SCOPED_TRACE(testing::Message()
                             << v.Name << " " << v.Size << " " << text << " round " << round);
                C().Font().SetName(v.Name);
                C().Font().SetSize(v.Size);
                C().Font().SetStyle(v.Style);
                PangoLayout* fresh = CreateTextLayout(C().Font(), text);
                int w = 0, h = 0;
                pango_layout_get_pixel_size(fresh, &w, &h);
                g_object_unref(fresh);
                EXPECT_EQ(C().TextExtent(text), TSize(w, h));
            }
}

TEST_F(TextFixture, SizeAndHeightAt96Dpi) {
    TFont f;
    f.SetSize(9);
    EXPECT_EQ(f.Height(), -12);
    f.SetHeight(-16);
    EXPECT_EQ(f.Size(), 12);
    TCanvas measure; // without a surface text still measures
    measure.Font().SetHeight(-20);
    const int big = measure.TextWidth("MMMM");
    measure.Font().SetHeight(-10);
    EXPECT_NEAR(measure.TextWidth("MMMM") * 2, big, 4);
}

TEST_F(TextFixture, HorizontalAlignment) {
    const std::string text = "Align me";
    const int width = PangoWidth(text);
    TRect r(10, 10, 290, 40);
    C().TextRect(r, text, tfRight | tfSingleLine);
    TRect ink = InkBounds(Bmp);
    EXPECT_LE(ink.Right, 290);
    EXPECT_GE(ink.Right, 290 - 4);
    EXPECT_NEAR(ink.Left, 290 - width, 4);
    SetUp();
    C().TextRect(r, text, tfCenter | tfSingleLine);
    ink = InkBounds(Bmp);
    EXPECT_NEAR((ink.Left + ink.Right) / 2, 150, 3);
    SetUp();
    C().TextRect(r, text, tfLeft | tfSingleLine);
    EXPECT_NEAR(InkBounds(Bmp).Left, 10, 3);
}

TEST_F(TextFixture, VerticalCentreAndBottomOnSingleLines) {
    TRect r(0, 0, 300, 120);
    C().TextRect(r, "Middle", tfSingleLine | tfVerticalCenter);
    TRect ink = InkBounds(Bmp);
    EXPECT_NEAR((ink.Top + ink.Bottom) / 2, 60, 4);
    SetUp();
    C().TextRect(r, "Bottom", tfSingleLine | tfBottom);
    ink = InkBounds(Bmp);
    EXPECT_GT(ink.Top, 90);
    EXPECT_LE(ink.Bottom, 120);
}

TEST_F(TextFixture, WordBreakGivesPangosLinesAndCalcRectItsHeight) {
    const std::string text = "the quick brown fox jumps over the lazy dog";
    const int lines = PangoLines(text, 100);
    ASSERT_GT(lines, 2);
    TRect calc(0, 0, 100, 0);
    const int height = C().TextRect(calc, text, tfWordBreak | tfCalcRect);
    EXPECT_EQ(height, lines * C().TextHeight("x"));
    EXPECT_EQ(calc.Bottom, height);
    EXPECT_LE(calc.Right, 100);
    EXPECT_EQ(InkBounds(Bmp), TRect()); // CalcRect draws nothing

    TRect r(0, 0, 100, 120);
    C().TextRect(r, text, tfWordBreak);
    const TRect ink = InkBounds(Bmp);
    EXPECT_LE(ink.Right, 100);
    EXPECT_GT(ink.Height(), (lines - 1) * C().TextHeight("x"));
}

TEST_F(TextFixture, SingleLineIgnoresLineBreaks) {
    TRect r(0, 0, 300, 120);
    C().TextRect(r, "one\ntwo", tfSingleLine | tfCalcRect);
    EXPECT_EQ(r.Height(), C().TextHeight("x"));
    TRect m(0, 0, 300, 120);
    C().TextRect(m, "one\ntwo", tfCalcRect);
    EXPECT_EQ(m.Height(), 2 * C().TextHeight("x"));
}

TEST_F(TextFixture, EllipsisKeepsTheTextInsideItsRectangle) {
    const std::string text = "A rather long caption that cannot fit";
    TRect r(10, 10, 110, 40);
    C().TextRect(r, text, tfSingleLine | tfNoClip);
    EXPECT_GT(InkBounds(Bmp).Right, 120); // without ellipsis it runs out
    for (TTextFormat ellipsis : {tfEndEllipsis, tfPathEllipsis, tfWordEllipsis}) {
        SetUp();
        TRect e = r;
        C().TextRect(e, text, tfSingleLine | tfNoClip | ellipsis);
        const TRect ink = InkBounds(Bmp);
        EXPECT_LE(ink.Right, 110);
        EXPECT_GT(ink.Width(), 50);
    }
}

TEST_F(TextFixture, PrefixUnlessNoPrefix) {
    TRect a(0, 0, 300, 40), b(0, 0, 300, 40);
    C().TextRect(a, "&Save", tfCalcRect);
    C().TextRect(b, "&Save", tfCalcRect | tfNoPrefix);
    EXPECT_EQ(a.Width(), PangoWidth("Save"));
    EXPECT_EQ(b.Width(), PangoWidth("&Save"));
}

TEST_F(TextFixture, ClipsToTheRectangle) {
    TRect r(0, 0, 30, 40);
    C().TextRect(r, "Clipped text here", tfSingleLine);
    EXPECT_LE(InkBounds(Bmp).Right, 30);
}

TEST_F(TextFixture, SolidBrushFillsBehindText) {
    C().Brush().SetColor(clYellow);
    C().TextOut(5, 5, "Hi");
    EXPECT_EQ(Bmp.Pixel(5, 5), clYellow);
    EXPECT_EQ(C().PenPos().X, 5 + C().TextWidth("Hi"));
}

TEST_F(TextFixture, IconFontDrawsMappedGlyphsAndNothingForUnknownCodePoints) {
    C().Font().SetName("Segoe Fluent Icons");
    C().Font().SetHeight(-32);
    EXPECT_EQ(IconFontGlyph(0xE711), 0xE5CDu);
    EXPECT_EQ(IconFontGlyph(0xE999), 0u);
    C().TextOut(10, 10, "\xEE\x9C\x91"); // U+E711
    const TRect ink = InkBounds(Bmp);
    EXPECT_GT(ink.Width(), 10);
    EXPECT_GT(ink.Height(), 10);
    SetUp();
    C().Font().SetName("Segoe MDL2 Assets");
    C().TextOut(10, 10, "\xEE\xA6\x99"); // U+E999: not in the table
    EXPECT_EQ(InkBounds(Bmp), TRect());
    EXPECT_EQ(C().TextWidth("\xEE\xA6\x99"), 0);
}

// Icon glyphs are one em square in a font whose ascent and descent are whole ems: they measure
// exactly their size at every size, which fitting them to a box relies on. Other texts are not
// whole ems.
TEST_F(TextFixture, IconGlyphsAreWholeEmsAtEverySize) {
    C().Font().SetName("Segoe Fluent Icons");
    for (const char* glyph : {"\xEE\x9C\x91", "\xEE\x9C\xBE", "\xEF\x96\xB0"}) // U+E711, E73E, F5B0
        for (int size = 1; size <= 160; ++size) {
            C().Font().SetHeight(-size);
            ASSERT_EQ(WholeEmExtent(C().Font(), glyph), (TSize{1, 1})) << size;
            ASSERT_EQ(C().TextExtent(glyph), (TSize{size, size})) << size;
        }
    struct Case {
        const char* Font;
        int Height;
        const char* Text;
    };
    for (const Case& c :
         {Case{"Segoe UI", -20, "A"}, Case{"Segoe UI", -20, "Ag"},
          Case{"Segoe Fluent Icons", -20, "\xEE\x9C\x91\xEE\x9C\xBE"}, // two glyphs
          Case{"Segoe Fluent Icons", -20, "\xEE\xA6\x99"},             // not in the table: nothing drawn
          Case{"Segoe Fluent Icons", -20, ""}, Case{"Segoe Fluent Icons", -20, "\r"},
          Case{"Segoe Fluent Icons", 20, "\xEE\x9C\x91"}}) { // a cell height: not whole pixels
        C().Font().SetName(c.Font);
        C().Font().SetHeight(c.Height);
        EXPECT_EQ(WholeEmExtent(C().Font(), c.Text), (TSize{0, 0}))
            << c.Font << " " << c.Height << " " << c.Text;
    }
}

// Icon texts are measured and drawn from the icon font's glyphs without a pango layout: they must
// measure what pango measures and put their ink on the pixels pango's layout of them would.
struct IconGlyphFixture : TextFixture {
    TBitmap PangoBmp{300, 120, pf24bit};
    void SetUp() override {
        TextFixture::SetUp();
        C().Font().SetName("Segoe Fluent Icons");
        PangoBmp.Canvas().Brush().SetColor(clWhite);
        PangoBmp.Canvas().FillRect(TRect(0, 0, 300, 120));
        PangoBmp.Canvas().Font().Assign(C().Font());
    }
    // Pango's extent of the text in the canvas font, and its drawing at (x, y) on PangoBmp.
    TSize PangoDraw(int x, int y, const std::string& text) {
        PangoBmp.Canvas().Font().Assign(C().Font());
        PangoLayout* layout = CreateTextLayout(C().Font(), text);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        PangoBmp.Canvas().DrawTextLayout(TRect(0, 0, 300, 120), x, y, layout);
        g_object_unref(layout);
        return {w, h};
    }
    // The first pixel where the canvas and pango's drawing differ, as text for a failure.
    std::string FirstDifference() {
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 300; ++x)
                if (Bmp.Pixel(x, y) != PangoBmp.Pixel(x, y))
                    return std::to_string(x) + "," + std::to_string(y);
        return "";
    }
    bool Direct(const std::string& text) { return IconLine(C().Font(), IconFontText(text)).has_value(); }
    // TextOut draws and TextExtent measures the text as pango's layout of it does.
    void ExpectDrawnAsPangoDraws(const std::string& text) {
        C().TextOut(3, 5, text);
        const TSize expected = PangoDraw(3, 5, text);
        EXPECT_EQ(C().TextExtent(text), expected);
        EXPECT_EQ(C().PenPos().X, 3 + expected.cx);
        EXPECT_EQ(FirstDifference(), "");
    }
};

TEST_F(IconGlyphFixture, MeasureAndDrawAsPangoDoesAtEverySize) {
    const std::string one = "\xEE\x9C\x91", two = "\xEE\x9C\x91\xEE\x9C\xBE"; // U+E711, U+E711 E73E
    // Character heights, and cell heights whose ems are not whole pixels.
    std::vector<int> heights;
    for (int h = 1; h <= 56; ++h)
        heights.insert(heights.end(), {-h, h});
    for (const int h : heights)
        for (const std::string& text : {one, two}) {
            SCOPED_TRACE(testing::Message() << "height " << h << " glyphs " << text.size() / 3);
            C().Font().SetHeight(h);
            ASSERT_TRUE(Direct(text));
            ExpectDrawnAsPangoDraws(text);
            if (HasFailure())
                return;
            SetUp();
        }
}

TEST_F(IconGlyphFixture, AlignedInARectangleAsPangoDraws) {
    const std::string glyph = "\xEE\x9C\x91";
    C().Font().SetHeight(-28);
    const TSize size = PangoDraw(0, 0, glyph);
    SetUp();
    C().Font().SetHeight(-28);
    const TRect r(20, 10, 101, 77); // odd sides: centring rounds
    TRect calc = r;
    EXPECT_EQ(C().TextRect(calc, glyph, tfCalcRect | tfSingleLine), size.cy);
    EXPECT_EQ(calc, TRect(r.Left, r.Top, r.Left + size.cx, r.Top + size.cy));
    TRect drawn = r;
    C().TextRect(drawn, glyph, tfCenter | tfVerticalCenter | tfSingleLine | tfEndEllipsis);
    PangoDraw(r.Left + (r.Width() - size.cx) / 2, r.Top + (r.Height() - size.cy) / 2, glyph);
    EXPECT_EQ(FirstDifference(), "");
    SetUp();
    C().Font().SetHeight(-28);
    C().TextRect(r, 27, 19, glyph);
    PangoDraw(27, 19, glyph);
    EXPECT_EQ(FirstDifference(), "") << "TextRect at a point";
}

// Texts the glyphs alone cannot show go to pango: a character the icon font has no glyph for
// (pango looks for it in other fonts), ordinary characters (shaped by pango), a styled font.
TEST_F(IconGlyphFixture, WhatTheFontCannotShowAloneFallsBackToPango) {
    C().Font().SetHeight(-24);
    EXPECT_TRUE(IconLine(C().Font(), "\xEF\xA3\xB9").has_value());  // U+F8F9: in the font
    EXPECT_FALSE(IconLine(C().Font(), "\xEF\xA3\xBC").has_value()); // U+F8FC: not in the font
    EXPECT_FALSE(IconLine(C().Font(), "\xEF\xA3\xB9\xEF\xA3\xBC").has_value());
    for (const TStyledText& c :
         {TStyledText{"\xEE\x9C\x91x", 0}, TStyledText{"\xEE\x9C\x91", fsBold},
          TStyledText{"\xEE\x9C\x91", fsUnderline}, TStyledText{"\xEE\x9C\x91", fsItalic}}) {
        SCOPED_TRACE(testing::Message() << c.Text << " style " << int(c.Style));
        C().Font().SetHeight(-24);
        C().Font().SetStyle(c.Style);
        EXPECT_FALSE(Direct(c.Text));
        ExpectDrawnAsPangoDraws(c.Text);
        SetUp();
    }
}

// Plain lines of ordinary text are shaped and drawn from the font's file without a pango layout:
// they must measure what pango measures and put every pixel where pango's layout would, in the
// window's fonts at the sizes and weights in use and around them (small sizes are drawn unhinted by
// the font configuration's rules), with kerning pairs, digits, punctuation and the accented letters
// of the translations. Characters that shape alone are put together from their shaping; a text
// whose neighbours kern or join is shaped whole.
struct PlainGlyphFixture : IconGlyphFixture {
    void SetUp() override {
        IconGlyphFixture::SetUp();
        C().Font().SetName("Segoe UI");
    }
};

TEST_F(PlainGlyphFixture, MeasureAndDrawAsPangoDoesAtEverySize) {
    const char* const texts[] = {"Session",
                                 "AVATAR Wolf To Type",
                                 "00:59:07",
                                 "07:00:59 1:10:00", // the same characters again, shaped before
                                 "Start the session (F5) - 100% / 3.5 s, \"quoted\" [x]",
                                 "Einstellungen f\xC3\xBCr \xC3\x9C"
                                 "bergr\xC3\xB6\xC3\x9F"
                                 "e \xE2\x80\x93 "
                                 "\xE2\x80\x9E"
                                 "j\xC3\xA4"
                                 "hrlich\xE2\x80\x9C",
                                 "Caf\xC3\xA9 \xC5\x93uvre \xE2\x82\xAC"
                                 "12 \xE2\x80\xA6",
                                 " leading and trailing  "};
    // Every size of the window's font; sizes around those in use of the other families and weights.
    std::vector<int> every;
    for (int h = 6; h <= 40; ++h)
        every.insert(every.end(), {-h, h});
    every.insert(every.end(), {-48, -64, 80});
    const std::vector<int> some{-6, -7, -9, -12, -15, -19, -24, -29, 7, 12, 22, 31, 40, -48, 80};
    for (const char* name :
         {"Segoe UI", "Segoe UI Semibold", "Segoe UI Light", "Consolas", "Times New Roman"})
        for (const TFontStyles style : {TFontStyles(0), TFontStyles(fsBold)})
            for (const int h : std::string(name) == "Segoe UI" ? every : some)
                for (const char* text : texts) {
                    SCOPED_TRACE(testing::Message()
                                 << name << " height " << h << " style " << int(style) << " " << text);
                    C().Font().SetName(name);
                    C().Font().SetHeight(h);
                    C().Font().SetStyle(style);
                    ASSERT_TRUE(PlainLine(C().Font(), text).has_value());
                    ExpectDrawnAsPangoDraws(text);
                    if (HasFailure())
                        return;
                    SetUp();
                }
}

TEST_F(PlainGlyphFixture, AlignedInARectangleAsPangoDraws) {
    const std::string text = "Water break";
    C().Font().SetHeight(-15);
    const TSize size = PangoDraw(0, 0, text);
    SetUp();
    C().Font().SetHeight(-15);
    const TRect r(20, 10, 181, 77);
    TRect calc = r;
    EXPECT_EQ(C().TextRect(calc, text, tfCalcRect | tfSingleLine), size.cy);
    EXPECT_EQ(calc, TRect(r.Left, r.Top, r.Left + size.cx, r.Top + size.cy));
    for (const TTextFormat format : {tfCenter | tfVerticalCenter | tfSingleLine | tfEndEllipsis,
                                     tfRight | tfBottom | tfSingleLine, tfWordBreak}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        TRect drawn = r;
        C().TextRect(drawn, text, format);
        const int x = (format & tfCenter)  ? r.Left + (r.Width() - size.cx) / 2
                      : (format & tfRight) ? r.Right - size.cx
                                           : r.Left;
        const int y = (format & tfVerticalCenter) ? r.Top + (r.Height() - size.cy) / 2
                      : (format & tfBottom)       ? r.Bottom - size.cy
                                                  : r.Top;
        PangoDraw(x, y, text);
        EXPECT_EQ(FirstDifference(), "");
        SetUp();
        C().Font().SetHeight(-15);
    }
    C().TextRect(r, 27, 19, text);
    PangoDraw(27, 19, text);
    EXPECT_EQ(FirstDifference(), "") << "TextRect at a point";
}

// A line cut by its rectangle, by the canvas's clip and by the surface's edge, drawn in a colour
// over another from a moved origin, shows exactly the pixels of pango's drawing.
TEST_F(PlainGlyphFixture, CutAndColouredAsPangoDraws) {
    const std::string text = "00:59:07 Wg";
    const struct {
        TRect Cut;
        TRect Clip;
        TPoint Origin;
        TPoint At;
    } cases[] = {
        {TRect(13, 12, 61, 24), TRect(), TPoint{0, 0}, TPoint{10, 8}},              // through the glyphs
        {TRect(0, 0, 300, 120), TRect(31, 3, 70, 30), TPoint{0, 0}, TPoint{10, 8}}, // the clip
        {TRect(-40, -40, 300, 120), TRect(), TPoint{-30, -9}, TPoint{10, 8}},       // past the edge
        {TRect(5, 5, 120, 60), TRect(0, 0, 90, 40), TPoint{7, 4}, TPoint{12, 9}},   // all of them
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "cut " << c.Cut.Left << "," << c.Cut.Top << " clip " << c.Clip.Left << ","
                     << c.Clip.Top << " origin " << c.Origin.X << "," << c.Origin.Y);
        for (TCanvas* canvas : {&C(), &PangoBmp.Canvas()}) {
            canvas->SetOrigin({0, 0});
            canvas->SetClipRect(TRect());
            canvas->Brush().SetColor(RGB(40, 44, 52));
            canvas->FillRect(TRect(0, 0, 300, 120));
            canvas->Brush().SetStyle(bsClear);
            canvas->Font().SetName("Segoe UI");
            canvas->Font().SetHeight(-19);
            canvas->Font().SetColor(RGB(229, 192, 123));
            canvas->SetOrigin(c.Origin);
            canvas->SetClipRect(c.Clip);
        }
        ASSERT_TRUE(PlainLine(C().Font(), text).has_value());
        C().TextRect(c.Cut, c.At.X, c.At.Y, text);
        PangoLayout* layout = CreateTextLayout(C().Font(), text);
        PangoBmp.Canvas().DrawTextLayout(c.Cut, c.At.X, c.At.Y, layout);
        g_object_unref(layout);
        EXPECT_EQ(FirstDifference(), "");
    }
}

// What one font cannot shape alone, left to right, stays pango's: other scripts (and their font
// fallback), combining marks, right-to-left text, controls and line breaks, styles beyond bold, an
// underlined access key, and a line too wide for its rectangle (broken or cut by pango).
TEST_F(PlainGlyphFixture, WhatOneFontCannotShowAloneFallsBackToPango) {
    C().Font().SetHeight(-15);
    for (const TStyledText& c :
         {TStyledText{"\xE3\x82\xBB\xE3\x83\x83\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\xB3", 0},
          TStyledText{"Start \xE3\x82\xBB", 0}, TStyledText{"e\xCC\x81t\xC3\xA9", 0},
          TStyledText{"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", 0},
          TStyledText{"\xD0\x9F\xD1\x83\xD1\x81\xD0\xBA", 0}, TStyledText{"tab\there", 0},
          TStyledText{"Session", fsItalic}, TStyledText{"Session", fsUnderline},
          TStyledText{"Session", fsStrikeOut}, TStyledText{"soft\xC2\xADhyphen", 0}}) {
        SCOPED_TRACE(testing::Message() << c.Text << " style " << int(c.Style));
        C().Font().SetHeight(-15);
        C().Font().SetStyle(c.Style);
        EXPECT_FALSE(PlainLine(C().Font(), c.Text).has_value());
        ExpectDrawnAsPangoDraws(c.Text);
        SetUp();
    }
    // An access key's underline: more ink below the line than the same text without the key.
    C().Font().SetHeight(-15);
    TRect keyed(4, 4, 200, 40);
    C().TextRect(keyed, "&Start", tfSingleLine);
    const TRect withKey = InkBounds(Bmp);
    SetUp();
    C().Font().SetHeight(-15);
    C().TextRect(keyed, "Start", tfSingleLine);
    EXPECT_GT(withKey.Bottom, InkBounds(Bmp).Bottom);
    // A line cut to its rectangle ends in pango's ellipsis.
    SetUp();
    C().Font().SetHeight(-15);
    TRect cut(4, 50, 60, 80);
    const std::string longText = "A session that does not fit";
    C().TextRect(cut, longText, tfSingleLine | tfEndEllipsis);
    PangoLayout* layout = CreateTextLayout(C().Font(), longText);
    pango_layout_set_width(layout, cut.Width() * PANGO_SCALE);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    PangoBmp.Canvas().Font().Assign(C().Font());
    PangoBmp.Canvas().DrawTextLayout(cut, cut.Left, cut.Top, layout);
    g_object_unref(layout);
    EXPECT_EQ(FirstDifference(), "");
}

TEST(FontMapping, NamesResolveToInstalledFamilies) {
    EXPECT_EQ(ResolveFontName("Segoe UI").Family, "DejaVu Sans");
    EXPECT_TRUE(ResolveFontName("Segoe UI Bold").Bold);
    EXPECT_TRUE(ResolveFontName("segoe fluent icons").Icon);
    // The family fontconfig hands out for the resolved names is the one asked for.
    for (const char* name : {"Segoe UI", "Segoe Fluent Icons", "Calibri"}) {
        TFont font;
        font.SetName(name);
        PangoFontDescription* desc = font.CreateDescription();
        PangoFont* loaded = pango_context_load_font(SharedTextContext(), desc);
        ASSERT_NE(loaded, nullptr);
        PangoFontDescription* got = pango_font_describe(loaded);
        EXPECT_STREQ(pango_font_description_get_family(got), ResolveFontName(name).Family.c_str()) << name;
        pango_font_description_free(got);
        g_object_unref(loaded);
        pango_font_description_free(desc);
    }
}

TEST(FontMapping, IconTextKeepsOrdinaryCharacters) {
    EXPECT_EQ(IconFontText("a\xEE\xA6\x99"
                           "b"),
              "ab");
    EXPECT_EQ(IconFontText("\xEE\x9C\x91"), "\xEE\x97\x8D"); // U+E711 -> U+E5CD
}
