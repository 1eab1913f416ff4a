// LevelReward: one reward of a match's end (logic, gems, tickets, boosters), read from the "rewards"
// object of an end-of-match push.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

enum class LevelRewardType : std::int32_t {
    Unknown = 0,
    Logic = 1,
    Gem = 2,
    Ticket = 3,
    Skip = 4,
    Survey = 5,
    Reduce = 6,
    Retries = 7
};

struct LevelReward {
    LevelRewardType type = LevelRewardType::Unknown;
    std::int32_t amount = 0;

    // "logic", "gems", "tickets", "skips", "surveys", "reduces", "retries"; any other key is Unknown.
    static LevelRewardType TextToType(const std::string& key);
    // The members of a "rewards" object in its order, those of 0 or less left out. Amounts that are not
    // whole 32-bit numbers are logged and left out; anything but an object gives no rewards.
    static std::vector<LevelReward> FromJson(const nlohmann::ordered_json& rewards);
};

// What an end-of-match push brings: "logic", "gems", "exp" (negative or missing read as 0) and the
// rewards.
struct MatchRewards {
    std::int32_t logic = 0;
    std::int32_t gems = 0;
    std::int32_t exp = 0;
    std::vector<LevelReward> rewards;

    static MatchRewards FromData(const nlohmann::ordered_json& data);
};
