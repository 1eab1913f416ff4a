// UIColor: forward and backward colour runs.
#include "effects/UIColor.h"

#include "platform/core/Log.h"
#include "platform/tween/TweenScheduler.h"
#include "platform/ui/Node.h"

namespace Quarvel::UI {

void UIColor::Start() {
    // Recorded even when playOnStart is off, so a later Play knows the original colour.
    Record();
    if (playOnStart) Play(false);
}

void UIColor::Record() {
    // Without this guard, a Play during a run would record a half-changed colour as the starting
    // one.
    if (recorded) return;
    // Set before the lookup, so an element without a graphic is not searched again.
    recorded = true;
    uiElement = GetNode().GetComponent<Platform::Graphic>();
    if (uiElement) startingColor = uiElement->GetColor();
}

void UIColor::Play(bool backwards) {
    Record();
    Platform::Graphic* graphic = uiElement.Get();
    if (!graphic) {
        Platform::Log::Warning("UIColor on {} has no graphic to colour", GetNode().Path());
        return;
    }
    const Platform::Color from = backwards ? targetColor : startingColor;
    const Platform::Color to = backwards ? startingColor : targetColor;
    // Applied now rather than at the first step, so a delayed forward run shows its starting
    // colour while it waits.
    graphic->SetColor(from);
    auto tween = Platform::TweenScheduler::Instance().To(from, to, time,
                                                         [target = uiElement](const Platform::Color& c) {
                                                             // The weak reference is asked at each step, because
                                                             // the graphic may go away while the tween still
                                                             // runs.
                                                             if (auto* g = target.Get()) g->SetColor(c);
                                                         });
    Configure(tween, !backwards);
    tweener.Replace(tween);
}

}  // namespace Quarvel::UI
