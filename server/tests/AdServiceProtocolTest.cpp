// The development ad service and the game server, both real processes over TLS: a rewarded ad
// confirmed by the service credits the player and reaches him as "ad/rewarded"; what the service
// refuses, and what the game server refuses without the service's signature, credits nothing.
#include "HttpsFetch.h"
#include "Json.h"
#include "ServerLauncher.h"
#include "TestClient.h"

#include "support/AdServiceProcess.h"

#include <gtest/gtest.h>

namespace ServerTesting {
namespace {

using Server::Json;

using Testing::AdServiceProcess;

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
    std::string Load(const AdServiceProcess& ads, const std::string& unit, long* status = nullptr,
                     const std::string& app = AdServiceProcess::AppId) {
        const FetchResult result = HttpsGet(ads.UrlOf("/ad/" + unit + "?app=" + app), server.CaFile());
        if (status) *status = result.status;
        if (result.status != 200) return "";
        const Json ad = Json::parse(result.body, nullptr, false);
        EXPECT_TRUE(ad.is_object() && ad["picture"].is_string() && ad["seconds"].is_number()) << result.body;
        if (ad.is_object() && ad["picture"].is_string()) {
            const FetchResult picture =
                HttpsGet(ads.UrlOf(ad["picture"].get<std::string>()), server.CaFile());
            EXPECT_EQ(picture.status, 200);
            EXPECT_EQ(picture.body.substr(1, 3), "PNG");
        }
        return ad.value("id", "");
    }
    FetchResult Watched(const AdServiceProcess& ads, const std::string& id, const std::string& offer) {
        return HttpsPostForm(ads.UrlOf("/ad/watched"), server.CaFile(),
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
    ASSERT_TRUE(ads.Start());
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
    ASSERT_TRUE(ads.Start());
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

    // Ads are served to the app they are booked for only.
    long status = 0;
    for (const char* app : {"another-app", "", "vorlo-dev-ads%", "vorlo%2Ddev-ads%00"}) {
        EXPECT_TRUE(Load(ads, "rewarded", &status, app).empty()) << app;
        EXPECT_EQ(status, 403) << app;
    }
    EXPECT_FALSE(Load(ads, "rewarded", &status, "vorlo%2Ddev%2Dads").empty()) << "the same id, encoded";

    AdServiceProcess empty(server.DataDir(), {"--no-fill"});
    ASSERT_TRUE(empty.Start());
    EXPECT_TRUE(Load(empty, "rewarded", &status).empty());
    EXPECT_EQ(status, 204);
    EXPECT_TRUE(Load(empty, "banner", &status).empty());
    EXPECT_EQ(status, 404);
}

}  // namespace
}  // namespace ServerTesting
