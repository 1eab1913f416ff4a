// TriviaTopic: the topic of a question, inside its category.
#pragma once

#include "match/TriviaCategory.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

class TriviaTopic {
  public:
    TriviaTopic() = default;
    explicit TriviaTopic(const nlohmann::ordered_json& json);

    std::int32_t id = 0;
    std::string name;
    std::shared_ptr<TriviaCategory> category;
};
