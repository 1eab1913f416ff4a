// Tests of the shared random draws: their ranges, their fixed ends and that every outcome comes up.
#include "util/QVRandom.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Quarvel::QVRandom;

// Checks the shared generator from three sides: draws whose answer is fixed, the bounds of ranges,
// and how often a chance comes true. The first test needs no seed, because its answers must hold
// for whatever is drawn. The others seed the shared instance first, so draws made by earlier tests
// do not affect them.
TEST(QVRandom, FixedEndsAlwaysGiveTheSameAnswer) {
    auto& random = QVRandom::Instance();
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(random.Number(3, 3), 3);
        EXPECT_EQ(random.Number(1.0f, 1.0f), 1.0f);
        EXPECT_FALSE(random.Percentage(0));
        EXPECT_TRUE(random.Percentage(100));
        EXPECT_FALSE(random.Percentage(0.0));
        EXPECT_TRUE(random.Percentage(100.0));
        EXPECT_TRUE(random.DiceRoll(0));
    }
}

TEST(QVRandom, RangesAreInclusiveForWholeNumbersAndHalfOpenForFloats) {
    auto& random = QVRandom::Instance();
    random.Seed(42);
    std::set<int> seen;
    bool diceHit = false, diceMiss = false;
    for (int i = 0; i < 2000; ++i) {
        const int n = random.Number(1, 6);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 6);
        seen.insert(n);
        const float f = random.Number(-2.0f, 3.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LT(f, 3.0f);
        (random.DiceRoll(1) ? diceHit : diceMiss) = true;
    }
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_TRUE(diceHit && diceMiss);
}

TEST(QVRandom, PercentageHitsRoughlyItsShare) {
    auto& random = QVRandom::Instance();
    random.Seed(7);
    int whole = 0, real = 0;
    for (int i = 0; i < 10000; ++i) {
        whole += random.Percentage(25) ? 1 : 0;
        real += random.Percentage(25.0) ? 1 : 0;
    }
    // With 10000 draws at 25 percent the standard deviation is about 43, so a margin of 250 is
    // nearly six times that.
    EXPECT_NEAR(whole, 2500, 250);
    EXPECT_NEAR(real, 2500, 250);
}

}  // namespace
