// VersusModeWindow: the strip of players and their live scores.
#include "match/screens/VersusModeWindow.h"

void VersusModeWindow::RevealOtherAnswers() {
    GameQuestionWindow::RevealOtherAnswers();
}
void VersusModeWindow::Clear() {}
void VersusModeWindow::RenderPlayers() {}
void VersusModeWindow::IncrementPlayerScore(std::int64_t, std::int32_t, bool) {}
PlayerObject* VersusModeWindow::MakeEntry() {
    return nullptr;
}
