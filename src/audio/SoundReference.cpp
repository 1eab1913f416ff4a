// SoundReference: a variant's clip, loaded once.
#include "audio/SoundReference.h"

#include "audio/AudioResources.h"
#include "audio/SoundManager.h"

namespace Quarvel::Audio::Sounds {

// Gives a variant its clip, read on the first request and then kept, and passes playing on to the
// sound manager.
std::shared_ptr<Platform::AudioClip> SoundReference::Clip() const {
    if (!clipLoaded) {
        // Set whatever the load returns, so a failed load is not tried again.
        clipLoaded = true;
        clip = AudioResources::LoadClip(clipPath, "Failed to Sound, path was invalid!");
    }
    return clip;
}

std::shared_ptr<SoundInstance> SoundReference::Play(
    float delay, bool loop, std::function<void(const SoundReference*)> callback) const {
    return SoundManager::Instance().PlaySound(*this, delay, loop, std::move(callback));
}

}  // namespace Quarvel::Audio::Sounds
