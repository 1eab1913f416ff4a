// StoreDatabase: the store catalogue shipped with the app ("StoreDatabase"): its shelves, its products
// with their prices and payouts, and where each currency or booster is defined. The game server
// prices against the same file, so a product is known on both sides by its sku.
//
// Reading is strict where money is concerned: an entry with a member of the wrong type, an unknown
// shelf or store item, a price that is not positive, or the sku of an earlier product is logged and
// left out, so the store shows only what it can sell. A missing member takes the new record's default.
#pragma once

#include "audio/SongGroup.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class ValueType { DisplayObject = 0, Number = 1, Float = 2, String = 3, SongGroup = 4 };

struct StoreCategory {
    std::int32_t id = 0;
    std::string name;
    std::string titleKey = "Untitled Category";
    std::string descriptionKey = "This is a Product Category";
};

struct ProductCost {
    std::int32_t item = 0;
    std::int32_t amount = 0;
};

struct ProductCostList {
    std::vector<ProductCost> items;
};

// One extra value attached to a payout; `type` says which of the value fields is used.
struct PayoutMeta {
    std::int32_t id = 0;
    std::string key;
    ValueType type = ValueType::DisplayObject;
    std::string gameObjPath;
    std::int64_t n = 0;
    float f = 0;
    std::string s;
    Quarvel::Audio::Music::SongGroup songGroup;

    // The asset the display object's path names (relative to the assets), resolved on first use and
    // kept; none for a path that breaks the resource rule (logged once) or an empty one.
    const std::optional<std::string>& DisplayObject() const;

  private:
    mutable bool resolved = false;
    mutable std::optional<std::string> displayObject;
};

struct Payout {
    std::int32_t item = 0;
    std::vector<PayoutMeta> metadata;
    bool hasAmount = false;  // as written; a purchase pays `amount` in any case
    std::int32_t amount = 0;

    const PayoutMeta* GetMetaById(std::int32_t metaId) const;
    const PayoutMeta* GetMetaByKey(std::string_view metaKey) const;
};

struct PayoutList {
    std::vector<Payout> items;
};

struct ProductDefinition {
    std::string sku;
    std::int32_t id = 0;
    std::string name = "New Product";
    std::string desc;
    std::int32_t nameLocaleId = 0;
    std::int32_t descLocaleId = 0;
    ProductCostList costs;
    PayoutList payouts;
    std::int32_t category = 0;
    std::string iconPath;

    // The current locale's texts of nameLocaleId and descLocaleId.
    std::string Name() const;
    std::string Desc() const;
    // The picture iconPath names (relative to the assets), resolved on first use and kept; none for
    // an empty path, or one that breaks the resource rule (logged once).
    const std::optional<std::string>& Icon() const;

  private:
    mutable bool iconResolved = false;
    mutable std::optional<std::string> icon;
};

struct StoreItemDefinition {
    std::int32_t id = 0;
    std::string path;  // resource path of the item's definition
};

class StoreDatabase {
  public:
    // Prices and payouts above this are refused, as the server refuses them.
    static constexpr std::int32_t MaxAmount = 1'000'000;
    // The server knows no longer sku.
    static constexpr std::size_t MaxSkuLength = 64;

    std::vector<StoreCategory> categories;
    std::vector<ProductDefinition> products;
    std::vector<StoreItemDefinition> items;

    const StoreItemDefinition* GetItem(std::int32_t itemId) const;
    const StoreCategory* GetCategory(std::int32_t categoryId) const;
    // The first product with exactly this sku.
    const ProductDefinition* GetProduct(std::string_view sku) const;

    // The valid entries of a catalogue document; every entry left out is logged with its reason.
    static StoreDatabase FromJson(const nlohmann::json& document);
    // The shipped file; a missing or unreadable one gives an empty catalogue (logged).
    static StoreDatabase Load(const std::string& path);
};

// The asset a resource path names ("Art/Resources/store/icons/gems.png" → "store/icons/gems.png"):
// none for an empty path; for one that breaks the resource rule, `invalidMessage` is logged as an
// error and none is returned.
std::optional<std::string> StoreAsset(std::string_view resourcePath, const char* invalidMessage);
