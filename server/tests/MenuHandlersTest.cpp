// The main menu's requests on the game logic without sockets: an in-memory database, a small
// question bank and a fake clock, so refills and midnight changes are reached without waiting.
#include "AccountStore.h"
#include "Database.h"
#include "FakePeer.h"
#include "GameServer.h"
#include "Schema.h"

#include "support/FakeTime.h"

#include <gtest/gtest.h>

namespace ServerTesting {
namespace {

using namespace std::chrono_literals;
using Server::Json;

// Sends menu requests straight into a GameServer and compares its replies with exact values.
// SmallBank supplies a known set of questions, and the fixture joins it with an in-memory
// database, a fake clock and one FakePeer per connection that collects the frames sent to it. A
// test calls Guest first, which opens the connection and creates the account, and then Ask, Result
// or Gems on that connection. Tests reach states that would take play or waiting by writing
// through the AccountStore on the same database or by advancing the clock.
Server::QuestionBank SmallBank() {
    auto question = [](int id) {
        return Json{
            {"id", id}, {"text", "Question " + std::to_string(id)}, {"answers", {"Right", "Wrong", "Other"}}};
    };
    auto category = [&](int id) {
        // Ids derive from the category's: category 1 has topic 100 and questions 10 and 11,
        // category 2 has topic 200 and questions 20 and 21, so no two questions share an id.
        return Json{{"id", id},
                    {"title", "Category " + std::to_string(id)},
                    {"desc", "About " + std::to_string(id)},
                    {"topics",
                     {{{"id", id * 100},
                       {"title", "Topic"},
                       {"questions", {question(id * 10), question(id * 10 + 1)}}}}}};
    };
    return Server::QuestionBank::FromJson({{"categories", {category(1), category(2)}}});
}

Server::GameOptions WithBank(Server::QuestionBank bank) {
    Server::GameOptions options;
    // Taken by value and moved, so the bank built by the caller is handed on without another copy.
    options.bank = std::move(bank);
    return options;
}

class MenuHandlersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tables must exist before the game server works on the database, which is why game is
        // created here and not as a plain member.
        Server::Schema::Migrate(db);
        game = std::make_unique<Server::GameServer>(db, WithBank(SmallBank()));
    }

    // A signed-in guest on its own connection; returns its user id.
    std::uint32_t Guest(Server::ConnectionId connection, const std::string& handle) {
        // The test and the server share this peer, so what the server sends can be read from its
        // frames.
        peers[connection] = std::make_shared<FakePeer>();
        game->OnOpen(connection, peers[connection]);
        return Ask(connection, "account/create", {{"handle", handle}})["data"].value("userId", 0u);
    }

    // Works only if the server answers within OnFrame, as there is no waiting: exactly one new
    // frame must be there when the call returns. An unknown connection makes at() throw, so Guest
    // comes first.
    Json Ask(Server::ConnectionId connection, const std::string& type, const Json& data = Json::object()) {
        const auto& frames = peers.at(connection)->frames;
        const std::size_t before = frames.size();
        game->OnFrame(connection, Json({{"id", ++nextId}, {"type", type}, {"data", data}}).dump());
        EXPECT_EQ(frames.size(), before + 1) << type;
        // Without a new frame an empty object is returned, so an older reply is not mistaken for
        // this one.
        return frames.size() > before ? Json::parse(frames.back()) : Json::object();
    }

    std::string Result(Server::ConnectionId connection, const std::string& type, const Json& data) {
        const Json reply = Ask(connection, type, data);
        // Gives the error if there is one and otherwise the type, so a single comparison covers
        // refusal and success.
        return reply.value("error", reply.value("type", ""));
    }

    std::int64_t Gems(Server::ConnectionId connection, std::uint32_t userId) {
        // A missing balance shows as -1, which cannot be confused with an empty purse.
        return Ask(connection, "account/load", {{"accountId", userId}})["data"].value("gems",
                                                                                      std::int64_t{-1});
    }

    // Declared first, so the fake clock is in place before the database, the store and the server
    // are built, and outlasts them.
    std::shared_ptr<Testing::FakeTime> time = Testing::FakeTime::Install();  // 2026-01-01T00:00:00Z
    Server::Database db{":memory:"};
    Server::AccountStore accounts{db};
    std::unique_ptr<Server::GameServer> game;
    std::map<Server::ConnectionId, std::shared_ptr<FakePeer>> peers;
    // Raised before each use, so ids start at 1 and do not repeat, even between connections.
    std::int64_t nextId = 0;
};

TEST_F(MenuHandlersTest, TicketCheckGrantsWhatIsDueAndKeepsAMembersStockFull) {
    const auto userId = Guest(1, "Waiting");
    const auto check = [&] { return Ask(1, "account/ticketCheck")["data"]; };
    EXPECT_EQ(check(), Json({{"tickets", 5}, {"lastTicket", "2026-01-01T00:00:00Z"}}));

    // Two tickets with the refill clock at 00:00, the start for the times below.
    accounts.SetTickets(userId, 2, time->UnixMillis());
    // One ticket is due every 30 minutes: at 01:05 those of 00:30 and 01:00 have come, so 2 + 2 =
    // 4 and the clock stands at 01:00.
    time->Advance(65min);  // two refills due, the clock keeps the five minutes over
    EXPECT_EQ(check(), Json({{"tickets", 4}, {"lastTicket", "2026-01-01T01:00:00Z"}}));
    // At 01:45 the ticket of 01:30 fills the stock to five, and the clock moves to the present
    // instead of staying at 01:30.
    time->Advance(40min);  // full: the clock restarts now
    EXPECT_EQ(check(), Json({{"tickets", 5}, {"lastTicket", "2026-01-01T01:45:00Z"}}));
    time->Advance(5h);
    EXPECT_EQ(check()["tickets"], 5);  // never above five by waiting

    accounts.SetTickets(userId, 0, time->UnixMillis());
    // Membership for one more second: the empty stock is full at once, without any refill being
    // due.
    accounts.SetPlusExpiry(userId, time->UnixMillis() + 1000);
    EXPECT_EQ(check()["tickets"], 5);
    accounts.SetTickets(userId, 0, time->UnixMillis());
    // Two seconds pass the one-second membership but are far too short for a refill, so the stock
    // stays at zero.
    time->Advance(2s);  // membership over: the ordinary refill again
    EXPECT_EQ(check()["tickets"], 0);
}

TEST_F(MenuHandlersTest, LeaderboardRanksByTotalScoreWithoutBannedPlayers) {
    const auto low = Guest(1, "Low");
    const auto high = Guest(2, "High");
    const auto banned = Guest(3, "Cheat");
    const auto tied = Guest(4, "Tied");
    accounts.RecordMatch(low, false, 300, 10);
    accounts.RecordMatch(high, true, 900, 10);
    accounts.RecordMatch(banned, true, 5000, 10);
    accounts.RecordMatch(tied, false, 300, 10);
    // The ban goes through the server's command line entry; with 5000 points this player would
    // otherwise lead the list.
    game->RunCommand("ban " + std::to_string(banned));

    const Json results = Ask(1, "leaderboard/load")["data"]["results"];
    // Low and Tied both have 300 points, and the lower id comes first.
    EXPECT_EQ(results,
              Json::parse(R"([{"id":2,"handle":"High","score":900},{"id":1,"handle":"Low","score":300},
                                       {"id":4,"handle":"Tied","score":300}])"));
}

TEST_F(MenuHandlersTest, FeaturedCategoryAndDailyQuestionChangeAtMidnightAndPayOncePerDay) {
    const auto userId = Guest(1, "Daily");
    // The clock starts at midnight UTC on the first, so the day's expiry is a full 24 hours away.
    EXPECT_EQ(Ask(1, "category/featured")["data"],
              Json({{"category", 1}, {"expiration", "2026-01-02T00:00:00Z"}}));

    Json daily = Ask(1, "question/daily")["data"];
    const std::int64_t first = daily.value("id", 0);
    EXPECT_EQ(daily.value("expiration", ""), "2026-01-02T00:00:00Z");
    EXPECT_FALSE(daily.value("answered", true));
    EXPECT_EQ(daily["question"].value("id", 0), first);
    EXPECT_EQ(daily["category"].value("id", 0), 1);
    ASSERT_EQ(daily["answers"].size(), 3u);
    // Finds the id of the first right or wrong option, or 0 if there is none of that kind.
    const auto answerId = [](const Json& question, bool right) {
        for (const auto& answer : question["answers"])
            if ((answer.value("correct", 0) != 0) == right) return answer.value("id", std::int64_t{0});
        return std::int64_t{0};
    };

    // Neither a question other than today's nor an unknown answer uses up the day, since the wrong
    // answer after them is still accepted and paid.
    EXPECT_EQ(
        Result(1, "question/daily/answer", {{"question", first + 1}, {"answer", answerId(daily, true)}}),
        "daily/invalid");
    EXPECT_EQ(Result(1, "question/daily/answer", {{"question", first}, {"answer", 12345}}), "answer/invalid");
    const Json wrong =
        Ask(1, "question/daily/answer", {{"question", first}, {"answer", answerId(daily, false)}});
    EXPECT_EQ(wrong["data"], Json({{"correct", false}, {"gems", 5}}));
    // A new account has 100 gems, and a wrong answer still pays 5, which makes 105.
    EXPECT_EQ(Gems(1, userId), 105);
    EXPECT_EQ(Result(1, "question/daily/answer", {{"question", first}, {"answer", answerId(daily, true)}}),
              "daily/answered");
    EXPECT_EQ(Result(1, "question/daily/skip", {{"question", first}}), "daily/answered");
    EXPECT_TRUE(Ask(1, "question/daily")["data"].value("answered", false));
    // The refused second answer and the refused skip have changed nothing.
    EXPECT_EQ(Gems(1, userId), 105);

    time->Advance(24h);  // the next day: the next category and a new question
    EXPECT_EQ(Ask(1, "category/featured")["data"],
              Json({{"category", 2}, {"expiration", "2026-01-03T00:00:00Z"}}));
    daily = Ask(1, "question/daily")["data"];
    EXPECT_EQ(daily["category"].value("id", 0), 2);
    EXPECT_FALSE(daily.value("answered", true));
    EXPECT_EQ(Result(1, "question/daily/answer", {{"question", first}, {"answer", answerId(daily, true)}}),
              "daily/invalid");  // yesterday's question
    const Json right =
        Ask(1, "question/daily/answer", {{"question", daily["id"]}, {"answer", answerId(daily, true)}});
    EXPECT_EQ(right["data"], Json({{"correct", true}, {"gems", 25}}));
    // A right answer pays 25 on top of the 105 from the day before, giving 130.
    EXPECT_EQ(Gems(1, userId), 130);

    time->Advance(24h);  // a skipped day pays nothing and closes the day
    daily = Ask(1, "question/daily")["data"];
    EXPECT_EQ(Result(1, "question/daily/skip", {{"question", daily["id"]}}), "question/daily/skipped");
    EXPECT_EQ(
        Result(1, "question/daily/answer", {{"question", daily["id"]}, {"answer", answerId(daily, true)}}),
        "daily/answered");
    // Still 130: neither the skip nor the refused answer after it paid anything.
    EXPECT_EQ(Gems(1, userId), 130);
}

TEST_F(MenuHandlersTest, WithoutQuestionsThereIsNoFeaturedCategoryOrDailyQuestion) {
    Server::Database empty{":memory:"};
    Server::Schema::Migrate(empty);
    // Built without options, so this server has no questions, and it uses its own database apart
    // from the fixture's.
    Server::GameServer bare(empty);
    auto peer = std::make_shared<FakePeer>();
    bare.OnOpen(1, peer);
    bare.OnFrame(1, R"({"id":1,"type":"account/create","data":{"handle":"Nobody"}})");
    for (const char* type : {"category/featured", "question/daily"}) {
        bare.OnFrame(1, Json({{"id", 2}, {"type", type}}).dump());
        // The whole reply is compared, so having nothing to offer is an ordinary answer with empty
        // data and no error.
        EXPECT_EQ(Json::parse(peer->frames.back()),
                  Json({{"id", 2}, {"type", type}, {"data", Json::object()}}))
            << type;
    }
    // Question 0 must not pass as a match for having no daily question.
    bare.OnFrame(1, R"({"id":3,"type":"question/daily/skip","data":{"question":0}})");
    EXPECT_EQ(Json::parse(peer->frames.back()).value("error", ""), "daily/invalid");
}

}  // namespace
}  // namespace ServerTesting
