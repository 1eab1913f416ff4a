// UIGradient: moves its element's gradient effect from the gradient it had when it started to a target
// gradient, and back, blending key by key.
#pragma once

#include "effects/TweenEffect.h"
#include "platform/ui/ColorGradient.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/WeakRef.h"

namespace Quarvel::UI {

class UIGradient : public Platform::Component<UIGradient, TweenEffect> {
  public:
    // Forwards: from the recorded gradient to targetGradient, after delay. Backwards: the other way,
    // at once.
    void Play(bool backwards);

    void Start() override;

    Platform::ColorGradient targetGradient;
    Platform::ColorGradient startingGradient;
    Platform::ColorGradient currentGradient;
    Platform::ColorGradient nextGradient;
    Platform::ColorGradient tweenGradient;  // the blend applied last
    Platform::WeakRef<Platform::Gradient> gradient;

  private:
    // Takes the starting value once: when the element starts, or at a Play that comes before that.
    void Record();
    bool recorded = false;
};

}  // namespace Quarvel::UI
