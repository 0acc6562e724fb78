/*
 * Checks the limits of the range helpers through an installed source, and that two sources seeded
 * alike stay in step.
 */
#include "platform/rtl/Random.h"

#include <gtest/gtest.h>

using namespace rtl;

TEST(Random, RangeExcludesTheUpperBound) {
    DefaultRandom source;
    SetCurrentRandom(&source);
    int low = 1000, high = -1000;
    for (int i = 0; i < 20000; ++i) {
        const int n = RandomRange(10, 120);
        low = std::min(low, n);
        high = std::max(high, n);
    }
    EXPECT_EQ(low, 10);
    // With 20000 draws over the 110 values from 10 to 119, missing either end is practically
    // impossible.
    EXPECT_EQ(high, 119);
    EXPECT_EQ(RandomRange(5, 5), 5);
    EXPECT_EQ(Random(0), 0);
    const int swapped = RandomRange(20, 10);
    EXPECT_GE(swapped, 10);
    EXPECT_LT(swapped, 20);
    SetCurrentRandom(nullptr);
}

TEST(Random, SameSeedGivesSameSequence) {
    DefaultRandom a, b;
    a.Seed(42);
    b.Seed(42);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.Next(1000), b.Next(1000));
}
