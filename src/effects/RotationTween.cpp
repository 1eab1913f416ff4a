// RotationTween: the start-time turn of an element.
#include "effects/RotationTween.h"

#include "platform/core/Log.h"
#include "platform/tween/TweenScheduler.h"
#include "platform/ui/Node.h"

namespace Quarvel::UI {

void RotationTween::Start() {
    Platform::Node* node = &GetNode();
    startingRotation = node->Rotation();
    // axes matters only when singleAxes is set; otherwise its value is ignored and the element
    // turns to targetRotation.
    if (singleAxes && axes != 2) {
        Platform::Log::Warning("RotationTween on {}: a screen element turns about axis 2 only, not {}",
                               node->Path(), axes);
        return;
    }
    const float target = singleAxes ? targetAngle : targetRotation;
    // The angle is tweened as a plain number with no wrapping: from 350 to 10 it goes down through
    // 340 degrees, not up through 20.
    auto tween = Platform::TweenScheduler::Instance().To(
        startingRotation, target, time, [node](const float& angle) { node->SetRotation(angle); });
    tween.SetEase(ease).Link(Lifetime());
    if (loop) tween.SetLoops(-1, loopType);
    tweener.Replace(tween);
}

}  // namespace Quarvel::UI
