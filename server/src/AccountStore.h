// AccountStore: the accounts and sign-in token hashes in the database.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Server {

class Database;

struct Account {
    std::uint32_t id = 0;
    std::string handle;
    std::optional<std::string> email;  // set once the guest has registered
    std::string passwordHash;
    bool banned = false;
    std::int64_t exp = 0, games = 0, wins = 0, totalScore = 0;
    std::int64_t gems = 0, logic = 0, tickets = 0;
    std::int64_t lastTicket = 0;  // Unix ms
    std::int64_t plusExpiry = 0;  // Unix ms; past means no membership
    std::int64_t skips = 0, surveys = 0, reduces = 0, retries = 0;

    bool Registered() const { return email.has_value(); }
};

// Amounts added to (or, negative, taken from) an account's balances and boosters.
struct Balances {
    std::int64_t gems = 0, logic = 0, tickets = 0, skips = 0, surveys = 0, reduces = 0, retries = 0;
};

// One line of the leaderboard.
struct Ranked {
    std::uint32_t id = 0;
    std::string handle;
    std::int64_t score = 0;
};

struct Registration {
    std::string firstName;
    std::string lastName;
    std::string email;
    std::string passwordHash;
    std::string dob;
};

class AccountStore {
  public:
    // What a new account starts with.
    static constexpr std::int64_t kStartGems = 100;
    static constexpr std::int64_t kStartLogic = 0;
    static constexpr std::int64_t kStartTickets = 5;
    static constexpr std::int64_t kStartBoosters = 3;

    explicit AccountStore(Database& db);
    Database& Db() { return db; }

    std::optional<Account> Find(std::int64_t id);
    std::optional<Account> FindByEmail(std::string_view email);
    bool HandleTaken(std::string_view handle);
    // The account with this handle (case does not count).
    std::optional<std::uint32_t> IdOfHandle(std::string_view handle);
    bool EmailTaken(std::string_view email);
    // When the player last uploaded an avatar (Unix milliseconds); 0 for the generated default.
    // Clients compare it to know when a picture they keep has changed.
    std::int64_t AvatarVersion(std::int64_t id);

    // A guest account (handle only); returns its id.
    std::uint32_t CreateGuest(std::string_view handle, std::int64_t nowMillis);
    void Register(std::uint32_t id, const Registration& registration);
    // False when no account has that id.
    bool SetBanned(std::int64_t id, bool banned);

    // Adds every amount; balances never drop below 0.
    void Credit(std::uint32_t id, const Balances& amounts);
    // Takes every amount of cost (none negative) when the account has them all; false (and nothing
    // changed) otherwise.
    bool Spend(std::uint32_t id, const Balances& cost);
    bool SpendGems(std::uint32_t id, std::int64_t cost) { return Spend(id, Balances{.gems = cost}); }
    // Takes one booster of a stock ("reduces", "surveys", "skips", "retries") when there is one.
    bool TakeBooster(std::uint32_t id, std::string_view stock);
    void SetTickets(std::uint32_t id, std::int64_t tickets, std::int64_t lastTicket);
    void SetPlusExpiry(std::uint32_t id, std::int64_t plusExpiry);
    // One finished match: games + 1, wins + won, the score and the experience added.
    void RecordMatch(std::uint32_t id, bool won, std::int64_t score, std::int64_t exp);
    // The best total scores, highest first (equal scores by id).
    std::vector<Ranked> Leaderboard(int limit);

    void AddToken(std::uint32_t id, std::string_view tokenHash, std::int64_t nowMillis);
    std::optional<std::uint32_t> TokenOwner(std::string_view tokenHash);
    // Whether token (as the client holds it) is a sign-in token of account id.
    bool HoldsToken(std::uint32_t id, std::string_view token);
    void RemoveToken(std::string_view tokenHash);

  private:
    Database& db;
};

}  // namespace Server
