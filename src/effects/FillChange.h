// FillChange: fills two images together between empty and a target fill. Every run waits one second
// before the fill moves, then changes over transitionTime; the loading screen waits for its end.
#pragma once

#include "effects/TweenSlot.h"
#include "platform/tween/Ease.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Image.h"
#include "platform/ui/WeakRef.h"

#include <functional>

namespace Quarvel::UI {

class FillChange : public Platform::Component<FillChange> {
  public:
    static constexpr double startDelay = 1.0;  // seconds, whatever transitionTime is

    // Forwards: both fills to 0 now, then to targetFill. Backwards: both to targetFill now, then to 0.
    // A new run replaces one still under way (its callback never runs).
    void Play(bool backwards, std::function<void()> callback = nullptr);

    Platform::WeakRef<Platform::Image> firstImage;
    Platform::WeakRef<Platform::Image> secondImage;
    float transitionTime = 0;
    float targetFill = 1;
    Platform::Ease easeType = Platform::Ease::Linear;

  private:
    void SetFill(float value) const;
    TweenSlot run;
};

}  // namespace Quarvel::UI
