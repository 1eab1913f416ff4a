// TweenPath: the move between the markers in canvas space.
#include "effects/TweenPath.h"

#include "effects/WorldRotation.h"
#include "platform/core/Log.h"
#include "platform/tween/TweenScheduler.h"

#include <cmath>

namespace Quarvel::UI {

// Runs at every enable, not just the first; the slots then drop whatever is left of the earlier
// move.
void TweenPath::OnEnable() {
    if (playOnStart) Move(false, 2);
}

// Both tweens of a move go through here, so position and angle share ease and loops and stay in
// step.
void TweenPath::Configure(Platform::TweenHandle& tween) const {
    tween.SetEase(easeType).Link(Lifetime());
    if (loop) tween.SetLoops(loopCount, loopType);
}

void TweenPath::Move(bool inverse, float time, std::function<void()> finished) {
    Platform::Node* moved = tweenedObject.Get();
    const Platform::Node* target = inverse ? start.Get() : finish.Get();
    // Only the marker for this direction is needed. On failure nothing moves and finished is not
    // called.
    if (!moved || !target) {
        Platform::Log::Warning("TweenPath on {} lacks its moving element or its {} marker", GetNode().Path(),
                               inverse ? "start" : "finish");
        return;
    }
    // The move in canvas space, turned into the moving element's parent space: anchored positions
    // live there.
    const Platform::Vec2 worldDelta = target->WorldCenter() - moved->WorldCenter();
    Platform::Vec2 localDelta = worldDelta;
    if (const Platform::Node* parent = moved->Parent()) {
        // An offset must not pick up the parent's own position, so the mapped origin is
        // subtracted. With a parent scaled by 2 and placed at (100, 0), a delta of (50, 0) maps to
        // (-25, 0), the origin to (-50, 0), and the difference is (25, 0).
        const Platform::Affine toLocal = parent->World().Inverse();
        localDelta = toLocal.Apply(worldDelta) - toLocal.Apply({0, 0});
    }
    const Platform::Vec2 fromPosition = moved->AnchoredPosition();
    auto& scheduler = Platform::TweenScheduler::Instance();
    auto position = scheduler.To(fromPosition, fromPosition + localDelta, time,
                                 [moved](const Platform::Vec2& p) { moved->SetAnchoredPosition(p); });
    Configure(position);
    // Only the position tween carries the callback, so one move does not report its end twice.
    if (finished) position.OnComplete(std::move(finished));
    positionTween.Replace(position);

    // fmod keeps the sign, hence the correction after it: -450 gives -90, which becomes 270.
    float toAngle = std::fmod(WorldRotation::Get(*target), 360.0f);
    if (toAngle < 0) toAngle += 360.0f;
    auto rotation = scheduler.To(WorldRotation::Get(*moved), toAngle, time,
                                 [moved](const float& angle) { WorldRotation::Set(*moved, angle); });
    Configure(rotation);
    rotationTween.Replace(rotation);
}

}  // namespace Quarvel::UI
