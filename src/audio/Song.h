// Song: one song of the music table, the group it belongs to and its clip.
#pragma once

#include "audio/SongGroup.h"
#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Quarvel::Audio::Music {

struct Song {
    std::int32_t id = 0;
    std::string name;      // what code plays it by
    std::string songName;  // its title
    std::string songAuthor;
    std::optional<SongGroup> group;  // membership is decided by the group's id
    float relativeVolume = 0;        // relative to the music volume; a song without it is silent
    std::string clipPath;

    bool InGroup(const SongGroup& candidate) const { return group && group->id == candidate.id; }

    // Loaded from clipPath on first use and kept; none when the path or the file is bad.
    std::shared_ptr<Platform::AudioClip> Clip() const;

  private:
    mutable std::shared_ptr<Platform::AudioClip> clip;
    mutable bool clipLoaded = false;
};

}  // namespace Quarvel::Audio::Music
