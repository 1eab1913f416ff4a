// Rewards: what a match pays — logic, gems and experience from the final score — and the rewards of
// every level the experience reaches. Level L + 1 begins at 50 x L x (L + 3) experience; the
// client computes the same figures for a player who is knocked out, so both sides agree.
#pragma once

#include "Json.h"

#include <cstdint>

namespace Server {

struct LevelRewards {
    std::int64_t gems = 0, logic = 0, tickets = 0, skips = 0, surveys = 0, reduces = 0, retries = 0;
};

struct MatchRewards {
    std::int64_t score = 0;
    std::int64_t logic = 0, gems = 0, exp = 0;
    LevelRewards levels;  // all zero without a level-up

    // {"score","gems","logic","exp","rewards":{...}}; "rewards" is empty without a level-up.
    Json Push() const;
};

class Rewards {
  public:
    static constexpr std::int64_t kVictoryPoints = 500;

    // The level of an experience total (1 at 0 experience).
    static std::int64_t Level(std::int64_t exp);
    // The payout of a final match score (below 0 counts as 0) for a player who had expBefore.
    static MatchRewards ForScore(std::int64_t score, std::int64_t expBefore);
};

}  // namespace Server
