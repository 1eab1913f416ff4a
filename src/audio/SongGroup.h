// SongGroup: a named group of songs that play in turn ("main_menu", "lobby", "question").
#pragma once

#include <cstdint>
#include <string>

namespace Quarvel::Audio::Music {

struct SongGroup {
    std::int32_t id = 0;
    std::string name;
};

}  // namespace Quarvel::Audio::Music
