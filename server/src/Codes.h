// Codes: redemption codes that grant balances, boosters or membership days. The server defines
// them (server/data/codes.json at start, the console's `code` command while running); each has an
// optional expiry and an optional cap on how many players may redeem it, and a player redeems a
// code once.
#pragma once

#include "AccountStore.h"
#include "Json.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Server {

class Database;

struct CodeDefinition {
    static constexpr std::size_t kMaxLength = 32;
    static constexpr std::int64_t kMaxAmount = 1'000'000;
    static constexpr std::int64_t kMaxPlusDays = 3650;

    std::string code;  // letters, digits, '-' and '_'; compared without case
    Balances grants;
    std::int64_t plusDays = 0;  // membership days added
    std::int64_t expires = 0;   // Unix ms after which it is refused; 0: never
    std::int64_t cap = 0;       // how many players may redeem it; 0: no cap

    // {"code", "gems", "logic", "tickets", "skips", "surveys", "reduces", "retries", "plusDays",
    //  "expires" (date-time text), "cap"}; only "code" is required. Throws std::runtime_error.
    static CodeDefinition FromJson(const Json& json);
    // A JSON array of definitions from a file; a missing file gives none. Throws std::runtime_error.
    static std::vector<CodeDefinition> LoadFile(const std::string& path);
    static bool ValidCode(std::string_view code);
};

class CodeBook {
  public:
    CodeBook(Database& db, AccountStore& accounts);

    // Adds the code, or redefines what it grants; its redemptions are kept.
    void Define(const CodeDefinition& definition);

    enum class Outcome { Redeemed, Invalid, Expired, Used, Capped };
    struct Result {
        Outcome outcome = Outcome::Invalid;
        CodeDefinition code;  // what was granted, on Redeemed
    };
    // Checks the code for this player and, when it may be redeemed, grants it.
    Result Redeem(std::uint32_t userId, std::string_view code, std::int64_t now);

    static std::string_view ErrorCode(Outcome outcome);

  private:
    Database& db;
    AccountStore& accounts;
};

}  // namespace Server
