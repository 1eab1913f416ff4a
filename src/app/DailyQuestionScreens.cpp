// DailyQuestionScreens: the main menu's entry points into the match screens.
#include "app/DailyQuestionScreens.h"

#include "match/GameManager.h"
#include "match/TriviaManager.h"
#include "match/screens/GameQuestionWindow.h"
#include "match/screens/GameResultWindow.h"
#include "match/screens/GameSelectWindow.h"
#include "platform/core/Log.h"
#include "shell/UIManager.h"
#include "social/MainMenuWindow.h"

#include <memory>

using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

// Each hook looks its window up when it is called, not now, so installing does not need the
// screens to exist yet. The cell `asked` outlives this function because two hooks share it:
// askQuestion writes the question into it and showResult reads it back.
void InstallDailyQuestionScreens() {
    // The question asked, for the verdict's fact.
    auto asked = std::make_shared<std::shared_ptr<TriviaQuestion>>();
    auto& screens = MainMenuWindow::Hooks().dailyScreens;
    // Asks the match controller on each call, so the menu gets the present state and not one
    // captured at installation.
    MainMenuWindow::Hooks().inGame = [] { return Trivia::GameManager::Instance().HasGame(); };

    screens.presentTopic = [](const std::string& header, const std::string& topic,
                              std::function<void()> onPresented) {
        auto& ui = UIManager::Instance();
        auto* select = ui.GetWindow<GameSelectWindow>("GameSelect");
        if (!select) {
            Platform::Log::Warning("No topic panel to present the daily question on");
            // With no panel to show, the callback still runs at once, so the caller is not left
            // waiting for it.
            if (onPresented) onPresented();
            return;
        }
        // The callback is handed over here and must not be used after this line.
        select->Select(header, topic, std::move(onPresented));
        ui.ToggleWindow(select, true, DisableMode::Siblings, true, 0.5f);
    };

    screens.askQuestion = [asked](const nlohmann::ordered_json& data, const std::string& header,
                                  std::int64_t deadline,
                                  std::function<void(std::optional<std::int32_t>)> onOutcome) {
        auto& ui = UIManager::Instance();
        auto* screen = ui.GetWindow<GameQuestionWindow>(GameQuestionWindow::BattleId);
        const TriviaData content = TriviaManager::ProcessData(data);
        // A missing screen and unusable data share one exit. If both apply, the log names only the
        // missing screen.
        if (!screen || !content.Problem().empty()) {
            Platform::Log::Error("The daily question cannot be shown: {}",
                                 screen ? content.Problem() : "no question screen");
            // The same empty value is passed on when the screen reports no answer, so the receiver
            // cannot tell the two cases apart.
            onOutcome(std::nullopt);
            return;
        }
        *asked = content.question;
        ui.ToggleWindow(screen, true, DisableMode::Others, true, 0.5f);
        // A null answer becomes an empty outcome; otherwise only the answer's id is passed on, so
        // the pointer is not kept beyond the callback.
        screen->Render(content.question, deadline, header, [onOutcome](const TriviaAnswer* answer, bool) {
            onOutcome(answer ? std::optional<std::int32_t>(answer->id) : std::nullopt);
        });
        // No lifelines and no leaving: the daily question is one question on its own.
        if (auto* group = screen->bottomGroup.Get()) group->SetActive(false);
        if (auto* leave = screen->leaveButton.Get()) leave->GetNode().SetActive(false);
    };

    screens.showResult = [asked](DailyQuestionFlow::Result result, std::function<void()> onContinue) {
        auto* window = UIManager::Instance().GetWindow<GameResultWindow>("GameResult");
        if (!window) {
            Platform::Log::Warning("No result screen to show the daily question's verdict on");
            if (onContinue) onContinue();
            return;
        }
        // Every result other than Correct and Incorrect is shown as Missed.
        const auto verdict = result == DailyQuestionFlow::Result::Correct ? GameResultWindow::Result::Correct
                             : result == DailyQuestionFlow::Result::Incorrect
                                 ? GameResultWindow::Result::Incorrect
                                 : GameResultWindow::Result::Missed;
        // `*asked` is a null pointer until askQuestion has got past its checks once.
        window->Render(verdict, *asked, nullptr, [onContinue](bool) {
            if (onContinue) onContinue();
        });
        if (auto* revive = window->reviveButton.Get()) revive->GetNode().SetActive(false);
    };
}
