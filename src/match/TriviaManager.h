// TriviaManager: the trivia content of the process: the category list (asked for with
// "game/categories" when the manager is first used), the featured category, and the reading of a
// message's question content into TriviaData. Main thread only.
#pragma once

#include "match/TriviaCategory.h"
#include "match/TriviaData.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class TriviaManager {
  public:
    // Created on first use, which sends "game/categories"; lives until the process ends.
    static TriviaManager& Instance();

    // The first category with that id, or none.
    std::shared_ptr<TriviaCategory> GetCategory(std::int32_t id) const;
    // Reads the "data" object of a message ("category", "topic", "question", "answers") into new
    // records. Missing or mistyped members read as empty records; TriviaData::Problem says whether the
    // result can be played.
    static TriviaData ProcessData(const nlohmann::ordered_json& data);

    std::vector<std::shared_ptr<TriviaCategory>> categories;
    std::shared_ptr<TriviaCategory> featuredCategory;
    std::chrono::sys_time<std::chrono::milliseconds> featuredExpiration{};

  private:
    TriviaManager();
};
