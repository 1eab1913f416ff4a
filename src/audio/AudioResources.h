// AudioResources: loads the audio clip a data table names by resource path, from the shipped assets.
#pragma once

#include "platform/audio/AudioClip.h"

#include <memory>
#include <string>

namespace Quarvel::Audio {

class AudioResources {
  public:
    // An empty path gives none silently; a path that breaks the resource rule logs invalidMessage
    // and gives none; a clip that is missing or undecodable is logged by the backend.
    static std::shared_ptr<Platform::AudioClip> LoadClip(const std::string& clipPath,
                                                         const char* invalidMessage);
};

}  // namespace Quarvel::Audio
