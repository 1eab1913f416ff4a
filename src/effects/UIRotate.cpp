// UIRotate: forward and backward rotation runs on the element's on-screen angle.
#include "effects/UIRotate.h"

#include "effects/WorldRotation.h"
#include "platform/tween/TweenScheduler.h"
#include "platform/ui/Node.h"

namespace Quarvel::UI {

void UIRotate::Start() {
    Record();
    if (playOnStart) Play(false);
}

void UIRotate::Record() {
    if (recorded) return;
    recorded = true;
    // Measured on screen, as Play sets it, so turned parents are accounted for at both ends.
    initialRotation = WorldRotation::Get(GetNode());
}

void UIRotate::Play(bool backwards, std::function<void()> onDone) {
    Record();
    const float from = backwards ? rotateAmount : initialRotation;
    const float to = backwards ? initialRotation : rotateAmount;
    Platform::Node* node = &GetNode();
    // The element jumps to the run's first angle at once, wherever an earlier run left it. With 30
    // recorded and rotateAmount 90, a backward run starts at 90 and ends at 30.
    WorldRotation::Set(*node, from);
    auto tween = Platform::TweenScheduler::Instance().To(
        from, to, time, [node](const float& angle) { WorldRotation::Set(*node, angle); });
    Configure(tween, !backwards);
    if (onDone) tween.OnComplete(std::move(onDone));
    tweener.Replace(tween);
}

}  // namespace Quarvel::UI
