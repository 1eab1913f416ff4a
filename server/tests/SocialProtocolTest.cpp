// Social protocol tests: friends and their presence, teams, the three chat channels and reports,
// spoken to the real server over TLS by several scripted players at once.
#include "Database.h"
#include "ServerLauncher.h"
#include "TestClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ServerTesting {
namespace {

// Plays scripted clients against a live server and checks both the answers to their requests and
// the frames pushed to the others. Gtest builds a new fixture for each test, so each has its own
// process and data folder, and no account or team carries over. SignUp and Return give a Player
// with an open connection; Request takes the direct answer, and WaitPush reads the frames sent
// unasked. Frames that WaitPush passes over are gone, so pushes must be awaited in the order they
// are sent. Resetting a player's client takes that player offline.
struct Player {
    std::unique_ptr<TestClient> client;
    std::int64_t id = 0;
    std::string token;
    // Lets player->Request() reach the connection while player.id stays on the struct. After
    // client.reset() the pointer is null, so a player needs a new client before the next use of
    // the arrow.
    TestClient* operator->() const { return client.get(); }
};

class SocialProtocolTest : public ::testing::Test {
  protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no player tries to connect to a
    // port that was never read.
    void SetUp() override { ASSERT_TRUE(server.Start()) << "vorlo-server did not start"; }

    // Returns a value, which rules out the ASSERT macros here: a failed sign-up is recorded and
    // the test runs on with id 0 or an empty token.
    Player SignUp(const std::string& handle) {
        Player player;
        player.client = std::make_unique<TestClient>(server.GamePort(), server.CaFile());
        EXPECT_TRUE(player->Connected()) << player->Failure();
        const Json created = player->Request("account/create", {{"handle", handle}});
        EXPECT_EQ(created.value("type", ""), "account/created") << created.dump();
        player.id = created["data"].value("userId", 0);
        player.token = created["data"].value("token", "");
        return player;
    }

    // The same account signed in again on a new connection.
    Player Return(const Player& before) {
        // Reads only the id and token of before, so it works both when the old client is already
        // gone and while it is still connected.
        Player player{std::make_unique<TestClient>(server.GamePort(), server.CaFile()), before.id,
                      before.token};
        EXPECT_EQ(player->Request("account/auth", {{"userId", player.id}, {"token", player.token}})
                      .value("type", ""),
                  "account/authorized");
        return player;
    }

    // The data of the next push of this type (and, when given, this "type" member inside its data);
    // other frames before it are skipped. Null when none comes.
    static Json WaitPush(TestClient& client, const std::string& type, const std::string& subtype = "") {
        // The wait ends with the first Next() that brings nothing, so it applies to each frame
        // anew: a run of other frames prolongs it.
        while (auto frame = client.Next()) {
            // With exceptions off, a malformed frame parses to a discarded value, which is no
            // object and is skipped like any other frame.
            const Json push = Json::parse(*frame, nullptr, false);
            if (!push.is_object() || push.value("type", "") != type) continue;
            if (!subtype.empty() && push["data"].value("type", "") != subtype) continue;
            return push["data"];
        }
        // A null differs from the objects the tests compare with, and value() on it throws, so a
        // push that never came fails the test in either use.
        return nullptr;
    }

    // The first player asks and the second accepts with the record id from the answer. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    static void MakeFriends(Player& a, Player& b) {
        const Json added = a->Request("friend/add/id", {{"userId", b.id}});
        ASSERT_EQ(added.value("type", ""), "friend/added") << added.dump();
        ASSERT_EQ(b->Request("friend/accept", {{"friendId", added["data"]["id"]}}).value("type", ""),
                  "friend/accepted");
    }

    // Players are locals of the test body, so their connections close before this member is
    // destroyed with the fixture.
    ServerLauncher server{{"--fast"}};
};

// Bob's request turns into a friendship while Cid's stays open beside it, so that each later step
// can show the difference between the two.
TEST_F(SocialProtocolTest, FriendRequestsAcceptRemoveAndPresence) {
    Player ann = SignUp("Ann"), bob = SignUp("Bob"), cid = SignUp("Cid");

    // Bob signed up as "Bob"; asking for "BOB" shows that handles are looked up without regard to
    // case.
    const Json asked = ann->Request("friend/add/handle", {{"handle", "BOB"}});
    ASSERT_EQ(asked.value("type", ""), "friend/added") << asked.dump();
    // Converted straight to 64 bits: value("id", 0) would return an int, which cannot hold a
    // number above UINT32_MAX.
    const std::int64_t record = asked["data"]["id"];
    EXPECT_GT(record, std::int64_t{UINT32_MAX});  // never mistaken for a user id
    // In turn: a handle nobody has, one with characters that match no account, Ann's own in
    // another case, Bob, whom she has already asked, and a number where a string belongs.
    const std::vector<std::pair<Json, std::string>> refusals = {
        {{{"handle", "Nobody_here"}}, "user/unknown"}, {{{"handle", "no spaces!"}}, "user/unknown"},
        {{{"handle", "ann"}}, "user/invalid"},         {{{"handle", "Bob"}}, "error/foes"},
        {{{"handle", 7}}, "request/invalid"},
    };
    for (const auto& [data, code] : refusals)
        EXPECT_EQ(ann->Request("friend/add/handle", data).value("error", ""), code) << data.dump();
    EXPECT_EQ(bob->Request("friend/add/id", {{"userId", ann.id}}).value("type", ""), "friend/added")
        << "asking back accepts the request";
    EXPECT_EQ(ann->Request("friend/add/id", {{"userId", 999999}}).value("error", ""), "user/unknown");
    // This request is left open on purpose: the refused accepts, the lists and the online count
    // below all depend on it.
    const Json cidAsked = cid->Request("friend/add/id", {{"userId", ann.id}});
    ASSERT_EQ(cidAsked.value("type", ""), "friend/added");

    // Only the addressee accepts, and only an open request.
    EXPECT_EQ(cid->Request("friend/accept", {{"friendId", cidAsked["data"]["id"]}}).value("error", ""),
              "friend/invalid");
    EXPECT_EQ(bob->Request("friend/accept", {{"friendId", cidAsked["data"]["id"]}}).value("error", ""),
              "friend/invalid");
    // Fails on both counts: Ann was the one who asked, and the record stopped being an open
    // request when Bob asked back.
    EXPECT_EQ(ann->Request("friend/accept", {{"friendId", record}}).value("error", ""), "friend/invalid");

    // An open request shows up on both sides under different names: Cid's is in Ann's "requests"
    // and in his own "pending". Whole arrays are compared, so an extra entry or member fails too.
    const Json list = ann->Request("friend/list")["data"];
    EXPECT_EQ(list["friends"],
              Json::array({{{"id", record}, {"handle", "Bob"}, {"userId", bob.id}, {"online", true}}}));
    EXPECT_EQ(list["pending"], Json::array());
    EXPECT_EQ(list["requests"],
              Json::array({{{"id", cidAsked["data"]["id"]}, {"handle", "Cid"}, {"userId", cid.id}}}));
    EXPECT_EQ(cid->Request("friend/list")["data"]["pending"].size(), 1u);
    // Cid is online as well but has only asked, so the count is 1 and not 2. The default of -1
    // tells a missing member from a real zero.
    EXPECT_EQ(ann->Request("account/load", {{"accountId", ann.id}})["data"].value("onlineFriends", -1), 1);

    // Presence: friends hear the going and the coming back; a request is no friendship.
    bob.client.reset();
    EXPECT_EQ(WaitPush(*ann.client, "friend/update"), Json({{"player", bob.id}, {"online", false}}));
    // The default is the opposite of the expected value, so a missing "online" member fails
    // instead of passing as false.
    EXPECT_EQ(ann->Request("friend/list")["data"]["friends"][0].value("online", true), false);
    bob = Return(bob);
    EXPECT_EQ(WaitPush(*ann.client, "friend/update"), Json({{"player", bob.id}, {"online", true}}));
    // Moving to another connection is neither going nor coming: the old one is told "bye", and
    // the check at the end finds no notice about it.
    Player moved = Return(bob);
    // The new connection waits in its own variable because bob = Return(bob) would destroy the old
    // client before its closing could be seen.
    EXPECT_TRUE(bob->WaitClosed());
    bob = std::move(moved);

    // Removing: strangers cannot; the list removes by record, the profile screen by player.
    EXPECT_EQ(cid->Request("friend/remove", {{"friendId", record}}).value("error", ""), "friend/invalid");
    EXPECT_EQ(cid->Request("friend/remove", {{"friendId", bob.id}}).value("error", ""), "friend/invalid");
    // Removing also declines: Ann drops Cid's open request by its record id, without ever having
    // accepted it.
    EXPECT_EQ(ann->Request("friend/remove", {{"friendId", cidAsked["data"]["id"]}}).value("type", ""),
              "friend/removed");
    // friendId takes a user id as well as a record id. Bob's removal ends the friendship for both,
    // so Ann's attempt with the record afterwards finds nothing.
    EXPECT_EQ(bob->Request("friend/remove", {{"friendId", ann.id}}).value("type", ""), "friend/removed");
    EXPECT_EQ(ann->Request("friend/remove", {{"friendId", record}}).value("error", ""), "friend/invalid");
    const Json empty = ann->Request("friend/list")["data"];
    EXPECT_TRUE(empty["friends"].empty() && empty["pending"].empty() && empty["requests"].empty())
        << empty.dump();
    // Former friends and open requests hear nothing: the first notice Ann gets is her new friend's.
    bob.client.reset();
    cid.client.reset();
    Player dee = SignUp("Dee");
    MakeFriends(dee, ann);
    dee.client.reset();
    // WaitPush returns the first friend/update it meets, so a stray notice from Bob's move, or
    // from Bob or Cid going offline, would turn up here in place of Dee's.
    EXPECT_EQ(WaitPush(*ann.client, "friend/update"), Json({{"player", dee.id}, {"online", false}}));
}

// Follows a team of two through the queue, out of it and into a match. The leader does the
// queueing, while either of the two can take the team out.
TEST_F(SocialProtocolTest, ATeamQueuesThroughItsLeaderLeavesTogetherAndPlaysOneMatch) {
    Player lead = SignUp("Captain"), mia = SignUp("Crew");
    MakeFriends(lead, mia);
    const std::int64_t party = lead->Request("party/create")["data"].value("id", 0);
    // The answer is not checked here; a failed invitation shows in the join on the next line,
    // which needs it.
    lead->Request("party/invite", {{"party", party}, {"player", mia.id}});
    ASSERT_EQ(mia->Request("party/join", {{"party", party}}).value("type", ""), "party/joined");

    // Queued by the leader: the member is told, with the ticket taken from them too.
    const Json queued = lead->Request("matchmaking/queue", {{"mode", 1}});
    ASSERT_EQ(queued.value("type", ""), "matchmaking/queued") << queued.dump();
    const Json told = WaitPush(*mia.client, "party/update", "queued");
    ASSERT_TRUE(told.is_object());
    // Queueing costs one ticket: 5 - 1 = 4 for the member now, and the leader reads 5 again once
    // the team is out.
    EXPECT_EQ(told.value("tickets", 0), 4);
    // Mia never asked to queue herself, yet counts as queued because her leader did.
    EXPECT_EQ(mia->Request("matchmaking/queue", {{"mode", 1}}).value("error", ""), "matchmaking/already");

    // The member leaving takes the team out; the leader is told, and the tickets come back.
    EXPECT_EQ(mia->Request("matchmaking/leave").value("type", ""), "matchmaking/left");
    EXPECT_EQ(WaitPush(*lead.client, "party/update", "dequeued").value("tickets", 0), 5);

    // Queued again, the bots fill the match and both play in it.
    ASSERT_EQ(lead->Request("matchmaking/queue", {{"mode", 1}}).value("type", ""), "matchmaking/queued");
    const Json leaderGame = WaitPush(*lead.client, "game/started");
    // The second queueing may send Mia another "queued" update first; WaitPush passes over it
    // because its type differs.
    const Json memberGame = WaitPush(*mia.client, "game/started");
    // Both must be objects before they are compared, since two pushes that never came would be
    // null and equal.
    ASSERT_TRUE(leaderGame.is_object());
    ASSERT_TRUE(memberGame.is_object());
    EXPECT_EQ(leaderGame, memberGame);
}

// One team goes through its whole life, with the stranger as the player who is neither friend nor
// invited. The steps build on each other: who is a member at each point decides which error is
// expected.
TEST_F(SocialProtocolTest, TeamsInviteJoinRejectKickLeaveChatAndDisband) {
    Player lead = SignUp("Leader"), mia = SignUp("Mia"), max = SignUp("Max"), stranger = SignUp("Stranger");
    MakeFriends(lead, mia);
    MakeFriends(lead, max);

    const Json created = lead->Request("party/create");
    ASSERT_EQ(created.value("type", ""), "party/created") << created.dump();
    const std::int64_t party = created["data"]["id"];
    const Json loaded = lead->Request("party/load", {{"party", party}});
    EXPECT_EQ(loaded.value("type", ""), "party/loaded");
    // Rank 0 marks the leader, who counts as accepted from the start; the invited Max appears
    // further down with rank 1 and accepted false.
    EXPECT_EQ(loaded["data"]["players"],
              Json::array({{{"id", lead.id}, {"name", "Leader"}, {"rank", 0}, {"accepted", true}}}));

    // Inviting: only the leader, only friends, only into the own team.
    EXPECT_EQ(lead->Request("party/invite", {{"party", party}, {"player", stranger.id}}).value("error", ""),
              "party/friend");
    // Mia is not in the team yet, so she gets party/invalid. Once she is a member, her attempt to
    // kick gets party/leader instead.
    EXPECT_EQ(mia->Request("party/invite", {{"party", party}, {"player", max.id}}).value("error", ""),
              "party/invalid");
    EXPECT_EQ(lead->Request("party/invite", {{"party", party + 1}, {"player", mia.id}}).value("error", ""),
              "party/invalid");
    EXPECT_EQ(lead->Request("party/invite", {{"party", party}, {"player", mia.id}}).value("type", ""),
              "party/invite/sent");
    EXPECT_EQ(WaitPush(*mia.client, "party/invite"), Json({{"party", party}, {"sender", "Leader"}}));
    // An invitation alone does not open the team: Mia can load it only after joining.
    EXPECT_EQ(mia->Request("party/load", {{"party", party}}).value("error", ""), "party/invalid");
    EXPECT_EQ(stranger->Request("party/join", {{"party", party}}).value("error", ""), "party/invalid");
    ASSERT_EQ(mia->Request("party/join", {{"party", party}}).value("type", ""), "party/joined");
    EXPECT_EQ(WaitPush(*lead.client, "party/update", "joined").value("player", 0), mia.id);

    // A rejected invitation, then a second one that is taken; the list shows the pending one.
    lead->Request("party/invite", {{"party", party}, {"player", max.id}});
    const Json pending = mia->Request("party/load", {{"party", party}})["data"]["players"];
    // Stops the test before the fixed positions below are read, as indexing past the end of a
    // const array is undefined. The order is leader, Mia, Max.
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0].value("rank", -1), 0);
    EXPECT_EQ(pending[2], Json({{"id", max.id}, {"name", "Max"}, {"rank", 1}, {"accepted", false}}));
    EXPECT_EQ(max->Request("party/reject", {{"party", party}}).value("type", ""), "party/rejected");
    EXPECT_EQ(WaitPush(*mia.client, "party/update", "rejected").value("player", 0), max.id);
    // Rejecting uses up the invitation, so Max can join only after the leader invites him again.
    EXPECT_EQ(max->Request("party/join", {{"party", party}}).value("error", ""), "party/invalid");
    lead->Request("party/invite", {{"party", party}, {"player", max.id}});
    ASSERT_EQ(max->Request("party/join", {{"party", party}}).value("type", ""), "party/joined");

    // Team chat reaches the other members only.
    EXPECT_EQ(mia->Request("chat/party", {{"party", party}, {"message", "ready?"}}).value("type", ""),
              "chat/sent");
    EXPECT_EQ(WaitPush(*lead.client, "chat/party"),
              Json({{"sender", mia.id}, {"name", "Mia"}, {"message", "ready?"}}));
    EXPECT_EQ(WaitPush(*max.client, "chat/party").value("message", ""), "ready?");
    EXPECT_EQ(stranger->Request("chat/party", {{"party", party}, {"message", "hi"}}).value("error", ""),
              "party/invalid");

    // Kicking: only the leader; the removed member hears it and has no team any more.
    EXPECT_EQ(mia->Request("party/kick", {{"party", party}, {"player", max.id}}).value("error", ""),
              "party/leader");
    // The leader cannot kick himself either; this is a different error from the one a plain member
    // gets.
    EXPECT_EQ(lead->Request("party/kick", {{"party", party}, {"player", lead.id}}).value("error", ""),
              "party/player");
    EXPECT_EQ(lead->Request("party/kick", {{"party", party}, {"player", max.id}}).value("type", ""),
              "party/kicked");
    // Max gets this push although he is already out. For him and for the leader, "player" names
    // the one removed, not the one who removed him.
    EXPECT_EQ(WaitPush(*max.client, "party/update", "kicked").value("player", 0), max.id);
    EXPECT_EQ(WaitPush(*lead.client, "party/update", "kicked").value("player", 0), max.id);
    EXPECT_EQ(max->Request("party/load", {{"party", party}}).value("error", ""), "party/invalid");
    EXPECT_EQ(max->Request("chat/party", {{"party", party}, {"message", "hey"}}).value("error", ""),
              "party/invalid");

    // A member leaves; later the leader's going offline ends the team.
    EXPECT_EQ(mia->Request("party/leave", {{"party", party}}).value("type", ""), "party/left");
    EXPECT_EQ(WaitPush(*lead.client, "party/update", "left").value("player", 0), mia.id);
    EXPECT_EQ(mia->Request("party/leave", {{"party", party}}).value("error", ""), "party/invalid");
    // Being kicked is no ban: a new invitation lets Max back in, which leaves a member to hear the
    // team end.
    lead->Request("party/invite", {{"party", party}, {"player", max.id}});
    ASSERT_EQ(max->Request("party/join", {{"party", party}}).value("type", ""), "party/joined");
    lead.client.reset();
    // The push names the leader whose connection was lost, and Max's membership ends with the
    // team.
    EXPECT_EQ(WaitPush(*max.client, "party/update", "disbanded").value("player", 0), lead.id);
    EXPECT_EQ(max->Request("party/load", {{"party", party}}).value("error", ""), "party/invalid");

    // A new team for a player who still had one leaves the old one first.
    const Json own = max->Request("party/create");
    const Json again = max->Request("party/create");
    // Both answers are const, and reading a missing key of a const object is undefined, so "data"
    // is checked before the ids are taken.
    ASSERT_TRUE(own.contains("data") && again.contains("data"));
    EXPECT_EQ(max->Request("party/load", {{"party", own["data"]["id"]}}).value("error", ""), "party/invalid");
    EXPECT_EQ(max->Request("party/load", {{"party", again["data"]["id"]}}).value("type", ""), "party/loaded");
}

TEST_F(SocialProtocolTest, GlobalChatReachesEveryoneElseAndChecksTheLine) {
    Player ann = SignUp("Ann"), bob = SignUp("Bob");
    // Connected over TLS like the others but never signed in, so chat is refused for want of an
    // account.
    TestClient anonymous(server.GamePort(), server.CaFile());
    EXPECT_EQ(anonymous.Request("chat/global", {{"message", "hi"}}).value("error", ""),
              "account/unauthorized");

    EXPECT_EQ(ann->Request("chat/global", {{"message", "hello all"}}).value("type", ""), "chat/sent");
    EXPECT_EQ(WaitPush(*bob.client, "chat/global"),
              Json({{"sender", ann.id}, {"name", "Ann"}, {"message", "hello all"}, {"bot", false}}));
    // Ann's own line does not come back: the first line she hears is Bob's answer.
    bob->Request("chat/global", {{"message", "hi Ann"}});
    EXPECT_EQ(WaitPush(*ann.client, "chat/global").value("sender", 0), bob.id);

    std::string accents;
    for (int i = 0; i < 200; ++i) accents += "\xC3\xA9";  // 200 characters, 400 bytes
    // Covers nothing and only blanks, one character over 200, control characters including a line
    // break, and a number in place of text.
    const std::vector<std::pair<Json, std::string>> lines = {
        {"", "chat/empty"},           {"   ", "chat/empty"},          {std::string(201, 'a'), "chat/length"},
        {"bell\x07", "chat/invalid"}, {"two\nlines", "chat/invalid"}, {42, "request/invalid"},
    };
    for (const auto& [message, code] : lines)
        EXPECT_EQ(ann->Request("chat/global", {{"message", message}}).value("error", ""), code)
            << message.dump();
    // The limit counts characters, not bytes: these 400 bytes pass as 200 characters, while 201
    // letters in 201 bytes were refused above.
    EXPECT_EQ(ann->Request("chat/global", {{"message", accents}}).value("type", ""), "chat/sent");
    // This is Bob's next chat/global after "hello all", so it also shows that none of the refused
    // lines reached him.
    EXPECT_EQ(WaitPush(*bob.client, "chat/global").value("message", ""), accents);
}

// Two players queue for the same mode and are put in one match; Cid stays outside it as the
// comparison.
TEST_F(SocialProtocolTest, GameChatStaysInsideTheMatchAndAPlayerInAGameCannotMakeATeam) {
    Player ann = SignUp("Ann"), bob = SignUp("Bob"), cid = SignUp("Cid");
    ASSERT_EQ(ann->Request("matchmaking/queue", {{"mode", 2}}).value("type", ""), "matchmaking/queued");
    ASSERT_EQ(bob->Request("matchmaking/queue", {{"mode", 2}}).value("type", ""), "matchmaking/queued");
    const std::int64_t game = WaitPush(*ann.client, "game/started").value("id", -1);
    // The defaults differ, -1 against -2, so two answers that both lack an id do not pass as the
    // same game.
    ASSERT_EQ(WaitPush(*bob.client, "game/started").value("id", -2), game);

    EXPECT_EQ(ann->Request("chat/game", {{"game", game}, {"message", "good luck"}}).value("type", ""),
              "chat/sent");
    EXPECT_EQ(WaitPush(*bob.client, "chat/game"),
              Json({{"sender", ann.id}, {"name", "Ann"}, {"message", "good luck"}}));
    EXPECT_EQ(cid->Request("chat/game", {{"game", game}, {"message", "let me in"}}).value("error", ""),
              "game/invalid");
    // Being in a game is not enough: the id has to be that of the player's own match.
    EXPECT_EQ(ann->Request("chat/game", {{"game", game + 1}, {"message", "x"}}).value("error", ""),
              "game/invalid");
    EXPECT_EQ(
        ann->Request("chat/game", {{"game", game}, {"message", std::string(201, 'x')}}).value("error", ""),
        "chat/length");
    EXPECT_EQ(ann->Request("party/create").value("error", ""), "error/ingame");
    // The same request succeeds for Cid, who is in no game, so Ann's refusal comes from her match.
    EXPECT_EQ(cid->Request("party/create").value("type", ""), "party/created");
}

// chat/game also works with the id of a game that was created by a player and has not been started
// here.
TEST_F(SocialProtocolTest, LobbyChatReachesTheJoinedPlayersOnly) {
    Player ann = SignUp("Ann"), bob = SignUp("Bob"), cid = SignUp("Cid");
    const std::int64_t game = ann->Request("game/create", {{"mode", 2}})["data"].value("gameId", -1);
    ASSERT_NE(game, -1);
    for (const auto& invited : {bob.id, cid.id})
        ASSERT_EQ(ann->Request("game/invite", {{"game", game}, {"player", invited}}).value("type", ""),
                  "game/invite/sent");
    ASSERT_EQ(bob->Request("game/join", {{"game", game}}).value("type", ""), "game/joined");

    EXPECT_EQ(bob->Request("chat/game", {{"game", game}, {"message", "hi all"}}).value("type", ""),
              "chat/sent");
    EXPECT_EQ(WaitPush(*ann.client, "chat/game"),
              Json({{"sender", bob.id}, {"name", "Bob"}, {"message", "hi all"}}));
    // Invited but not joined: neither heard nor heard from.
    EXPECT_EQ(cid->Request("chat/game", {{"game", game}, {"message", "me too"}}).value("error", ""),
              "game/invalid");
    EXPECT_EQ(ann->Request("chat/game", {{"game", game}, {"message", "welcome"}}).value("type", ""),
              "chat/sent");
    // Bob's first chat/game is Ann's answer, so neither his own line nor Cid's refused one was
    // sent to him.
    EXPECT_EQ(WaitPush(*bob.client, "chat/game").value("message", ""), "welcome");
    // Silence cannot be awaited as a push can, so Cid's frames are read until 200 ms pass without
    // one. The raw text is searched, which lets his invitation through and catches the chat type
    // anywhere in a frame.
    while (auto frame = cid.client->Next(std::chrono::milliseconds(200)))
        EXPECT_EQ(frame->find("chat/game"), std::string::npos)
            << "the invited player hears nothing: " << *frame;
}

TEST_F(SocialProtocolTest, ReportsAreCheckedAndStored) {
    Player ann = SignUp("Ann"), bob = SignUp("Bob");
    // Reporting oneself gives the same error as reporting an unknown player. The reasons -1 and 32
    // lie outside the accepted range, 1001 characters are too many details, and leaving details
    // out is a malformed request, not an empty text.
    const std::vector<std::pair<Json, std::string>> refusals = {
        {{{"user", ann.id}, {"reason", 0}, {"details", ""}}, "user/unknown"},
        {{{"user", 999999}, {"reason", 0}, {"details", ""}}, "user/unknown"},
        {{{"user", bob.id}, {"reason", -1}, {"details", ""}}, "report/reason"},
        {{{"user", bob.id}, {"reason", 32}, {"details", ""}}, "report/reason"},
        {{{"user", bob.id}, {"reason", 1}, {"details", std::string(1001, 'd')}}, "report/details"},
        {{{"user", bob.id}, {"reason", 1}}, "request/invalid"},
    };
    for (const auto& [data, code] : refusals)
        EXPECT_EQ(ann->Request("report/submit", data).value("error", ""), code) << data.dump();
    // Quotes, SQL and a line break must come back unchanged from the table. Unlike a chat line, a
    // report may hold more than one line.
    const std::string details = "Rude in chat'); DROP TABLE reports; --\nsecond line";
    EXPECT_EQ(ann->Request("report/submit", {{"user", bob.id}, {"reason", 3}, {"details", details}})
                  .value("type", ""),
              "report/submitted");

    // A second connection to the running server's own file: the row must already be committed when
    // the answer arrives.
    Server::Database db(server.DataDir() + "/vorlo.db");
    Server::Statement& row = db.Query("SELECT reporter, reported, reason, details FROM reports");
    ASSERT_TRUE(row.Step());
    EXPECT_EQ(row.Integer(0), ann.id);
    EXPECT_EQ(row.Integer(1), bob.id);
    EXPECT_EQ(row.Integer(2), 3);
    EXPECT_EQ(row.Text(3), details);
    // There is exactly one row, so the six refused reports left nothing behind.
    EXPECT_FALSE(row.Step());
    row.Reset();
}

}  // namespace
}  // namespace ServerTesting
