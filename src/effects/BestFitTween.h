// BestFitTween: animates the offset distance of its element's outline effect to a target distance.
#pragma once

#include "effects/TweenEffect.h"
#include "platform/tween/Vec2.h"

namespace Quarvel::UI {

class BestFitTween : public Platform::Component<BestFitTween, TweenEffect> {
  public:
    void Begin();

    void Start() override;

    Platform::Vec2 targetDistance;
};

}  // namespace Quarvel::UI
