// Statement: prepare, bind, step and read on the SQLite C API.
#include "Statement.h"

#include "DatabaseError.h"

#include <sqlite3.h>

namespace Server {

// Wraps a prepared statement through its life: the constructor compiles it, Bind fills parameters,
// Step runs it, the column readers look at the current row and Reset prepares the next run.
// Failures in preparing, binding and stepping become a DatabaseError with the connection's message
// and extended code. The connection is borrowed and must outlive the statement. Columns may be
// read only after Step has returned true.
Statement::Statement(sqlite3* db, std::string_view sql) : db(db) {
    // On failure SQLite leaves the handle null, so nothing leaks although a throwing constructor
    // skips the destructor.
    Check(sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr), "prepare");
}

Statement::~Statement() {
    sqlite3_finalize(statement);
}

void Statement::Check(int result, const char* what) const {
    if (result == SQLITE_OK) return;
    throw DatabaseError(std::string(what) + ": " + sqlite3_errmsg(db), sqlite3_extended_errcode(db));
}

void Statement::Bind(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(statement, index, value), "bind");
}

void Statement::Bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's view need not last beyond this
    // call.
    Check(sqlite3_bind_text64(statement, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
          "bind");
}

void Statement::Bind(int index, Blob value) {
    Check(sqlite3_bind_blob64(statement, index, value.bytes.data(), value.bytes.size(), SQLITE_TRANSIENT),
          "bind");
}

void Statement::BindNull(int index) {
    Check(sqlite3_bind_null(statement, index), "bind");
}

bool Statement::Step() {
    const int result = sqlite3_step(statement);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    // Code and message are saved before the reset, since a later call on the connection may
    // replace them.
    const int code = sqlite3_extended_errcode(db);
    const std::string message = sqlite3_errmsg(db);
    sqlite3_reset(statement);
    throw DatabaseError("step: " + message, code);
}

void Statement::Reset() {
    sqlite3_reset(statement);
    // sqlite3_reset alone keeps the bound values, which would carry over into the next run.
    sqlite3_clear_bindings(statement);
}

std::int64_t Statement::Integer(int column) const {
    return sqlite3_column_int64(statement, column);
}

std::string Statement::Text(int column) const {
    if (sqlite3_column_type(statement, column) == SQLITE_BLOB) {
        const void* bytes = sqlite3_column_blob(statement, column);
        if (!bytes) return {};
        return {static_cast<const char*>(bytes),
                static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
    }
    // The text is fetched before its size because this call may convert the value, and the size
    // must be that of the converted form. A NULL column reads as an empty string; IsNull tells the
    // two apart.
    const auto* text = sqlite3_column_text(statement, column);
    if (!text) return {};
    return {reinterpret_cast<const char*>(text),
            static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(statement, column) == SQLITE_NULL;
}

}  // namespace Server
