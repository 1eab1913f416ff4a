// SlideWindow: a window that slides its panel in from one screen edge when it opens and out towards
// another when it closes.
#pragma once

#include "shell/Window.h"

#include "effects/TweenSlot.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Vec2.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

namespace Quarvel::UI {

enum class Direction { Top = 0, Bottom = 1, Left = 2, Right = 3 };

class SlideWindow : public Platform::Component<SlideWindow, Window> {
  public:
    void OnInitialized() override;
    void EntryAnimation(float fadeTime, std::function<void()> onDone) override;
    void ExitAnimation(float fadeTime, std::function<void()> onDone) override;

    // Where the box stands off screen on that side: a whole screen away from its open position.
    Platform::Vec2 OffScreen(Direction direction) const;

    Direction originatingDirection = Direction::Bottom;
    Direction terminatingDirection = Direction::Bottom;
    Platform::WeakRef<Platform::Node> animTarget;
    Platform::WeakRef<Platform::Node> rt;  // the layout box that slides
    Platform::Vec2 defaultPosition;        // its anchored position when open, taken when initialised
    Platform::Ease easeType = Platform::Ease::OutCubic;

  private:
    void SlideBetween(Platform::Vec2 from, Platform::Vec2 to, float time, std::function<void()> onDone);
    // A new entry or exit replaces one under way, so a window reopened mid-exit is not closed by the
    // old exit's end.
    TweenSlot animation;
};

}  // namespace Quarvel::UI
