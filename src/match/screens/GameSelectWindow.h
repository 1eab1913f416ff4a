// GameSelectWindow: the reveal panel of the round intro ("GameSelect"): a header ("Category",
// "Topic") over a name that grows in and lights up, holds, fades back, then reports.
#pragma once

#include "shell/Window.h"

#include "effects/TweenSlot.h"
#include "platform/tween/Color.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Vec2.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <string>

class GameSelectWindow : public Platform::Component<GameSelectWindow, Quarvel::UI::Window> {
  public:
    // Reveals `text` under `header`; onDone runs once the reveal has faded back.
    void Select(const std::string& header, const std::string& text, std::function<void()> onDone);

    Platform::Color startingColor{0.725f, 0.714f, 0.91f, 0};
    Platform::Color targetColor = Platform::Color::White();
    Platform::Vec2 targetScale{1, 1};
    float transitionSpeed = 0.35f;
    float delay = 0.8f;
    Platform::Ease scaleEaseType = Platform::Ease::OutBack;
    Platform::Ease colorEaseType = Platform::Ease::OutQuad;
    Platform::WeakRef<Platform::Node> textGroup;
    Platform::WeakRef<Platform::Label> headerLabel;
    Platform::WeakRef<Platform::Label> textLabel;

  private:
    void SetColor(const Platform::Color& color);

    Quarvel::UI::TweenSlot scaleTween;
    Quarvel::UI::TweenSlot colorTween;
};
