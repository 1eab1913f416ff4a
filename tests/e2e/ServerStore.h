// Writes to the development server's store on a connection of the test's own: the server reads
// every account from its store, so a change holds from its next request on.
#pragma once

#include <sqlite3.h>

#include <string>

namespace Testing {

// Runs `sql` on DATA_DIR/vorlo.db; the empty string on success, else why it failed.
inline std::string WriteServerStore(const std::string& dataDir, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open((dataDir + "/vorlo.db").c_str(), &db) != SQLITE_OK) {
        const std::string why = db ? sqlite3_errmsg(db) : "cannot open the store";
        sqlite3_close(db);
        return why;
    }
    sqlite3_busy_timeout(db, 2000);
    char* error = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string why = result == SQLITE_OK ? "" : (error ? error : "the statement failed");
    sqlite3_free(error);
    sqlite3_close(db);
    return why;
}

}  // namespace Testing
