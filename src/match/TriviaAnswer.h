// TriviaAnswer: one answer of a question as the server sends it. Only the answer's English text is
// kept; `correctAnswer` is the server's integer flag "correct" (non-zero is right).
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

class TriviaAnswer {
  public:
    TriviaAnswer() = default;
    explicit TriviaAnswer(const nlohmann::ordered_json& json);

    std::int32_t id = 0;
    std::string name;
    bool correctAnswer = false;
};
