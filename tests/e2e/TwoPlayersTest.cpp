// Two players, each on a real client of their own, against one real development server: they become
// friends, see each other online, talk, look each other up and report; they play a custom Versus
// game together and queue a Battle as a team.
#include "e2e/TwoClients.h"

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

Lines operator+(Lines lines, const Lines& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

class TwoPlayers : public Testing::TwoClients {
  protected:
    // The match id of the client's "Joining Game N, Mode: ..." line, or -1.
    static std::int64_t JoinedGame(const std::string& log) {
        const std::string mark = "Joining Game ";
        const auto at = log.find(mark);
        return at == std::string::npos ? -1 : std::stoll(log.substr(at + mark.size()));
    }
    std::int64_t Games(const Account& account) {
        return StoreValue("SELECT games FROM accounts WHERE id = " + std::to_string(account.userId));
    }
};

// The text behind a right-to-left mark, which the rules let through.
std::string RightToLeft(const std::string& text) {
    return "\xE2\x80\x8F" + text;
}

// Lines that type a chat line into a chat panel (its input and send button under `chat`).
Lines Say(const std::string& chat, const std::string& text) {
    return {"click " + chat + "/InputRow/Input", "type-focused " + text, "click " + chat + "/InputRow/Send"};
}

// From the main menu into a Time Trial lobby of one's own with the friend invited.
const Lines hostTimeTrialWithWren = {"wait-window MainMenu",     "click-text Time Trial",
                                     "wait-window TimeTrial",    "click TimeTrial/Panel/Friend",
                                     "wait-window FriendSelect", "click-text Wren",
                                     "wait-window GameView",     "wait-text Time Trial"};

TEST_F(TwoPlayers, BecomeFriendsSeeEachOtherOnlineTalkLookEachOtherUpAndReport) {
    const auto kestrel = MakeAccount("Kestrel");
    const auto wren = MakeAccount("Wren");
    const Lines a = Lines{"timeout 40", "wait-window MainMenu", "click MainMenu/Nav/Friends",
                          "wait-window Friends", "click-text Add Friend", "wait-window AddFriend",
                          // Closed and at once opened again: the tap passes the dialog on its way out.
                          "click AddFriend/Panel/Close", "click-text Add Friend", "wait-window AddFriend",
                          "click-text Player name", "type-focused Wren", "click-text Send Request",
                          "wait-text Friend Request Successfully Sent!"} +
                    Await("Request made") + Lines{"click AddFriend/Panel/Close"} + Await("Now friends") +
                    Lines{"click Friends/Panel/Back", "wait-window MainMenu", "click MainMenu/Nav/Friends",
                          "wait-window Friends", "wait-text Wren", "wait-text Online",
                          // The friend's profile from the row.
                          "click-text Wren", "wait-window Profile", "wait-text Remove as Friend",
                          "screenshot friend-profile", "click Profile/Panel/Back", "wait-window MainMenu",
                          "click MainMenu/Nav/Chat", "wait-window Chat", "click-text Say something nice...",
                          "type-focused hello Wren", "click-text Send", "wait-text hello Wren"};
    const Lines b =
        Lines{"timeout 40", "wait-window MainMenu"} + Await("Request made") +
        Lines{"click MainMenu/Nav/Friends", "wait-window Friends", "click Friends/Panel/Tabs/RequestsTab",
              "wait-text Kestrel", "click-text Accept"} +
        Await("Now friends") +
        Lines{"click Friends/Panel/Tabs/FriendsTab", "wait-text Kestrel", "wait-text Online",
              "click-text Kestrel", "wait-window Profile", "wait-text Remove as Friend",
              "click-text Report Player", "wait-window ReportPlayer", "click ReportPlayer/Panel/Details",
              "type-focused rude in chat", "click-text Send Report", "wait-text Report Sent",
              "click Message/Panel/Buttons/Okay", "click Profile/Panel/Back", "wait-window MainMenu",
              // The line said while the chat screen was not shown waits behind a badge.
              "expect-text MainMenu/Nav/Chat/Badge/Text 1", "screenshot chat-badge",
              "click MainMenu/Nav/Chat", "wait-window Chat", "wait-text Kestrel:", "wait-text hello Wren"};

    const auto friendships =
        "SELECT COUNT(*) FROM friendships WHERE requester = " + std::to_string(kestrel.userId) +
        " AND addressee = " + std::to_string(wren.userId);
    const auto reports = "SELECT COUNT(*) FROM reports WHERE reporter = " + std::to_string(wren.userId) +
                         " AND reported = " + std::to_string(kestrel.userId) +
                         " AND details = 'rude in chat'";
    const auto [ra, rb] = RunBoth({kestrel, "kestrel", a, {}}, {wren, "wren", b, {}}, [&] {
        ASSERT_TRUE(WaitForStore(friendships)) << "the request reached the server\n" << ServerLog();
        Signal("Request made");
        ASSERT_TRUE(WaitForStore(friendships + " AND accepted = 1")) << "the answer too\n" << ServerLog();
        Signal("Now friends");
    });
    EXPECT_NE(rb.log.find(R"("type":"chat/global","data":{"sender":)" + std::to_string(kestrel.userId)),
              std::string::npos)
        << "B heard A's line as a push";
    EXPECT_EQ(StoreValue(reports), 1) << "the server holds the report";
}

// The fast server with time for the client's round intro and two rounds a match, so both players
// answer each question on its screen and the match is over in seconds.
class TwoPlayersInAMatch : public TwoPlayers {
  protected:
    void SetUp() override {
        server.SetExtraArgs("--round-intro 10000 --rounds 2");
        TwoPlayers::SetUp();
    }
};

// Both answer the question of each round; the second round's question tells the rounds apart.
const Lines answerTwoRounds = {"expect-log Joining Game",
                               "wait-window VersusQuestion",
                               "click-text A",
                               R"(expect-log {"type":"game/question","data":{"round":2)",
                               "wait-window VersusQuestion",
                               "click-text A",
                               R"(expect-log "rewards":{)"};

// The host invites a friend into a custom Versus game; both talk in its lobby, the host starts it,
// both play it to its end and the server counts it for both.
TEST_F(TwoPlayersInAMatch, PlayACustomVersusGameTogetherFromTheLobbyToItsEnd) {
    const auto kestrel = MakeAccount("Kestrel");
    const auto wren = MakeAccount("Wren");
    Befriend(kestrel, wren);
    const std::string chat = "GameView/Panel/TeamUi/Chat";
    const Lines a = Lines{"timeout 60",
                          "wait-window MainMenu",
                          "click-text Versus",
                          "wait-window Versus",
                          "click Versus/Panel/Friend",
                          "wait-window FriendSelect",
                          "click-text Wren",
                          "wait-window GameView",
                          "wait-text Start Game",
                          "wait-text hi from Wren"} +
                    Say(chat, "hi Wren") +
                    Lines{"wait-text " + RightToLeft("start please"), "screenshot lobby-host",
                          "click GameView/Panel/TeamUi/Play"} +
                    answerTwoRounds;
    const Lines b = Lines{"timeout 60",
                          "wait-window MainMenu",
                          "wait-window GameInvite",
                          "wait-text Versus",
                          "wait-text Kestrel",
                          "click-text Join",
                          "wait-window GameView",
                          "wait-text Waiting for the host to start the game..."} +
                    Say(chat, "hi from Wren") + Lines{"wait-text hi Wren"} +
                    Say(chat, RightToLeft("start please")) + answerTwoRounds;
    const auto [ra, rb] =
        RunBoth({kestrel, "kestrel", a, {}}, {wren, "wren", b, {}}, {}, std::chrono::seconds(110));
    const auto game = JoinedGame(ra.log);
    EXPECT_NE(game, -1) << ra.log;
    EXPECT_EQ(JoinedGame(rb.log), game) << "both in the one game";
    EXPECT_NE(ra.log.find(", Mode: Versus"), std::string::npos);
    EXPECT_NE(rb.log.find(R"("type":"chat/game","data":{"sender":)" + std::to_string(kestrel.userId)),
              std::string::npos)
        << "B heard A's lobby line as a push";
    for (const auto* log : {&ra.log, &rb.log}) {
        const bool judged = log->find(R"("type":"answer/correct")") != std::string::npos ||
                            log->find(R"("error":"answer/incorrect")") != std::string::npos;
        EXPECT_TRUE(judged) << "each player's answer was judged in time\n" << *log;
    }
    EXPECT_EQ(Games(kestrel), 1);
    EXPECT_EQ(Games(wren), 1);
}

// A forms a team with a friend from the Battle window; they talk in the team, the leader queues
// them, and both are put into the same match.
TEST_F(TwoPlayers, QueueABattleAsATeamAndLandInTheSameMatch) {
    const auto kestrel = MakeAccount("Kestrel");
    const auto wren = MakeAccount("Wren");
    Befriend(kestrel, wren);
    const std::string chat = "Team/Panel/TeamUi/Chat";
    const Lines a = Lines{"timeout 40",         "wait-window MainMenu",    "click-text Battle",
                          "wait-window Battle", "click Battle/Panel/Team", "wait-window FriendSelect",
                          "click-text Wren",    "wait-window Team",        "wait-text Play Battle",
                          "wait-text joined"} +
                    Say(chat, "go team") +
                    Lines{"wait-text ready", "screenshot team-leader", "click Team/Panel/TeamUi/Play",
                          "expect-log Joining Game", "wait-window GamePostGame"};
    const Lines b = Lines{"timeout 40",
                          "wait-window MainMenu",
                          "wait-window TeamInvite",
                          "wait-text Kestrel",
                          "click-text Join",
                          "wait-window Team",
                          "wait-text Waiting for the leader to start a Battle..."} +
                    Say(chat, "joined") + Lines{"wait-text go team"} +
                    // A control character and a stray byte are left out before the line goes out.
                    Say(chat,
                        "rea\x01"
                        "dy\xFF") +
                    Lines{"expect-log Joining Game", "wait-window GamePostGame"};
    const auto [ra, rb] = RunBoth({kestrel, "kestrel", a, {}}, {wren, "wren", b, {}});
    const auto game = JoinedGame(ra.log);
    EXPECT_NE(game, -1) << ra.log;
    EXPECT_EQ(JoinedGame(rb.log), game) << "the team plays one match";
    EXPECT_NE(ra.log.find(R"("type":"matchmaking/queue","data":{"mode":1})"), std::string::npos);
    EXPECT_NE(rb.log.find(R"("type":"party/update","data":{"type":"queued")"), std::string::npos)
        << "the member was queued with the leader\n"
        << rb.log;
    EXPECT_NE(rb.log.find(R"("type":"chat/party","data":{"sender":)" + std::to_string(kestrel.userId)),
              std::string::npos)
        << "B heard A's team line as a push";
    EXPECT_NE(rb.log.find(R"("type":"chat/party","data":{"party":)"), std::string::npos);
    EXPECT_NE(rb.log.find(R"(,"message":"ready"}})"), std::string::npos) << "the cleaned line went out";
    EXPECT_EQ(rb.log.find("chat/invalid"), std::string::npos) << "and the server took it";
}

// The host leaves the lobby before the friend answers; the friend's late yes is told the game is
// gone and is left in no game.
TEST_F(TwoPlayers, AnInvitationToAGameThatClosedMeanwhileEndsWithAMessage) {
    const auto kestrel = MakeAccount("Kestrel");
    const auto wren = MakeAccount("Wren");
    Befriend(kestrel, wren);
    const Lines a = Lines{"timeout 30"} + hostTimeTrialWithWren +
                    Lines{"click GameView/Panel/TeamUi/Actions/Leave", "wait-text Leave Game?",
                          "click Message/Panel/Buttons/Yes", "wait-window MainMenu"};
    const Lines b =
        Lines{"timeout 30", "wait-window MainMenu", "wait-window GameInvite", "wait-text Time Trial"} +
        Await("Game closed") +
        Lines{"click-text Join",
              "wait-text That game has already started or was closed.",
              "screenshot invitation-too-late",
              "click Message/Panel/Buttons/Okay",
              "wait-window MainMenu",
              "expect-hidden GameView"};
    const auto [ra, rb] = RunBoth({kestrel, "kestrel", a, {}}, {wren, "wren", b, {}}, [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (ServerLog().find("closed: nobody is left") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            WaitForNetwork();
        Signal("Game closed");
    });
    EXPECT_NE(rb.log.find(R"("error":"game/invalid")"), std::string::npos) << rb.log;
    EXPECT_EQ(rb.log.find(R"("type":"game/load")"), std::string::npos)
        << "no lobby was loaded for a gone game";
}

// Both players' clients end while they wait in a lobby; started again, each is told of its lobby
// and goes back to it from the main menu, the host's rights and the guest's wait as before.
TEST_F(TwoPlayers, ClientsStartedAgainWhileInALobbyFindTheirWayBack) {
    const auto kestrel = MakeAccount("Kestrel");
    const auto wren = MakeAccount("Wren");
    Befriend(kestrel, wren);
    const Lines host = Lines{"timeout 30"} + hostTimeTrialWithWren + Lines{"wait-text Start Game"};
    const Lines guest = {"timeout 30",
                         "wait-window MainMenu",
                         "wait-window GameInvite",
                         "wait-text Time Trial",
                         "click-text Join",
                         "wait-window GameView",
                         "wait-text Waiting for the host to start the game..."};
    RunBoth({kestrel, "kestrel", host, {}}, {wren, "wren", guest, {}}, {}, std::chrono::seconds(40));
    ASSERT_FALSE(HasFailure());
    const auto back = [](const std::string& other, const std::string& own, const std::string& shot) {
        return Lines{"timeout 30",
                     "wait-window MainMenu",
                     "wait-text Return to your game",
                     "click-text Return to your game",
                     "wait-window GameView",
                     "wait-text Time Trial",
                     "wait-text " + other,
                     "wait-text " + own,
                     "screenshot " + shot};
    };
    const auto [ra, rb] =
        RunBoth({kestrel, "kestrel-again", back("Wren", "Start Game", "lobby-host-again"), {}},
                {wren,
                 "wren-again",
                 back("Kestrel", "Waiting for the host to start the game...", "lobby-guest-again"),
                 {}},
                {}, std::chrono::seconds(40));
    for (const auto* log : {&ra.log, &rb.log})
        EXPECT_NE(log->find(R"("type":"resume")"), std::string::npos) << "told by the server\n" << *log;
}

}  // namespace
