// UIHoverSound: playing the hover sound.
#include "audio/ui/UIHoverSound.h"

#include "audio/SoundManager.h"
#include "locale/Localization.h"

namespace Quarvel::Audio::Sounds {

void UIHoverSound::OnPointerEnter(const Platform::PointerEvent&) {
    Play();
}

void UIHoverSound::Play() const {
    // Each play starts from a copy of this record; loading the clips here first lets every copy share
    // them instead of reading the file again on each hover.
    const auto* locale = Language::Localization::Instance().CurrentLocale();
    for (const SoundReference* variant :
         sound.GetSounds(locale ? locale->id : Language::Localization::defaultLocaleId)) {
        variant->Clip();
    }
    SoundManager::Instance().PlaySound(sound);
}

}  // namespace Quarvel::Audio::Sounds
