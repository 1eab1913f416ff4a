// UIRotate: turns its element from the on-screen angle it had when it started to an absolute target
// angle, and back. The UI is flat, so an angle is the one turn about the screen's normal, in degrees
// counter-clockwise.
#pragma once

#include "effects/TweenEffect.h"

#include <functional>

namespace Quarvel::UI {

class UIRotate : public Platform::Component<UIRotate, TweenEffect> {
  public:
    // Forwards: from the recorded angle to rotateAmount, after delay. Backwards: from rotateAmount to
    // the recorded angle, at once. onDone runs when the (last) run ends.
    void Play(bool backwards, std::function<void()> onDone = nullptr);

    void Start() override;

    float rotateAmount = 0;     // the angle on screen to reach, degrees
    float initialRotation = 0;  // the angle on screen when it started, degrees

  private:
    // Takes the starting value once: when the element starts, or at a Play that comes before that.
    void Record();
    bool recorded = false;
};

}  // namespace Quarvel::UI
