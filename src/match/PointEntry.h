// PointEntry: one scoring event of a match, listed on the post-game screen.
#pragma once

#include <cstdint>
#include <string>

enum class ScoreType : std::int32_t {
    Unknown = 0,
    Correct = 1,
    Incorrect = 2,
    LifelineUsed = 3,
    Top10 = 4,
    Victory = 5
};

struct PointEntry {
    ScoreType scoreType = ScoreType::Unknown;
    std::int32_t points = 0;  // may be negative

    // The post-game's label of the type; "UnknownType" for a value outside the table.
    static std::string GetTypeString(ScoreType type);
};
