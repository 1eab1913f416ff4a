// GameResultWindow: the verdict, the fact, the revive and the way on.
#include "match/screens/GameResultWindow.h"

#include "match/GameManager.h"
#include "match/LevelReward.h"
#include "match/LoadingCover.h"
#include "match/TriviaQuestion.h"
#include "match/screens/GamePostGameWindow.h"
#include "match/screens/ScreenText.h"

#include "audio/SoundManager.h"
#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "persist/Player.h"
#include "platform/core/Log.h"
#include "shell/UIManager.h"
#include "social/ProfileManager.h"
#include "store/StoreWindow.h"

using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;
using Sounds = Quarvel::Audio::Sounds::SoundManager;

namespace {

// The server's refusal of a revive the player has too few gems for.
constexpr const char* ReviveInsufficient = "revive/insufficient";

// Closes every window beside `window` under its parent, `window` included.
void CloseFamily(Quarvel::UI::Window& window) {
    auto& ui = UIManager::Instance();
    Quarvel::UI::Window* parent = window.parent.Get();
    // A window without a parent has no family to walk, so it is closed alone.
    if (!parent) {
        ui.ToggleWindow(&window, false, DisableMode::None, true, 0);
        return;
    }
    // The loop runs over a copy of the list, because closing a window may change parent->children
    // and invalidate the iteration.
    for (const auto& child : std::vector(parent->children))
        if (auto* sibling = child.Get()) ui.ToggleWindow(sibling, false, DisableMode::None, true, 0);
}

}  // namespace

void GameResultWindow::Render(Result result, std::shared_ptr<TriviaQuestion> question) {
    // This overload supplies the window's own Revive and Continue as handlers. They hold a weak
    // reference, since the buttons' callbacks can outlive the window.
    const Platform::WeakRef<GameResultWindow> self(this);
    Render(
        result, std::move(question),
        [self] {
            if (auto* window = self.Get()) window->Revive();
        },
        [self](bool dead) {
            if (auto* window = self.Get()) window->Continue(dead);
        });
}

void GameResultWindow::Render(Result result, std::shared_ptr<TriviaQuestion> question,
                              std::function<void()> onRevive, std::function<void(bool dead)> onContinue) {
    // Mode and bonus are copied now and handed to the opening callback by value, so the sound fits
    // this result even if the match moves on before the callback runs.
    const auto& manager = Trivia::GameManager::Instance();
    const GameMode mode = manager.gameMode;
    const bool bonus = manager.bonus;
    UIManager::Instance().ToggleWindow(this, true, DisableMode::None, true, 0.5f, [result, mode, bonus] {
        // A time-out makes no sound here; only a wrong answer does, and not in TimeTrial or
        // Versus.
        if (result == Result::Incorrect && mode != GameMode::TimeTrial && mode != GameMode::Versus)
            Sounds::Instance().PlaySound(bonus ? "bonus_incorrect" : "revive_prompt");
    });

    const char* verdict = result == Result::Correct     ? "Correct!"
                          : result == Result::Incorrect ? "Incorrect!"
                                                        : "Time's Up!";
    if (auto* label = typeLabel.Get()) label->SetText(verdict);
    if (auto* label = markLabel.Get())
        label->SetText(result == Result::Correct     ? "\u2713"
                       : result == Result::Incorrect ? "\u2717"
                                                     : "\u23F1");
    if (auto* badge = resultBadge.Get())
        badge->SetColor(result == Result::Correct     ? correctColor
                        : result == Result::Incorrect ? incorrectColor
                                                      : missedColor);

    const bool elimination = mode == GameMode::Battle || mode == GameMode::Category;
    // A wrong answer in Battle without a bonus is not free: the revive button appears and Continue
    // receives dead = true. The same answer in Versus, or in a bonus question, is free: no revive
    // is offered and Continue receives false.
    const bool free = result == Result::Correct || bonus || !elimination;
    if (auto* button = continueButton.Get()) {
        // The window is rendered again for later questions, so the old handlers must go, or one
        // click would also run the callbacks of earlier results.
        button->onClick.RemoveAll();
        button->onClick.Add([onContinue, free] {
            if (onContinue) onContinue(!free);
        });
    }
    if (auto* button = reviveButton.Get()) {
        button->GetNode().SetActive(!free);
        button->onClick.RemoveAll();
        if (!free) {
            button->onClick.Add([onRevive] {
                if (onRevive) onRevive();
            });
        }
    }
    if (auto* label = reviveCostLabel.Get()) label->SetText(ScreenText::WholeNumber(manager.reviveCost));
    if (auto* label = factLabel.Get())
        label->SetText(question && question->hasFact ? question->fact
                                                     : "There is no fact for this question!");
}

void GameResultWindow::SwitchTo(const char* windowId, std::function<void()> opened) {
    const Platform::WeakRef<GameResultWindow> self(this);
    // windowId is captured as a bare pointer and read when the cover calls back, so callers must
    // pass text that lives that long, such as a literal. If this window is gone by then, the
    // closing is skipped but the target still opens.
    LoadingCover::Cover([self, windowId, opened = std::move(opened)] {
        if (auto* window = self.Get()) CloseFamily(*window);
        UIManager::Instance().ToggleWindow(windowId, true, DisableMode::None, false, 3);
        LoadingCover::Uncover();
        if (opened) opened();
    });
}

void GameResultWindow::Revive() {
    const Platform::WeakRef<GameResultWindow> self(this);
    APIMessage(Quarvel::API::Messages::GameRevive, {{"game", Trivia::GameManager::Instance().GameId()}})
        .Send([self](const APIResponse& reply) {
            // On any error the gems, the cost and the window stay as they were, so the player can
            // press the button again.
            if (reply.isError) {
                // Too few gems: the gem store opens over the offer, which stays for another try.
                // The store goes with the offer: it must not cover whatever the match shows next.
                if (reply.error == ReviveInsufficient) {
                    Sounds::Instance().PlaySound("cant_afford");
                    StoreWindow::OpenFor(StoreItemKind::Gems, self.Get());
                }
                return;
            }
            const auto& data = DataReader::Data(reply);
            // The current value is passed as the fallback, so a reply without "gems" leaves the
            // balance alone. The next cost below is read in the same way.
            if (auto local = ProfileManager::Instance().LocalProfile())
                local->gems = DataReader::Int32(data, "gems", local->gems);
            auto& manager = Trivia::GameManager::Instance();
            manager.reviveCost = DataReader::Int32(data, "nextCost", manager.reviveCost);
            // Stopping comes first; after the confirmation sound it would cut that off too.
            Sounds::Instance().StopAll(true);
            Sounds::Instance().PlaySound("revive_confirmation");
            // The balance and the cost are updated even if the window has gone; only the switch of
            // screens depends on it.
            if (auto* window = self.Get()) window->SwitchTo("GameMidRound");
        });
}

void GameResultWindow::Continue(bool dead) {
    auto& manager = Trivia::GameManager::Instance();
    if (!dead) {
        // TimeTrial has no stop at the mid-round screen: just this window closes, without the
        // loading cover.
        if (manager.gameMode == GameMode::TimeTrial) {
            UIManager::Instance().ToggleWindow(this, false, DisableMode::None, true, 0.5f);
        } else {
            SwitchTo("GameMidRound");
        }
        return;
    }
    Platform::Log::Info("GameScore: {}", manager.gameScore);
    auto local = ProfileManager::Instance().LocalProfile();
    // The rewards are worked out before the cover starts and travel by value, so later changes to
    // the score or profile do not alter them. Without a profile the player counts as level 1 with
    // no experience.
    const LocalRewards gained =
        RewardsFor(manager.gameScore, local ? local->Level() : 1, local ? local->exp : 0);
    LoadingCover::Cover([gained] {
        auto* post = UIManager::Instance().GetWindow<GamePostGameWindow>("GamePostGame");
        if (!post) {
            Platform::Log::Error("No post-game screen to show the rewards on");
            // The cover has to be lifted on this path as well, or it would stay over the game.
            LoadingCover::Uncover();
            return;
        }
        // This closes the post-game window along with its siblings, so it must come before the
        // toggle that opens it.
        CloseFamily(*post);
        UIManager::Instance().ToggleWindow(post, true, DisableMode::None, false, 3);
        LoadingCover::Uncover();
        post->Render(gained.logic, gained.gems, gained.exp, gained.rewards);
    });
}

GameResultWindow::LocalRewards GameResultWindow::RewardsFor(std::int32_t gameScore, std::int32_t level,
                                                            std::int32_t exp) {
    LocalRewards result;
    // Fractions are dropped: a score of 4500 gives 45 logic, 3 gems and 174 experience (4500 /
    // 25.75 is about 174.76).
    result.logic = gameScore / 100;
    result.gems = gameScore / 1500;
    result.exp = static_cast<std::int32_t>(static_cast<float>(gameScore) / 25.75f);
    // The level is looked up from the old experience plus the gain. If it is not above the current
    // one, the reward list stays empty.
    const std::int32_t reached = Player::Instance().ExperienceToLevel(exp + result.exp);
    if (reached <= level) return result;
    std::int32_t each = 0;
    // Each level gained adds 1 below level 10 and a tenth of its number from there on. Going from
    // 18 to 21 adds 2 + 2 + 1 = 5, which makes 50 gems, 500 logic and 5 of each other reward.
    for (std::int32_t n = reached; n > level; --n) each += n < 10 ? 1 : n / 10;
    // These level rewards stay in their own list; they are not added to result.gems or
    // result.logic.
    result.rewards = {{LevelRewardType::Gem, 10 * each}, {LevelRewardType::Logic, 100 * each},
                      {LevelRewardType::Ticket, each},   {LevelRewardType::Skip, each},
                      {LevelRewardType::Survey, each},   {LevelRewardType::Reduce, each},
                      {LevelRewardType::Retries, each}};
    return result;
}
