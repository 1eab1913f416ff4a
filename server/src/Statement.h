// Statement: one prepared SQLite statement. Values only ever reach SQL as bound parameters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace Server {

// Bytes bound as a BLOB rather than as text (pictures).
struct Blob {
    std::string_view bytes;
};

class Statement {
  public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1, as in SQL.
    void Bind(int index, std::int64_t value);
    void Bind(int index, std::string_view value);
    void Bind(int index, Blob value);
    void BindNull(int index);

    // Runs one step: true when a row is ready to read, false when the statement is done.
    bool Step();
    // Ready for a new run: the last run's row is gone and every parameter is unbound.
    void Reset();

    std::int64_t Integer(int column) const;
    // The column's bytes (a TEXT or a BLOB).
    std::string Text(int column) const;
    bool IsNull(int column) const;

  private:
    void Check(int result, const char* what) const;

    sqlite3* db;
    sqlite3_stmt* statement = nullptr;
};

}  // namespace Server
