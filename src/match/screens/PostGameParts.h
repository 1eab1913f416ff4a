// The animated parts of the post-game: a line of the point list (PointRow) and the reward counters
// (RewardCounter for logic and gems, ExpRewardCounter for experience with the level bar).
#pragma once

#include "effects/TweenSlot.h"

#include "platform/tween/Ease.h"
#include "platform/tween/TweenHandle.h"
#include "platform/tween/Vec2.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct PointEntry;
namespace Quarvel::Audio::Sounds {
class SoundInstance;
}

// One line of the point list: its type, and its points counting up.
class PointRow : public Platform::Component<PointRow> {
  public:
    // Grows in, counts the points up (with a looped sound when there are any), then settles to its
    // target opacity and scale; onDone when settled.
    void Render(const PointEntry& entry, std::function<void()> onDone);
    // The final state at once.
    void RenderImmediate(const PointEntry& entry);
    // "+ 1,200 PTS", or "-250 PTS" for a loss.
    static std::string PointText(std::int32_t value, bool gain);

    Platform::WeakRef<Platform::Label> typeLabel;
    Platform::WeakRef<Platform::Label> pointLabel;
    float animTime = 0.5f;
    float scaleDelay = 0.5f;
    float targetAlpha = 1;
    Platform::Vec2 targetScale{1, 1};
    Platform::Ease easeType = Platform::Ease::OutCubic;
    Platform::WeakRef<Platform::OpacityGroup> canvasGroup;
    std::string soundName = "count_loop";
    std::int32_t currentPoints = 0;
    Platform::Vec2 fullSize{0, 0};

  private:
    void StopSound();
    std::shared_ptr<Quarvel::Audio::Sounds::SoundInstance> sound;
};

// A counter of one reward ("+ 1,250"): pops in, counts from its current value to the amount, pops back.
class RewardCounter : public Platform::Component<RewardCounter> {
  public:
    void Awake() override;

    virtual void OnValueChanged(std::int32_t /*value*/) {}

    void Render(std::int32_t amount, std::function<void()> onDone);
    // Stops every tween without its completion, restores the starting look and shows the amount.
    void RenderImmediate(std::int32_t amount);
    // Back to 0, "+ 0".
    void Reset();
    bool Running() const;

    Platform::WeakRef<Platform::OpacityGroup> canvasGroup;
    Platform::WeakRef<Platform::Label> valueLabel;
    Platform::Vec2 targetScale{1.15f, 1.15f};
    float targetAlpha = 1;
    Platform::Ease easeType = Platform::Ease::OutCubic;
    float animTime = 0.5f;
    float delayTime = 0.25f;
    std::string soundName = "count_loop";
    std::int32_t currentValue = 0;
    float startingAlpha = 1;
    Platform::Vec2 startingScale{1, 1};

  protected:
    void ShowValue(std::int32_t value);

  private:
    // The starting scale and opacity, taken the first time it is active or used.
    void RecordStart();
    void StopSound();
    void KillTweens();
    Quarvel::UI::TweenSlot scaleIn, fadeIn, counting, scaleOut, fadeOut;
    std::shared_ptr<Quarvel::Audio::Sounds::SoundInstance> sound;
    bool recorded = false;
};

// The experience counter: the level, "experience / next level" and the bar follow the running total.
class ExpRewardCounter : public Platform::Component<ExpRewardCounter, RewardCounter> {
  public:
    void Awake() override;
    void OnValueChanged(std::int32_t value) override;
    // Level, experience text and bar for a total experience.
    void Render(float experience);
    using RewardCounter::Render;

    Platform::WeakRef<Platform::Label> levelLabel;
    Platform::WeakRef<Platform::Image> expFill;
    Platform::WeakRef<Platform::Label> expLabel;
};
