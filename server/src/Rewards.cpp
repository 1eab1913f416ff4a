// Rewards: the experience curve and the payout rules.
#include "Rewards.h"

#include <algorithm>

namespace Server {

// Computes a match payout from a score and formats it for the client. ForScore derives the base
// amounts, calls Level before and after the gained experience, and sums a bonus per level crossed;
// Push then writes the result as JSON. A level pays at least 10 gems, so zero level gems means no
// level-up.
Json MatchRewards::Push() const {
    Json rewards = Json::object();
    if (levels.gems > 0) {
        rewards["gems"] = levels.gems;
        rewards["logic"] = levels.logic;
        rewards["tickets"] = levels.tickets;
        rewards["skips"] = levels.skips;
        rewards["surveys"] = levels.surveys;
        rewards["reduces"] = levels.reduces;
        rewards["retries"] = levels.retries;
    }
    return {
        {"score", score}, {"gems", gems}, {"logic", logic}, {"exp", exp}, {"rewards", std::move(rewards)}};
}

std::int64_t Rewards::Level(std::int64_t exp) {
    std::int64_t level = 1;
    while (level < 100'000 && exp >= 50 * level * (level + 3)) ++level;
    return level;
}

MatchRewards Rewards::ForScore(std::int64_t score, std::int64_t expBefore) {
    MatchRewards result;
    result.score = std::max<std::int64_t>(score, 0);
    result.logic = result.score / 100;
    result.gems = result.score / 1500;
    // Truncates: a score of 6000 gives 233 experience, enough to go from 0 to level 2.
    result.exp = static_cast<std::int64_t>(static_cast<float>(result.score) / 25.75f);
    const std::int64_t from = Level(expBefore);
    const std::int64_t to = Level(expBefore + result.exp);
    for (std::int64_t n = to; n > from; --n) {
        // Level 25 gives g = 2, so 20 gems and 200 logic.
        const std::int64_t g = n < 10 ? 1 : n / 10;
        result.levels.gems += 10 * g;
        result.levels.logic += 100 * g;
        result.levels.tickets += g;
        result.levels.skips += g;
        result.levels.surveys += g;
        result.levels.reduces += g;
        result.levels.retries += g;
    }
    return result;
}

}  // namespace Server
