/*
 * Pins down the exact text that the conversion and formatting routines produce and accept. Most
 * tests walk a table or a list of literal expectations, covering accepted input, refused input and
 * the wording of errors. Settings objects are passed in explicitly where separators matter, so a
 * comma and a dot can be compared in one run. The last two tests check how locale names choose
 * separators and how date tokens expand.
 */
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rtl;

TEST(SysUtils, IntegerTextFollowsTheRunTimeLibrary) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    // Hex text may fill all 32 bits, so $FFFFFFFF reads as -1, while decimal 2147483648 is one
    // past the largest int32_t and is refused. Surrounding blanks are accepted, trailing letters
    // are not.
    const Case cases[] = {
        {"42", true, 42},
        {"  -17 ", true, -17},
        {"+5", true, 5},
        {"$FF", true, 255},
        {"0x10", true, 16},
        {"x1f", true, 31},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"$FFFFFFFF", true, -1},
        {"", false, 0},
        {"12a", false, 0},
        {"1.5", false, 0},
        {"-", false, 0},
    };
    for (const Case& c : cases) {
        int32_t value = 0;
        EXPECT_EQ(TryStrToInt(c.text, value), c.ok) << c.text;
        // The 0 in the refused rows is only a filler; nothing is required of the output after a
        // failure.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    try {
        StrToInt("abc");
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
    }
    int64_t big = 0;
    EXPECT_TRUE(TryStrToInt64("2147483648", big));
    EXPECT_EQ(big, 2147483648LL);
    EXPECT_EQ(IntToHex(255, 4), "00FF");
}

TEST(SysUtils, FloatTextHas15SignificantDigitsAndNoLocale) {
    // Rounding to 15 digits turns 0.1 + 0.2, which is slightly above 0.3, into 0.3. Exponent form
    // starts at 1E15, where plain text would need 16 digits, and 0.0001 is still plain while 1E-5
    // is not. Negative zero loses its sign.
    const std::pair<double, const char*> cases[] = {
        {0.6, "0.6"},
        {1e-5, "1E-5"},
        {0.0001, "0.0001"},
        {-0.0, "0"},
        {1.5e20, "1.5E20"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {0.1 + 0.2, "0.3"},
        {-2.5, "-2.5"},
        {100, "100"},
        {1.0 / 3, "0.333333333333333"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FloatToStr(value), text) << text;
    TFormatSettings comma;
    comma.DecimalSeparator = ',';
    EXPECT_EQ(FloatToStr(0.6, comma), "0,6");
    double parsed = 0;
    EXPECT_TRUE(TryStrToFloat(" 0,6 ", parsed, comma));
    EXPECT_DOUBLE_EQ(parsed, 0.6);
    // The separator is strict: once the settings name a comma, a dot no longer parses.
    EXPECT_FALSE(TryStrToFloat("0.6", parsed, comma));
    EXPECT_TRUE(TryStrToFloat("-1.5E3", parsed));
    EXPECT_DOUBLE_EQ(parsed, -1500);
    EXPECT_FALSE(TryStrToFloat("", parsed));
    EXPECT_FALSE(TryStrToFloat("1e999", parsed));
}

TEST(SysUtils, TextRoutines) {
    EXPECT_EQ(Trim("\t x y \n"), "x y");
    // UpperCase changes ASCII letters only, so ä would not be raised, whereas AnsiLowerCase below
    // also maps umlauts.
    EXPECT_EQ(UpperCase("abcÄ"), "ABCÄ");
    EXPECT_EQ(AnsiLowerCase("ÄÖÜ ABC"), "äöü abc");
    EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfReplaceAll), "aXb-c");
    EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfReplaceAll | rfIgnoreCase), "a-b-c");
    EXPECT_EQ(StringReplace("aaa", "a", "b", 0), "baa");
    EXPECT_EQ(AnsiDequotedStr("\"say \"\"hi\"\"\"", '"'), "say \"hi\"");
    EXPECT_EQ(AnsiDequotedStr("plain", '"'), "plain");
    EXPECT_TRUE(SameText("Quellora.EXE", "quellora.exe"));
    bool flag = false;
    EXPECT_TRUE(TryStrToBool("true", flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(TryStrToBool("0", flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(TryStrToBool("2", flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(TryStrToBool("yes", flag));
}

TEST(SysUtils, FormatFollowsItsDirectives) {
    TFormatSettings dot;
    EXPECT_EQ(Format("%s has %d items", {std::string("list"), int64_t{3}}, dot), "list has 3 items");
    // The double nearest to 1.005 lies just below it, hence 1.00; 2.25 is an exact tie and goes to
    // the even digit, 2.2.
    EXPECT_EQ(Format("%.2f|%0.1f|%5d|%-5d|%.3d", {1.005, 2.25, int64_t{42}, int64_t{42}, int64_t{7}}, dot),
              "1.00|2.2|   42|42   |007");
    EXPECT_EQ(Format("%1:s %0:s %%", {std::string("a"), std::string("b")}, dot), "b a %");
    EXPECT_EQ(Format("%x", {int64_t{255}}, dot), "FF");
    EXPECT_EQ(Format("%n", {1234567.891}, dot), "1,234,567.89");
    TFormatSettings comma;
    comma.DecimalSeparator = ',';
    comma.ThousandSeparator = '.';
    EXPECT_EQ(Format("%.2f", {0.5}, comma), "0,50");
    // The argument is a floating-point number, so %d and %s do not match its type, %z is no
    // directive and a lone % is incomplete.
    for (const char* bad : {"%d", "%s", "%z", "%"}) {
        EXPECT_THROW(Format(bad, {1.5}, dot), EConvertError) << bad;
    }
    try {
        Format("%d", {std::string("x")}, dot);
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Format '%d' invalid or incompatible with argument");
    }
}

TEST(FormatSettings, LocaleDecidesTheSeparators) {
    EXPECT_EQ(TFormatSettings::ForLocale("C").DecimalSeparator, '.');
    EXPECT_EQ(TFormatSettings::ForLocale("en_US.UTF-8").DecimalSeparator, '.');
    EXPECT_EQ(TFormatSettings::ForLocale("de_DE.UTF-8").DecimalSeparator, ',');
    EXPECT_EQ(TFormatSettings::ForLocale("fr_FR").DecimalSeparator, ',');
    const TFormatSettings german = TFormatSettings::ForLocale("de_DE.UTF-8");
    EXPECT_NE(german.ThousandSeparator, german.DecimalSeparator);
}

TEST(FormatSettings, FormatDateTimeTokens) {
    TFormatSettings settings;
    // The whole part counts days; the fraction is 47109 of 86400 seconds, which is 13:05:09, plus
    // 7 ms.
    const double moment = 46003 + (13 * 3600 + 5 * 60 + 9) / 86400.0 + 0.007 / 86400; // 2025-12-12
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", moment, settings), "2025-12-12 13:05:09.007");
    // Single letters print without padding, so five minutes past gives 13:5. The slash stands for
    // the date separator, here a dash, and quoted text is copied.
    EXPECT_EQ(FormatDateTime("d/m/yy 'at' h:n", moment, settings), "12-12-25 at 13:5");
}
