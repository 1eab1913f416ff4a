// The content records read from the server's JSON, and their pictures.
#include "http/FakeHttpsClient.h"
#include "http/TestPicture.h"
#include "match/TriviaManager.h"

#include "platform/net/HttpsClient.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Inside the raw string, JSON's double backslash decodes to a single one, which ProcessData then
// removes. The title is decoded with one backslash between two spaces, so both spaces remain; in
// the question text the escaped quotes lose their backslash and stay as quotes.
TEST(TriviaContent, ReadsTheEnglishTextsWithoutBackslashesAndTheIntegerFlags) {
    const auto data = TriviaManager::ProcessData(Json::parse(R"({
        "category": {"id": 3, "title_en": "Rock \\ Roll", "desc_en": "It\\'s loud"},
        "topic": {"id": 30, "title_en": "Bands"},
        "question": {"id": 12, "content_en": "Who sang \\\"Heroes\\\"?", "hasImage": 1, "hasFact": 0,
                     "fact_en": "not read"},
        "answers": [{"id": 1, "content_en": "Bowie", "correct": 2},
                    {"id": 2, "content_en": "Queen", "correct": true},
                    {"id": 3, "content_en": "Blur", "correct": 0}]})"));
    EXPECT_EQ(data.category->name, "Rock  Roll") << "both spaces stay";
    EXPECT_EQ(data.category->desc, "It's loud");
    // These compare pointers, not contents: the question must link to the very topic returned, and
    // the topic to the very category.
    EXPECT_EQ(data.topic->category, data.category);
    EXPECT_EQ(data.question->topic, data.topic);
    EXPECT_EQ(data.question->name, "Who sang \"Heroes\"?");
    EXPECT_TRUE(data.question->hasImage);
    EXPECT_FALSE(data.question->hasFact);
    EXPECT_EQ(data.question->fact, "") << "a fact is read only with hasFact";
    // Fatal because the next lines index into the answers.
    ASSERT_EQ(data.question->answers.size(), 3u);
    EXPECT_TRUE(data.question->answers[0].correctAnswer) << "any non-zero integer is right";
    EXPECT_FALSE(data.question->answers[1].correctAnswer) << "a JSON boolean is not the server's flag";
    EXPECT_EQ(data.Problem(), "");
}

// What keeps content from being played as a round.
struct Unplayable {
    const char* name;
    // Raw JSON, parsed in the test; each row breaks a single rule so that its message cannot come
    // from another.
    const char* data;
    // Compared as the full text, so a change of wording in Problem has to be made here too.
    const char* problem;
};

class UnplayableContent : public ::testing::TestWithParam<Unplayable> {};

TEST_P(UnplayableContent, IsNamed) {
    EXPECT_EQ(TriviaManager::ProcessData(Json::parse(GetParam().data)).Problem(), GetParam().problem);
}

// Five answers is the first count over the limit of four. The repeated id 7 has an 8 between its
// two uses, so comparing neighbours alone would not find it.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnplayableContent,
    ::testing::Values(
        Unplayable{"NoQuestion", R"({"answers": [{"id": 1}]})", "no question"},
        Unplayable{"QuestionNotAnObject", R"({"question": [1], "answers": [{"id": 1}]})", "no question"},
        Unplayable{"NoAnswers", R"({"question": {"id": 1}})", "no answers"},
        Unplayable{"EmptyAnswers", R"({"question": {"id": 1}, "answers": []})", "no answers"},
        Unplayable{"FiveAnswers",
                   R"({"question": {"id": 1}, "answers": [{"id":1},{"id":2},{"id":3},{"id":4},{"id":5}]})",
                   "5 answers, more than the 4 a screen shows"},
        Unplayable{"DuplicateIds", R"({"question": {"id": 1}, "answers": [{"id": 7}, {"id": 8}, {"id": 7}]})",
                   "answer id 7 given twice"}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows one category's picture through a failure, a shared retry and a cached answer. Requests
// are addressed by index in the fake client: 0 is the failed one, 1 the retry.
TEST(TriviaContent, APictureIsFetchedOnceAndAFailedOneAnswersNobody) {
    auto https = std::make_shared<Testing::FakeHttpsClient>();
    Platform::HttpsClient::Set(https);
    Testing::LogCapture log;
    auto category = std::make_shared<TriviaCategory>(Json{{"id", 3}});
    int delivered = 0;
    category->GetImage([&](auto) { ++delivered; });
    ASSERT_EQ(https->requests.size(), 1u);
    EXPECT_EQ(https->requests[0].request.url, "https://localhost:8080/image/category/3");
    https->Fail(0, "HTTP 404");
    // A failure is only logged; the waiting callback is dropped and not called with an empty
    // picture.
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "HTTP 404"));

    // Both calls come before the answer, so the second has to join the request already under way
    // instead of sending its own.
    category->GetImage([&](auto) { ++delivered; });
    category->GetImage([&](auto) { ++delivered; });
    ASSERT_EQ(https->requests.size(), 2u) << "a failure is tried again, once for both callers";
    https->Succeed(1, Testing::TestPng(4, 2));
    // Two and not three: the caller from the failed attempt is not served by the later success.
    EXPECT_EQ(delivered, 2);
    // No answer is given after this call, so the callback must run inside GetImage itself, from
    // the kept picture.
    category->GetImage([&](auto picture) {
        ++delivered;
        EXPECT_EQ(picture->width, 4);
    });
    EXPECT_EQ(delivered, 3);
    EXPECT_EQ(https->requests.size(), 2u) << "the cached picture answers at once";
    // There is no fixture here to do it, so the test takes its fake client out again before the
    // next one runs.
    Platform::HttpsClient::Set(nullptr);
}

// A pending request must not keep its question alive. If it did, the late picture would still
// reach the callback and set delivered.
TEST(TriviaContent, APictureArrivingAfterItsQuestionIsGoneLandsNowhere) {
    auto https = std::make_shared<Testing::FakeHttpsClient>();
    Platform::HttpsClient::Set(https);
    bool delivered = false;
    auto question = std::make_shared<TriviaQuestion>(Json{{"id", 9}, {"hasImage", 1}});
    question->GetImage([&](auto) { delivered = true; });
    ASSERT_EQ(https->requests.size(), 1u);
    EXPECT_EQ(https->requests[0].request.url, "https://localhost:8080/image/question/9");
    // Drops the only reference the test holds while the request is still open; the order matters,
    // as an answer before this would be delivered normally.
    question.reset();
    https->Succeed(0, Testing::TestPng(2, 2));
    EXPECT_FALSE(delivered);
    Platform::HttpsClient::Set(nullptr);
}

}  // namespace
