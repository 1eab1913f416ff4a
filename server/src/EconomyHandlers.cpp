// EconomyHandlers: codes, purchases and advertisement rewards.
#include "EconomyHandlers.h"

#include "AccountRules.h"
#include "AccountStore.h"
#include "AdSignature.h"
#include "Database.h"
#include "SessionRegistry.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace Server {
namespace {

// Turns player requests and advertisement callbacks into balance changes. Redeem and Buy are
// reached through the router by signed-in callers and answer with a Reply; AdRewarded takes a raw
// HTTP request, checks its signature and the player's token itself, and answers with a status
// code. Steps that can refuse, such as spending or counting a view, come before the credit. Buy
// and AdRewarded then read the account again, so the balances they report include the change.
std::int64_t Now() {
    return Platform::Time::Instance().UnixMillis();
}

Json Balance(const Account& account) {
    return {{"gems", account.gems},      {"logic", account.logic},     {"tickets", account.tickets},
            {"skips", account.skips},    {"surveys", account.surveys}, {"reduces", account.reduces},
            {"retries", account.retries}};
}

HttpResponse JsonResponse(int status, const Json& body) {
    return {status, "application/json", body.dump()};
}

}  // namespace

EconomyHandlers::EconomyHandlers(Database& db, AccountStore& accounts, SessionRegistry& sessions,
                                 const StoreCatalogue& catalogue)
    : db(db), accounts(accounts), sessions(sessions), catalogue(catalogue), codes(db, accounts) {}

// The bound handlers hold a plain this pointer, so this object must outlive the router's use of
// them. Both handlers dereference caller.userId unchecked and rely on Access::SignedIn for it.
void EconomyHandlers::Install(Router& router) {
    using namespace std::placeholders;
    router.Add("code/redeem", Access::SignedIn, std::bind(&EconomyHandlers::Redeem, this, _1, _2));
    router.Add("purchase/buy", Access::SignedIn, std::bind(&EconomyHandlers::Buy, this, _1, _2));
}

Reply EconomyHandlers::Redeem(const Request& request, const Caller& caller) {
    const std::string text = AccountRules::Trim(request.String("code"));
    const auto result = codes.Redeem(*caller.userId, text, Now());
    if (result.outcome != CodeBook::Outcome::Redeemed)
        return Reply::Error(std::string(CodeBook::ErrorCode(result.outcome)));
    // The definition is filled in only for Redeemed, so it is read after the other outcomes have
    // returned.
    const CodeDefinition& code = result.code;
    Platform::Log::Info("Player {} redeemed the code {}", *caller.userId, code.code);
    Json granted = {{"code", code.code},
                    {"gems", code.grants.gems},
                    {"logic", code.grants.logic},
                    {"tickets", code.grants.tickets},
                    {"skips", code.grants.skips},
                    {"surveys", code.grants.surveys},
                    {"reduces", code.grants.reduces},
                    {"retries", code.grants.retries},
                    {"plusDays", code.plusDays}};
    return Reply::Ok("code/redeemed", std::move(granted));
}

Reply EconomyHandlers::Buy(const Request& request, const Caller& caller) {
    const std::string sku = request.String("sku");
    // An overlong sku skips the catalogue and gets the same answer as an unknown one.
    const StoreProduct* product =
        sku.size() <= StoreCatalogue::kMaxSkuLength ? catalogue.Product(sku) : nullptr;
    if (!product) return Reply::Error("purchase/invalid");
    const std::uint32_t userId = *caller.userId;
    // Payment and payout share one transaction, so a failure between them cannot take the cost
    // without giving the goods. SQLite does not nest BEGIN, so no transaction may be open when Buy
    // is called.
    db.Script("BEGIN IMMEDIATE");
    try {
        if (!accounts.Spend(userId, product->cost)) {
            // This early return has to end the transaction itself, or the next BEGIN would fail.
            db.Script("ROLLBACK");
            return Reply::Error("purchase/insufficient");
        }
        accounts.Credit(userId, product->payouts);
        db.Script("COMMIT");
    } catch (...) {
        db.Script("ROLLBACK");
        throw;
    }
    const auto account = accounts.Find(userId);
    if (!account) return Reply::Error("account/invalid");
    Platform::Log::Info("Player {} bought {}", userId, sku);
    Json data = {{"sku", sku}};
    data.update(Balance(*account));
    return Reply::Ok("purchase/bought", std::move(data));
}

bool EconomyHandlers::CountAdView(std::uint32_t userId, std::int64_t now) {
    // Whole days since the Unix epoch, so the count starts afresh at midnight UTC:
    // 1'700'000'000'000 ms gives day 19675.
    const std::int64_t day = now / (24 * 3600'000);
    // The first view of a day inserts a row with count 1; later ones raise it only while it is
    // below the limit. Checking and counting in one statement leaves no gap between them. With a
    // limit of 3, the fourth view changes no row.
    db.Run(
        "INSERT INTO ad_rewards (account_id, day, count) VALUES (?1, ?2, 1) "
        "ON CONFLICT(account_id, day) DO UPDATE SET count = count + 1 WHERE count < ?3",
        userId, day, kAdRewardsPerDay);
    // Reads the effect of the statement just run, so no other write may come between the two.
    return db.Changes() > 0;
}

HttpResponse EconomyHandlers::AdRewarded(const HttpRequest& request) {
    if (request.method != "POST") return HttpResponse::Text(405, "Method Not Allowed");
    // Only the advertisement service knows the secret: a player cannot credit himself.
    if (!AdSignature::Verify(adSecret, request.body, AdSignature::FromTarget(request.target)))
        return HttpResponse::Text(403, "Forbidden");
    const Json body = ParsePeerJson(request.body);
    // Each contains() guards the lookup after it, since operator[] on a const Json needs the key
    // to exist. The unsigned test turns away negative and fractional ids.
    if (!body.is_object() || !body.contains("user") || !body["user"].is_number_unsigned() ||
        !body.contains("token") || !body["token"].is_string() || !body.contains("data"))
        return HttpResponse::Text(400, "Expected {\"user\", \"token\", \"data\"}");
    const auto user = body["user"].get<std::uint64_t>();
    const std::string token = body["token"].get<std::string>();
    // The range is tested before the cast, which would otherwise turn 4294967297 into player 1.
    // The token then ties the reward to a player who holds it.
    if (user == 0 || user > 0xFFFFFFFFu || token.size() > AccountRules::kMaxToken ||
        !accounts.HoldsToken(static_cast<std::uint32_t>(user), token))
        return HttpResponse::Text(403, "Forbidden");
    const auto userId = static_cast<std::uint32_t>(user);
    const Json& data = body["data"];
    // The offer data arrives as JSON text or as the object itself; either way it is read in place.
    const Json parsedOffer = data.is_string() ? ParsePeerJson(data.get_ref<const std::string&>()) : Json();
    // Both branches are const objects that outlive offer, so the reference binds without a copy.
    const Json& offer = data.is_string() ? parsedOffer : data;
    // Anything malformed leaves kind empty, which ends in the "Unknown offer" answer below.
    const std::string kind = offer.is_object() && offer.contains("offer") && offer["offer"].is_string()
                                 ? offer["offer"].get<std::string>()
                                 : std::string();
    Balances reward;
    if (kind == "gems")
        reward.gems = kAdGems;
    else if (kind == "ticket")
        reward.tickets = kAdTickets;
    else
        return HttpResponse::Text(400, "Unknown offer");
    // Comes after the offer check, so an unknown offer does not use up one of the day's views.
    if (!CountAdView(userId, Now())) return HttpResponse::Text(429, "Daily advertisement rewards used up");
    accounts.Credit(userId, reward);
    const auto account = accounts.Find(userId);
    if (!account) return HttpResponse::Text(403, "Forbidden");
    const Json balances = {{"gems", account->gems}, {"tickets", account->tickets}};
    // The push names its player, so a client can tell that the balances are its own.
    Json pushed = balances;
    // Only the pushed copy gets the id; the HTTP answer carries the balances alone.
    pushed["user"] = userId;
    sessions.SendToUser(userId, Json({{"type", "ad/rewarded"}, {"data", pushed}}).dump());
    Platform::Log::Info("Player {} watched a rewarded advertisement ({})", userId, kind);
    return JsonResponse(200, balances);
}

}  // namespace Server
