// Advertisements end to end: the real client, headless, against vorlo-server --fast and the
// development ad service, both real processes. A rewarded ad watched to its end, from the main
// menu or from the store, is credited by the server and shown from its push; one skipped credits
// nothing; with the service stopped or out of ads the store says so and nothing waits; a Battle's
// ad break shows the interstitial and the match goes on once it is closed.
#include "GuestRun.h"

#include "support/AdServiceProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using Testing::AdServiceProcess;

class AdsRun : public Testing::GuestRun {
  protected:
    static std::vector<std::string> Ads(const AdServiceProcess& service) {
        return {"--ad-service", service.Url()};
    }
    static std::size_t Count(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

TEST_F(AdsRun, RewardedAdsWatchedToTheEndAreCreditedByTheServerAndASkippedOneIsNot) {
    AdServiceProcess service(server.DataDir(), {"--seconds", "2"});
    ASSERT_TRUE(service.Start());
    const std::string dataDir = StoredGuest("Puffin");
    std::filesystem::remove("ad-rewarded.png");
    const std::string log = RunClient("AdsWatched.script", dataDir, Ads(service));
    EXPECT_TRUE(std::filesystem::exists("ad-rewarded.png"));
    std::filesystem::remove("ad-rewarded.png");

    // The menu's offer and the store's row go the same way: the service confirms, the server pushes.
    EXPECT_EQ(Count(log, R"("type":"ad/rewarded")"), 2u) << log;
    EXPECT_EQ(Count(service.Log(), "watched by player"), 2u) << "the skipped ad was reported\n"
                                                             << service.Log();
    const auto balances = ServerBalances();
    EXPECT_EQ(balances.value("gems", -1), 110);
    EXPECT_EQ(balances.value("tickets", -1), 6);
}

TEST_F(AdsRun, WithTheServiceStoppedOrOutOfAdsTheStoreSaysSoAndNothingWaits) {
    struct Case {
        const char* what;
        std::vector<std::string> flags;
        bool stop;
        const char* note;
    };
    const Case cases[] = {
        {"stopped", {}, true, "Can't reach the ad service."},
        {"no fill", {"--no-fill"}, false, "No ad to show right now."},
    };
    const std::string dataDir = StoredGuest("Gannet");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AdServiceProcess service(server.DataDir(), c.flags);
        ASSERT_TRUE(service.Start());
        if (c.stop) service.Stop();
        std::filesystem::remove("ads-unavailable.txt");
        RunClient("AdsUnavailable.script", dataDir, Ads(service));
        const std::string shown = Testing::ReadWholeFile("ads-unavailable.txt");
        std::filesystem::remove("ads-unavailable.txt");
        EXPECT_EQ(Count(shown, c.note), 2u) << "both rows say so\n" << shown;
        EXPECT_EQ(ServerBalances().value("gems", -1), 100);
    }
}

// The ad break after the first round, with a minute for it: only the client's "game/ad/finished"
// lets the match go on in time.
class AdBreakRun : public AdsRun {
  protected:
    void SetUp() override {
        server.SetExtraArgs("--ad-after-round 1 --ad-wait 60000");
        AdsRun::SetUp();
    }
};

TEST_F(AdBreakRun, TheInterstitialShowsAndTheMatchGoesOnOnceItCloses) {
    AdServiceProcess service(server.DataDir(), {"--seconds", "0"});
    ASSERT_TRUE(service.Start());
    const std::string dataDir = StoredGuest("Shearwater");
    std::filesystem::remove("battle-ad.png");
    const std::string log = RunClient("BattleAdBreak.script", dataDir, Ads(service));
    EXPECT_TRUE(std::filesystem::exists("battle-ad.png"));
    std::filesystem::remove("battle-ad.png");
    EXPECT_NE(log.find("Load Success: interstitial"), std::string::npos) << log;
    EXPECT_EQ(log.find(R"("error":"game/phase")"), std::string::npos)
        << "the break was over before the client said so\n"
        << log;
    EXPECT_NE(log.find(R"("type":"game/left","data":{"score")"), std::string::npos) << "the match went on\n"
                                                                                    << log;
}

}  // namespace
