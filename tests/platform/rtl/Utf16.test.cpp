/*
 * Checks conversion between UTF-8 and UTF-16, including damaged input, and the string helpers that
 * count from one.
 */
#include "platform/rtl/Utf16.h"

#include <gtest/gtest.h>

using namespace rtl;

TEST(Utf16, ConvertsBothWays) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // A lone surrogate has no valid UTF-8 form, yet its three-byte encoding must survive both
    // directions.
    const Case cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xC3\xA9", u"\u00E9"},               // é
        {"\xE2\x82\xAC", u"\u20AC"},           // €
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"}, // a character outside the BMP
        {"a\xED\xA0\xBD"
         "b",
         u"a\xD83D"
         "b"}, // a lone high surrogate survives
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
        // The length counts UTF-16 units, so the four-byte character counts as two.
        EXPECT_EQ(Utf16Length(c.utf8), c.utf16.size()) << c.utf8;
    }
}

TEST(Utf16, MalformedUtf8BecomesReplacementCharacters) {
    // Each byte of the overlong pair is replaced separately. In the last row 0x28 is an ordinary
    // parenthesis, so it is kept between two replacements.
    const std::pair<std::string, std::u16string> cases[] = {
        {"\xFF", u"\uFFFD"},
        {"a\xC3", u"a\uFFFD"},              // truncated sequence at the end
        {"\xC0\xAF", u"\uFFFD\uFFFD"},      // overlong encoding
        {"\xE2\x28\xA1", u"\uFFFD(\uFFFD"}, // bad continuation byte
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(Utf8ToUtf16(input), expected);
}

TEST(Utf16, OneBasedHelpersClampLikeTheRunTimeLibrary) {
    EXPECT_EQ(Copy(u"hello", 2, 3), u"ell");
    // A start of 0 is treated as 1; a start past the end or a negative count gives an empty
    // string.
    EXPECT_EQ(Copy(u"hello", 0, 2), u"he");
    EXPECT_EQ(Copy(u"hello", 4, 100), u"lo");
    EXPECT_EQ(Copy(u"hello", 6, 1), u"");
    EXPECT_EQ(Copy(u"hello", 1, -1), u"");
    EXPECT_EQ(Pos(u"l", u"hello"), 3);
    EXPECT_EQ(Pos(u"l", u"hello", 4), 4);
    EXPECT_EQ(Pos(u"x", u"hello"), 0);
    EXPECT_EQ(Pos(u"", u"hello"), 0);

    std::u16string s = u"hello";
    Delete(s, 2, 2);
    EXPECT_EQ(s, u"hlo");
    Delete(s, 10, 1);
    EXPECT_EQ(s, u"hlo");
    Insert(u"el", s, 2);
    EXPECT_EQ(s, u"hello");
    // A position past the end appends.
    Insert(u"!", s, 100);
    EXPECT_EQ(s, u"hello!");
}
