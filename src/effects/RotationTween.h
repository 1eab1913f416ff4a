// RotationTween: turns its element, from the moment it starts, to a target angle, optionally back and
// forth without end. A flat screen element turns about one axis only, the screen's normal (axis 2);
// angles are its own rotation in degrees, counter-clockwise.
#pragma once

#include "effects/TweenSlot.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenHandle.h"
#include "platform/ui/Behaviour.h"

namespace Quarvel::UI {

class RotationTween : public Platform::Component<RotationTween> {
  public:
    void Start() override;

    bool singleAxes = false;
    int axes = 2;  // only 2 (about the screen's normal) exists on a screen element
    float targetAngle = 0;
    float targetRotation = 0;
    float startingRotation = 0;  // recorded when it starts
    float time = 0;
    Platform::Ease ease = Platform::Ease::Linear;
    bool loop = false;  // endless when set
    Platform::LoopType loopType = Platform::LoopType::Restart;

  private:
    TweenSlot tweener;
};

}  // namespace Quarvel::UI
