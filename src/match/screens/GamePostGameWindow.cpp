// GamePostGameWindow: the point list, the reward counters and the way back to the main menu.
#include "match/screens/GamePostGameWindow.h"

#include "match/GameManager.h"
#include "match/LevelReward.h"
#include "match/LoadingCover.h"
#include "match/screens/LevelUpWindow.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "platform/core/Log.h"
#include "platform/tween/TweenScheduler.h"
#include "shell/UIManager.h"
#include "social/ProfileManager.h"

using Platform::Log;
using Platform::TweenScheduler;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

// Runs the post-game as a chain of phases: score rows, a transition, reward counters, then the way
// out. OnInitialized notes where the two panels rest, so that later runs can put them back after
// the transition has moved them. Render must follow OnWindowOpened, which hides both panels and
// resets the counters; from there each step starts the next from its completion callback or from
// the action button. The callbacks compare the generation they captured with the current one, so a
// skip or a reopening cuts off the older chain. The gains reach the local profile through the
// Credit methods, whose flags let each gain count once.
void GamePostGameWindow::OnInitialized() {
    if (auto* panel = scoreGroup.Get()) scoreStart = panel->AnchoredPosition();
    if (auto* panel = rewardGroup.Get()) rewardStart = panel->AnchoredPosition();
}

// Raising the generation first makes callbacks still pending from an earlier opening do nothing.
// The alphas go back to 1 because the transition leaves the score canvas at 0.
void GamePostGameWindow::OnWindowOpened() {
    ++generation;
    phase = Phase::Opened;
    DestroyRows();
    if (auto* panel = scoreGroup.Get()) panel->SetActive(false);
    if (auto* panel = rewardGroup.Get()) panel->SetActive(false);
    if (auto* group = scoreCanvas.Get()) group->SetAlpha(1);
    if (auto* group = rewardCanvas.Get()) group->SetAlpha(1);
    // The cast gives the list one element type; without it the braces would mix two pointer types
    // and not compile.
    for (auto* counter : {logicReward.Get(), gemReward.Get(), static_cast<RewardCounter*>(expReward.Get())}) {
        if (counter) counter->Reset();
    }
    // The bar starts from where the player stands now, not from an earlier match's post-game.
    if (const auto profile = ProfileManager::Instance().LocalProfile(); profile && expReward) {
        expReward->Render(static_cast<float>(profile->exp));
    }
}

void GamePostGameWindow::DestroyRows() {
    auto* parent = pointParent.Get();
    if (!parent) return;
    const Platform::Node* templ = pointTemplate ? &pointTemplate->GetNode() : nullptr;
    for (const auto& child : parent->Children()) {
        if (child.get() != templ) child->Destroy();
    }
}

// One button serves every phase, so the old handler is removed before the new one is added;
// otherwise a press would run both. An empty action leaves the button without effect, which the
// transition and the return to the menu use. The two faces show whether a press skips or
// continues.
void GamePostGameWindow::SetAction(bool skipping, std::function<void()> action) {
    if (auto* face = skipButton.Get()) face->SetActive(skipping);
    if (auto* face = continueButton.Get()) face->SetActive(!skipping);
    auto* button = actionButton.Get();
    if (!button) return;
    button->onClick.RemoveAll();
    if (action) button->onClick.Add(std::move(action));
}

void GamePostGameWindow::Render(std::int32_t logic, std::int32_t gems, std::int32_t exp,
                                std::vector<LevelReward> rewards) {
    gainedLogic = logic;
    gainedGems = gems;
    gainedExp = exp;
    levelRewards = std::move(rewards);
    // New gains may be credited again; the flags must be cleared before any counter or skip can
    // run.
    creditedLogic = creditedGems = creditedExp = false;
    RenderScore();
}

namespace {

// The action button's press in an animated phase: sounds stop before the phase changes.
std::function<void()> Silenced(std::function<void()> action) {
    return [action = std::move(action)] {
        Quarvel::Audio::Sounds::SoundManager::Instance().StopAll(true);
        action();
    };
}

}  // namespace

void GamePostGameWindow::RenderScore() {
    ++generation;
    phase = Phase::Score;
    DestroyRows();
    if (auto* panel = scoreGroup.Get()) {
        // An earlier transition left this panel moved up, so it returns to its resting place
        // before it is shown.
        panel->SetAnchoredPosition(scoreStart);
        panel->SetActive(true);
    }
    if (auto* panel = rewardGroup.Get()) {
        panel->SetActive(false);
        panel->SetAnchoredPosition(rewardStart);
    }
    Platform::WeakRef<GamePostGameWindow> self(this);
    SetAction(true, Silenced([self] {
                  if (auto* w = self.Get()) w->SkipScore();
              }));
    Log::Info("Rendering {} Point Entries!", Trivia::GameManager::Instance().pointEntries.size());
    count = 0;
    ShowNextEntry();
}

// Shows one row and lets its completion call this method again. With three entries, count goes 0,
// 1, 2, and the fourth call finds count at 3 and turns the button to continue. An empty list, or a
// missing template or parent, gets there on the first call.
void GamePostGameWindow::ShowNextEntry() {
    const auto& entries = Trivia::GameManager::Instance().pointEntries;
    Platform::WeakRef<GamePostGameWindow> self(this);
    auto* templ = pointTemplate.Get();
    auto* parent = pointParent.Get();
    if (count < static_cast<std::int32_t>(entries.size()) && templ && parent) {
        auto* row = templ->GetNode().Instantiate(*parent).GetComponent<PointRow>();
        const PointEntry entry = entries[static_cast<std::size_t>(count)];
        // Counted before the row renders, so the completion callback finds the next index however
        // soon it runs.
        ++count;
        const int run = generation;
        if (row) {
            row->Render(entry, [self, run] {
                auto* w = self.Get();
                if (w && w->generation == run) w->ShowNextEntry();
            });
            return;
        }
    }
    SetAction(false, Silenced([self] {
                  if (auto* w = self.Get()) w->ToRewards();
              }));
}

void GamePostGameWindow::SkipScore() {
    ++generation;  // no row of the sequence chains on after this
    // Rows already shown, including one still counting, are removed and the whole list is drawn
    // anew with final values, so no entry appears twice.
    DestroyRows();
    const auto& entries = Trivia::GameManager::Instance().pointEntries;
    if (auto* templ = pointTemplate.Get(); templ && pointParent) {
        for (const auto& entry : entries) {
            if (auto* row = templ->GetNode().Instantiate(*pointParent).GetComponent<PointRow>()) {
                row->RenderImmediate(entry);
            }
        }
    }
    count = static_cast<std::int32_t>(entries.size());
    Platform::WeakRef<GamePostGameWindow> self(this);
    SetAction(false, Silenced([self] {
                  if (auto* w = self.Get()) w->ToRewards();
              }));
}

void GamePostGameWindow::ToRewards() {
    phase = Phase::Transition;
    SetAction(false, nullptr);
    auto& tweens = TweenScheduler::Instance();
    Platform::WeakRef<GamePostGameWindow> self(this);
    // Half the window's height in whole units: 1335.8 becomes 1335, then 667. The score panel
    // slides to 667 while it fades out, and the reward panel comes up from -667.
    const float half = static_cast<float>(static_cast<int>(GetNode().RectSize().y) / 2);
    const auto setScoreAlpha = [self](const float& a) {
        auto* w = self.Get();
        if (auto* g = w ? w->scoreCanvas.Get() : nullptr) g->SetAlpha(a);
    };
    if (auto* panel = scoreGroup.Get()) {
        const Platform::Vec2 from = panel->AnchoredPosition();
        tweens
            .To(from, Platform::Vec2{from.x, half}, fadeTime,
                [self](const Platform::Vec2& p) {
                    auto* w = self.Get();
                    if (auto* n = w ? w->scoreGroup.Get() : nullptr) n->SetAnchoredPosition(p);
                })
            .SetDelay(fadeDelay)
            .SetEase(transitionEaseType)
            .Link(Lifetime());
    }
    // The fade runs even without a canvas, from 1, because its completion starts the second half
    // of the transition. With the default delay of 0.1 and fade of 0.4, each half takes 0.5.
    const float scoreAlpha = scoreCanvas ? scoreCanvas->Alpha() : 1.0f;
    const int run = generation;
    tweens.To(scoreAlpha, 0.0f, fadeTime, setScoreAlpha)
        .SetDelay(fadeDelay)
        .SetEase(transitionEaseType)
        .Link(Lifetime())
        .OnComplete([self, half, run] {
            auto* w = self.Get();
            if (!w || w->generation != run) return;
            // Made transparent and moved below before it is activated, so the panel does not flash
            // at its resting place.
            if (auto* g = w->rewardCanvas.Get()) g->SetAlpha(0);
            if (auto* panel = w->rewardGroup.Get()) {
                panel->SetAnchoredPosition({w->rewardStart.x, -half});
                panel->SetActive(true);
            }
            if (auto* panel = w->scoreGroup.Get()) panel->SetActive(false);
            auto& t = TweenScheduler::Instance();
            t.To(Platform::Vec2{w->rewardStart.x, -half}, w->rewardStart, w->fadeTime,
                 [self](const Platform::Vec2& p) {
                     auto* win = self.Get();
                     if (auto* n = win ? win->rewardGroup.Get() : nullptr) n->SetAnchoredPosition(p);
                 })
                .SetDelay(w->fadeDelay)
                .SetEase(w->transitionEaseType)
                .Link(w->Lifetime());
            t.To(0.0f, 1.0f, w->fadeTime,
                 [self](const float& a) {
                     auto* win = self.Get();
                     if (auto* g = win ? win->rewardCanvas.Get() : nullptr) g->SetAlpha(a);
                 })
                .SetDelay(w->fadeDelay)
                .SetEase(w->transitionEaseType)
                .Link(w->Lifetime())
                .OnComplete([self, run] {
                    auto* win = self.Get();
                    // Reached with the same generation that began the transition, so a window
                    // rendered again in between does not jump to the rewards.
                    if (win && win->generation == run) win->RenderRewards();
                });
        });
}

// The counters run in turn, logic, gems, experience, and each gain is credited when its own
// counter finishes. A missing counter ends the animation through SkipRewards, which still credits
// what is left.
void GamePostGameWindow::RenderRewards() {
    phase = Phase::Rewards;
    Platform::WeakRef<GamePostGameWindow> self(this);
    SetAction(true, Silenced([self] {
                  if (auto* w = self.Get()) w->SkipRewards();
              }));
    auto* logic = logicReward.Get();
    if (!logic) {
        SkipRewards();
        return;
    }
    const int run = generation;
    logic->Render(gainedLogic, [self, run] {
        auto* w = self.Get();
        if (!w || w->generation != run) return;
        w->CreditLogic();
        auto* gems = w->gemReward.Get();
        if (!gems) return w->SkipRewards();
        gems->Render(w->gainedGems, [self, run] {
            auto* win = self.Get();
            if (!win || win->generation != run) return;
            win->CreditGems();
            auto* exp = win->expReward.Get();
            if (!exp) return win->SkipRewards();
            exp->Render(win->gainedExp, [self, run] {
                auto* last = self.Get();
                if (!last || last->generation != run) return;
                last->CreditExp();
                last->Finish();
            });
        });
    });
}

// The generation is raised first so that a counter still running cannot continue the chain. All
// three gains are then credited, and the flags pass over those already done: a skip during the gem
// counter adds gems and experience but not logic again.
void GamePostGameWindow::SkipRewards() {
    ++generation;
    if (auto* counter = logicReward.Get()) counter->RenderImmediate(gainedLogic);
    if (auto* counter = gemReward.Get()) counter->RenderImmediate(gainedGems);
    if (auto* counter = expReward.Get()) counter->RenderImmediate(gainedExp);
    CreditLogic();
    CreditGems();
    CreditExp();
    Finish();
}

void GamePostGameWindow::CreditLogic() {
    if (creditedLogic) return;
    creditedLogic = true;
    // Without a local profile the gain is dropped here, yet the flag stays set.
    if (const auto profile = ProfileManager::Instance().LocalProfile()) profile->logic += gainedLogic;
}

void GamePostGameWindow::CreditGems() {
    if (creditedGems) return;
    creditedGems = true;
    if (const auto profile = ProfileManager::Instance().LocalProfile()) profile->gems += gainedGems;
}

void GamePostGameWindow::CreditExp() {
    if (creditedExp) return;
    creditedExp = true;
    const auto profile = ProfileManager::Instance().LocalProfile();
    if (!profile) return;
    // The threshold and the old experience are read before the gain is added, since the test
    // compares the gain with the gap between them. With 100 needed and 80 held, a gain of 20
    // levels up and 19 does not. The subtraction is done in 64 bits so it cannot overflow.
    const std::int32_t need = profile->ExperienceNeeded();
    const std::int32_t old = profile->exp;
    profile->exp += gainedExp;
    if (static_cast<std::int64_t>(gainedExp) >= static_cast<std::int64_t>(need) - old) LevelUp();
}

void GamePostGameWindow::LevelUp() {
    Log::Info("Leveled Up!");
    const auto profile = ProfileManager::Instance().LocalProfile();
    auto& ui = UIManager::Instance();
    if (auto* window = ui.GetWindow<LevelUpWindow>("LevelUp")) {
        // The experience has already been added, so Level is asked after the gain.
        window->Render(profile ? profile->Level() : 1, levelRewards);
    }
    ui.ToggleWindow("LevelUp", true, DisableMode::None, true, 0.5f);
}

void GamePostGameWindow::Finish() {
    phase = Phase::Done;
    Platform::WeakRef<GamePostGameWindow> self(this);
    SetAction(false, [self] {
        if (auto* w = self.Get()) w->ReturnToMenu();
    });
}

void GamePostGameWindow::ReturnToMenu() {
    SetAction(false, nullptr);  // one way back, however often it is tapped
    auto& music = Quarvel::Audio::Music::MusicManager::Instance();
    music.StopAll(false, 0, false);
    music.PlaySongByGroupName("main_menu");
    // The callback captures nothing from this window, so it can run whether or not the window
    // still exists. The level-up window is closed as well, since it may still be open on top.
    LoadingCover::Cover([] {
        auto& ui = UIManager::Instance();
        ui.ToggleWindow("LevelUp", false, DisableMode::None, false, 0.5f);
        ui.ToggleWindow("Game", false, DisableMode::None, false, 0.5f);
        ui.ToggleWindow("MainSafeArea", true, DisableMode::Others, false, 0.5f);
        // The menu group opens empty by itself: its main menu opens with it.
        ui.ToggleWindow("MainMenu", true, DisableMode::None, false, 0.5f);
        LoadingCover::Uncover({}, 0.5f);
    });
}
