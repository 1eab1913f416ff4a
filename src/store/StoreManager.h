// StoreManager: the store's single instance. It holds the catalogue, loads the store items on first
// use, and buys products through the game server.
//
// A purchase is the server's to decide: the client checks its own copy of the balance first (so a
// player who plainly cannot pay sends nothing), asks with "purchase/buy", and changes the local
// balances only from the server's reply, which carries every balance after the purchase. Nothing is
// credited while the server has not said so, and nothing is bought while the connection is down.
// One purchase of a product waits for its reply at a time: a second tap on it meanwhile is ignored.
// Main thread only.
#pragma once

#include "store/StoreDatabase.h"
#include "store/StoreItem.h"
#include "util/Event.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Quarvel::API {
struct APIResponse;
}

// The outcome a purchase reports to its caller. The spelling of InsufficentCurrency is the game's own.
enum class StorePurchaseError {
    None = 0,                 // bought; the balances are the server's
    InsufficentCurrency = 1,  // the player cannot pay for it (known locally or said by the server)
    Failed = 2,               // not bought: no connection, or the server refused; nothing changed
    Busy = 3,                 // a purchase of this product still waits for the server; this one is dropped
};

class StoreManager {
  public:
    using PurchaseCallback = std::function<void(StorePurchaseError)>;

    // How long a purchase may wait for its reply before another of the same product may go out. A
    // reply lost with a dropped connection never comes; the next tap then also reloads the balances.
    static constexpr std::chrono::milliseconds ReplyWait{20'000};

    // Created on first use with the shipped catalogue; lives until the process ends.
    static StoreManager& Instance();

    // Replaces the catalogue and forgets the loaded items (tests and tools).
    void UseDatabase(StoreDatabase replacement);

    const StoreItem* GetItem(std::int32_t itemId);
    const ProductDefinition* GetProduct(std::string_view sku) const { return database.GetProduct(sku); }
    const StoreCategory* GetCategory(std::int32_t categoryId) const {
        return database.GetCategory(categoryId);
    }

    // Buys `product`, paying `cost` (one of its costs; the server charges the first). `callback` (may
    // be empty) hears the outcome once; without a cost it logs an error and is not called.
    void Buy(const ProductDefinition& product, const ProductCost* cost, PurchaseCallback callback);
    // Whether a purchase of the product waits for the server.
    bool IsPending(std::string_view sku) const;

    // Asks the server for the player's balances again, when the local copy is known to be off.
    void ReloadBalances();

    // Raised after a reply changed the local balances.
    Quarvel::Event<> OnBalancesChanged;

    StoreDatabase database;

  private:
    StoreManager();
    void OnReply(const std::string& sku, const Quarvel::API::APIResponse& reply,
                 const PurchaseCallback& callback);

    std::map<std::int32_t, std::optional<StoreItem>> loadedItems;  // a failed load is kept too
    struct Waiting {
        std::int64_t sentAt = 0;  // steady ms
        std::int32_t request = 0;
    };
    std::map<std::string, Waiting, std::less<>> pending;  // by sku
};
