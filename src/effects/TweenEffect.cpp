// TweenEffect: applying the shared run settings to a tween.
#include "effects/TweenEffect.h"

namespace Quarvel::UI {

void TweenEffect::Configure(Platform::TweenHandle& tween, bool withDelay) const {
    tween.SetEase(easeType)
        .SetTimeMode(ignoreTimeScale ? Platform::TimeMode::Real : Platform::TimeMode::Scaled)
        .Link(Lifetime());
    if (withDelay) tween.SetDelay(delay);
    if (loop) tween.SetLoops(loops, loopType);
}

}  // namespace Quarvel::UI
