// DailyQuestionFlow: the chain of sounds, screens and requests of one daily question.
#include "social/DailyQuestionFlow.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "shell/MessageWindow.h"
#include "shell/UIManager.h"
#include "social/ProfileManager.h"
#include "social/ToggleIfPresent.h"

using Platform::Log;
using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;
using Quarvel::Audio::Music::MusicManager;
using Quarvel::Audio::Sounds::SoundManager;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;
namespace Messages = Quarvel::API::Messages;

namespace {

// Fade length for the toggles that ask for one; Toggle passes it on only when withFade is true.
constexpr float fade = 0.5f;

// The window changes of this flow go through here. onDone is handed on with the toggle, and the
// flow hangs its next step on it, so a toggle that has to finish first must carry that step as its
// callback.
void Toggle(const char* id, bool state, DisableMode mode, bool withFade,
            std::function<void()> onDone = nullptr) {
    ToggleIfPresent(id, state, mode, withFade, withFade ? fade : 3, std::move(onDone));
}

}  // namespace

// The parameter is moved into the member of the same name, so the body has to read this->data;
// plain data would be the moved-from parameter. A reply without an id leaves questionId at 0.
DailyQuestionFlow::DailyQuestionFlow(Screens screens, nlohmann::ordered_json data)
    : screens(std::move(screens)), data(std::move(data)) {
    questionId = DataReader::Int64(this->data, "id", 0);
}

// Static and free of flow state, so it can be used on a reply before a flow exists. A missing
// topic or a missing title gives an empty string.
std::string DailyQuestionFlow::TopicName(const nlohmann::ordered_json& data) {
    const auto* topic = DataReader::Object(data, "topic");
    return topic ? DataReader::String(*topic, "title_en", "") : "";
}

// The first entry with the id decides, and a non-zero "correct" means right. With answers {id 7,
// correct 0} and {id 9, correct 1}, 9 gives true, 7 gives false, and 4 matches nothing and gives
// false. Entries that are not objects are passed over.
bool DailyQuestionFlow::IsCorrect(const nlohmann::ordered_json& data, std::int32_t answerId) {
    const auto answers = data.find("answers");
    if (answers == data.end() || !answers->is_array()) return false;
    for (const auto& answer : *answers) {
        if (answer.is_object() && DataReader::Int64(answer, "id", -1) == answerId)
            return DataReader::Int64(answer, "correct", 0) != 0;
    }
    return false;
}

// The chain runs PresentTopic, AskQuestion, Answered, then either ShowAnswerResult and Reward or
// ShowSkipResult, and ends in BackToMenu. Callbacks capture self, a shared pointer, which keeps
// the flow alive while it waits even if its creator lets go. The object must therefore already be
// owned by a shared_ptr, or shared_from_this throws.
void DailyQuestionFlow::Start() {
    // A second Start during a run does nothing; running is cleared only at the end of BackToMenu.
    if (running) return;
    running = true;
    MusicManager::Instance().StopAll(true, 1, false);
    SoundManager::Instance().PlaySound("daily_question_intro");
    auto self = shared_from_this();
    Toggle("Loading", true, DisableMode::None, false, [self] {
        SoundManager::Instance().PlaySound("daily_topic", 1.25f, false,
                                           [self](const auto*) { self->PresentTopic(); });
    });
}

void DailyQuestionFlow::PresentTopic() {
    if (!screens.presentTopic) return Missing("topic presentation");
    auto self = shared_from_this();
    screens.presentTopic("Topic", TopicName(data), [self] {
        SoundManager::Instance().PlaySound("daily_question", 0, false,
                                           [self](const auto*) { self->AskQuestion(); });
    });
    // The loading screen is taken away only after the topic screen has been asked to open, so the
    // menu behind it is not uncovered in between.
    Toggle("Loading", false, DisableMode::None, false);
}

void DailyQuestionFlow::AskQuestion() {
    if (!screens.askQuestion) return Missing("question screen");
    // Taken just before the question opens, so the intro and the topic cost the player no time. At
    // 1,000,000 ms the deadline is 1,015,000.
    const std::int64_t deadline = Platform::Time::Instance().UnixMillis() + answerMillis;
    auto self = shared_from_this();
    screens.askQuestion(data, "Daily Question", deadline,
                        [self](std::optional<std::int32_t> answerId) { self->Answered(answerId); });
}

void DailyQuestionFlow::Answered(std::optional<std::int32_t> answerId) {
    auto self = shared_from_this();
    // This tests whether there is an answer, not its value, so an answer with id 0 still counts as
    // one.
    if (!answerId) {
        // The reply is not read: the server has the skip or it has not; either way the menu comes back.
        APIMessage(Messages::QuestionDailySkip, {{"question", questionId}}).Send([self](const APIResponse&) {
            self->ShowSkipResult();
        });
        return;
    }
    // Judged from the question's own data before the request leaves, and captured by value; the
    // sound, the result screen and the reward all follow this one value.
    const bool correct = IsCorrect(data, *answerId);
    APIMessage(Messages::QuestionDailyAnswer, {{"question", questionId}, {"answer", *answerId}})
        .Send([self, correct](const APIResponse&) {
            SoundManager::Instance().PlaySound(
                correct ? "answer_correct" : "answer_incorrect", 0.1f, false,
                [self, correct](const auto*) { self->ShowAnswerResult(correct); });
        });
}

void DailyQuestionFlow::ShowAnswerResult(bool correct) {
    if (!screens.showResult) return Missing("result screen");
    auto self = shared_from_this();
    screens.showResult(correct ? Result::Correct : Result::Incorrect, [self, correct] {
        // The reward waits for the result screen to finish closing, so the message box does not
        // open over it.
        Toggle("GameResult", false, DisableMode::None, true, [self, correct] { self->Reward(correct); });
    });
}

// The gems are added before the box is shown, so "Collect" only closes it and leads to the menu. A
// profile with 100 gems goes to 125 or 105; without a local profile nothing is added and the box
// still appears.
void DailyQuestionFlow::Reward(bool correct) {
    // The server credited the same amount with its reply; the local record follows without a reload.
    if (auto profile = ProfileManager::Instance().LocalProfile())
        profile->gems += correct ? rightGems : wrongGems;
    auto* box = UIManager::Instance().GetWindow<Quarvel::UI::MessageWindow>("Message");
    if (!box) return Missing("message window");
    auto self = shared_from_this();
    // The amounts are written out in these texts, so a change to rightGems or wrongGems needs the
    // same change here.
    box->ShowOkay(
        "Daily Reward",
        correct ? "Congradulations! You've earned 25 gems for answering correctly!"
                : "You didn't answer correctly, but you've earned 5 gems for answering the Daily Question!",
        [self] { Toggle("Message", false, DisableMode::None, true, [self] { self->BackToMenu(true); }); },
        "Collect", false);
}

void DailyQuestionFlow::ShowSkipResult() {
    if (!screens.showResult) return Missing("result screen");
    auto self = shared_from_this();
    // A skip earns nothing, so it passes by Reward and goes straight to the menu.
    screens.showResult(Result::Missed, [self] { self->BackToMenu(false); });
}

// The shared end of the answered, skipped and missing-screen paths. The windows are swapped in the
// callback, once the loading screen is up to cover the change. After a reward the menu area opens
// with DisableMode::Children and loading leaves without a fade; otherwise it opens with Others and
// loading fades out.
void DailyQuestionFlow::BackToMenu(bool rewarded) {
    auto& music = MusicManager::Instance();
    music.StopAll(true, 1, false);
    music.PlaySongByGroupName("main_menu");
    auto self = shared_from_this();
    Toggle("Loading", true, DisableMode::None, false, [self, rewarded] {
        Toggle("Game", false, DisableMode::None, false);
        Toggle("MainSafeArea", true, rewarded ? DisableMode::Children : DisableMode::Others, false);
        Toggle("MainMenu", true, DisableMode::None, false);
        Toggle("Loading", false, DisableMode::None, !rewarded);
        // Cleared last, so Start is refused until the menu is back.
        self->running = false;
    });
}

// Callers return straight after this, as the way back to the menu has already begun and a further
// step would run beside it.
void DailyQuestionFlow::Missing(const char* what) {
    Log::Warning("The daily question needs the {}, which this build does not have", what);
    BackToMenu(false);
}
