// UIColor: recolours its element's graphic from the colour it had when it started to a target colour,
// and back.
#pragma once

#include "effects/TweenEffect.h"
#include "platform/tween/Color.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/WeakRef.h"

namespace Quarvel::UI {

class UIColor : public Platform::Component<UIColor, TweenEffect> {
  public:
    // Forwards: from the recorded colour to targetColor, after delay. Backwards: the other way, at once.
    void Play(bool backwards);

    void Start() override;

    Platform::Color targetColor;
    Platform::WeakRef<Platform::Graphic> uiElement;  // the graphic on the element, found when it starts
    Platform::Color startingColor;

  private:
    // Takes the starting value once: when the element starts, or at a Play that comes before that.
    void Record();
    bool recorded = false;
};

}  // namespace Quarvel::UI
