// GameResultWindow: the verdict on one answer ("GameResult"): "Correct!", "Incorrect!" or "Time's
// Up!", the question's fact, and in Battle and Category after a wrong or missed answer (not in a
// bonus round) the paid revive beside continuing while out.
#pragma once

#include "shell/SlideWindow.h"

#include "platform/tween/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TriviaQuestion;
struct LevelReward;

class GameResultWindow : public Platform::Component<GameResultWindow, Quarvel::UI::SlideWindow> {
  public:
    enum class Result { Incorrect = 0, Correct = 1, Missed = 2 };
    // What a player who is out takes home, computed here from the match score.
    struct LocalRewards {
        std::int32_t logic = 0;
        std::int32_t gems = 0;
        std::int32_t exp = 0;
        std::vector<LevelReward> rewards;
    };

    // With the window's own revive and continue.
    void Render(Result result, std::shared_ptr<TriviaQuestion> question);
    void Render(Result result, std::shared_ptr<TriviaQuestion> question, std::function<void()> onRevive,
                std::function<void(bool dead)> onContinue);

    // "game/revive": on success the new gems and price, then the standings.
    void Revive();
    // On to the standings, or (dead) to the post-game with the rewards of the match score.
    void Continue(bool dead);
    // The rewards of a player knocked out with `gameScore`, at `level` with `exp` experience.
    static LocalRewards RewardsFor(std::int32_t gameScore, std::int32_t level, std::int32_t exp);

    Platform::WeakRef<Platform::Label> typeLabel;
    Platform::WeakRef<Platform::Label> factLabel;
    Platform::WeakRef<Platform::Label> reviveCostLabel;
    Platform::WeakRef<Platform::Button> continueButton;
    Platform::WeakRef<Platform::Button> reviveButton;
    Platform::WeakRef<Platform::Label> markLabel;    // a tick, a cross or a clock beside the verdict
    Platform::WeakRef<Platform::Image> resultBadge;  // the verdict's colour behind the mark
    Platform::Color correctColor{0.184f, 0.749f, 0.443f, 1};
    Platform::Color incorrectColor{0.898f, 0.282f, 0.302f, 1};
    Platform::Color missedColor{1.0f, 0.541f, 0.239f, 1};

  private:
    // Closes the match windows beside this one, opens `windowId` and uncovers; then `opened`.
    void SwitchTo(const char* windowId, std::function<void()> opened = {});
};
