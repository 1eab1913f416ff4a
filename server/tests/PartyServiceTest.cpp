// PartyService as matchmaking sees it: members, the leader, and the queue notices, without sockets.
#include "AccountStore.h"
#include "Database.h"
#include "FakePeer.h"
#include "FriendService.h"
#include "PartyService.h"
#include "Schema.h"
#include "SessionRegistry.h"

#include "support/FakeTime.h"

#include <gtest/gtest.h>

namespace ServerTesting {
namespace {

using Server::Json;

// Three accounts are created, the second and third become friends of the first and join its party,
// and the tests then call PartyService directly. SetUp leaves ids[0] as the leader and ids[1] and
// ids[2] as members, and drops the frames recorded so far, so a test sees just the pushes it
// caused. Each player's pushes land in a FakePeer, and Updates turns them into a list of notice
// types that can be compared in order.
class PartyServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Server::Schema::Migrate(db);
        for (const char* handle : {"Lead", "Mia", "Max"}) {
            const std::uint32_t id = accounts.CreateGuest(handle, 0);
            ids.push_back(id);
            peers[id] = std::make_shared<FakePeer>();
            sessions.Open(id, peers[id]);
            sessions.SignIn(id, id, "hash");
        }
        // The friendship id comes from the leader's own request, so each accept has to follow its
        // add. The loop starts at 1 because ids[0] is the sender.
        for (std::size_t i = 1; i < ids.size(); ++i) {
            const auto added = friends.AddById(Ask("friend/add/id", {{"userId", ids[i]}}), Who(ids[0]));
            friends.Accept(Ask("friend/accept", {{"friendId", added.data["id"]}}), Who(ids[i]));
        }
        party = parties.Create(Ask("party/create"), Who(ids[0])).data["id"];
        for (std::size_t i = 1; i < ids.size(); ++i) {
            parties.Invite(Ask("party/invite", {{"party", party}, {"player", ids[i]}}), Who(ids[0]));
            EXPECT_EQ(parties.Join(Ask("party/join", {{"party", party}}), Who(ids[i])).type, "party/joined");
        }
        for (auto& [id, peer] : peers) peer->frames.clear();
    }

    static Server::Request Ask(const std::string& type, const Json& data = Json::object()) {
        return Server::Request(1, type, data);
    }
    // One number stands for both the connection and the account, as in the Open and SignIn calls
    // of SetUp.
    static Server::Caller Who(std::uint32_t id) { return Server::Caller{id, id}; }
    // The "party/update" types the player received, in order.
    std::vector<std::string> Updates(std::uint32_t id) {
        std::vector<std::string> types;
        for (const auto& frame : peers[id]->frames) {
            const Json push = Json::parse(frame);
            // The outer type selects the frame and the inner one is kept:
            // {"type":"party/update","data":{"type":"queued"}} adds "queued".
            if (push["type"] == "party/update") types.push_back(push["data"]["type"]);
        }
        return types;
    }

    // Members are built in declaration order, so the fake clock is installed before the database
    // and the services exist.
    std::shared_ptr<Testing::FakeTime> time = Testing::FakeTime::Install();
    Server::Database db{":memory:"};
    Server::AccountStore accounts{db};
    Server::SessionRegistry sessions;
    Server::FriendService friends{db, accounts, sessions};
    Server::PartyService parties{accounts, sessions, friends, [](std::uint32_t) { return false; }};
    std::vector<std::uint32_t> ids;
    std::map<std::uint32_t, std::shared_ptr<FakePeer>> peers;
    std::int64_t party = 0;
};

TEST_F(PartyServiceTest, MatchmakingReadsMembersLeaderFirst) {
    const std::vector<std::uint32_t> team = {ids[0], ids[1], ids[2]};
    EXPECT_EQ(parties.Members(ids[2]), team);
    EXPECT_EQ(parties.PartyOf(ids[1]), party);
    EXPECT_EQ(parties.LeaderOf(party), ids[0]);
    EXPECT_TRUE(parties.IsLeader(ids[0]));
    EXPECT_FALSE(parties.IsLeader(ids[1]));
    // 999 belongs to none of the three accounts; the answer is an empty list, not a failure.
    EXPECT_TRUE(parties.Members(999).empty());
}

TEST_F(PartyServiceTest, QueuedAndDequeuedTellTheMembersTheirTickets) {
    parties.Queued(party);
    EXPECT_TRUE(parties.IsQueued(party));
    EXPECT_TRUE(peers[ids[0]]->frames.empty()) << "the leader has its queue reply";
    // A fatal check, because frames[0] is read next and must exist.
    ASSERT_EQ(peers[ids[1]]->frames.size(), 1u);
    const Json queued = Json::parse(peers[ids[1]]->frames[0]);
    EXPECT_EQ(queued["data"]["type"], "queued");
    EXPECT_EQ(queued["data"]["tickets"], 5);
    EXPECT_EQ(queued["data"]["lastTicket"], "1970-01-01T00:00:00Z");

    // The leader leaving the queue tells the others.
    parties.Dequeued(party, ids[0]);
    EXPECT_FALSE(parties.IsQueued(party));
    // The player named in the second argument of Dequeued gets no notice, while ids[2] below does.
    EXPECT_EQ(Updates(ids[0]), std::vector<std::string>{});
    EXPECT_EQ(Updates(ids[2]), (std::vector<std::string>{"queued", "dequeued"}));

    // A found match ends the queue without a notice.
    parties.Queued(party);
    parties.MatchFound(party);
    EXPECT_FALSE(parties.IsQueued(party));
    EXPECT_EQ(Updates(ids[2]), (std::vector<std::string>{"queued", "dequeued", "queued"}));
}

TEST_F(PartyServiceTest, AChangeToAQueuedTeamTakesItOutOfTheQueueFirst) {
    std::vector<std::int64_t> broken;
    // The listener calls Dequeued without naming a player, so the leader is told as well.
    // "dequeued" ahead of "left" shows that the queue ends before the member is removed, which is
    // why ids[2] still hears of it.
    parties.OnQueueBroken([&](std::int64_t id) {
        broken.push_back(id);
        parties.Dequeued(id);
    });
    parties.Queued(party);
    EXPECT_EQ(parties.Leave(Ask("party/leave", {{"party", party}}), Who(ids[2])).type, "party/left");
    EXPECT_EQ(broken, std::vector<std::int64_t>{party});
    EXPECT_EQ(Updates(ids[0]), (std::vector<std::string>{"dequeued", "left"}));
    EXPECT_EQ(Updates(ids[2]), (std::vector<std::string>{"queued", "dequeued"}));

    // Without a listener the team is still dequeued and told so; the leader going offline ends it.
    parties.OnQueueBroken(nullptr);
    parties.Queued(party);
    sessions.Close(ids[0]);
    parties.Offline(ids[0]);
    // Updates covers the whole test: the first three entries come from the part with the listener,
    // the last three from the part without it.
    EXPECT_EQ(Updates(ids[1]),
              (std::vector<std::string>{"queued", "dequeued", "left", "queued", "dequeued", "disbanded"}));
    EXPECT_FALSE(parties.PartyOf(ids[1]));
    EXPECT_FALSE(parties.LeaderOf(party));
}

}  // namespace
}  // namespace ServerTesting
