// QuestionBank: the categories, topics and questions the server plays, read from a JSON file of
// our own writing. Each question's first answer in the file is the right one; answer ids are the
// question id times ten plus the answer's place in the file, and the order sent to clients is a
// fixed shuffle per question.
#pragma once

#include "Json.h"

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace Server {

struct BankAnswer {
    std::int64_t id = 0;
    std::string text;
    bool correct = false;
};

struct BankQuestion {
    std::int64_t id = 0;
    std::string text;
    std::string fact;  // empty when there is none
    bool hasImage = false;
    std::int64_t topic = 0;
    std::int64_t category = 0;
    std::vector<BankAnswer> answers;  // in the order clients see them

    std::int64_t CorrectAnswer() const;
    bool HasAnswer(std::int64_t answerId) const;
};

struct BankTopic {
    std::int64_t id = 0;
    std::string title;
    std::int64_t category = 0;
};

struct BankCategory {
    std::int64_t id = 0;
    std::string title;
    std::string description;
    std::vector<std::int64_t> questions;
};

class QuestionBank {
  public:
    QuestionBank() = default;
    // Throws std::runtime_error naming what is wrong; a bad entry stops the load rather than play
    // a broken question.
    static QuestionBank FromJson(const Json& bank);
    static QuestionBank Load(const std::string& path);

    bool Empty() const { return questions.empty(); }
    std::size_t QuestionCount() const { return questions.size(); }
    const std::vector<BankCategory>& Categories() const { return categories; }
    const BankCategory* Category(std::int64_t id) const;
    const BankQuestion* Question(std::int64_t id) const;

    // count question ids drawn without repeats (fewer when the pool is smaller); category 0 draws
    // from every category.
    std::vector<std::int64_t> Draw(std::size_t count, std::int64_t category, std::mt19937& random) const;
    // A question of the pool not in exclude, or nothing.
    std::optional<std::int64_t> DrawOther(std::int64_t category, const std::vector<std::int64_t>& exclude,
                                          std::mt19937& random) const;

    // The members "category", "topic", "question" and "answers" as clients read them, added to data.
    void AddContent(Json& data, std::int64_t questionId) const;
    // {"id","title_en","desc_en"} of every category, for "game/categories".
    Json CategoryList() const;

  private:
    std::vector<BankCategory> categories;
    std::map<std::int64_t, std::size_t> categoryIndex;
    std::map<std::int64_t, BankTopic> topics;
    std::map<std::int64_t, BankQuestion> questions;
    std::vector<std::int64_t> allQuestions;
};

}  // namespace Server
