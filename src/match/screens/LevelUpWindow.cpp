// LevelUpWindow: the level reached and its rewards.
#include "match/screens/LevelUpWindow.h"

#include "match/LevelReward.h"

void RewardComponent::Render(const LevelReward&) {}
void LevelUpWindow::OnInitialized() {}
void LevelUpWindow::Render(std::int32_t, const std::vector<LevelReward>&) {}
