// Teams in matchmaking without sockets: the team hook of MatchService on an in-memory database and
// a fake clock — a leader queues the whole team, which pays, waits, leaves and plays as one.
#include "AccountStore.h"
#include "Database.h"
#include "FakePeer.h"
#include "MatchService.h"
#include "QuestionBank.h"
#include "Scheduler.h"
#include "Schema.h"
#include "SessionRegistry.h"

#include "support/FakeTime.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace ServerTesting {
namespace {

using Server::Json;

// Drives the matchmaking and lobby handlers through the router with four signed-in guests, and
// checks replies, ticket balances, recorded hook calls and captured pushes. Requests go in through
// Ask and come back as parsed replies, while anything the service sends on its own lands in the
// players' FakePeer frames and is read with Pushes. Nothing timed happens by itself: a test
// advances the fake clock and then calls RunDue on the scheduler. The ids vector keeps creation
// order, so ids[0] is Leader, ids[1] Mate, ids[2] Third and ids[3] Solo.
class TeamQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Server::Schema::Migrate(db);
        matches.Install(router);
        for (const char* handle : {"Leader", "Mate", "Third", "Solo"}) {
            const std::uint32_t id = accounts.CreateGuest(handle, time->UnixMillis());
            auto peer = std::make_shared<FakePeer>();
            sessions.Open(id, peer);
            // The session takes the same number as the user, which is what lets Ask build its
            // Caller from the user id alone.
            sessions.SignIn(id, id, "hash");
            peers[id] = peer;
            ids.push_back(id);
        }
        // Looks up team at the time of the call, so a test may reassign team after SetUp. Only
        // Leader has one; the rest get an empty list and queue alone, even when they are listed in
        // team.
        matches.partyMembers = [this](std::uint32_t user) {
            return user == ids[0] ? team : std::vector<std::uint32_t>{};
        };
        matches.partyQueued = [this](std::uint32_t leader, bool queued, std::uint32_t by) {
            changes.push_back({leader, queued, by});
        };
        matches.partyMatched = [this](std::uint32_t leader) { matched.push_back(leader); };
        team = {ids[0], ids[1]};
    }

    // The request id is fixed at 1, which is enough because Handle returns the reply directly and
    // nothing has to be matched to it.
    Json Ask(std::uint32_t user, const std::string& type, const Json& data = Json::object()) {
        return Json::parse(router.Handle(Json({{"id", 1}, {"type", type}, {"data", data}}).dump(),
                                         Server::Caller{user, user}));
    }
    std::int64_t Tickets(std::uint32_t user) { return accounts.Find(user)->tickets; }
    // The pushes the player got so far.
    std::vector<Json> Pushes(std::uint32_t user) {
        // Parses the whole history anew on each call, so a caller that wants only new pushes must
        // remember how many it has handled.
        std::vector<Json> pushes;
        for (const auto& frame : peers[user]->frames) pushes.push_back(Json::parse(frame));
        return pushes;
    }

    std::shared_ptr<Testing::FakeTime> time = Testing::FakeTime::Install();
    Server::Database db{":memory:"};
    Server::AccountStore accounts{db};
    Server::SessionRegistry sessions;
    Server::Scheduler scheduler;
    Server::Timings timings = Server::Timings::Fast();
    Server::QuestionBank bank = Server::QuestionBank::FromJson(Json::parse(R"({"categories":[{"id":1,
        "title":"Things","desc":"All sorts","topics":[{"id":11,"title":"Stuff","questions":[
        {"id":1,"text":"One?","answers":["Yes","No"]},{"id":2,"text":"Two?","answers":["Yes","No"]}]}]}]})"));
    // Built from the members above it, so it has to stay declared after them: members are
    // constructed in declaration order and destroyed in reverse.
    Server::MatchService matches{accounts, sessions, scheduler, bank, timings, 7};
    Server::Router router;
    std::map<std::uint32_t, std::shared_ptr<FakePeer>> peers;
    std::vector<std::uint32_t> ids;
    std::vector<std::uint32_t> team;
    using Change = std::tuple<std::uint32_t, bool, std::uint32_t>;  // leader, queued, by
    std::vector<Change> changes;
    std::vector<std::uint32_t> matched;
};

TEST_F(TeamQueueTest, LeaderQueuesTheTeamWhichPaysAndLeavesTogether) {
    const Json queued = Ask(ids[0], "matchmaking/queue", {{"mode", 1}});
    ASSERT_EQ(queued.value("type", ""), "matchmaking/queued") << queued.dump();
    EXPECT_TRUE(matches.Queued(ids[1]));
    EXPECT_EQ(Tickets(ids[0]), 4);
    // Each member pays one ticket of their own: both go from 5 to 4, not the leader from 5 to 3.
    EXPECT_EQ(Tickets(ids[1]), 4);
    EXPECT_EQ(Ask(ids[1], "matchmaking/queue", {{"mode", 1}}).value("error", ""), "matchmaking/already");
    EXPECT_EQ(Ask(ids[1], "matchmaking/count")["data"].value("count", 0), 2);

    // A member leaving takes the team out, and every ticket comes back.
    const Json left = Ask(ids[1], "matchmaking/leave");
    EXPECT_EQ(left.value("type", ""), "matchmaking/left");
    EXPECT_EQ(left["data"].value("tickets", 0), 5);
    EXPECT_FALSE(matches.Queued(ids[0]));
    EXPECT_EQ(Tickets(ids[0]), 5);
    // The leave is recorded under the leader's id, with Mate as the one who caused it.
    EXPECT_EQ(changes, (std::vector<Change>{{ids[0], true, ids[0]}, {ids[0], false, ids[1]}}));
}

TEST_F(TeamQueueTest, TeamsThatCannotQueueChangeNothing) {
    accounts.SetTickets(ids[1], 0, time->UnixMillis());
    const Json broke = Ask(ids[0], "matchmaking/queue", {{"mode", 1}});
    EXPECT_EQ(broke.value("error", ""), "insufficient/tickets");
    // The error names the member who is short, not the leader who asked.
    EXPECT_EQ(broke["data"].value("player", 0u), ids[1]);
    EXPECT_EQ(Tickets(ids[0]), 5);

    accounts.SetTickets(ids[1], 5, time->UnixMillis());
    team = {ids[0], ids[1], ids[2]};
    EXPECT_EQ(Ask(ids[0], "matchmaking/queue", {{"mode", 2}}).value("error", ""), "party/size");
    // Third has no team according to the hook, so this queues Third alone and makes the leader's
    // next request fail on a member who is already waiting.
    EXPECT_EQ(Ask(ids[2], "matchmaking/queue", {{"mode", 1}}).value("type", ""), "matchmaking/queued");
    EXPECT_EQ(Ask(ids[0], "matchmaking/queue", {{"mode", 1}}).value("error", ""), "matchmaking/already");
    EXPECT_FALSE(matches.Queued(ids[0]));
    EXPECT_EQ(Tickets(ids[0]), 5);
    // Third's own queueing is not reported either; the hook is for teams only.
    EXPECT_TRUE(changes.empty());
}

TEST_F(TeamQueueTest, TheTeamPlaysOneMatchOnOneSide) {
    ASSERT_EQ(Ask(ids[0], "matchmaking/queue", {{"mode", 1}}).value("type", ""), "matchmaking/queued");
    ASSERT_EQ(Ask(ids[3], "matchmaking/queue", {{"mode", 1}}).value("type", ""), "matchmaking/queued");
    time->Advance(std::chrono::milliseconds(timings.queueWait));
    scheduler.RunDue(time->UnixMillis());
    // The clock stands still between the two passes, so this one picks up only what the first left
    // due at the same moment.
    scheduler.RunDue(time->UnixMillis());
    const auto* leaderMatch = matches.MatchOf(ids[0]);
    // Must stop the test on null, since the pointer is dereferenced below.
    ASSERT_NE(leaderMatch, nullptr);
    EXPECT_EQ(matches.MatchOf(ids[1]), leaderMatch);
    EXPECT_EQ(matches.MatchOf(ids[3]), leaderMatch);
    // One call for the whole team, carrying the leader's id, not one per member.
    EXPECT_EQ(matched, std::vector<std::uint32_t>{ids[0]});
    EXPECT_EQ(changes.size(), 1u) << "a match found is no dequeue";
    const std::int64_t game = leaderMatch->Id();
    EXPECT_EQ(matches.People(game).size(), 3u);
    EXPECT_EQ(Ask(ids[3], "game/leave", {{"game", game}}).value("type", ""), "game/left");
    // With Solo gone, the two left are the team, compared in order.
    EXPECT_EQ(matches.People(game), (std::vector<std::uint32_t>{ids[0], ids[1]}));
    const Json started = Pushes(ids[1]).back();
    EXPECT_EQ(started.value("type", ""), "game/started");
    EXPECT_EQ(started["data"].value("tickets", 0), 4);
}

// The same fixture serves the lobbies: a closed lobby must not leave its idle check behind, or
// creating lobbies over and over grows the scheduler without bound.
TEST_F(TeamQueueTest, LobbiesClosedEarlyLeaveNoIdleCheckBehind) {
    const std::size_t before = scheduler.Pending();
    // Each create replaces the player's previous lobby without an explicit leave, so 50 rounds
    // must end with one pending check, not 50.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(Ask(ids[3], "game/create", {{"mode", 1}}).value("type", ""), "game/created");
    EXPECT_EQ(scheduler.Pending(), before + 1);  // only the open lobby's check

    const Json created = Ask(ids[3], "game/create", {{"mode", 1}});
    EXPECT_EQ(Ask(ids[3], "game/leave", {{"game", created["data"]["gameId"]}}).value("type", ""),
              "game/left");
    EXPECT_EQ(scheduler.Pending(), before);

    // A lobby left alone still closes once it has been idle long enough, after a change moved its
    // close further out.
    const Json idle = Ask(ids[3], "game/create", {{"mode", 1}});
    // With L as lobbyIdle: created at 0, the lobby would close at L, but the invite at L/2 moves
    // that to 3L/2. The check at L therefore only reschedules itself, and the one at 3L/2 closes
    // the lobby. An odd L would lose a millisecond to rounding at every half step.
    time->Advance(std::chrono::milliseconds(timings.lobbyIdle / 2));
    ASSERT_EQ(
        Ask(ids[3], "game/invite", {{"game", idle["data"]["gameId"]}, {"player", ids[2]}}).value("type", ""),
        "game/invite/sent");
    time->Advance(std::chrono::milliseconds(timings.lobbyIdle / 2));
    scheduler.RunDue(time->UnixMillis());
    EXPECT_EQ(scheduler.Pending(), before + 1);  // checked again later
    time->Advance(std::chrono::milliseconds(timings.lobbyIdle / 2));
    scheduler.RunDue(time->UnixMillis());
    EXPECT_EQ(scheduler.Pending(), before);
    EXPECT_EQ(Pushes(ids[3]).back(),
              Json({{"type", "game/kicked"}, {"data", {{"game", idle["data"]["gameId"]}}}}));
}

// The same fixture plays a match on the fake clock: a question's answer time starts once the client's
// round intro is over, and a bonus round's intro is longer by the client's bonus announcement.
TEST_F(TeamQueueTest, ABonusRoundGivesTheClientTimeForItsAnnouncementToo) {
    // Set after matches was constructed, so the test relies on the service reading this same
    // timings object rather than a copy.
    timings.roundIntro = 1'000;
    timings.bonusIntro = 700;
    const std::uint32_t solo = ids[3];
    ASSERT_EQ(Ask(solo, "matchmaking/queue", {{"mode", 2}}).value("type", ""), "matchmaking/queued");
    std::map<int, std::int64_t> allowance;  // round -> its deadline less the time it was pushed
    std::int64_t game = -1;
    std::size_t seen = 0;
    // The step limit ends the run after 200 seconds of fake time (4000 steps of 50 ms) if the five
    // rounds never come.
    for (int step = 0; step < 4000 && allowance.size() < 5; ++step) {
        time->Advance(std::chrono::milliseconds(50));
        scheduler.RunDue(time->UnixMillis());
        const auto pushes = Pushes(solo);
        for (; seen < pushes.size(); ++seen) {
            const std::string type = pushes[seen].value("type", "");
            // The list is const, and reading a missing key from a const Json is undefined, so each
            // push needs a data member.
            const Json& data = pushes[seen]["data"];
            if (type == "game/started") {
                game = data.value("id", std::int64_t{-1});
                Ask(solo, "game/join", {{"game", game}});
            } else if (type == "game/pregame") {
                Ask(solo, "game/ready", {{"game", game}});
            } else if (type == "game/question") {
                // The timer is an absolute time. The clock has not moved since RunDue sent the
                // push, so the difference is the exact allowance; a question sent during one of
                // the Ask calls here would be seen a step later and come out 50 ms short.
                allowance[data.value("round", 0)] = data.value("timer", std::int64_t{0}) - time->UnixMillis();
                Ask(solo, "game/skip", {{"game", game}});
            }
        }
    }
    // Checked before indexing, because operator[] on the map would insert a zero for a missing
    // round.
    ASSERT_EQ(allowance.size(), 5u);
    for (int round = 1; round <= 4; ++round) EXPECT_EQ(allowance[round], 1'000 + timings.answerTime) << round;
    // The bonus intro is added to the ordinary one, not used in its place: 1700 ms before the
    // answer time instead of 1000.
    EXPECT_EQ(allowance[5], 1'000 + 700 + timings.answerTime) << "round 5 is a bonus round";
}

}  // namespace
}  // namespace ServerTesting
