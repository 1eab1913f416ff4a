// UIGradient: forward and backward gradient runs.
#include "effects/UIGradient.h"

#include "effects/Gradient.h"
#include "platform/core/Log.h"
#include "platform/tween/TweenScheduler.h"
#include "platform/ui/Node.h"

#include <utility>

namespace Quarvel::UI {

void UIGradient::Start() {
    Record();
    if (playOnStart) Play(false);
}

void UIGradient::Record() {
    // One recording only: a second one could take a blend from a running tween as the starting
    // gradient.
    if (recorded) return;
    recorded = true;
    gradient = GetNode().GetComponent<Platform::Gradient>();
    if (gradient) startingGradient = gradient->gradient;
}

void UIGradient::Play(bool backwards) {
    Record();
    if (!gradient) {
        Platform::Log::Warning("UIGradient on {} has no gradient effect to change", GetNode().Path());
        return;
    }
    // These are members because the step function reads them through this at each step. They are
    // copies, so the swap leaves the recorded and target gradients untouched.
    currentGradient = startingGradient;
    nextGradient = targetGradient;
    if (backwards) std::swap(currentGradient, nextGradient);
    // The tween carries only the progress from 0 to 1; each step blends afresh from the two ends,
    // so no error builds up.
    auto tween = Platform::TweenScheduler::Instance().To(0.0f, 1.0f, time, [this](const float& value) {
        tweenGradient = Util::Gradient::Lerp(currentGradient, nextGradient, value);
        if (auto* effect = gradient.Get()) effect->SetGradient(tweenGradient);
    });
    Configure(tween, !backwards);
    tweener.Replace(tween);
}

}  // namespace Quarvel::UI
