// Playing with a friend from the setup windows on the shipped phone scene: the friend picker, the
// custom game with the friend invited (Versus, Time Trial, a category) and its lobby, the team with
// the friend (Battle), leaving a team or game first, the refusals that end a flow, and the queue
// button's label for a team.
#include "match/MatchFixture.h"

#include "match/TriviaManager.h"
#include "setup/CategoryGameWindow.h"
#include "social/TeamManager.h"

#include <filesystem>
#include <fstream>
#include <map>

namespace {

using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

// Plays the friend flows through the real windows while the tests stand in for the server. A test
// opens a mode window, ChooseWren picks the friend, and Reply then answers one request at a time,
// so the checks between replies show which step waits for which answer. The team and match
// managers hold the state the flows read and change, and SetUp puts both back to "none" before a
// test begins. The last test stands apart: it reads the scene files and checks the drawing order
// of the picker.
constexpr std::int64_t FriendId = 77;
constexpr std::int64_t TeamId = 12;

class PlayWithFriend : public Testing::MatchFixture {
  public:
    void SetUp() override {
        MatchFixture::SetUp();
        // An id of -1 stands for no team. Without this reset and ClearGame below, a flow could
        // stop at the question about leaving a team or game instead of sending its create request.
        Team().teamId = -1;
        Team().role = TeamRole::Leader;
        Match().ClearGame();
        SignIn();
    }
    static TeamManager& Team() { return TeamManager::Instance(); }
    bool IsOpen(const std::string& id) {
        auto* window = UIManager::Instance().GetWindow(id);
        return window && window->Active();
    }
    void Open(const std::string& id) {
        UIManager::Instance().ToggleWindow(id, true, DisableMode::Others, true, 0.5f);
        Frames(0.6);
    }
    // Taps the friend button and chooses Wren, the one online friend, in the picker.
    void ChooseWren(const std::string& button) {
        ASSERT_EQ(driver.Click(button), "");
        Frames(0.6);
        ASSERT_TRUE(IsOpen("FriendSelect"));
        // The friend entry's id (900) differs from the user id (77), so the invitation checks,
        // which expect 77, would catch a flow that sent the entry's id. Pip is offline and is
        // there to show that the picker copes with a friend who can't be chosen.
        Reply("friend/list", {{"type", "friend/list"},
                              {"data",
                               {{"friends",
                                 {{{"id", 900}, {"handle", "Wren"}, {"userId", FriendId}, {"online", true}},
                                  {{"id", 901}, {"handle", "Pip"}, {"userId", 78}, {"online", false}}}},
                                {"pending", nlohmann::json::array()},
                                {"requests", nlohmann::json::array()}}}});
        // The picker also loads the friend's profile, so this second reply is needed before Wren's
        // row can be tapped.
        Reply("account/load", {{"type", "account/loaded"}, {"data", {{"id", FriendId}, {"name", "Wren"}}}});
        // The row waits for the friend's picture; none comes.
        for (std::size_t i = 0; i < https->requests.size(); ++i) {
            // Requests answered earlier are skipped, since the list keeps them from previous
            // calls. The loop reads the size on each pass, so a request added while it runs is
            // failed too.
            if (!https->requests[i].answered) https->Fail(i, "offline");
        }
        Frames(0.1);
        ASSERT_EQ(driver.ClickText("Wren"), "");
        Frames(0.6);
        EXPECT_FALSE(IsOpen("FriendSelect")) << "the choice closes the picker";
    }
    std::size_t Count(const std::string& type) const { return Sent(type).size(); }
    // The last request of the type, or null when none went out.
    nlohmann::json Last(const std::string& type) const {
        // With nothing sent, the result is an object whose data is a plain string. A comparison
        // with the expected data then fails and prints "none sent", instead of back() being called
        // on an empty vector.
        const auto sent = Sent(type);
        return sent.empty() ? nlohmann::json{{"data", "none sent"}} : sent.back();
    }
    void Answer(const std::string& button) {
        // The path is that of the shared message window, so the callers pass the button's name
        // there, "Yes" or "No". The frames that follow give the window time to close and the next
        // step time to start.
        ASSERT_EQ(driver.Click("Message/Panel/Buttons/" + button), "");
        Frames(0.6);
    }
};

struct GameMode {
    const char* window;
    const char* friendButton;
    int mode;
};

TEST_F(PlayWithFriend, VersusAndTimeTrialCreateAGameInviteTheFriendAndOpenItsLobby) {
    for (const auto& [window, button, mode] :
         {GameMode{"Versus", "Versus/Panel/Friend", 2}, GameMode{"TimeTrial", "TimeTrial/Panel/Friend", 3}}) {
        SCOPED_TRACE(window);
        // The Versus pass leaves its game set, so it is cleared to let the Time Trial pass start
        // without one.
        Match().ClearGame();
        Open(window);
        ChooseWren(button);
        ASSERT_EQ(Last("game/create")["data"], (nlohmann::json{{"mode", mode}}));
        // The id depends on the mode, 57 for Versus and 58 for Time Trial, so the second pass
        // can't succeed on the first one's game.
        Reply("game/create", {{"type", "game/created"}, {"data", {{"gameId", 55 + mode}}}});
        EXPECT_EQ(Match().GameId(), 55 + mode) << "the new game is the player's game";
        ASSERT_EQ(Last("game/invite")["data"], (nlohmann::json{{"game", 55 + mode}, {"player", FriendId}}));
        // The game already exists here, but the lobby must stay closed until the invitation is
        // confirmed; a refusal at this point leaves the player in the mode window.
        EXPECT_FALSE(IsOpen("GameView")) << "the lobby waits for the invitation's yes";
        Reply("game/invite", {{"type", "game/invite/sent"}});
        EXPECT_TRUE(IsOpen("GameView"));
        EXPECT_FALSE(IsOpen(window)) << "the lobby takes the place of every other window";
        ASSERT_FALSE(Sent("game/load").empty()) << "the lobby loads its game";
    }
}

TEST_F(PlayWithFriend, ACategoryGameWithAFriendNamesItsCategory) {
    auto science = std::make_shared<TriviaCategory>();
    science->id = 3;
    science->name = "Science";
    science->desc = "All of it";
    TriviaManager::Instance().featuredCategory = science;
    auto* game = UIManager::Instance().GetWindow<CategoryGameWindow>("CategoryGame");
    ASSERT_NE(game, nullptr);
    // The window is given its category before it opens, because the create request takes the
    // category id (3) from it along with mode 4.
    game->Render(science);
    Open("CategoryGame");
    ChooseWren("CategoryGame/Panel/Play/Friend");
    ASSERT_EQ(Last("game/create")["data"], (nlohmann::json{{"mode", 4}, {"category", 3}}));
    Reply("game/create", {{"type", "game/created"}, {"data", {{"gameId", 60}}}});
    ASSERT_EQ(Last("game/invite")["data"], (nlohmann::json{{"game", 60}, {"player", FriendId}}));
    Reply("game/invite", {{"type", "game/invite/sent"}});
    EXPECT_TRUE(IsOpen("GameView"));
}

TEST_F(PlayWithFriend, APlayerInATeamLeavesItFirstOrKeepsIt) {
    // The team is set directly, with no request to the server. The role stays Leader from SetUp.
    Team().teamId = TeamId;
    Open("Versus");
    ChooseWren("Versus/Panel/Friend");
    ASSERT_TRUE(IsOpen("Message"));
    EXPECT_EQ(driver.Text("Message/Panel/Header"), "In Team");
    Answer("No");
    // Neither request may go out after "No": leaving would lose the team, and creating a game
    // would skip the question.
    EXPECT_EQ(Count("party/leave"), 0u);
    EXPECT_EQ(Count("game/create"), 0u);
    EXPECT_EQ(Team().TeamId(), TeamId) << "No keeps the team";

    // Yes, but the server refuses: the flow ends there.
    ChooseWren("Versus/Panel/Friend");
    Answer("Yes");
    ASSERT_EQ(Last("party/leave")["data"], (nlohmann::json{{"party", TeamId}}));
    // The team is given up on the server's confirmation, not on the player's "Yes", so an error
    // must leave the id at 12 and send no create request.
    Reply("party/leave", {{"error", "party/invalid"}});
    EXPECT_EQ(Count("game/create"), 0u);
    EXPECT_EQ(Team().TeamId(), TeamId);

    ChooseWren("Versus/Panel/Friend");
    Answer("Yes");
    // The third attempt shows the full order: the leave is confirmed, the local team is cleared,
    // and then the game is created with the mode of the window where the flow began.
    Reply("party/leave", {{"type", "party/left"}});
    EXPECT_FALSE(Team().HasTeam());
    EXPECT_EQ(Last("game/create")["data"], (nlohmann::json{{"mode", 2}}));
}

TEST_F(PlayWithFriend, BattleFormsATeamWithTheFriendAndOpensIt) {
    Open("Battle");
    ChooseWren("Battle/Panel/Team");
    ASSERT_EQ(Count("party/create"), 1u);
    // The id in this reply becomes the local team and is the one the invitation must carry. As
    // with a game, the window opens after the invitation is confirmed, not after the creation.
    Reply("party/create", {{"type", "party/created"}, {"data", {{"id", TeamId}}}});
    EXPECT_EQ(Team().TeamId(), TeamId);
    ASSERT_EQ(Last("party/invite")["data"], (nlohmann::json{{"party", TeamId}, {"player", FriendId}}));
    EXPECT_FALSE(IsOpen("Team"));
    Reply("party/invite", {{"type", "party/invite/sent"}});
    EXPECT_TRUE(IsOpen("Team"));
    EXPECT_FALSE(IsOpen("Battle"));
}

TEST_F(PlayWithFriend, BattleInAGameAsksToLeaveItAndNoChangesNothing) {
    Match().SetGame(41);
    Open("Battle");
    ChooseWren("Battle/Panel/Team");
    EXPECT_EQ(driver.Text("Message/Panel/Header"), "In Game");
    Answer("No");
    // Adding the two counts checks both at once, as the sum is zero when neither request was sent.
    EXPECT_EQ(Count("game/leave") + Count("party/create"), 0u);
    EXPECT_EQ(Match().GameId(), 41);

    ChooseWren("Battle/Panel/Team");
    Answer("Yes");
    ASSERT_EQ(Last("game/leave")["data"], (nlohmann::json{{"game", 41}}));
    Reply("game/leave", {{"type", "game/left"}});
    EXPECT_FALSE(Match().HasGame());
    // A count of exactly one shows that the earlier "No" left nothing pending that would create a
    // second team now.
    EXPECT_EQ(Count("party/create"), 1u);
}

TEST_F(PlayWithFriend, ARefusedStepEndsTheFlowThere) {
    // One refused flow: the two server replies and the game id expected afterwards, where -1 means
    // no game. The replies are fed in order, and a null second reply marks a flow that must stop
    // after the first.
    struct Case {
        const char* name;
        nlohmann::json createReply;
        nlohmann::json inviteReply;  // null: no invitation goes out
        std::int64_t gameAfter;
    };
    // The middle case has the type of a success but carries no gameId, and must end the flow just
    // as an error does. In the last case the game was really created, so its id 70 remains
    // although the invitation failed.
    const Case cases[] = {
        {"creation refused", {{"error", "error/ingame"}}, nullptr, -1},
        {"creation without an id",
         {{"type", "game/created"}, {"data", nlohmann::json::object()}},
         nullptr,
         -1},
        {"invitation refused",
         {{"type", "game/created"}, {"data", {{"gameId", 70}}}},
         {{"error", "user/offline"}},
         70},
    };
    for (const auto& [name, createReply, inviteReply, gameAfter] : cases) {
        SCOPED_TRACE(name);
        Match().ClearGame();
        Open("TimeTrial");
        // Sent requests add up over the whole test, so the count is taken before the flow and
        // compared afterwards. That keeps the check independent of the order of the cases.
        const auto invites = Count("game/invite");
        ChooseWren("TimeTrial/Panel/Friend");
        Reply("game/create", createReply);
        if (inviteReply.is_null()) {
            EXPECT_EQ(Count("game/invite"), invites);
        } else {
            Reply("game/invite", inviteReply);
        }
        EXPECT_EQ(Match().GameId(), gameAfter) << "a game made before a refused invitation stays";
        EXPECT_FALSE(IsOpen("GameView"));
        EXPECT_TRUE(IsOpen("TimeTrial"));
    }
    // The last case leaves game 70 set. With it, Battle would first ask about leaving the game and
    // party/create would not go out.
    Match().ClearGame();
    Open("Battle");
    ChooseWren("Battle/Panel/Team");
    Reply("party/create", {{"error", "error/ingame"}});
    EXPECT_FALSE(Team().HasTeam());
    EXPECT_EQ(Count("party/invite"), 0u);
}

TEST_F(PlayWithFriend, TheQueueButtonFollowsTheTeamAndVersusTakesTwoAtMost) {
    const auto label = [&](const std::string& window) { return driver.Text(window + "/Panel/Play/Text"); };
    // A missing node or a node without a button counts as disabled, so a wrong path gives false
    // instead of a null access.
    const auto enabled = [&](const std::string& window) {
        auto* node = driver.Find(window + "/Panel/Play");
        auto* button = node ? node->GetComponent<Platform::Button>() : nullptr;
        return button && button->IsInteractable();
    };
    // Pip has not accepted yet. The team must still count as three, over the limit of two;
    // counting accepted players alone would give two and let the team through.
    const nlohmann::json three = {{{"id", LocalId}, {"name", "QuizWizard"}, {"rank", 0}, {"accepted", true}},
                                  {{"id", FriendId}, {"name", "Wren"}, {"rank", 1}, {"accepted", true}},
                                  {{"id", 78}, {"name", "Pip"}, {"rank", 1}, {"accepted", false}}};
    // The expected label and state of the Play button for a window and role. The Versus rows use
    // the same team of three for both roles, which shows that the size message wins over "Must be
    // Team Leader".
    struct Case {
        const char* window;
        TeamRole role;
        const char* text;
        bool enabled;
    };
    Team().teamId = TeamId;
    for (const auto& [window, role, text, on] :
         {Case{"Battle", TeamRole::Leader, "Play with Team", true},
          Case{"TimeTrial", TeamRole::Leader, "Play with Team", true},
          Case{"Battle", TeamRole::Member, "Must be Team Leader", false},
          Case{"Versus", TeamRole::Leader, "Team too Large - Max 2 Players!", false},
          Case{"Versus", TeamRole::Member, "Team too Large - Max 2 Players!", false}}) {
        SCOPED_TRACE(std::string(window) + " " + text);
        Team().role = role;
        // Taken before the window opens, so the difference shows whether this opening asked for
        // the team: one more for Versus, none for the others.
        const auto loads = Count("party/load");
        Open(window);
        if (std::string(window) == "Versus") {
            ASSERT_EQ(Count("party/load"), loads + 1) << "Versus counts the team";
            EXPECT_EQ(Last("party/load")["data"], (nlohmann::json{{"party", TeamId}}));
            Reply("party/load", {{"type", "party/loaded"}, {"data", {{"players", three}}}});
            Team().role = role;  // the load names the local player the leader
        } else {
            EXPECT_EQ(Count("party/load"), loads) << "no limit in " << window;
        }
        EXPECT_EQ(label(window), text);
        EXPECT_EQ(enabled(window), on);
    }

    // A team of two fits Versus; a team the server no longer knows queues alone.
    Team().role = TeamRole::Leader;
    Open("Versus");
    // The first two entries of the list make a team of exactly two, the largest that Versus
    // accepts.
    Reply("party/load", {{"type", "party/loaded"}, {"data", {{"players", {three[0], three[1]}}}}});
    EXPECT_EQ(label("Versus"), "Play with Team");
    EXPECT_TRUE(enabled("Versus"));
    // Opening Battle takes Versus off the screen, so the next opening of Versus is a new one and
    // loads the team again.
    Open("Battle");
    Open("Versus");
    Reply("party/load", {{"error", "party/invalid"}});
    EXPECT_EQ(label("Versus"), "Play with Random Player");
    EXPECT_TRUE(enabled("Versus"));

    // A member who left: alone again.
    Team().teamId = TeamId;
    // The role is Member when the team is cleared, so this also checks that a former member's role
    // doesn't keep the button disabled.
    Team().role = TeamRole::Member;
    Team().ClearTeam();
    Open("Battle");
    EXPECT_EQ(label("Battle"), "Play with Random Player");
    EXPECT_TRUE(enabled("Battle"));
}

// The picker opens over the screens that ask for a friend, in every scene: it is drawn after them
// (windows of the main window's own come after the menu group's).
TEST(FriendPickerScenes, ThePickerIsDrawnOverEveryScreenThatOpensIt) {
    for (const char* name : {"mobile", "tablet", "desktop"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(VORLO_ASSET_DIR) + "/ui/scenes/" + name + ".json");
        const auto scene = nlohmann::json::parse(in);
        std::map<std::string, std::pair<int, int>> order;  // window file: (top level?, place)
        int place = 0;
        for (const auto& window : scene["windows"]) {
            const auto file = std::filesystem::path(window["file"].get<std::string>()).stem().string();
            // Pairs compare by their first value and then by their second, so a window directly
            // under the main window sorts after the grouped ones whatever its place: (0, 9) comes
            // before (1, 2). Within the same level the order in the file decides.
            order[file] = {window["parent"] == "." ? 1 : 0, place++};
        }
        ASSERT_TRUE(order.count("FriendSelect"));
        for (const char* opener :
             {"Team", "GameView", "GameViewWide", "Battle", "Versus", "TimeTrial", "CategoryGame"})
            if (order.count(opener)) {
                EXPECT_LT(order[opener], order["FriendSelect"]) << opener;
            }
    }
}

}  // namespace
