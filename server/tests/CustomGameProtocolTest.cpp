// Custom game protocol tests: the real server with --fast and scripted clients — a lobby from
// "game/create" through invitations, joins, kicks and leaving to "game/start", and its refusals.
#include "ServerLauncher.h"
#include "TestClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ServerTesting {
namespace {

class CustomGameProtocolTest : public ::testing::Test {
  protected:
    struct Player {
        std::unique_ptr<TestClient> client;
        std::int64_t id = 0;
        TestClient* operator->() const { return client.get(); }
    };

    void SetUp() override { ASSERT_TRUE(server.Start()) << "vorlo-server did not start"; }

    Player SignedIn(const std::string& handle) {
        Player player{std::make_unique<TestClient>(server.GamePort(), server.CaFile())};
        EXPECT_TRUE(player->Connected()) << player->Failure();
        const Json created = player->Request("account/create", {{"handle", handle}});
        EXPECT_EQ(created.value("type", ""), "account/created") << created.dump();
        player.id = created["data"].value("userId", 0);
        return player;
    }

    // The next push of this type, skipping others; a null Json when none comes.
    static Json PushOf(TestClient& client, const std::string& type, std::chrono::milliseconds timeout = 5s) {
        while (auto frame = client.Next(timeout)) {
            const Json push = Json::parse(*frame, nullptr, false);
            if (push.is_object() && push.value("type", "") == type)
                return push.contains("data") ? push["data"] : Json::object();
        }
        return nullptr;
    }

    // The next "game/update" of this type, skipping other pushes and updates.
    static Json UpdateOf(TestClient& client, const std::string& type) {
        for (Json update; (update = PushOf(client, "game/update")).is_object();)
            if (update.value("type", "") == type) return update;
        return nullptr;
    }

    static std::int64_t Create(const Player& host, int mode) {
        const Json created = host->Request("game/create", {{"mode", mode}});
        EXPECT_EQ(created.value("type", ""), "game/created") << created.dump();
        return created["data"].value("gameId", std::int64_t{-1});
    }

    // Invites and joins; both sides see what they should.
    static void InviteAndJoin(const Player& host, const Player& guest, std::int64_t game) {
        const Json sent = host->Request("game/invite", {{"game", game}, {"player", guest.id}});
        ASSERT_EQ(sent.value("type", ""), "game/invite/sent") << sent.dump();
        const Json invite = PushOf(*guest.client, "game/invite");
        ASSERT_EQ(invite.value("gameId", std::int64_t{-1}), game) << invite.dump();
        ASSERT_EQ(guest->Request("game/join", {{"game", game}}).value("type", ""), "game/joined");
    }

    static std::string Error(const Player& player, const std::string& type, const Json& data) {
        return player->Request(type, data).value("error", "");
    }

    ServerLauncher server{{"--fast"}};
};

TEST_F(CustomGameProtocolTest, HostInvitesAFriendWhoJoinsAndTheHostStartsAMatchWithoutBots) {
    const Player host = SignedIn("Hosting");
    const Player guest = SignedIn("Guesting");
    const std::int64_t game = Create(host, 2);
    ASSERT_GT(game, 0);
    EXPECT_EQ(Error(host, "game/start", {{"game", game}}), "game/players/insufficient");

    ASSERT_EQ(host->Request("game/invite", {{"game", game}, {"player", guest.id}}).value("type", ""),
              "game/invite/sent");
    const Json invite = PushOf(*guest.client, "game/invite");
    EXPECT_EQ(invite.value("gameId", std::int64_t{-1}), game);
    EXPECT_EQ(invite.value("sender", ""), "Hosting");
    EXPECT_EQ(invite.value("mode", 0), 2);
    EXPECT_FALSE(invite.contains("category"));

    // The invitation is pending until it is accepted; only joined players may invite or start.
    Json players = host->Request("game/load", {{"game", game}})["data"]["players"];
    ASSERT_EQ(players.size(), 2u) << players.dump();
    EXPECT_EQ(players[1].value("joined", true), false);
    EXPECT_EQ(Error(guest, "game/invite", {{"game", game}, {"player", host.id}}), "game/invalid");
    EXPECT_EQ(Error(host, "game/start", {{"game", game}}), "game/players/insufficient");

    const Json joined = guest->Request("game/join", {{"game", game}});
    ASSERT_EQ(joined.value("type", ""), "game/joined") << joined.dump();
    EXPECT_EQ(joined["data"].value("gameId", std::int64_t{-1}), game);
    const Json update = UpdateOf(*host.client, "join");
    EXPECT_EQ(update.value("player", std::int64_t{0}), guest.id);

    const Json loaded = guest->Request("game/load", {{"game", game}});
    ASSERT_EQ(loaded.value("type", ""), "game/loaded") << loaded.dump();
    EXPECT_EQ(loaded["data"].value("mode", 0), 2);
    players = loaded["data"]["players"];
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0].value("id", std::int64_t{0}), host.id);
    EXPECT_TRUE(players[0].value("host", false));
    EXPECT_FALSE(players[1].value("host", true));
    EXPECT_TRUE(players[1].value("joined", false));

    // Only the host kicks and starts.
    EXPECT_EQ(Error(guest, "game/start", {{"game", game}}), "game/host");
    EXPECT_EQ(Error(guest, "game/kick", {{"game", game}, {"player", host.id}}), "game/host");

    const Json started = host->Request("game/start", {{"game", game}});
    ASSERT_FALSE(started.contains("error")) << started.dump();
    for (const Player* player : {&host, &guest}) {
        const Json push = PushOf(*player->client, "game/started");
        ASSERT_TRUE(push.is_object()) << "no game/started";
        EXPECT_EQ(push.value("id", std::int64_t{-1}), game);
        EXPECT_EQ(push.value("mode", 0), 2);
        EXPECT_EQ(push.value("tickets", -1), 4);
        ASSERT_EQ(push["players"].size(), 2u) << push.dump();
        for (const auto& entry : push["players"]) EXPECT_FALSE(entry.value("bot", true));
    }
    // The lobby is a match now.
    EXPECT_EQ(host->Request("game/join", {{"game", game}}).value("type", ""), "game/joined");
    EXPECT_EQ(Error(host, "game/kick", {{"game", game}, {"player", guest.id}}), "game/invalid");
}

TEST_F(CustomGameProtocolTest, KickDeclineAndLeaveUpdateTheLobbyAndTheHostPassesOn) {
    const Player host = SignedIn("Boss");
    const Player stays = SignedIn("Stayer");
    const Player kicked = SignedIn("Booted");
    const Player declines = SignedIn("Decliner");
    const Player stranger = SignedIn("Outsider");
    const std::int64_t game = Create(host, 3);
    InviteAndJoin(host, stays, game);
    InviteAndJoin(host, kicked, game);
    ASSERT_EQ(stays->Request("game/invite", {{"game", game}, {"player", declines.id}}).value("type", ""),
              "game/invite/sent");  // any joined player invites

    // Refusals: bad targets, outsiders, a player already in.
    EXPECT_EQ(Error(host, "game/invite", {{"game", game}, {"player", host.id}}), "player/invalid");
    EXPECT_EQ(Error(host, "game/invite", {{"game", game}, {"player", 987654}}), "player/invalid");
    EXPECT_EQ(Error(host, "game/invite", {{"game", game}, {"player", stays.id}}), "player/joined");
    EXPECT_EQ(Error(stranger, "game/invite", {{"game", game}, {"player", stranger.id}}), "game/invalid");
    EXPECT_EQ(Error(stranger, "game/join", {{"game", game}}), "game/invalid");
    EXPECT_EQ(Error(stranger, "game/load", {{"game", game}}), "game/invalid");
    EXPECT_EQ(Error(stranger, "game/leave", {{"game", game}}), "game/invalid");
    EXPECT_EQ(Error(host, "game/kick", {{"game", game}, {"player", stranger.id}}), "player/invalid");
    EXPECT_EQ(Error(host, "game/kick", {{"game", game}, {"player", host.id}}), "player/invalid");
    EXPECT_EQ(Error(host, "game/create", {{"mode", 9}}), "game/mode");
    EXPECT_EQ(Error(host, "game/create", {{"mode", 4}, {"category", 999999}}), "category/invalid");

    EXPECT_EQ(declines->Request("game/leave", {{"game", game}}).value("type", ""), "game/left");
    EXPECT_EQ(UpdateOf(*host.client, "invite").value("player", std::int64_t{0}), declines.id);
    EXPECT_EQ(UpdateOf(*host.client, "leave").value("player", std::int64_t{0}), declines.id);

    EXPECT_EQ(host->Request("game/kick", {{"game", game}, {"player", kicked.id}}).value("error", ""), "");
    EXPECT_TRUE(PushOf(*kicked.client, "game/kicked").is_object());
    const Json kick = UpdateOf(*stays.client, "kick");
    EXPECT_EQ(kick.value("player", std::int64_t{0}), kicked.id);
    EXPECT_EQ(Error(kicked, "game/load", {{"game", game}}), "game/invalid");
    EXPECT_EQ(Error(kicked, "game/join", {{"game", game}}), "game/invalid");

    // The host leaves: the longest-joined player hosts now.
    ASSERT_EQ(host->Request("game/leave", {{"game", game}}).value("type", ""), "game/left");
    const Json players = stays->Request("game/load", {{"game", game}})["data"]["players"];
    ASSERT_EQ(players.size(), 1u) << players.dump();
    EXPECT_EQ(players[0].value("id", std::int64_t{0}), stays.id);
    EXPECT_TRUE(players[0].value("host", false));
    EXPECT_EQ(Error(host, "game/load", {{"game", game}}), "game/invalid");
    // The last one out closes the lobby.
    ASSERT_EQ(stays->Request("game/leave", {{"game", game}}).value("type", ""), "game/left");
    EXPECT_EQ(Error(stays, "game/load", {{"game", game}}), "game/invalid");
}

TEST_F(CustomGameProtocolTest, StartNamesThePlayerShortOfTicketsAndChargesNobody) {
    const Player host = SignedIn("Wealthy");
    const Player broke = SignedIn("Penniless");
    // Five matches from the queue, each left at once, spend all five tickets.
    for (int match = 0; match < 5; ++match) {
        ASSERT_EQ(broke->Request("matchmaking/queue", {{"mode", 2}}).value("type", ""), "matchmaking/queued");
        const Json started = PushOf(*broke.client, "game/started");
        ASSERT_TRUE(started.is_object());
        ASSERT_EQ(broke->Request("game/leave", {{"game", started["id"]}}).value("type", ""), "game/left");
    }
    EXPECT_EQ(Error(broke, "matchmaking/queue", {{"mode", 2}}), "insufficient/tickets");

    const std::int64_t game = Create(host, 2);
    InviteAndJoin(host, broke, game);
    const Json refused = host->Request("game/start", {{"game", game}});
    EXPECT_EQ(refused.value("error", ""), "insufficient/tickets") << refused.dump();
    EXPECT_EQ(refused["data"].value("player", std::int64_t{0}), broke.id);
    const Json profile = host->Request("account/load", {{"accountId", host.id}})["data"];
    EXPECT_EQ(profile.value("tickets", -1), 5);
    // The lobby stays as it was.
    EXPECT_EQ(host->Request("game/load", {{"game", game}})["data"]["players"].size(), 2u);
}

TEST_F(CustomGameProtocolTest, AClientThatStartedOverIsToldOfItsLobbyOrItsOpenInvitation) {
    struct Account {
        std::unique_ptr<TestClient> client;
        Json auth;
        std::int64_t id = 0;
    };
    const auto account = [&](const std::string& handle) {
        Account made;
        made.client = std::make_unique<TestClient>(server.GamePort(), server.CaFile());
        const Json created = made.client->Request("account/create", {{"handle", handle}});
        made.id = created["data"].value("userId", std::int64_t{0});
        made.auth = {{"userId", made.id}, {"token", created["data"]["token"]}};
        return made;
    };
    Account host = account("Lobbyist"), guest = account("Joiner"), invitee = account("Pending");
    const Json created = host.client->Request("game/create", {{"mode", 4}, {"category", 1}});
    const std::int64_t game = created["data"].value("gameId", std::int64_t{-1});
    ASSERT_GT(game, 0) << created.dump();
    for (const Account* other : {&guest, &invitee}) {
        ASSERT_EQ(
            host.client->Request("game/invite", {{"game", game}, {"player", other->id}}).value("type", ""),
            "game/invite/sent");
        ASSERT_TRUE(PushOf(*other->client, "game/invite").is_object());
    }
    ASSERT_EQ(guest.client->Request("game/join", {{"game", game}}).value("type", ""), "game/joined");

    // Each starts over: a new client counting its requests from 1.
    struct Case {
        Account* who;
        const char* push;
    };
    for (const Case& c :
         {Case{&host, "game/update"}, Case{&guest, "game/update"}, Case{&invitee, "game/invite"}}) {
        SCOPED_TRACE(c.who->auth.dump());
        c.who->client = std::make_unique<TestClient>(server.GamePort(), server.CaFile());
        ASSERT_EQ(c.who->client->Request("account/auth", c.who->auth).value("type", ""),
                  "account/authorized");
        const Json told = PushOf(*c.who->client, c.push);
        ASSERT_TRUE(told.is_object()) << "nothing told";
        EXPECT_EQ(told.value("mode", 0), 4);
        EXPECT_EQ(told.value("category", 0), 1);
        if (std::string(c.push) == "game/update") {
            EXPECT_EQ(told.value("type", ""), "resume");
            EXPECT_EQ(told.value("game", std::int64_t{-1}), game);
        } else {
            EXPECT_EQ(told.value("gameId", std::int64_t{-1}), game);
            EXPECT_EQ(told.value("sender", ""), "Lobbyist");
        }
    }
    // The lobby is the same for them as before; a reconnected client (its ids go on) is told nothing.
    const Json players = host.client->Request("game/load", {{"game", game}})["data"]["players"];
    ASSERT_EQ(players.size(), 3u) << players.dump();
    TestClient reconnected(server.GamePort(), server.CaFile());
    reconnected.SendText(Json({{"id", 1000}, {"type", "account/auth"}, {"data", guest.auth}}).dump());
    ASSERT_EQ(reconnected.ReplyTo(1000).value("type", ""), "account/authorized");
    EXPECT_TRUE(PushOf(reconnected, "game/update", 500ms).is_null());
}

}  // namespace
}  // namespace ServerTesting
