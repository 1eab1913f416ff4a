// AccountStore: account and token rows, through bound statements only.
#include "AccountStore.h"

#include "Credentials.h"
#include "Database.h"

namespace Server {
namespace {

// ReadAccount reads these columns by position, so a column added, removed or moved here must
// change there too. The space at the end separates the table name from the WHERE that the callers
// append.
constexpr std::string_view kColumns =
    "SELECT id, handle, email, password_hash, banned, exp, games, wins, total_score, gems, logic, tickets, "
    "last_ticket, plus_expiry, skips, surveys, reduces, retries FROM accounts ";

Account ReadAccount(const Statement& row) {
    Account account;
    account.id = static_cast<std::uint32_t>(row.Integer(0));
    account.handle = row.Text(1);
    // A null e-mail leaves the optional empty, and that is what marks a guest: Registered() tests
    // nothing else.
    if (!row.IsNull(2)) account.email = row.Text(2);
    account.passwordHash = row.Text(3);
    account.banned = row.Integer(4) != 0;
    account.exp = row.Integer(5);
    account.games = row.Integer(6);
    account.wins = row.Integer(7);
    account.totalScore = row.Integer(8);
    account.gems = row.Integer(9);
    account.logic = row.Integer(10);
    account.tickets = row.Integer(11);
    account.lastTicket = row.Integer(12);
    account.plusExpiry = row.Integer(13);
    account.skips = row.Integer(14);
    account.surveys = row.Integer(15);
    account.reduces = row.Integer(16);
    account.retries = row.Integer(17);
    return account;
}

// The first row of a query as an account; the statement is reset either way.
std::optional<Account> TakeAccount(Statement& statement) {
    std::optional<Account> account;
    // The values are copied out of the row before the statement is reset, so the account does not
    // depend on it afterwards.
    if (statement.Step()) account = ReadAccount(statement);
    statement.Reset();
    return account;
}

}  // namespace

AccountStore::AccountStore(Database& db) : db(db) {}

// Takes a 64-bit id so that a number from a request is compared as it is. Narrowed to 32 bits
// first, 4294967297 would find account 1.
std::optional<Account> AccountStore::Find(std::int64_t id) {
    return TakeAccount(db.Query(std::string(kColumns) + "WHERE id = ?1", id));
}

std::optional<Account> AccountStore::FindByEmail(std::string_view email) {
    return TakeAccount(db.Query(std::string(kColumns) + "WHERE email = ?1", email));
}

// Selects a constant because only the existence of a row matters: the first Step already gives the
// answer.
bool AccountStore::HandleTaken(std::string_view handle) {
    Statement& statement = db.Query("SELECT 1 FROM accounts WHERE handle = ?1", handle);
    const bool taken = statement.Step();
    statement.Reset();
    return taken;
}

std::optional<std::uint32_t> AccountStore::IdOfHandle(std::string_view handle) {
    Statement& statement = db.Query("SELECT id FROM accounts WHERE handle = ?1", handle);
    std::optional<std::uint32_t> id;
    if (statement.Step()) id = static_cast<std::uint32_t>(statement.Integer(0));
    statement.Reset();
    return id;
}

std::int64_t AccountStore::AvatarVersion(std::int64_t id) {
    Statement& statement = db.Query("SELECT uploaded FROM avatars WHERE account_id = ?1", id);
    // An account without an avatar row gives 0.
    const std::int64_t uploaded = statement.Step() ? statement.Integer(0) : 0;
    statement.Reset();
    return uploaded;
}

bool AccountStore::EmailTaken(std::string_view email) {
    Statement& statement = db.Query("SELECT 1 FROM accounts WHERE email = ?1", email);
    const bool taken = statement.Step();
    statement.Reset();
    return taken;
}

// Parameter 5 fills both last_ticket and created, and parameter 6 all four boosters. Columns not
// named here, the e-mail among them, keep the table's defaults.
std::uint32_t AccountStore::CreateGuest(std::string_view handle, std::int64_t nowMillis) {
    db.Run(
        "INSERT INTO accounts (handle, gems, logic, tickets, last_ticket, skips, surveys, reduces, retries, "
        "created) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?6, ?6, ?5)",
        handle, kStartGems, kStartLogic, kStartTickets, nowMillis, kStartBoosters);
    // Must directly follow the insert, since another insert on the same database would replace
    // this id.
    return static_cast<std::uint32_t>(db.LastInsertId());
}

// Expects the hash, not the password, in registration.passwordHash. It does not look whether the
// account is already registered or the e-mail in use; FinishRegister does so just before calling
// it.
void AccountStore::Register(std::uint32_t id, const Registration& registration) {
    db.Run(
        "UPDATE accounts SET first_name = ?2, last_name = ?3, email = ?4, password_hash = ?5, dob = ?6 "
        "WHERE id = ?1",
        id, registration.firstName, registration.lastName, registration.email, registration.passwordHash,
        registration.dob);
}

bool AccountStore::SetBanned(std::int64_t id, bool banned) {
    db.Run("UPDATE accounts SET banned = ?2 WHERE id = ?1", id, banned ? 1 : 0);
    return db.Changes() > 0;
}

void AccountStore::Credit(std::uint32_t id, const Balances& amounts) {
    // Each balance is cut off at 0 by itself: 30 gems with an amount of -50 end at 0, and the
    // other amounts still apply in full. A charge that must be covered goes through Spend instead.
    db.Run(
        "UPDATE accounts SET gems = MAX(0, gems + ?2), logic = MAX(0, logic + ?3), "
        "tickets = MAX(0, tickets + ?4), skips = MAX(0, skips + ?5), surveys = MAX(0, surveys + ?6), "
        "reduces = MAX(0, reduces + ?7), retries = MAX(0, retries + ?8) WHERE id = ?1",
        id, amounts.gems, amounts.logic, amounts.tickets, amounts.skips, amounts.surveys, amounts.reduces,
        amounts.retries);
}

// The test and the subtraction are one statement, so no balance can change between them. A cost of
// 40 gems and 6 tickets against 100 gems and 5 tickets matches no row and takes nothing, not even
// the gems. Amounts left at 0 pass on any balance that is not negative.
bool AccountStore::Spend(std::uint32_t id, const Balances& cost) {
    db.Run(
        "UPDATE accounts SET gems = gems - ?2, logic = logic - ?3, tickets = tickets - ?4, skips = skips - "
        "?5, "
        "surveys = surveys - ?6, reduces = reduces - ?7, retries = retries - ?8 WHERE id = ?1 AND gems >= ?2 "
        "AND "
        "logic >= ?3 AND tickets >= ?4 AND skips >= ?5 AND surveys >= ?6 AND reduces >= ?7 AND retries >= ?8",
        id, cost.gems, cost.logic, cost.tickets, cost.skips, cost.surveys, cost.reduces, cost.retries);
    // The id is part of the same condition, so false means either too little of something or no
    // such account.
    return db.Changes() > 0;
}

bool AccountStore::TakeBooster(std::uint32_t id, std::string_view stock) {
    // One fixed statement per stock: column names are never built from input.
    if (stock == "reduces")
        db.Run("UPDATE accounts SET reduces = reduces - 1 WHERE id = ?1 AND reduces > 0", id);
    else if (stock == "surveys")
        db.Run("UPDATE accounts SET surveys = surveys - 1 WHERE id = ?1 AND surveys > 0", id);
    else if (stock == "skips")
        db.Run("UPDATE accounts SET skips = skips - 1 WHERE id = ?1 AND skips > 0", id);
    else if (stock == "retries")
        db.Run("UPDATE accounts SET retries = retries - 1 WHERE id = ?1 AND retries > 0", id);
    else
        return false;
    // Reached only after one of the updates above. An unknown stock has to return earlier, because
    // the count here would then belong to some previous statement.
    return db.Changes() > 0;
}

// Writes absolute values, unlike Credit and Spend: whatever changed the tickets since the caller
// read them is overwritten. The count and its time are stored together so they stay in step.
void AccountStore::SetTickets(std::uint32_t id, std::int64_t tickets, std::int64_t lastTicket) {
    db.Run("UPDATE accounts SET tickets = ?2, last_ticket = ?3 WHERE id = ?1", id, tickets, lastTicket);
}

void AccountStore::SetPlusExpiry(std::uint32_t id, std::int64_t plusExpiry) {
    db.Run("UPDATE accounts SET plus_expiry = ?2 WHERE id = ?1", id, plusExpiry);
}

void AccountStore::RecordMatch(std::uint32_t id, bool won, std::int64_t score, std::int64_t exp) {
    // Adds to the stored values inside the statement, so no earlier read of the account is needed.
    // A win is bound as 1 and a loss as 0, which lets one statement serve both.
    db.Run(
        "UPDATE accounts SET games = games + 1, wins = wins + ?2, total_score = total_score + ?3, "
        "exp = exp + ?4 WHERE id = ?1",
        id, won ? 1 : 0, score, exp);
}

std::vector<Ranked> AccountStore::Leaderboard(int limit) {
    // Banned accounts are filtered out before the limit applies, so they take up no places. The
    // order by id makes equal scores come out the same way each time.
    Statement& statement = db.Query(
        "SELECT id, handle, total_score FROM accounts WHERE banned = 0 ORDER BY total_score DESC, id LIMIT "
        "?1",
        limit);
    std::vector<Ranked> board;
    while (statement.Step())
        board.push_back(
            {static_cast<std::uint32_t>(statement.Integer(0)), statement.Text(1), statement.Integer(2)});
    statement.Reset();
    return board;
}

// Adds a row and leaves the account's other tokens alone, so several devices can stay signed in at
// once.
void AccountStore::AddToken(std::uint32_t id, std::string_view tokenHash, std::int64_t nowMillis) {
    db.Run("INSERT INTO tokens (hash, account_id, created) VALUES (?1, ?2, ?3)", tokenHash, id, nowMillis);
}

// Expects the hash, as AddToken stored it; a token as the client holds it has to go through
// Credentials::TokenHash first, as HoldsToken does. An unknown hash gives nothing.
std::optional<std::uint32_t> AccountStore::TokenOwner(std::string_view tokenHash) {
    Statement& statement = db.Query("SELECT account_id FROM tokens WHERE hash = ?1", tokenHash);
    std::optional<std::uint32_t> owner;
    if (statement.Step()) owner = static_cast<std::uint32_t>(statement.Integer(0));
    statement.Reset();
    return owner;
}

bool AccountStore::HoldsToken(std::uint32_t id, std::string_view token) {
    // An empty token is refused before any hashing or query.
    if (token.empty()) return false;
    const auto owner = TokenOwner(Credentials::TokenHash(token));
    return owner && *owner == id;
}

// A hash that is not stored matches no row, so removing a token twice does no harm.
void AccountStore::RemoveToken(std::string_view tokenHash) {
    db.Run("DELETE FROM tokens WHERE hash = ?1", tokenHash);
}

}  // namespace Server
