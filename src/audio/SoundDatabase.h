// SoundDatabase: the shipped sound table, its sounds in file order.
#pragma once

#include "audio/Sound.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace Quarvel::Audio::Sounds {

struct SoundDatabase {
    std::vector<Sound> sounds;

    // Reads the table's JSON; missing or mistyped members are logged and keep their defaults.
    static SoundDatabase FromJson(const nlohmann::json& document);
};

}  // namespace Quarvel::Audio::Sounds
