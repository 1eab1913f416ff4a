// The autoplay bot against the real server: a new player's client makes a guest, plays a Versus match
// from the main menu to its end through the UI, closes the ad break's advertisement from the real ad
// service when it may, comes back to the menu, prints its line and exits 0.
#include "e2e/ClientRun.h"

#include "support/AdServiceProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Two rounds are enough to go from the menu to the post-game and back; an ad break after the first
// that would hold the match for a minute lets the match go on in time only through the bot's close.
// The server waits out the client's round intro, so the bot answers in time and nothing but the bot
// can close the ad (a time-out's result screen would close it too).
class Autoplay : public Testing::ClientRun {
  protected:
    void SetUp() override {
        server.SetExtraArgs("--rounds 2 --round-intro 10000 --ad-after-round 1 --ad-wait 60000");
        ClientRun::SetUp();
    }
};

TEST_F(Autoplay, ANewPlayersBotMakesAGuestPlaysAVersusMatchFromTheMainMenuToItsEndAndExits) {
    Testing::AdServiceProcess ads(server.DataDir(), {"--seconds", "1"});
    ASSERT_TRUE(ads.Start());
    // No account on the device: the bot creates a guest through the start screens, as a person would.
    const std::string dataDir = server.DataDir() + "/client/data";
    std::filesystem::create_directories(dataDir);
    const auto run = RunClientWith({"--autoplay", "versus", "--autoplay-answers", "right", "--autoplay-games",
                                    "1", "--ad-service", ads.Url()},
                                   "autoplay", dataDir);
    EXPECT_EQ(run.code, 0) << run.output << "\n--- client log ---\n" << run.log;
    EXPECT_NE(run.output.find("autoplay match 1: mode versus, rounds "), std::string::npos) << run.output;
    EXPECT_NE(run.log.find("Autoplay tapped Create/Panel/CreateButton"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("Autoplay tapped MainMenu/Body/Stack/Modes/Versus"), std::string::npos);
    EXPECT_NE(run.log.find("Autoplay tapped Ad/Panel/Close"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find(R"("type":"game/ad/finished","data")"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find(R"("error":"game/phase")"), std::string::npos)
        << "the break was over before the bot closed the ad";
    EXPECT_NE(run.log.find("Autoplay tapped GamePostGame/Column/Action"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Autoplay failed"), std::string::npos);
}

}  // namespace
