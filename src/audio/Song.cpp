// Song: a song's clip, loaded once.
#include "audio/Song.h"

#include "audio/AudioResources.h"

namespace Quarvel::Audio::Music {

std::shared_ptr<Platform::AudioClip> Song::Clip() const {
    if (!clipLoaded) {
        clipLoaded = true;
        clip = AudioResources::LoadClip(clipPath, "Failed to Song, path was invalid!");
    }
    return clip;
}

}  // namespace Quarvel::Audio::Music
