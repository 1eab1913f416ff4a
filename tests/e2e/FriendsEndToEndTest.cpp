// The friend screens end to end: the real client, headless as a phone, against a real development
// server: a player sends a friend request by handle and sees it among the requests, then redeems a
// code and sees what it granted; the server holds both afterwards.
#include "e2e/PhoneRun.h"

// Two accounts are made over the fixture's own connection: Wren, the target of the request, and
// Kestrel, whom the client plays. The scripted client then does all its work through the screens,
// and the test signs in as Kestrel afterwards to compare the server's answers with what was shown.
// The order matters, since Wren has to exist before the script sends her a request.
class FriendsEndToEnd : public Testing::PhoneRun {};

TEST_F(FriendsEndToEnd, APlayerAddsAFriendByHandleAndRedeemsACode) {
    ASSERT_TRUE(Connect());
    const auto wren = CreateGuest("Wren");
    ASSERT_TRUE(wren.contains("userId")) << wren.dump();
    API::Instance().Disconnect(false);
    // The returned id and token are kept, because the checks after the script sign in with them.
    const auto guest = StoreGuest("Kestrel");
    API::Instance().Disconnect(false);

    // The unknown name is tried first, so the refusal is seen before the success. The eleven
    // Backspaces match the eleven characters of "nobody_here"; with fewer, "Wren" would be typed
    // after the leftovers and the request would go to another name.
    RunScript("friends",
              {"timeout 30",
               "wait-window MainMenu",
               "click MainMenu/Nav/Friends",
               "wait-window Friends",
               "wait-text No friends yet. Add someone by their name, or share your invitation link!",
               "click-text Add Friend",
               "wait-window AddFriend",
               "click-text Player name",
               "type-focused nobody_here",
               "click-text Send Request",
               "wait-text That user doesn't exist. Please try again!",
               "click AddFriend/Panel/Input",
               "key Backspace",
               "key Backspace",
               "key Backspace",
               "key Backspace",
               "key Backspace",
               "key Backspace",
               "key Backspace",
               "key Backspace",
               "key Backspace",
               "key Backspace",
               "key Backspace",
               "type-focused Wren",
               "click-text Send Request",
               "wait-text Friend Request Successfully Sent!",
               "click AddFriend/Panel/Close",
               "click-text Requests",
               "wait-text Request sent",
               "wait-text Wren",
               "click-text Invite Link",
               "wait-text Invitation link copied!",
               "click Friends/Panel/Back",
               "wait-window MainMenu",
               "click MainMenu/TopBar/Settings",
               "wait-window Options",
               "click-text Redeem a code",
               "wait-window RedeemCode",
               "click-text Code",
               "type-focused WELCOME",
               "click-text Redeem",
               "wait-text Redeemed: +100 gems, +5 tickets",
               "screenshot redeemed"});

    // The server holds the request and the reward.
    ASSERT_TRUE(Connect());
    auto auth = Request("account/auth", {{"userId", guest["userId"]}, {"token", guest["token"]}});
    ASSERT_TRUE(auth && !auth->isError) << (auth ? auth->raw : "");
    auto list = Request("friend/list", nlohmann::json::object());
    ASSERT_TRUE(list && !list->isError) << (list ? list->raw : "");
    // Exactly one entry also shows that the refused attempt left nothing pending.
    const auto pending = list->json["data"]["pending"];
    ASSERT_EQ(pending.size(), 1u) << list->raw;
    EXPECT_EQ(pending[0]["userId"], wren["userId"]);
    // A code redeemed twice by one account is refused, so the error here proves that the client's
    // redemption was recorded for Kestrel.
    auto again = Request("code/redeem", {{"code", "WELCOME"}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->error, "code/used");
}
