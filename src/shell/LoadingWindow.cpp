// LoadingWindow: entry and exit made of the screen's effects.
#include "shell/LoadingWindow.h"

#include "platform/core/Log.h"

namespace Quarvel::UI {

// Plays the loading screen's effects together and lets one of them report the end: the logo's zoom
// on entry, the fill on exit. An effect that is not there is skipped.
void LoadingWindow::EntryAnimation(float /*fadeTime*/, std::function<void()> onDone) {
    if (auto* fill = fillChange.Get()) fill->Play(false);
    if (auto* rotate = logoRotate.Get()) rotate->Play(false);
    if (auto* scale = logoScale.Get()) {
        scale->Play(false, std::move(onDone));
    } else if (onDone) {
        onDone();
    }
}

void LoadingWindow::ExitAnimation(float /*fadeTime*/, std::function<void()> onDone) {
    auto finished = [onDone = std::move(onDone)] {
        Platform::Log::Info("Closing Window");
        if (onDone) onDone();
    };
    FillChange* fill = fillChange.Get();
    if (fill) fill->Play(true, finished);
    if (auto* rotate = logoRotate.Get()) rotate->Play(true);
    if (auto* scale = logoScale.Get()) scale->Play(true);
    // Without a fill nothing else would report the end, and the caller's callback would never run.
    if (!fill) finished();
}

}  // namespace Quarvel::UI
