// The three mode windows on their shipped layouts: what each opening shows, the queue request of each
// mode with the ticket copy and the queue window, and a refused queue.
#include "SetupFixture.h"

#include "setup/ModeGameWindow.h"
#include "setup/SetupComponents.h"
#include "setup/UtcTime.h"

#include <fmt/format.h>

namespace {

// Drives the Battle, Versus and Time Trial windows, loaded from their shipped layouts, with the
// server's replies supplied by the tests. Open shows a window and runs half a second of frames; a
// test then taps Play, inspects the request that went out and feeds back a confirmation or an
// error. Tickets and the queue window must change on the server's reply, not on the tap.
class ModeGameWindowTest : public Testing::SetupFixture {
  protected:
    void SetUp() override {
        SetupFixture::SetUp();
        RegisterSetupComponents();
        for (const char* file : {"Battle.json", "Versus.json", "TimeTrial.json", "Queue.json"})
            scene.LoadShipped(file);
    }
    void Open(const std::string& id) {
        scene.Manager().ToggleWindow(id, true, Quarvel::UI::DisableMode::None, true, 0.5f);
        Run(0.5);
    }
};

struct Mode {
    const char* window;
    int mode;
};
const Mode modes[] = {{"Battle", 1}, {"Versus", 2}, {"TimeTrial", 3}};

TEST_F(ModeGameWindowTest, EachModeQueuesForItsModeAndOpensTheQueueOnceConfirmed) {
    for (const auto& [window, mode] : modes) {
        SCOPED_TRACE(window);
        Open(window);
        const std::string play = std::string(window) + "/Panel/Play";
        EXPECT_EQ(scene.driver.Text(play + "/Text"), "Play with Random Player");
        EXPECT_EQ(scene.driver.Click(play), "");
        const auto queue = Sent().back();
        EXPECT_EQ(queue["type"], "matchmaking/queue");
        EXPECT_EQ(queue["data"], nlohmann::json({{"mode", mode}}));
        Run(0.5);
        EXPECT_FALSE(IsOpen("Queue")) << "nothing opens before the server confirms";

        // The count differs from pass to pass, 3, 2 and 1 for modes 1, 2 and 3, so a value left
        // over from the previous mode fails the check, and Time Trial reaches the singular "1
        // ticket".
        Answer("matchmaking/queued", {{"tickets", 4 - mode}, {"lastTicket", "2026-01-01T01:00:00Z"}});
        Run(0.5);
        EXPECT_TRUE(IsOpen("Queue"));
        EXPECT_TRUE(IsOpen(window)) << "the queue opens over the mode window";
        EXPECT_EQ(Local()->tickets, 4 - mode);
        const std::string left = 4 - mode == 1 ? "1 ticket" : fmt::format("{} tickets", 4 - mode);
        EXPECT_EQ(scene.driver.Text(std::string(window) + "/Panel/Cost"),
                  "You have " + left + " \u2022 one per game")
            << "the window beneath the queue shows what is left";
        EXPECT_EQ(Local()->lastTicket, *UtcTime::Parse("2026-01-01T01:00:00Z"));
        // Both windows are closed so that the next mode starts without a queue window, which its
        // check before the confirmation relies on.
        scene.Manager().ToggleWindow("Queue", false, Quarvel::UI::DisableMode::None, false);
        scene.Manager().ToggleWindow(window, false, Quarvel::UI::DisableMode::None, false);
    }
}

TEST_F(ModeGameWindowTest, ARefusedQueueChangesNothing) {
    Open("Versus");
    // The window is opened once and must survive the three errors, so the later taps act on a
    // window that has already been refused.
    for (const char* error : {"insufficient/tickets", "matchmaking/already", "error/ingame"}) {
        SCOPED_TRACE(error);
        scene.driver.Click("Versus/Panel/Play");
        Refuse(error);
        Run(0.5);
        EXPECT_FALSE(IsOpen("Queue"));
        EXPECT_TRUE(IsOpen("Versus"));
        EXPECT_EQ(Local()->tickets, 5);
    }
}

TEST_F(ModeGameWindowTest, TheBackButtonReturnsToTheMainMenuThatTheWindowReplaced) {
    scene.Add("MainMenu");
    scene.Manager().ToggleWindow("MainMenu", true, Quarvel::UI::DisableMode::None, false);
    scene.Manager().ToggleWindow("TimeTrial", true, Quarvel::UI::DisableMode::Others, true, 0.5f);
    Run(0.5);
    // The menu has to be gone before Back is tapped, or finding it open afterwards would prove
    // nothing.
    ASSERT_FALSE(IsOpen("MainMenu")) << "the main menu opens a mode window in its place";
    ASSERT_EQ(scene.driver.Click("TimeTrial/Panel/Back"), "");
    Run(0.5);
    EXPECT_TRUE(IsOpen("MainMenu"));
    EXPECT_FALSE(IsOpen("TimeTrial"));
}

}  // namespace
