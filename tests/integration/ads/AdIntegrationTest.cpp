// The client's AdManager against the real ad service and the real game server: a rewarded ad
// watched to its end comes back as "ad/rewarded" with the credited gems; one closed early credits
// nothing; with the service stopped every request is answered false at once.
#include "integration/ServerLinkFixture.h"

#include "persist/Player.h"
#include "platform/net/HttpsClient.h"
#include "social/ProfileManager.h"
#include "store/AdManager.h"
#include "store/AdServiceBackend.h"

#include "support/AdServiceProcess.h"

namespace Testing {
namespace {

// Puts both real services behind one signed-in guest. Only the showing of an ad is replaced, by a
// presenter that closes it at once.
class AdIntegrationTest : public ServerLinkFixture {
  protected:
    void SetUp() override {
        ServerLinkFixture::SetUp();
        Platform::HttpsClient::Set(nullptr);  // the real one
        // Needs the game server's data directory, so it comes after the base SetUp, which starts
        // that server.
        ads =
            std::make_unique<AdServiceProcess>(server.DataDir(), std::vector<std::string>{"--seconds", "0"});
        ASSERT_TRUE(ads->Start());
        ASSERT_TRUE(Connect());
        const auto created = CreateGuest("AdWatcher");
        userId = created.value("userId", 0u);
        // Connect() skips the client's own sign-in, so the new guest's identity is entered by hand
        // before the profile is requested.
        auto& online = Player::Instance().database.online;
        online.userId = userId;
        online.token = created.value("token", "");
        ProfileManager::Instance().GetProfile(userId, nullptr, true, true);
        ASSERT_TRUE(PumpUntil([] { return ProfileManager::Instance().LocalProfile() != nullptr; }));
        // The tests keep this shared object and watch its gems change when a push arrives, without
        // loading the profile again.
        profile = ProfileManager::Instance().LocalProfile();
        // Calls onClosed before returning, with watchToTheEnd as it stands at that moment; a test
        // sets the flag before it shows an ad.
        AdManager::Instance().SetPresenter(
            [this](const AdCreative&, bool, std::function<void(bool)> onClosed) {
                ++shown;
                onClosed(watchToTheEnd);
            });
        AdManager::Instance().SetBackend(
            std::make_shared<AdServiceBackend>(ads->Url(), AdServiceProcess::AppId));
    }
    void TearDown() override {
        // The presenter captures this fixture, so the manager is reset while the fixture still
        // exists.
        AdManager::Instance().Reset();
        ServerLinkFixture::TearDown();
    }
    bool Loaded(AdUnit unit) {
        return PumpUntil([unit] { return AdManager::Instance().GetState(unit) == AdManager::State::Loaded; });
    }
    // Asks the server for its own balance, independent of the client's profile. A missing reply or
    // member gives -1, which no real balance should equal.
    int ServerGems() {
        const auto reply = Request("account/load", {{"accountId", userId}});
        return reply ? reply->json["data"].value("gems", -1) : -1;
    }

    std::unique_ptr<AdServiceProcess> ads;
    std::uint32_t userId = 0;
    std::shared_ptr<Profile> profile;
    bool watchToTheEnd = true;
    int shown = 0;
};

TEST_F(AdIntegrationTest, AWatchedRewardedAdCreditsGemsThroughThePushAndOneClosedEarlyNothing) {
    const int before = ServerGems();
    ASSERT_TRUE(Loaded(AdUnit::Rewarded));
    std::optional<bool> heard;
    AdManager::Instance().ShowRewardedAd(std::to_string(userId), R"({"offer":"gems","platform":"android"})",
                                         [&](bool ok) { heard = ok; });
    // Checked without running a frame, since the answer comes within the call. The gems come later
    // by push, so they have to be waited for: a balance of 50 must become 60.
    EXPECT_EQ(heard, true);
    ASSERT_TRUE(PumpUntil([&] { return profile->gems == before + 10; })) << profile->gems << ServerLog();
    EXPECT_EQ(ServerGems(), before + 10);

    watchToTheEnd = false;
    ASSERT_TRUE(Loaded(AdUnit::Rewarded)) << "the next ad loads by itself";
    AdManager::Instance().ShowRewardedAd(std::to_string(userId), R"({"offer":"gems","platform":"android"})",
                                         [&](bool ok) { heard = ok; });
    EXPECT_EQ(heard, false);
    EXPECT_EQ(shown, 2);
    // Waiting for this reply also runs frames, which gives a wrongly sent reward the chance to
    // reach the profile before the last check.
    EXPECT_EQ(ServerGems(), before + 10);
    EXPECT_EQ(profile->gems, before + 10);
}

TEST_F(AdIntegrationTest, WithTheServiceStoppedEveryRequestIsAnsweredFalseAtOnce) {
    ASSERT_TRUE(Loaded(AdUnit::Interstitial));
    ASSERT_TRUE(Loaded(AdUnit::Rewarded));
    const int before = ServerGems();
    ads->Stop();
    // What was loaded still shows; a view that cannot be reported credits nothing; the reloads
    // fail, and from then on nothing waits on the service.
    for (AdUnit unit : {AdUnit::Interstitial, AdUnit::Rewarded}) {
        SCOPED_TRACE(AdUnitName(unit));
        // The first round uses up the ad loaded before the stop and hears true. The second waits
        // until the reload has failed, since a request made earlier could meet a load still under
        // way, and then must hear false.
        for (bool expected : {true, false}) {
            if (!expected) {
                ASSERT_TRUE(PumpUntil(
                    [unit] { return AdManager::Instance().GetState(unit) == AdManager::State::Failed; }));
            }
            // Fresh in each round, so a request that is never answered cannot pass on the previous
            // answer.
            std::optional<bool> heard;
            if (unit == AdUnit::Rewarded)
                AdManager::Instance().ShowRewardedAd(std::to_string(userId), R"({"offer":"gems"})",
                                                     [&](bool ok) { heard = ok; });
            else
                AdManager::Instance().ShowInterstitial([&](bool ok) { heard = ok; });
            EXPECT_EQ(heard, expected);
        }
    }
    // Two units with one loaded ad each make two showings; the two failed requests must not reach
    // the presenter.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(ServerGems(), before);
}

}  // namespace
}  // namespace Testing
