// UIHoverScale: enlarges its element while the pointer is over it and shrinks it back when it leaves.
// Disable the component to take the enlargement away from one element.
#pragma once

#include "platform/tween/Ease.h"
#include "platform/tween/Vec2.h"
#include "platform/ui/Behaviour.h"

namespace Quarvel::UI {

class UIHoverScale : public Platform::Component<UIHoverScale> {
  public:
    void Start() override;
    void OnPointerEnter(const Platform::PointerEvent&) override;
    void OnPointerExit(const Platform::PointerEvent&) override;

    Platform::Vec2 targetScale{1.1f, 1.1f};
    Platform::Vec2 originalScale{1, 1};  // recorded when it starts
    float time = 0;
    Platform::Ease easeType = Platform::Ease::Linear;

  private:
    void ScaleTo(Platform::Vec2 scale);
};

}  // namespace Quarvel::UI
