// The content records: reading the server's JSON (English members only, backslashes removed) and the
// picture endpoints.
#include "match/TriviaAnswer.h"
#include "match/TriviaCategory.h"
#include "match/TriviaData.h"
#include "match/TriviaPicture.h"
#include "match/TriviaQuestion.h"
#include "match/TriviaTopic.h"

#include "net/DataReader.h"
#include "platform/core/Settings.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

using Quarvel::API::DataReader;

namespace {

// The server escapes some characters with backslashes that are not meant to be shown.
std::string Clean(const nlohmann::ordered_json& json, const std::string& member) {
    // A missing member gives an empty text, so the constructors need no check of their own.
    std::string text = DataReader::String(json, member, "");
    // Every backslash goes, including both of a doubled pair: Who\'s becomes Who's, and a\\b
    // becomes ab.
    text.erase(std::remove(text.begin(), text.end(), '\\'), text.end());
    return text;
}

std::string PictureBase(const char* kind) {
    const auto& settings = Platform::Settings::Instance();
    // The closing slash matters, because GetImage appends the bare id to this text. The
    // constructors store the result, so a later change of the settings reaches only records made
    // after it.
    return fmt::format("https://{}:{}/image/{}/", settings.GetString("imageHost", "localhost"),
                       settings.GetInt("imagePort", 8080), kind);
}

}  // namespace

TriviaAnswer::TriviaAnswer(const nlohmann::ordered_json& json)
    : id(DataReader::Int32(json, "id", 0)),
      name(Clean(json, "content_en")),
      correctAnswer(DataReader::Flag(json, "correct")) {}

TriviaCategory::TriviaCategory() : imageUrl(ImageBaseUrl()) {}

TriviaCategory::TriviaCategory(const nlohmann::ordered_json& json)
    : id(DataReader::Int32(json, "id", 0)),
      name(Clean(json, "title_en")),
      desc(Clean(json, "desc_en")),
      imageUrl(ImageBaseUrl()) {}

std::string TriviaCategory::ImageBaseUrl() {
    return PictureBase("category");
}

void TriviaCategory::GetImage(ImageCallback onDone) {
    // The record lends its own image and waiting list by reference, and weak_from_this lets the
    // download notice when the record has died. For a record not owned by a shared_ptr that
    // pointer is empty, so Get can deliver only a picture already cached.
    TriviaPicture::Get(imageUrl + std::to_string(id), weak_from_this(), image, waitingForImage,
                       std::move(onDone));
}

TriviaTopic::TriviaTopic(const nlohmann::ordered_json& json)
    : id(DataReader::Int32(json, "id", 0)), name(Clean(json, "title_en")) {}

TriviaQuestion::TriviaQuestion() : imageUrl(ImageBaseUrl()) {}

TriviaQuestion::TriviaQuestion(const nlohmann::ordered_json& json)
    : id(DataReader::Int32(json, "id", 0)),
      name(Clean(json, "content_en")),
      imageUrl(ImageBaseUrl()),
      hasImage(DataReader::Flag(json, "hasImage")),
      hasFact(DataReader::Flag(json, "hasFact")) {
    // Without the flag the fact stays empty, even if the message carries a text for it.
    if (hasFact) fact = Clean(json, "fact_en");
    // ProcessData clears these nested answers and fills the list from the enclosing data.
    if (const auto* list = DataReader::Array(json, "answers"); list && list->is_array())
        for (const auto& answer : *list) answers.emplace_back(answer);
}

std::string TriviaQuestion::ImageBaseUrl() {
    return PictureBase("question");
}

void TriviaQuestion::GetImage(ImageCallback onDone) {
    // Works on the same terms as the category's picture, with this question's own cache and
    // waiting list.
    TriviaPicture::Get(imageUrl + std::to_string(id), weak_from_this(), image, waitingForImage,
                       std::move(onDone));
}

const TriviaAnswer* TriviaQuestion::FindAnswer(std::int32_t answerId) const {
    for (const auto& answer : answers)
        if (answer.id == answerId) return &answer;
    return nullptr;
}

std::string TriviaData::Problem() const {
    // Both tests are needed: ProcessData creates a question object even when the message had none,
    // and a TriviaData filled by other means may hold a null pointer, which the next lines would
    // dereference.
    if (!hasQuestion || !question) return "no question";
    if (question->answers.empty()) return "no answers";
    if (question->answers.size() > MaxAnswers)
        return fmt::format("{} answers, more than the {} a screen shows", question->answers.size(),
                           MaxAnswers);
    std::set<std::int32_t> ids;
    // insert reports false for an id already in the set. Answers without an id read as 0, so two
    // of them give "answer id 0 given twice".
    for (const auto& answer : question->answers)
        if (!ids.insert(answer.id).second) return fmt::format("answer id {} given twice", answer.id);
    return "";
}
