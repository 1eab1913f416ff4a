// UIClickSound: the button listener that plays the click sound.
#include "audio/ui/UIClickSound.h"

#include "audio/SoundManager.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Node.h"

namespace Quarvel::Audio::Sounds {

// Plays the named table sound at the listener on each pointer click. Awake only warns about a
// missing Button; the click handler itself does not check for one.
void UIClickSound::Awake() {
    if (!GetNode().GetComponent<Platform::Button>())
        Platform::Log::Warning("UIClickSound on {} has no Button", GetNode().Path());
}

void UIClickSound::OnPointerClick(const Platform::PointerEvent&) { Play(); }

void UIClickSound::Play() const {
    SoundManager::Instance().PlaySound(sound);
}

}  // namespace Quarvel::Audio::Sounds
