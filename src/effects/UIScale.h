// UIScale: scales its element from the scale it had when it started to an absolute target scale, and
// back. The loading screen plays it forwards on entry and backwards on exit and waits for its end.
#pragma once

#include "effects/TweenEffect.h"
#include "platform/tween/Vec2.h"

#include <functional>

namespace Quarvel::UI {

class UIScale : public Platform::Component<UIScale, TweenEffect> {
  public:
    // Forwards: from the recorded scale to scaleAmount, after delay. Backwards: from scaleAmount to
    // the recorded scale, at once. onDone runs when the (last) run ends.
    void Play(bool backwards, std::function<void()> onDone = nullptr);

    void Start() override;

    Platform::Vec2 scaleAmount{1, 1};
    Platform::Vec2 initialScale{1, 1};

  private:
    // Takes the starting value once: when the element starts, or at a Play that comes before that.
    void Record();
    bool recorded = false;
};

}  // namespace Quarvel::UI
