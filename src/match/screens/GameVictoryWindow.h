// GameVictoryWindow: the victory screen before the post-game ("GameVictory"), with what was won.
#pragma once

#include "match/LevelReward.h"
#include "shell/Window.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <vector>

class GameVictoryWindow : public Platform::Component<GameVictoryWindow, Quarvel::UI::Window> {
  public:
    // Keeps the gains for the post-game, plays "victory" and opens the window.
    void Render(std::int32_t logic, std::int32_t gems, std::int32_t exp, std::vector<LevelReward> rewards);
    // The continue button: on to the post-game with the kept gains.
    void Continue();

    Platform::WeakRef<Platform::Label> logicLabel;
    Platform::WeakRef<Platform::Label> gemsLabel;
    Platform::WeakRef<Platform::Label> expLabel;
    Platform::WeakRef<Platform::Button> continueButton;

    std::int32_t gainedLogic = 0;
    std::int32_t gainedGems = 0;
    std::int32_t gainedExp = 0;
    std::vector<LevelReward> levelRewards;
};
