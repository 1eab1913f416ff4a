// StoreManager: the catalogue's loading and "purchase/buy".
#include "store/StoreManager.h"

#include "net/API.h"
#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "persist/Player.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Time.h"
#include "social/ProfileManager.h"

#include <array>
#include <utility>

namespace {

using Platform::Log;
using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;

// The balances a "purchase/bought" reply carries, by member, and the counter each one is.
constexpr std::array<std::pair<const char*, StoreItemKind>, 7> kBalances{{
    {"gems", StoreItemKind::Gems},
    {"logic", StoreItemKind::Logic},
    {"tickets", StoreItemKind::GameTickets},
    {"skips", StoreItemKind::BoosterAnswer},
    {"surveys", StoreItemKind::BoosterSurvey},
    {"reduces", StoreItemKind::BoosterReduce},
    {"retries", StoreItemKind::BoosterRefresh},
}};

// The send times in pending and the checks against ReplyWait all read this one clock, so their
// difference is a true waiting time in milliseconds.
std::int64_t Steady() {
    return Platform::Time::Instance().SteadyMillis();
}

}  // namespace

StoreManager& StoreManager::Instance() {
    static StoreManager* instance = new StoreManager();  // never torn down, like the other managers
    return *instance;
}

// Only the catalogue is read here; each store item's own file waits until GetItem first asks for
// it.
StoreManager::StoreManager() {
    Log::Info("Initializing Store Manager... Loading Store Database...");
    database = StoreDatabase::Load(Platform::Paths::Asset("data/StoreDatabase.json"));
    Log::Info("Store Database Loaded! {} total Product Definitions.", database.products.size());
}

// The cache must go with the old catalogue, because GetItem looks there first and would go on
// returning the old items. Pointers it handed out earlier dangle after this call. Purchases in
// pending are left as they are.
void StoreManager::UseDatabase(StoreDatabase replacement) {
    database = std::move(replacement);
    loadedItems.clear();
}

// The result of a load is kept by id, a failed one as an empty optional, so later calls return
// null without reading the file or logging again. An id the catalogue lacks is not kept. The
// pointer leads into a map node, so it stays valid while other items load, until UseDatabase
// clears the map.
const StoreItem* StoreManager::GetItem(std::int32_t itemId) {
    if (auto it = loadedItems.find(itemId); it != loadedItems.end())
        return it->second ? &*it->second : nullptr;
    const StoreItemDefinition* definition = database.GetItem(itemId);
    if (!definition) return nullptr;
    auto item = StoreItem::Load(definition->path);
    // If the catalogue's entry for item 7 leads to a file whose id is 9, using it would check the
    // price against the wrong item. It is dropped and kept as a failed load.
    if (item && item->id != itemId) {
        Log::Error("Store item {} names itself {}; it is not used", definition->path, item->id);
        item.reset();
    }
    auto& kept = loadedItems[itemId] = std::move(item);
    return kept ? &*kept : nullptr;
}

// An entry sent at 1,000 still waits at 20,999 but not at 21,000. The overdue entry stays in the
// map until Buy or its late reply removes it.
bool StoreManager::IsPending(std::string_view sku) const {
    const auto it = pending.find(sku);
    return it != pending.end() && Steady() - it->second.sentAt < ReplyWait.count();
}

// The local checks run first and the pending entry is made last, so an attempt turned down here
// leaves nothing behind that would block the next tap.
void StoreManager::Buy(const ProductDefinition& product, const ProductCost* cost, PurchaseCallback callback) {
    Log::Info("Buying {}", product.sku);
    if (!cost) {
        Log::Error("Cannot buy {} without a cost", product.sku);
        return;
    }
    // It refers to the parameter itself, so it may be used only until callback is moved into the
    // reply handler below.
    const auto report = [&callback](StorePurchaseError outcome) {
        if (callback) callback(outcome);
    };
    if (auto it = pending.find(product.sku); it != pending.end()) {
        if (Steady() - it->second.sentAt < ReplyWait.count()) {
            Log::Info("A purchase of {} already waits for the server; this tap is dropped", product.sku);
            report(StorePurchaseError::Busy);
            return;
        }
        // Its reply was lost: whether it went through, only the server knows.
        Log::Warning("The purchase of {} had no reply; reloading the balances", product.sku);
        // Erased before the remaining checks, so if one of them stops this attempt, the next tap
        // does not find the same overdue entry and reload again.
        pending.erase(it);
        ReloadBalances();
    }
    const StoreItem* item = GetItem(cost->item);
    if (!item) {
        Log::Error("Cannot buy {}: its price names store item {}, which does not load", product.sku,
                   cost->item);
        report(StorePurchaseError::Failed);
        return;
    }
    if (!item->Has(cost->amount)) {
        report(StorePurchaseError::InsufficentCurrency);
        return;
    }
    if (!Quarvel::API::API::Instance().IsConnected()) {
        Log::Warning("Not buying {}: there is no connection to the server", product.sku);
        report(StorePurchaseError::Failed);
        return;
    }
    Quarvel::API::APIMessage request(Quarvel::API::Messages::PurchaseBuy, {{"sku", product.sku}});
    // Recorded before Send, so a reply finds its entry however early it comes. The request id lets
    // OnReply tell this purchase from an earlier one of the same product.
    pending[product.sku] = {Steady(), request.Id()};
    // The handler owns copies of the sku and the callback, since product is only a reference that
    // may be gone when the reply comes. The bare this is fine because the single instance is never
    // destroyed.
    request.Send([this, sku = product.sku, callback = std::move(callback)](const APIResponse& reply) {
        OnReply(sku, reply, callback);
    });
}

// Only the removal from pending depends on the request id. A late reply is otherwise handled in
// full: its balances are written and its own callback is called.
void StoreManager::OnReply(const std::string& sku, const APIResponse& reply,
                           const PurchaseCallback& callback) {
    // A late reply to a purchase given up on leaves a newer one of the same product waiting.
    if (auto it = pending.find(sku); it != pending.end() && it->second.request == reply.id) pending.erase(it);
    const auto report = [&callback](StorePurchaseError outcome) {
        if (callback) callback(outcome);
    };
    if (reply.isError) {
        if (reply.error == Quarvel::API::Errors::PurchaseInsufficient) {
            // The local copy said it could be paid: it is out of date.
            ReloadBalances();
            report(StorePurchaseError::InsufficentCurrency);
            return;
        }
        Log::Warning("The server refused the purchase of {}: {}", sku, reply.error);
        report(StorePurchaseError::Failed);
        return;
    }
    const auto& data = DataReader::Data(reply);
    // All balances are read before one is written, so a reply that lacks a single member changes
    // no counter and leads to a reload instead of a mix of old and new values.
    std::array<std::optional<std::int32_t>, kBalances.size()> balances;
    bool complete = true;
    for (std::size_t i = 0; i < kBalances.size(); ++i) {
        balances[i] = DataReader::Int32(data, kBalances[i].first);
        complete = complete && balances[i].has_value();
    }
    const auto profile = ProfileManager::Instance().LocalProfile();
    if (!complete || !profile) {
        // Bought, but the reply does not say what the balances are now: ask for them.
        Log::Warning("The reply to the purchase of {} lacks its balances; reloading them", sku);
        ReloadBalances();
        // The server accepted the purchase, so the outcome is None even though the new balances
        // have yet to be loaded.
        report(StorePurchaseError::None);
        return;
    }
    for (std::size_t i = 0; i < kBalances.size(); ++i)
        StoreItem::Counter(*profile, kBalances[i].second) = *balances[i];
    Log::Info("Bought {}", sku);
    // Raised once all counters are written, so listeners read a consistent set, and before the
    // report, so they have been told by the time the callback runs.
    OnBalancesChanged.Raise();
    report(StorePurchaseError::None);
}

// Does nothing while the user id is 0. The handler ignores the profile it is given and only raises
// the event, so listeners must fetch the local profile themselves, as StoreWindow::RenderBalances
// does.
void StoreManager::ReloadBalances() {
    const auto userId = static_cast<std::int64_t>(Player::Instance().database.online.userId);
    if (userId == 0) return;
    ProfileManager::Instance().LoadFromServer(
        userId, [this](std::shared_ptr<Profile>) { OnBalancesChanged.Raise(); }, true);
}
