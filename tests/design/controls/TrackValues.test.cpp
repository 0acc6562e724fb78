// The value range behind the slider and the scroll bar: shares, steps and dragged values at the
// ends of the 64-bit range.

#include "design/controls/Lumo.TrackValues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace Lumo;

namespace {

constexpr int64_t Lowest = std::numeric_limits<int64_t>::min();
constexpr int64_t Highest = std::numeric_limits<int64_t>::max();

TEST(TrackValuesTest, ThePercentageIsTheValuesShareOfTheRange) {
    EXPECT_DOUBLE_EQ(RangePercentage(25, 0, 100), 0.25);
    EXPECT_DOUBLE_EQ(RangePercentage(-10, 0, 100), 0);
    EXPECT_DOUBLE_EQ(RangePercentage(5, 5, 5), 0);
    EXPECT_DOUBLE_EQ(RangePercentage(Highest, Lowest, Highest), 1);
    EXPECT_DOUBLE_EQ(RangePercentage(0, Lowest, Highest), 0.5);
}

TEST(TrackValuesTest, AStepStaysInsideTheRange) {
    EXPECT_EQ(OffsetValue(10, -3), 7);
    EXPECT_EQ(OffsetValue(Highest - 1, 5), Highest);
    EXPECT_EQ(OffsetValue(Lowest + 1, -5), Lowest);
}

TEST(TrackValuesTest, ADraggedThumbGivesTheValueOfItsPlace) {
    struct Case {
        double Offset, Travel;
        int64_t Min, Max, Value;
    };
    const Case cases[] = {
        {50, 100, 0, 10, 5},
        {25, 100, 0, 10, 2},  // 2.5 rounds half to even
        {35, 100, 0, 10, 4},  // 3.5 too
        {-40, 100, 0, 10, 0}, // before the start
        {400, 100, 0, 10, 10},
        {30, 0, 3, 10, 3}, // nowhere to travel
        {30, -5, 3, 10, 3},
        {30, 100, 7, 7, 7},
        {100, 100, Lowest, Highest, Highest},
        {0, 100, Lowest, Highest, Lowest},
        {50, 100, Lowest, Highest, 0},
        // A maximum without a double of its own is still reached at the end.
        {100, 100, 0, (int64_t(1) << 53) + 1, (int64_t(1) << 53) + 1},
        {1000, 100, -(int64_t(1) << 60) - 1, (int64_t(1) << 60) + 1, (int64_t(1) << 60) + 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DraggedValue(c.Offset, c.Travel, c.Min, c.Max), c.Value)
            << c.Offset << " of " << c.Travel << " in " << c.Min << " .. " << c.Max;
}

} // namespace
