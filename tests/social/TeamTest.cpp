// Teams: the member list as the server sends it and as the team screen shows it, the team notices,
// the invitation and the team's chat.
#include "match/MatchFixture.h"

#include "app/ChatRoutes.h"
#include "social/FriendSelectWindow.h"
#include "social/MainMenuWindow.h"
#include "social/TeamInviteWindow.h"
#include "social/TeamManager.h"
#include "social/TeamWindow.h"

namespace {

using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

// Plays the server for the team features: Push delivers a notice, Reply answers a request, and
// Sent lists what the client sent under a route. The outcome is read from TeamManager and from the
// windows. Player builds one member row in the server's form, where rank 0 is the leader and rank
// 1 a member. TeamManager is shared by the tests, so the fixture clears the team before each one.
// Some tests set teamId directly, while those on joining and inviting let the server's replies set
// it.
nlohmann::json Player(std::int64_t id, const char* name, int rank, bool accepted) {
    return {{"id", id}, {"name", name}, {"rank", rank}, {"accepted", accepted}};
}

TEST(TeamMembers, ReadInOrderAndSortedLeadersFirstKeepingTheServersOrder) {
    // The reply is dumped to text because ParseResponse reads it in that form. Two of the six rows
    // cannot be members, a bare string and an object without an id, and the rows after them must
    // still be read.
    const auto reply = Quarvel::API::API::ParseResponse(nlohmann::json{
        {"type", "party/loaded"},
        {"data",
         {{"players",
           {Player(3, "Cy", 1, true),
            Player(4, "Di", 1, false),
            "junk",
            {{"name", "NoId"}},
            Player(1, "Al", 0, true),
            Player(2, "Bo", 1, true)}}}}}.dump());
    auto members = TeamManager::ReadMembers(reply);
    ASSERT_EQ(members.size(), 4u) << "rows without an id are left out";
    // Before sorting, the members stand in the server's order, so index 1 is Di, who has not
    // accepted.
    EXPECT_FALSE(members[1].accepted);
    TeamManager::SortByRole(members);
    std::vector<std::int64_t> ids;
    for (const auto& member : members) ids.push_back(member.userId);
    // The sort is stable: 3, 4, 1, 2 becomes 1, 3, 4, 2. Only the leader moves, and Di stays ahead
    // of Bo although Di is still pending.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 3, 4, 2}));
    EXPECT_EQ(members[0].role, TeamRole::Leader);
}

// Starts each test with chat running, no team and the main menu shown.
class Team : public Testing::MatchFixture {
  public:
    void SetUp() override {
        MatchFixture::SetUp();
        StartChat();
        TeamManager::Instance().ClearTeam();
        // Set after ClearTeam, so that it replaces whatever role the clearing leaves.
        TeamManager::Instance().role = TeamRole::Leader;
        UIManager::Instance().ToggleWindow("MainMenu", true, DisableMode::Others, false, 0);
        Frames(0.1);
    }
    static TeamWindow* Window() { return UIManager::Instance().GetWindow<TeamWindow>("Team"); }
    // With a team set, opening the screen sends party/load, and the test has to answer it to get
    // the member rows.
    void OpenTeam() {
        UIManager::Instance().ToggleWindow("Team", true, DisableMode::Others, false, 0);
        Frames(0.5);
    }
    // Each shown row: name, crown, pending mark, kick button.
    struct Row {
        std::string name;
        bool crown, pending, kick;
        // The defaulted comparison lets a test check the whole list with one EXPECT_EQ.
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> Rows() {
        std::vector<Row> rows;
        for (const auto& node : driver.Find("Team/Panel/TeamUi/Members")->Children()) {
            // Nodes that are switched off stay among the children but are not shown, so they do
            // not count as rows.
            if (!node->ActiveSelf()) continue;
            auto* row = node->GetComponent<TeamButton>();
            rows.push_back({row->nameLabel->Text(), row->crown->ActiveSelf(), row->pending->ActiveSelf(),
                            row->kickButton->GetNode().ActiveSelf()});
        }
        return rows;
    }
};

TEST_F(Team, TheListShowsTheLeaderFirstAndOnlyTheLeaderMayRemoveOthers) {
    TeamManager::Instance().teamId = 7;
    OpenTeam();
    ASSERT_EQ(Sent("party/load").size(), 1u);
    EXPECT_EQ(Sent("party/load").back()["data"], (nlohmann::json{{"party", 7}}));
    // The local player (5) is a member; the server lists the leader last.
    Reply("party/load", {{"type", "party/loaded"},
                         {"data",
                          {{"players",
                            {Player(LocalId, "QuizWizard", 1, true), Player(78, "Pip", 1, false),
                             Player(77, "Nova", 0, true)}}}}});
    EXPECT_TRUE(driver.IsVisible("Team/Panel/TeamUi"));
    EXPECT_FALSE(driver.IsVisible("Team/Panel/CreateTeam"));
    // Pip's accepted flag is false, hence the pending mark. The last value is false in all three
    // rows because the local player has rank 1 here.
    EXPECT_EQ(Rows(), (std::vector<Row>{{"Nova", true, false, false},
                                        {"QuizWizard", false, false, false},
                                        {"Pip", false, true, false}}));
    // Play is for the leader; other members see Wait in its place.
    EXPECT_FALSE(driver.IsVisible("Team/Panel/TeamUi/Play"));
    EXPECT_TRUE(driver.IsVisible("Team/Panel/TeamUi/Wait"));

    // The same team once the local player leads it: a kick button on every row but its own.
    Push("party/update", {{"type", "joined"}, {"player", 79}}, 0.2);
    ASSERT_EQ(Sent("party/load").size(), 2u) << "a change while the screen is shown reloads it";
    // What the screen offers follows from the local player's row in the latest reply: rank 1
    // became rank 0, so the crown, the kick buttons and Play now appear.
    Reply("party/load", {{"type", "party/loaded"},
                         {"data",
                          {{"players",
                            {Player(LocalId, "QuizWizard", 0, true), Player(77, "Nova", 1, true),
                             Player(79, "Marigold", 1, true)}}}}});
    EXPECT_EQ(Rows(), (std::vector<Row>{{"QuizWizard", true, false, false},
                                        {"Nova", false, false, true},
                                        {"Marigold", false, false, true}}));
    EXPECT_TRUE(driver.IsVisible("Team/Panel/TeamUi/Play"));
    EXPECT_FALSE(driver.IsVisible("Team/Panel/TeamUi/Wait"));
    // Unlike Rows, this counts hidden children too, so it relies on Marigold's row being the very
    // last child.
    Window()->memberParent->Children().back()->GetComponent<TeamButton>()->kickButton->onClick.Invoke();
    ASSERT_EQ(Sent("party/kick").size(), 1u);
    EXPECT_EQ(Sent("party/kick").back()["data"], (nlohmann::json{{"party", 7}, {"player", 79}}));
    // Marigold had left already: the refusal asks for the list as the server has it.
    Reply("party/kick", {{"error", "player/invalid"}}, 0.2);
    ASSERT_EQ(Sent("party/load").size(), 3u);
    Reply("party/load",
          {{"type", "party/loaded"},
           {"data", {{"players", {Player(LocalId, "QuizWizard", 0, true), Player(77, "Nova", 1, true)}}}}});
    EXPECT_EQ(Rows(), (std::vector<Row>{{"QuizWizard", true, false, false}, {"Nova", false, false, true}}));
}

TEST_F(Team, NoticesQueueAndDequeueTheTeamAndADisbandedTeamIsGone) {
    // Gives the local profile its five tickets, which the queue notices below then change.
    SignIn({{"tickets", 5}});
    TeamManager::Instance().teamId = 7;
    Push("party/update", {{"type", "joined"}, {"player", 79}}, 0.2);
    EXPECT_TRUE(Sent("party/load").empty()) << "a closed team screen does not reload";

    // The notice carries the new ticket count itself: the profile goes from 5 to 4 as the queue
    // opens, and the dequeued notice brings it back to 5.
    Push("party/update", {{"type", "queued"}, {"tickets", 4}, {"lastTicket", "2026-12-24T20:00:00Z"}});
    EXPECT_EQ(ProfileManager::Instance().LocalProfile()->tickets, 4);
    EXPECT_TRUE(driver.IsVisible("Queue"));
    Push("party/update", {{"type", "dequeued"}, {"tickets", 5}, {"lastTicket", "2026-12-24T20:00:00Z"}});
    EXPECT_EQ(ProfileManager::Instance().LocalProfile()->tickets, 5);
    EXPECT_FALSE(driver.IsVisible("Queue"));

    OpenTeam();
    Reply("party/load", {{"type", "party/loaded"}, {"data", {{"players", {Player(77, "Nova", 0, true)}}}}});
    // The notice arrives while the screen is open, so it has to close the window as well as forget
    // the team. Opened again, the screen offers to create one.
    Push("party/update", {{"type", "disbanded"}});
    EXPECT_FALSE(TeamManager::Instance().HasTeam());
    EXPECT_FALSE(driver.IsVisible("Team"));
    OpenTeam();
    EXPECT_TRUE(driver.IsVisible("Team/Panel/CreateTeam"));
    EXPECT_FALSE(driver.IsVisible("Team/Panel/TeamUi"));

    // Leaving a team while in a game keeps the menu's way back to the game.
    auto* menu = UIManager::Instance().GetWindow<MainMenuWindow>("MainMenu");
    Match().SetGame(GameId);
    TeamManager::Instance().teamId = 7;
    TeamManager::Instance().ClearTeam();
    EXPECT_TRUE(menu->returnButton->GetNode().ActiveSelf());
    Match().ClearGame();
    // The same call without a game leaves the button hidden, so the button depends on the game and
    // not on the team.
    TeamManager::Instance().ClearTeam();
    EXPECT_FALSE(menu->returnButton->GetNode().ActiveSelf());
}

TEST_F(Team, AnAcceptedInvitationOpensTheTeamJoinedAndADeclinedOneCloses) {
    Push("party/invite", {{"party", 9}, {"sender", "Nova"}});
    EXPECT_TRUE(driver.IsVisible("TeamInvite"));
    EXPECT_EQ(driver.Text("TeamInvite/Panel/Inviter"), "Nova");
    // An empty text from the driver's Click means that the click went through; otherwise the text
    // gives the reason.
    ASSERT_EQ(driver.Click("TeamInvite/Panel/Buttons/Decline"), "");
    Frames(0.1);
    Reply("party/reject", {{"type", "party/rejected"}, {"data", {{"party", 9}}}});
    EXPECT_FALSE(driver.IsVisible("TeamInvite"));

    Push("party/invite", {{"party", 9}, {"sender", "Nova"}});
    ASSERT_EQ(driver.Click("TeamInvite/Panel/Buttons/Accept"), "");
    Frames(0.1);
    EXPECT_EQ(Sent("party/join").back()["data"], (nlohmann::json{{"party", 9}}));
    Reply("party/join", {{"error", "party/queued"}});
    EXPECT_TRUE(driver.IsVisible("TeamInvite")) << "a refusal leaves the invitation open";
    // The second click on the same invitation works only if the refused join left the button
    // usable.
    ASSERT_EQ(driver.Click("TeamInvite/Panel/Buttons/Accept"), "");
    Frames(0.1);
    Reply("party/join", {{"type", "party/joined"}, {"data", {{"party", 9}}}});
    // The team is taken over from the successful reply. The invitation then gives way to the team
    // screen, which loads party 9 by itself.
    EXPECT_EQ(TeamManager::Instance().TeamId(), 9);
    EXPECT_FALSE(driver.IsVisible("TeamInvite"));
    EXPECT_TRUE(driver.IsVisible("Team"));
    EXPECT_EQ(Sent("party/load").back()["data"], (nlohmann::json{{"party", 9}}));
}

TEST_F(Team, MakingATeamInAGameIsRefusedWithAMessage) {
    OpenTeam();
    ASSERT_EQ(driver.Click("Team/Panel/CreateTeam/Create"), "");
    Frames(0.1);
    // The create panel stays and no team is set, so the player can try again once the game is
    // over.
    Reply("party/create", {{"error", "error/ingame"}});
    EXPECT_TRUE(driver.IsVisible("Message"));
    EXPECT_EQ(driver.Text("Message/Panel/Header"), "In Game");
    EXPECT_TRUE(driver.IsVisible("Team/Panel/CreateTeam"));
    EXPECT_FALSE(TeamManager::Instance().HasTeam());
}

TEST_F(Team, TeamChatGoesToTheTeamAndRaisesTheTeamBadgeOnlyWhileClosed) {
    TeamManager::Instance().teamId = 7;
    auto* menu = UIManager::Instance().GetWindow<MainMenuWindow>("MainMenu");
    Push("chat/party", {{"sender", 77}, {"name", "Nova"}, {"message", "ready?"}}, 0.1);
    EXPECT_EQ(menu->unreadPartyChats, 1);
    // Opening the team screen counts as reading the chat: the number falls from 1 to 0, and a
    // message that arrives while it is shown does not raise it.
    OpenTeam();
    EXPECT_EQ(menu->unreadPartyChats, 0);
    Push("chat/party", {{"sender", 77}, {"name", "Nova"}, {"message", "go go"}}, 0.1);
    EXPECT_EQ(menu->unreadPartyChats, 0);
    auto* team = Window();
    team->chatInput->SetText("on my way");
    team->SendChat();
    ASSERT_EQ(Sent("chat/party").size(), 1u);
    EXPECT_EQ(Sent("chat/party").back()["data"], (nlohmann::json{{"party", 7}, {"message", "on my way"}}));
    std::vector<std::string> bodies;
    for (const auto& row : team->chatLines->Children()) {
        if (row->ActiveSelf()) bodies.push_back(row->Find("Body")->GetComponent<Platform::Label>()->Text());
    }
    // The first line came in while the screen was closed and is still listed. The player's own
    // line appears without any echo pushed by the test.
    EXPECT_EQ(bodies, (std::vector<std::string>{"ready?", "go go", "on my way"}));
}

TEST_F(Team, InvitingAFriendWithoutATeamMakesOneFirst) {
    OpenTeam();
    Window()->InviteFriend();
    Frames(0.1);
    EXPECT_TRUE(driver.IsVisible("FriendSelect"));
    // The row's id is 2^32 + 1, which 32 bits would cut down to 1. It differs from userId, and the
    // invitation below must carry the userId, 77.
    Reply("friend/list",
          {{"type", "friend/list"},
           {"data",
            {{"friends", {{{"id", 4294967297LL}, {"handle", "nova"}, {"userId", 77}, {"online", true}}}},
             {"pending", nlohmann::json::array()},
             {"requests", nlohmann::json::array()}}}});
    // The friend's name comes from a separate account request, which follows the list.
    Reply("account/load", {{"type", "account/loaded"}, {"data", {{"id", 77}, {"name", "Nova"}}}});
    // The row is ready once the friend's avatar was fetched, or failed to be.
    for (std::size_t i = 0; i < https->requests.size(); ++i)
        if (!https->requests[i].answered) https->Fail(i, "offline");
    Frames(0.1);
    auto* picker = UIManager::Instance().GetWindow<FriendSelectWindow>("FriendSelect");
    ASSERT_EQ(picker->rows.size(), 1u);
    picker->rows[0]->button->onClick.Invoke();
    Frames(1);
    EXPECT_FALSE(driver.IsVisible("FriendSelect")) << "the choice closes the picker at once";
    // Choosing a friend without having a team sends party/create first. The invitation waits for
    // this reply, because it needs the new team's id, 12.
    Reply("party/create", {{"type", "party/created"}, {"data", {{"id", 12}}}});
    ASSERT_EQ(Sent("party/invite").size(), 1u);
    EXPECT_EQ(Sent("party/invite").back()["data"], (nlohmann::json{{"party", 12}, {"player", 77}}));
    EXPECT_EQ(TeamManager::Instance().TeamId(), 12);
}

}  // namespace
