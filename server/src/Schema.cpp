// Schema: the ordered list of migrations. Add new ones at the end; never edit one that shipped.
#include "Schema.h"

#include "Database.h"

#include "platform/core/Log.h"

#include <array>
#include <string_view>

namespace Server {
namespace {

// Times are Unix milliseconds (UTC). Handles and e-mail addresses compare without case.
constexpr std::array<std::string_view, 4> kMigrations = {
    R"sql(
CREATE TABLE accounts (
    id            INTEGER PRIMARY KEY AUTOINCREMENT,
    handle        TEXT NOT NULL UNIQUE COLLATE NOCASE,
    email         TEXT UNIQUE COLLATE NOCASE,
    password_hash TEXT,
    first_name    TEXT,
    last_name     TEXT,
    dob           TEXT,
    banned        INTEGER NOT NULL DEFAULT 0,
    exp           INTEGER NOT NULL DEFAULT 0,
    games         INTEGER NOT NULL DEFAULT 0,
    wins          INTEGER NOT NULL DEFAULT 0,
    total_score   INTEGER NOT NULL DEFAULT 0,
    gems          INTEGER NOT NULL,
    logic         INTEGER NOT NULL,
    tickets       INTEGER NOT NULL,
    last_ticket   INTEGER NOT NULL,
    plus_expiry   INTEGER NOT NULL DEFAULT 0,
    skips         INTEGER NOT NULL,
    surveys       INTEGER NOT NULL,
    reduces       INTEGER NOT NULL,
    retries       INTEGER NOT NULL,
    created       INTEGER NOT NULL
);
CREATE TABLE tokens (
    hash       TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    created    INTEGER NOT NULL
);
CREATE INDEX tokens_account ON tokens(account_id);
)sql",
    R"sql(
CREATE TABLE daily_answers (
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    day        INTEGER NOT NULL,
    correct    INTEGER NOT NULL,
    PRIMARY KEY (account_id, day)
);
)sql",
    // Friendship and request records count from 2^32, above every user id (an unsigned 32-bit
    // number), so a "friendId" names either a record or a player and never both.
    R"sql(
CREATE TABLE friendships (
    id        INTEGER PRIMARY KEY AUTOINCREMENT,
    requester INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    addressee INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    accepted  INTEGER NOT NULL DEFAULT 0,
    created   INTEGER NOT NULL,
    UNIQUE (requester, addressee)
);
CREATE INDEX friendships_addressee ON friendships(addressee);
INSERT INTO sqlite_sequence (name, seq) VALUES ('friendships', 4294967295);
CREATE TABLE reports (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    reporter INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    reported INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    reason   INTEGER NOT NULL,
    details  TEXT NOT NULL,
    created  INTEGER NOT NULL
);
CREATE INDEX reports_reported ON reports(reported);
)sql",
    R"sql(
CREATE TABLE codes (
    code        TEXT PRIMARY KEY COLLATE NOCASE,
    gems        INTEGER NOT NULL DEFAULT 0,
    logic       INTEGER NOT NULL DEFAULT 0,
    tickets     INTEGER NOT NULL DEFAULT 0,
    skips       INTEGER NOT NULL DEFAULT 0,
    surveys     INTEGER NOT NULL DEFAULT 0,
    reduces     INTEGER NOT NULL DEFAULT 0,
    retries     INTEGER NOT NULL DEFAULT 0,
    plus_days   INTEGER NOT NULL DEFAULT 0,
    expires     INTEGER NOT NULL DEFAULT 0,
    cap         INTEGER NOT NULL DEFAULT 0,
    redemptions INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE code_redemptions (
    code       TEXT NOT NULL COLLATE NOCASE REFERENCES codes(code) ON DELETE CASCADE,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    redeemed   INTEGER NOT NULL,
    PRIMARY KEY (code, account_id)
);
CREATE TABLE avatars (
    account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
    png        BLOB NOT NULL,
    uploaded   INTEGER NOT NULL
);
CREATE TABLE ad_rewards (
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    day        INTEGER NOT NULL,
    count      INTEGER NOT NULL,
    PRIMARY KEY (account_id, day)
);
)sql",
};

}  // namespace

// Brings a database up to the newest table layout by running SQL scripts in array order. The
// stored version is the number of scripts already applied, which makes it both the index of the
// next script and, at the end, equal to the array's size. Later scripts build on earlier ones:
// several reference accounts, and the one for friendships writes to sqlite_sequence, which SQLite
// creates along with the first AUTOINCREMENT table. Its seed of 4294967295 makes the first
// friendship id 4294967296.
int Schema::Latest() {
    return static_cast<int>(kMigrations.size());
}

// Runs nothing when the file is already at the latest version, so calling it at each start is
// harmless. A failure is rethrown to the caller, and scripts committed before it stay applied; the
// next call resumes at the one that failed.
void Schema::Migrate(Database& db) {
    const int current = db.UserVersion();
    // A file from a newer server has no script here to run, and indexing by its version would go
    // past the array. It is left unchanged, version included.
    if (current > Latest()) {
        Platform::Log::Warning("Database schema version {} is newer than this server's {}; using it as it is",
                               current, Latest());
        return;
    }
    // A file at version 2 runs the scripts at index 2 and 3 and is stored as version 3, then 4.
    for (int version = current; version < Latest(); ++version) {
        // IMMEDIATE takes SQLite's write lock at once instead of at the first write. It stands
        // outside the try because a failed BEGIN leaves no transaction to roll back.
        db.Script("BEGIN IMMEDIATE");
        try {
            db.Script(kMigrations[static_cast<std::size_t>(version)]);
            // Set inside the transaction, after the script and before COMMIT, so the tables and
            // the version change together. Otherwise an interruption between them could make the
            // next start repeat a CREATE TABLE, which fails on an existing table.
            db.SetUserVersion(version + 1);
            db.Script("COMMIT");
        } catch (...) {
            // Undoes a script that stopped halfway, as SQLite's table creation is transactional
            // too, and closes the transaction before the error leaves.
            db.Script("ROLLBACK");
            throw;
        }
        Platform::Log::Info("Database schema migrated to version {}", version + 1);
    }
}

}  // namespace Server
