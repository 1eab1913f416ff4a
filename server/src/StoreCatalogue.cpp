// StoreCatalogue: reading products, their first cost and their payouts.
#include "StoreCatalogue.h"

#include "platform/core/Log.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Server {
namespace {

// The "items" of a cost or payout list ({"items":[{"item":..,"amount":..}, ...]}), or an empty array.
const Json& Entries(const Json& product, const char* list) {
    // Static, so the returned reference stays valid after the call.
    static const Json kNone = Json::array();
    // A missing list and one that is not an object both count as empty: without costs the product
    // is skipped, without payouts it is kept.
    if (!product.contains(list) || !product[list].is_object()) return kNone;
    const Json& items = (*product.find(list))["items"];
    return items.is_array() ? items : kNone;
}

// Fills item and amount as it goes, so they mean something only when it returns true. A missing
// amount reads as 0, which a payout may have but a cost may not.
bool ReadEntry(const Json& entry, std::int64_t& item, std::int64_t& amount) {
    if (!entry.is_object() || !entry.contains("item") || !entry["item"].is_number_integer()) return false;
    item = entry["item"].get<std::int64_t>();
    amount = entry.contains("amount") && entry["amount"].is_number_integer()
                 ? entry["amount"].get<std::int64_t>()
                 : 0;
    // The range applies to each entry, not to the sum; a negative payout would take from the
    // balance it should add to.
    return amount >= 0 && amount <= 1'000'000;
}

}  // namespace

// Used for costs and payouts alike, so both know the same item ids. It does not check the amount,
// which FromJson leaves to ReadEntry, and an unknown id leaves the balances untouched.
bool StoreCatalogue::AddItem(Balances& balances, std::int64_t item, std::int64_t amount) {
    switch (item) {
        case 1:
            balances.gems += amount;
            return true;
        case 2:
            balances.tickets += amount;
            return true;
        case 3:
            balances.logic += amount;
            return true;
        case 4:
            balances.skips += amount;
            return true;
        case 5:
            balances.reduces += amount;
            return true;
        case 6:
            balances.retries += amount;
            return true;
        case 7:
            balances.surveys += amount;
            return true;
        default:
            return false;
    }
}

StoreCatalogue StoreCatalogue::FromJson(const Json& catalogue) {
    if (!catalogue.is_object() || !catalogue.contains("products") || !catalogue["products"].is_array())
        throw std::runtime_error("no \"products\" array");
    StoreCatalogue result;
    for (const Json& product : catalogue["products"]) {
        // An entry that is not an object gets an empty sku and is skipped by the length check
        // below.
        const std::string sku = product.is_object() ? product.value("sku", std::string()) : std::string();
        auto skip = [&](const char* why) {
            Platform::Log::Warning("Store catalogue: product \"{}\" skipped: {}", sku, why);
        };
        if (sku.empty() || sku.size() > kMaxSkuLength) {
            skip("no sku, or one over 64 characters");
            continue;
        }
        // The result holds accepted products only, so one that was skipped does not block a later
        // one with the same sku.
        if (result.products.contains(sku)) {
            skip("a product before it has the same sku");
            continue;
        }
        StoreProduct entry{sku, {}, {}};
        const Json& costs = Entries(product, "costs");
        std::int64_t item = 0, amount = 0;
        // The order matters: costs[0] exists only if the list is not empty, and ReadEntry sets the
        // item and amount that the later tests use. Item 1 with amount 50 adds 50 to the cost's
        // gems.
        if (costs.empty() || !ReadEntry(costs[0], item, amount) || amount <= 0 ||
            !AddItem(entry.cost, item, amount)) {
            skip("its first cost is missing or names no store item");
            continue;
        }
        bool payoutsKnown = true;
        // After the first bad payout nothing more is added, and the partial sum is dropped with
        // the entry. Two ticket payouts of 10 and 5 add up to 15.
        for (const Json& payout : Entries(product, "payouts"))
            payoutsKnown =
                payoutsKnown && ReadEntry(payout, item, amount) && AddItem(entry.payouts, item, amount);
        if (!payoutsKnown) {
            skip("a payout names no store item or has a negative amount");
            continue;
        }
        // Stored only after every check has passed, so the map never holds a half-read product.
        result.products.emplace(sku, std::move(entry));
    }
    return result;
}

StoreCatalogue StoreCatalogue::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Platform::Log::Warning("Store catalogue {} cannot be read: the store sells nothing", path);
        return {};
    }
    std::stringstream text;
    text << file.rdbuf();
    // Text that does not parse and a catalogue without products both end in the handler, so the
    // caller gets an empty catalogue rather than an exception.
    try {
        return FromJson(Json::parse(text.str()));
    } catch (const std::exception& failure) {
        Platform::Log::Error("Store catalogue {} is not usable ({}): the store sells nothing", path,
                             failure.what());
        return {};
    }
}

// The map's transparent comparison finds the sku without building a string. The pointer leads into
// this catalogue, so it must not be used after the catalogue is gone; an unknown sku gives null.
const StoreProduct* StoreCatalogue::Product(std::string_view sku) const {
    const auto found = products.find(sku);
    return found == products.end() ? nullptr : &found->second;
}

}  // namespace Server
