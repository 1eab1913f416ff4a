// Sound: choosing a sound's variant for the current locale.
#include "audio/Sound.h"

#include "audio/SoundManager.h"
#include "locale/Localization.h"
#include "util/QVRandom.h"

namespace Quarvel::Audio::Sounds {

// Narrows a sound's variants to those heard in a locale and draws one at random for playback.
// GetSounds does the filtering, GetReference draws from its result, and AudioClip loads the clip
// of that draw. Lookups by name or id bypass the filter. The returned pointers refer to elements
// of sounds, so they hold only while that vector is unchanged.
std::vector<const SoundReference*> Sound::GetSounds(std::int32_t localeId) const {
    std::vector<const SoundReference*> heard;
    for (const auto& variant : sounds) {
        if (!variant.isLocalized || variant.localeId == localeId) heard.push_back(&variant);
    }
    return heard;
}

const SoundReference* Sound::GetReference() const {
    const auto* locale = Language::Localization::Instance().CurrentLocale();
    // With no current locale the default id is used. For locale 2, variants that are unlocalised,
    // localised to 1 and localised to 2 leave the first and third, and the draw covers 0 to 1.
    const auto heard = GetSounds(locale ? locale->id : Language::Localization::defaultLocaleId);
    // Must come before the draw, whose upper bound would be -1 for an empty list.
    if (heard.empty()) return nullptr;
    return heard[QVRandom::Instance().Number(0, static_cast<int>(heard.size()) - 1)];
}

// Draws anew on each call, so two calls can return different clips.
std::shared_ptr<Platform::AudioClip> Sound::AudioClip() const {
    const SoundReference* variant = GetReference();
    return variant ? variant->Clip() : nullptr;
}

const SoundReference* Sound::GetReference(const std::string& variantName) const {
    for (const auto& variant : sounds) {
        if (variant.name == variantName) return &variant;
    }
    return nullptr;
}

const SoundReference* Sound::GetReference(std::int32_t variantId) const {
    for (const auto& variant : sounds) {
        if (variant.id == variantId) return &variant;
    }
    return nullptr;
}

std::shared_ptr<SoundInstance> Sound::Play(float delay, bool loop,
                                           std::function<void(const Sound*)> callback) const {
    return SoundManager::Instance().PlaySound(*this, delay, loop, std::move(callback));
}

}  // namespace Quarvel::Audio::Sounds
