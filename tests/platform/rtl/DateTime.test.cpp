/*
 * Checks the date arithmetic on TDateTime, a floating-point count of days whose fraction is the
 * time of day. Encoding, decoding, differences and millisecond steps are tested mainly at their
 * borders: day zero, midnight, leap days and the last millisecond of a unit.
 */
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

using namespace rtl;

TEST(DateTime, EncodesDaysSince1899_12_30) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
    EXPECT_EQ(EncodeDate(2024, 2, 29), 45351);
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_DOUBLE_EQ(EncodeTime(18, 0, 0, 0), 0.75);
}

TEST(DateTime, EncodingOutOfRangeRaisesConvertError) {
    struct Case {
        unsigned h, m, s, ms;
    };
    // Each case puts one field just past its largest value and leaves the others at zero, so no
    // other field can cause the error.
    for (const Case& c : {Case{24, 0, 0, 0}, Case{0, 60, 0, 0}, Case{0, 0, 60, 0}, Case{0, 0, 0, 1000}}) {
        try {
            EncodeTime(c.h, c.m, c.s, c.ms);
            ADD_FAILURE() << "no error for " << c.h << ":" << c.m << ":" << c.s << "." << c.ms;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "Invalid argument to time encode");
        }
    }
    // 2023 is not a leap year, so its February ends at 28; month 13 and year 0 are out of range as
    // well.
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2023, 13, 1), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
}

TEST(DateTime, DecodesWhatItEncodes) {
    for (auto [y, mo, d] : {std::tuple{1899u, 12u, 30u},
                            {1900u, 3u, 1u},
                            {1970u, 1u, 1u},
                            {2026u, 12u, 12u},
                            {2400u, 2u, 29u},
                            {1800u, 6u, 15u}}) {
        // Before day zero the time of day is subtracted: the fraction still counts forward.
        const TDateTime date = EncodeDate(y, mo, d);
        const TDateTime value =
            date >= 0 ? date + EncodeTime(23, 59, 58, 999) : date - EncodeTime(23, 59, 58, 999);
        // The time 23:59:58.999 must come back exactly. A fraction of a day is rarely exact in
        // binary, so cutting it off instead of rounding could give 998 milliseconds.
        unsigned ry, rmo, rd, h, mi, s, ms;
        DecodeDate(value, ry, rmo, rd);
        DecodeTime(value, h, mi, s, ms);
        EXPECT_EQ(std::tie(ry, rmo, rd), std::tie(y, mo, d));
        EXPECT_EQ(h, 23u);
        EXPECT_EQ(mi, 59u);
        EXPECT_EQ(s, 58u);
        EXPECT_EQ(ms, 999u);
    }
}

TEST(DateTime, DifferencesAreWholeUnitsInEitherOrder) {
    const TDateTime a = EncodeDate(2026, 12, 12) + EncodeTime(10, 0, 0, 0);
    // 90,999 ms is 90 whole seconds and a rest that is dropped, not rounded up to 91. Swapping the
    // arguments gives the same count, without a sign.
    const TDateTime b = IncMilliSecond(a, 90'999);
    EXPECT_EQ(MilliSecondsBetween(a, b), 90'999);
    EXPECT_EQ(SecondsBetween(a, b), 90);
    EXPECT_EQ(SecondsBetween(b, a), 90);
    // One millisecond short of three days counts as two.
    EXPECT_EQ(DaysBetween(a, IncMilliSecond(a, MSecsPerDay * 3 - 1)), 2);
    EXPECT_EQ(DaysBetween(a, IncMilliSecond(a, MSecsPerDay * 3)), 3);
}

// The second check shows why a plain addition is not enough: 18 hours before day zero is -0.75 on
// a straight line, but the moment is 06:00 on the day before, which is stored as day -1 with
// fraction .25, so -1.25.
TEST(DateTime, IncMilliSecondCrossesMidnightAndTheEpochDay) {
    const TDateTime evening = EncodeDate(2026, 12, 12) + EncodeTime(23, 59, 59, 500);
    EXPECT_DOUBLE_EQ(IncMilliSecond(evening, 500), EncodeDate(2026, 12, 13));
    // Before day zero the time of day still counts forward: -1.25 is 1899-12-29 06:00.
    EXPECT_DOUBLE_EQ(IncMilliSecond(0, -18 * 3600 * 1000), -1.25);
    EXPECT_DOUBLE_EQ(Frac(2.75), 0.75);
}

TEST(DateTime, LocalTimeRoundTripsThroughUnixTime) {
    const TDateTime value = EncodeDate(2026, 7, 1) + EncodeTime(8, 30, 0, 0);
    // The tolerance of 1e-9 days is about 0.09 ms, which allows for floating-point error but not
    // for a lost millisecond.
    EXPECT_NEAR(UnixToLocalDateTime(LocalDateTimeToUnix(value)), value, 1e-9);
}
