/*
 * Checks the text, number and time helpers, mostly from tables. Each table has a struct holding
 * the inputs and the expected result, an empty fixture that binds that struct to a suite, one test
 * body and a list of rows; gtest runs the body once per row. A row is printed by the PrintTo
 * beside its struct, which gtest finds by argument-dependent lookup, so the two must stay in the
 * same namespace. The rows share no state and can be reordered or extended freely.
 */
#include "tests/support/ParamName.h"
#include "utility/Tarn.StringUtils.h"
#include "utility/Tarn.TimeUtils.h"
#include "utility/Tarn.Types.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Tarn;

namespace {

// The strings are pointers to literals, which live as long as the program, so gtest can copy rows
// without copying text.
struct DistanceCase {
    const char* A;
    const char* B;
    int Expected;
};

// Readable, stable test names and messages: the inputs instead of the cases' bytes.
void PrintTo(const DistanceCase& c, std::ostream* os) {
    *os << '"' << c.A << "\" \"" << c.B << '"';
}

class StringDistanceTest : public testing::TestWithParam<DistanceCase> {};

TEST_P(StringDistanceTest, MatchesTable) {
    const DistanceCase& c = GetParam();
    EXPECT_EQ(StringDistance(c.A, c.B), c.Expected) << c.A << " / " << c.B;
    // Checking the reversed pair too means a row is listed in one direction only: {"", "abc", 3}
    // also covers "abc" against "".
    EXPECT_EQ(StringDistance(c.B, c.A), c.Expected) << "symmetric: " << c.B << " / " << c.A;
}

// A swap of neighbours counts as one edit; with single-character edits alone "ab" to "ba" would
// cost 2. "kitten" to "sitting" takes 3: k to s, e to i, and an added g.
INSTANTIATE_TEST_SUITE_P(Table, StringDistanceTest,
                         testing::Values(DistanceCase{"abc", "acb", 1},    // swapped pair
                                         DistanceCase{"ab", "ba", 1},      // swapped pair alone
                                         DistanceCase{"abcd", "badc", 2},  // two swaps
                                         DistanceCase{"book", "back", 2},  //
                                         DistanceCase{"table", "tale", 1}, //
                                         DistanceCase{"kitten", "sitting", 3},
                                         DistanceCase{"same", "same", 0}, //
                                         DistanceCase{"", "abc", 3},      //
                                         DistanceCase{"", "", 0},         //
                                         DistanceCase{"a", "A", 1},       // case counts
                                         DistanceCase{"prefixXsuffix", "prefixYYsuffix", 2},
                                         // counted in UTF-16 units: one unit for "ä", two for "😀"
                                         DistanceCase{"bär", "bar", 1}, DistanceCase{"a😀", "a", 2}),
                         testing_support::ParamName());

struct SimilarityCase {
    const char* A;
    const char* B;
    bool IgnoreCase;
    double Expected;
};

void PrintTo(const SimilarityCase& c, std::ostream* os) {
    *os << '"' << c.A << "\" \"" << c.B << '"' << (c.IgnoreCase ? " ignoring case" : "");
}

class StringSimilarityTest : public testing::TestWithParam<SimilarityCase> {};

TEST_P(StringSimilarityTest, MatchesTable) {
    const SimilarityCase& c = GetParam();
    // The comparison allows a few units of rounding in the last place, so a quotient such as 1 -
    // 1/3 need not match bit for bit.
    EXPECT_DOUBLE_EQ(StringSimilarity(c.A, c.B, c.IgnoreCase), c.Expected) << c.A << " / " << c.B;
}

// The rows fit 1 - distance / longer length: "Apple" and "apple" differ in one of five letters, so
// 1 - 1/5 = 0.8, and "abc" against "" gives 1 - 3/3 = 0. Two empty strings would divide zero by
// zero; they count as equal, 1.0.
INSTANTIATE_TEST_SUITE_P(Table, StringSimilarityTest,
                         testing::Values(SimilarityCase{"", "", false, 1.0},
                                         SimilarityCase{"abc", "", false, 0.0},
                                         SimilarityCase{"Apple", "apple", false, 0.8},
                                         SimilarityCase{"Apple", "apple", true, 1.0},
                                         SimilarityCase{"ABC", "abd", true, 1.0 - 1.0 / 3.0},
                                         // only A to Z are lowered
                                         SimilarityCase{"Ä", "ä", true, 0.0}),
                         testing_support::ParamName());

// Symbols are dropped without leaving a blank, so "x+y" closes up to "xy". The second line runs
// through the ASCII punctuation, underscore included; the third shows that a tab and the non-ASCII
// quotation marks stay.
TEST(RemoveSymbols, KeepsLettersDigitsBlanksAndNonAscii) {
    EXPECT_EQ(RemoveSymbols("(beta) x+y!"), "beta xy");
    EXPECT_EQ(RemoveSymbols("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"), "");
    EXPECT_EQ(RemoveSymbols("Grüße, 2024\t«ok»"), "Grüße 2024\t«ok»");
}

struct PaddedCase {
    int Value;
    int Width;
    const char* Expected;
};

void PrintTo(const PaddedCase& c, std::ostream* os) {
    *os << c.Value << " width " << c.Width;
}

class IntToStrPaddedTest : public testing::TestWithParam<PaddedCase> {};

TEST_P(IntToStrPaddedTest, MatchesTable) {
    const PaddedCase& c = GetParam();
    EXPECT_EQ(IntToStrPadded(c.Value, c.Width), c.Expected);
}

// Width is the least number of digits and leaves out the sign: -5 at width 3 becomes "-005".
// Longer numbers are not cut, and a zero or negative width adds nothing.
INSTANTIATE_TEST_SUITE_P(Table, IntToStrPaddedTest,
                         testing::Values(PaddedCase{7, 2, "07"}, PaddedCase{123, 2, "123"},
                                         PaddedCase{0, 0, "0"}, PaddedCase{-5, 3, "-005"},
                                         PaddedCase{-123, 2, "-123"}, PaddedCase{5, -3, "5"},
                                         // the smallest 32-bit integer has no positive counterpart
                                         PaddedCase{INT_MIN, 12, "-002147483648"},
                                         PaddedCase{INT_MIN, 0, "-2147483648"},
                                         PaddedCase{INT_MAX, 0, "2147483647"}),
                         testing_support::ParamName());

struct TimeTextCase {
    uint32_t Seconds;
    bool ForceHours;
    const char* Expected;
};

void PrintTo(const TimeTextCase& c, std::ostream* os) {
    *os << c.Seconds << " s" << (c.ForceHours ? " with hours" : "");
}

class SecondsToTimeTextTest : public testing::TestWithParam<TimeTextCase> {};

TEST_P(SecondsToTimeTextTest, MatchesTable) {
    const TimeTextCase& c = GetParam();
    EXPECT_EQ(SecondsToTimeText(c.Seconds, c.ForceHours), c.Expected);
}

// Hours appear once they are above zero or when forced. The largest input, 4294967295, is 1193046
// full hours with 1695 seconds left, which is 28 minutes and 15 seconds.
INSTANTIATE_TEST_SUITE_P(Table, SecondsToTimeTextTest,
                         testing::Values(TimeTextCase{0, false, "00:00"}, TimeTextCase{59, false, "00:59"},
                                         TimeTextCase{60, false, "01:00"}, TimeTextCase{3599, false, "59:59"},
                                         TimeTextCase{3600, false, "01:00:00"},
                                         TimeTextCase{59, true, "00:00:59"},
                                         TimeTextCase{86400, false, "24:00:00"}, // no wrap at a day
                                         TimeTextCase{360000, false, "100:00:00"},
                                         TimeTextCase{UINT32_MAX, false, "1193046:28:15"}),
                         testing_support::ParamName());

// The short form alone cannot tell a month from a minute, so text that uses it must make the unit
// clear in another way.
TEST(TimeUnitNames, MonthAndMinuteShareTheirShortForm) {
    EXPECT_EQ(TimeUnitMonthShort, TimeUnitMinuteShort);
    EXPECT_EQ(TimeUnitMillisecondShort, "ms");
}

} // namespace
