// QuestionAnswer: one answer button, its marking and the avatars of the players who chose it.
#include "match/screens/QuestionAnswer.h"

#include "match/TriviaQuestion.h"
#include "social/Profile.h"

void AnswerCount::Render() {}

void QuestionAnswer::Render(std::shared_ptr<const TriviaQuestion> owner, const TriviaAnswer& shown, int,
                            AnsweredCallback onAnswered) {
    question = std::move(owner);
    answer = &shown;
    OnAnswered = std::move(onAnswered);
}
void QuestionAnswer::Submit(bool) {}
void QuestionAnswer::SetSurveyCount(std::int32_t) {}
void QuestionAnswer::AddProfile(std::shared_ptr<Profile>, std::int32_t) {}
void QuestionAnswer::AddBot(std::shared_ptr<const Platform::Picture>, std::int32_t) {}
void QuestionAnswer::ShowCorrect() {}
void QuestionAnswer::ShowWrong() {}
void QuestionAnswer::RemoveClickHandlers() {}
void QuestionAnswer::RevealTeam() {}
TeamAnswer* QuestionAnswer::AddAvatar(std::int32_t) {
    return nullptr;
}
void QuestionAnswer::Paint(const Platform::Color&, const Platform::Color&) {}
