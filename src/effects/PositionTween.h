// PositionTween: moves its element, from the moment it starts, to a target position (or along one
// axis to a target coordinate), optionally back and forth without end. Positions are the element's
// anchored position in reference pixels; a flat screen element has x (axis 0) and y (axis 1) only.
#pragma once

#include "effects/TweenSlot.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenHandle.h"
#include "platform/tween/Vec2.h"
#include "platform/ui/Behaviour.h"

namespace Quarvel::UI {

class PositionTween : public Platform::Component<PositionTween> {
  public:
    void Start() override;

    bool singleAxes = false;
    int axes = 0;  // 0 = x, 1 = y
    float targetCoordinate = 0;
    Platform::Vec2 targetPosition;
    Platform::Vec2 startingPosition;  // recorded when it starts
    float time = 0;
    Platform::Ease ease = Platform::Ease::Linear;
    bool loop = false;  // endless when set
    Platform::LoopType loopType = Platform::LoopType::Restart;

  private:
    TweenSlot tweener;
};

}  // namespace Quarvel::UI
