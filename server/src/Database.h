// Database: the server's SQLite file. Statements are prepared once per SQL text and reused; every
// value is bound, never pasted into SQL. Used from the game thread only.
#pragma once

#include "Statement.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

struct sqlite3;

namespace Server {

class Database {
  public:
    // Opens (or creates) the file; ":memory:" gives a private in-memory database. Throws DatabaseError.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The cached statement for sql, reset, with args bound to ?1, ?2, ... in order.
    template <typename... Args>
    Statement& Query(std::string_view sql, const Args&... args) {
        Statement& statement = Prepared(sql);
        int index = 0;
        (BindOne(statement, ++index, args), ...);
        return statement;
    }
    // Runs a statement that returns no rows.
    template <typename... Args>
    void Run(std::string_view sql, const Args&... args) {
        Query(sql, args...).Step();
    }

    // Runs a script of statements without parameters (schema changes only).
    void Script(std::string_view sql);
    std::int64_t LastInsertId() const;
    int Changes() const;

    // True while a transaction is open (BEGIN without its COMMIT or ROLLBACK yet).
    bool InTransaction() const;

    int UserVersion();
    void SetUserVersion(int version);

  private:
    Statement& Prepared(std::string_view sql);

    template <typename T>
    static void BindOne(Statement& statement, int index, const T& value) {
        if constexpr (std::is_integral_v<T>)
            statement.Bind(index, static_cast<std::int64_t>(value));
        else if constexpr (std::is_same_v<T, Blob>)
            statement.Bind(index, value);
        else
            statement.Bind(index, std::string_view(value));
    }

    sqlite3* db = nullptr;
    std::map<std::string, std::unique_ptr<Statement>, std::less<>> statements;
};

// Several writes in one commit: each commit appends to the log, and a match's end writes for every
// player at once. Inside a transaction that is open already it adds nothing. Rolled back when it
// ends without Commit (an exception on the way).
class Transaction {
  public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

  private:
    Database& db;
    bool open = false;
};

}  // namespace Server
