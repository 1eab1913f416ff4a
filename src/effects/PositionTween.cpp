// PositionTween: the start-time move of an element.
#include "effects/PositionTween.h"

#include "platform/core/Log.h"
#include "platform/tween/TweenScheduler.h"
#include "platform/ui/Node.h"

namespace Quarvel::UI {

void PositionTween::Start() {
    Platform::Node* node = &GetNode();
    startingPosition = node->AnchoredPosition();
    auto& scheduler = Platform::TweenScheduler::Instance();
    // Declared empty because the branches tween different value types, a float or a Vec2, and
    // share the set-up below.
    Platform::TweenHandle tween;
    if (singleAxes) {
        // Checked only for a single-axis move. On a wrong axis the element stays where it is and
        // no tween is made.
        if (axes != 0 && axes != 1) {
            Platform::Log::Warning("PositionTween on {}: axis {} does not exist on a screen element",
                                   node->Path(), axes);
            return;
        }
        const float from = axes == 0 ? startingPosition.x : startingPosition.y;
        // The step function gets its own copy of the axis, so changing the field during a run does
        // not switch coordinates.
        const int axis = axes;
        // Only the one coordinate moves; the other stays whatever it is at each step.
        tween = scheduler.To(from, targetCoordinate, time, [node, axis](const float& value) {
            Platform::Vec2 p = node->AnchoredPosition();
            (axis == 0 ? p.x : p.y) = value;
            node->SetAnchoredPosition(p);
        });
    } else {
        tween = scheduler.To(startingPosition, targetPosition, time,
                             [node](const Platform::Vec2& p) { node->SetAnchoredPosition(p); });
    }
    // The step functions hold a raw node pointer, so the tween must not outlive this component;
    // the link ties it to that lifetime.
    tween.SetEase(ease).Link(Lifetime());
    if (loop) tween.SetLoops(-1, loopType);
    tweener.Replace(tween);
}

}  // namespace Quarvel::UI
