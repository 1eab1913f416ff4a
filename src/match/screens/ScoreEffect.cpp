// ScoreEffect: the flying points text.
#include "match/screens/ScoreEffect.h"

#include "match/screens/ScreenText.h"

#include "platform/tween/TweenScheduler.h"
#include "platform/ui/Node.h"

void ScoreEffect::PlayScoreEffect(Platform::Label& label, std::int32_t points) const {
    auto& tweens = Platform::TweenScheduler::Instance();
    const bool loss = points < 0;
    const Platform::Color from = loss ? incorrectStartingColor : correctStartingColor;
    const Platform::Color to = loss ? incorrectTargetColor : correctTargetColor;
    label.SetText(ScreenText::SignedNumber(points));
    label.SetColor(from);

    // The tweens outlast this call, so they hold weak references and check them on every step.
    Platform::WeakRef<Platform::Label> target(label);
    const auto lifetime = label.GetNode().Lifetime();
    tweens
        .To(from, to, animationTime,
            [target](const Platform::Color& c) {
                if (auto* l = target.Get()) l->SetColor(c);
            })
        .SetEase(easeType)
        .Link(label.Lifetime());

    Platform::Node& node = label.GetNode();
    node.SetAnchoredPosition(effectStartingPosition);
    Platform::WeakRef<Platform::Node> moved(node);
    // Copied because the completion callback runs later and captures no pointer to this
    // ScoreEffect, which may be gone by then.
    const float hold = animationHoldTime;
    const float time = animationTime;
    const Platform::Ease ease = easeType;
    tweens
        .To(effectStartingPosition, targetPosition, animationTime,
            [moved](const Platform::Vec2& p) {
                if (auto* n = moved.Get()) n->SetAnchoredPosition(p);
            })
        .SetEase(easeType)
        .Link(lifetime)
        .OnComplete([target, to, from, hold, time, ease] {
            auto* l = target.Get();
            if (!l) return;
            Platform::TweenScheduler::Instance()
                .To(to, from, time,
                    [target](const Platform::Color& c) {
                        if (auto* shown = target.Get()) shown->SetColor(c);
                    })
                .SetDelay(hold)
                .SetEase(ease)
                .Link(l->Lifetime());
        });
}
