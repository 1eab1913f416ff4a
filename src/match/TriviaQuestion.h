// TriviaQuestion: one question of a round: its text, optional picture and fact, its topic and its
// answers in the server's order. The picture is fetched over HTTPS on demand and kept in the record.
#pragma once

#include "match/TriviaAnswer.h"
#include "match/TriviaTopic.h"
#include "platform/ui/Picture.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TriviaQuestion : public std::enable_shared_from_this<TriviaQuestion> {
  public:
    using ImageCallback = std::function<void(std::shared_ptr<const Platform::Picture>)>;

    TriviaQuestion();
    // The answers come from the enclosing data (TriviaManager::ProcessData); a "answers" array inside
    // the question itself is read too, for callers that nest them.
    explicit TriviaQuestion(const nlohmann::ordered_json& json);

    // "https://" + the "imageHost" setting + ":" + the "imagePort" setting + "/image/question/".
    static std::string ImageBaseUrl();

    // As TriviaCategory::GetImage.
    void GetImage(ImageCallback onDone);

    // The answer with that id, or none.
    const TriviaAnswer* FindAnswer(std::int32_t answerId) const;

    std::int32_t id = 0;
    std::string name;
    std::string imageUrl;
    bool hasImage = false;
    std::shared_ptr<const Platform::Picture> image;
    bool hasFact = false;
    std::string fact;
    std::shared_ptr<TriviaTopic> topic;
    std::vector<TriviaAnswer> answers;

  private:
    std::vector<ImageCallback> waitingForImage;
};
