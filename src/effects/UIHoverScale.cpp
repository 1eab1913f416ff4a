// UIHoverScale: scale runs on pointer enter and leave.
#include "effects/UIHoverScale.h"

#include "platform/tween/TweenScheduler.h"
#include "platform/ui/Node.h"

namespace Quarvel::UI {

void UIHoverScale::Start() {
    originalScale = GetNode().Scale();
}

void UIHoverScale::OnPointerEnter(const Platform::PointerEvent&) {
    if (IsActiveAndEnabled()) ScaleTo(targetScale);
}

void UIHoverScale::OnPointerExit(const Platform::PointerEvent&) {
    if (IsActiveAndEnabled()) ScaleTo(originalScale);
}

void UIHoverScale::ScaleTo(Platform::Vec2 scale) {
    // A run still going keeps going; the newer one is applied after it each frame, so it wins.
    Platform::Node* node = &GetNode();
    Platform::TweenScheduler::Instance()
        .To(node->Scale(), scale, time, [node](const Platform::Vec2& s) { node->SetScale(s); })
        .SetEase(easeType)
        .Link(Lifetime());
}

}  // namespace Quarvel::UI
