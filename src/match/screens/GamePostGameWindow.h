// GamePostGameWindow: the post-game ("GamePostGame"). First the point list, one line counting up after
// the other; then the logic, gem and experience counters, each credited to the local profile as it
// finishes, with the level-up window when the experience reached a new level. One action button skips
// each animated phase and then leads on; its last press returns to the main menu.
#pragma once

#include "match/LevelReward.h"
#include "match/screens/PostGameParts.h"
#include "shell/Window.h"

#include "platform/tween/Ease.h"
#include "platform/tween/Vec2.h"
#include "platform/ui/Button.h"
#include "platform/ui/Node.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <vector>

class GamePostGameWindow : public Platform::Component<GamePostGameWindow, Quarvel::UI::Window> {
  public:
    enum class Phase { Opened, Score, Transition, Rewards, Done };

    void OnInitialized() override;
    void OnWindowOpened() override;

    // Called once the window is open: the controller's point entries, then these gains.
    void Render(std::int32_t logic, std::int32_t gems, std::int32_t exp, std::vector<LevelReward> rewards);

    Phase CurrentPhase() const { return phase; }

    Platform::WeakRef<PointRow> pointTemplate;
    Platform::WeakRef<Platform::Node> pointParent;
    float fadeTime = 0.4f;
    float fadeDelay = 0.1f;
    Platform::Ease transitionEaseType = Platform::Ease::OutCubic;
    Platform::WeakRef<Platform::Node> scoreGroup;
    Platform::WeakRef<Platform::OpacityGroup> scoreCanvas;
    Platform::WeakRef<Platform::Node> rewardGroup;
    Platform::WeakRef<Platform::OpacityGroup> rewardCanvas;
    Platform::WeakRef<RewardCounter> logicReward;
    Platform::WeakRef<RewardCounter> gemReward;
    Platform::WeakRef<ExpRewardCounter> expReward;
    Platform::WeakRef<Platform::Button> actionButton;
    Platform::WeakRef<Platform::Node> skipButton;
    Platform::WeakRef<Platform::Node> continueButton;

    std::int32_t count = 0;
    std::int32_t gainedLogic = 0;
    std::int32_t gainedGems = 0;
    std::int32_t gainedExp = 0;
    std::vector<LevelReward> levelRewards;
    Platform::Vec2 scoreStart{0, 0};
    Platform::Vec2 rewardStart{0, 0};

  private:
    void RenderScore();
    void ShowNextEntry();
    void SkipScore();
    void ToRewards();
    void RenderRewards();
    void SkipRewards();
    void CreditLogic();
    void CreditGems();
    void CreditExp();
    void LevelUp();
    void Finish();
    void ReturnToMenu();
    void SetAction(bool skipping, std::function<void()> action);
    void DestroyRows();

    Phase phase = Phase::Opened;
    bool creditedLogic = false, creditedGems = false, creditedExp = false;
    int generation = 0;  // bumped by a skip, so the rows of an earlier run stop chaining
};
