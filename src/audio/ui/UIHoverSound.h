// UIHoverSound: plays a sound record of its own each time the pointer enters its node. Main thread
// only.
#pragma once

#include "audio/Sound.h"
#include "platform/ui/Behaviour.h"

namespace Quarvel::Audio::Sounds {

class UIHoverSound : public Platform::Component<UIHoverSound> {
  public:
    void OnPointerEnter(const Platform::PointerEvent&) override;
    void Play() const;

    Sound sound;
};

}  // namespace Quarvel::Audio::Sounds
