// UIClickSound: plays a sound of the sound table, by name, each time the Button of its node is
// clicked. Main thread only.
#pragma once

#include "platform/ui/Behaviour.h"

#include <string>

namespace Quarvel::Audio::Sounds {

class UIClickSound : public Platform::Component<UIClickSound> {
  public:
    // Listens to the node's Button.
    void Awake() override;
    void Play() const;

    std::string sound = "ui_click";
};

}  // namespace Quarvel::Audio::Sounds
