// EconomyHandlers: what players get and spend outside matches — "code/redeem", "purchase/buy" by
// catalogue sku, and the rewards of watched advertisements, which the advertisement network
// confirms over HTTPS (POST /ad/rewarded on the picture port) and which reach the player as the
// push "ad/rewarded".
#pragma once

#include "Codes.h"
#include "HttpResponse.h"
#include "Reply.h"
#include "Request.h"
#include "Router.h"
#include "StoreCatalogue.h"

#include <cstdint>
#include <string>

namespace Server {

class AccountStore;
class Database;
class SessionRegistry;

class EconomyHandlers {
  public:
    static constexpr std::int64_t kAdGems = 10;
    static constexpr std::int64_t kAdTickets = 1;
    static constexpr std::int64_t kAdRewardsPerDay = 20;  // per player and UTC day

    EconomyHandlers(Database& db, AccountStore& accounts, SessionRegistry& sessions,
                    const StoreCatalogue& catalogue);
    void Install(Router& router);
    void DefineCode(const CodeDefinition& definition) { codes.Define(definition); }
    // The advertisement service's shared secret (AdSignature).
    void SetAdSecret(std::string secret) { adSecret = std::move(secret); }

    Reply Redeem(const Request& request, const Caller& caller);
    Reply Buy(const Request& request, const Caller& caller);
    // POST /ad/rewarded: {"user": id, "token": text, "data": offer data (a JSON text or object with
    // "offer": "gems" or "ticket")}, signed by the advertisement service (?signature=).
    HttpResponse AdRewarded(const HttpRequest& request);

  private:
    // Counts one rewarded view for today; false when the player has had today's share.
    bool CountAdView(std::uint32_t userId, std::int64_t now);

    Database& db;
    AccountStore& accounts;
    SessionRegistry& sessions;
    const StoreCatalogue& catalogue;
    CodeBook codes;
    std::string adSecret;
};

}  // namespace Server
