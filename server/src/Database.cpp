// Database: opening the SQLite file and caching its prepared statements.
#include "Database.h"

#include "DatabaseError.h"

#include <sqlite3.h>

#include <exception>

namespace Server {

Database::Database(const std::string& path) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        db = nullptr;
        throw DatabaseError("cannot open " + path + ": " + message, SQLITE_CANTOPEN);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    try {
        // Reading the schema here makes a file that is not a database fail now, not on first use.
        Script("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;");
        UserVersion();
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
}

Database::~Database() {
    statements.clear();
    sqlite3_close(db);
}

void Database::Script(std::string_view sql) {
    char* error = nullptr;
    const std::string text(sql);
    if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw DatabaseError(message, sqlite3_extended_errcode(db));
    }
}

Statement& Database::Prepared(std::string_view sql) {
    auto found = statements.find(sql);
    if (found == statements.end())
        found = statements.emplace(std::string(sql), std::make_unique<Statement>(db, sql)).first;
    found->second->Reset();
    return *found->second;
}

std::int64_t Database::LastInsertId() const {
    return sqlite3_last_insert_rowid(db);
}

int Database::Changes() const {
    return sqlite3_changes(db);
}

bool Database::InTransaction() const {
    return sqlite3_get_autocommit(db) == 0;
}

int Database::UserVersion() {
    Statement& statement = Query("PRAGMA user_version");
    const int version = statement.Step() ? static_cast<int>(statement.Integer(0)) : 0;
    // A statement left on its row keeps a read transaction open: the store would stay at that
    // snapshot for other connections' writes, and the write-ahead log could never be checkpointed.
    statement.Reset();
    return version;
}

void Database::SetUserVersion(int version) {
    // PRAGMA takes no parameters; the value is our own integer, never outside input.
    Script("PRAGMA user_version = " + std::to_string(version));
}

Transaction::Transaction(Database& db) : db(db) {
    if (db.InTransaction()) return;
    db.Script("BEGIN IMMEDIATE");
    open = true;
}

Transaction::~Transaction() {
    if (!open) return;
    try {
        db.Script("ROLLBACK");
    } catch (const std::exception&) {
        // A failed rollback leaves SQLite to end the transaction itself.
    }
}

void Transaction::Commit() {
    if (!open) return;
    db.Script("COMMIT");
    open = false;
}

}  // namespace Server
