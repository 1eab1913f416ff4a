// UIClickSound: plays a sound of the sound table, by name, each time the Button of its node is
// clicked. It hears the click from the event system, not through the button's listeners, so a
// screen that replaces those listeners keeps its sound. Main thread only.
#pragma once

#include "platform/ui/Behaviour.h"

#include <string>

namespace Quarvel::Audio::Sounds {

class UIClickSound : public Platform::Component<UIClickSound> {
  public:
    void Awake() override;
    void OnPointerClick(const Platform::PointerEvent&) override;
    void Play() const;

    std::string sound = "ui_click";
};

}  // namespace Quarvel::Audio::Sounds
