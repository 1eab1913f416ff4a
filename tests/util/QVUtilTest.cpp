// Tests of the countdown text, the bad-word check and the small arithmetic and text helpers.
#include "util/QVUtil.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Quarvel::QVUtil;

struct PrettyTimeCase {
    double seconds;
    const char* plain;   // forceSeconds false
    const char* forced;  // forceSeconds true
};

TEST(QVUtil, PrettyTimeFollowsTheDurationRules) {
    constexpr double hour = 3600, day = 86400;
    const PrettyTimeCase cases[] = {
        {65, "1m 5s", "1m 5s"},
        {5.37, "5.3s", "5.3s"},
        {0, "0.0s", "0.0s"},
        {hour, "1h ", "1h 0.0s"},
        {hour + 125, "1h 2m ", "1h 2m 5s"},
        {day + hour + 61, "1d 1h 1m ", "1d 1h 1m 1s"},
        {day + 5, "1d 5.0s", "1d 5.0s"},
        {day + 65, "1d 1m 5s", "1d 1m 5s"},
        {59.999, "59.9s", "59.9s"},   // 59 s 999 ms: tenths are truncated
        {59.9996, "1m 0s", "1m 0s"},  // rounds to the millisecond first: one whole minute
        {0.0005, "0.0s", "0.0s"},     // a half millisecond rounds away from zero, still under 0.1
        {3 * day + 7200, "3d 2h ", "3d 2h 0.0s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QVUtil::PrettyTime(c.seconds, false), c.plain) << c.seconds;
        EXPECT_EQ(QVUtil::PrettyTime(c.seconds, true), c.forced) << c.seconds;
    }
}

// A still screen sleeps until its countdown's text changes: the text holds until just before the
// time given and has changed at it, whichever unit shows last.
TEST(QVUtil, PrettyTimeSaysWhenItsTextChanges) {
    constexpr double hour = 3600, day = 86400;
    const double times[] = {
        65, 5.37, 0.15, 60.5, 60, 59.999, hour, hour + 125.25, day + 5.2, day + hour + 61.5, 3 * day + 7200};
    for (const double t : times) {
        for (const bool forced : {false, true}) {
            SCOPED_TRACE(testing::Message() << t << (forced ? " forced" : ""));
            const double next = QVUtil::PrettyTimeChangesIn(t, forced);
            ASSERT_GT(next, 0);
            ASSERT_LE(next, 60.0);
            EXPECT_EQ(QVUtil::PrettyTime(t - next + 0.001, forced), QVUtil::PrettyTime(t, forced));
            EXPECT_NE(QVUtil::PrettyTime(t - next, forced), QVUtil::PrettyTime(t, forced));
        }
    }
    EXPECT_EQ(QVUtil::PrettyTimeChangesIn(0.05, true), std::numeric_limits<double>::infinity());
    EXPECT_EQ(QVUtil::PrettyTimeChangesIn(-3, false), std::numeric_limits<double>::infinity());
}

TEST(QVUtil, BadWordsMatchCaseSensitivelyAnywhereInTheText) {
    const std::pair<const char*, bool> cases[] = {
        {"", false},         {"a friendly name", false},
        {"Shit", false},                        // a capital first letter does not match
        {"SLUT", false},     {"shitty", true},  // inside a longer word
        {"my shoe", true},  // a harmless word that merely contains a listed one still matches
        {"xXbitchXx", true}, {"the fuck", true},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(QVUtil::HasBadWords(text), expected) << text;
}

TEST(QVUtil, DivRemTruncatesTowardZeroAndKeepsTheSignOfTheDividend) {
    const std::tuple<long long, long long, long long, long long> cases[] = {
        {7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1}, {6, 3, 2, 0}};
    for (const auto& [a, b, quotient, remainder] : cases) {
        long long rest = 99;
        EXPECT_EQ(QVUtil::DivRem(a, b, rest), quotient) << a << "/" << b;
        EXPECT_EQ(rest, remainder) << a << "/" << b;
    }
    int rest = 0;
    EXPECT_EQ(QVUtil::DivRem(-9, 4, rest), -2);
    EXPECT_EQ(rest, -1);
}

TEST(QVUtil, CompareOrdersTextsAndCanIgnoreCase) {
    EXPECT_LT(QVUtil::Compare("apple", "banana", false), 0);
    EXPECT_GT(QVUtil::Compare("banana", "apple", true), 0);
    EXPECT_EQ(QVUtil::Compare("Zoë", "zoË", true), 0);
    EXPECT_NE(QVUtil::Compare("Zoë", "zoË", false), 0);
    EXPECT_EQ(QVUtil::Compare("", "", false), 0);
    EXPECT_NE(QVUtil::Compare("bad\xff", "bad", false), 0);  // broken UTF-8 still compares
}

struct FakeCamera {
    // A camera that sees world x and y in 0..10 as the viewport's 0..1.
    Quarvel::Vector3 WorldToViewportPoint(const Quarvel::Vector3& p) const {
        return {p.x / 10, p.y / 10, p.z};
    }
};

struct FakeCanvas {
    Quarvel::Vector2 size;
    Quarvel::Vector2 pivot;
    Quarvel::Vector2 Size() const { return size; }
    Quarvel::Vector2 Pivot() const { return pivot; }
};

TEST(QVUtil, WorldToCanvasPositionIsRelativeToThePivot) {
    const FakeCamera camera;
    EXPECT_EQ(QVUtil::WorldToCanvasPosition(FakeCanvas{{800, 600}, {0.5f, 0.5f}}, camera, {2.5f, 7.5f, 3}),
              (Quarvel::Vector2{-200, 150}));
    EXPECT_EQ(QVUtil::WorldToCanvasPosition(FakeCanvas{{800, 600}, {0, 0}}, camera, {5, 5, 0}),
              (Quarvel::Vector2{400, 300}));
}

}  // namespace
