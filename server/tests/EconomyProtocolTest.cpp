// Economy protocol tests: the real server over TLS — redemption codes, purchases by catalogue sku
// and the advertisement network's reward confirmations on the picture port.
#include "AdSignature.h"
#include "HttpsFetch.h"
#include "ServerLauncher.h"
#include "StoreCatalogue.h"
#include "TestClient.h"

#include <gtest/gtest.h>

namespace ServerTesting {
namespace {

// Plays a game client and an advertisement network against a running server. The fixture starts
// the server, signs players in by creating accounts over the game port, and posts signed reward
// confirmations to the picture port. Balances are read from the replies and again through a fresh
// account load, so a refusal that still moved gems would show. Amounts build on each other within
// a test, which makes the order of requests part of what is expected. The last test needs no
// server: it feeds the store catalogue good and bad product data directly.
class EconomyProtocolTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server.Start()) << "vorlo-server did not start"; }

    // The token is kept beside the id because reward confirmations carry both, and the refused
    // cases mix one player's id with another's token.
    struct Player {
        std::unique_ptr<TestClient> client;
        std::int64_t userId = 0;
        std::string token;
    };

    // Creating the account also signs this connection in, so tests go straight to redeeming or
    // buying. EXPECT is used because GoogleTest's ASSERT macros return without a value and cannot
    // stand in a function that returns a Player.
    Player SignedIn(const std::string& handle) {
        Player player{std::make_unique<TestClient>(server.GamePort(), server.CaFile()), 0, ""};
        EXPECT_TRUE(player.client->Connected()) << player.client->Failure();
        const Json created = player.client->Request("account/create", {{"handle", handle}});
        EXPECT_EQ(created.value("type", ""), "account/created") << created.dump();
        player.userId = created["data"].value("userId", 0);
        player.token = created["data"].value("token", "");
        return player;
    }

    static Json Profile(Player& player) {
        return player.client->Request("account/load", {{"accountId", player.userId}})["data"];
    }

    // Gives the error code or, when the request was accepted, the reply's type. A code that should
    // be refused but is not then fails with "code/redeemed" in the message instead of an empty
    // string.
    static std::string Error(TestClient& client, const std::string& type, const Json& data) {
        const Json reply = client.Request(type, data);
        return reply.value("error", reply.value("type", "(no reply)"));
    }

    std::string Url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(server.ImagePort()) + path;
    }

    // A confirmation as the advertisement service sends it: the body signed with the server's secret.
    FetchResult Confirm(const std::string& body) {
        // The secret comes from the data directory of the server under test, so signatures made
        // here match the ones it checks against.
        const std::string secret = Server::AdSignature::LoadOrCreate(server.DataDir());
        // The signature covers the exact bytes of the body, so the same string has to be signed
        // and posted; dumping the JSON a second time with any difference would break the match.
        return HttpsPost(Url("/ad/rewarded?signature=" + Server::AdSignature::Sign(secret, body)),
                         server.CaFile(), body);
    }
    // The data argument goes in as given: a string such as {"offer":"gems"} stays JSON text inside
    // a JSON string, while an object is nested directly. The rewards test sends both forms and
    // both are credited.
    FetchResult Reward(std::int64_t user, const std::string& token, const Json& data) {
        return Confirm(Json({{"user", user}, {"token", token}, {"data", data}}).dump());
    }

    // GoogleTest builds a new fixture for each test, so each one launches its own server.
    ServerLauncher server{{"--fast"}};
};

TEST_F(EconomyProtocolTest, CodesGrantOncePerPlayerAndHonourExpiryCapsAndMembership) {
    Player first = SignedIn("Coder");
    Player second = SignedIn("Decoder");

    // Spaces around the code and its case do not matter: " welcome " redeems WELCOME.
    const Json redeemed = first.client->Request("code/redeem", {{"code", " welcome "}});
    ASSERT_EQ(redeemed.value("type", ""), "code/redeemed") << redeemed.dump();
    // The reply reports the grant, not the balance: 100 gems here, while the profile below shows
    // 100 starting gems + 100 = 200, and 5 + 5 = 10 tickets.
    EXPECT_EQ(redeemed["data"].value("gems", 0), 100);
    Json profile = Profile(first);
    EXPECT_EQ(profile.value("gems", 0), 200);
    EXPECT_EQ(profile.value("tickets", 0), 10);

    struct Case {
        std::string code;
        std::string error;
    };
    // The first row repeats the redeemed code in another spelling, so use is remembered per code
    // and not per text typed. Only outer spaces are trimmed, so "WEL COME" matches nothing. An
    // expired code gets its own error, apart from an unknown one.
    for (const Case& refused : std::vector<Case>{{"WELCOME", "code/used"},
                                                 {"NOSUCHCODE", "code/invalid"},
                                                 {"", "code/invalid"},
                                                 {"WEL COME", "code/invalid"},
                                                 {std::string(33, 'A'), "code/invalid"},
                                                 {"LAUNCH2026", "code/expired"}})
        EXPECT_EQ(Error(*first.client, "code/redeem", {{"code", refused.code}}), refused.error)
            << refused.code;
    // A number is refused for its type, before any code is looked up, hence request/invalid and
    // not code/invalid.
    EXPECT_EQ(Error(*first.client, "code/redeem", {{"code", 7}}), "request/invalid");
    EXPECT_EQ(Profile(first).value("gems", 0), 200);  // refusals grant nothing

    // A code defined on the console, with a cap of one player.
    server.Console(R"(code {"code":"ONLYONE","logic":40,"cap":1})");
    server.Console("message sync");  // console lines run in order: once this arrives, the code exists
    ASSERT_NE(first.client->Next().value_or("").find("sync"), std::string::npos);
    const Json once = first.client->Request("code/redeem", {{"code", "OnlyOne"}});
    EXPECT_EQ(once.value("type", ""), "code/redeemed") << once.dump();
    // The first player took the only redemption, so the cap refuses the second player. That
    // differs from code/used, which answers the same player trying twice.
    EXPECT_EQ(Error(*second.client, "code/redeem", {{"code", "ONLYONE"}}), "code/redemptions");
    EXPECT_EQ(Profile(first).value("logic", 0), 40);

    // Membership: plusExpiry about 30 days ahead, and matches then cost no ticket.
    EXPECT_EQ(second.client->Request("code/redeem", {{"code", "SPARQPLUS"}}).value("type", ""),
              "code/redeemed");
    profile = Profile(second);
    // The times are text with the year first, so comparing strings compares dates. A missing field
    // falls back to an empty string, which sorts before "2026-" and fails.
    EXPECT_GT(profile.value("plusExpiry", std::string()), std::string("2026-"));
    EXPECT_NE(profile.value("plusExpiry", std::string()).substr(0, 4), "1970");
    const Json queued = second.client->Request("matchmaking/queue", {{"mode", 2}});
    // The 5 starting tickets are untouched by queueing, and leaving adds none back. The default of
    // -1 keeps a missing field from passing as a count.
    EXPECT_EQ(queued["data"].value("tickets", -1), 5) << queued.dump();
    EXPECT_EQ(second.client->Request("matchmaking/leave")["data"].value("tickets", -1), 5);

    // This connection has no account. WELCOME is a working code, so the refusal can only come from
    // not being signed in.
    TestClient stranger(server.GamePort(), server.CaFile());
    EXPECT_EQ(Error(stranger, "code/redeem", {{"code", "WELCOME"}}), "account/unauthorized");
}

TEST_F(EconomyProtocolTest, PurchasesChargeTheFirstCostAndPayOutAtomically) {
    Player player = SignedIn("Shopper");  // 100 gems, 0 logic, 3 of each booster

    const Json bought = player.client->Request("purchase/buy", {{"sku", "booster_reduce_3"}});
    ASSERT_EQ(bought.value("type", ""), "purchase/bought") << bought.dump();
    // 100 - 15 = 85 gems, and 3 + 3 = 6 reduces.
    EXPECT_EQ(bought["data"].value("gems", 0), 85);
    EXPECT_EQ(bought["data"].value("reduces", 0), 6);

    // Two costs (gems, then logic): only the first is charged.
    const Json pack = player.client->Request("purchase/buy", {{"sku", "booster_pack"}});
    ASSERT_EQ(pack.value("type", ""), "purchase/bought") << pack.dump();
    // 85 - 60 = 25 gems. Logic is already 0, so the default of -1 tells a real zero from a missing
    // field.
    EXPECT_EQ(pack["data"].value("gems", 0), 25);
    EXPECT_EQ(pack["data"].value("logic", -1), 0);
    for (const char* stock : {"skips", "surveys", "retries"})
        EXPECT_EQ(pack["data"].value(stock, 0), 5) << stock;

    for (const char* sku : {"booster_pack", "gems_50"})  // 25 gems; no logic
        EXPECT_EQ(Error(*player.client, "purchase/buy", {{"sku", sku}}), "purchase/insufficient") << sku;
    // Unknown, empty and very long skus all get purchase/invalid; leaving the sku out altogether
    // is a malformed request instead.
    for (const std::string& sku : {std::string("no_such_sku"), std::string(), std::string(200, 'x')})
        EXPECT_EQ(Error(*player.client, "purchase/buy", {{"sku", sku}}), "purchase/invalid") << sku;
    EXPECT_EQ(Error(*player.client, "purchase/buy", Json::object()), "request/invalid");

    // Six refusals later the balances are still those left by the pack: 25 gems, and 6 + 2 = 8
    // reduces.
    const Json profile = Profile(player);
    EXPECT_EQ(profile.value("gems", 0), 25);
    EXPECT_EQ(profile.value("reduces", 0), 8);
    EXPECT_EQ(profile.value("tickets", 0), 5);
    EXPECT_EQ(player.client->Request("purchase/buy", {{"sku", "tickets_1"}})["data"].value("tickets", 0), 6);
}

TEST_F(EconomyProtocolTest, RewardedAdsAreCreditedForTheTokenHolderAndPushed) {
    Player viewer = SignedIn("Viewer");
    Player other = SignedIn("Bystander");

    // One gems reward adds 10: 100 + 10 = 110. The HTTP answer carries the new balances, and the
    // same balances are pushed to the player's game connection with the user id added.
    const FetchResult gems = Reward(viewer.userId, viewer.token, R"({"offer":"gems","platform":"android"})");
    ASSERT_EQ(gems.status, 200) << gems.error << gems.body;
    EXPECT_EQ(Json::parse(gems.body), Json({{"gems", 110}, {"tickets", 5}}));
    const auto push = viewer.client->Next();
    ASSERT_TRUE(push);
    EXPECT_EQ(Json::parse(*push), Json({{"type", "ad/rewarded"},
                                        {"data", {{"gems", 110}, {"tickets", 5}, {"user", viewer.userId}}}}));

    ASSERT_EQ(Reward(viewer.userId, viewer.token, {{"offer", "ticket"}}).status, 200);
    EXPECT_EQ(Json::parse(viewer.client->Next().value_or("{}"))["data"],
              Json({{"gems", 110}, {"tickets", 6}, {"user", viewer.userId}}));

    // The result is filled in while the list is built, so every request has already been sent when
    // the loop compares the statuses.
    struct Case {
        std::string what;
        FetchResult result;
        long status;
    };
    // The viewer's own token and a known offer: only the signature is wrong.
    const std::string genuine =
        Json({{"user", viewer.userId}, {"token", viewer.token}, {"data", "{\"offer\":\"gems\"}"}}).dump();
    // Each row spoils one thing. Doubts about who is asking (token, user, signature) give 403,
    // content that cannot be used gives 400, and a wrong method gives 405.
    const std::vector<Case> refused = {
        {"another player's token", Reward(viewer.userId, other.token, "{\"offer\":\"gems\"}"), 403},
        {"no token", Reward(viewer.userId, "", "{\"offer\":\"gems\"}"), 403},
        {"unknown user", Reward(987654, viewer.token, "{\"offer\":\"gems\"}"), 403},
        {"unknown offer", Reward(viewer.userId, viewer.token, "{\"offer\":\"gold\"}"), 400},
        {"offer data not JSON", Reward(viewer.userId, viewer.token, "gems"), 400},
        {"body not JSON", Confirm("user=1"), 400},
        {"unsigned", HttpsPost(Url("/ad/rewarded"), server.CaFile(), genuine), 403},
        {"signed with another secret",
         HttpsPost(Url("/ad/rewarded?signature=" + Server::AdSignature::Sign("guess", genuine)),
                   server.CaFile(), genuine),
         403},
        {"another body's signature",
         HttpsPost(Url("/ad/rewarded?signature=" +
                       Server::AdSignature::Sign(Server::AdSignature::LoadOrCreate(server.DataDir()),
                                                 genuine + " ")),
                   server.CaFile(), genuine),
         403},
        {"GET", HttpsGet(Url("/ad/rewarded"), server.CaFile()), 405},
    };
    for (const Case& entry : refused) EXPECT_EQ(entry.result.status, entry.status) << entry.what;
    // The bystander's token was sent with the viewer's id, and neither that nor any other refusal
    // credited the bystander.
    EXPECT_EQ(Profile(other).value("gems", 0), 100);

    // A daily share per player: the 20th reward of the day is the last.
    for (int view = 3; view <= 20; ++view)
        ASSERT_EQ(Reward(viewer.userId, viewer.token, "{\"offer\":\"gems\"}").status, 200) << view;
    // Two rewards before the refusals and 18 in the loop make 20, so the refused confirmations did
    // not use up the share.
    EXPECT_EQ(Reward(viewer.userId, viewer.token, "{\"offer\":\"gems\"}").status, 429);
    // The ticket reward counted towards the 20 but paid no gems, which leaves 1 + 18 = 19 gems
    // rewards: 290 gems.
    EXPECT_EQ(Profile(viewer).value("gems", 0), 100 + 19 * 10);
    EXPECT_EQ(Reward(other.userId, other.token, "{\"offer\":\"gems\"}").status, 200);
}

}  // namespace
}  // namespace ServerTesting

namespace ServerTesting {
namespace {

TEST(StoreCatalogueTest, TheShippedCatalogueLoadsWholeAndBadProductsAreSkipped) {
    const auto shipped = Server::StoreCatalogue::Load(VORLO_ASSET_DIR "/data/StoreDatabase.json");
    EXPECT_EQ(shipped.Size(), 11u);
    // ASSERT stops the test here, because the next lines dereference the pointer that an unknown
    // sku leaves null.
    ASSERT_NE(shipped.Product("booster_pack"), nullptr);
    EXPECT_EQ(shipped.Product("booster_pack")->cost.gems, 60);
    EXPECT_EQ(shipped.Product("booster_pack")->cost.logic, 0);  // the second cost is not charged

    // Builds the shape the catalogue reads: cost(1, 5) is {"items":[{"item":1,"amount":5}]}. The
    // extra braces make the list; payouts use the same shape.
    const auto cost = [](int item, int amount) {
        return Json{{"items", {{{"item", item}, {"amount", amount}}}}};
    };
    // Nine entries, of which only the first may survive. Each bad one is dropped by itself without
    // spoiling its neighbours.
    const Json products = {
        {{"sku", "good"}, {"costs", cost(1, 5)}, {"payouts", cost(2, 1)}},
        {{"sku", "good"}, {"costs", cost(1, 1)}, {"payouts", cost(2, 9)}},  // same sku: the first wins
        {{"costs", cost(1, 5)}},                                            // no sku
        {{"sku", "free"}, {"payouts", cost(2, 1)}},                         // no cost
        {{"sku", "zero"}, {"costs", cost(1, 0)}},                           // a cost of nothing
        {{"sku", "unknown item"}, {"costs", cost(99, 5)}},
        {{"sku", "negative payout"}, {"costs", cost(1, 5)}, {"payouts", cost(2, -3)}},
        {{"sku", "text amount"}, {"costs", {{"items", {{{"item", 1}, {"amount", "5"}}}}}}},
        "not an object",
    };
    const auto catalogue = Server::StoreCatalogue::FromJson({{"products", products}});
    EXPECT_EQ(catalogue.Size(), 1u);
    ASSERT_NE(catalogue.Product("good"), nullptr);
    // One ticket proves that the first "good" was kept; the duplicate would have paid 9.
    EXPECT_EQ(catalogue.Product("good")->payouts.tickets, 1);
    // A root that is not an object throws, unlike a single bad product. A file that cannot be
    // found gives an empty catalogue instead.
    EXPECT_THROW(Server::StoreCatalogue::FromJson(Json::array()), std::runtime_error);
    EXPECT_EQ(Server::StoreCatalogue::Load("/nonexistent/StoreDatabase.json").Size(), 0u);
}

}  // namespace
}  // namespace ServerTesting
