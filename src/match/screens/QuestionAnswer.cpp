// QuestionAnswer: one answer button, its marking and the avatars of the players who chose it.
#include "match/screens/QuestionAnswer.h"

#include "match/TriviaQuestion.h"
#include "match/screens/GameQuestionWindow.h"
#include "match/screens/ScreenText.h"

#include "audio/SoundManager.h"
#include "platform/tween/TweenScheduler.h"
#include "platform/ui/OpacityGroup.h"
#include "social/Profile.h"

namespace {

// Runs one answer button from display to marking. Render binds it to an answer and resets its
// look, and Submit, from a tap or a direct call, marks it, reports it through OnAnswered and has
// the screen block and reveal the answers. Players who chose the answer are added as avatars in a
// row that Render hides and RevealTeam shows, with an overflow counter for those who do not fit.
// The answer is a plain pointer into the question, so the shared question is held beside it.
constexpr const char* Letters[] = {"A", "B", "C", "D", "E", "F"};
// An answer's row holds the overflow counter and up to four avatars.
constexpr std::size_t RowLimit = 4;

}  // namespace

void AnswerCount::Render() {
    if (auto* label = countLabel.Get()) label->SetText(count > 98 ? "99+" : ScreenText::WholeNumber(count));
    Platform::Node& node = GetNode();
    node.SetActive(true);
    // Indices start at 0, so in a row of five children the counter goes to index 4.
    if (auto* row = node.Parent()) node.SetSiblingIndex(row->ChildCount() - 1);
}

void QuestionAnswer::Render(std::shared_ptr<const TriviaQuestion> owner, const TriviaAnswer& shown,
                            int letter, AnsweredCallback onAnswered) {
    question = std::move(owner);
    // The answer must belong to the question passed with it, as that shared pointer is what keeps
    // this address valid.
    answer = &shown;
    OnAnswered = std::move(onAnswered);
    Paint(defaultBackground, defaultText);
    if (auto* label = text.Get()) label->SetText(shown.name);
    if (auto* label = letterLabel.Get()) {
        label->SetText(letter >= 0 && letter < static_cast<int>(std::size(Letters)) ? Letters[letter] : "");
    }
    ShowMark(false, false);
    if (auto* row = teamParent.Get()) row->SetActive(false);
    if (auto* survey = surveyGroup.Get()) survey->SetActive(false);
    if (auto* b = button.Get()) {
        Platform::WeakRef<QuestionAnswer> self(this);
        // Old handlers go first, or a button rendered twice would submit twice on one tap.
        b->onClick.RemoveAll();
        b->onClick.Add([self] {
            if (auto* item = self.Get()) item->Submit(false);
        });
    }
}

void QuestionAnswer::Submit(bool skipAudio) {
    if (!answer) return;
    // Held for the whole submission: the callback may render the next question, which destroys this item.
    const auto keep = question;
    auto* screen = GetNode().GetComponentInParent<GameQuestionWindow>();
    if (!screen) screen = GameQuestionWindow::Current();
    auto& sounds = Quarvel::Audio::Sounds::SoundManager::Instance();
    if (answer->correctAnswer) {
        ShowCorrect();
        if (!skipAudio) sounds.PlaySound("ding");
    } else {
        ShowWrong();
        if (!skipAudio) sounds.PlaySound("buzz");
    }
    // Taken before the callback, which may close the screen; afterwards the screen is used only if
    // it still exists.
    Platform::WeakRef<GameQuestionWindow> screenRef(screen);
    if (OnAnswered) {
        // A copy is called, because the callback may destroy this item and its OnAnswered member
        // while it is still running.
        const auto report = OnAnswered;
        report(answer, skipAudio);
    }
    if (auto* s = screenRef.Get()) {
        s->KillSurvey();
        s->BlockAnswers();
        s->RevealOtherAnswers();
    } else {
        RemoveClickHandlers();
    }
}

void QuestionAnswer::Paint(const Platform::Color& back, const Platform::Color& fore) {
    if (auto* image = background.Get()) image->SetColor(back);
    if (auto* label = text.Get()) label->SetColor(fore);
    if (auto* label = letterLabel.Get()) label->SetColor(fore);
}

void QuestionAnswer::ShowMark(bool tick, bool cross) {
    if (auto* mark = correctMark.Get()) mark->SetActive(tick);
    if (auto* mark = wrongMark.Get()) mark->SetActive(cross);
}

void QuestionAnswer::ShowCorrect() {
    Paint(correctBackground, correctText);
    ShowMark(true, false);
}

void QuestionAnswer::ShowWrong() {
    Paint(wrongBackground, wrongText);
    ShowMark(false, true);
}

void QuestionAnswer::RemoveClickHandlers() {
    if (auto* b = button.Get()) b->onClick.RemoveAll();
}

void QuestionAnswer::RevealTeam() {
    if (auto* row = teamParent.Get()) row->SetActive(true);
}

void QuestionAnswer::Hide(float time) {
    // Taps are refused at once, not when the fade ends, so a half-faded answer cannot be chosen.
    if (auto* b = button.Get()) b->SetInteractable(false);
    Platform::Node& node = GetNode();
    auto* group = node.GetComponent<Platform::OpacityGroup>();
    // The fade needs an opacity group on the node, so one is added where the layout has none.
    if (!group) group = &node.AddComponent<Platform::OpacityGroup>();
    Platform::WeakRef<Platform::OpacityGroup> target(group);
    Platform::TweenScheduler::Instance()
        .To(group->Alpha(), 0.0f, time,
            [target](const float& a) {
                if (auto* g = target.Get()) g->SetAlpha(a);
            })
        .Link(group->Lifetime());
}

void QuestionAnswer::SetSurveyCount(std::int32_t count) {
    if (auto* label = surveyLabel.Get()) label->SetText(ScreenText::WholeNumber(count));
    if (auto* survey = surveyGroup.Get()) survey->SetActive(true);
}

// Returns null when there is no row, template or avatar component, and also when the player was
// added to the overflow count; callers then have nothing to fill in.
TeamAnswer* QuestionAnswer::AddAvatar(std::int32_t score) {
    auto* row = teamParent.Get();
    if (!row) return nullptr;
    // The counter is itself a child: the fourth avatar brings the row to five children, and 5 > 4
    // sends the next player to the counter.
    if (row->ChildCount() > RowLimit) {
        if (auto* counter = answerCount.Get()) {
            ++counter->count;
            counter->Render();
        }
        return nullptr;
    }
    auto* templ = avatarTemplate.Get();
    if (!templ) return nullptr;
    auto* avatar = templ->GetNode().Instantiate(*row).GetComponent<TeamAnswer>();
    if (!avatar) return nullptr;
    avatar->score = score;
    // The counter stays last in the row.
    if (auto* counter = answerCount.Get(); counter && counter->GetNode().ActiveSelf()) {
        counter->GetNode().SetSiblingIndex(row->ChildCount() - 1);
    }
    return avatar;
}

void QuestionAnswer::AddProfile(std::shared_ptr<Profile> player, std::int32_t score) {
    auto* avatar = AddAvatar(score);
    if (!avatar || !player) return;
    avatar->profile = player;
    if (auto* marker = avatar->botMarker.Get()) marker->SetActive(false);
    // The picture may arrive after the avatar is gone, so the callback holds the image weakly.
    Platform::WeakRef<Platform::Image> picture = avatar->profilePicture;
    player->GetImage([picture](std::shared_ptr<const Platform::Picture> image) {
        if (auto* shown = picture.Get()) shown->SetPicture(std::move(image));
    });
}

void QuestionAnswer::AddBot(std::shared_ptr<const Platform::Picture> picture, std::int32_t score) {
    auto* avatar = AddAvatar(score);
    if (!avatar) return;
    // Noted before the move below, which leaves the pointer null and would make the marker show
    // for a bot that has a picture.
    const bool hasPicture = picture != nullptr;
    if (auto* image = avatar->profilePicture.Get()) image->SetPicture(std::move(picture));
    if (auto* marker = avatar->botMarker.Get()) marker->SetActive(!hasPicture);
}
