// Tests of the main menu: the ticket clock and its one-at-a-time check, the balances and badges, the
// daily question's states from the server's reply, its play-through with the reward, and the buttons
// of screens this build lacks.
#include "social/MenuFixture.h"

#include "platform/ui/Button.h"
#include "shell/UIManager.h"

#include <date/date.h>

#include <chrono>

using namespace std::chrono_literals;
using Quarvel::UI::DisableMode;
using Testing::MenuFixture;
using Testing::RecordingWindow;

namespace {

// An instant relative to the fake clock's now, as the server writes it.
std::string Utc(std::chrono::seconds fromNow) {
    // Time comes from the platform clock that the tests move, not from the system clock. The sum
    // is cut down to whole seconds, so 12:00:00.750 plus two hours is written as 14:00:00Z, up to
    // a second early. Tests that read a countdown have to allow for that.
    const auto now = std::chrono::sys_time<std::chrono::milliseconds>(
        std::chrono::milliseconds(Platform::Time::Instance().UnixMillis()));
    return date::format("%FT%TZ", std::chrono::floor<std::chrono::seconds>(now + fromNow));
}

// Builds the data part of a question/daily reply with a single right answer, id 2. The expiry is
// fixed when this is called, so it keeps getting closer while a test runs the clock.
nlohmann::json DailyData(bool answered) {
    return {{"id", 41},
            {"expiration", Utc(2h)},
            {"answered", answered},
            {"category", {{"id", 3}, {"title_en", "Space"}, {"desc_en", "Up there"}}},
            {"topic", {{"id", 9}, {"title_en", "Planets"}}},
            {"question",
             {{"id", 41}, {"content_en", "Which planet is largest?"}, {"hasImage", 0}, {"hasFact", 0}}},
            {"answers",
             {{{"id", 1}, {"content_en", "Mars"}, {"correct", 0}},
              {{"id", 2}, {"content_en", "Jupiter"}, {"correct", 1}}}}};
}

}  // namespace

class MainMenu : public MenuFixture {};

// One ticket refills in 1800 seconds. In the refilling row 600 have passed, so 1200 remain, the
// clock reads just under 20 minutes and the bar stands at 600/1800, a third. Membership wins over
// the count: the member row has 2 tickets and an old refill time, yet sends no check.
TEST_F(MainMenu, TicketClockShowsTheMembershipTheMaximumOrTheRefillAndChecksOnlyWhenDue) {
    struct Case {
        const char* name;
        bool member;
        int tickets;
        std::chrono::seconds lastTicketAgo;
        const char* ticketsLabel;
        const char* clock;  // how the clock's text begins
        float bar;
        bool checks;
    };
    const Case cases[] = {
        {"member", true, 2, 3600s, "\xE2\x88\x9E", "Unlimited!", 1, false},
        {"full", false, 5, 3600s, "5", "Max Tickets!", 1, false},
        {"refilling", false, 4, 600s, "4", "19m 5", 1.0f / 3, false},
        {"due", false, 4, 1800s, "4", "Getting Ticket...", 1, true},
        {"overdue", false, 0, 7200s, "0", "Getting Ticket...", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto profile = SignIn({{"tickets", c.tickets},
                               {"lastTicket", Utc(-c.lastTicketAgo)},
                               {"plusExpiry", c.member ? Utc(24h) : Utc(-24h)}});
        ASSERT_TRUE(profile);
        // The due rows leave their check unanswered, which would keep this flag set and hold back
        // the check of the row after them.
        menu->refreshing = false;
        // Sent requests add up over the rows, so the difference from this count is what the row
        // itself caused.
        const auto checksBefore = SentOfType("account/ticketCheck").size();
        OpenMenu();
        Run(1.0);  // several frames: a due check is sent once, not once a frame
        EXPECT_EQ(Text(menu->tickets), c.ticketsLabel);
        // Searching at position 0 only makes this a prefix test. The refilling row gives just "19m
        // 5" because the seconds depend on rounding and on the time the menu has run.
        EXPECT_EQ(Text(menu->ticketClock).rfind(c.clock, 0), 0u) << Text(menu->ticketClock);
        if (!c.checks) {
            EXPECT_NEAR(menu->ticketBar->FillAmount(), c.bar, 0.01);
        }
        EXPECT_EQ(SentOfType("account/ticketCheck").size() - checksBefore, c.checks ? 1u : 0u);
        EXPECT_EQ(menu->plusBadge->ActiveSelf(), c.member);
        // Closes the menu so that the next row opens it afresh with its own profile.
        scene->Manager().ToggleWindow("MainMenu", false, DisableMode::None, false, 0);
    }
}

TEST_F(MainMenu, ATicketCheckTakesTheServersCountAndARefusedOneIsNotRepeated) {
    // 1900 seconds is past the 1800 of a refill, so the check is due as soon as the menu opens.
    SignIn({{"tickets", 3}, {"lastTicket", Utc(-1900s)}, {"plusExpiry", Utc(-24h)}});
    OpenMenu();
    ASSERT_EQ(SentOfType("account/ticketCheck").size(), 1u);
    // The server's refill time replaces the local one: 100 seconds ago leaves 1700, which is 28
    // minutes and 20 seconds, hence the "28m " expected below.
    ReplyTo("account/ticketCheck",
            {{"type", "account/tickets"}, {"data", {{"tickets", 4}, {"lastTicket", Utc(-100s)}}}});
    Run(0.25);
    const auto profile = Manager().LocalProfile();
    EXPECT_EQ(profile->tickets, 4);
    EXPECT_FALSE(menu->refreshing);
    EXPECT_EQ(Text(menu->tickets), "4");
    EXPECT_EQ(Text(menu->ticketClock).rfind("28m ", 0), 0u) << Text(menu->ticketClock);

    // The next one is due in 28 minutes; the server refuses it, and no other is sent however long the
    // clock runs past zero.
    Run(1720.0, 1.0);
    ASSERT_EQ(SentOfType("account/ticketCheck").size(), 2u);
    ReplyTo("account/ticketCheck", {{"error", "account/invalid"}});
    Run(120.0, 1.0);
    EXPECT_EQ(SentOfType("account/ticketCheck").size(), 2u);
    // After a success the flag was cleared, but after a refusal it stays set. Clearing it here
    // would let the overdue clock ask the server again.
    EXPECT_TRUE(menu->refreshing);
    EXPECT_EQ(profile->tickets, 4);  // the client never adds a ticket itself
    EXPECT_NE(Text(menu->ticketClock), "Getting Ticket...");
}

TEST_F(MainMenu, BalancesAndLevelFollowTheProfileEveryFrame) {
    // Level 2 runs from 200 to 500 experience.
    auto profile =
        SignIn({{"gems", 12345}, {"logic", 7}, {"surveys", 1000000}, {"exp", 275}, {"tickets", 5}});
    OpenMenu();
    EXPECT_EQ(Text(menu->gems), "12,345");
    EXPECT_EQ(Text(menu->surveys), "1,000,000");
    EXPECT_EQ(Text(menu->level), "2");
    // 275 lies 75 into a level that spans 300 experience, and 75/300 is 0.25.
    EXPECT_NEAR(menu->levelBar->FillAmount(), 0.25, 1e-4);
    profile->gems += 25;  // another screen changes the record; the menu shows it within a frame
    Run(0.125);
    EXPECT_EQ(Text(menu->gems), "12,370");
}

TEST_F(MainMenu, BadgesShowCountsUpTo99AndHideAtZero) {
    // A null text means the badge is hidden. 99 is the last count shown as it is and 100 the first
    // one shortened. Zero comes last, when the badge is already visible, so the row proves that it
    // gets hidden.
    const std::pair<int, const char*> cases[] = {
        {1, "1"}, {99, "99"}, {100, "99+"}, {5000, "99+"}, {0, nullptr}};
    for (const auto& [count, text] : cases) {
        menu->SetFriendCount(count);
        // Just the label is capped; the field keeps the real number, such as 5000.
        EXPECT_EQ(menu->friendCount, count);
        EXPECT_EQ(menu->friendBadge->ActiveSelf(), text != nullptr) << count;
        if (text) {
            EXPECT_EQ(Text(menu->friendBadgeCount), text);
        }
    }
}

TEST_F(MainMenu, TheDailyButtonFollowsTheReply) {
    struct Case {
        const char* name;
        nlohmann::json reply;
        bool shown, usable;
    };
    // A copy of a good reply with one part removed, so the missing category is the sole reason for
    // the button to hide.
    auto noCategory = DailyData(false);
    noCategory.erase("category");
    const Case cases[] = {
        {"open", {{"type", "question/daily"}, {"data", DailyData(false)}}, true, true},
        {"answered", {{"type", "question/daily"}, {"data", DailyData(true)}}, true, false},
        {"no data", {{"type", "question/daily"}}, false, false},
        {"no category", {{"type", "question/daily"}, {"data", noCategory}}, false, false},
        {"error", {{"error", "server/error"}}, false, false},
    };
    SignIn({{"tickets", 5}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenMenu();
        ReplyTo("question/daily", c.reply);
        Run(0.125);
        Platform::Node& button = menu->dailyButton->GetNode();
        EXPECT_EQ(button.ActiveSelf(), c.shown);
        // The labels are compared only for a visible button. An answered question keeps its button
        // and topic but cannot be pressed, and shows the answered mark instead.
        if (c.shown) {
            EXPECT_EQ(menu->dailyButton->IsInteractable(), c.usable);
            EXPECT_EQ(menu->dailyAnswered->ActiveSelf(), !c.usable);
            EXPECT_EQ(Text(menu->dailyTopic), "Planets");
            // The expiry was set two hours ahead when the table was built, and the clock has moved
            // a fraction of a second since, so the countdown has just dropped below 2h.
            EXPECT_EQ(Text(menu->dailyExpiry), "1h 59m 59s");
            // The picture is requested by the category's id, 3, and has to be the latest request
            // made.
            EXPECT_EQ(https->requests.back().request.url, "https://localhost:8080/image/category/3");
        }
        scene->Manager().ToggleWindow("MainMenu", false, DisableMode::None, false, 0);
    }
}

// The daily question played to its end on stand-in match screens: what is sent, what the result
// screen is told, and what the player collects.
TEST_F(MainMenu, TheDailyQuestionPaysItsRewardOnCollection) {
    struct Case {
        const char* name;
        // An empty answer stands for time running out, which goes to the server as a skip instead
        // of an answer.
        std::optional<std::int32_t> answer;
        const char* sent;
        DailyQuestionFlow::Result result;
        int reward;
    };
    const Case cases[] = {
        {"right", 2, "question/daily/answer", DailyQuestionFlow::Result::Correct, 25},
        {"wrong", 1, "question/daily/answer", DailyQuestionFlow::Result::Incorrect, 5},
        {"time ran out", std::nullopt, "question/daily/skip", DailyQuestionFlow::Result::Missed, 0},
    };
    // The same profile serves all three rows, so the gems carry over: 100, then 125, 130 and 130.
    // Each row therefore compares with its own starting balance.
    auto profile = SignIn({{"gems", 100}, {"tickets", 5}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> steps;
        std::function<void(std::optional<std::int32_t>)> answerWith;
        std::function<void()> continueFrom;
        std::int64_t deadline = 0;
        auto& screens = MainMenuWindow::Hooks().dailyScreens;
        screens.presentTopic = [&](const std::string& header, const std::string& topic,
                                   std::function<void()> done) {
            steps.push_back(header + ": " + topic);
            // Finishes the topic screen at once, leaving the flow's own delay as the only wait
            // before the question.
            done();
        };
        screens.askQuestion = [&](const nlohmann::ordered_json& data, const std::string& header,
                                  std::int64_t due,
                                  std::function<void(std::optional<std::int32_t>)> onOutcome) {
            steps.push_back(header + ": " + data["question"]["content_en"].get<std::string>());
            deadline = due;
            answerWith = std::move(onOutcome);
        };
        screens.showResult = [&](DailyQuestionFlow::Result result, std::function<void()> onContinue) {
            EXPECT_EQ(result, c.result);
            steps.push_back("result");
            continueFrom = std::move(onContinue);
        };
        const int gemsBefore = profile->gems;

        OpenMenu();
        ReplyTo("question/daily", {{"type", "question/daily"}, {"data", DailyData(false)}});
        const std::int64_t pressed = Platform::Time::Instance().UnixMillis();
        ASSERT_EQ(scene->driver.Click("MainMenu/Daily"), "");
        Run(2.0);  // the topic is announced after 1.25 s
        ASSERT_TRUE(answerWith) << "the question was not asked";
        // The player gets 15 seconds from the moment the question appears. That is at least 1250
        // ms after the press and at most the 2000 ms just run, which gives the two bounds.
        EXPECT_GE(deadline, pressed + 1250 + 15'000);
        EXPECT_LE(deadline, pressed + 2000 + 15'000);
        // The right and the wrong row send the same request type, so the second one starts with a
        // request already in the list.
        const auto sentBefore = SentOfType(c.sent).size();
        answerWith(c.answer);
        const auto sent = SentOfType(c.sent);
        ASSERT_EQ(sent.size(), sentBefore + 1);
        EXPECT_EQ(sent.back()["data"]["question"], 41);
        if (c.answer) {
            EXPECT_EQ(sent.back()["data"]["answer"], *c.answer);
        }
        // Showing the result before the server has confirmed the answer would fail here; the reply
        // on the next line is what releases it.
        EXPECT_FALSE(continueFrom) << "the result waits for the server's reply";
        ReplyTo(c.sent, {{"type", "question/daily/answered"}});
        Run(0.5);
        ASSERT_TRUE(continueFrom);
        continueFrom();
        Run(1.0);
        EXPECT_EQ(steps, (std::vector<std::string>{"Topic: Planets",
                                                   "Daily Question: Which planet is largest?", "result"}));

        // The gems are already on the profile while the reward message is open. Pressing Okay
        // below must leave the balance unchanged, or the reward would be paid twice.
        EXPECT_EQ(profile->gems, gemsBefore + c.reward);
        if (c.reward > 0) {
            EXPECT_EQ(scene->driver.Text("Message/Panel/Header"), "Daily Reward");
            ASSERT_EQ(scene->driver.Click("Message/Panel/Buttons/Okay"), "");
            Run(1.0);
            EXPECT_EQ(profile->gems, gemsBefore + c.reward) << "collected once";
        }
        EXPECT_TRUE(menu->Active()) << "the menu is back";
        scene->Manager().ToggleWindow("MainMenu", false, DisableMode::None, false, 0);
    }
}

TEST_F(MainMenu, AButtonOpensItsWindowAndOneThisBuildLacksLeavesTheMenuAsItIs) {
    // Gives the scene a Battle window but none for Store, so the two buttons take the two
    // different paths.
    auto& battle = scene->Add("Battle");
    OpenMenu();
    ASSERT_EQ(scene->driver.Click("MainMenu/Store"), "");
    Run(1.0);
    EXPECT_TRUE(menu->Active());
    EXPECT_TRUE(log.Has(Platform::LogLevel::Warning, "No window Store in this build yet"));
    // The absent window is noticed before the window manager is asked to toggle it, so its own
    // failure message must not appear.
    EXPECT_FALSE(log.Mentions("Failed to Toggle Window"));

    ASSERT_EQ(scene->driver.Click("MainMenu/Battle"), "");
    Run(1.0);
    EXPECT_TRUE(battle.Active());
    EXPECT_FALSE(menu->Active()) << "the others close";
}

TEST_F(MainMenu, TheReturnToGameButtonFollowsWhetherThePlayerBelongsToAGame) {
    Platform::Button& back = menu->GetNode().CreateChild("Return").AddComponent<Platform::Button>();
    menu->returnButton = back;
    bool inGame = false;
    // The hook captures the local by reference, so changing the variable changes what the menu
    // sees on its next frame, without reopening it.
    MainMenuWindow::Hooks().inGame = [&inGame] { return inGame; };
    OpenMenu();
    EXPECT_FALSE(back.GetNode().ActiveSelf());
    inGame = true;
    Run(0.125);
    EXPECT_TRUE(back.GetNode().ActiveSelf());
    inGame = false;
    Run(0.125);
    EXPECT_FALSE(back.GetNode().ActiveSelf());
}

TEST_F(MainMenu, RewardedAdvertisementsAskForTheOfferInCompactJsonForTheAccount) {
    std::vector<std::pair<std::string, std::string>> shown;
    // Records what would be handed to the advertisement instead of showing one.
    MainMenuWindow::Hooks().showRewardedAd = [&](const std::string& userId, const std::string& data) {
        shown.emplace_back(userId, data);
    };
    menu->ViewTicketAd();
    menu->ViewGemAd();
    // The data is compared as raw text, so the order of the keys and the lack of spaces count too,
    // and the account id is passed as a string.
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{
                         {"7", R"({"offer":"ticket","platform":"android"})"},
                         {"7", R"({"offer":"gems","platform":"android"})"}}));
}
