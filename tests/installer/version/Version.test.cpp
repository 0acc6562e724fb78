/*
 * Pins down how a four-part version is parsed, compared and printed. The parts compare as unsigned
 * 32-bit numbers but print as signed ones, and parsing accepts a negative part so that such text
 * can be read back. Parse throws on bad text, while TryParse returns false and leaves the version
 * empty.
 */
#include "installer/shared/Tarn.Version.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

using Tarn::TVersion;

TEST(TVersion, ParseTable) {
    // Dots, commas and dashes separate parts, a leading dash is a sign and $ marks a hexadecimal
    // part, so $10 gives 16. Missing parts become 0.
    const std::pair<const char*, const char*> cases[] = {
        {"1.12", "1.12.0.0"},     {"1,2,3,4,5", "1.2.3.4"}, {"7", "7.0.0.0"},
        {"1-2-3", "1.2.3.0"},     {"", "0.0.0.0"},          {"1.2.3.4.x", "1.2.3.4"}, // later parts ignored
        {"-1.0.0.0", "-1.0.0.0"}, {"$10.2", "16.2.0.0"},
    };
    for (const auto& [text, printed] : cases)
        EXPECT_EQ(TVersion(text).ToString(), printed) << text;
}

TEST(TVersion, DamagedTextRaisesOrReadsAsEmpty) {
    struct Case {
        const char* text;
        const char* after; // what Parse leaves
    };
    // Parse keeps parts read before the bad one and zeroes the rest, so none of the old fives
    // survive: 1.x.0.0 leaves 1.0.0.0. The last case fails because its second part does not fit in
    // 32 bits.
    const Case cases[] = {{"1.x.0.0", "1.0.0.0"}, {"1.2-", "1.0.0.0"}, {"2.", "2.0.0.0"},
                          {"3 ", "0.0.0.0"},      {"beta", "0.0.0.0"}, {"1.99999999999", "1.0.0.0"}};
    for (const Case& c : cases) {
        TVersion v(5, 5, 5, 5);
        EXPECT_THROW(v.Parse(c.text), rtl::EConvertError) << c.text;
        EXPECT_EQ(v.ToString(), c.after) << c.text;

        TVersion fromRecord(5, 5, 5, 5);
        EXPECT_FALSE(fromRecord.TryParse(c.text)) << c.text;
        EXPECT_TRUE(fromRecord.IsEmpty()) << c.text;
    }
    TVersion good;
    EXPECT_TRUE(good.TryParse("0.0.17.0"));
    EXPECT_EQ(good, TVersion(0, 0, 17, 0));
}

TEST(TVersion, CompareAndOperators) {
    struct Case {
        TVersion a, b;
        int result;
    };
    const Case cases[] = {
        {TVersion(0, 0, 17, 0), TVersion(1, 0, 0, 0), -1},
        {TVersion(0, 0, 17, 0), TVersion(0, 0, 9, 9), 1},
        {TVersion(1, 12, 0, 0), TVersion(1, 12, 0, 0), 0},
        {TVersion(1, 10, 0, 0), TVersion(1, 9, 99, 99), 1},
        {TVersion(4294967295u, 0, 0, 0), TVersion(1, 0, 0, 0), 1}, // unsigned, as printed "-1"
        {TVersion(1, 2, 3, 4), TVersion(1, 2, 3, 5), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.ToString() + " vs " + c.b.ToString());
        EXPECT_EQ(c.a.CompareTo(c.b), c.result);
        EXPECT_EQ(c.b.CompareTo(c.a), -c.result);
        EXPECT_EQ(c.a.NewerThan(c.b), c.result == 1);
        EXPECT_EQ(c.a.OlderThan(c.b), c.result == -1);
        EXPECT_EQ(c.a == c.b, c.result == 0);
        EXPECT_EQ(c.a != c.b, c.result != 0);
        EXPECT_EQ(c.a > c.b, c.result > 0);
        EXPECT_EQ(c.a >= c.b, c.result >= 0);
        EXPECT_EQ(c.a < c.b, c.result < 0);
        EXPECT_EQ(c.a <= c.b, c.result <= 0);
    }
    EXPECT_TRUE(TVersion::Empty().IsEmpty());
    TVersion v(1, 2, 3, 4);
    v.Clear();
    EXPECT_TRUE(v.IsEmpty());
}

TEST(TVersion, PrintsWithSeparator) {
    EXPECT_EQ(TVersion(1, 12, 0, 0).ToString(), "1.12.0.0");
    EXPECT_EQ(TVersion(1, 12, 0, 0).ToString(','), "1,12,0,0");
    EXPECT_EQ(TVersion(0, 0, 17, 0).ToString('-'), "0-0-17-0");
    EXPECT_EQ(TVersion(2147483648u, 0, 0, 4294967295u).ToString(), "-2147483648.0.0.-1");
    // 2147483647 is the largest part that prints without a minus sign.
    const TVersion high(2147483647u, 1, 2, 3);
    EXPECT_EQ(TVersion(high.ToString()), high);
}
