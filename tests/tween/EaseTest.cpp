// Tests of the ease curves: names round-trip and every curve starts at 0 and lands on 1.
#include "platform/tween/Color.h"
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(Ease, EveryCurveHasExactEndsAndARoundTrippingName) {
    // Covers the values from 0 through InOutBounce; a curve declared after it would go untested.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        const auto ease = static_cast<Ease>(i);
        // The ends are compared exactly, not within a tolerance, so an animation can be relied on
        // to rest on its target value.
        EXPECT_EQ(EaseValue(ease, 0), 0.0f) << EaseName(ease);
        EXPECT_EQ(EaseValue(ease, 1), 1.0f) << EaseName(ease);
        EXPECT_EQ(EaseFromName(EaseName(ease)), ease) << EaseName(ease);
    }
}

TEST(Ease, CurvesHaveTheirShapes) {
    EXPECT_FLOAT_EQ(EaseValue(Ease::Linear, 0.3f), 0.3f);
    // Out-quad at half time is 1 - 0.5 * 0.5 = 0.75, and in-cubic is 0.5 cubed, 0.125.
    EXPECT_FLOAT_EQ(EaseValue(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(EaseValue(Ease::InCubic, 0.5f), 0.125f);
    EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0.0f);   // pulls back first
    EXPECT_GT(EaseValue(Ease::OutBack, 0.8f), 1.0f);  // overshoots
    // The first bounce touches the end value at 1/2.75 of the time: 7.5625 / (2.75 * 2.75) = 1.
    EXPECT_NEAR(EaseValue(Ease::OutBounce, 1.0f / 2.75f), 1.0f, 1e-5);
}

TEST(Ease, NamesAreReadLeniently) {
    EXPECT_EQ(EaseFromName("easeOutQuad"), Ease::OutQuad);
    EXPECT_EQ(EaseFromName("INOUTSINE"), Ease::InOutSine);
    EXPECT_EQ(EaseFromName("wobbly"), std::nullopt);
    EXPECT_EQ(EaseFromName(""), std::nullopt);
}

TEST(Color, HexParsingAndFormatting) {
    EXPECT_EQ(Color::FromHex("#FFB23F")->ToHex(), "#FFB23F");
    EXPECT_EQ(Color::FromHex("22205aeb")->ToHex(), "#22205AEB");
    EXPECT_FLOAT_EQ(Color::FromHex("#00000080")->a, 128.0f / 255.0f);
    // Covers digit counts of 0, 5, 7 and 9, and a right length with digits that are not
    // hexadecimal.
    for (const char* bad : {"", "#", "#12345", "#GGGGGG", "#1234567", "#123456789"}) {
        EXPECT_EQ(Color::FromHex(bad), std::nullopt) << bad;
    }
}
