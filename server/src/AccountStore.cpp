// AccountStore: account and token rows, through bound statements only.
#include "AccountStore.h"

#include "Database.h"

namespace Server {
namespace {

constexpr std::string_view kColumns =
    "SELECT id, handle, email, password_hash, banned, exp, games, wins, total_score, gems, logic, tickets, "
    "last_ticket, plus_expiry, skips, surveys, reduces, retries FROM accounts ";

Account ReadAccount(const Statement& row) {
    Account account;
    account.id = static_cast<std::uint32_t>(row.Integer(0));
    account.handle = row.Text(1);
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
    if (statement.Step()) account = ReadAccount(statement);
    statement.Reset();
    return account;
}

}  // namespace

AccountStore::AccountStore(Database& db) : db(db) {}

std::optional<Account> AccountStore::Find(std::int64_t id) {
    return TakeAccount(db.Query(std::string(kColumns) + "WHERE id = ?1", id));
}

std::optional<Account> AccountStore::FindByEmail(std::string_view email) {
    return TakeAccount(db.Query(std::string(kColumns) + "WHERE email = ?1", email));
}

bool AccountStore::HandleTaken(std::string_view handle) {
    Statement& statement = db.Query("SELECT 1 FROM accounts WHERE handle = ?1", handle);
    const bool taken = statement.Step();
    statement.Reset();
    return taken;
}

bool AccountStore::EmailTaken(std::string_view email) {
    Statement& statement = db.Query("SELECT 1 FROM accounts WHERE email = ?1", email);
    const bool taken = statement.Step();
    statement.Reset();
    return taken;
}

std::uint32_t AccountStore::CreateGuest(std::string_view handle, std::int64_t nowMillis) {
    db.Run(
        "INSERT INTO accounts (handle, gems, logic, tickets, last_ticket, skips, surveys, reduces, retries, "
        "created) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?6, ?6, ?5)",
        handle, kStartGems, kStartLogic, kStartTickets, nowMillis, kStartBoosters);
    return static_cast<std::uint32_t>(db.LastInsertId());
}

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

void AccountStore::AddToken(std::uint32_t id, std::string_view tokenHash, std::int64_t nowMillis) {
    db.Run("INSERT INTO tokens (hash, account_id, created) VALUES (?1, ?2, ?3)", tokenHash, id, nowMillis);
}

std::optional<std::uint32_t> AccountStore::TokenOwner(std::string_view tokenHash) {
    Statement& statement = db.Query("SELECT account_id FROM tokens WHERE hash = ?1", tokenHash);
    std::optional<std::uint32_t> owner;
    if (statement.Step()) owner = static_cast<std::uint32_t>(statement.Integer(0));
    statement.Reset();
    return owner;
}

void AccountStore::RemoveToken(std::string_view tokenHash) {
    db.Run("DELETE FROM tokens WHERE hash = ?1", tokenHash);
}

}  // namespace Server
