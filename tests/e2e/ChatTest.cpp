// Chat end to end: the real client, headless as a phone, says something on the everyone channel of a
// real development server; it shows the line at once and another signed-in player receives it.
#include "e2e/PhoneRun.h"

namespace {

class ChatEndToEnd : public Testing::PhoneRun {};

TEST_F(ChatEndToEnd, ALineTypedInChatIsShownAndReachesAnotherPlayer) {
    StoreGuest("Kestrel");
    // The fixture's own connection stays signed in as a second player, who hears the line.
    CreateGuest("Heron");
    std::vector<nlohmann::json> heard;
    API::Instance().RegisterHandler("chat/global", [&](const APIResponse& push) {
        heard.push_back(push.json.value("data", nlohmann::json::object()));
    });

    RunScript("chat",
              {"timeout 30", "wait-window MainMenu", "click-text Chat", "wait-window Chat",
               "click-text Say something nice...", "type-focused hello from the menu", "click-text Send",
               "wait-text Kestrel:", "wait-text hello from the menu", "screenshot chat"});

    ASSERT_TRUE(PumpUntil([&] { return !heard.empty(); })) << ServerLog();
    EXPECT_EQ(heard.front().value("name", ""), "Kestrel");
    EXPECT_EQ(heard.front().value("message", ""), "hello from the menu");
    EXPECT_EQ(heard.front().value("bot", true), false);
}

}  // namespace
