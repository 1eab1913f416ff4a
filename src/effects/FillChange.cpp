// FillChange: the delayed fill run over both images.
#include "effects/FillChange.h"

#include "platform/tween/TweenScheduler.h"

#include <memory>
#include <optional>

namespace Quarvel::UI {

void FillChange::SetFill(float value) const {
    if (auto* image = firstImage.Get()) image->SetFillAmount(value);
    if (auto* image = secondImage.Get()) image->SetFillAmount(value);
}

void FillChange::Play(bool backwards, std::function<void()> callback) {
    SetFill(backwards ? targetFill : 0.0f);
    const float to = backwards ? 0.0f : targetFill;
    // The change starts from the fill the first image shows once the delay is over.
    auto from = std::make_shared<std::optional<float>>();
    auto tween =
        Platform::TweenScheduler::Instance().To(0.0f, 1.0f, transitionTime, [this, from, to](const float& t) {
            if (!*from) {
                const Platform::Image* first = firstImage.Get();
                const Platform::Image* second = secondImage.Get();
                *from = first ? first->FillAmount() : second ? second->FillAmount() : to;
            }
            SetFill(**from + (to - **from) * t);
        });
    tween.SetEase(easeType).SetDelay(startDelay).Link(Lifetime());
    if (callback) tween.OnComplete(std::move(callback));
    run.Replace(tween);
}

}  // namespace Quarvel::UI
