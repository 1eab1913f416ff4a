// BestFitTween: the outline distance run.
#include "effects/BestFitTween.h"

#include "platform/core/Log.h"
#include "platform/tween/TweenScheduler.h"
#include "platform/ui/Node.h"
#include "platform/ui/Outline.h"

namespace Quarvel::UI {

// Runs the outline's distance from its present value to targetDistance, at Start when playOnStart
// is set or whenever Begin is called. Without an outline, Begin warns and leaves the current tween
// alone.
void BestFitTween::Start() {
    if (playOnStart) Begin();
}

void BestFitTween::Begin() {
    Platform::Log::Info("Beginning Tween");
    Platform::WeakRef<Platform::Outline> outline = GetNode().GetComponent<Platform::Outline>();
    if (!outline) {
        Platform::Log::Warning("BestFitTween on {} has no outline effect", GetNode().Path());
        return;
    }
    auto tween = Platform::TweenScheduler::Instance().To(outline->distance, targetDistance, time,
                                                         [outline](const Platform::Vec2& d) {
                                                             // The outline may go away while the tween runs; it
                                                             // is looked up on each step.
                                                             if (auto* o = outline.Get()) o->SetDistance(d);
                                                         });
    Configure(tween, true);
    tweener.Replace(tween);
}

}  // namespace Quarvel::UI
