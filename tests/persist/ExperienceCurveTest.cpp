// Tests of the experience curve that turns experience into levels.
#include "persist/Player.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The curve needs no file: the holder is never loaded or saved.
const char* const unusedPath = "/nonexistent/savedata.qvd";

// The steps grow by 100 (200, 300, 400 and so on), which for these levels equals 50 * n * (n + 3):
// level 4 gives 50 * 4 * 7 = 1400. At a million the result would overflow, so it stops at the
// largest int32.
TEST(ExperienceCurve, LevelToExperienceFollowsTheCurve) {
    Player player(unusedPath);
    const std::pair<float, std::int32_t> cases[] = {{0, 0},   {1, 200},  {2, 500},
                                                    {3, 900}, {4, 1400}, {5, 2000}};
    for (auto [level, experience] : cases) EXPECT_EQ(player.LevelToExperience(level), experience) << level;
    EXPECT_EQ(player.LevelToExperience(1e6f), std::numeric_limits<std::int32_t>::max());
}

// A level is the first one, from 1 up, whose experience exceeds the given amount: 199 is below 200
// and stays at 1, while 200 moves to 2. Feeding the level back therefore gives the experience
// where it ends.
TEST(ExperienceCurve, ExperienceToLevelAtTheBoundaries) {
    Player player(unusedPath);
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {-50, 1}, {0, 1},   {99, 1},  {199, 1},  {200, 2},  {499, 2},
        {500, 3}, {899, 3}, {900, 4}, {1399, 4}, {1400, 5},
    };
    for (auto [experience, level] : cases)
        EXPECT_EQ(player.ExperienceToLevel(experience), level) << experience;
    EXPECT_EQ(player.LevelToExperience(static_cast<float>(player.ExperienceToLevel(0))), 200);
    EXPECT_EQ(player.LevelToExperience(static_cast<float>(player.ExperienceToLevel(1400))), 2000);
}

// No capped value can exceed the largest int32, so the search needs another way to end.
TEST(ExperienceCurve, EndsForAnyExperienceAndScale) {
    Player player(unusedPath);
    const std::int32_t top = std::numeric_limits<std::int32_t>::max();
    const std::int32_t level = player.ExperienceToLevel(top);
    EXPECT_GT(level, 6000);
    EXPECT_GE(player.ExperienceToLevel(top - 1), level - 1);
    player.levelScale = 0;
    EXPECT_EQ(player.ExperienceToLevel(5000), 1);
}

}  // namespace
