// QueueFoundWindow: the mode and the number of players of the match found.
#include "match/screens/QueueFoundWindow.h"

#include "match/GameManager.h"

#include <fmt/format.h>

void QueueFoundWindow::OnWindowOpened() {
    const auto& manager = Trivia::GameManager::Instance();
    if (auto* label = modeLabel.Get()) label->SetText(GameModeName(manager.gameMode));
    if (auto* label = playersLabel.Get()) label->SetText("Joining the match...");
}
