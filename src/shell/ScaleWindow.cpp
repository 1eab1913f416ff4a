// ScaleWindow: the zoom of entry and exit.
#include "shell/ScaleWindow.h"

#include "platform/core/Log.h"
#include "platform/tween/TweenScheduler.h"

namespace Quarvel::UI {

void ScaleWindow::OnInitialized() {
    rt = animTarget;
    if (!rt) {
        Platform::Log::Warning("ScaleWindow {} has no animation target - scaling the window's own box", id);
        rt = &GetNode();
    }
    defaultScale = rt->Scale();
}

void ScaleWindow::EntryAnimation(float fadeTime, std::function<void()> onDone) {
    ScaleBetween({0, 0}, defaultScale, fadeTime, std::move(onDone));
}

void ScaleWindow::ExitAnimation(float fadeTime, std::function<void()> onDone) {
    ScaleBetween(defaultScale, {0, 0}, fadeTime, std::move(onDone));
}

void ScaleWindow::ScaleBetween(Platform::Vec2 from, Platform::Vec2 to, float time,
                               std::function<void()> onDone) {
    Setup();
    Platform::Node* box = rt.Get();
    if (!box) {
        if (onDone) onDone();
        return;
    }
    box->SetScale(from);
    auto tween = Platform::TweenScheduler::Instance()
                     .To(from, to, time,
                         [target = rt](const Platform::Vec2& s) {
                             if (auto* n = target.Get()) n->SetScale(s);
                         })
                     .SetEase(easeType)
                     .SetTimeMode(Platform::TimeMode::Real)
                     .Link(Lifetime());
    if (onDone) tween.OnComplete(std::move(onDone));
    animation.Replace(tween);
}

}  // namespace Quarvel::UI
