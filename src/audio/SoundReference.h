// SoundReference: one recorded variant of a sound, possibly bound to one locale (spoken lines).
#pragma once

#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Quarvel::Audio::Sounds {

class SoundInstance;

struct SoundReference {
    std::int32_t id = 0;
    std::string name;
    bool isLocalized = false;
    std::int32_t localeId = 0;
    std::string clipPath;

    // Loaded from clipPath on first use and kept; none when the path or the file is bad.
    std::shared_ptr<Platform::AudioClip> Clip() const;

    // SoundManager::PlaySound(this, delay, loop, callback).
    std::shared_ptr<SoundInstance> Play(float delay = 0, bool loop = false,
                                        std::function<void(const SoundReference*)> callback = {}) const;

  private:
    mutable std::shared_ptr<Platform::AudioClip> clip;
    mutable bool clipLoaded = false;
};

}  // namespace Quarvel::Audio::Sounds
