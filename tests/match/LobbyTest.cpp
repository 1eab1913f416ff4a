// The custom game's lobby and invitation: the entries a "game/update" brings, who may start and
// remove players, the start refusals, and the invitation's way into the lobby.
#include "MatchFixture.h"

#include "app/ChatRoutes.h"
#include "match/screens/GameInviteWindow.h"
#include "match/screens/GameViewWindow.h"
#include "social/MainMenuWindow.h"

#include "platform/ui/ScrollView.h"

namespace {

using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

// Drives the custom game's lobby and its invitation by playing the server: messages go in through
// Push and Reply, and the outcome is read from the window's nodes, the match controller and the
// requests sent. A lobby case first sets the game on the controller, then calls Open, which makes
// the window request "game/load"; the reply to that request fills the list that Entries reads
// back. Invitation cases begin with a pushed "game/invite" instead and follow the player's choice
// to the join or leave request. The controller and the window manager are shared, so a case sets
// or clears the game it depends on.
nlohmann::json Human(std::int64_t id, const char* handle, bool host, bool joined) {
    return {{"id", id}, {"handle", handle}, {"host", host}, {"joined", joined}};
}

class Lobby : public Testing::MatchFixture {
  public:
    static GameViewWindow* Window() { return UIManager::Instance().GetWindow<GameViewWindow>("GameView"); }
    // Opens the lobby without a fade and runs a few frames, so that its "game/load" request is out
    // before a case calls Reply. Set the game first: the window closes when it renders without
    // one.
    void Open() {
        UIManager::Instance().ToggleWindow("GameView", true, DisableMode::Others, false, 0);
        Frames(0.2);
    }
    // One shown row, reduced to what can be compared. The defaulted equality lets whole lists be
    // checked at once, order included; {"Marigold", false, true, true} reads as no crown,
    // invitation still open, kick button offered.
    struct Entry {
        std::string name;
        bool crown, pending, kick;
        bool operator==(const Entry&) const = default;
    };
    // Reads the rows in child order, which is the order on screen, so a comparison also checks the
    // sorting.
    std::vector<Entry> Entries() {
        std::vector<Entry> entries;
        for (const auto& node : Window()->playerParent->Children()) {
            // Inactive children stay under the parent without being shown; counting them would add
            // rows the player does not see.
            if (!node->ActiveSelf()) continue;
            auto* entry = node->GetComponent<PlayerButton>();
            entries.push_back({entry->nameLabel->Text(), entry->crown->ActiveSelf(),
                               entry->pending->ActiveSelf(), entry->kickButton->GetNode().ActiveSelf()});
        }
        return entries;
    }
};

TEST_F(Lobby, AnUpdateRebuildsTheEntriesWithTheHostFirstAndOnlyTheHostMayKickAndStart) {
    Match().SetGame(GameId);
    auto* menu = UIManager::Instance().GetWindow<MainMenuWindow>("MainMenu");
    // Set to a value other than zero before the opening, so that the zero below can only come from
    // the opening.
    menu->SetGameChatNotifications(3);
    Open();
    EXPECT_EQ(menu->unreadGameChats, 0) << "opening the lobby reads the game's chat";
    // The local player (5) is a guest; the server lists the host after it.
    const nlohmann::json guest = {
        {"mode", 2},
        {"players", {Human(LocalId, "QuizWizard", false, true), Human(77, "Nova", true, true)}},
        {"bots", {{{"id", 901}, {"handle", "Pip"}}}}};
    Reply("game/load", {{"type", "game/loaded"}, {"data", guest}});
    EXPECT_EQ(driver.Text("GameView/Panel/Mode"), "Versus");
    // The server lists 5, 77 and the bot 901; the host 77 moves to the front and the bot comes
    // last with " (bot)" added to its handle. Nobody has a kick button, because the local player
    // is a guest.
    EXPECT_EQ(Entries(), (std::vector<Entry>{{"Nova", true, false, false},
                                             {"QuizWizard", false, false, false},
                                             {"Pip (bot)", false, false, false}}));
    EXPECT_FALSE(driver.IsVisible("GameView/Panel/TeamUi/Play"));
    EXPECT_TRUE(driver.IsVisible("GameView/Panel/TeamUi/Wait"));

    // The host's view of a Battle game with an invitation still open.
    Push("game/update", {{"game", GameId}}, 0.2);
    // One request came from Open and one from the update. The update itself carries just the
    // game's id, so the new members have to be fetched.
    ASSERT_EQ(Sent("game/load").size(), 2u) << "every update reloads the shown lobby";
    const nlohmann::json host = {
        {"mode", 1},
        {"players", {Human(78, "Marigold", false, false), Human(LocalId, "QuizWizard", true, true)}}};
    Reply("game/load", {{"type", "game/loaded"}, {"data", host}});
    EXPECT_EQ(driver.Text("GameView/Panel/Mode"), "Unknown!");
    // The host gets no kick button on the own row. Marigold's "joined": false turns into the
    // pending mark, and she can be removed while her invitation is still open.
    EXPECT_EQ(Entries(),
              (std::vector<Entry>{{"QuizWizard", true, false, false}, {"Marigold", false, true, true}}));
    // The start button follows from being host; the open invitation does not hold it back here.
    EXPECT_TRUE(driver.IsVisible("GameView/Panel/TeamUi/Play"));
    EXPECT_FALSE(driver.IsVisible("GameView/Panel/TeamUi/Wait"));
    // Marigold is the last row, as the list was rebuilt with the host in front. The request names
    // the person's id, 78, not the position in the list.
    Window()->playerParent->Children().back()->GetComponent<PlayerButton>()->kickButton->onClick.Invoke();
    EXPECT_EQ(Sent("game/kick").back()["data"], (nlohmann::json{{"game", GameId}, {"player", 78}}));
}

TEST_F(Lobby, StartRefusalsAreExplainedAndALobbyWithoutAGameCloses) {
    SignIn();
    Match().SetGame(GameId);
    Open();
    Window()->StartGame();
    Reply("game/start", {{"error", "game/players/insufficient"}});
    EXPECT_EQ(driver.Text("Message/Panel/Header"), "Insufficient Players");
    Window()->StartGame();
    // This refusal names the player by id alone. The message needs a name, so an account request
    // comes in between, and the text can be checked only after its reply.
    Reply("game/start", {{"error", "insufficient/tickets"}, {"data", {{"player", 77}}}});
    Reply("account/load", {{"type", "account/loaded"}, {"data", {{"id", 77}, {"name", "Nova"}}}});
    EXPECT_EQ(driver.Text("Message/Panel/Header"), "Insufficient Tickets");
    EXPECT_EQ(driver.Text("Message/Panel/Content"), "Nova does not have enough tickets to play this game!");

    Match().ClearGame();
    // Clearing the game does not redraw the window in this case; the explicit Render finds no game
    // and starts the closing, which the following second lets finish.
    Window()->Render();
    Frames(1);
    EXPECT_FALSE(driver.IsVisible("GameView"));
}

TEST_F(Lobby, AnAcceptedInvitationJoinsTheGameAndOpensTheLobby) {
    Push("game/invite", {{"gameId", 52}, {"sender", "Nova"}, {"mode", 3}});
    EXPECT_TRUE(driver.IsVisible("GameInvite"));
    EXPECT_EQ(driver.Text("GameInvite/Panel/Inviter"), "Nova");
    EXPECT_EQ(driver.Text("GameInvite/Panel/Mode"), "Time Trial");
    ASSERT_EQ(driver.Click("GameInvite/Panel/Buttons/Accept"), "");
    Frames(0.1);
    // The join goes out on the tap, while the lobby waits for the server's "game/joined"; the load
    // for game 52 then comes from the lobby's own opening.
    EXPECT_EQ(Sent("game/join").back()["data"], (nlohmann::json{{"game", 52}}));
    Reply("game/join", {{"type", "game/joined"}, {"data", {{"game", 52}}}});
    EXPECT_EQ(Match().GameId(), 52);
    EXPECT_FALSE(driver.IsVisible("GameInvite"));
    EXPECT_TRUE(driver.IsVisible("GameView"));
    EXPECT_EQ(Sent("game/load").back()["data"], (nlohmann::json{{"game", 52}}));
}

TEST_F(Lobby, AnInvitationToAGameThatStartedOrClosedEndsWithAMessageAndNoGame) {
    // Three refusals with their own wording, and a made-up code that must fall back to the general
    // sentence.
    const std::pair<const char*, const char*> refusals[] = {
        {"game/invalid", "That game has already started or was closed."},
        {"game/full", "That game is full."},
        {"error/ingame", "You're in another game. Leave it first to join this one."},
        {"something/else", "That game can't be joined right now."},
    };
    for (const auto& [error, text] : refusals) {
        SCOPED_TRACE(error);
        Push("game/invite", {{"gameId", 53}, {"sender", "Nova"}, {"mode", 2}});
        ASSERT_EQ(driver.Click("GameInvite/Panel/Buttons/Accept"), "");
        Frames(0.1);
        // Requests add up over the passes of the loop, so the count is taken just before the reply
        // and compared, rather than expected to be zero.
        const auto loads = Sent("game/load").size();
        Reply("game/join", {{"error", error}});
        EXPECT_FALSE(driver.IsVisible("GameInvite"));
        EXPECT_FALSE(driver.IsVisible("GameView"));
        // An invitation already sets its game on the controller when it arrives, so a refused join
        // has to take it away again.
        EXPECT_FALSE(Match().HasGame()) << "the player is in no game";
        EXPECT_EQ(Sent("game/load").size(), loads);
        EXPECT_EQ(driver.Text("Message/Panel/Header"), "Game Invitation");
        EXPECT_EQ(driver.Text("Message/Panel/Content"), text);
        ASSERT_EQ(driver.Click("Message/Panel/Buttons/Okay"), "");
        // Gives the closing message time to go before the next pass pushes its invitation.
        Frames(0.6);
    }
    // A declined invitation leaves no game behind either.
    Push("game/invite", {{"gameId", 54}, {"sender", "Nova"}, {"mode", 2}});
    ASSERT_EQ(driver.Click("GameInvite/Panel/Buttons/Decline"), "");
    Frames(0.1);
    // Declining tells the server through the same "game/leave" a member would send, with the
    // invited game's id.
    EXPECT_EQ(Sent("game/leave").back()["data"], (nlohmann::json{{"game", 54}}));
    Reply("game/leave", {{"type", "game/left"}});
    EXPECT_FALSE(driver.IsVisible("GameInvite"));
    EXPECT_FALSE(Match().HasGame());
}

TEST_F(Lobby, AKickOfSomeoneWhoLeftAlreadyReloadsTheList) {
    Match().SetGame(GameId);
    Open();
    const nlohmann::json host = {
        {"mode", 2},
        {"players", {Human(LocalId, "QuizWizard", true, true), Human(78, "Marigold", false, true)}}};
    Reply("game/load", {{"type", "game/loaded"}, {"data", host}});
    // Presses kick on the last row, which is Marigold in both calls because the list has not been
    // reloaded in between.
    auto kick = [&] {
        Window()->playerParent->Children().back()->GetComponent<PlayerButton>()->kickButton->onClick.Invoke();
        Frames(0.1);
    };
    kick();
    const auto loads = Sent("game/load").size();
    Reply("game/kick", {{"type", "game/kicked"}});
    EXPECT_EQ(Sent("game/load").size(), loads) << "a done kick waits for the server's update";
    kick();
    Reply("game/kick", {{"error", "player/invalid"}});
    // The refusal means the shown list is out of date, so exactly one new load goes out. After a
    // successful kick the count stayed put, since the server's own update brings the reload.
    EXPECT_EQ(Sent("game/load").size(), loads + 1) << "the list as the server has it";
    Reply("game/load", {{"type", "game/loaded"}, {"data", {{"mode", 2}, {"players", {host["players"][0]}}}}});
    EXPECT_EQ(Entries(), (std::vector<Entry>{{"QuizWizard", true, false, false}}));
}

TEST_F(Lobby, ALobbyOfMorePlayersThanItsRoomScrollsToReachEveryone) {
    Match().SetGame(GameId);
    Open();
    nlohmann::json players = {Human(LocalId, "QuizWizard", true, true)};
    // Seven guests with the ids 71 to 77 join the host, which makes eight rows. Odd ones have
    // joined and even ones are pending, so both kinds of row take part in the layout.
    for (int i = 1; i < 8; ++i)
        players.push_back(Human(70 + i, ("Guest" + std::to_string(i)).c_str(), false, i % 2));
    Reply("game/load", {{"type", "game/loaded"}, {"data", {{"mode", 2}, {"players", players}}}});
    Frames(0.2);
    ASSERT_EQ(Entries().size(), 8u);
    std::vector<PlayerButton*> rows;
    for (const auto& node : Window()->playerParent->Children())
        if (node->ActiveSelf()) rows.push_back(node->GetComponent<PlayerButton>());
    // A finger on the kick button reaches it: it is not clipped away by the list's room.
    const auto reachable = [&](PlayerButton* row) {
        auto& canvas = scene.GetCanvas();
        // Positions have to be current before the button's centre is read, above all after
        // scrolling.
        canvas.Layout();
        const Platform::Node* kick = &row->kickButton->GetNode();
        // The hit may land on a child of the button, so the walk goes up through the parents until
        // it meets the button. A clipped button is not hit at all, or something else is, and the
        // walk ends at null.
        for (const auto* hit = canvas.Events().HitTest(kick->WorldCenter()); hit; hit = hit->Parent())
            if (hit == kick) return true;
        return false;
    };
    EXPECT_TRUE(reachable(rows[1])) << "the first guest is in view";
    EXPECT_FALSE(reachable(rows.back())) << "the last is below the list's room";
    auto* view = Window()->playerParent->Parent()->GetComponent<Platform::ScrollView>();
    ASSERT_TRUE(view);
    // Zero is the lower end of the list. The first guest must drop out of reach in exchange for
    // the last, which shows that the list moved and still clips.
    view->SetNormalizedPosition({0, 0});
    Frames(0.2);
    EXPECT_TRUE(reachable(rows.back()));
    EXPECT_FALSE(reachable(rows[1]));
    rows.back()->kickButton->onClick.Invoke();
    EXPECT_EQ(Sent("game/kick").back()["data"], (nlohmann::json{{"game", GameId}, {"player", 77}}));
}

TEST_F(Lobby, AClientThatStartedOverTakesBackTheLobbyTheServerNames) {
    auto& ui = UIManager::Instance();
    // Builds the push a restarted client receives; the fields in data are merged over the common
    // ones, so a case can leave out the game's id.
    const auto resume = [&](const nlohmann::json& data) {
        nlohmann::json push = {{"type", "resume"}, {"player", LocalId}};
        push.update(data);
        Push("game/update", push, 0.6);
    };
    // On the way in, before the menu shows: the game is set, and the menu offers the way back.
    Match().ClearGame();
    // The menu is hidden first, because the same push opens the lobby at once when the menu is
    // showing.
    ui.ToggleWindow("MainMenu", false, DisableMode::None, false, 0);
    Frames(0.2);
    resume({{"game", GameId}, {"mode", 4}, {"category", 3}});
    ASSERT_TRUE(Match().HasGame());
    EXPECT_EQ(Match().GameId(), GameId);
    EXPECT_EQ(Match().gameMode, GameMode::Category);
    EXPECT_EQ(Match().categoryId, 3);
    EXPECT_FALSE(driver.IsVisible("GameView"));
    ui.ToggleWindow("MainMenu", true, DisableMode::None, false, 0);
    Frames(0.2);
    EXPECT_TRUE(driver.IsVisible("MainMenu/Body/Stack/Modes/Return"));

    // Told while on the menu: the lobby opens and loads.
    Match().ClearGame();
    resume({{"game", GameId}, {"mode", 2}});
    EXPECT_TRUE(driver.IsVisible("GameView"));
    EXPECT_EQ(Sent("game/load").back()["data"], (nlohmann::json{{"game", GameId}}));

    // Ignored: a lobby that is not named, or one while the player is in another game.
    for (const auto& data :
         {nlohmann::json{{"mode", 2}}, nlohmann::json{{"game", GameId + 1}, {"mode", 2}}}) {
        SCOPED_TRACE(data.dump());
        // The game taken back above stays set through both passes: the first push names no game,
        // the second names another one.
        resume(data);
        EXPECT_EQ(Match().GameId(), GameId);
        EXPECT_EQ(Match().gameMode, GameMode::Versus);
    }
}

TEST_F(Lobby, LeavingAsksFirstKeepsTheGameOnARefusalAndEndsOnTheMainMenu) {
    Match().SetGame(GameId);
    Open();
    // Takes the button's node name as the answer. A failed ASSERT leaves just this lambda, not the
    // whole case, and the waits let the question open and close.
    auto leave = [&](const char* answer) {
        ASSERT_EQ(driver.Click("GameView/Panel/TeamUi/Actions/Leave"), "");
        Frames(0.6);
        EXPECT_EQ(driver.Text("Message/Panel/Header"), "Leave Game?");
        ASSERT_EQ(driver.Click(std::string("Message/Panel/Buttons/") + answer), "");
        Frames(0.6);
    };
    leave("No");
    EXPECT_TRUE(Sent("game/leave").empty()) << "Stay sends nothing";
    leave("Yes");
    ASSERT_EQ(Sent("game/leave").size(), 1u);
    Reply("game/leave", {{"error", "game/invalid"}});
    EXPECT_TRUE(driver.IsVisible("GameView"));
    EXPECT_EQ(Match().GameId(), GameId) << "a refused leave keeps the game";
    leave("Yes");
    Reply("game/leave", {{"type", "game/left"}});
    EXPECT_FALSE(Match().HasGame());
    EXPECT_FALSE(driver.IsVisible("GameView"));
    EXPECT_TRUE(driver.IsVisible("MainMenu"));
}

TEST_F(Lobby, ChatLinesOutliveUpdatesAndGoWithTheGame) {
    StartChat();
    Match().SetGame(GameId);
    // Arrives before the lobby is opened, so the line has to be kept until the window can show it.
    Push("chat/game", {{"sender", 77}, {"name", "Nova"}, {"message", "first"}}, 0.1);
    Open();
    Push("game/update", {{"game", GameId}}, 0.2);
    Push("chat/game", {{"sender", 77}, {"name", "Nova"}, {"message", "second"}}, 0.1);
    auto lines = [&] {
        std::vector<std::string> shown;
        for (const auto& row : driver.Find("GameView/Panel/TeamUi/Chat/Lines")->Children())
            if (row->ActiveSelf())
                shown.push_back(row->Find("Body")->GetComponent<Platform::Label>()->Text());
        return shown;
    };
    EXPECT_EQ(lines(), (std::vector<std::string>{"first", "second"})) << "an update reloads the players only";
    // Changing the game's id is enough to empty the chat; no message from the server is involved.
    Match().SetGame(GameId + 1);
    Frames(0.1);
    EXPECT_TRUE(lines().empty()) << "a new game starts with an empty chat";
}

}  // namespace
