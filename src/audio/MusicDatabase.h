// MusicDatabase: the shipped song table, its songs and groups in file order.
#pragma once

#include "audio/Song.h"
#include "audio/SongGroup.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace Quarvel::Audio::Music {

struct MusicDatabase {
    std::vector<Song> songs;
    std::vector<SongGroup> groups;

    // Reads the table's JSON; missing or mistyped members are logged and keep their defaults.
    static MusicDatabase FromJson(const nlohmann::json& document);

    // First match, or none.
    const Song* GetSong(std::int32_t id) const;
    const Song* GetSong(const std::string& name) const;
    const SongGroup* GetGroup(std::int32_t id) const;
    const SongGroup* GetGroup(const std::string& name) const;
};

}  // namespace Quarvel::Audio::Music
