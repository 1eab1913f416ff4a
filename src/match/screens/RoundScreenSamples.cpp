// RoundScreenSamples: a Battle match's screens with made-up players and content.
#include "match/screens/RoundScreenSamples.h"

#include "match/GameManager.h"
#include "match/TriviaQuestion.h"
#include "match/screens/GameMidRoundWindow.h"
#include "match/screens/GamePreGameWindow.h"
#include "match/screens/GameResultWindow.h"
#include "match/screens/GameSelectWindow.h"
#include "match/screens/GameVictoryWindow.h"

#include "shell/UIManager.h"

// Fills one round screen per call, chosen by its id, with fixed data passed straight to the
// window's own methods. The shared GameManager is switched to Battle before the id is looked at,
// so an unknown id changes the mode too. Each branch looks its window up and does nothing more to
// it when the lookup yields null. Sample state written to the manager stays there after the call.
void ShowRoundScreenSample(std::string_view windowId) {
    auto& ui = Quarvel::UI::UIManager::Instance();
    auto& manager = Trivia::GameManager::Instance();
    manager.gameMode = GameMode::Battle;
    if (windowId == "Game") {
        // The id is "Game", but the window that gets the content is "GameSelect", which has to be
        // toggled on first, with its siblings disabled.
        if (auto* select = ui.GetWindow<GameSelectWindow>("GameSelect")) {
            ui.ToggleWindow(select, true, Quarvel::UI::DisableMode::Siblings, false, 0);
            select->delay = 60;  // the picture shows the name held, not faded back
            select->Select("Category", "Science & Nature", {});
        }
    } else if (windowId == "GamePreGame") {
        // Replaces the shared player list before the lobby's open hook is run again by hand. Ids 2
        // and 3 must stay in step with the names in the two chat messages below.
        manager.players = {{Role::Player, 1, "QuizWizard", false, false},
                           {Role::Player, 2, "Nova", false, true},
                           {Role::Player, 3, "Brainstorm", false, true},
                           {Role::Player, 4, "Pip", false, true},
                           {Role::Player, 5, "Marlowe", false, true}};
        if (auto* lobby = ui.GetWindow<GamePreGameWindow>(windowId)) {
            lobby->OnWindowOpened();
            lobby->AddMessage(2, "Nova", "Good luck everyone!");
            lobby->AddMessage(3, "Brainstorm", "I hope there is a history round");
        }
    } else if (windowId == "GameResult") {
        auto question = std::make_shared<TriviaQuestion>();
        question->hasFact = true;
        question->fact = "Honey never spoils: pots found in ancient tombs were still good to eat.";
        if (auto* result = ui.GetWindow<GameResultWindow>(windowId))
            result->Render(GameResultWindow::Result::Incorrect, question);
    } else if (windowId == "GameMidRound") {
        if (auto* standings = ui.GetWindow<GameMidRoundWindow>(windowId)) {
            standings->loading = false;
            // playerCount matches the six entries. The scores are out of order on purpose of no
            // sorting here, and Nova and Marlowe tie at 1450.
            standings->RenderStandings(
                {{"playerCount", 6},
                 {"players",
                  {{{"id", 11}, {"handle", "Nova"}, {"score", 1450}, {"bot", true}},
                   {{"id", 12}, {"handle", "Brainstorm"}, {"score", 1720}, {"bot", true}},
                   {{"id", 13}, {"handle", "Pip"}, {"score", 980}, {"bot", true}},
                   {{"id", 14}, {"handle", "Marlowe"}, {"score", 1450}, {"bot", true}},
                   {{"id", 15}, {"handle", "Quill"}, {"score", 610}, {"bot", true}},
                   {{"id", 16}, {"handle", "Tally"}, {"score", 300}, {"bot", true}}}}});
        }
    } else if (windowId == "GameVictory") {
        if (auto* victory = ui.GetWindow<GameVictoryWindow>(windowId)) victory->Render(42, 3, 163, {});
    }
}
