// Sound: one named sound of the sound table and its variants.
#pragma once

#include "audio/SoundReference.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quarvel::Audio::Sounds {

struct Sound {
    std::int32_t id = 0;
    std::string name;
    float relativeVolume = 1;  // relative to the sound volume
    std::vector<SoundReference> sounds;

    // The variants heard in that locale: those not localised and those localised to it, in order.
    std::vector<const SoundReference*> GetSounds(std::int32_t localeId) const;
    // A variant drawn at random with equal chances from GetSounds(current locale); none when there is none.
    const SoundReference* GetReference() const;
    // The clip of such a draw.
    std::shared_ptr<Platform::AudioClip> AudioClip() const;
    // The first variant with that name or id, in any locale.
    const SoundReference* GetReference(const std::string& variantName) const;
    const SoundReference* GetReference(std::int32_t variantId) const;

    // SoundManager::PlaySound(this, delay, loop, callback).
    std::shared_ptr<SoundInstance> Play(float delay = 0, bool loop = false,
                                        std::function<void(const Sound*)> callback = {}) const;
};

}  // namespace Quarvel::Audio::Sounds
