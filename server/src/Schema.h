// Schema: creates the server's tables and brings an older file up to date at start.
#pragma once

namespace Server {

class Database;

class Schema {
  public:
    // Applies every migration the file has not had yet, each in its own transaction.
    static void Migrate(Database& db);
    // The version a fully migrated file has.
    static int Latest();
};

}  // namespace Server
