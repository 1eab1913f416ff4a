// SlideWindow: the slide of entry and exit.
#include "shell/SlideWindow.h"

#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"

namespace Quarvel::UI {

// Slides one node between its open position and a spot beyond a screen edge. Initialisation picks
// the node and records where it stands, and OffScreen works out the far end from that record.
// Entry and exit then hand both points to Window::AnimateBox, entry ending at the open position
// and exit starting from it.
void SlideWindow::OnInitialized() {
    rt = animTarget;
    if (!rt) {
        Platform::Log::Warning("SlideWindow {} has no animation target - sliding the window's own box", id);
        rt = &GetNode();
    }
    defaultPosition = rt->AnchoredPosition();
}

// The screen size replaces one coordinate and the other is kept. With the 1080 by 1920 fallback
// and an open position of (0, 40), Bottom gives (0, -1920).
Platform::Vec2 SlideWindow::OffScreen(Direction direction) const {
    const Platform::Canvas* canvasRoot = GetNode().GetCanvas();
    const Platform::Vec2 screen = canvasRoot ? canvasRoot->Size() : Platform::Vec2{1080, 1920};
    switch (direction) {
        case Direction::Top:
            return {defaultPosition.x, screen.y};
        case Direction::Bottom:
            return {defaultPosition.x, -screen.y};
        case Direction::Left:
            return {-screen.x, defaultPosition.y};
        case Direction::Right:
            return {screen.x, defaultPosition.y};
    }
    return defaultPosition;
}

void SlideWindow::EntryAnimation(float fadeTime, std::function<void()> onDone) {
    // Must come first: it runs OnInitialized, which sets the rt and defaultPosition used below.
    Setup();
    SlideBetween(OffScreen(originatingDirection), defaultPosition, fadeTime, std::move(onDone));
}

void SlideWindow::ExitAnimation(float fadeTime, std::function<void()> onDone) {
    Setup();
    SlideBetween(defaultPosition, OffScreen(terminatingDirection), fadeTime, std::move(onDone));
}

void SlideWindow::SlideBetween(Platform::Vec2 from, Platform::Vec2 to, float time,
                               std::function<void()> onDone) {
    AnimateBox(rt, &Platform::Node::AnchoredPosition, &Platform::Node::SetAnchoredPosition, from, to, time,
               easeType, animation, std::move(onDone));
}

}  // namespace Quarvel::UI
