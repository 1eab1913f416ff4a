// MatchScreenSamples: a question in play, an answered question with the others' answers, the point
// list and a level-up.
#include "match/screens/MatchScreenSamples.h"

#include "match/GameManager.h"
#include "match/TriviaQuestion.h"
#include "match/screens/GamePostGameWindow.h"
#include "match/screens/LevelUpWindow.h"
#include "match/screens/VersusModeWindow.h"

#include "platform/core/Time.h"
#include "shell/UIManager.h"

#include <memory>

namespace MatchScreenSamples {

namespace {

// Builds a new question on each call, so staging one window cannot alter the question shown in
// another.
std::shared_ptr<TriviaQuestion> SampleQuestion() {
    auto category = std::make_shared<TriviaCategory>();
    category->name = "Science";
    auto topic = std::make_shared<TriviaTopic>();
    topic->name = "Our Solar System";
    topic->category = category;
    auto question = std::make_shared<TriviaQuestion>();
    question->id = 1;
    question->name = "Which planet has the most known moons?";
    question->topic = topic;
    // Ids run from 10 in list order: Saturn 10, Jupiter 11, Uranus 12, Neptune 13. Stage relies on
    // this when it looks up survey counts and picks out the wrong answer, so a change here must be
    // made there too.
    int id = 10;
    for (const auto& [name, correct] : {std::pair{"Saturn", true}, std::pair{"Jupiter", false},
                                        std::pair{"Uranus", false}, std::pair{"Neptune", false}}) {
        TriviaAnswer answer;
        answer.id = id++;
        answer.name = name;
        answer.correctAnswer = correct;
        question->answers.push_back(answer);
    }
    return question;
}

}  // namespace

void Stage(std::string_view windowId) {
    auto& ui = Quarvel::UI::UIManager::Instance();
    auto& game = Trivia::GameManager::Instance();
    // The deadline is a point in time in Unix milliseconds, not a duration: 14 seconds from now.
    const std::int64_t due = Platform::Time::Instance().UnixMillis() + 14'000;
    if (windowId == GameQuestionWindow::BattleId) {
        if (auto* screen = ui.GetWindow<GameQuestionWindow>(windowId)) {
            // No answer handler is passed, as a sample has no match to submit to.
            screen->Render(SampleQuestion(), due, "Round 3", nullptr);
            screen->IncrementScore(1250);
        }
    } else if (windowId == GameQuestionWindow::VersusId) {
        auto* screen = ui.GetWindow<VersusModeWindow>(windowId);
        if (!screen) return;
        // Written to the shared game state before RenderPlayers, which is called without
        // arguments. The ids run without gaps from 9001, as the score loop below needs.
        game.players = {
            {Role::Player, 9001, "Nova", true, true},    {Role::Player, 9002, "Quill", true, true},
            {Role::Player, 9003, "Pip", true, true},     {Role::Player, 9004, "Marlo", true, true},
            {Role::Player, 9005, "Juniper", true, true}, {Role::Player, 9006, "Oz", true, true},
            {Role::Player, 9007, "Wren", true, true},    {Role::Player, 9008, "Bartholomew", true, true}};
        screen->Clear();
        screen->RenderPlayers();
        // A full room: the strip must fit eight at every size.
        const std::int32_t scores[] = {900, 650, 1200, 300, 1450, 0, 800, 2100};
        // Scores pair with players by position: i = 0 gives Nova 900, i = 5 gives Oz 0 and i = 7
        // gives Bartholomew 2100. Both lists must stay at eight entries.
        for (std::int64_t i = 0; i < 8; ++i) screen->IncrementPlayerScore(9001 + i, scores[i], true);
        screen->Render(SampleQuestion(), due, "Round 5", nullptr);
        screen->IncrementScore(900);
        const std::int32_t survey[] = {2, 1, 0, 1};
        for (std::size_t i = 0; i < screen->answerItems.size(); ++i) {
            auto* item = screen->answerItems[i].Get();
            if (!item || !item->Answer()) continue;
            // The count is found by answer id, not by the item's place on screen: Jupiter, id 11,
            // takes index 1 and so shows 1, while Uranus takes index 2 and shows 0.
            item->SetSurveyCount(survey[item->Answer()->id - 10]);
            if (item->Answer()->correctAnswer) {
                // Two bots land on the right answer with points and one on Jupiter with 0, so the
                // picture holds both outcomes.
                item->AddBot(nullptr, 300);
                item->AddBot(nullptr, 250);
            } else if (item->Answer()->id == 11) {
                item->AddBot(nullptr, 0);
            }
        }
        // A second pass, so that the survey counts and the bots are on all answers before Jupiter,
        // a wrong one, is submitted as the player's choice.
        for (const auto& entry : screen->answerItems) {
            auto* item = entry.Get();
            if (item && item->Answer() && item->Answer()->id == 11) {
                item->Submit(true);
                break;
            }
        }
    } else if (windowId == "GamePostGame") {
        // Only the list is filled here; AfterOpen does the drawing. It mixes repeated types with a
        // negative entry and adds up to 2100.
        game.pointEntries = {{ScoreType::Correct, 300},      {ScoreType::Correct, 250},
                             {ScoreType::LifelineUsed, 100}, {ScoreType::Incorrect, -250},
                             {ScoreType::Correct, 1200},     {ScoreType::Victory, 500}};
    } else if (windowId == "LevelUp") {
        if (auto* window = ui.GetWindow<LevelUpWindow>(windowId)) {
            // One of each reward type named here, so the picture shows the different icons side by
            // side.
            window->Render(7, {{LevelRewardType::Gem, 10},
                               {LevelRewardType::Logic, 100},
                               {LevelRewardType::Ticket, 1},
                               {LevelRewardType::Skip, 1},
                               {LevelRewardType::Survey, 1},
                               {LevelRewardType::Reduce, 1},
                               {LevelRewardType::Retries, 1}});
        }
    }
}

// The post-game renders once it is open; its list is shown whole.
void AfterOpen(std::string_view windowId) {
    if (windowId != "GamePostGame") return;
    auto* post = Quarvel::UI::UIManager::Instance().GetWindow<GamePostGameWindow>(windowId);
    if (!post) return;
    post->Render(820, 35, 1450, {});
    // Fires the button's own click handlers, as a press would. It has to follow Render, which
    // gives the window its content.
    if (auto* action = post->actionButton.Get()) action->onClick.Invoke();
}

}  // namespace MatchScreenSamples
