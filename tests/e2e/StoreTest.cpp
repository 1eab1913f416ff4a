// The store against a real vorlo-server: the headless client buys a product of every shelf with the
// right currency and shows the server's balances, also after a restart; a price the player cannot pay
// opens the modal of its currency; a double tap buys once. The server's own balances are read
// afterwards on a connection of the test's.
#include "GuestRun.h"

#include "net/DataReader.h"
#include "persist/Player.h"
#include "social/ProfileManager.h"
#include "store/StoreManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class StoreRun : public Testing::GuestRun {
  protected:
    static std::vector<std::string> TallPhone() { return {"--device", "android", "--screen", "1080x4400"}; }
};

TEST_F(StoreRun, EveryShelfIsBoughtWithItsCurrencyAndTheBalancesAreTheServersAfterARestartToo) {
    const std::string dataDir = StoredGuest("Wren");
    std::filesystem::remove("store-bought.png");
    const std::string log = RunClient("StoreBuys.script", dataDir, TallPhone());
    EXPECT_TRUE(std::filesystem::exists("store-bought.png"));
    std::filesystem::remove("store-bought.png");
    for (const char* sku : {"logic_500", "gems_50", "tickets_1", "booster_answer_3"})
        EXPECT_NE(log.find(std::string("Bought ") + sku), std::string::npos) << sku << "\n" << log;

    const auto balances = ServerBalances();
    EXPECT_EQ(balances.value("gems", -1), 70);
    EXPECT_EQ(balances.value("logic", -1), 0);
    EXPECT_EQ(balances.value("tickets", -1), 6);
    EXPECT_EQ(balances.value("skips", -1), 6) << "three answer boosters on top of the first three";
    EXPECT_EQ(balances.value("reduces", -1), 3);

    RunClient("StoreAfterRestart.script", dataDir);
}

TEST_F(StoreRun, APriceThePlayerCannotPayOpensTheModalOfItsCurrencyAndAsksTheServerNothing) {
    const std::string dataDir = StoredGuest("Plover");
    std::filesystem::remove("store-short.png");
    const std::string log = RunClient("StoreShort.script", dataDir);
    std::filesystem::remove("store-short.png");
    EXPECT_EQ(log.find("purchase/buy"), std::string::npos) << log;
    EXPECT_EQ(ServerBalances().value("gems", -1), 100);
}

// Two taps in quick succession, as the store's buttons hand them to the store, on this process's own
// connection to the server (a script waits for a button to take a tap, so it cannot tap twice).
TEST_F(StoreRun, ADoubleTapBuysOnce) {
    ASSERT_TRUE(Connect());
    guest = CreateGuest("Dunlin");
    Player::Instance().database.online.userId = guest["userId"].get<std::uint32_t>();
    bool loaded = false;
    ProfileManager::Instance().GetProfile(
        guest["userId"].get<std::int64_t>(), [&](std::shared_ptr<Profile>) { loaded = true; }, true, true);
    ASSERT_TRUE(PumpUntil([&] { return loaded; }));

    auto& store = StoreManager::Instance();
    const ProductDefinition* ticket = store.GetProduct("tickets_1");
    ASSERT_NE(ticket, nullptr);
    std::vector<StorePurchaseError> outcomes;
    for (int tap = 0; tap < 2; ++tap)
        store.Buy(*ticket, &ticket->costs.items.front(),
                  [&](StorePurchaseError e) { outcomes.push_back(e); });
    ASSERT_TRUE(PumpUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes, (std::vector{StorePurchaseError::Busy, StorePurchaseError::None}));

    const auto profile = ProfileManager::Instance().LocalProfile();
    EXPECT_EQ(profile->tickets, 6);
    EXPECT_EQ(profile->gems, 90);
    const auto balances = Request("account/load", {{"accountId", guest["userId"]}});
    ASSERT_TRUE(balances);
    EXPECT_EQ(Quarvel::API::DataReader::Data(*balances).value("gems", -1), 90) << "charged once";
    EXPECT_EQ(Quarvel::API::DataReader::Data(*balances).value("tickets", -1), 6);
}

}  // namespace
