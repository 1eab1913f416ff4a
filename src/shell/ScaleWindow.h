// ScaleWindow: a window that zooms its panel in from nothing when it opens and out when it closes.
#pragma once

#include "shell/Window.h"

#include "effects/TweenSlot.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Vec2.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

namespace Quarvel::UI {

class ScaleWindow : public Platform::Component<ScaleWindow, Window> {
  public:
    void OnInitialized() override;
    void EntryAnimation(float fadeTime, std::function<void()> onDone) override;
    void ExitAnimation(float fadeTime, std::function<void()> onDone) override;

    Platform::WeakRef<Platform::Node> animTarget;
    Platform::WeakRef<Platform::Node> rt;  // the layout box that scales: animTarget's, else the window's
    Platform::Vec2 defaultScale{1, 1};     // the scale when open, taken when initialised
    Platform::Ease easeType = Platform::Ease::OutBack;

  private:
    void ScaleBetween(Platform::Vec2 from, Platform::Vec2 to, float time, std::function<void()> onDone);
    // A new entry or exit replaces one under way, so a window reopened mid-exit is not closed by the
    // old exit's end.
    TweenSlot animation;
};

}  // namespace Quarvel::UI
