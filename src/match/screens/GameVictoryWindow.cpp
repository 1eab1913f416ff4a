// GameVictoryWindow: what was won, then on to the post-game.
#include "match/screens/GameVictoryWindow.h"

#include "match/LoadingCover.h"
#include "match/screens/GamePostGameWindow.h"
#include "match/screens/ScreenText.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "shell/UIManager.h"

using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

// Shows the gains of a won match and carries them on to the post-game. Render stores them in the
// window as well as in the labels, because Continue later passes the stored values on; it must
// therefore run before Continue. Continue swaps the windows from the callback of the loading cover
// and fills the post-game last.
void GameVictoryWindow::Render(std::int32_t logic, std::int32_t gems, std::int32_t exp,
                               std::vector<LevelReward> rewards) {
    gainedLogic = logic;
    gainedGems = gems;
    gainedExp = exp;
    levelRewards = std::move(rewards);
    if (auto* label = logicLabel.Get()) label->SetText("+" + ScreenText::WholeNumber(logic));
    if (auto* label = gemsLabel.Get()) label->SetText("+" + ScreenText::WholeNumber(gems));
    if (auto* label = expLabel.Get()) label->SetText("+" + ScreenText::WholeNumber(exp));
    if (auto* button = continueButton.Get()) {
        // Render wires the button on each call; without clearing it first, a second Render would
        // make one press run Continue twice.
        button->onClick.RemoveAll();
        const Platform::WeakRef<GameVictoryWindow> self(this);
        button->onClick.Add([self] {
            if (auto* window = self.Get()) window->Continue();
        });
    }
    Quarvel::Audio::Music::MusicManager::Instance().StopAll(true, 1, false);
    Quarvel::Audio::Sounds::SoundManager::Instance().PlaySound("victory");
    UIManager::Instance().ToggleWindow(this, true, DisableMode::Siblings, true, 0.5f);
}

void GameVictoryWindow::Continue() {
    const Platform::WeakRef<GameVictoryWindow> self(this);
    LoadingCover::Cover([self] {
        auto* window = self.Get();
        if (!window) return;
        auto& ui = UIManager::Instance();
        if (auto* parent = window->parent.Get()) {
            // Walks a copy of the list, so the loop stays valid if closing a window changes the
            // parent's children.
            for (const auto& child : std::vector(parent->children))
                if (auto* sibling = child.Get()) ui.ToggleWindow(sibling, false, DisableMode::None, true, 0);
        }
        auto* post = ui.GetWindow<GamePostGameWindow>("GamePostGame");
        if (post) ui.ToggleWindow(post, true, DisableMode::None, false, 3);
        // Stands outside the checks on the post-game window, so the cover lifts even when that
        // window is not found.
        LoadingCover::Uncover();
        if (post)
            post->Render(window->gainedLogic, window->gainedGems, window->gainedExp, window->levelRewards);
    });
}
