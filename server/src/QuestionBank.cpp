// QuestionBank: loading, checking and drawing questions.
#include "QuestionBank.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace Server {
namespace {

// Turns the JSON question bank into checked tables in memory and answers lookups and random draws
// from them. Load reads the file and hands it to FromJson, which either returns a complete bank or
// throws with a message naming the place. Questions and topics are held by id; categories sit in a
// vector in file order, with categoryIndex giving the position for an id. Categories and the list
// of all questions hold only question ids, which callers resolve with Question or AddContent. The
// lookups and draws are const, and the caller supplies the random generator.
constexpr std::size_t kMaxText = 400;

// An absent key and a null are treated alike: an error when required, else an empty text. An
// optional text may also be empty, but the length limit, counted in bytes and not in characters,
// holds for both kinds.
std::string Text(const Json& object, const char* key, bool required = true) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        if (required) throw std::runtime_error(std::string("missing \"") + key + "\"");
        return {};
    }
    if (!found->is_string()) throw std::runtime_error(std::string("\"") + key + "\" is not a text");
    std::string text = found->get<std::string>();
    if (required && text.empty()) throw std::runtime_error(std::string("\"") + key + "\" is empty");
    if (text.size() > kMaxText) throw std::runtime_error(std::string("\"") + key + "\" is too long");
    return text;
}

// The upper limit leaves room for what FromJson derives from an id: answer ids reach at most
// 1000000003, and the 32-bit shuffle seed holds a question id unchanged.
std::int64_t Id(const Json& object) {
    const auto found = object.find("id");
    if (found == object.end() || !found->is_number_integer() || found->get<std::int64_t>() <= 0 ||
        found->get<std::int64_t>() > 100'000'000)
        throw std::runtime_error("missing or bad \"id\"");
    return found->get<std::int64_t>();
}

// Returns a reference into object, which must outlive its use. An empty array is accepted here; a
// caller that needs entries checks the size itself.
const Json& Array(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array())
        throw std::runtime_error(std::string("\"") + key + "\" is not an array");
    return *found;
}

}  // namespace

// 0 can stand for no correct answer because question ids start at 1, which makes 10 the smallest
// answer id.
std::int64_t BankQuestion::CorrectAnswer() const {
    for (const auto& answer : answers)
        if (answer.correct) return answer.id;
    return 0;
}

bool BankQuestion::HasAnswer(std::int64_t answerId) const {
    return std::any_of(answers.begin(), answers.end(), [&](const auto& a) { return a.id == answerId; });
}

// Errors gain their place on the way out through the nested catches, as in "category 3: question
// 42: needs two to four answers". The first error ends the load.
QuestionBank QuestionBank::FromJson(const Json& bank) {
    QuestionBank result;
    // Lives outside the category loop, so a topic id must be unique in the whole bank and not just
    // in its category.
    std::set<std::int64_t> topicIds;
    for (const Json& categoryJson : Array(bank, "categories")) {
        BankCategory category;
        category.id = Id(categoryJson);
        const std::string where = "category " + std::to_string(category.id);
        try {
            category.title = Text(categoryJson, "title");
            category.description = Text(categoryJson, "desc");
            for (const Json& topicJson : Array(categoryJson, "topics")) {
                BankTopic topic{Id(topicJson), Text(topicJson, "title"), category.id};
                if (!topicIds.insert(topic.id).second)
                    throw std::runtime_error("topic " + std::to_string(topic.id) + " twice");
                for (const Json& questionJson : Array(topicJson, "questions")) {
                    BankQuestion question;
                    question.id = Id(questionJson);
                    const std::string at = "question " + std::to_string(question.id) + ": ";
                    try {
                        question.text = Text(questionJson, "text");
                        question.fact = Text(questionJson, "fact", false);
                        question.hasImage = questionJson.value("image", false);
                        question.topic = topic.id;
                        question.category = category.id;
                        const Json& answers = Array(questionJson, "answers");
                        if (answers.size() < 2 || answers.size() > 4)
                            throw std::runtime_error("needs two to four answers");
                        // Compares the exact texts, so answers that differ only in case or spacing
                        // count as different.
                        std::set<std::string> seen;
                        for (std::size_t i = 0; i < answers.size(); ++i) {
                            if (!answers[i].is_string() || answers[i].get<std::string>().empty())
                                throw std::runtime_error("an answer is not a text");
                            if (!seen.insert(answers[i].get<std::string>()).second)
                                throw std::runtime_error("two answers are the same");
                            // The first answer in the file is the correct one. Ids come from the
                            // question id and the file position, so question 42 has 420 to 423,
                            // and no two questions share an answer id.
                            question.answers.push_back({question.id * 10 + static_cast<std::int64_t>(i),
                                                        answers[i].get<std::string>(), i == 0});
                        }
                    } catch (const std::runtime_error& bad) {
                        throw std::runtime_error(at + bad.what());
                    }
                    // A fixed order per question, so a resent question looks the same.
                    std::mt19937 order(static_cast<std::uint32_t>(question.id));
                    // Id and correct flag move along with each text, so nothing depends on the
                    // position in the list from here on.
                    std::shuffle(question.answers.begin(), question.answers.end(), order);
                    // The map spans all categories, so a question id used again in another
                    // category is refused too. The id joins the two lists below only after this
                    // check.
                    if (!result.questions.emplace(question.id, question).second)
                        throw std::runtime_error("question " + std::to_string(question.id) + " twice");
                    category.questions.push_back(question.id);
                    result.allQuestions.push_back(question.id);
                }
                result.topics.emplace(topic.id, std::move(topic));
            }
        } catch (const std::runtime_error& bad) {
            throw std::runtime_error(where + ": " + bad.what());
        }
        // Stands outside the try block, whose catch would put the category in front of the message
        // a second time.
        if (result.categoryIndex.contains(category.id)) throw std::runtime_error(where + " twice");
        // The size before the push is the position the category is about to get: 0 for the first.
        // The two lines must keep this order, and categories must not be reordered later.
        result.categoryIndex.emplace(category.id, result.categories.size());
        result.categories.push_back(std::move(category));
    }
    return result;
}

QuestionBank QuestionBank::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read the question bank " + path);
    std::ostringstream content;
    content << file.rdbuf();
    // With the last argument false, a syntax error gives a discarded value instead of an
    // exception, and the check below reports it together with wrong top-level types.
    const Json bank = Json::parse(content.str(), nullptr, false);
    if (bank.is_discarded() || !bank.is_object())
        throw std::runtime_error("the question bank " + path + " is not a JSON object");
    try {
        return FromJson(bank);
    } catch (const std::runtime_error& bad) {
        throw std::runtime_error("the question bank " + path + ": " + bad.what());
    }
}

// Null for an unknown id. The pointer leads into the bank's own vector and must not be used after
// the bank is gone; the same goes for Question.
const BankCategory* QuestionBank::Category(std::int64_t id) const {
    const auto found = categoryIndex.find(id);
    return found == categoryIndex.end() ? nullptr : &categories[found->second];
}

const BankQuestion* QuestionBank::Question(std::int64_t id) const {
    const auto found = questions.find(id);
    return found == questions.end() ? nullptr : &found->second;
}

// Category 0 draws from the whole bank, an unknown category gives an empty list. The questions
// drawn are all different, and there may be fewer than asked: 5 from a category of 3 gives 3.
std::vector<std::int64_t> QuestionBank::Draw(std::size_t count, std::int64_t category,
                                             std::mt19937& random) const {
    const BankCategory* from = category ? Category(category) : nullptr;
    // A copy, as the shuffle below must not disturb the bank's own lists.
    std::vector<std::int64_t> pool =
        from ? from->questions : (category ? std::vector<std::int64_t>{} : allQuestions);
    std::shuffle(pool.begin(), pool.end(), random);
    if (pool.size() > count) pool.resize(count);
    return pool;
}

std::optional<std::int64_t> QuestionBank::DrawOther(std::int64_t category,
                                                    const std::vector<std::int64_t>& exclude,
                                                    std::mt19937& random) const {
    const BankCategory* from = category ? Category(category) : nullptr;
    const std::vector<std::int64_t>& pool = from ? from->questions : allQuestions;
    // Picking from what remains after the exclusions takes one random draw, with no retries, and
    // shows plainly when nothing is left.
    std::vector<std::int64_t> left;
    for (const auto id : pool)
        if (std::find(exclude.begin(), exclude.end(), id) == exclude.end()) left.push_back(id);
    if (left.empty()) return std::nullopt;
    // Both bounds are inclusive, hence the minus one; the empty check before it keeps that from
    // wrapping around at size 0.
    return left[std::uniform_int_distribution<std::size_t>(0, left.size() - 1)(random)];
}

// Sets four members of data and leaves its others alone. The id must come from this bank, as at
// throws for an unknown one; topic and category then exist, since FromJson fills them in together
// with the question.
void QuestionBank::AddContent(Json& data, std::int64_t questionId) const {
    const BankQuestion& question = questions.at(questionId);
    const BankTopic& topic = topics.at(question.topic);
    const BankCategory& category = *Category(question.category);
    data["category"] = {{"id", category.id}, {"title_en", category.title}, {"desc_en", category.description}};
    data["topic"] = {{"id", topic.id}, {"title_en", topic.title}};
    data["question"] = {{"id", question.id},
                        {"content_en", question.text},
                        {"hasImage", question.hasImage ? 1 : 0},
                        {"hasFact", question.fact.empty() ? 0 : 1},
                        {"fact_en", question.fact}};
    Json answers = Json::array();
    for (const auto& answer : question.answers)
        answers.push_back(
            {{"id", answer.id}, {"content_en", answer.text}, {"correct", answer.correct ? 1 : 0}});
    data["answers"] = std::move(answers);
}

Json QuestionBank::CategoryList() const {
    Json list = Json::array();
    for (const auto& category : categories)
        list.push_back(
            {{"id", category.id}, {"title_en", category.title}, {"desc_en", category.description}});
    return list;
}

}  // namespace Server
