// PointRow, RewardCounter and ExpRewardCounter: the post-game's animated parts.
#include "match/screens/PostGameParts.h"

#include "audio/SoundInstance.h"
#include "match/PointEntry.h"

void PointRow::Render(const PointEntry&, std::function<void()> onDone) {
    if (onDone) onDone();
}
void PointRow::RenderImmediate(const PointEntry&) {}
std::string PointRow::PointText(std::int32_t, bool) {
    return {};
}
void PointRow::StopSound() {}

void RewardCounter::Awake() {}
void RewardCounter::Render(std::int32_t amount, std::function<void()> onDone) {
    currentValue = amount;
    if (onDone) onDone();
}
void RewardCounter::RenderImmediate(std::int32_t amount) {
    currentValue = amount;
}
void RewardCounter::Reset() {
    currentValue = 0;
}
bool RewardCounter::Running() const {
    return false;
}
void RewardCounter::ShowValue(std::int32_t) {}
void RewardCounter::StopSound() {}
void RewardCounter::KillTweens() {}

void ExpRewardCounter::Awake() {}
void ExpRewardCounter::OnValueChanged(std::int32_t) {}
void ExpRewardCounter::Render(float) {}
