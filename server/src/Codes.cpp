// Codes: definitions from JSON and redemption against the codes tables.
#include "Codes.h"

#include "Database.h"
#include "UtcTime.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Server {
namespace {

// Reads code definitions from JSON, stores them in the codes table and redeems them for accounts.
// LoadFile and FromJson reject bad input with a message, Define writes a definition to the
// database, and Redeem works from the stored row, not from the file. Redeem makes its refusals
// before it writes, then records the use, raises the counter and credits the account in one
// transaction. ErrorCode turns a refusal into reply text.
std::int64_t Amount(const Json& json, const char* key, std::int64_t limit) {
    // A missing key counts as 0, which for "cap" means no limit.
    if (!json.contains(key)) return 0;
    const Json& value = json[key];
    if (!value.is_number_integer())
        throw std::runtime_error(std::string("\"") + key + "\" is not a whole number");
    const auto amount = value.get<std::int64_t>();
    if (amount < 0 || amount > limit)
        throw std::runtime_error(std::string("\"") + key + "\" is out of range (0 to " +
                                 std::to_string(limit) + ")");
    return amount;
}

}  // namespace

bool CodeDefinition::ValidCode(std::string_view code) {
    // The size is in bytes, which equals characters here because only ASCII passes.
    return !code.empty() && code.size() <= kMaxLength && std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_';
    });
}

CodeDefinition CodeDefinition::FromJson(const Json& json) {
    if (!json.is_object()) throw std::runtime_error("a code is not an object");
    if (!json.contains("code") || !json["code"].is_string())
        throw std::runtime_error("a code has no \"code\" text");
    CodeDefinition definition;
    definition.code = json["code"].get<std::string>();
    if (!ValidCode(definition.code))
        throw std::runtime_error("code \"" + definition.code + "\": 1 to 32 letters, digits, '-' or '_'");
    try {
        definition.grants.gems = Amount(json, "gems", kMaxAmount);
        definition.grants.logic = Amount(json, "logic", kMaxAmount);
        definition.grants.tickets = Amount(json, "tickets", kMaxAmount);
        definition.grants.skips = Amount(json, "skips", kMaxAmount);
        definition.grants.surveys = Amount(json, "surveys", kMaxAmount);
        definition.grants.reduces = Amount(json, "reduces", kMaxAmount);
        definition.grants.retries = Amount(json, "retries", kMaxAmount);
        definition.plusDays = Amount(json, "plusDays", kMaxPlusDays);
        definition.cap = Amount(json, "cap", kMaxAmount);
        if (json.contains("expires")) {
            const Json& expires = json["expires"];
            // A value that is not text becomes nullopt, so it gets the same message as text that
            // does not parse.
            const auto when = expires.is_string() ? UtcTime::Parse(expires.get<std::string>()) : std::nullopt;
            if (!when)
                throw std::runtime_error("\"expires\" is not a date-time such as 2027-01-31T23:59:59Z");
            definition.expires = *when;
        }
    } catch (const std::runtime_error& failure) {
        // Adds the code's name to the message, as in: code "GIFT": "gems" is not a whole number.
        throw std::runtime_error("code \"" + definition.code + "\": " + failure.what());
    }
    return definition;
}

std::vector<CodeDefinition> CodeDefinition::LoadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened means no codes, not an error.
    if (!file) return {};
    std::stringstream text;
    text << file.rdbuf();
    // With exceptions off, malformed JSON gives a discarded value, which then fails the array
    // test. One bad entry below rejects the whole file.
    const Json json = Json::parse(text.str(), nullptr, false);
    if (!json.is_array()) throw std::runtime_error(path + " is not a JSON array of codes");
    std::vector<CodeDefinition> definitions;
    for (const Json& entry : json) definitions.push_back(FromJson(entry));
    return definitions;
}

CodeBook::CodeBook(Database& db, AccountStore& accounts) : db(db), accounts(accounts) {}

void CodeBook::Define(const CodeDefinition& d) {
    // The update leaves redemptions alone, so loading the definitions again keeps the count.
    // Lowering a cap from 100 to 50 after 60 uses closes the code.
    db.Run(
        "INSERT INTO codes (code, gems, logic, tickets, skips, surveys, reduces, retries, plus_days, "
        "expires, cap) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) "
        "ON CONFLICT(code) DO UPDATE SET gems = ?2, logic = ?3, tickets = ?4, skips = ?5, surveys = ?6, "
        "reduces = ?7, retries = ?8, plus_days = ?9, expires = ?10, cap = ?11",
        d.code, d.grants.gems, d.grants.logic, d.grants.tickets, d.grants.skips, d.grants.surveys,
        d.grants.reduces, d.grants.retries, d.plusDays, d.expires, d.cap);
}

CodeBook::Result CodeBook::Redeem(std::uint32_t userId, std::string_view text, std::int64_t now) {
    Result result;
    if (!CodeDefinition::ValidCode(text)) return result;
    Statement& statement = db.Query(
        "SELECT code, gems, logic, tickets, skips, surveys, reduces, retries, plus_days, expires, cap, "
        "redemptions "
        "FROM codes WHERE code = ?1",
        text);
    if (!statement.Step()) {
        statement.Reset();
        return result;
    }
    CodeDefinition& code = result.code;
    code.code = statement.Text(0);
    // The values are assigned by position, so the column order in the SELECT must match the field
    // order of grants.
    code.grants = {statement.Integer(1), statement.Integer(2), statement.Integer(3), statement.Integer(4),
                   statement.Integer(5), statement.Integer(6), statement.Integer(7)};
    code.plusDays = statement.Integer(8);
    code.expires = statement.Integer(9);
    code.cap = statement.Integer(10);
    const std::int64_t redemptions = statement.Integer(11);
    statement.Reset();

    Statement& used =
        db.Query("SELECT 1 FROM code_redemptions WHERE code = ?1 AND account_id = ?2", code.code, userId);
    const bool usedBefore = used.Step();
    used.Reset();
    // Earlier use is tested first, so a player who already redeemed the code hears that even after
    // it expired or ran out.
    if (usedBefore) return {Outcome::Used, {}};
    // An expiry of 0 means none, and the exact moment of expiry still counts as valid.
    if (code.expires != 0 && now > code.expires) return {Outcome::Expired, {}};
    // With a cap of 3, the third redemption sees a count of 2 and passes; the fourth sees 3 and is
    // refused.
    if (code.cap != 0 && redemptions >= code.cap) return {Outcome::Capped, {}};

    auto account = accounts.Find(userId);
    if (!account) return {Outcome::Invalid, {}};
    // IMMEDIATE takes SQLite's write lock at the start rather than at the first write.
    db.Script("BEGIN IMMEDIATE");
    try {
        db.Run("INSERT INTO code_redemptions (code, account_id, redeemed) VALUES (?1, ?2, ?3)", code.code,
               userId, now);
        db.Run("UPDATE codes SET redemptions = redemptions + 1 WHERE code = ?1", code.code);
        accounts.Credit(userId, code.grants);
        if (code.plusDays > 0)
            accounts.SetPlusExpiry(userId,
                                   std::max(account->plusExpiry, now) + code.plusDays * 24 * 3600'000);
        db.Script("COMMIT");
    } catch (...) {
        // Undoes the writes together, so a failed credit does not leave the code marked as used,
        // then passes the failure on.
        db.Script("ROLLBACK");
        throw;
    }
    result.outcome = Outcome::Redeemed;
    return result;
}

// Redeemed shares the fallback text with Invalid, so callers must test for success before asking
// for an error code.
std::string_view CodeBook::ErrorCode(Outcome outcome) {
    switch (outcome) {
        case Outcome::Expired:
            return "code/expired";
        case Outcome::Used:
            return "code/used";
        case Outcome::Capped:
            return "code/redemptions";
        case Outcome::Redeemed:
        case Outcome::Invalid:
            break;
    }
    return "code/invalid";
}

}  // namespace Server
