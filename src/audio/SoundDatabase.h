// SoundDatabase: the shipped sound table, its sounds in file order.
#pragma once

#include "audio/Sound.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

namespace Quarvel::Audio::Sounds {

struct SoundDatabase {
    std::vector<Sound> sounds;

    // Reads the table's JSON; missing or mistyped members are logged and keep their defaults.
    static SoundDatabase FromJson(const nlohmann::json& document);
    // One sound object of the table's form; problems are logged naming table.
    static Sound SoundFromJson(const nlohmann::json& record, std::string_view table);
};

}  // namespace Quarvel::Audio::Sounds
