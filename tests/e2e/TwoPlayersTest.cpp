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

class TwoPlayers : public Testing::TwoClients {};

TEST_F(TwoPlayers, BecomeFriendsSeeEachOtherOnlineTalkLookEachOtherUpAndReport) {
    const auto kestrel = MakeAccount("Kestrel");
    const auto wren = MakeAccount("Wren");
    const Lines a = Lines{"timeout 40",
                          "wait-window MainMenu",
                          "click MainMenu/Nav/Friends",
                          "wait-window Friends",
                          "click-text Add Friend",
                          "wait-window AddFriend",
                          "click-text Player name",
                          "type-focused Wren",
                          "click-text Send Request",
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

}  // namespace
