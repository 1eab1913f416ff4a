// TriviaData: one question with its topic and category, as one message carries them.
#pragma once

#include "match/TriviaCategory.h"
#include "match/TriviaQuestion.h"
#include "match/TriviaTopic.h"

#include <memory>
#include <string>

struct TriviaData {
    std::shared_ptr<TriviaCategory> category;
    std::shared_ptr<TriviaTopic> topic;
    std::shared_ptr<TriviaQuestion> question;

    // Why this content cannot be played as a round (no question member, no answers, more answers than
    // the screen has slots, two answers with one id), or empty when it can.
    std::string Problem() const;
    // The most answers a question screen shows.
    static constexpr std::size_t MaxAnswers = 4;
    // Whether the message had the members at all (ProcessData fills empty records for missing ones).
    bool hasQuestion = false;
};
