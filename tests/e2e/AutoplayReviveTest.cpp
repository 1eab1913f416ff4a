// The autoplay bot on a revive it cannot pay for, against the real server: a guest with no gems
// answers wrong in a Battle, declines the offer instead of tapping into the gem store, is out, and
// goes through the post-game back to the menu.
#include "e2e/GuestRun.h"
#include "e2e/ServerStore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class AutoplayRevive : public Testing::GuestRun {
  protected:
    void SetUp() override {
        server.SetExtraArgs("--round-intro 10000 --rounds 3");
        GuestRun::SetUp();
    }
    void Store(const std::string& sql) { ASSERT_EQ(Testing::WriteServerStore(server.DataDir(), sql), ""); }
};

TEST_F(AutoplayRevive, ABotWithNoGemsDeclinesTheReviveAndEndsOnThePostGame) {
    const std::string dataDir = StoredGuest("Broke");
    Store("UPDATE accounts SET gems = 0 WHERE id = " + std::to_string(guest["userId"].get<std::uint32_t>()));
    const auto run =
        RunClientWith({"--autoplay", "battle", "--autoplay-answers", "wrong", "--autoplay-games", "1"},
                      "broke", dataDir, std::chrono::seconds(150));
    EXPECT_EQ(run.code, 0) << run.output << "\n--- client log ---\n" << run.log;
    EXPECT_NE(run.log.find("Autoplay declines a revive it has too few gems for"), std::string::npos)
        << run.log;
    EXPECT_EQ(run.log.find(R"("type":"game/revive")"), std::string::npos) << "no revive was asked for";
    EXPECT_EQ(run.log.find("Autoplay tapped StoreModalGems"), std::string::npos);
    EXPECT_NE(run.output.find("end out"), std::string::npos) << run.output;
    EXPECT_NE(run.log.find("Autoplay tapped GamePostGame/Column/Action"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Autoplay failed"), std::string::npos);
}

}  // namespace
