// GameQuestionWindow: rendering, countdown, answers, score and lifeline effects.
#include "match/screens/GameQuestionWindow.h"

#include "match/GameManager.h"
#include "match/LoadingCover.h"
#include "match/TriviaQuestion.h"
#include "match/screens/LifelineObject.h"
#include "match/screens/ScreenText.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "effects/UIHoverScale.h"
#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/tween/TweenScheduler.h"
#include "platform/ui/OpacityGroup.h"
#include "shell/MessageWindow.h"
#include "shell/UIManager.h"
#include "social/ProfileManager.h"
#include "util/QVRandom.h"

#include <algorithm>
#include <chrono>
#include <utility>

using Platform::Log;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

namespace {

// Each answer item with a fresh random key, ordered by it.
std::vector<Platform::WeakRef<QuestionAnswer>> Shuffled(
    const std::vector<Platform::WeakRef<QuestionAnswer>>& items) {
    // Each item is paired with one random key before sorting, so a comparison gives the same
    // result however often the sort asks. Only the keys are compared, and items whose keys happen
    // to match keep the order they came in.
    std::vector<std::pair<int, Platform::WeakRef<QuestionAnswer>>> keyed;
    for (const auto& item : items) keyed.emplace_back(Quarvel::QVRandom::Instance().Number(0, 1 << 30), item);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Platform::WeakRef<QuestionAnswer>> order;
    for (auto& [key, item] : keyed) order.push_back(item);
    return order;
}

void SetButton(const Platform::WeakRef<Platform::Button>& button, bool interactable) {
    if (auto* b = button.Get()) b->SetInteractable(interactable);
}

}  // namespace

std::string_view GameQuestionWindow::IdForMode(std::int32_t gameMode) {
    // The match is on Battle alone, so a mode number this build does not know also gets the Versus
    // screen.
    return gameMode == static_cast<std::int32_t>(GameMode::Battle) ? BattleId : VersusId;
}

GameQuestionWindow* GameQuestionWindow::Current() {
    const auto mode = static_cast<std::int32_t>(Trivia::GameManager::Instance().gameMode);
    return UIManager::Instance().GetWindow<GameQuestionWindow>(IdForMode(mode));
}

void GameQuestionWindow::OnInitialized() {
    if (auto* effect = scoreEffectLabel.Get()) {
        effectStartingPosition = effect->GetNode().AnchoredPosition();
        effect->SetColor(correctStartingColor);
    }
    if (auto* leave = leaveButton.Get()) {
        // The handler holds a weak reference and looks the screen up at click time, so a click
        // that outlives the window does nothing.
        Platform::WeakRef<GameQuestionWindow> self(this);
        // Clearing first means a repeated initialization still leaves a single leave handler.
        leave->onClick.RemoveAll();
        leave->onClick.Add([self] {
            if (auto* screen = self.Get()) screen->LeaveGame();
        });
    }
    if (auto* label = scoreLabel.Get()) label->SetText(ScreenText::WholeNumber(score));
}

void GameQuestionWindow::OnWindowOpened() {
    // UIUpdate measures the bar over end - opened, and Render writes the same field. Whichever of
    // the two runs last decides the moment at which the bar counts as full.
    opened = Platform::Time::Instance().UnixMillis();
    if (auto* bottom = bottomGroup.Get()) bottom->SetActive(true);
    if (auto* leave = leaveButton.Get()) leave->GetNode().SetActive(true);
}

void GameQuestionWindow::OnWindowClosed() {
    // A poll has no reader once the screen is gone.
    KillSurvey();
}

void GameQuestionWindow::Render(std::shared_ptr<TriviaQuestion> next, std::int64_t due,
                                const std::string& header, AnsweredCallback onAnswered) {
    // Everything that belongs to the previous question is reset before the new one is stored. The
    // raised serial is what makes the callbacks still pending from that question (taps, picture,
    // survey replies) return without effect, so it has to change on each render.
    onAnsweredAction = std::move(onAnswered);
    timerActive = true;
    playedWarning = false;
    reported = false;
    ++questionSerial;
    // All four buttons are switched on here and narrowed again further down: Reduce by the number
    // of answers, and all of them when the question opened late.
    SetLifelinesInteractable(true);
    for (const auto& item : answerItems) {
        if (auto* answer = item.Get()) answer->GetNode().Destroy();
    }
    answerItems.clear();
    // A poll started for the earlier question would otherwise keep sending requests, although its
    // replies are already dropped by the serial check.
    surveyTimer.Stop();

    auto& music = Quarvel::Audio::Music::MusicManager::Instance();
    music.StopAll(false, 0, false);
    music.PlaySongByGroupName("question");

    question = std::move(next);
    end = due;
    // A question that follows on the open screen (time trial, refresh) gets a full bar of its own.
    opened = Platform::Time::Instance().UnixMillis();
    // The round intro can outlast the answer time: the screen then opens with its time up, and the
    // time-out follows a second later as it would have on screen.
    openedLate = end <= opened;
    // With due = 10000 and opened = 12500, keeping the old end would leave -2500 ms, and UIUpdate
    // would report the time-out on its next frame. Moving end to 12500 puts the report at 13500
    // instead.
    if (openedLate) {
        end = opened;
        playedWarning = true;  // no warning for time that was never there
    }
    if (auto* label = questionNumber.Get()) label->SetText(header);
    if (auto* label = questionLabel.Get()) label->SetText(question ? question->name : std::string());
    if (auto* label = questionTimer.Get()) {
        // Whole seconds, rounded down: 9999 ms left shows 9. A late question has end equal to
        // opened and shows 0.
        label->SetText(ScreenText::WholeNumber(std::max<std::int64_t>(0, (end - opened) / 1000)));
    }
    if (auto* fill = timerFill.Get()) {
        fill->SetFillAmount(openedLate ? 0 : 1);
        fill->SetColor(openedLate ? timerWarningColor : timerDefaultColor);
    }

    if (auto* group = questionGroup.Get()) {
        // The scale drops to zero immediately, so the new question is not seen at full size before
        // the first tween step. The step looks its node up through a weak reference, since the
        // group may be gone by then.
        group->SetScale({0, 0});
        Platform::WeakRef<Platform::Node> target(group);
        popIn.Replace(Platform::TweenScheduler::Instance()
                          .To(Platform::Vec2{0, 0}, Platform::Vec2{1, 1}, 0.25,
                              [target](const Platform::Vec2& s) {
                                  if (auto* n = target.Get()) n->SetScale(s);
                              })
                          .SetEase(questionGroupEase)
                          .Link(group->Lifetime()));
    }

    // The topic and its category may each be missing. The labels are then written as empty text,
    // so that nothing stays from the previous question.
    const auto topic = question ? question->topic : nullptr;
    if (auto* label = categoryLabel.Get()) {
        label->SetText(topic && topic->category ? topic->category->name : std::string());
    }
    if (auto* label = topicLabel.Get()) label->SetText(topic ? topic->name : std::string());

    const bool picture = question && question->hasImage;
    if (auto* group = imageQuestionGroup.Get()) group->SetActive(picture);
    if (auto* group = textQuestionGroup.Get()) group->SetActive(!picture);
    // The answers go under the group that was just made active, because the other one is hidden
    // along with its children. The parent can be null, which is checked before any answer is
    // created.
    Platform::Node* parent = picture ? imageAnswerParent.Get() : textAnswerParent.Get();
    if (picture) {
        // The placeholder goes up before the request is made. In the other order, a picture
        // delivered straight from GetImage would be replaced by it.
        ShowPicture(nullptr);
        Platform::WeakRef<GameQuestionWindow> self(this);
        const int serial = questionSerial;
        question->GetImage([self, serial](std::shared_ptr<const Platform::Picture> image) {
            auto* screen = self.Get();
            if (screen && screen->questionSerial == serial) screen->ShowPicture(std::move(image));
        });
    }

    // The labels are already blank and no answers exist. The timer stays active, so the time-out
    // still reaches the callback with a null answer and the match is not left waiting.
    if (!question) {
        Log::Error("Question screen given no question");
        OnQuestionRendered();
        return;
    }
    // The entries point into question->answers rather than copying them. They stay valid because
    // the question member keeps the object alive while this list is in use.
    std::vector<std::pair<int, const TriviaAnswer*>> order;
    for (const auto& answer : question->answers) {
        order.emplace_back(Quarvel::QVRandom::Instance().Number(0, 1 << 30), &answer);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    // Reduce leaves two answers standing, so with two or fewer it has nothing to hide. This line
    // must come after the general enabling above, which would otherwise undo it.
    SetButton(reduceLifelineButton, question->answers.size() > 2 && !openedLate);
    if (openedLate) {
        // The delay is worked out from due, because end has already been moved up to opened: 12500
        // - 10000 logs 2500.
        Log::Info("Question {} opened {} ms after its deadline; its time is up", question->id, opened - due);
        BlockLifelines();
    }

    auto* templ = answerTemplate.Get();
    if (!templ || !parent) {
        Log::Error("Question screen {} has no answer template or parent", id);
    } else {
        Platform::WeakRef<GameQuestionWindow> self(this);
        const int serial = questionSerial;
        // One callback serves all answers of this question. The reported flag is shared with the
        // time-out in UIUpdate, so whichever comes first, tap or time-out, is the one passed on.
        const auto shared = [self, serial](const TriviaAnswer* answer, bool skipAudio) {
            auto* screen = self.Get();
            if (!screen || screen->questionSerial != serial) return;
            // One report per question: a tap after the time ran out (or a second tap) sends nothing.
            if (!screen->reported) {
                screen->reported = true;
                // The flag is set before the call, so a nested report finds it taken. The callback
                // is copied to a local first, because it may render another question, which
                // replaces onAnsweredAction while it is still running.
                if (auto action = screen->onAnsweredAction) action(answer, skipAudio);
            }
            screen->timerActive = false;
            screen->playedWarning = true;
        };
        int letter = 0;
        for (const auto& [key, answer] : order) {
            Platform::Node& made = templ->GetNode().Instantiate(*parent);
            // "AnswerA" to "AnswerD": taps and scripts find an answer by its place on screen.
            made.SetName("Answer" + std::string(1, static_cast<char>('A' + letter)));
            auto* item = made.GetComponent<QuestionAnswer>();
            if (!item) continue;
            answerItems.emplace_back(item);
            item->Render(question, *answer, letter++, shared);
        }
    }
    // The server refuses an answer after its grace; a tap it would refuse is not offered.
    if (openedLate) CloseAnswers();
    OnQuestionRendered();
}

void GameQuestionWindow::CloseAnswers() {
    for (const auto& item : answerItems) {
        auto* answer = item.Get();
        if (!answer) continue;
        // Both steps are taken here: the handlers go and the button is disabled. BlockAnswers only
        // removes the handlers, and marks the correct answer as well.
        answer->RemoveClickHandlers();
        if (auto* button = answer->button.Get()) button->SetInteractable(false);
    }
}

void GameQuestionWindow::ShowPicture(std::shared_ptr<const Platform::Picture> picture) {
    // Read before the move below, which leaves the pointer empty; testing it afterwards would show
    // the placeholder over a loaded picture.
    const bool loaded = picture != nullptr;
    if (auto* image = questionImage.Get()) {
        image->SetPicture(std::move(picture));
        image->GetNode().SetActive(loaded);
    }
    if (auto* placeholder = imagePlaceholder.Get()) placeholder->SetActive(!loaded);
}

void GameQuestionWindow::UIUpdate() {
    if (timerActive) {
        const std::int64_t now = Platform::Time::Instance().UnixMillis();
        if (auto* fill = timerFill.Get()) {
            // The bar falls evenly from 1 to 0. With opened = 0, end = 10000 and now = 2500 it
            // stands at 0.75. A late question has no span, so the division is skipped and the bar
            // stays empty.
            const std::int64_t span = end - opened;
            const float left =
                span > 0 ? 1.0f - static_cast<float>(now - opened) / static_cast<float>(span) : 0.0f;
            fill->SetFillAmount(std::clamp(left, 0.0f, 1.0f));
        }
        const std::int64_t left = end - now;
        // Division truncates toward zero, so anything from 999 down to -999 ms shows as 0. The
        // time-out waits for -1000, which keeps the 0 on screen for a full second after the
        // deadline and still lets a tap through in that time.
        std::int64_t seconds = left / 1000;
        if (left <= -1000) {
            Log::Info("Time ran out!");
            seconds = 0;
            timerActive = false;
            if (!reported) {
                reported = true;
                // A null answer tells the callback that the time ran out. As with a tap, the
                // callback is copied before the call in case it replaces the stored one.
                if (auto action = onAnsweredAction) action(nullptr, false);
            }
        }
        auto* fill = timerFill.Get();
        // The comparison uses the truncated seconds. With a threshold of 5, the warning starts at
        // 5999 ms, which counts as 5, and not at 6000. The sound plays once per question, while
        // the colour is set again on each frame.
        if (timerWarningThreshold >= static_cast<float>(seconds)) {
            if (fill) fill->SetColor(timerWarningColor);
            if (!playedWarning) {
                Quarvel::Audio::Sounds::SoundManager::Instance().PlaySound("time_prompt");
                playedWarning = true;
            }
        } else if (fill) {
            fill->SetColor(timerDefaultColor);
        }
        if (auto* label = questionTimer.Get()) label->SetText(ScreenText::WholeNumber(seconds));
    }
    // The balances can change under the screen (a lifeline, a purchase); a frame where they did not
    // writes nothing.
    if (const auto profile = ProfileManager::Instance().LocalProfile()) {
        // shownLogic starts out empty, which differs from any number, so the first frame with a
        // profile writes the label even when the balance is 0.
        if (auto* label = logicLabel.Get(); label && profile->logic != shownLogic) {
            shownLogic = profile->logic;
            label->SetText(ScreenText::WholeNumber(*shownLogic));
        }
        if (auto* label = gemLabel.Get(); label && profile->gems != shownGems) {
            shownGems = profile->gems;
            label->SetText(ScreenText::WholeNumber(*shownGems));
        }
    }
}

void GameQuestionWindow::ClearScore() {
    score = 0;
    if (auto* label = scoreLabel.Get()) label->SetText(ScreenText::WholeNumber(score));
}

void GameQuestionWindow::IncrementScore(std::int32_t points) {
    // Negative points are allowed, but the total stops at zero: 50 with -80 gives 0. The flying
    // effect still gets the points as passed in, not the amount by which the score really changed.
    score = static_cast<std::int32_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(score) + points));
    if (auto* label = scoreLabel.Get()) label->SetText(ScreenText::WholeNumber(score));
    if (auto* effect = scoreEffectLabel.Get()) PlayScoreEffect(*effect, points);
}

void GameQuestionWindow::RevealOtherAnswers() {
    for (const auto& item : answerItems) {
        if (auto* answer = item.Get()) answer->RevealTeam();
    }
}

void GameQuestionWindow::BlockAnswers() {
    for (const auto& item : answerItems) {
        auto* answer = item.Get();
        if (!answer) continue;
        // Only the correct answer is marked and enlarged, whether or not the player chose it. The
        // removal of handlers below sits outside this test and applies to every item.
        if (answer->Answer() && answer->Answer()->correctAnswer) {
            answer->ShowCorrect();
            Platform::Node& node = answer->GetNode();
            // Hover scaling is switched off before the tween starts, so that the two do not both
            // drive the scale of the same node.
            if (auto* hover = node.GetComponent<Quarvel::UI::UIHoverScale>()) hover->SetEnabled(false);
            Platform::WeakRef<Platform::Node> target(node);
            Platform::TweenScheduler::Instance()
                .To(node.Scale(), correctScale, correctScaleDuration,
                    [target](const Platform::Vec2& s) {
                        if (auto* n = target.Get()) n->SetScale(s);
                    })
                .SetEase(Platform::Ease::OutBack)
                .Link(node.Lifetime());
        }
        answer->RemoveClickHandlers();
    }
}

void GameQuestionWindow::SetLifelinesInteractable(bool value) {
    for (const auto* button :
         {&reduceLifelineButton, &surveyLifelineButton, &answerLifelineButton, &refreshLifelineButton}) {
        SetButton(*button, value);
    }
}

void GameQuestionWindow::BlockLifelines() {
    SetLifelinesInteractable(false);
}

std::vector<LifelineObject*> GameQuestionWindow::Lifelines() const {
    std::vector<LifelineObject*> found;
    for (const auto* button :
         {&reduceLifelineButton, &surveyLifelineButton, &answerLifelineButton, &refreshLifelineButton}) {
        auto* b = button->Get();
        // A missing button, or one without a LifelineObject, still adds a null entry. The list
        // therefore has four places and callers can go by position, but they must check each
        // pointer.
        found.push_back(b ? b->GetNode().GetComponent<LifelineObject>() : nullptr);
    }
    return found;
}

void GameQuestionWindow::Reduce() {
    Log::Info("Reducing!");
    // Shuffling decides which wrong answers disappear; going through answerItems directly would
    // pick by place on screen.
    const auto order = Shuffled(answerItems);
    // Besides having nothing to hide, a shorter list would make the unsigned subtraction below
    // wrap around.
    if (order.size() < 3) return;
    // With four answers two are hidden, leaving the correct one and one wrong one. With three
    // answers a single one goes.
    const std::size_t toHide = order.size() - 2;
    std::size_t hidden = 0;
    for (const auto& item : order) {
        auto* answer = item.Get();
        if (!answer || !answer->Answer() || answer->Answer()->correctAnswer) continue;
        if (hidden >= toHide) break;
        ++hidden;
        answer->Hide(0.5f);
    }
}

void GameQuestionWindow::Survey() {
    // The game id and the serial are read here, on the caller's side, and captured by value, so
    // the tick does not touch the match controller or the screen from its own thread. Polling goes
    // on until KillSurvey, the next Render or the closing of the window.
    const std::int64_t game = Trivia::GameManager::Instance().GameId();
    Platform::WeakRef<GameQuestionWindow> self(this);
    const int serial = questionSerial;
    // The tick runs on the timer's thread: it only builds and sends the request; the reply comes back
    // on the main thread, where the screen may have moved on to another question.
    surveyTimer.Replace(
        Platform::Time::Instance().StartPeriodic(std::chrono::milliseconds(1000), [game, self, serial] {
            Quarvel::API::APIMessage(Quarvel::API::Messages::LifelineSurvey, {{"game", game}})
                .Send([self, serial](const Quarvel::API::APIResponse& reply) {
                    auto* screen = self.Get();
                    if (!screen || screen->questionSerial != serial) return;
                    screen->ShowSurvey(reply);
                });
        }));
}

void GameQuestionWindow::ShowSurvey(const Quarvel::API::APIResponse& reply) {
    using Quarvel::API::DataReader;
    // A failed reply leaves the counts already shown in place and does not stop the timer, so the
    // next tick tries again.
    if (reply.isError) {
        Log::Warning("Survey Load Error: {}", reply.error);
        return;
    }
    Log::Info("Survey Results: {}", reply.raw);
    const auto* survey = DataReader::Array(DataReader::Data(reply), "survey");
    if (!survey) return;
    for (const auto& element : *survey) {
        if (!element.is_object()) continue;
        const auto answerId = DataReader::Int32(element, "id");
        const auto count = DataReader::Int32(element, "count");
        // This tests whether the values are present, not whether they are nonzero, so a count of 0
        // is still shown. An incomplete entry is skipped without dropping the rest.
        if (!answerId || !count) continue;
        for (const auto& item : answerItems) {
            auto* answer = item.Get();
            if (answer && answer->Answer() && answer->Answer()->id == *answerId)
                answer->SetSurveyCount(*count);
        }
    }
}

void GameQuestionWindow::KillSurvey() {
    surveyTimer.Stop();
}

void GameQuestionWindow::Answer(bool skipAudio) {
    for (const auto& item : answerItems) {
        auto* answer = item.Get();
        // The choice is made through the item's own Submit instead of calling onAnsweredAction
        // from here. Without a live item holding the correct answer, nothing is submitted.
        if (answer && answer->Answer() && answer->Answer()->correctAnswer) {
            answer->Submit(skipAudio);
            return;
        }
    }
}

void GameQuestionWindow::LeaveGame() {
    auto* box = UIManager::Instance().GetWindow<Quarvel::UI::MessageWindow>("Message");
    if (!box) return;
    box->ShowYesNo(
        "Leave Game?",
        "Are you sure you want to leave this game?\n\nYou will forfeit your ticket, current progress, and "
        "this "
        "game will count as a loss!",
        [] {
            // The id is read when the player confirms, and must be read before LeaveToMenu clears
            // the match.
            const std::int64_t game = Trivia::GameManager::Instance().GameId();
            // The reply is not looked at: the player leaves here whatever the server says.
            Quarvel::API::APIMessage(Quarvel::API::Messages::GameLeave, {{"game", game}})
                .Send([](const Quarvel::API::APIResponse&) { LeaveToMenu(); });
        },
        "Leave", nullptr, "Stay");
}

void GameQuestionWindow::LeaveToMenu() {
    Trivia::GameManager::Instance().ClearGame();
    auto& music = Quarvel::Audio::Music::MusicManager::Instance();
    music.StopAll(false, 0, false);
    music.PlaySongByGroupName("main_menu");
    // The windows change inside the cover's callback, and Uncover comes after the last toggle, so
    // the half-changed menu is not shown.
    LoadingCover::Cover([] {
        auto& manager = UIManager::Instance();
        manager.ToggleWindow("Game", false, DisableMode::None, false, 0.5f);
        manager.ToggleWindow("MainSafeArea", true, DisableMode::Siblings, false, 0.5f);
        // The menu group opens empty by itself: its main menu opens with it.
        manager.ToggleWindow("MainMenu", true, DisableMode::None, false, 0.5f);
        LoadingCover::Uncover();
    });
}
