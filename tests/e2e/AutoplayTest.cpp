// The autoplay bot against the real server: a new player's client makes a guest, plays a Versus match
// from the main menu to its end through the UI, comes back to the menu, prints its line and exits 0.
#include "e2e/ClientRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Two rounds are enough to go from the menu to the post-game and back.
class Autoplay : public Testing::ClientRun {
  protected:
    void SetUp() override {
        server.SetExtraArgs("--rounds 2");
        ClientRun::SetUp();
    }
};

TEST_F(Autoplay, ANewPlayersBotMakesAGuestPlaysAVersusMatchFromTheMainMenuToItsEndAndExits) {
    // No account on the device: the bot creates a guest through the start screens, as a person would.
    const std::string dataDir = server.DataDir() + "/client/data";
    std::filesystem::create_directories(dataDir);
    const auto run =
        RunClientWith({"--autoplay", "versus", "--autoplay-answers", "right", "--autoplay-games", "1"},
                      "autoplay", dataDir);
    EXPECT_EQ(run.code, 0) << run.output << "\n--- client log ---\n" << run.log;
    EXPECT_NE(run.output.find("autoplay match 1: mode versus, rounds "), std::string::npos) << run.output;
    EXPECT_NE(run.log.find("Autoplay tapped Create/Panel/CreateButton"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("Autoplay tapped MainMenu/Body/Stack/Modes/Versus"), std::string::npos);
    EXPECT_NE(run.log.find("Autoplay tapped GamePostGame/Column/Action"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Autoplay failed"), std::string::npos);
}

}  // namespace
