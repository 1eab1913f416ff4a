// TweenEffect: the designer's run settings shared by the effect components that play one tween from a
// start value to a target and back: duration, forward delay, ease, loops and time mode.
#pragma once

#include "effects/TweenSlot.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenHandle.h"
#include "platform/ui/Behaviour.h"

namespace Quarvel::UI {

class TweenEffect : public Platform::Behaviour {
  public:
    bool playOnStart = true;
    float time = 0;
    float delay = 0;  // forward runs only; backward runs start at once
    Platform::Ease easeType = Platform::Ease::Linear;
    bool loop = false;
    int loops = -1;  // runs when loop is set; -1 repeats without end
    Platform::LoopType loopType = Platform::LoopType::Restart;
    bool ignoreTimeScale = false;
    TweenSlot tweener;

    // Kills the running tween where it stands; its completion callback never runs.
    void Stop() { tweener.Kill(); }

  protected:
    // Ease, loops, time mode, the delay when asked, and a link to this component's lifetime.
    void Configure(Platform::TweenHandle& tween, bool withDelay) const;
};

}  // namespace Quarvel::UI
