// PointRow, RewardCounter and ExpRewardCounter: the post-game's animated parts.
#include "match/screens/PostGameParts.h"

#include "match/PointEntry.h"
#include "match/screens/ScreenText.h"

#include "audio/SoundInstance.h"
#include "audio/SoundManager.h"
#include "persist/Player.h"
#include "platform/tween/TweenScheduler.h"
#include "platform/ui/Node.h"
#include "social/ProfileManager.h"

#include <cmath>

using Platform::TweenScheduler;

namespace {

// Plays the post-game's count-up animations as chains of tweens, in which the completion of one
// step starts the next and the last one calls the caller's onDone. PointRow grows from nothing,
// counts and settles; RewardCounter pops in, counts and pops back, keeping its tweens in slots so
// they can be killed midway. ExpRewardCounter follows that count through OnValueChanged and
// redraws level, text and bar at each step. The tween callbacks reach the component through a weak
// reference, so one destroyed while growing or counting ends its chain without onDone.
std::int32_t Rounded(float value) {
    return static_cast<std::int32_t>(std::lround(value));
}

// An empty name means silence and gives a null pointer, which Stop accepts. Otherwise the caller
// has to keep the result, because Stop needs it to end the sound.
std::shared_ptr<Quarvel::Audio::Sounds::SoundInstance> Loop(const std::string& name) {
    if (name.empty()) return nullptr;
    return Quarvel::Audio::Sounds::SoundManager::Instance().PlaySound(name, 0, true);
}

// Takes the pointer by reference so that the owner's copy is emptied too; a second call, or one
// when nothing was started, does nothing.
void Stop(std::shared_ptr<Quarvel::Audio::Sounds::SoundInstance>& sound) {
    if (sound) sound->Kill();
    sound.reset();
}

}  // namespace

// ---- PointRow

std::string PointRow::PointText(std::int32_t value, bool gain) {
    // The sign follows gain, not value: a loss counting from 0 to -250 passes through "0 PTS" and
    // not "+ 0 PTS". The minus comes with the formatted number.
    return gain ? "+ " + ScreenText::WholeNumber(value) + " PTS" : ScreenText::WholeNumber(value) + " PTS";
}

void PointRow::StopSound() {
    Stop(sound);
}

void PointRow::Render(const PointEntry& entry, std::function<void()> onDone) {
    if (auto* label = typeLabel.Get()) label->SetText(PointEntry::GetTypeString(entry.scoreType));
    if (auto* label = pointLabel.Get()) label->SetText(PointText(0, true));
    currentPoints = 0;

    Platform::Node& node = GetNode();
    // The size is read before the node is collapsed because it is the target of the growth, so the
    // node must still have its full size when Render is called.
    fullSize = node.SizeDelta();
    node.SetSizeDelta({0, 0});
    Platform::WeakRef<PointRow> self(this);
    const std::int32_t points = entry.points;
    TweenScheduler::Instance()
        .To(Platform::Vec2{0, 0}, fullSize, animTime,
            [self](const Platform::Vec2& size) {
                if (auto* row = self.Get()) row->GetNode().SetSizeDelta(size);
            })
        .SetEase(easeType)
        .Link(Lifetime())
        .OnComplete([self, points, onDone] {
            auto* row = self.Get();
            if (!row) return;
            // Zero or a loss counts in silence, but the counting tween runs all the same, since
            // its completion leads on to onDone.
            if (points > 0) row->sound = Loop(row->soundName);
            TweenScheduler::Instance()
                .To(0.0f, static_cast<float>(points), row->animTime,
                    [self, points](const float& value) {
                        auto* r = self.Get();
                        if (!r) return;
                        // Rounding to the nearest whole number shows 1199.6 as 1200, where a plain
                        // cast would give 1199.
                        r->currentPoints = Rounded(value);
                        if (auto* label = r->pointLabel.Get())
                            label->SetText(PointText(r->currentPoints, points >= 0));
                    })
                .SetEase(row->easeType)
                .Link(row->Lifetime())
                .OnComplete([self, onDone] {
                    auto* r = self.Get();
                    if (!r) return;
                    r->StopSound();
                    auto& tweens = TweenScheduler::Instance();
                    auto* group = r->canvasGroup.Get();
                    // Without an opacity group the fade still runs, from 1 and with a setter that
                    // changes nothing, because its completion is what calls onDone.
                    const float fromAlpha = group ? group->Alpha() : 1.0f;
                    // Scale and fade share delay, duration and ease, so they run side by side and
                    // one completion can stand for both. With the defaults of 0.5 each, they start
                    // 0.5 after the count and end at 1.0.
                    tweens
                        .To(r->GetNode().Scale(), r->targetScale, r->animTime,
                            [self](const Platform::Vec2& s) {
                                if (auto* row = self.Get()) row->GetNode().SetScale(s);
                            })
                        .SetDelay(r->scaleDelay)
                        .SetEase(r->easeType)
                        .Link(r->Lifetime());
                    tweens
                        .To(fromAlpha, r->targetAlpha, r->animTime,
                            [self](const float& a) {
                                auto* row = self.Get();
                                if (auto* g = row ? row->canvasGroup.Get() : nullptr) g->SetAlpha(a);
                            })
                        .SetDelay(r->scaleDelay)
                        .SetEase(r->easeType)
                        .Link(r->Lifetime())
                        .OnComplete([onDone] {
                            if (onDone) onDone();
                        });
                });
        });
}

// Writes the values the tweens would end on, without sound or callback. It sets no size, so it
// suits a row that Render has not collapsed.
void PointRow::RenderImmediate(const PointEntry& entry) {
    if (auto* label = typeLabel.Get()) label->SetText(PointEntry::GetTypeString(entry.scoreType));
    currentPoints = entry.points;
    if (auto* label = pointLabel.Get()) label->SetText(PointText(entry.points, entry.points >= 0));
    GetNode().SetScale(targetScale);
    if (auto* group = canvasGroup.Get()) group->SetAlpha(targetAlpha);
}

// ---- RewardCounter

void RewardCounter::Awake() {
    RecordStart();
}

void RewardCounter::RecordStart() {
    // The look is taken once: a later call could find the node in mid-pop, say at scale 1.1, and
    // the counter would then return to that instead of its real start.
    if (recorded) return;
    recorded = true;
    startingScale = GetNode().Scale();
    if (auto* group = canvasGroup.Get()) startingAlpha = group->Alpha();
}

void RewardCounter::ShowValue(std::int32_t value) {
    if (auto* label = valueLabel.Get()) label->SetText("+ " + ScreenText::WholeNumber(value));
}

void RewardCounter::StopSound() {
    Stop(sound);
}

void RewardCounter::KillTweens() {
    scaleIn.Kill();
    fadeIn.Kill();
    counting.Kill();
    scaleOut.Kill();
    fadeOut.Kill();
}

bool RewardCounter::Running() const {
    return scaleIn.IsActive() || fadeIn.IsActive() || counting.IsActive() || scaleOut.IsActive() ||
           fadeOut.IsActive();
}

// Tweens are killed first, as a count still running would overwrite the 0. Scale and opacity stay
// as they are; RenderImmediate is the method that restores them.
void RewardCounter::Reset() {
    KillTweens();
    StopSound();
    currentValue = 0;
    ShowValue(0);
}

// The amount is a new total, not an addition: a counter standing at 100 and given 250 counts from
// 100 to 250. Tweens of an earlier Render are killed before the new ones start.
void RewardCounter::Render(std::int32_t amount, std::function<void()> onDone) {
    RecordStart();
    KillTweens();
    auto& tweens = TweenScheduler::Instance();
    Platform::WeakRef<RewardCounter> self(this);
    auto* group = canvasGroup.Get();
    const float fromAlpha = group ? group->Alpha() : 1.0f;
    scaleIn.Replace(tweens
                        .To(GetNode().Scale(), targetScale, animTime,
                            [self](const Platform::Vec2& s) {
                                if (auto* c = self.Get()) c->GetNode().SetScale(s);
                            })
                        .SetEase(easeType)
                        .Link(Lifetime()));
    // Shared by the fade in and the fade out. It captures just the weak reference, so it can be
    // copied into the nested completions and outlive this call.
    const auto setAlpha = [self](const float& a) {
        auto* c = self.Get();
        if (auto* g = c ? c->canvasGroup.Get() : nullptr) g->SetAlpha(a);
    };
    // The pop and the fade last equally long, and the fade alone carries the chain on to the
    // count. It therefore runs even when there is no opacity group to change.
    fadeIn.Replace(
        tweens.To(fromAlpha, targetAlpha, animTime, setAlpha)
            .SetEase(easeType)
            .Link(Lifetime())
            .OnComplete([self, amount, onDone, setAlpha] {
                auto* c = self.Get();
                if (!c) return;
                if (amount > 0) c->sound = Loop(c->soundName);
                auto& t = TweenScheduler::Instance();
                c->counting.Replace(
                    t.To(static_cast<float>(c->currentValue), static_cast<float>(amount), c->animTime,
                         [self](const float& value) {
                             auto* counter = self.Get();
                             if (!counter) return;
                             counter->currentValue = Rounded(value);
                             // The hook runs before the counter's own label is set and receives
                             // the rounded value, which is how ExpRewardCounter keeps its bar in
                             // step.
                             counter->OnValueChanged(counter->currentValue);
                             counter->ShowValue(counter->currentValue);
                         })
                        .SetEase(c->easeType)
                        .Link(c->Lifetime())
                        .OnComplete([self, onDone, setAlpha] {
                            auto* counter = self.Get();
                            if (!counter) return;
                            counter->StopSound();
                            auto& tw = TweenScheduler::Instance();
                            auto* g = counter->canvasGroup.Get();
                            const float alpha = g ? g->Alpha() : counter->targetAlpha;
                            counter->scaleOut.Replace(tw.To(counter->GetNode().Scale(),
                                                            counter->startingScale, counter->animTime,
                                                            [self](const Platform::Vec2& s) {
                                                                if (auto* x = self.Get())
                                                                    x->GetNode().SetScale(s);
                                                            })
                                                          .SetDelay(counter->delayTime)
                                                          .SetEase(counter->easeType)
                                                          .Link(counter->Lifetime()));
                            counter->fadeOut.Replace(
                                tw.To(alpha, counter->startingAlpha, counter->animTime, setAlpha)
                                    .SetDelay(counter->delayTime)
                                    .SetEase(counter->easeType)
                                    .Link(counter->Lifetime())
                                    .OnComplete([onDone] {
                                        if (onDone) onDone();
                                    }));
                        }));
            }));
}

// The starting look is recorded first, in case the counter was never active. Tweens are stopped
// before the values are written, or their next step would replace them.
void RewardCounter::RenderImmediate(std::int32_t amount) {
    RecordStart();
    KillTweens();
    StopSound();
    GetNode().SetScale(startingScale);
    if (auto* group = canvasGroup.Get()) group->SetAlpha(startingAlpha);
    currentValue = amount;
    ShowValue(amount);
}

// ---- ExpRewardCounter

void ExpRewardCounter::Awake() {
    // The base call records the starting look; the profile's present experience is then shown
    // before any reward is counted.
    RewardCounter::Awake();
    if (const auto profile = ProfileManager::Instance().LocalProfile())
        Render(static_cast<float>(profile->exp));
}

void ExpRewardCounter::OnValueChanged(std::int32_t value) {
    if (const auto profile = ProfileManager::Instance().LocalProfile()) {
        // The profile's experience is taken as the total before the reward: with 150 stored and 20
        // counted so far, the display shows 170.
        Render(static_cast<float>(profile->exp) + static_cast<float>(value));
    }
}

void ExpRewardCounter::Render(float experience) {
    const auto& curve = Player::Instance();
    const std::int32_t level = curve.ExperienceToLevel(static_cast<std::int32_t>(experience));
    // The level runs from the threshold of the level below it to its own. The upper one is also
    // the goal shown in the text.
    const std::int32_t upper = curve.LevelToExperience(static_cast<float>(level));
    const std::int32_t lower = curve.LevelToExperience(static_cast<float>(level - 1));
    if (auto* label = levelLabel.Get()) label->SetText(std::to_string(level));
    if (auto* label = expLabel.Get()) {
        label->SetText(std::to_string(static_cast<std::int64_t>(experience)) + " / " + std::to_string(upper));
    }
    if (auto* fill = expFill.Get()) {
        const float span = static_cast<float>(upper) - static_cast<float>(lower);
        // The bar shows the share of the present level: with thresholds 100 and 300, an experience
        // of 150 gives 50 / 200, or 0.25. A span of zero or less shows a full bar and avoids the
        // division.
        fill->SetFillAmount(span > 0 ? (experience - static_cast<float>(lower)) / span : 1.0f);
    }
}
