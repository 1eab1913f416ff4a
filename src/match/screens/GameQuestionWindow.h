// GameQuestionWindow: the question screen of a match. It shows one question at a time with its answers
// in random order, counts down to the server's deadline, runs the lifelines' effects, keeps the
// running score with its flying "+N", and shows the other players' answers once the player answered.
// It never sends an answer itself: the choice (or the end of the time) goes, once, to the callback
// given with the question, and the match controller tells it the points to add.
//
// Two screens share it: "BattleQuestion" (BattleModeWindow) in Battle mode and "VersusQuestion"
// (VersusModeWindow, with every player's live score) in every other mode.
#pragma once

#include "effects/TweenSlot.h"
#include "match/screens/QuestionAnswer.h"
#include "match/screens/ScoreEffect.h"
#include "match/screens/TimerSlot.h"
#include "shell/Window.h"

#include "platform/tween/Color.h"
#include "platform/tween/Ease.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LifelineObject;
class TriviaQuestion;
namespace Quarvel::API {
struct APIResponse;
}

class GameQuestionWindow : public Platform::Component<GameQuestionWindow, Quarvel::UI::Window>,
                           public ScoreEffect {
  public:
    using AnsweredCallback = QuestionAnswer::AnsweredCallback;

    static constexpr std::string_view BattleId = "BattleQuestion";
    static constexpr std::string_view VersusId = "VersusQuestion";
    // "BattleQuestion" for Battle (1), "VersusQuestion" for every other mode.
    static std::string_view IdForMode(std::int32_t gameMode);
    // The question screen of the controller's current mode, or null.
    static GameQuestionWindow* Current();

    // ---- Window hooks
    void OnWindowOpened() override;
    void OnInitialized() override;
    void UIUpdate() override;
    void OnWindowClosed() override;

    // ---- Virtual operations, in slot order after the window's own
    virtual void OnQuestionRendered() {}
    virtual void ClearScore();
    virtual void IncrementScore(std::int32_t points);
    virtual void RevealOtherAnswers();

    // Shows a question due at `due` (Unix milliseconds) under `header`; the choice or the time-out
    // goes to onAnswered, once.
    void Render(std::shared_ptr<TriviaQuestion> question, std::int64_t due, const std::string& header,
                AnsweredCallback onAnswered);
    void BlockLifelines();
    // Lifeline effects: hide wrong answers, poll the survey, stop it, submit the right answer.
    void Reduce();
    void Survey();
    void KillSurvey();
    void Answer(bool skipAudio);
    // The leave button: asks, then leaves the match whatever the server answers.
    void LeaveGame();
    // After a submitted answer: no answer of this question can be chosen any more.
    void BlockAnswers();
    // After the time ran out: no answer can be chosen, none is marked.
    void CloseAnswers();
    // The question came on screen with its deadline already past (the round intro outlasted it).
    bool OpenedLate() const { return openedLate; }
    // The way out after "Leave": the match is cleared and the menu screens return.
    static void LeaveToMenu();

    std::int32_t Score() const { return score; }
    const std::shared_ptr<TriviaQuestion>& Question() const { return question; }
    // The lifeline buttons' own behaviours, in the order Reduce, Survey, Answer, Refresh.
    std::vector<LifelineObject*> Lifelines() const;

    // ---- Configured values
    Platform::WeakRef<Platform::Node> questionGroup;
    Platform::Ease questionGroupEase = Platform::Ease::OutBack;
    Platform::WeakRef<Platform::Label> questionTimer;
    Platform::WeakRef<Platform::Image> timerFill;
    Platform::Color timerDefaultColor{1.0f, 0.698f, 0.247f, 1};
    Platform::Color timerWarningColor{1.0f, 0.541f, 0.239f, 1};
    float timerWarningThreshold = 5;
    Platform::WeakRef<Platform::Label> categoryLabel;
    Platform::WeakRef<Platform::Label> topicLabel;
    Platform::WeakRef<Platform::Label> questionNumber;
    Platform::WeakRef<Platform::Label> questionLabel;
    Platform::WeakRef<Platform::Image> questionImage;
    Platform::WeakRef<Platform::Node> imagePlaceholder;  // shown while the picture loads or when it failed
    Platform::WeakRef<Platform::Label> logicLabel;
    Platform::WeakRef<Platform::Label> gemLabel;
    Platform::WeakRef<Platform::Label> scoreLabel;
    Platform::WeakRef<Platform::Label> scoreEffectLabel;
    Platform::WeakRef<Platform::Node> textQuestionGroup;
    Platform::WeakRef<Platform::Node> imageQuestionGroup;
    Platform::WeakRef<Platform::Node> textAnswerParent;
    Platform::WeakRef<Platform::Node> imageAnswerParent;
    Platform::WeakRef<QuestionAnswer> answerTemplate;
    Platform::Vec2 correctScale{1.06f, 1.06f};
    float correctScaleDuration = 0.3f;
    Platform::WeakRef<Platform::Button> reduceLifelineButton;
    Platform::WeakRef<Platform::Button> surveyLifelineButton;
    Platform::WeakRef<Platform::Button> answerLifelineButton;
    Platform::WeakRef<Platform::Button> refreshLifelineButton;
    Platform::WeakRef<Platform::Node> bottomGroup;
    Platform::WeakRef<Platform::Button> leaveButton;

    // ---- Runtime state
    std::int64_t opened = 0;
    std::int64_t end = 0;
    std::vector<Platform::WeakRef<QuestionAnswer>> answerItems;
    AnsweredCallback onAnsweredAction;
    bool timerActive = true;
    bool playedWarning = false;
    bool openedLate = false;
    TimerSlot surveyTimer;

  protected:
    std::int32_t score = 0;

  private:
    void SetLifelinesInteractable(bool value);
    // The question's picture, or the placeholder while it loads (and for good when it failed).
    void ShowPicture(std::shared_ptr<const Platform::Picture> picture);
    void ShowSurvey(const Quarvel::API::APIResponse& reply);

    std::shared_ptr<TriviaQuestion> question;
    // Bumped by every render: late picture downloads and survey replies of an earlier question land
    // nowhere.
    int questionSerial = 0;
    // The choice or the time-out has been reported for this question.
    bool reported = false;
    Quarvel::UI::TweenSlot popIn;
    std::optional<std::int32_t> shownLogic, shownGems;  // the balances on the labels
};

// "BattleQuestion": the question screen of Battle mode.
class BattleModeWindow : public Platform::Component<BattleModeWindow, GameQuestionWindow> {};
