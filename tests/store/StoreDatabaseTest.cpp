// The catalogue: bad entries are logged and left out while the valid ones stay, broken documents give
// an empty store, resource paths follow the shipped-asset rule, store items are bound to their profile
// counters, and the shipped catalogue is whole and agrees with the server's fixed item ids.
#include "StoreFixture.h"

#include "locale/TempAssets.h"
#include "platform/core/Paths.h"
#include "store/StoreItem.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

using Platform::LogLevel;
using Testing::LogCapture;
using Testing::SmallCatalogue;
using Json = nlohmann::json;

namespace {

// The skus come back in catalogue order, so comparing this list with an expected one checks which
// entries survived and also that their order was kept.
std::vector<std::string> Skus(const StoreDatabase& database) {
    std::vector<std::string> skus;
    for (const auto& product : database.products) skus.push_back(product.sku);
    return skus;
}

TEST(StoreDatabase, ReadsEveryFieldAndGivesMissingMembersTheirDefaults) {
    Json document = SmallCatalogue();
    document["products"][0]["desc"] = "50 gems";
    document["products"][0]["id"] = 9;
    document["products"][0]["iconPath"] = "Assets/Resources/store/products/gems_50.png";
    document["products"][0]["payouts"]["items"][0]["hasAmount"] = true;
    // Json::array keeps the outer list an array, while each inner list of key and value pairs
    // becomes one object. The value 5000000000 is above the 32-bit maximum of 2147483647, so it
    // comes back whole only if n is held in a wider type.
    document["products"][0]["payouts"]["items"][0]["metadata"] = Json::array(
        {{{"id", 2}, {"key", "glow"}, {"type", 1}, {"n", 5000000000LL}},
         {{"id", 3}, {"key", "tune"}, {"type", 4}, {"songGroup", {{"id", 1}, {"name", "lobby"}}}}});
    const auto database = StoreDatabase::FromJson(document);

    // This has to be an ASSERT: products[0] and products[2] are indexed below, and a shorter list
    // would make those reads run past its end.
    ASSERT_EQ(Skus(database), (std::vector<std::string>{"gems_50", "booster_answer_3", "booster_pack"}));
    const auto& gems = database.products[0];
    EXPECT_EQ(gems.id, 9);
    EXPECT_EQ(gems.desc, "50 gems");
    EXPECT_EQ(gems.category, 1);
    EXPECT_EQ(gems.costs.items[0].item, 3);
    EXPECT_EQ(gems.costs.items[0].amount, 1000);
    const auto& payout = gems.payouts.items[0];
    EXPECT_TRUE(payout.hasAmount);
    EXPECT_EQ(payout.amount, 50);
    ASSERT_NE(payout.GetMetaByKey("glow"), nullptr);
    EXPECT_EQ(payout.GetMetaByKey("glow")->n, 5000000000LL);
    EXPECT_EQ(payout.GetMetaById(3)->songGroup.name, "lobby");
    EXPECT_EQ(payout.GetMetaByKey("Glow"), nullptr) << "keys match exactly";
    EXPECT_EQ(payout.GetMetaById(4), nullptr);
    // Everything up to and including "Resources/" is cut from the path, so
    // "Assets/Resources/store/products/gems_50.png" becomes "store/products/gems_50.png".
    EXPECT_EQ(gems.Icon(), "store/products/gems_50.png");

    const auto& pack = database.products[2];
    EXPECT_EQ(pack.name, "Booster Pack");
    EXPECT_EQ(pack.id, 0) << "a missing member takes the new record's default";
    EXPECT_EQ(pack.desc, "");
    EXPECT_EQ(pack.Icon(), std::nullopt) << "no icon path, no icon";
    EXPECT_EQ(database.GetCategory(1)->titleKey, "Untitled Category");
    EXPECT_EQ(database.GetCategory(4)->descriptionKey, "This is a Product Category");
    // Lookup goes by id and not by position. The shelves have ids 1 and 4, so 2 finds nothing
    // although there are two of them; in the same way GetItem(3) finds the second item entry and
    // GetItem(2) finds none.
    EXPECT_EQ(database.GetCategory(2), nullptr);
    EXPECT_EQ(database.GetItem(3)->path, "Assets/Resources/store/items/logic.json");
    EXPECT_EQ(database.GetItem(2), nullptr);
    EXPECT_EQ(database.GetProduct("Gems_50"), nullptr) << "skus match exactly";
}

// Each case spoils the small catalogue in one way; the spoilt entry goes, the rest stay.
TEST(StoreDatabase, ABadEntryIsLoggedAndLeftOutWhileTheValidOnesStay) {
    // A case changes a fresh copy of the catalogue through `spoil`. `logged` may be just a piece
    // of the message: the first case spells out the entry and the reason, the second gives the
    // reason alone.
    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
        std::vector<std::string> skus;  // what is left
        const char* logged;
    };
    // Left over when products[0], the gems product, is dropped. The cases that use it touch that
    // one entry, so both boosters must come through unharmed.
    const std::vector<std::string> noGems{"booster_answer_3", "booster_pack"};
    // The bounds differ by side: a cost must lie within 1 to 1000000 and a payout within 0 to
    // 1000000, so 0 is refused as a price. Losses also cascade. Shelf 4 holds both boosters, so
    // losing it leaves gems_50 alone; item 1 is paid or charged by all three products, so losing
    // it empties the list.
    const std::vector<Case> cases{
        {"a price given as text", [](Json& d) { d["products"][0]["costs"]["items"][0]["amount"] = "1000"; },
         noGems, "products entry 0 left out: \"amount\" is not a 32-bit whole number"},
        {"a price beyond 32 bits",
         [](Json& d) { d["products"][0]["costs"]["items"][0]["amount"] = 5000000000LL; }, noGems,
         "\"amount\" is not a 32-bit whole number"},
        {"a price of nothing", [](Json& d) { d["products"][0]["costs"]["items"][0]["amount"] = 0; }, noGems,
         "a cost's amount 0 is not within 1 to 1000000"},
        {"a negative price", [](Json& d) { d["products"][0]["costs"]["items"][0]["amount"] = -50; }, noGems,
         "a cost's amount -50 is not within 1 to 1000000"},
        {"a price above the server's bound",
         [](Json& d) { d["products"][0]["costs"]["items"][0]["amount"] = 1000001; }, noGems,
         "a cost's amount 1000001"},
        {"a negative payout", [](Json& d) { d["products"][0]["payouts"]["items"][0]["amount"] = -5; }, noGems,
         "a payout's amount -5 is not within 0 to 1000000"},
        {"no price at all", [](Json& d) { d["products"][0].erase("costs"); }, noGems, "it has no price"},
        {"an empty price list", [](Json& d) { d["products"][0]["costs"]["items"] = Json::array(); }, noGems,
         "it has no price"},
        {"costs that are no list object", [](Json& d) { d["products"][0]["costs"] = Json::array(); }, noGems,
         "\"costs\" is not an object"},
        {"a price in an unknown item", [](Json& d) { d["products"][0]["costs"]["items"][0]["item"] = 2; },
         noGems, "a cost names store item 2, which is not in the catalogue"},
        {"a payout in an unknown item", [](Json& d) { d["products"][0]["payouts"]["items"][0]["item"] = 8; },
         noGems, "a payout names store item 8"},
        {"an unknown shelf", [](Json& d) { d["products"][0]["category"] = 3; }, noGems,
         "category 3 is not in the catalogue"},
        {"no sku", [](Json& d) { d["products"][0].erase("sku"); }, noGems, "it has no sku"},
        {"a sku the server would not take", [](Json& d) { d["products"][0]["sku"] = std::string(65, 'g'); },
         noGems, "its sku is over 64 characters"},
        {"a sku as a number", [](Json& d) { d["products"][0]["sku"] = 50; }, noGems, "\"sku\" is not a text"},
        {"a product that is no object", [](Json& d) { d["products"][0] = "gems_50"; }, noGems,
         "the entry is not an object"},
        {"a metadata type out of range",
         [](Json& d) {
             // The braces make an array with one object in it, {"type": 9}. One bad metadata
             // record is enough to drop the whole product, not just the record or its payout.
             d["products"][0]["payouts"]["items"][0]["metadata"] = Json::array({{{"type", 9}}});
         },
         noGems, "metadata type 9 is none of 0 to 4"},
        {"a sku sold twice",
         [](Json& d) {
             // The copy is appended after the three existing products, which is why the message
             // speaks of entry 3. Only skus are compared here, so this case can't tell which of
             // the two was kept; the next test does that by name.
             Json copy = d["products"][0];
             copy["name"] = "Second";
             d["products"].push_back(copy);
         },
         {"gems_50", "booster_answer_3", "booster_pack"},
         "products entry 3 left out: an earlier product has"},
        {"a shelf id used twice",
         [](Json& d) {
             // The new shelf lands at index 2 and is refused because id 1 is taken. Shelf 1 itself
             // remains, so gems_50 still has a category to belong to and no product is lost.
             d["categories"].push_back({{"id", 1}, {"name", "Again"}});
         },
         {"gems_50", "booster_answer_3", "booster_pack"},
         "categories entry 2 left out: an earlier category"},
        {"a shelf that is no object, taking its products with it",
         [](Json& d) { d["categories"][1] = 4; },
         {"gems_50"},
         "category 4 is not in the catalogue"},
        {"an item that is no object, taking the products paid in it",
         [](Json& d) { d["items"][0] = Json::array(); },
         {} /* every product pays or costs gems */,
         "items entry 0 left out: the entry is not an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case keeps a message logged by an earlier case from satisfying
        // the check below. The document is rebuilt for the same reason, since `spoil` changes it
        // in place.
        LogCapture log;
        Json document = SmallCatalogue();
        c.spoil(document);
        const auto database = StoreDatabase::FromJson(document);
        EXPECT_EQ(Skus(database), c.skus);
        EXPECT_TRUE(log.Has(LogLevel::Error, c.logged));
    }
}

TEST(StoreDatabase, TheFirstOfTwoProductsWithOneSkuIsTheOneSold) {
    Json document = SmallCatalogue();
    Json copy = document["products"][0];
    // The name is the one difference between the two entries, so it shows which of them GetProduct
    // returns.
    copy["name"] = "Second";
    document["products"].push_back(copy);
    const auto database = StoreDatabase::FromJson(document);
    EXPECT_EQ(database.GetProduct("gems_50")->name, "Handful of Gems");
}

TEST(StoreDatabase, ADocumentThatIsNoCatalogueGivesAnEmptyStore) {
    Testing::TempAssets assets;
    struct Case {
        const char* what;
        std::string content;  // empty: no file at all
        const char* logged;
    };
    // The cases fail at successive stages: opening the file, parsing it, finding an object at the
    // top, and finding an array under "products". "[1, 2]" is valid JSON and so gets past the
    // parser, but has no members to read.
    const std::vector<Case> cases{
        {"no file", "", "cannot be read; the store is empty"},
        {"not JSON", "{\"products\": [", "is not valid JSON; the store is empty"},
        {"not an object", "[1, 2]", "Store Database is not a JSON object"},
        {"products that are no array", R"({"categories": [], "items": [], "products": {"sku": "x"}})",
         "\"products\" is not an array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // none.json is never written, so the path is well formed but leads to no file. The other
        // cases overwrite one and the same file, each with its own content.
        const std::string path = c.content.empty() ? assets.Path("data/none.json")
                                                   : assets.Write("data/StoreDatabase.json", c.content);
        const auto database = StoreDatabase::Load(path);
        EXPECT_TRUE(database.products.empty());
        EXPECT_TRUE(log.Has(LogLevel::Error, c.logged));
    }
}

TEST(StoreDatabase, ResourcePathsNameShippedAssetsAndABadOneIsLoggedOnce) {
    struct Case {
        const char* path;
        std::optional<std::string> asset;
    };
    // A path yields an asset if it has a Resources folder and a file name with a single extension.
    // "Gems.v2.png" fails on its second dot and "Art/Icons/Gems.png" on the absent folder. An
    // empty path also gives no asset, but counts as having no icon and not as an error.
    const Case cases[] = {
        {"Art/Resources/Icons/Gems.png", "Icons/Gems.png"},
        {"Art/Resources/Icons/Gems.v2.png", std::nullopt},
        {"Art/Icons/Gems.png", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        ProductDefinition product;
        product.iconPath = c.path;
        EXPECT_EQ(product.Icon(), c.asset);
        // The second call must give the same answer without logging again. For
        // "Art/Icons/Gems.png" the count below is therefore 1 after two calls, not 2.
        EXPECT_EQ(product.Icon(), c.asset) << "kept";
        const int messages = log.Count("Failed to Load Item Icon, path was invalid!");
        // The || binds before the ?:, so the expected count is 0 for a usable or an empty path and
        // 1 otherwise. The count is taken before DisplayObject runs on the same path, which keeps
        // that call's messages out of it.
        EXPECT_EQ(messages, c.asset || std::string(c.path).empty() ? 0 : 1);

        PayoutMeta meta;
        meta.gameObjPath = c.path;
        EXPECT_EQ(meta.DisplayObject(), c.asset);
    }
    LogCapture log;
    EXPECT_EQ(StoreItem::Load("Assets/Store/gems.json"), std::nullopt);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Failed to Load StoreItem, path was invalid!"));
}

TEST(StoreItemDefinitions, ABrokenDefinitionFileLoadsNoItem) {
    Testing::TempAssets assets;
    // Each text breaks one rule: a known kind, a present id, a text icon, complete JSON. A member
    // of the wrong type rejects the whole item, unlike one left out of a catalogue record, which
    // may take a default.
    const std::pair<const char*, const char*> cases[] = {
        {"{\"kind\": \"Diamonds\", \"id\": 1}", "\"kind\" names no store item kind"},
        {"{\"kind\": \"Gems\"}", "\"id\" is missing"},
        {"{\"kind\": \"Gems\", \"id\": 1, \"icon\": 4}", "\"icon\" is not a text"},
        {"{\"kind\": \"Gems\",", "is not valid JSON"},
    };
    for (const auto& [content, logged] : cases) {
        SCOPED_TRACE(content);
        LogCapture log;
        // Each round replaces the same file, and the expected message changes with it, so Load has
        // to read the file anew on every call. The path it is given maps to this one once
        // "Assets/Resources/" is cut off.
        assets.Write("store/items/gems.json", content);
        EXPECT_EQ(StoreItem::Load("Assets/Resources/store/items/gems.json"), std::nullopt);
        EXPECT_TRUE(log.Has(LogLevel::Error, logged));
    }
    LogCapture log;
    // This path passes the shape rule and fails only when the file is opened, so the message is
    // about reading and not about an invalid path.
    EXPECT_EQ(StoreItem::Load("Assets/Resources/store/items/missing.json"), std::nullopt);
    EXPECT_TRUE(log.Has(LogLevel::Error, "cannot be read"));
}

class StoreItems : public Testing::StoreFixture {};

TEST_F(StoreItems, EachKindIsBoundToItsOwnProfileCounter) {
    const std::pair<StoreItemKind, std::int32_t Profile::*> bindings[] = {
        {StoreItemKind::Gems, &Profile::gems},
        {StoreItemKind::GameTickets, &Profile::tickets},
        {StoreItemKind::Logic, &Profile::logic},
        {StoreItemKind::BoosterAnswer, &Profile::skips},
        {StoreItemKind::BoosterReduce, &Profile::reduces},
        {StoreItemKind::BoosterRefresh, &Profile::retries},
        {StoreItemKind::BoosterSurvey, &Profile::surveys},
    };
    for (const auto& [kind, counter] : bindings) {
        // A full copy is needed, not a reference: Reward is handed no profile and changes the
        // local one that `profile` points to, so a reference would compare the counter with
        // itself.
        Profile before = *profile;
        StoreItem item;
        item.kind = kind;
        item.Reward(nullptr, 7, 1);
        EXPECT_EQ((*profile).*counter, before.*counter + 7) << static_cast<int>(kind);
        // The other six counters must stay put. Without this, an item that added to two counters
        // at once would still pass the check above.
        for (const auto& [other, otherCounter] : bindings)
            if (other != kind) {
                EXPECT_EQ((*profile).*otherCounter, before.*otherCounter);
            }
    }
}

TEST_F(StoreItems, RewardScalesAndTruncatesAndHasComparesWithTheCounter) {
    // No kind is set here, and the checks below show that a default item works on the gems
    // counter.
    StoreItem gems;
    profile->gems = 0;
    EXPECT_TRUE(gems.Has(0)) << "nothing is always held";
    gems.Reward(nullptr, 3, 1.5f);
    EXPECT_EQ(profile->gems, 4) << "4.5 truncated";
    gems.Reward(nullptr, -10, 1);
    EXPECT_EQ(profile->gems, -6) << "a negative amount subtracts, below 0 too";
    // -3 times 1.5 is -4.5, which becomes -4, and -6 - 4 is -10. Rounding down would give -5 and
    // leave -11, so this line tells the two apart where a positive amount could not.
    gems.Reward(nullptr, -3, 1.5f);
    EXPECT_EQ(profile->gems, -10) << "-4.5 truncated toward zero";
    profile->gems = 4;
    EXPECT_FALSE(gems.Has(5));
    EXPECT_TRUE(gems.Has(4));
}

// The server's store item ids are fixed; the shipped definitions must say the same, or the client
// would check the wrong balance before it asks.
TEST(ShippedCatalogue, IsWholeAndAgreesWithTheServersItemIds) {
    // The capture has to exist before Instance() is called, because the catalogue is loaded in
    // that call and the messages checked below are logged then.
    LogCapture log;
    auto& store = StoreManager::Instance();
    EXPECT_FALSE(log.Mentions("left out"));
    std::ifstream file(Platform::Paths::Asset("data/StoreDatabase.json"));
    // The last argument turns exceptions off: a missing or broken file gives a discarded value,
    // which the is_object check then reports as an ordinary failure. This raw copy supplies a
    // product count that the loader has had no chance to reduce.
    const auto shipped = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(shipped.is_object());
    EXPECT_EQ(store.database.products.size(), shipped["products"].size()) << "every product is sold";
    EXPECT_TRUE(log.Has(LogLevel::Info, fmt::format("Store Database Loaded! {} total Product Definitions.",
                                                    store.database.products.size())));

    // Changing an id in the shipped catalogue or a kind in an item's definition breaks a pair
    // here. Both sides have to move together with the server.
    const std::pair<std::int32_t, StoreItemKind> serverIds[] = {
        {1, StoreItemKind::Gems},          {2, StoreItemKind::GameTickets},
        {3, StoreItemKind::Logic},         {4, StoreItemKind::BoosterAnswer},
        {5, StoreItemKind::BoosterReduce}, {6, StoreItemKind::BoosterRefresh},
        {7, StoreItemKind::BoosterSurvey},
    };
    // An empty optional counts as not existing, so an entry with no icon fails just as one whose
    // icon file is absent does.
    const auto exists = [](const std::optional<std::string>& asset) {
        return asset && std::filesystem::is_regular_file(Platform::Paths::Asset(*asset));
    };
    for (const auto& [id, kind] : serverIds) {
        const StoreItem* item = store.GetItem(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->kind, kind) << id;
        EXPECT_TRUE(exists(item->icon)) << id;
        // rfind with position 0 looks only at the start of the text and returns 0 when the name
        // begins with the marker for an unknown locale key. Any other name gives npos, which
        // passes.
        EXPECT_NE(item->Name().rfind("InvalidLocaleKey", 0), 0u) << item->localeKey;
    }
    for (const auto& product : store.database.products) {
        EXPECT_TRUE(exists(product.Icon())) << product.sku;
        EXPECT_FALSE(product.payouts.items.empty()) << product.sku;
    }
    // The set drops repeats, so it holds each shelf number in use once. Equality works both ways:
    // an empty shelf fails, and so does a product on a shelf outside 1 to 4.
    std::set<std::int32_t> shelves;
    for (const auto& product : store.database.products) shelves.insert(product.category);
    EXPECT_EQ(shelves, (std::set<std::int32_t>{1, 2, 3, 4})) << "every shelf has something on it";
}

}  // namespace
