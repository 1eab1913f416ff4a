// ScaleWindow: the zoom of entry and exit.
#include "shell/ScaleWindow.h"

#include "platform/core/Log.h"

namespace Quarvel::UI {

// Zooms a window between nothing and its normal scale, with entry and exit running the same tween
// in opposite directions. OnInitialized picks the box to scale, falling back to the window's own
// node.
void ScaleWindow::OnInitialized() {
    rt = animTarget;
    if (!rt) {
        Platform::Log::Warning("ScaleWindow {} has no animation target - scaling the window's own box", id);
        rt = &GetNode();
    }
    // Must be read before a zoom changes it: a scale captured at zero would make every later entry
    // end invisible.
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
    AnimateBox(rt, &Platform::Node::Scale, &Platform::Node::SetScale, from, to, time, easeType, animation,
               std::move(onDone));
}

}  // namespace Quarvel::UI
