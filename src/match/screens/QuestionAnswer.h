// QuestionAnswer: one answer button of the question screen, lettered A–D, with the avatars of the
// other players who chose it (hidden until the local player has answered) and the survey's count.
// Right and wrong show a tick or a cross beside the colour.
#pragma once

#include "platform/tween/Color.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/Picture.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <functional>
#include <memory>

class Profile;
class TriviaAnswer;
class TriviaQuestion;

// The overflow counter at the end of an answer's avatar row: "+N" players more than fit.
class AnswerCount : public Platform::Component<AnswerCount> {
  public:
    // "99+" above 98, else the number; shows the counter and moves it to the end of its row.
    void Render();

    std::int32_t count = 0;
    Platform::WeakRef<Platform::Label> countLabel;
};

// One avatar under an answer: a player (with a picture once it arrives) or a bot marker.
class TeamAnswer : public Platform::Component<TeamAnswer> {
  public:
    std::shared_ptr<Profile> profile;  // none for a bot
    Platform::WeakRef<Platform::Image> profilePicture;
    Platform::WeakRef<Platform::Node> botMarker;  // shown for a bot instead of a picture
    std::int32_t score = 0;
};

class QuestionAnswer : public Platform::Component<QuestionAnswer> {
  public:
    // The answer chosen (none on a time-out) and whether the answer sounds stay silent. The answer
    // points into the question the screen rendered, which outlives the call.
    using AnsweredCallback = std::function<void(const TriviaAnswer* answer, bool skipAudio)>;

    // Shows the answer in its default colours and makes a tap submit it. `letter` is its place on
    // screen (0 is A). `question` owns `answer` and is kept alive with it.
    void Render(std::shared_ptr<const TriviaQuestion> question, const TriviaAnswer& answer, int letter,
                AnsweredCallback onAnswered);
    // A tap, or the answer lifeline: marks the answer right or wrong, reports it, then blocks every
    // answer of the screen.
    void Submit(bool skipAudio);
    void SetSurveyCount(std::int32_t count);
    // Another player chose this answer. After four avatars only the overflow counter grows.
    void AddProfile(std::shared_ptr<Profile> profile, std::int32_t score);
    void AddBot(std::shared_ptr<const Platform::Picture> avatar, std::int32_t score);

    // Marking, used by the screen when the answers are blocked.
    void ShowCorrect();
    void ShowWrong();
    void RemoveClickHandlers();
    void RevealTeam();
    // The reduce lifeline: no longer choosable, faded out over `time`.
    void Hide(float time);

    const TriviaAnswer* Answer() const { return answer; }
    AnsweredCallback OnAnswered;

    Platform::WeakRef<AnswerCount> answerCount;
    Platform::Color defaultBackground{0.357f, 0.341f, 0.851f, 1};
    Platform::Color correctBackground{0.184f, 0.749f, 0.443f, 1};
    Platform::Color wrongBackground{0.898f, 0.282f, 0.302f, 1};
    Platform::Color defaultText = Platform::Color::White();
    Platform::Color correctText = Platform::Color::White();
    Platform::Color wrongText = Platform::Color::White();
    Platform::WeakRef<Platform::Image> background;
    Platform::WeakRef<Platform::Button> button;
    Platform::WeakRef<Platform::Label> text;
    Platform::WeakRef<Platform::Label> letterLabel;  // "A" to "D"
    Platform::WeakRef<Platform::Node> correctMark;   // the tick, hidden until marked
    Platform::WeakRef<Platform::Node> wrongMark;     // the cross
    Platform::WeakRef<Platform::Node> teamParent;
    Platform::WeakRef<TeamAnswer> avatarTemplate;
    Platform::WeakRef<Platform::Node> surveyGroup;
    Platform::WeakRef<Platform::Label> surveyLabel;

  private:
    TeamAnswer* AddAvatar(std::int32_t score);
    void Paint(const Platform::Color& back, const Platform::Color& fore);
    void ShowMark(bool tick, bool cross);

    std::shared_ptr<const TriviaQuestion> question;
    const TriviaAnswer* answer = nullptr;
};
