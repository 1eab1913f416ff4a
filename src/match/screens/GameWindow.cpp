// GameWindow: the round intro, then the question screen.
#include "match/screens/GameWindow.h"

#include "match/GameManager.h"
#include "match/LoadingCover.h"
#include "match/TriviaQuestion.h"
#include "match/screens/GameQuestionWindow.h"

#include "audio/SoundManager.h"
#include "shell/UIManager.h"

#include <fmt/format.h>

using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

namespace {

// Runs the round intro as a chain in which the end of each sound or reveal starts the next step:
// Play announces the category, PlayTopic the topic, and OpenQuestion shows the question. A
// Category game starts at the topic. Every Play takes a new number from the intro counter, and the
// later steps compare it before going on, so a newer Play or a Stop ends the chain.
void PlaySound(const std::string& name, std::function<void()> onDone) {
    Quarvel::Audio::Sounds::SoundManager::Instance().PlaySound(
        name, 0, false, [onDone = std::move(onDone)](const auto*) { onDone(); });
}

// The bonus flag wins over the number: round 4 gives "Round 4", or "Bonus Round!" when it is set.
// It is read afresh for the intro and for the question screen.
std::string Header(std::int32_t round) {
    return Trivia::GameManager::Instance().bonus ? "Bonus Round!" : fmt::format("Round {}", round);
}

}  // namespace

void GameWindow::Play(std::int32_t round, std::int64_t due, std::shared_ptr<TriviaCategory> category,
                      std::shared_ptr<TriviaTopic> topic, std::shared_ptr<TriviaQuestion> question) {
    // If this makes intro 5 and Stop then makes it 6, each callback still holding 5 returns
    // without doing anything.
    const std::uint64_t mine = ++intro;
    const Platform::WeakRef<GameWindow> self(this);
    if (auto* label = roundLabel.Get()) label->SetText(Header(round));
    const bool categoryGame = Trivia::GameManager::Instance().gameMode == GameMode::Category;
    if (!categoryGame) {
        PlaySound(round == 1 ? "first_category" : "next_category",
                  [self, mine, round, due, category, topic, question] {
                      auto* game = self.Get();
                      if (!game || game->intro != mine) return;
                      // Checks the number again, because the reveal takes time in which another
                      // intro may have started.
                      auto next = [self, mine, round, due, topic, question] {
                          auto* shown = self.Get();
                          if (shown && shown->intro == mine) shown->PlayTopic(round, due, topic, question);
                      };
                      if (auto* select = game->selectionWindow.Get()) {
                          select->Select("Category", category ? category->name : "", next);
                      } else {
                          // Without a reveal panel the chain goes straight on, so the question is
                          // still reached.
                          next();
                      }
                  });
    }
    if (auto* select = selectionWindow.Get())
        UIManager::Instance().ToggleWindow(select, true, DisableMode::Siblings, true, 0.5f);
    // The panel is told to open before the cover lifts, so the intro is not preceded by the screen
    // behind it.
    LoadingCover::Uncover();
    // The other modes get here through the category callback above; calling it for them too would
    // run the topic twice.
    if (categoryGame) PlayTopic(round, due, std::move(topic), std::move(question));
}

void GameWindow::PlayTopic(std::int32_t round, std::int64_t due, std::shared_ptr<TriviaTopic> topic,
                           std::shared_ptr<TriviaQuestion> question) {
    // Reads the counter without raising it, since the topic belongs to the intro that Play began.
    const std::uint64_t mine = intro;
    const Platform::WeakRef<GameWindow> self(this);
    PlaySound("topic_select", [self, mine, round, due, topic, question] {
        auto* game = self.Get();
        if (!game || game->intro != mine) return;
        auto next = [self, mine, round, due, question] {
            // The question opens when this sound is done, after one more check that the intro is
            // still current.
            PlaySound("question_select", [self, mine, round, due, question] {
                auto* shown = self.Get();
                if (shown && shown->intro == mine) shown->OpenQuestion(round, due, question);
            });
        };
        if (auto* select = game->selectionWindow.Get()) {
            select->Select("Topic", topic ? topic->name : "", next);
        } else {
            next();
        }
    });
}

void GameWindow::OpenQuestion(std::int32_t round, std::int64_t due,
                              std::shared_ptr<TriviaQuestion> question) {
    auto& manager = Trivia::GameManager::Instance();
    auto* screen = manager.QuestionScreen();
    if (!screen) return;
    UIManager::Instance().ToggleWindow(screen, true, DisableMode::Others, true, 0.5f);
    // The question is captured with the callback, so an answer is submitted for the question that
    // was on screen, whatever the manager holds by then.
    screen->Render(question, due, Header(round), [question](const TriviaAnswer* answer, bool skipAudio) {
        Trivia::GameManager::Instance().SubmitAnswer(question, answer, skipAudio);
    });
}
