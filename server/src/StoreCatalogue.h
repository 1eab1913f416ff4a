// StoreCatalogue: the products the store sells, read from the catalogue file the client ships
// (assets/data/StoreDatabase.json), so both sides know the same skus, prices and payouts. A
// purchase charges a product's first cost. Store item ids are fixed: 1 gems, 2 tickets, 3 logic,
// 4 answer boosters (skips), 5 reduce boosters, 6 refresh boosters (retries), 7 survey boosters.
#pragma once

#include "AccountStore.h"
#include "Json.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Server {

struct StoreProduct {
    std::string sku;
    Balances cost;     // the first cost, as a positive amount of one counter
    Balances payouts;  // every payout added up
};

class StoreCatalogue {
  public:
    static constexpr std::size_t kMaxSkuLength = 64;

    StoreCatalogue() = default;
    // Products with a sku, at least one cost and known store items; any other product is skipped
    // with a warning (the first of two products with one sku wins, as on the client). Throws
    // std::runtime_error when the text is not a catalogue at all.
    static StoreCatalogue FromJson(const Json& catalogue);
    // A missing or unreadable file gives an empty catalogue (logged): nothing can be bought.
    static StoreCatalogue Load(const std::string& path);

    const StoreProduct* Product(std::string_view sku) const;
    std::size_t Size() const { return products.size(); }

    // The balance an item id stands for, amount added to it; false for an unknown id.
    static bool AddItem(Balances& balances, std::int64_t item, std::int64_t amount);

  private:
    std::map<std::string, StoreProduct, std::less<>> products;
};

}  // namespace Server
