// TweenPath: moves and turns an element between two marker elements, the path's start and finish.
#pragma once

#include "effects/TweenSlot.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenHandle.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

#include <functional>

namespace Quarvel::UI {

class TweenPath : public Platform::Component<TweenPath> {
  public:
    // To start (inverse) or finish, in time seconds: the element's centre to the marker's centre and
    // its angle on screen to the marker's (normalised to 0..360). finished runs when the move ends.
    void Move(bool inverse, float time, std::function<void()> finished = nullptr);

    void OnEnable() override;

    bool playOnStart = false;  // Move(false, 2) whenever it is enabled
    Platform::WeakRef<Platform::Node> tweenedObject;
    Platform::WeakRef<Platform::Node> start;
    Platform::WeakRef<Platform::Node> finish;
    Platform::Ease easeType = Platform::Ease::Linear;
    bool loop = false;
    int loopCount = -1;  // runs when loop is set; -1 repeats without end
    Platform::LoopType loopType = Platform::LoopType::Restart;

  private:
    void Configure(Platform::TweenHandle& tween) const;
    TweenSlot positionTween;
    TweenSlot rotationTween;
};

}  // namespace Quarvel::UI
