// GameSelectWindow: the reveal of one name.
#include "match/screens/GameSelectWindow.h"

#include "platform/tween/TweenScheduler.h"

using Platform::TweenScheduler;

// Plays the reveal in stages: Select puts in the texts and the starting look, grows the group
// while the colour runs to targetColor, then holds, fades back and calls onDone. SetColor paints
// header and name together for both fades. The colour callbacks go through a weak reference to the
// window, and each tween is linked to the lifetime of what it changes.
void GameSelectWindow::SetColor(const Platform::Color& color) {
    if (auto* header = headerLabel.Get()) header->SetColor(color);
    if (auto* text = textLabel.Get()) text->SetColor(color);
}

void GameSelectWindow::Select(const std::string& header, const std::string& text,
                              std::function<void()> onDone) {
    if (auto* label = headerLabel.Get()) label->SetText(header);
    if (auto* label = textLabel.Get()) label->SetText(text);
    Platform::Node* group = textGroup.Get();
    if (group) group->SetScale({0, 0});
    SetColor(startingColor);

    const Platform::WeakRef<GameSelectWindow> self(this);
    auto& tweens = TweenScheduler::Instance();
    colorTween.Replace(tweens
                           .To(startingColor, targetColor, transitionSpeed,
                               [self](const Platform::Color& color) {
                                   if (auto* window = self.Get()) window->SetColor(color);
                               })
                           .SetEase(colorEaseType)
                           .Link(Lifetime()));
    // Runs when the growth completes. With the default values the growth takes 0.35, the hold 0.8
    // and the fade 0.35, so onDone comes after 1.5 in all.
    auto fadeBack = [self, onDone = std::move(onDone)] {
        auto* window = self.Get();
        if (!window) return;
        window->colorTween.Replace(TweenScheduler::Instance()
                                       .To(window->targetColor, window->startingColor,
                                           window->transitionSpeed,
                                           [self](const Platform::Color& color) {
                                               if (auto* shown = self.Get()) shown->SetColor(color);
                                           })
                                       .SetEase(window->colorEaseType)
                                       .SetDelay(window->delay)
                                       .Link(window->Lifetime())
                                       .OnComplete(onDone));
    };
    // With no group there is nothing to grow, and the fade back is started directly so that onDone
    // is still reached.
    if (!group) {
        fadeBack();
        return;
    }
    // The callback holds the bare group pointer, so this tween must stay linked to the group's
    // lifetime, not the window's.
    scaleTween.Replace(tweens
                           .To(Platform::Vec2{0, 0}, targetScale, transitionSpeed,
                               [group](const Platform::Vec2& scale) { group->SetScale(scale); })
                           .SetEase(scaleEaseType)
                           .Link(group->Lifetime())
                           .OnComplete(std::move(fadeBack)));
}
