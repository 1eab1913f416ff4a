// Tests of the friend list: the lists rebuilt from the server's reply, presence pushes moving the
// menu's badge, and the picker of online friends other screens use.
#include "social/FriendFixture.h"

#include "social/FriendSelectWindow.h"

#include "platform/ui/Button.h"
#include "shell/UIManager.h"

using Quarvel::UI::DisableMode;
using Testing::FriendFixture;

class Friends : public FriendFixture {};

TEST_F(Friends, TheListReplyFillsFriendsThenSentThenReceivedRequestsInTheServersOrder) {
    auto& manager = FriendManager::Instance();
    int loaded = 0;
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
    ASSERT_EQ(manager.requests.size(), 3u);
    const std::int32_t types[] = {FriendEntry::Sent, FriendEntry::Received, FriendEntry::Received};
    const std::int64_t players[] = {30, 40, 41};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(manager.requests[i].type, types[i]) << i;
        EXPECT_EQ(manager.requests[i].playerId, players[i]) << i;
        EXPECT_FALSE(manager.requests[i].online);
    }
    Profile p;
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
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(manager.friends.empty());
    EXPECT_TRUE(manager.requests.empty());
}

TEST_F(Friends, PresencePushesMoveTheMenusBadgeAndLeaveTheListAlone) {
    auto& manager = FriendManager::Instance();
    manager.Load();
    ReplyList(nlohmann::json::array({Friend(4294967297, 20, "zed", false)}));
    OpenMenu();
    menu->SetFriendCount(2);
    const auto push = [&](const nlohmann::json& data) {
        sockets->Last()->Receive(nlohmann::json({{"type", "friend/update"}, {"data", data}}).dump());
        Drain();
    };
    push({{"player", 20}, {"online", true}});
    EXPECT_EQ(menu->friendCount, 3);
    EXPECT_EQ(Text(menu->friendBadgeCount), "3");
    EXPECT_FALSE(manager.friends[0].online);  // the next load brings the entry up to date
    push({{"player", 20}, {"online", false}});
    push({{"player", 20}, {"online", false}});
    EXPECT_EQ(menu->friendCount, 1);
    push({{"player", "20"}});  // malformed: ignored
    push({{"online", true}});
    EXPECT_EQ(menu->friendCount, 1);
}

TEST_F(Friends, ThePickerListsOnlyOnlineFriendsAndHandsTheChosenProfileOn) {
    scene->LoadShipped("FriendSelect.json");
    auto& ui = scene->Manager();
    ui.ToggleWindow("FriendSelect", true, DisableMode::None, false, 0);
    Run(0.125);
    auto* picker = ui.GetWindow<FriendSelectWindow>("FriendSelect");
    ASSERT_TRUE(picker);

    std::vector<std::int64_t> chosen;
    const auto choose = [&](std::shared_ptr<Profile> p) { chosen.push_back(p->id); };
    picker->Render(choose);
    ReplyList({Friend(4294967297, 20, "zed", true), Friend(4294967298, 21, "amy", false),
               Friend(4294967299, 22, "bo", true)},
              nlohmann::json::array(), nlohmann::json::array({Row(4294967300, 23, "asker")}));
    Run(0.125);
    ASSERT_EQ(picker->rows.size(), 2u);
    EXPECT_FALSE(picker->emptyNotice->ActiveSelf());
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
