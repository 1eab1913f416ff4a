// AudioComponents: the binding tables of the click and hover sounds.
#include "audio/ui/AudioComponents.h"

#include "audio/SoundDatabase.h"
#include "audio/ui/UIClickSound.h"
#include "audio/ui/UIHoverSound.h"
#include "platform/ui/ComponentRegistry.h"

namespace Quarvel::Audio {
namespace Sounds {

// A layout's sound record, in the sound table's form: {"name": …, "relativeVolume": …, "sounds":
// [{"clipPath": "Resources/…", …}]}. The registry finds it next to Sound by argument lookup.
static bool ReadValue(const nlohmann::json& j, Sound& out, std::string& problem) {
    if (!j.is_object()) {
        problem = "expected a sound record";
        return false;
    }
    out = SoundDatabase::SoundFromJson(j, "UIHoverSound");
    return true;
}

}  // namespace Sounds

void RegisterAudioComponents() {
    auto& registry = Platform::ComponentRegistry::Instance();
    registry.Register<Sounds::UIClickSound>("UIClickSound").Field("sound", &Sounds::UIClickSound::sound);
    registry.Register<Sounds::UIHoverSound>("UIHoverSound").Field("sound", &Sounds::UIHoverSound::sound);
}

}  // namespace Quarvel::Audio
