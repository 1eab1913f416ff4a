// UIScale: forward and backward scale runs.
#include "effects/UIScale.h"

#include "platform/tween/TweenScheduler.h"
#include "platform/ui/Node.h"

namespace Quarvel::UI {

void UIScale::Start() {
    Record();
    if (playOnStart) Play(false);
}

void UIScale::Record() {
    // Keeps the first scale recorded; a later Play could otherwise take one from the middle of a
    // run.
    if (recorded) return;
    recorded = true;
    initialScale = GetNode().Scale();
}

void UIScale::Play(bool backwards, std::function<void()> onDone) {
    Record();
    const Platform::Vec2 from = backwards ? scaleAmount : initialScale;
    const Platform::Vec2 to = backwards ? initialScale : scaleAmount;
    Platform::Node* node = &GetNode();
    // Sets the first scale before any delay, so an interrupted run does not carry its scale over
    // into this one.
    node->SetScale(from);
    auto tween = Platform::TweenScheduler::Instance().To(
        from, to, time, [node](const Platform::Vec2& s) { node->SetScale(s); });
    Configure(tween, !backwards);
    if (onDone) tween.OnComplete(std::move(onDone));
    // Replacing kills the previous tween, so two runs do not write the scale in turn.
    tweener.Replace(tween);
}

}  // namespace Quarvel::UI
