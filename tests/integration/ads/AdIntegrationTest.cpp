// The client's AdManager against the real ad service and the real game server: a rewarded ad
// watched to its end comes back as "ad/rewarded" with the credited gems; one closed early credits
// nothing; with the service stopped every request is answered false at once.
#include "integration/ServerLinkFixture.h"

#include "persist/Player.h"
#include "platform/net/HttpsClient.h"
#include "social/ProfileManager.h"
#include "store/AdManager.h"
#include "store/AdServiceBackend.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Testing {
namespace {

// vorlo-adservice beside the test's game server.
class AdServiceProcess {
  public:
    explicit AdServiceProcess(const std::string& serverDir) {
        int out[2];
        if (pipe(out) != 0) return;
        std::vector<std::string> args = {
            VORLO_ADSERVICE_BINARY, "--server-dir", serverDir, "--port", "0", "--seconds", "0"};
        pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            for (auto& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        const std::string marker = "vorlo-adservice: ads on https://127.0.0.1:";
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (port == 0 && std::chrono::steady_clock::now() < deadline) {
            pollfd fd{out[0], POLLIN, 0};
            if (poll(&fd, 1, 100) <= 0) continue;
            char chunk[256];
            const ssize_t n = read(out[0], chunk, sizeof chunk);
            if (n <= 0) break;
            text.append(chunk, static_cast<std::size_t>(n));
            if (const auto at = text.find(marker);
                at != std::string::npos && text.find('\n', at) != std::string::npos)
                port = std::atoi(text.c_str() + at + marker.size());
        }
        close(out[0]);
    }
    ~AdServiceProcess() { Stop(); }
    AdServiceProcess(const AdServiceProcess&) = delete;
    AdServiceProcess& operator=(const AdServiceProcess&) = delete;
    void Stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }
    // The service's address as the client's setting names it (the certificate is for localhost).
    std::string Url() const { return "https://localhost:" + std::to_string(port); }

    pid_t pid = -1;
    int port = 0;
};

class AdIntegrationTest : public ServerLinkFixture {
  protected:
    void SetUp() override {
        ServerLinkFixture::SetUp();
        Platform::HttpsClient::Set(nullptr);  // the real one
        ads = std::make_unique<AdServiceProcess>(server.DataDir());
        ASSERT_GT(ads->port, 0);
        ASSERT_TRUE(Connect());
        const auto created = CreateGuest("AdWatcher");
        userId = created.value("userId", 0u);
        auto& online = Player::Instance().database.online;
        online.userId = userId;
        online.token = created.value("token", "");
        ProfileManager::Instance().GetProfile(userId, nullptr, true, true);
        ASSERT_TRUE(PumpUntil([] { return ProfileManager::Instance().LocalProfile() != nullptr; }));
        profile = ProfileManager::Instance().LocalProfile();
        AdManager::Instance().SetPresenter(
            [this](const AdCreative&, bool, std::function<void(bool)> onClosed) {
                ++shown;
                onClosed(watchToTheEnd);
            });
        AdManager::Instance().SetBackend(std::make_shared<AdServiceBackend>(ads->Url()));
    }
    void TearDown() override {
        AdManager::Instance().Reset();
        ServerLinkFixture::TearDown();
    }
    bool Loaded(AdUnit unit) {
        return PumpUntil([unit] { return AdManager::Instance().GetState(unit) == AdManager::State::Loaded; });
    }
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
    EXPECT_EQ(heard, true);
    ASSERT_TRUE(PumpUntil([&] { return profile->gems == before + 10; })) << profile->gems << ServerLog();
    EXPECT_EQ(ServerGems(), before + 10);

    watchToTheEnd = false;
    ASSERT_TRUE(Loaded(AdUnit::Rewarded)) << "the next ad loads by itself";
    AdManager::Instance().ShowRewardedAd(std::to_string(userId), R"({"offer":"gems","platform":"android"})",
                                         [&](bool ok) { heard = ok; });
    EXPECT_EQ(heard, false);
    EXPECT_EQ(shown, 2);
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
        for (bool expected : {true, false}) {
            if (!expected) {
                ASSERT_TRUE(PumpUntil(
                    [unit] { return AdManager::Instance().GetState(unit) == AdManager::State::Failed; }));
            }
            std::optional<bool> heard;
            if (unit == AdUnit::Rewarded)
                AdManager::Instance().ShowRewardedAd(std::to_string(userId), R"({"offer":"gems"})",
                                                     [&](bool ok) { heard = ok; });
            else
                AdManager::Instance().ShowInterstitial([&](bool ok) { heard = ok; });
            EXPECT_EQ(heard, expected);
        }
    }
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(ServerGems(), before);
}

}  // namespace
}  // namespace Testing
