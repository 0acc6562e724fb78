/*
 * Feeds RTF source held in string literals to ReadRtf and compares the outcome with tables of
 * expected values. Plain text is compared as UTF-16. Formats are compared run by run, after RunsOf
 * has cut the result wherever the format index changes. Damaged input has to give the text that
 * can still be read, while excessive nesting and input that is not RTF have to raise ERtfError. A
 * last test feeds pseudo-random bytes and checks only general limits on the result.
 */
#include "platform/vcl/RtfReader.h"
#include "platform/rtl/Utf16.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace vcl;

namespace {

// A stretch of text in one format.
struct TRun {
    // UTF-8, converted from the UTF-16 that TRichText holds.
    std::string Text;
    TRichTextFormat Format;
};

// Neighbours belong to one run when their format indexes are equal, so two equal formats stored
// under different indexes would show up as two runs. Empty text gives no runs.
std::vector<TRun> RunsOf(const TRichText& text) {
    std::vector<TRun> runs;
    for (size_t i = 0; i < text.Length();) {
        // Starting one past i gives each run at least one character, so the outer loop always
        // moves on.
        size_t j = i + 1;
        while (j < text.Length() && text.FormatIndexAt(j) == text.FormatIndexAt(i))
            ++j;
        runs.push_back({rtl::Utf16ToUtf8(text.Text().substr(i, j - i)), text.FormatAt(i)});
        i = j;
    }
    return runs;
}

std::string Describe(const TRichTextFormat& f) {
    return "style " + std::to_string(f.Style) + ", size " + std::to_string(f.SizeHalfPoints) + ", font '" +
           f.FontName + "', colour " + std::to_string(f.Color);
}

// This builder and the three below set one field and leave the rest at their defaults. Comparing
// whole formats therefore also catches a reader that changes some other field.
TRichTextFormat Styled(TFontStyles style) {
    TRichTextFormat f;
    f.Style = style;
    return f;
}

TRichTextFormat Sized(int halfPoints) {
    TRichTextFormat f;
    f.SizeHalfPoints = halfPoints;
    return f;
}

TRichTextFormat Coloured(TColor color) {
    TRichTextFormat f;
    f.Color = color;
    return f;
}

TRichTextFormat InFont(const char* name) {
    TRichTextFormat f;
    f.FontName = name;
    return f;
}

} // namespace

TEST(RtfReader, ReadsTextAndEscapes) {
    struct Case {
        const char* What;
        std::string Rtf;
        std::u16string Text;
    } cases[] = {
        {"paragraphs", "{\\rtf1\\ansi Hello\\par World\\par}", u"Hello\rWorld\r"},
        {"line break", "{\\rtf1 a\\line b}", u"a\rb"},
        {"file line breaks carry nothing", "{\\rtf1 a\r\nb\nc}", u"abc"},
        {"tab and escaped characters", "{\\rtf1 a\\tab b\\\\c\\{d\\}}", u"a\tb\\c{d}"},
        {"code page 1252 escapes", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'93q\\'94\\'80}",
         u"caf\u00E9 \u201Cq\u201D\u20AC"},
        {"raw 1252 bytes", "{\\rtf1 caf\xE9}", u"caf\u00E9"},
        {"another code page", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}", u"\u041F\u0440\u0438"},
        {"unicode with the default skip", "{\\rtf1 caf\\u233?s}", u"caf\u00E9s"},
        {"unicode with a skip of two and none", "{\\rtf1\\uc2\\u8364\\'80\\'80 x\\uc0\\u8212!}",
         u"\u20AC x\u2014!"},
        {"a group ends the skip", "{\\rtf1{\\uc3\\u233}xyz}", u"\u00E9xyz"},
        {"surrogate pair", "{\\rtf1\\u-10179?\\u-8704? ok}", u"\U0001F600 ok"},
        {"symbols", "{\\rtf1\\ldblquote x\\rdblquote\\emdash\\~\\bullet}",
         u"\u201Cx\u201D\u2014\u00A0\u2022"},
        {"skipped destinations and nested groups",
         "{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}{\\*\\generator X;}"
         "{\\pict\\pngblip 89504e47}{\\*\\unknownthing zz}a{{{b}}}"
         "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}",
         u"ablink"},
        {"unknown words are ignored, their group's text kept", "{\\rtf1{\\madeupword kept}}", u"kept"},
        {"binary data is skipped whole", "{\\rtf1 a{\\pict\\bin4 }{\\{}b}", u"ab"},
        {"text after the document", "{\\rtf1 a}b{c}", u"a"},
        {"extra closing braces", "{\\rtf1 a}}}}", u"a"},
        {"blanks before the document", "\r\n {\\rtf1 a}", u"a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadRtf(c.Rtf).Text(), c.Text) << c.What;
}

TEST(RtfReader, ReadsCharacterFormats) {
    const TColor red = RGB(255, 0, 0), sky = RGB(0, 128, 255);
    // An empty {} stands for the default format. Both \cf0 and \cf9, which lies beyond the two
    // colours of the table, give the default colour, so d and e join into one run. \plain goes
    // back to the font named by \deff0, not to an empty font name.
    struct Case {
        const char* What;
        std::string Rtf;
        std::vector<TRun> Runs;
    } cases[] = {
        {"bold, italic and underline on and off",
         "{\\rtf1 a{\\b b}\\i c\\i0 \\ul d\\ulnone e\\ul f\\ul0 g\\b\\i h\\plain i}",
         {{"a", {}},
          {"b", Styled(fsBold)},
          {"c", Styled(fsItalic)},
          {"d", Styled(fsUnderline)},
          {"e", {}},
          {"f", Styled(fsUnderline)},
          {"g", {}},
          {"h", Styled(fsBold | fsItalic)},
          {"i", {}}}},
        {"font sizes in half points",
         "{\\rtf1\\fs20 a\\fs36 b{\\fs0 c}}",
         {{"a", Sized(20)}, {"b", Sized(36)}, {"c", {}}}},
        {"colour table",
         "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}\\cf1 r\\cf2 s\\cf0 d\\cf9 "
         "e}",
         {{"r", Coloured(red)}, {"s", Coloured(sky)}, {"de", {}}}},
        {"font table",
         "{\\rtf1\\deff0{\\fonttbl{\\f0\\fswiss Segoe UI;}{\\f1\\froman{\\*\\panose 02}Times New Roman;}}"
         "a\\f1 b\\plain c}",
         {{"a", InFont("Segoe UI")}, {"b", InFont("Times New Roman")}, {"c", InFont("Segoe UI")}}},
        {"font table without inner groups",
         "{\\rtf1{\\fonttbl\\f0\\fnil Arial;\\f1 Courier New;}\\f1 x}",
         {{"x", InFont("Courier New")}}},
        {"a paragraph break keeps the format", "{\\rtf1{\\b a\\par}b}", {{"a\r", Styled(fsBold)}, {"b", {}}}},
        {"escaped bytes take the format they were read in",
         "{\\rtf1 \\'e9{\\b \\'e9}}",
         {{"\u00E9", {}}, {"\u00E9", Styled(fsBold)}}},
    };
    for (const Case& c : cases) {
        const std::vector<TRun> runs = RunsOf(ReadRtf(c.Rtf));
        // A differing count has to end the test here, because the loop below indexes both vectors
        // with the same i.
        ASSERT_EQ(runs.size(), c.Runs.size()) << c.What;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].Text, c.Runs[i].Text) << c.What << ", run " << i;
            EXPECT_EQ(runs[i].Format, c.Runs[i].Format)
                << c.What << ", run " << i << ": " << Describe(runs[i].Format);
        }
    }
}

TEST(RtfReader, DamagedDocumentsGiveTheirTextOrAnError) {
    // The control character case passes its length of 13, since a string built from the bare
    // literal would end at the zero byte. A bad escape loses only what was read as escape: \'zz
    // leaves zz, and \'4g leaves g. Of the characters given by number, 9 survives as a tab while 0
    // and 13 vanish.
    struct Case {
        const char* What;
        std::string Rtf;
        std::u16string Text;
    } cases[] = {
        {"unbalanced groups", "{\\rtf1 {\\b bold {\\i more", u"bold more"},
        {"truncated escape", "{\\rtf1 abc\\'e", u"abc"},
        {"truncated unicode", "{\\rtf1 abc\\u", u"abc"},
        {"truncated control word", "{\\rtf1 abc\\", u"abc"},
        {"truncated colour table", "{\\rtf1 {\\colortbl;\\red255", u""},
        {"truncated font table", "{\\rtf1{\\fonttbl{\\f0 Ari", u""},
        {"bad escapes", "{\\rtf1 a\\'zz\\'4g}", u"azzg"},
        {"huge numbers",
         "{\\rtf1\\fs99999999999999999999 a\\u99999999999?b\\uc99999999999 \\u65\\cf-5 c"
         "\\f-99999999999999 d\\bin99999999999999 zz}",
         u"a\uFFFDbA"},
        {"negative binary length", "{\\rtf1 a\\bin-5 b}", u"ab"},
        {"control characters", std::string("{\\rtf1 a\0b\x01\x7F}", 13), u"ab\x7F"},
        {"unicode control characters", "{\\rtf1 a\\u0?\\u9?\\u13?b}", u"a\tb"},
        {"overlong control word", "{\\rtf1\\" + std::string(5000, 'x') + " a}", u"a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadRtf(c.Rtf).Text(), c.Text) << c.What;
}

TEST(RtfReader, RefusesDeepNestingAndWhatIsNotRtf) {
    // The outer group counts too: nested(n) opens n + 1 groups, so MaxRtfNesting - 1 gives exactly
    // MaxRtfNesting open groups around the x.
    const auto nested = [](int depth) {
        return "{\\rtf1 " + std::string(depth, '{') + "x" + std::string(depth, '}') + "}";
    };
    EXPECT_EQ(ReadRtf(nested(MaxRtfNesting - 1)).Text(), u"x");
    // The exception is caught by hand because its message is checked as well, to tell the nesting
    // error from other errors of the same type.
    try {
        ReadRtf(nested(100000));
        FAIL() << "deep nesting was read";
    } catch (const ERtfError& e) {
        EXPECT_NE(e.Message().find("nested"), std::string::npos) << e.Message();
    }
    EXPECT_THROW(ReadRtf("plain text"), ERtfError);
    EXPECT_THROW(ReadRtf(""), ERtfError);
    // A header cut short is not enough, but blanks and line breaks may come before it, as the next
    // check shows.
    EXPECT_FALSE(IsRtf("{\\rt"));
    EXPECT_TRUE(IsRtf(" \r\n{\\rtf1}"));
}

TEST(RtfReader, BinaryGarbageNeverCrashes) {
    // The seed is fixed, so a failing round comes back when the test is run again with the same
    // library.
    std::mt19937 random(20261213);
    const std::string alphabet = "{}\\'*;ubfsicl0123456789-x \r\n\xE9";
    // Odd rounds append arbitrary bytes. Even rounds draw from the alphabet above, which is rich
    // in braces, backslashes and letters of control words, so they get deeper into the parser than
    // pure noise would.
    for (int round = 0; round < 500; ++round) {
        std::string bytes = "{\\rtf1";
        const int length = std::uniform_int_distribution<int>(0, 400)(random);
        for (int i = 0; i < length; ++i)
            bytes += round % 2
                         ? static_cast<char>(random())
                         : alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
        // ERtfError is an accepted outcome for garbage; an exception of another type still fails
        // the test.
        try {
            const TRichText text = ReadRtf(bytes);
            // The text may not have more UTF-16 units than the input had bytes.
            EXPECT_LE(text.Length(), bytes.size());
            // Asking for the format of each character exercises the format lookup over the whole
            // text, not just the text itself.
            for (size_t i = 0; i < text.Length(); ++i)
                (void)text.FormatAt(i);
        } catch (const ERtfError&) {
        }
    }
}
