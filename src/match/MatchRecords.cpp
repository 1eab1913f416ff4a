// The match's small records: mode names, point-entry labels and the rewards of a match's end.
#include "match/GameMember.h"
#include "match/LevelReward.h"
#include "match/PointEntry.h"

#include "net/DataReader.h"
#include "platform/core/Log.h"

using Quarvel::API::DataReader;

// Turns enum values into fixed texts and an end-of-match push into amounts that can be shown.
// MatchRewards::FromData reads the three totals itself and passes the "rewards" member to
// LevelReward::FromJson, which names each entry's type through TextToType. Bad input costs only
// the value concerned: a total becomes 0 and a reward entry is left out.
const char* GameModeName(GameMode mode) {
    switch (mode) {
        case GameMode::Battle:
            return "Battle";
        case GameMode::Versus:
            return "Versus";
        case GameMode::TimeTrial:
            return "Time Trial";
        case GameMode::Category:
            return "Category";
        case GameMode::None:
            break;
    }
    return "None";
}

std::string PointEntry::GetTypeString(ScoreType type) {
    switch (type) {
        case ScoreType::Unknown:
            return "Unknown";
        case ScoreType::Correct:
            return "Correct";
        case ScoreType::Incorrect:
            return "Incorrect";
        case ScoreType::LifelineUsed:
            return "Lifeline Used";
        case ScoreType::Top10:
            return "Top 10";
        case ScoreType::Victory:
            return "Victory";
    }
    // Reached only by a number cast to ScoreType that matches no enumerator. With no default case,
    // a compiler can warn when a new enumerator lacks its label.
    return "UnknownType";
}

LevelRewardType LevelReward::TextToType(const std::string& key) {
    static const std::pair<const char*, LevelRewardType> keys[] = {
        {"logic", LevelRewardType::Logic},     {"gems", LevelRewardType::Gem},
        {"tickets", LevelRewardType::Ticket},  {"skips", LevelRewardType::Skip},
        {"surveys", LevelRewardType::Survey},  {"reduces", LevelRewardType::Reduce},
        {"retries", LevelRewardType::Retries},
    };
    // The comparison is exact and case-sensitive: "gems" gives Gem, while "Gems" falls through to
    // Unknown.
    for (const auto& [text, type] : keys)
        if (key == text) return type;
    return LevelRewardType::Unknown;
}

std::vector<LevelReward> LevelReward::FromJson(const nlohmann::ordered_json& rewards) {
    std::vector<LevelReward> list;
    // Null counts as having no rewards, so it returns before the warning for wrong types.
    if (rewards.is_null()) return list;
    if (!rewards.is_object()) {
        Platform::Log::Warning("Rewards are {} where an object was expected; no rewards shown",
                               rewards.type_name());
        return list;
    }
    for (const auto& [key, value] : rewards.items()) {
        const auto amount = DataReader::Int32(rewards, key);
        if (!amount) continue;  // DataReader logged what it was
        if (*amount <= 0) continue;
        // An unrecognised key is kept with type Unknown, so readers of the list must expect it.
        // {"gems": 5, "tickets": 0, "other": 2} gives Gem 5 and Unknown 2.
        list.push_back({TextToType(key), *amount});
    }
    return list;
}

MatchRewards MatchRewards::FromData(const nlohmann::ordered_json& data) {
    auto amount = [&data](const char* member) {
        const auto read = DataReader::Int32(data, member);
        if (!read) {
            Platform::Log::Warning("Match reward \"{}\" missing; shown as 0", member);
            return 0;
        }
        const std::int32_t value = *read;
        if (value >= 0) return value;
        Platform::Log::Warning("Match reward \"{}\" is negative ({}); shown as 0", member, value);
        return 0;
    };
    MatchRewards result;
    result.logic = amount("logic");
    result.gems = amount("gems");
    result.exp = amount("exp");
    if (data.is_object()) {
        // A push without "rewards" leaves the list empty and logs nothing, unlike a missing total.
        if (const auto it = data.find("rewards"); it != data.end())
            result.rewards = LevelReward::FromJson(*it);
    }
    return result;
}
