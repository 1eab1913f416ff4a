// Match protocol tests: the real server with --fast, scripted clients playing whole matches of every
// mode over TLS, from the queue to the results.
#include "ServerLauncher.h"
#include "TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <thread>

namespace ServerTesting {
namespace {

// Plays matches against a launched server over real client connections and checks the pushes,
// scores and stored profile that come out. A test signs a player in with SignedIn, queues it for a
// mode, and usually hands the client to Play, which reacts to pushes until the match ends and
// returns what it saw as a Played. ExpectResults then checks the shape of the end push. The order
// is fixed: an account before the queue, the queue before Play, and game/started before any
// request that names the game. The reconnect test and the time-out test drive their own push
// loops, since they must stop or wait in the middle of a round.
class MatchProtocolTest : public ::testing::Test {
  protected:
    // A fatal failure in SetUp keeps googletest from running the test body, so no test talks to a
    // server that did not start.
    void SetUp() override { ASSERT_TRUE(server.Start()) << "vorlo-server did not start"; }

    // Opens a new connection and creates an account on it; the connection then counts as signed
    // in, with no separate account/auth. The handle must suit account/create, and userId is filled
    // only when the caller passes a pointer.
    std::unique_ptr<TestClient> SignedIn(const std::string& handle, std::int64_t* userId = nullptr) {
        auto client = std::make_unique<TestClient>(server.GamePort(), server.CaFile());
        EXPECT_TRUE(client->Connected()) << client->Failure();
        const Json created = client->Request("account/create", {{"handle", handle}});
        EXPECT_EQ(created.value("type", ""), "account/created") << created.dump();
        if (userId) *userId = created["data"].value("userId", 0);
        return client;
    }

    // What one player saw of a match it played to its end.
    struct Played {
        std::vector<std::string> pushes;  // types in order
        // A set, so a round that is asked twice counts once; tests compare it with the exact
        // rounds expected.
        std::set<int> rounds;
        Json end;  // the end push
        std::string endType;
        int answerPushes = 0;  // other players' answers
        int correct = 0;
    };

    // Plays the match the client is queued for: joins, gets ready, answers every question (right
    // when right is set), sits through the ad break, until an end push arrives.
    Played Play(TestClient& client, bool right, std::int64_t category = 0) {
        // An endType still empty on return means that no end push came, which the tests check for.
        Played played;
        std::int64_t game = -1;
        // Picks the first option whose correctness matches right: with flags 0, 1, 0 a right
        // player takes the second option and a wrong one the first. If no option matches, the
        // first is sent so that the round still gets an answer.
        const auto answer = [&](const Json& data) {
            for (const auto& option : data["answers"])
                if ((option.value("correct", 0) != 0) == right) return option.value("id", 0);
            return data["answers"][0].value("id", 0);
        };
        // Answers one question; a Time Trial reply brings the next one, which is answered in turn.
        std::function<void(const Json&)> take = [&](const Json& data) {
            // Held in a std::function rather than an auto lambda because the body calls itself by
            // name.
            played.rounds.insert(data.value("round", 0));
            // Category 0 stands for a match without a fixed category, where the question's
            // category is not checked.
            if (category) {
                EXPECT_EQ(data["category"].value("id", 0), category);
            }
            EXPECT_GT(data.value("timer", std::int64_t{0}), 0);
            const Json reply = client.Request("game/answer", {{"game", game}, {"answer", answer(data)}});
            // A wrong answer also carries data with the score, next to its error. The assertion
            // leaves only this lambda, so the push loop goes on after a failure.
            ASSERT_TRUE(reply.contains("data")) << reply.dump();
            EXPECT_TRUE(reply["data"]["score"].is_number_integer()) << reply.dump();
            // A right answer is told by the reply's type, a wrong one by its error text; anything
            // else fails the test.
            if (reply.value("type", "") == "answer/correct")
                ++played.correct;
            else
                EXPECT_EQ(reply.value("error", ""), "answer/incorrect") << reply.dump();
            // The recursion goes one level deeper for each chained question, so a Time Trial of
            // ten questions nests ten calls and then unwinds.
            if (reply["data"].contains("question")) take(reply["data"]);
        };
        // Each wait for a push is limited to ten seconds, so a match that stalls ends the loop
        // instead of hanging the test.
        while (auto frame = client.Next(10s)) {
            // With exceptions turned off, malformed text gives a discarded value, which is no
            // object and is skipped by the next line.
            const Json push = Json::parse(*frame, nullptr, false);
            if (!push.is_object() || !push.contains("type")) continue;
            const std::string type = push["type"];
            // Recorded before the push is handled, so the list also contains the end push and
            // types that have no branch below.
            played.pushes.push_back(type);
            const Json& data = push["data"];
            if (type == "game/started") {
                // The id from this push goes into every later request of the match; until then
                // game is -1.
                game = data.value("id", -1);
                EXPECT_EQ(client.Request("game/join", {{"game", game}}).value("type", ""), "game/joined");
            } else if (type == "game/pregame") {
                EXPECT_EQ(client.Request("game/ready", {{"game", game}}).value("type", ""), "game/ready");
            } else if (type == "game/question") {
                take(data);
            } else if (type == "game/answer") {
                ++played.answerPushes;
            } else if (type == "game/ad") {
                // The reply is not checked; the request only reports that this player is done with
                // the break.
                client.Request("game/ad/finished", {{"game", game}});
            } else if (type == "game/victory" || type == "game/finished" || type == "game/left") {
                // Three endings are accepted: a win, a finished match, and game/left for a player
                // who is out before the match is over.
                played.endType = type;
                played.end = data;
                break;
            }
        }
        return played;
    }

    // Checks the types of the results, not their values. The rewards must be an object but may be
    // empty, as they are for a match without a level-up.
    static void ExpectResults(const Json& end) {
        for (const char* key : {"score", "gems", "logic", "exp"})
            EXPECT_TRUE(end[key].is_number_integer()) << key << " in " << end.dump();
        EXPECT_TRUE(end["rewards"].is_object()) << end.dump();
    }

    // googletest builds a new fixture object for each TEST_F, so every test here gets its own
    // launcher, and its destruction comes with the end of the test.
    ServerLauncher server{{"--fast"}};
};

// Follows one match from ticket to profile: queueing, ten rounds answered rightly, the ad break,
// the results, and the same numbers in the stored account.
TEST_F(MatchProtocolTest, VersusRunsTenRoundsWithBotsToTheResultsAndRecordsTheGame) {
    std::int64_t userId = 0;
    auto player = SignedIn("Versed", &userId);
    const Json queued = player->Request("matchmaking/queue", {{"mode", 2}});
    ASSERT_EQ(queued.value("type", ""), "matchmaking/queued") << queued.dump();
    // Queueing takes one ticket from a new account's five, which leaves four.
    EXPECT_EQ(queued["data"].value("tickets", -1), 4);
    // Searches the reply's text, so it holds wherever in the reply the count stands; the one
    // person counted is this player.
    EXPECT_EQ(player->Request("matchmaking/count").dump().find("\"count\":1") != std::string::npos, true);

    const Played played = Play(*player, true);
    EXPECT_EQ(played.pushes.front(), "game/started");
    // Comparing the whole set catches a missing round as well as one numbered outside 1 to 10.
    EXPECT_EQ(played.rounds, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(played.correct, 10);
    EXPECT_GT(played.answerPushes, 0);  // the bots' answers
    EXPECT_NE(std::find(played.pushes.begin(), played.pushes.end(), "game/ad"), played.pushes.end());
    // Both endings pass, so the test does not demand that ten right answers beat the bots.
    ASSERT_TRUE(played.endType == "game/victory" || played.endType == "game/finished") << played.endType;
    ExpectResults(played.end);
    // Each right answer is expected to bring at least 100 points, so ten of them give 1000 or
    // more.
    EXPECT_GE(played.end.value("score", 0), 10 * 100);

    const Json profile = player->Request("account/load", {{"accountId", userId}})["data"];
    EXPECT_EQ(profile.value("games", 0), 1);
    // The two defaults differ on purpose of the comparison: a score missing on both sides gives 0
    // against -1 and fails instead of passing as equal.
    EXPECT_EQ(profile.value("totalScore", 0), played.end.value("score", -1));
    // The account is new, so its whole experience must come from this one match.
    EXPECT_EQ(profile.value("exp", 0), played.end.value("exp", -1));
    // Level 2 begins at 200 experience; a level-up brings its rewards.
    EXPECT_EQ(played.end["rewards"].empty(), played.end.value("exp", 0) < 200) << played.end.dump();
}

// The player answers wrongly throughout, so the count of correct answers must stay at zero
// whichever way the match ends.
TEST_F(MatchProtocolTest, BattleKnocksOutAWrongAnswerWithGameLeftAndItsResults) {
    auto player = SignedIn("Battler");
    ASSERT_EQ(player->Request("matchmaking/queue", {{"mode", 1}}).value("type", ""), "matchmaking/queued");
    const Played played = Play(*player, false);
    // The first round is no bonus round, so the first wrong answer knocks the player out, unless
    // every contestant was wrong; either way the match ends with results.
    ASSERT_FALSE(played.endType.empty());
    ExpectResults(played.end);
    EXPECT_EQ(played.correct, 0);
}

// Unlike the Versus test, this one accepts nothing but game/victory: a player who is right in
// every round is expected to be the one left.
TEST_F(MatchProtocolTest, BattleWonByRightAnswersEndsInVictory) {
    auto player = SignedIn("Champion");
    ASSERT_EQ(player->Request("matchmaking/queue", {{"mode", 1}}).value("type", ""), "matchmaking/queued");
    const Played played = Play(*player, true);
    EXPECT_EQ(played.endType, "game/victory");
    ExpectResults(played.end);
    EXPECT_GE(played.end.value("score", 0), 500);  // the victory bonus
}

TEST_F(MatchProtocolTest, TimeTrialChainsTheNextQuestionInEachReply) {
    auto player = SignedIn("Trialist");
    ASSERT_EQ(player->Request("matchmaking/queue", {{"mode", 3}}).value("type", ""), "matchmaking/queued");
    const Played played = Play(*player, true);
    // Only the first question arrives as a push; the other nine come inside answer replies, where
    // take picks them up, giving 1 + 9 = 10 answers.
    EXPECT_EQ(std::count(played.pushes.begin(), played.pushes.end(), "game/question"), 1);
    EXPECT_EQ(played.correct, 10);
    // Ten distinct round numbers beside ten right answers show that no round was asked twice along
    // the chain.
    EXPECT_EQ(played.rounds.size(), 10u);
    ASSERT_TRUE(played.endType == "game/victory" || played.endType == "game/finished") << played.endType;
    ExpectResults(played.end);
}

TEST_F(MatchProtocolTest, CategoryMatchAsksOnlyItsCategory) {
    auto player = SignedIn("Specialist");
    const Json categories = player->Request("game/categories")["data"]["categories"];
    ASSERT_GE(categories.size(), 10u);
    // The id is read from the server's own list, so the test does not depend on how the categories
    // are numbered.
    const std::int64_t category = categories[2].value("id", 0);
    // A missing category and an unknown one get different errors. Neither refusal leaves the
    // player queued, or the valid request after them would be answered with matchmaking/already.
    EXPECT_EQ(player->Request("matchmaking/queue", {{"mode", 4}}).value("error", ""), "request/invalid");
    EXPECT_EQ(player->Request("matchmaking/queue", {{"mode", 4}, {"category", 999999}}).value("error", ""),
              "category/invalid");
    ASSERT_EQ(player->Request("matchmaking/queue", {{"mode", 4}, {"category", category}}).value("type", ""),
              "matchmaking/queued");
    // Passing the category makes Play compare it with that of every question it receives.
    const Played played = Play(*player, true, category);
    EXPECT_EQ(played.endType, "game/victory");
    ExpectResults(played.end);
}

TEST_F(MatchProtocolTest, TwoPeopleShareAMatchAndSeeEachOthersAnswers) {
    std::int64_t firstId = 0, secondId = 0;
    auto first = SignedIn("Twin_One", &firstId);
    auto second = SignedIn("Twin_Two", &secondId);
    ASSERT_EQ(first->Request("matchmaking/queue", {{"mode", 2}}).value("type", ""), "matchmaking/queued");
    // The second attempt is refused and does not add a place: the count below is 2, one for each
    // person, not 3.
    EXPECT_EQ(first->Request("matchmaking/queue", {{"mode", 2}}).value("error", ""), "matchmaking/already");
    ASSERT_EQ(second->Request("matchmaking/queue", {{"mode", 2}}).value("type", ""), "matchmaking/queued");
    EXPECT_EQ(first->Request("matchmaking/count")["data"].value("count", 0), 2);

    // Play blocks until its match ends, so the second player needs a thread of its own to answer
    // in the same rounds. Each thread uses only its own client.
    std::thread other([&] { Play(*second, false); });
    const Played played = Play(*first, true);
    // The thread holds second by reference, so it must be finished before the test lets go of that
    // client.
    other.join();
    EXPECT_EQ(played.endType, "game/victory");
    EXPECT_GE(played.answerPushes, 10);  // at least the other person's ten answers
}

// Leaves the first round open, then takes the match over twice with the same account, once by a
// reconnecting client and once by a restarted one, and checks that both get the same round.
TEST_F(MatchProtocolTest, SigningInAgainMidRoundGivesTheMatchBackToAReconnectedOrARestartedClient) {
    auto first = std::make_unique<TestClient>(server.GamePort(), server.CaFile());
    const Json created = first->Request("account/create", {{"handle", "Comeback"}});
    // The user id and token from the creation reply are all that the later connections need to
    // sign in as the same player.
    const Json auth = {{"userId", created["data"]["userId"]}, {"token", created["data"]["token"]}};
    ASSERT_EQ(first->Request("matchmaking/queue", {{"mode", 2}}).value("type", ""), "matchmaking/queued");
    std::int64_t game = -1;
    Json question;
    while (auto frame = first->Next(10s)) {
        const Json push = Json::parse(*frame);
        const std::string type = push.value("type", "");
        // The id is stored before the next line uses it to join; both lines run for the same push.
        if (type == "game/started") game = push["data"].value("id", std::int64_t{-1});
        if (type == "game/started") first->Request("game/join", {{"game", game}});
        if (type == "game/pregame") first->Request("game/ready", {{"game", game}});
        if (type == "game/question") {
            // The loop stops here without answering, which keeps the round open for the two
            // connections that follow.
            question = push["data"];
            break;
        }
    }
    ASSERT_TRUE(question.is_object()) << "no question came";
    const std::int64_t questionId = question["question"].value("id", std::int64_t{0});

    // Reconnected: the same client goes on counting its request ids on the new connection and is
    // sent the open round again.
    TestClient reconnected(server.GamePort(), server.CaFile());
    // Sent as raw text to choose the request id: 1000 plays the part of a client whose count is
    // already well past the start.
    reconnected.SendText(Json({{"id", 1000}, {"type", "account/auth"}, {"data", auth}}).dump());
    ASSERT_EQ(reconnected.ReplyTo(1000).value("type", ""), "account/authorized");
    // Signing in on the new connection makes the server close the old one.
    EXPECT_TRUE(first->WaitClosed());
    // No request was made for it, so this frame has to be the server's own push of the open round.
    const auto resent = reconnected.Next();
    ASSERT_TRUE(resent.has_value());
    const Json again = Json::parse(*resent);
    EXPECT_EQ(again.value("type", ""), "game/question") << again.dump();
    EXPECT_EQ(again["data"]["question"].value("id", std::int64_t{-1}), questionId);
    EXPECT_EQ(again["data"].value("round", 0), question.value("round", -1));

    // Restarted: a new client counts from 1 again; it learns its match before its profile arrives,
    // then joins and loads the round itself.
    TestClient restarted(server.GamePort(), server.CaFile());
    ASSERT_EQ(restarted.Request("account/auth", auth).value("type", ""), "account/authorized");
    // Sent without waiting for the reply, so the two Next calls below can check the order of the
    // frames: first the push about the match, then reply 2.
    restarted.SendText(
        Json({{"id", 2}, {"type", "account/load"}, {"data", {{"accountId", auth["userId"]}}}}).dump());
    // If no frame comes, the empty object makes the checks below fail with a message instead of
    // reading an absent value.
    const Json told = Json::parse(restarted.Next().value_or("{}"));
    EXPECT_EQ(told.value("type", ""), "game/started") << told.dump();
    EXPECT_EQ(told["data"].value("id", std::int64_t{-1}), game);
    EXPECT_EQ(told["data"].value("mode", 0), 2);
    EXPECT_EQ(Json::parse(restarted.Next().value_or("{}")).value("id", 0), 2);
    EXPECT_EQ(restarted.Request("game/join", {{"game", game}}).value("type", ""), "game/joined");
    const Json loaded = restarted.Request("game/load", {{"game", game}});
    ASSERT_EQ(loaded.value("type", ""), "game/loaded") << loaded.dump();
    EXPECT_EQ(loaded["data"].value("round", 0), question.value("round", -1));
    EXPECT_EQ(loaded["data"]["question"].value("id", std::int64_t{-1}), questionId);
    // The same deadline as in the first push, so coming back gives the player no extra time.
    EXPECT_EQ(loaded["data"].value("timer", std::int64_t{0}), question.value("timer", std::int64_t{-1}));
    EXPECT_TRUE(loaded["data"]["answers"].is_array());
    // Once answered, the round is no longer offered to take up.
    const Json answer = {{"game", game}, {"answer", loaded["data"]["answers"][0]["id"]}};
    // Whether this option is right does not matter here, because both outcomes carry data.
    EXPECT_TRUE(restarted.Request("game/answer", answer).contains("data"));
    EXPECT_FALSE(restarted.Request("game/load", {{"game", game}})["data"].contains("round"));
}

TEST_F(MatchProtocolTest, LeavingTheQueueGivesTheTicketBack) {
    auto player = SignedIn("Waverer");
    EXPECT_EQ(player->Request("matchmaking/leave").value("error", ""), "matchmaking/none");
    // This refusal costs nothing: the valid request after it still shows four tickets, which is
    // five less one.
    EXPECT_EQ(player->Request("matchmaking/queue", {{"mode", 7}}).value("error", ""), "matchmaking/mode");
    const Json queued = player->Request("matchmaking/queue", {{"mode", 1}});
    ASSERT_EQ(queued["data"].value("tickets", -1), 4);
    const Json left = player->Request("matchmaking/leave");
    ASSERT_EQ(left.value("type", ""), "matchmaking/left") << left.dump();
    EXPECT_EQ(left["data"].value("tickets", -1), 5);
    // The time itself varies from run to run, so only the length of 20 characters is compared.
    EXPECT_EQ(left["data"].value("lastTicket", "").size(), std::string("2026-12-23T10:00:00Z").size());
    // Nothing starts after the queue wait.
    EXPECT_FALSE(player->Next(1200ms).has_value());
}

}  // namespace
}  // namespace ServerTesting

namespace ServerTesting {
namespace {

// A match of two rounds, where the client's time-out skip, which its question screen sends a second
// after the deadline, is taken for the round it belongs to: with the fast timings as they are and with
// a grace given on the command line.
TEST(MatchTestOptions, ATimeOutSkipASecondAfterTheDeadlineIsTaken) {
    // Runs the same short match once for each set of options. A fatal failure in the first pass
    // ends the whole test, so the second set is then not tried.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--fast", "--rounds", "2", "--answer-time", "200"},
          std::vector<std::string>{"--fast", "--rounds", "2", "--grace", "1600", "--answer-time", "200"}}) {
        std::string named;
        for (const auto& option : options) named += option + " ";
        // Adds the options to each failure message of this pass, which tells the two passes apart.
        SCOPED_TRACE(named);
        // Declared inside the loop, so each pass has its own server, and the client declared after
        // it is destroyed first.
        ServerLauncher server{options};
        ASSERT_TRUE(server.Start()) << "vorlo-server did not start";
        TestClient player(server.GamePort(), server.CaFile());
        ASSERT_EQ(player.Request("account/create", {{"handle", "Brief"}}).value("type", ""),
                  "account/created");
        ASSERT_EQ(player.Request("matchmaking/queue", {{"mode", 2}}).value("type", ""), "matchmaking/queued");
        std::int64_t game = -1;
        std::set<int> rounds;
        std::string endType;
        while (auto frame = player.Next(10s)) {
            const Json push = Json::parse(*frame, nullptr, false);
            if (!push.is_object() || !push.contains("data")) continue;
            const std::string type = push.value("type", "");
            const Json& data = push["data"];
            if (type == "game/started") {
                game = data.value("id", std::int64_t{-1});
                player.Request("game/join", {{"game", game}});
            } else if (type == "game/pregame") {
                player.Request("game/ready", {{"game", game}});
            } else if (type == "game/question") {
                rounds.insert(data.value("round", 0));
                // The timer is a point in time in milliseconds since the Unix epoch, not a
                // duration, so the server's clock and this one must agree.
                const auto deadline = std::chrono::system_clock::time_point(
                    std::chrono::milliseconds(data.value("timer", std::int64_t{0})));
                // Sleeping until the deadline plus one second, rather than for a set time, keeps
                // the skip equally late however long the push took to arrive.
                std::this_thread::sleep_until(deadline + 1s);
                const Json skipped = player.Request("game/skip", {{"game", game}});
                EXPECT_EQ(skipped.value("type", ""), "game/skipped") << skipped.dump();
                // Both rounds expect -250, so score is what this skip cost and not a running
                // total, which would be -500 after the second.
                EXPECT_EQ(skipped.value("data", Json::object()).value("score", 0), -250) << skipped.dump();
            } else if (type == "game/victory" || type == "game/finished") {
                endType = type;
                break;
            }
        }
        // Seeing both rounds shows that the late skip in round 1 did not keep the match from going
        // on.
        EXPECT_EQ(rounds, (std::set<int>{1, 2}));
        EXPECT_FALSE(endType.empty()) << "the match ended after its second round";
    }
}

}  // namespace
}  // namespace ServerTesting
