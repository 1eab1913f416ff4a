// Tests of the friend list: the lists rebuilt from the server's reply, presence pushes moving the
// menu's badge, the screen's pooled rows, and the picker of online friends other screens use.
#include "social/FriendFixture.h"

#include "shell/MessageWindow.h"
#include "social/FriendSelectWindow.h"
#include "social/FriendsWindow.h"
#include "social/ProfileScreens.h"

#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "shell/UIManager.h"

#include <gmock/gmock.h>

#include <algorithm>

using Quarvel::UI::DisableMode;
using Testing::FriendFixture;

class Friends : public FriendFixture {
  public:
    // The shipped window of that id, loaded and shown alone.
    template <class W>
    W* Shown(const std::string& id) {
        // The layout has to be loaded before the manager can toggle the window by its id. Run then
        // gives the window time to open and send its first requests. Callers check the returned
        // pointer, since a wrong id or type would only show there.
        scene->LoadShipped(id + ".json");
        scene->Manager().ToggleWindow(id, true, DisableMode::None, false, 0);
        Run(0.125);
        return scene->Manager().GetWindow<W>(id);
    }
};

// The record ids start just above 2^32, so an id squeezed into 32 bits anywhere on the way would
// come out wrong: 4294967297 would turn into 1. The names are out of alphabetical order so that
// any sorting would be noticed.
TEST_F(Friends, TheListReplyFillsFriendsThenSentThenReceivedRequestsInTheServersOrder) {
    auto& manager = FriendManager::Instance();
    int loaded = 0;
    // The callback counts its calls, which lets the test tell a successful load from the failed
    // one at the end.
    manager.Load([&] { ++loaded; });
    ReplyList(
        {Friend(4294967297, 20, "zed", true), Friend(4294967299, 21, "amy", false), {{"handle", "noIds"}}},
        nlohmann::json::array({Row(4294967300, 30, "sentOne")}),
        {Row(4294967301, 40, "askedMe"), Row(4294967302, 41, "alsoMe")});
    EXPECT_EQ(loaded, 1);
    ASSERT_EQ(manager.friends.size(), 2u);  // the entry without ids is left out
    EXPECT_EQ(manager.friends[0].username, "zed");
    EXPECT_TRUE(manager.friends[0].online);
    EXPECT_EQ(manager.friends[1].id, 4294967299);
    EXPECT_FALSE(manager.friends[1].online);
    // Both kinds of request share one list, the sent ones first and the received ones after them.
    // The type is what tells them apart, and no request counts as online.
    ASSERT_EQ(manager.requests.size(), 3u);
    const std::int32_t types[] = {FriendEntry::Sent, FriendEntry::Received, FriendEntry::Received};
    const std::int64_t players[] = {30, 40, 41};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(manager.requests[i].type, types[i]) << i;
        EXPECT_EQ(manager.requests[i].playerId, players[i]) << i;
        EXPECT_FALSE(manager.requests[i].online);
    }
    Profile p;
    // Looked up by player id, not by record id. Player 30 was asked by us and is pending; player
    // 40 asked us, which is neither a friendship nor pending; 99 is in no list.
    const struct {
        std::int64_t id;
        bool isFriend, pending;
    } cases[] = {{20, true, false}, {30, false, true}, {40, false, false}, {99, false, false}};
    for (const auto& c : cases) {
        p.id = c.id;
        EXPECT_EQ(manager.IsFriend(p), c.isFriend) << c.id;
        EXPECT_EQ(manager.IsPending(p), c.pending) << c.id;
    }

    // A reload replaces everything; an error reply leaves both lists empty and calls nothing.
    manager.Load([&] { ++loaded; });
    ReplyTo("friend/list", {{"error", "server/error"}});
    // Still 1 from the first load: the error clears the lists without running the callback, so
    // code that waits for it hears nothing after a failure.
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(manager.friends.empty());
    EXPECT_TRUE(manager.requests.empty());
}

TEST_F(Friends, PresencePushesMoveTheMenusBadgeAndLeaveTheListAlone) {
    auto& manager = FriendManager::Instance();
    manager.Load();
    ReplyList(nlohmann::json::array({Friend(4294967297, 20, "zed", false)}));
    OpenMenu();
    // The count is set by hand to differ from the one friend in the list. The pushes then work on
    // this number alone, which shows that the badge is a running counter and is not recounted from
    // the entries.
    menu->SetFriendCount(2);
    const auto push = [&](const nlohmann::json& data) {
        sockets->Last()->Receive(nlohmann::json({{"type", "friend/update"}, {"data", data}}).dump());
        Drain();
    };
    // Each well-formed push moves the count by one, up or down: 2 becomes 3 here. The two
    // identical pushes below both count, although they name the same player, and bring it to 1.
    push({{"player", 20}, {"online", true}});
    EXPECT_EQ(menu->friendCount, 3);
    EXPECT_EQ(Text(menu->friendBadgeCount), "3");
    EXPECT_FALSE(manager.friends[0].online);  // the next load brings the entry up to date
    push({{"player", 20}, {"online", false}});
    push({{"player", 20}, {"online", false}});
    EXPECT_EQ(menu->friendCount, 1);
    // An id sent as text and a push without a player are both dropped whole, so the count stays at
    // 1.
    push({{"player", "20"}});  // malformed: ignored
    push({{"online", true}});
    EXPECT_EQ(menu->friendCount, 1);
    // More goings-off than comings-on: the badge stops at 0 and hides, and counts up from there.
    for (int i = 0; i < 3; ++i) push({{"player", 20}, {"online", false}});
    // Three steps down from 1 would give -2. The floor at zero matters for the push that follows,
    // which has to lead to 1 and not to -1.
    EXPECT_EQ(menu->friendCount, 0);
    EXPECT_FALSE(menu->friendBadge->ActiveSelf());
    push({{"player", 20}, {"online", true}});
    EXPECT_EQ(menu->friendCount, 1);
}

TEST_F(Friends, ThePickerListsOnlyOnlineFriendsAndHandsTheChosenProfileOn) {
    auto* picker = Shown<FriendSelectWindow>("FriendSelect");
    ASSERT_TRUE(picker);

    std::vector<std::int64_t> chosen;
    // Records the id of the profile handed over, so the test sees which friend the picker passed
    // on and that it did so once.
    const auto choose = [&](std::shared_ptr<Profile> p) { chosen.push_back(p->id); };
    picker->Render(choose);
    // Of the four people in the reply only two qualify: amy is offline and the asker is a request,
    // not a friend. The record ids differ from the player ids, so mixing them up would show in the
    // names and in the choice.
    ReplyList({Friend(4294967297, 20, "zed", true), Friend(4294967298, 21, "amy", false),
               Friend(4294967299, 22, "bo", true)},
              nlohmann::json::array(), nlohmann::json::array({Row(4294967300, 23, "asker")}));
    Run(0.125);
    ASSERT_EQ(picker->rows.size(), 2u);
    EXPECT_FALSE(picker->emptyNotice->ActiveSelf());
    // The handle in the list was "zed". The name shown comes from the profile, which ReplyList
    // answers right after the list itself.
    EXPECT_EQ(picker->rows[0]->nameLabel->text, "Name20");
    EXPECT_EQ(picker->rows[1]->nameLabel->text, "Name22");
    picker->rows[1]->button->onClick.Invoke();
    EXPECT_EQ(chosen, std::vector<std::int64_t>{22});

    // Nobody online: the old rows go and only the notice shows.
    picker->Render(choose);
    ReplyList(nlohmann::json::array({Friend(4294967298, 21, "amy", false)}));
    Run(0.125);
    EXPECT_TRUE(picker->rows.empty());
    EXPECT_TRUE(picker->emptyNotice->ActiveSelf());
    EXPECT_EQ(picker->rowParent->ChildCount(), 0u);
}

TEST_F(Friends, TheScreenRebuildsItsRowsAndReloadsOnlyOnConfirmedChanges) {
    auto* window = Shown<FriendsWindow>("Friends");
    ASSERT_TRUE(window);
    // Showing the screen has already sent the list request, so the reply can be given without a
    // call to Refresh.
    ReplyList(
        nlohmann::json::array({Friend(4294967297, 20, "zed", true), Friend(4294967298, 21, "amy", false)}),
        nlohmann::json::array({Row(4294967300, 30, "sent")}),
        nlohmann::json::array({Row(4294967301, 40, "asker")}));
    Run(0.125);
    ASSERT_EQ(window->friendRows.size(), 2u);
    window->DisplayRequests();  // the requests' rows are drawn for their tab in view
    ASSERT_EQ(window->requestRows.size(), 2u);
    EXPECT_FALSE(window->friendsEmpty->ActiveSelf());
    // Finds a row by the player's id. The record id, 4294967297 for this friend, is what the
    // server wants when a request is accepted or withdrawn.
    auto* zed = window->GetFriendObject(20);
    ASSERT_TRUE(zed);
    EXPECT_EQ(zed->nameLabel->text, "Name20");
    EXPECT_EQ(zed->statusLabel->text, "Online");
    EXPECT_TRUE(zed->inviteButton->GetNode().ActiveSelf());
    EXPECT_FALSE(window->GetFriendObject(21)->inviteButton->GetNode().ActiveSelf());
    // A sent request cannot be accepted by its sender.
    EXPECT_FALSE(window->requestRows[0]->acceptButton->GetNode().ActiveSelf());
    EXPECT_TRUE(window->requestRows[1]->acceptButton->GetNode().ActiveSelf());

    // Presence while the screen shows: the row follows at once.
    sockets->Last()->Receive(R"({"type":"friend/update","data":{"player":21,"online":true}})");
    Drain();
    // Only the status changes here; no new list was asked for. The push updates the row that is
    // already on screen.
    EXPECT_EQ(window->GetFriendObject(21)->statusLabel->text, "Online");

    // Accept and withdraw send the record ids; only the matching reply type reloads the list.
    struct Case {
        const char* name;
        std::size_t row;
        bool accept;
        const char* request;
        nlohmann::json reply;
        bool reloads;
    };
    // Row 1 is the received request and row 0 the sent one. Each action is tried with its proper
    // reply and with another, so a reload can be traced to the matching type. The last case
    // answers a removal with the type that belongs to accepting.
    const Case cases[] = {
        {"accepted",
         1,
         true,
         "friend/accept",
         {{"type", "friend/accepted"}, {"data", {{"id", 4294967301}}}},
         true},
        {"accept refused", 1, true, "friend/accept", {{"error", "friend/invalid"}}, false},
        {"withdrawn",
         0,
         false,
         "friend/remove",
         {{"type", "friend/removed"}, {"data", {{"id", 4294967300}}}},
         true},
        {"odd reply", 0, false, "friend/remove", {{"type", "friend/accepted"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew on each pass, since earlier passes may have added list requests of their
        // own.
        const auto lists = SentOfType("friend/list").size();
        // The row is looked up on each pass because a reload rebuilds the rows, and a pointer kept
        // from the pass before could refer to one that is gone.
        auto* row = window->requestRows[c.row].Get();
        ASSERT_TRUE(row);
        (c.accept ? row->acceptButton : row->removeButton)->onClick.Invoke();
        const auto sent = SentOfType(c.request);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back()["data"]["friendId"], row->entry.id);
        ReplyTo(c.request, c.reply);
        EXPECT_EQ(SentOfType("friend/list").size(), lists + (c.reloads ? 1 : 0));
        // A reload that was triggered has to be answered before the next case, with the same four
        // people, so that rows 0 and 1 mean the same requests again.
        if (c.reloads) {
            ReplyList(nlohmann::json::array(
                          {Friend(4294967297, 20, "zed", true), Friend(4294967298, 21, "amy", false)}),
                      nlohmann::json::array({Row(4294967300, 30, "sent")}),
                      nlohmann::json::array({Row(4294967301, 40, "asker")}));
            Run(0.125);
        }
    }

    // Empty lists show both notices.
    window->Refresh();
    // Leaving out the other two arguments gives empty lists for them as well, so both tabs have
    // nothing to show.
    ReplyList(nlohmann::json::array());
    Run(0.125);
    EXPECT_TRUE(window->friendRows.empty());
    EXPECT_TRUE(window->friendsEmpty->ActiveSelf());
    EXPECT_TRUE(window->requestsEmpty->ActiveSelf());
}

TEST_F(Friends, AddingByHandleShowsTheServersAnswerInItsColour) {
    auto* window = Shown<AddFriendWindow>("AddFriend");
    auto& ui = scene->Manager();
    ASSERT_TRUE(window);
    struct Case {
        nlohmann::json reply;
        const char* text;
        bool error;
    };
    // The colour follows whether the reply carries an error, not whether its text is known. An
    // unlisted error and an unexpected reply type get the same words, but the first is shown in
    // the error colour and the second in the success colour.
    const Case cases[] = {
        {{{"type", "friend/added"}, {"data", {{"id", 4294967297}, {"accepted", false}}}},
         "Friend Request Successfully Sent!",
         false},
        {{{"error", "user/unknown"}}, "That user doesn't exist. Please try again!", true},
        {{{"error", "failure/unknown"}}, "Failed to add friend. Server Error! Please report this!", true},
        {{{"error", "error/foes"}}, "You cannot add this user to your friends - Sorry!", true},
        {{{"error", "user/invalid"}}, "You don't have permission to do this", true},
        {{{"error", "account/limited"}}, "Unknown Server Response", true},
        {{{"type", "friend/other"}}, "Unknown Server Response", false},
    };
    // Closed and opened again, it is shown and starts empty.
    window->handleInput->SetText("old");
    window->closeButton->onClick.Invoke();
    Run(1.0);
    EXPECT_FALSE(window->Active());
    // Reopened with a fade of half a second; the run of one second after it lets the fade finish
    // before the state is read.
    ui.ToggleWindow("AddFriend", true, DisableMode::None, true, 0.5f);
    Run(1.0);
    EXPECT_TRUE(window->Active());
    EXPECT_EQ(window->handleInput->Text(), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The spaces around the handle are deliberate. The request has to carry them unchanged, so
        // the screen does no trimming of its own.
        window->handleInput->SetText("  grace ");
        window->Submit();
        // The spinner covers the time between sending and the reply. It has to go away for
        // refusals too, or the screen would look busy for ever after the first error.
        EXPECT_TRUE(window->busyGroup->ActiveSelf());
        EXPECT_EQ(SentOfType("friend/add/handle").back()["data"]["handle"], "  grace ");
        ReplyTo("friend/add/handle", c.reply);
        EXPECT_FALSE(window->busyGroup->ActiveSelf());
        EXPECT_EQ(window->responseLabel->text, c.text);
        const auto& colour = window->responseLabel->color;
        const auto& want = c.error ? window->errorColor : window->successColor;
        EXPECT_EQ(colour.r, want.r);
        EXPECT_EQ(colour.g, want.g);
    }
}

TEST_F(Friends, TheInvitationCarriesTheSignedInPlayersId) {
    // The host is read from the settings when the text is built, so it has to be set first. No
    // window is opened, because the function is static and needs only the player's id.
    Platform::Settings::Instance().Set("shareHost", "share.example");
    EXPECT_EQ(
        FriendsWindow::InvitationText(7),
        "Join me and players all over the world in the hit free-to-play social trivia game, Vorlo Trivia!\n"
        "https://share.example/trivia?ref=7");
}

TEST(ProfileStats, WinRateAndAverageFollowTheRecord) {
    struct Case {
        int games, wins, total;
        const char* percent;
        const char* average;
    };
    // The percentage is rounded and the average is cut: 3 of 7 is 42.857, shown as 42.86%, while
    // 1000 / 7 is 142.857 and shown as 142. No wins reads "0%" without decimals. With no games
    // both read zero even if a score is stored, which avoids dividing by zero. Averages from a
    // thousand up get a separator.
    const Case cases[] = {
        {7, 3, 1000, "42.86%", "142"},
        {7, 0, 0, "0%", "0"},
        {0, 0, 500, "0%", "0"},
        {3, 3, 1000, "100.00%", "333"},
        {2000, 1, 4000000, "0.05%", "2,000"},
    };
    for (const auto& c : cases) {
        Profile p;
        p.games = c.games;
        p.wins = c.wins;
        p.totalScore = c.total;
        const auto stats = ProfileWindow::StatsOf(p);
        EXPECT_EQ(stats.winPercent, c.percent) << c.games << "/" << c.wins;
        EXPECT_EQ(stats.averageScore, c.average) << c.games << "/" << c.total;
    }
}

TEST(RedeemCode, ErrorsAndRewardsReadAsThePlayerSeesThem) {
    // A code outside the redeeming errors gives an empty text, so the caller can tell that there
    // is no special wording for it.
    const std::pair<const char*, const char*> errors[] = {
        {"code/used", "You've already used that code and cannot redeem it again"},
        {"code/invalid", "That code is not valid"},
        {"code/expired", "That code has expired"},
        {"code/redemptions", "That code has met it's redemption cap"},
        {"account/limited", ""},
    };
    for (const auto& [code, text] : errors) EXPECT_EQ(RedeemCodeWindow::ErrorText(code), text) << code;
    // Amounts of zero are left out, and one ticket is singular. The second row lists the days
    // first and the boosters second, yet the text has them the other way round: the order belongs
    // to the function, not to the reply. With nothing to name, the text is empty.
    const std::pair<nlohmann::ordered_json, const char*> rewards[] = {
        {{{"code", "SPRING"}, {"gems", 1500}, {"tickets", 1}, {"skips", 0}}, "+1,500 gems, +1 ticket"},
        {{{"plusDays", 7}, {"retries", 2}}, "+2 refresh boosters, +7 days of Sparq+"},
        {{{"code", "NOTHING"}, {"gems", 0}}, ""},
    };
    for (const auto& [data, text] : rewards)
        EXPECT_EQ(RedeemCodeWindow::RewardText(data), text) << data.dump();
}

TEST_F(Friends, BackFromAScreenThatReplacedTheMenuReturnsToIt) {
    scene->LoadShipped("Profile.json");
    auto& ui = scene->Manager();
    OpenMenu();
    // DisableMode::Others closes the menu to make room, and that is what makes the profile's close
    // button bring it back. The later opening with DisableMode::None leaves the menu up, so
    // closing has nothing to restore.
    ui.ToggleWindow("Profile", true, DisableMode::Others, false, 0);
    Run(1.0);
    EXPECT_FALSE(menu->Active());
    auto* profile = ui.GetWindow<ProfileWindow>("Profile");
    ASSERT_TRUE(profile);
    profile->closeButton->onClick.Invoke();
    Run(1.0);
    EXPECT_FALSE(profile->Active());
    EXPECT_TRUE(menu->Active());

    // Opened over the menu, it only closes.
    ui.ToggleWindow("Profile", true, DisableMode::None, false, 0);
    Run(1.0);
    profile->closeButton->onClick.Invoke();
    Run(1.0);
    EXPECT_FALSE(profile->Active());
    EXPECT_TRUE(menu->Active());
    // Back at once, while the screen it replaced still fades out: that screen is going, so the menu
    // comes back rather than an empty screen.
    ui.ToggleWindow("Profile", true, DisableMode::Others, true, 0.5f);
    // A quarter of the half-second fade, so the menu is caught in between: still active, already
    // closing.
    Run(0.125);
    ASSERT_TRUE(menu->Active() && menu->Closing()) << "the menu is on its way out";
    profile->closeButton->onClick.Invoke();
    Run(1.0);
    EXPECT_FALSE(profile->Active());
    EXPECT_TRUE(menu->Active());
    // Being active is not enough, since the menu was active during its fade as well. The closing
    // state must be gone too, or the menu would finish fading and leave nothing on screen.
    EXPECT_FALSE(menu->Closing());
}

TEST_F(Friends, TheProfileOffersFriendActionsForOthersAndReloadsOnTheServersYes) {
    scene->LoadShipped("Profile.json");
    // Loaded in advance because the report button pressed near the end opens this window by its
    // id.
    scene->LoadShipped("ReportPlayer.json");
    auto& ui = scene->Manager();
    ui.ToggleWindow("Profile", true, DisableMode::None, false, 0);
    Run(0.125);
    auto* window = ui.GetWindow<ProfileWindow>("Profile");
    auto* box = ui.GetWindow<Quarvel::UI::MessageWindow>("Message");
    ASSERT_TRUE(window && box);
    // The profile takes its button's label from this list, so it has to be loaded before any
    // profile is shown. It makes player 20 a friend and player 30 someone already asked; 50 stays
    // unknown.
    FriendManager::Instance().Load();
    ReplyList(nlohmann::json::array({Friend(4294967297, 20, "zed", true)}),
              nlohmann::json::array({Row(4294967300, 30, "sent")}));

    // One's own profile: no friend or report button.
    window->LoadProfile(LocalId);
    AnswerProfiles();
    EXPECT_FALSE(window->friendButton->GetNode().ActiveSelf());
    EXPECT_FALSE(window->reportButton->GetNode().ActiveSelf());

    const struct {
        std::int64_t player;
        const char* label;
        const char* request;
        const char* member;
        const char* reply;
    } cases[] = {
        {20, "Remove as Friend", "friend/remove", "friendId", "friend/removed"},
        {30, "Cancel Friend Request", "friend/add/id", "userId", "friend/added"},
        {50, "Add as Friend", "friend/add/id", "userId", "friend/added"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        window->LoadProfile(c.player);
        AnswerProfiles();
        Run(0.125);
        EXPECT_EQ(window->nameLabel->text, "Name" + std::to_string(c.player));
        EXPECT_TRUE(window->reportButton->GetNode().ActiveSelf());
        EXPECT_EQ(window->friendButtonLabel->text, c.label);
        window->friendButton->onClick.Invoke();
        // The button only raises the question. Nothing is sent before "Yes" is pressed, so the box
        // needs a moment to appear first.
        Run(0.125);
        box->yesButton->onClick.Invoke();  // "Yes"
        const auto sent = SentOfType(c.request);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back()["data"][c.member], c.player);  // the player's id, not a record's
        // Blanked so that the reload can be seen. The name would be the same before and after, and
        // the check below would pass even if no profile were loaded again.
        window->nameLabel->SetText("");
        ReplyTo(c.request, {{"type", c.reply}, {"data", {{"id", 4294967400}}}});
        AnswerProfiles();
        EXPECT_EQ(window->nameLabel->text, "Name" + std::to_string(c.player));  // loaded again
        // Lets the message box finish closing before the next case opens it again.
        Run(1.0);
    }

    // The report goes out with the reason's position and the details, for the player shown.
    window->reportButton->onClick.Invoke();
    Run(1.0);
    auto* report = ui.GetWindow<ReportPlayerWindow>("ReportPlayer");
    ASSERT_TRUE(report);
    // Player 50 was the last one shown in the loop, and the report is about the profile on
    // display.
    EXPECT_EQ(report->nameLabel->text, "Name50");
    report->reasons->SetValue(2);
    report->details->SetText("spam");
    report->Submit();
    const auto sent = SentOfType("report/submit");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back()["data"], nlohmann::json({{"user", 50}, {"reason", 2}, {"details", "spam"}}));
    ReplyTo("report/submit", {{"error", "server/error"}});  // not inspected: the thanks show anyway
    Run(1.0);
    EXPECT_EQ(box->headerLabel->text, "Report Sent");
}

TEST_F(Friends, TheLeaderboardRanksInTheServersOrderAndWaitsWithoutResults) {
    auto* board = Shown<LeaderboardWindow>("Leaderboards");
    auto& ui = scene->Manager();
    ASSERT_TRUE(board);
    // The board is waiting from the moment it opens, before any reply has come.
    EXPECT_TRUE(board->busy->ActiveSelf());
    ReplyTo("leaderboard/load", {{"type", "leaderboard/loaded"},
                                 {"data",
                                  {{"results",
                                    {{{"id", 9}, {"handle", "top"}, {"score", 1234567}},
                                     {{"id", 3}, {"handle", "second"}, {"score", 1000}},
                                     {{"id", 4}, {"handle", "third"}, {"score", 1000}}}}}}});
    Run(0.125);
    ASSERT_EQ(board->rows.size(), 3u);
    const char* ranks[] = {"1", "2", "3"};
    const char* names[] = {"top", "second", "third"};
    // The rank is the position in the reply, starting at 1. Second and third have the same score
    // of 1000 and still get 2 and 3, so ties are neither shared nor reordered.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(board->rows[i]->rankLabel->text, ranks[i]);
        EXPECT_EQ(board->rows[i]->nameLabel->text, names[i]);
    }
    EXPECT_EQ(board->rows[0]->scoreLabel->text, "1,234,567");
    EXPECT_FALSE(board->busy->ActiveSelf());

    // Opened again: rebuilt; a reply without results leaves it empty and waiting.
    ui.ToggleWindow("Leaderboards", false, DisableMode::None, false, 0);
    // Closing and opening sends a new request, which the error below answers. The rows of the
    // first visit must be gone by then, or an old ranking would look current.
    ui.ToggleWindow("Leaderboards", true, DisableMode::None, false, 0);
    Run(0.125);
    ReplyTo("leaderboard/load", {{"error", "server/error"}});
    Run(0.125);
    EXPECT_TRUE(board->rows.empty());
    EXPECT_TRUE(board->busy->ActiveSelf());
}

TEST_F(Friends, FiveHundredFriendsScrollThroughAFewRowsThatNeverShowAnotherFriendsState) {
    auto* window = Shown<FriendsWindow>("Friends");
    ASSERT_TRUE(window);
    // Every third friend online; the profiles come later, once the list has scrolled on.
    nlohmann::json friends = nlohmann::json::array();
    // Player ids run from 1000 to 1499 and record ids start at 2^32, so a row's position can be
    // worked out from its player and the two kinds of id cannot be confused.
    for (int i = 0; i < 500; ++i)
        friends.push_back(Friend(4294967296 + i, 1000 + i, "handle" + std::to_string(i), i % 3 == 0));
    // Answered directly and not with ReplyList, which would deliver every profile at once. The
    // test needs them to stay open until the rows have moved on.
    ReplyTo("friend/list", {{"type", "friend/list"},
                            {"data",
                             {{"friends", friends},
                              {"pending", nlohmann::json::array()},
                              {"requests", nlohmann::json::array()}}}});
    Run(0.125);
    auto* content = window->friendParent.Get();
    auto* scroll = content->Parent()->GetComponent<Platform::ScrollView>();
    ASSERT_TRUE(scroll);
    EXPECT_LE(content->ChildCount(), 16u) << "rows for the view, not for the list";
    // Each row shown is its own friend: handle (the profile has not come), online words and invite.
    const auto expectOwn = [&](const char* where, bool named) {
        // Called after each scroll or reload, with named telling whether the profiles of the rows
        // in view have come. Before that a row shows its handle, such as "handle250", and
        // afterwards "Name1250".
        SCOPED_TRACE(where);
        ASSERT_FALSE(window->friendRows.empty());
        for (const auto& ref : window->friendRows) {
            auto* row = ref.Get();
            ASSERT_TRUE(row);
            const auto i = row->entry.playerId - 1000;
            EXPECT_EQ(row->GetNode().Name(), "Friend" + std::to_string(row->entry.playerId));
            EXPECT_EQ(row->nameLabel->Text(),
                      named ? "Name" + std::to_string(row->entry.playerId) : "handle" + std::to_string(i));
            // The expected state comes from the window's list and not from the row's own copy of
            // the entry, so a row left behind by a presence push would be caught.
            const auto& list = window->Friends();
            const auto own = std::find_if(list.begin(), list.end(), [&](const FriendEntry& e) {
                return e.playerId == row->entry.playerId;
            });
            ASSERT_NE(own, list.end());
            const bool online = own->online;
            EXPECT_EQ(row->statusLabel->Text(), online ? "Online" : "Offline");
            EXPECT_EQ(row->inviteButton->GetNode().ActiveSelf(), online);
        }
    };
    expectOwn("top", false);
    EXPECT_EQ(window->friendRows.front()->entry.playerId, 1000);
    // A friend far down comes online while out of view, and shows it once scrolled to.
    sockets->Last()->Receive(R"({"type":"friend/update","data":{"player":1250,"online":true}})");
    // Player 1250 is at position 250, which is not a multiple of three, so it starts out offline.
    // No row is showing it when the push arrives: the change has to be kept in the list for the
    // row bound later.
    Drain();
    scroll->SetNormalizedPosition({0, 0.5f});
    Run(0.125);
    expectOwn("middle", false);
    // Remembered so that the end of the list can be compared with it. Equal counts mean that
    // scrolling created no further rows.
    const std::size_t rows = content->ChildCount();
    // The profiles of the friends at the top arrive late, when their rows show others: nothing changes.
    for (const auto& frame : SentOfType("account/load")) {
        const std::int64_t player = frame["data"]["accountId"];
        // The order of the two tests matters. A player from 1100 up is skipped before its frame is
        // marked as answered, so AnswerProfiles can still reply to it later; marking it first
        // would leave that profile waiting for good.
        if (player >= 1100 || !answered.insert(frame["id"].get<int>()).second) continue;
        sockets->Last()->Receive(
            nlohmann::json({{"id", frame["id"]},
                            {"type", "account/loaded"},
                            {"data", {{"id", player}, {"name", "Name" + std::to_string(player)}}}})
                .dump());
    }
    Drain();
    for (std::size_t i = 0; i < https->requests.size(); ++i) {
        // The number after the last slash tells whose picture is being fetched. Only the downloads
        // of the early players fail here; the rest stay open for AnswerProfiles.
        const auto& url = https->requests[i].request.url;
        if (!https->requests[i].answered && std::stoll(url.substr(url.rfind('/') + 1)) < 1100)
            https->Fail(i, "offline");
    }
    Drain();
    Run(0.125);
    // A late reply must not write to the row that asked for it, because that row now shows another
    // friend. All rows here still have to carry their own handles.
    expectOwn("middle, after the top's profiles", false);
    // Their own profiles: the names.
    AnswerProfiles();
    Run(0.125);
    // The loop would pass without checking anything about 1250 if that friend were not among the
    // rows, so the flag makes sure it was met.
    bool sawPresence = false;
    for (const auto& ref : window->friendRows) {
        const auto id = ref->entry.playerId;
        EXPECT_EQ(ref->nameLabel->Text(), "Name" + std::to_string(id));
        sawPresence = sawPresence || id == 1250;
        if (id == 1250) {
            EXPECT_EQ(ref->statusLabel->Text(), "Online");
        }
    }
    EXPECT_TRUE(sawPresence) << "friend 1250 is in view halfway down";
    scroll->SetNormalizedPosition({0, 0});
    Run(0.125);
    // Rows bound by the scroll ask for their profiles only then, so these are answered after the
    // run and before the names are checked.
    AnswerProfiles();
    expectOwn("bottom", true);
    EXPECT_EQ(window->friendRows.back()->entry.playerId, 1499);
    EXPECT_EQ(content->ChildCount(), rows) << "the same rows, bound again";
    // The list reloads with one friend gone from the top: the rows in view show their new friends.
    window->Refresh();
    // Takes player 1000 out of the same data, which leaves 499 friends and moves every other
    // friend up by one position. Rows bound by position now have to show a different friend than
    // before.
    friends.erase(friends.begin());
    ReplyList(friends);
    Run(0.125);
    expectOwn("after a removal", true);
    EXPECT_EQ(window->friendRows.back()->entry.playerId, 1499);
    EXPECT_EQ(window->Friends().size(), 499u);
}

TEST_F(Friends, ManyRequestsScrollThroughAFewRowsThatEachShowTheirOwnRequest) {
    auto* window = Shown<FriendsWindow>("Friends");
    ASSERT_TRUE(window);
    // The request rows are drawn only while their tab is in view, so it has to be chosen before
    // the reply is given.
    window->DisplayRequests();
    nlohmann::json sent = nlohmann::json::array(), received = nlohmann::json::array();
    for (int i = 0; i < 150; ++i) {
        // Sent requests go to players 2000 to 2149 and received ones come from 3000 to 3149. The
        // record ids are 300 apart at the start, so the two runs of 150 do not overlap and each
        // record belongs to one request.
        sent.push_back(Row(4294967296 + i, 2000 + i, "sent" + std::to_string(i)));
        received.push_back(Row(4294967596 + i, 3000 + i, "asker" + std::to_string(i)));
    }
    ReplyList(nlohmann::json::array(), sent, received);
    Run(0.125);
    auto* content = window->requestParent.Get();
    auto* scroll = content->Parent()->GetComponent<Platform::ScrollView>();
    ASSERT_TRUE(scroll);
    EXPECT_LE(content->ChildCount(), 16u) << "rows for the view, not for the list";
    EXPECT_EQ(window->Requests().size(), 300u);
    // Each row shown is its own request: its name, its words, accept only for one received; its
    // buttons act on its own record.
    const auto expectOwn = [&](const char* where) {
        SCOPED_TRACE(where);
        ASSERT_FALSE(window->requestRows.empty());
        for (const auto& ref : window->requestRows) {
            auto* row = ref.Get();
            ASSERT_TRUE(row);
            // The player's number alone decides what the row should show, independent of the type
            // stored in its entry.
            const bool asked = row->entry.playerId >= 3000;
            EXPECT_EQ(row->GetNode().Name(), "Request" + std::to_string(row->entry.playerId));
            // Its own handle until its own profile came, then the profile's name.
            const auto id = row->entry.playerId;
            const auto handle = (asked ? "asker" : "sent") + std::to_string(id - (asked ? 3000 : 2000));
            // Either name is right at this point. The first rows had their profiles answered along
            // with the list, while rows bound after a scroll are still waiting for theirs.
            EXPECT_THAT(row->nameLabel->Text(), ::testing::AnyOf(handle, "Name" + std::to_string(id)));
            EXPECT_EQ(row->kindLabel->Text(), asked ? "Wants to be your friend" : "Request sent");
            EXPECT_EQ(row->acceptButton->GetNode().ActiveSelf(), asked);
            // The press is left unanswered on purpose: a confirmed removal would reload the list
            // in the middle of the loop. Reading the newest request shows that a reused button
            // sends the record of the request it now shows, not of an earlier one.
            row->removeButton->onClick.Invoke();
            EXPECT_EQ(SentOfType("friend/remove").back()["data"]["friendId"], row->entry.id);
        }
    };
    expectOwn("top");
    EXPECT_EQ(window->requestRows.front()->entry.playerId, 2000);
    // With 150 of each kind the change from sent to received falls halfway down, so this view
    // mixes both. A row reused across that border has to switch its words and its accept button.
    scroll->SetNormalizedPosition({0, 0.5f});
    Run(0.125);
    expectOwn("middle, where sent requests meet received ones");
    scroll->SetNormalizedPosition({0, 0});
    Run(0.125);
    expectOwn("bottom");
    // The last of the received requests, 3000 + 149, which confirms that they follow all the sent
    // ones.
    EXPECT_EQ(window->requestRows.back()->entry.playerId, 3149);
    EXPECT_LE(content->ChildCount(), 16u);
}
