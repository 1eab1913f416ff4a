// UIClickSound: the button listener that plays the click sound.
#include "audio/ui/UIClickSound.h"

#include "audio/SoundManager.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

namespace Quarvel::Audio::Sounds {

void UIClickSound::Awake() {
    auto* button = GetNode().GetComponent<Platform::Button>();
    if (!button) {
        Platform::Log::Warning("UIClickSound on {} has no Button", GetNode().Path());
        return;
    }
    Platform::WeakRef<UIClickSound> self(this);
    button->onClick.Add([self] {
        if (const UIClickSound* click = self.Get()) click->Play();
    });
}

void UIClickSound::Play() const {
    SoundManager::Instance().PlaySound(sound);
}

}  // namespace Quarvel::Audio::Sounds
