// The development ad service and the game server, both real processes over TLS: a rewarded ad
// confirmed by the service credits the player and reaches him as "ad/rewarded"; what the service
// refuses, and what the game server refuses without the service's signature, credits nothing.
#include "HttpsFetch.h"
#include "Json.h"
#include "ServerLauncher.h"
#include "TestClient.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ServerTesting {
namespace {

using Server::Json;

// vorlo-adservice beside a running game server; stopped with the object.
class AdServiceProcess {
  public:
    AdServiceProcess(const std::string& serverDir, std::vector<std::string> extra) {
        int out[2];
        if (pipe(out) != 0) return;
        std::vector<std::string> args = {VORLO_ADSERVICE_BINARY, "--server-dir", serverDir, "--port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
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
    ~AdServiceProcess() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    AdServiceProcess(const AdServiceProcess&) = delete;
    AdServiceProcess& operator=(const AdServiceProcess&) = delete;

    std::string Url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port) + path;
    }

    pid_t pid = -1;
    int port = 0;
};

class AdServiceProtocolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        client = std::make_unique<TestClient>(server.GamePort(), server.CaFile());
        ASSERT_TRUE(client->Connected()) << client->Failure();
        const Json created = client->Request("account/create", {{"handle", "Watcher"}});
        userId = created["data"].value("userId", 0);
        token = created["data"].value("token", "");
        ASSERT_GT(userId, 0);
    }

    // Loads an ad of the unit; its impression id, or empty.
    std::string Load(const AdServiceProcess& ads, const std::string& unit, long* status = nullptr) {
        const FetchResult result = HttpsGet(ads.Url("/ad/" + unit), server.CaFile());
        if (status) *status = result.status;
        if (result.status != 200) return "";
        const Json ad = Json::parse(result.body, nullptr, false);
        EXPECT_TRUE(ad.is_object() && ad["picture"].is_string() && ad["seconds"].is_number()) << result.body;
        if (ad.is_object() && ad["picture"].is_string()) {
            const FetchResult picture = HttpsGet(ads.Url(ad["picture"].get<std::string>()), server.CaFile());
            EXPECT_EQ(picture.status, 200);
            EXPECT_EQ(picture.body.substr(1, 3), "PNG");
        }
        return ad.value("id", "");
    }
    FetchResult Watched(const AdServiceProcess& ads, const std::string& id, const std::string& offer) {
        return HttpsPostForm(ads.Url("/ad/watched"), server.CaFile(),
                             {{"id", id, "", ""},
                              {"user", std::to_string(userId), "", ""},
                              {"token", token, "", ""},
                              {"data", Json({{"offer", offer}, {"platform", "android"}}).dump(), "", ""}});
    }
    int Gems() { return client->Request("account/load", {{"accountId", userId}})["data"].value("gems", -1); }

    ServerLauncher server{{"--fast"}};
    std::unique_ptr<TestClient> client;
    std::int64_t userId = 0;
    std::string token;
};

TEST_F(AdServiceProtocolTest, ARewardedAdWatchedToItsEndCreditsThePlayerOnceThroughThePush) {
    AdServiceProcess ads(server.DataDir(), {"--seconds", "0"});
    ASSERT_GT(ads.port, 0);
    const int before = Gems();
    const std::string id = Load(ads, "rewarded");
    ASSERT_FALSE(id.empty());
    const FetchResult watched = Watched(ads, id, "gems");
    ASSERT_EQ(watched.status, 200) << watched.body;
    const auto push = client->Next();
    ASSERT_TRUE(push);
    const Json pushed = Json::parse(*push);
    EXPECT_EQ(pushed["type"], "ad/rewarded");
    EXPECT_EQ(pushed["data"]["gems"], before + 10);
    EXPECT_EQ(Gems(), before + 10);

    // Neither a replay nor an interstitial's impression is worth anything.
    const std::string interstitial = Load(ads, "interstitial");
    ASSERT_FALSE(interstitial.empty());
    struct Case {
        const char* what;
        std::string id;
        long status;
    };
    for (const Case& c : {Case{"replayed", id, 404}, Case{"interstitial", interstitial, 404},
                          Case{"never served", "rewarded-999", 404}})
        EXPECT_EQ(Watched(ads, c.id, "gems").status, c.status) << c.what;
    EXPECT_EQ(Gems(), before + 10);
}

TEST_F(AdServiceProtocolTest, WhatTheServiceRefusesOrNeverSignedCreditsNothing) {
    AdServiceProcess ads(server.DataDir(), {"--seconds", "30"});
    ASSERT_GT(ads.port, 0);
    const int before = Gems();
    const std::string id = Load(ads, "rewarded");
    EXPECT_EQ(Watched(ads, id, "gems").status, 409) << "reported before the ad could have run";

    // The player's own confirmation, straight to the game server: no signature, no reward.
    const std::string body =
        Json({{"user", userId}, {"token", token}, {"data", R"({"offer":"gems"})"}}).dump();
    const std::string url = "https://127.0.0.1:" + std::to_string(server.ImagePort()) + "/ad/rewarded";
    EXPECT_EQ(HttpsPost(url, server.CaFile(), body).status, 403);
    EXPECT_EQ(HttpsPost(url + "?signature=" + std::string(64, '0'), server.CaFile(), body).status, 403);
    EXPECT_EQ(Gems(), before);

    AdServiceProcess empty(server.DataDir(), {"--no-fill"});
    long status = 0;
    EXPECT_TRUE(Load(empty, "rewarded", &status).empty());
    EXPECT_EQ(status, 204);
    EXPECT_TRUE(Load(empty, "banner", &status).empty());
    EXPECT_EQ(status, 404);
}

}  // namespace
}  // namespace ServerTesting
