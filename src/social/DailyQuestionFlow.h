// DailyQuestionFlow: one play-through of the daily question from the main menu: the music fades, the
// intro and topic are announced, the question is asked with 15 seconds to answer, the answer (or the
// skip) goes to the server, the result is shown and, for an answer, the reward: 25 gems for a right
// one, 5 for a wrong one, added to the local profile once the player collects them. Then the menu
// comes back.
//
// The topic presentation, the question and the result are drawn by the match screens, which are
// built apart from the menu; `Screens` are their entry points. Each step waits for the one before
// (a sound's end, a window's entry, a reply); a screen this build lacks is logged and the flow goes
// back to the menu instead of hanging. Main thread only.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class DailyQuestionFlow : public std::enable_shared_from_this<DailyQuestionFlow> {
  public:
    static constexpr std::int32_t rightGems = 25;
    static constexpr std::int32_t wrongGems = 5;
    static constexpr std::int64_t answerMillis = 15'000;

    enum class Result { Correct, Incorrect, Missed };
    struct Screens {
        // "GameSelect": shows the header and the topic's name and opens (Siblings, 0.5 s fade);
        // onPresented runs when its presentation is over.
        std::function<void(const std::string& header, const std::string& topic,
                           std::function<void()> onPresented)>
            presentTopic;
        // "BattleQuestion": opens (Others, 0.5 s fade) without its bottom group and leave button and asks
        // the question in `data` under the header, due at the Unix millisecond `deadline`. onOutcome gets
        // the chosen answer's id, or none when the time ran out.
        std::function<void(const nlohmann::ordered_json& data, const std::string& header,
                           std::int64_t deadline,
                           std::function<void(std::optional<std::int32_t> answerId)> onOutcome)>
            askQuestion;
        // "GameResult": shows the result without a revive; onContinue runs when the player continues.
        std::function<void(Result result, std::function<void()> onContinue)> showResult;
    };

    // `data` is the "question/daily" reply's data: id, category, topic, question, answers.
    DailyQuestionFlow(Screens screens, nlohmann::ordered_json data);

    void Start();
    bool Running() const { return running; }

    // The topic's name in the data ("topic" → "title_en"), or empty.
    static std::string TopicName(const nlohmann::ordered_json& data);
    // Whether the answer with that id is marked correct in the data's answers.
    static bool IsCorrect(const nlohmann::ordered_json& data, std::int32_t answerId);

  private:
    void PresentTopic();
    void AskQuestion();
    void Answered(std::optional<std::int32_t> answerId);
    void ShowAnswerResult(bool correct);
    void Reward(bool correct);
    void ShowSkipResult();
    // Back to the menu: music, loading screen, the match screens away, the menu's area open.
    void BackToMenu(bool rewarded);
    // A screen this build lacks: logged, and the menu comes back.
    void Missing(const char* what);

    Screens screens;
    nlohmann::ordered_json data;
    std::int64_t questionId = 0;
    bool running = false;
};
