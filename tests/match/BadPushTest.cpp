// Pushes the controller cannot play: each is logged and leaves the player a way on, never a crash or
// a screen that waits for ever.
#include "MatchFixture.h"

#include <functional>
#include <ostream>

namespace {

using Platform::LogLevel;
using Testing::MatchFixture;

// Each row describes one push that cannot be played as it stands: its data, the log line it must
// leave and what the player must see afterwards. A single test body starts a match, optionally
// shows a good question, sends the push, and checks the log and that no loading screen is left
// before it runs the row's own check. A new case therefore needs only a new row. The expected log
// texts show the running match as 41, so rows with match 99 stand for another match.
struct BadPush {
    const char* name;
    bool questionFirst;  // a playable question is on screen before the bad push
    const char* type;
    // A function and not a value, because the table is built before any test runs, while deadlines
    // must be set from the clock at the time of the push.
    std::function<nlohmann::json(std::int64_t now)> data;
    LogLevel level;
    const char* logged;
    // Runs last and gets the fixture passed in, since the table's functions are not members of it.
    std::function<void(MatchFixture&)> check;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const BadPush& push, std::ostream* out) {
    *out << push.name;
}

// MatchFixture is already a test class, so only the parameter interface is added.
class BadPushes : public MatchFixture, public ::testing::WithParamInterface<BadPush> {};

TEST_P(BadPushes, AreLoggedAndLeaveAWayOn) {
    const BadPush& bad = GetParam();
    StartBattle();
    if (bad.questionFirst) {
        Push("game/question", Question(70, Now() + 60000), 12);
        // Without this question on screen, the answer rows would fail for another reason than the
        // one they test, so the case stops here.
        ASSERT_TRUE(Match().question);
    }
    // The clock is read here, after the setup, so time spent on the first question does not use up
    // the deadline.
    Push(bad.type, bad.data(Now()), 12);
    EXPECT_TRUE(log.Has(bad.level, bad.logged)) << "no log line saying " << bad.logged;
    EXPECT_FALSE(driver.IsVisible("Loading")) << "the loading screen never stays up";
    bad.check(*this);
}

// Shared by the four rows whose question is refused. Exactly one skip must go out: none would
// leave the server waiting for an answer, and a second would report the same round twice.
void SkippedToTheStandings(MatchFixture& test) {
    EXPECT_EQ(test.Sent("game/skip").size(), 1u) << "the round counts as missed";
    EXPECT_TRUE(test.driver.IsVisible("GameMidRound")) << "the standings wait for the next push";
}

// Replaces the whole answer list and leaves the timer null, so each caller must set a deadline of
// its own; that keeps the answers the only thing wrong with the question.
nlohmann::json WithAnswers(nlohmann::json answers) {
    auto question = MatchFixture::Question(71, 0);
    question["timer"] = nullptr;
    question["answers"] = std::move(answers);
    return question;
}

// The last argument turns a row's name into the test's name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, BadPushes,
    ::testing::Values(
        BadPush{"QuestionWithoutItsQuestion", false, "game/question",
                [](std::int64_t now) {
                    // The deadline is still ahead, so only the missing question can be the reason
                    // for the refusal.
                    auto data = MatchFixture::Question(71, now + 60000);
                    data.erase("question");
                    return data;
                },
                LogLevel::Error, "Question refused (no question)", SkippedToTheStandings},
        BadPush{"QuestionWithoutAnswers", false, "game/question",
                [](std::int64_t now) {
                    auto data = WithAnswers(nlohmann::json::array());
                    data["timer"] = now + 60000;
                    return data;
                },
                LogLevel::Error, "Question refused (no answers)", SkippedToTheStandings},
        BadPush{
            "QuestionWithFiveAnswers", false, "game/question",
            [](std::int64_t now) {
                // All five ids differ, so the refusal is about the number of answers and not about
                // a repeated id.
                auto data = WithAnswers({{{"id", 1}}, {{"id", 2}}, {{"id", 3}}, {{"id", 4}}, {{"id", 5}}});
                data["timer"] = now + 60000;
                return data;
            },
            LogLevel::Error, "5 answers", SkippedToTheStandings},
        BadPush{"QuestionWithADuplicateAnswerId", false, "game/question",
                [](std::int64_t now) {
                    // Only three answers, with id 1 coming back in the third, so the repeated id
                    // is the reason and not the count.
                    auto data = WithAnswers({{{"id", 1}, {"correct", 1}}, {{"id", 2}}, {{"id", 1}}});
                    data["timer"] = now + 60000;
                    return data;
                },
                LogLevel::Error, "answer id 1 given twice", SkippedToTheStandings},
        BadPush{"QuestionPastItsDeadline", false, "game/question",
                [](std::int64_t now) { return MatchFixture::Question(72, now - 5000); }, LogLevel::Error,
                "after its deadline; counted as missed",
                [](MatchFixture& test) {
                    // The missed round is reported once, as for a refused question, but here the
                    // player gets the result screen and not the standings.
                    EXPECT_EQ(test.Sent("game/skip").size(), 1u);
                    EXPECT_EQ(test.driver.Text("GameResult/Panel/Type"), "Time's Up!");
                    EXPECT_TRUE(test.driver.IsVisible("GameResult/Panel/Revive"))
                        << "a Battle miss can be revived";
                }},
        BadPush{"PreGameOfAnotherMatch", false, "game/pregame",
                [](std::int64_t) {
                    return nlohmann::json{{"game", 99}};
                },
                LogLevel::Warning, "Ignoring the pre-game of match 99 during match 41",
                [](MatchFixture& test) {
                    EXPECT_FALSE(test.driver.IsVisible("GamePreGame"));
                    // A ready sent here would answer for a match the player is not in.
                    EXPECT_TRUE(test.Sent("game/ready").empty());
                }},
        BadPush{"AdOfAnotherMatch", false, "game/ad",
                [](std::int64_t) {
                    return nlohmann::json{{"game", 99}};
                },
                LogLevel::Warning, "Ignoring the ad break of match 99",
                [](MatchFixture& test) { EXPECT_TRUE(test.Sent("game/ad/finished").empty()); }},
        BadPush{"KickFromAnotherMatch", false, "game/kicked",
                [](std::int64_t) {
                    return nlohmann::json{{"game", 99}};
                },
                LogLevel::Warning, "Ignoring the kick of match 99",
                [](MatchFixture& test) {
                    EXPECT_TRUE(Trivia::GameManager::Instance().HasGame()) << "the running match goes on";
                    EXPECT_FALSE(test.driver.IsVisible("Message"));
                }},
        BadPush{"AnswerOfAPlayerNotInTheMatch", true, "game/answer",
                [](std::int64_t) {
                    // The question is the one on screen and the answer is complete, so the unknown
                    // player 777 is the only thing wrong.
                    return nlohmann::json{
                        {"question", 70}, {"answer", 2}, {"player", 777}, {"score", 100}, {"bot", false}};
                },
                LogLevel::Warning, "Answer of player 777, who is not in match 41",
                [](MatchFixture& test) {
                    EXPECT_TRUE(test.Sent("account/load").empty()) << "no profile is fetched";
                }},
        BadPush{"AnswerWithoutItsPlayer", true, "game/answer",
                [](std::int64_t) {
                    // The answer is a text and the player is absent, so no profile can be asked
                    // for.
                    return nlohmann::json{{"question", 70}, {"answer", "B"}, {"score", 100}};
                },
                LogLevel::Warning, "without its answer or player",
                [](MatchFixture& test) { EXPECT_TRUE(test.Sent("account/load").empty()); }},
        BadPush{
            "StartWithoutAMatchId", false, "game/started",
            [](std::int64_t) {
                return nlohmann::json{{"mode", 1}, {"players", nlohmann::json::array()}};
            },
            LogLevel::Error, "Match start without a match id; ignored",
            [](MatchFixture&) { EXPECT_EQ(Trivia::GameManager::Instance().GameId(), MatchFixture::GameId); }},
        BadPush{"VictoryWithOddRewards", true, "game/victory",
                [](std::int64_t) {
                    // Three kinds of bad value at once: a negative number, a number given as text,
                    // and a text where an object belongs. Score and exp are valid.
                    return nlohmann::json{
                        {"score", 900}, {"gems", -5}, {"logic", "7"}, {"exp", 40}, {"rewards", "lots"}};
                },
                LogLevel::Warning, "Rewards are string where an object was expected",
                [](MatchFixture& test) {
                    // The match must end even though its rewards cannot be read in full.
                    EXPECT_FALSE(Trivia::GameManager::Instance().HasGame());
                    EXPECT_EQ(test.driver.Text("GameVictory/Gains/Gems/Amount"), "+0")
                        << "a negative amount shows 0";
                    EXPECT_EQ(test.driver.Text("GameVictory/Gains/Logic/Amount"), "+0")
                        << "a text is no amount";
                    // One good amount among bad ones still shows, so each is judged on its own.
                    EXPECT_EQ(test.driver.Text("GameVictory/Gains/Exp/Amount"), "+40");
                }},
        BadPush{"FinishedWithRewardsOfTheWrongTypes", true, "game/finished",
                [](std::int64_t) {
                    // The rewards are an object this time, but gems is a fraction and tickets an
                    // object; only the warning about gems is checked.
                    return nlohmann::json{
                        {"score", 0}, {"rewards", {{"gems", 1.5}, {"tickets", {{"n", 1}}}, {"logic", 20}}}};
                },
                LogLevel::Warning, "Member \"gems\" is number where a 32-bit integer was expected",
                [](MatchFixture&) { EXPECT_FALSE(Trivia::GameManager::Instance().HasGame()); }},
        BadPush{"FinishedWithoutAnyResult", true, "game/finished",
                [](std::int64_t) { return nlohmann::json::object(); }, LogLevel::Warning,
                "Match reward \"gems\" missing; shown as 0",
                [](MatchFixture& test) {
                    // An empty result still ends the match, and the missing amounts count as 0.
                    EXPECT_FALSE(Trivia::GameManager::Instance().HasGame());
                    EXPECT_TRUE(test.driver.IsVisible("GamePostGame")) << "the post-game shows what there is";
                }},
        BadPush{"LeftWithoutResults", true, "game/left", [](std::int64_t) { return nlohmann::json(); },
                LogLevel::Info, "Closing Window",
                [](MatchFixture& test) {
                    // The push carries null and not an empty object. Leaving is a normal event, so
                    // the row expects an Info line and no warning.
                    EXPECT_TRUE(test.driver.IsVisible("MainMenu"))
                        << "back to the main menu, not an empty group";
                    EXPECT_FALSE(test.driver.IsVisible("Game"));
                    // Differs from the victory and finished rows, after which HasGame() is false.
                    EXPECT_TRUE(Trivia::GameManager::Instance().HasGame()) << "the match id stays";
                }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
