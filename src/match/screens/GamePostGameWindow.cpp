// GamePostGameWindow: the point list, the reward counters and the way back to the main menu.
#include "match/screens/GamePostGameWindow.h"

#include "match/LevelReward.h"

void GamePostGameWindow::OnInitialized() {}
void GamePostGameWindow::OnWindowOpened() {}
void GamePostGameWindow::Render(std::int32_t logic, std::int32_t gems, std::int32_t exp,
                                std::vector<LevelReward> rewards) {
    gainedLogic = logic;
    gainedGems = gems;
    gainedExp = exp;
    levelRewards = std::move(rewards);
}
void GamePostGameWindow::RenderScore() {}
void GamePostGameWindow::ShowNextEntry() {}
void GamePostGameWindow::SkipScore() {}
void GamePostGameWindow::ToRewards() {}
void GamePostGameWindow::RenderRewards() {}
void GamePostGameWindow::SkipRewards() {}
void GamePostGameWindow::CreditLogic() {}
void GamePostGameWindow::CreditGems() {}
void GamePostGameWindow::CreditExp() {}
void GamePostGameWindow::Finish() {}
void GamePostGameWindow::ReturnToMenu() {}
void GamePostGameWindow::SetAction(bool, std::function<void()>) {}
void GamePostGameWindow::DestroyRows() {}
