// The matchmaking queue window on its shipped layout: the count poll on the frame clock, leaving the
// queue with the server's ticket count copied into the local profile, and the replies that keep the
// player waiting.
#include "SetupFixture.h"

#include "setup/QueueWindow.h"
#include "setup/SetupComponents.h"
#include "setup/UtcTime.h"

using namespace std::chrono_literals;

namespace {

// Drives a live queue window on a fake socket and a fake clock. SetUp adds the window to the
// fixture's scene once the player is signed in; the tests then open it, advance time with Run,
// reply to requests and check the polls sent, the count label or the local profile. Answer and
// Refuse reply to whichever request was sent last, so a test has to let the next poll go out
// before it answers again.
class QueueWindowTest : public Testing::SetupFixture {
  protected:
    void SetUp() override {
        SetupFixture::SetUp();
        RegisterSetupComponents();
        scene.LoadShipped("Queue.json");
        queue = scene.Manager().GetWindow<QueueWindow>("Queue");
        ASSERT_TRUE(queue);
        // Fixed here so that the timings in the tests don't depend on the value in the layout.
        queue->refreshRate = 2;
    }
    // Runs for the whole half second of the toggle, so the window is fully open on return and its
    // first poll is already on the socket.
    void Open() {
        scene.Manager().ToggleWindow("Queue", true, Quarvel::UI::DisableMode::None, true, 0.5f);
        Run(0.5);
    }
    std::size_t Polls() const { return Sent("matchmaking/count").size(); }

    QueueWindow* queue = nullptr;
};

// With a poll every 2 seconds, the checks fall at 0.125 s (one poll), 1.875 s (still one), 2.125 s
// (two) and 6.125 s (four: at about 0, 2, 4 and 6 s). Each check sits an eighth of a second away
// from a poll, so frame rounding can't tip it.
TEST_F(QueueWindowTest, PollsOnTheFirstFrameThenEveryRefreshRateWhileOpen) {
    scene.Manager().ToggleWindow("Queue", true, Quarvel::UI::DisableMode::None, true, 0.5f);
    Run(0.125);
    EXPECT_EQ(Polls(), 1u) << "the first poll goes out at once";
    Run(1.75);
    EXPECT_EQ(Polls(), 1u);
    Run(0.25);
    EXPECT_EQ(Polls(), 2u) << "then one every refreshRate seconds";
    Run(4);
    EXPECT_EQ(Polls(), 4u);

    scene.Manager().ToggleWindow("Queue", false, Quarvel::UI::DisableMode::None, true, 0.5f);
    Run(0.5);
    const auto polled = Polls();
    Run(6);
    EXPECT_EQ(Polls(), polled) << "a closed window polls no more";

    Open();
    EXPECT_EQ(Polls(), polled + 1) << "reopening polls at once again";
}

TEST_F(QueueWindowTest, TheCountShowsTheLatestGoodReply) {
    Open();
    Answer("matchmaking/count", {{"count", 7}});
    EXPECT_EQ(scene.driver.Text("Queue/Panel/Ring/Count"), "7");
    // Long enough for one more poll, which becomes the last request and so the one the refusal
    // answers.
    Run(2);
    Refuse("server/error");
    EXPECT_EQ(scene.driver.Text("Queue/Panel/Ring/Count"), "7") << "an error keeps the last count";
    Run(2);
    Answer("matchmaking/count", {{"count", "many"}});
    EXPECT_EQ(scene.driver.Text("Queue/Panel/Ring/Count"), "7") << "a mistyped count keeps it too";
    Run(2);
    Answer("matchmaking/count", {{"count", 12}});
    EXPECT_EQ(scene.driver.Text("Queue/Panel/Ring/Count"), "12");
}

TEST_F(QueueWindowTest, AFoundGameRestsThePoll) {
    // Set before the window opens, so even the immediate first poll must be held back.
    queue->gameFound = true;
    Open();
    Run(5);
    EXPECT_EQ(Polls(), 0u);
}

TEST_F(QueueWindowTest, LeavingClosesOnlyOnTheServersWord) {
    const auto before = Local()->lastTicket;
    const auto leftAt = *UtcTime::Parse("2026-01-01T00:30:00Z");
    struct Case {
        const char* what;
        nlohmann::json reply;  // {"type", "data"} or {"error"}
        bool closes;
        std::int32_t tickets;
        UtcTime::Instant lastTicket;
    };
    const Case cases[] = {
        {"confirmed",
         {{"type", "matchmaking/left"}, {"data", {{"tickets", 5}, {"lastTicket", "2026-01-01T00:30:00Z"}}}},
         true,
         5,
         leftAt},
        {"confirmed with an unreadable lastTicket",
         {{"type", "matchmaking/left"}, {"data", {{"tickets", 4}, {"lastTicket", "soon"}}}},
         true,
         4,
         before},
        {"not queued any more (a dropped connection took the player out)",
         {{"error", "matchmaking/none"}},
         true,
         3,
         before},
        {"refused", {{"error", "server/error"}}, false, 3, before},
        {"a reply of another type",
         {{"type", "matchmaking/count"}, {"data", {{"tickets", 1}}}},
         false,
         3,
         before},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one profile, so both fields are put back first; otherwise the tickets or
        // time copied by a confirmed case would leak into the next.
        Local()->tickets = 3;
        Local()->lastTicket = before;
        Open();
        scene.driver.Click("Queue/Panel/Leave");
        const auto leave = Sent().back();
        ASSERT_EQ(leave["type"], "matchmaking/leave");
        nlohmann::json reply = c.reply;
        reply["id"] = leave["id"];
        Receive(reply);
        Run(0.5);
        EXPECT_EQ(IsOpen("Queue"), !c.closes);
        EXPECT_EQ(Local()->tickets, c.tickets);
        EXPECT_EQ(Local()->lastTicket, c.lastTicket);
    }
}

}  // namespace
