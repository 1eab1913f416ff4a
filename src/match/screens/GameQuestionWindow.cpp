// GameQuestionWindow: rendering, countdown, answers, score and lifeline effects.
#include "match/screens/GameQuestionWindow.h"

#include "match/screens/LifelineObject.h"

#include <algorithm>

std::string_view GameQuestionWindow::IdForMode(std::int32_t gameMode) {
    return gameMode == 1 ? BattleId : VersusId;
}

GameQuestionWindow* GameQuestionWindow::Current() {
    return nullptr;
}

void GameQuestionWindow::OnWindowOpened() {}
void GameQuestionWindow::OnInitialized() {}
void GameQuestionWindow::UIUpdate() {}
void GameQuestionWindow::OnWindowClosed() {}
void GameQuestionWindow::ClearScore() {
    score = 0;
}
void GameQuestionWindow::IncrementScore(std::int32_t points) {
    score = std::max(0, score + points);
}
void GameQuestionWindow::RevealOtherAnswers() {}
void GameQuestionWindow::Render(std::shared_ptr<TriviaQuestion> next, std::int64_t due, const std::string&,
                                AnsweredCallback onAnswered) {
    question = std::move(next);
    end = due;
    onAnsweredAction = std::move(onAnswered);
}
void GameQuestionWindow::BlockLifelines() {}
void GameQuestionWindow::Reduce() {}
void GameQuestionWindow::Survey() {}
void GameQuestionWindow::KillSurvey() {}
void GameQuestionWindow::Answer(bool) {}
void GameQuestionWindow::LeaveGame() {}
void GameQuestionWindow::BlockAnswers() {}
std::vector<LifelineObject*> GameQuestionWindow::Lifelines() const {
    return {};
}
void GameQuestionWindow::SetLifelinesInteractable(bool) {}
void GameQuestionWindow::ShowPicture(bool) {}
