// GameServer: the game logic of the development server. It owns every piece of game state (the
// database, the open sessions, the request router) and runs only on the game strand, so nothing in
// it takes a lock.
#pragma once

#include "AccountHandlers.h"
#include "AccountStore.h"
#include "GameEvents.h"
#include "PictureService.h"
#include "Router.h"
#include "SessionRegistry.h"

#include <string_view>

namespace Server {

class Database;

class GameServer final : public GameEvents {
  public:
    // The database must be migrated already and outlive the server.
    explicit GameServer(Database& db);

    void OnOpen(ConnectionId connection, std::shared_ptr<Peer> peer) override;
    void OnFrame(ConnectionId connection, std::string_view frame) override;
    void OnClose(ConnectionId connection) override;
    HttpResponse OnHttp(std::string_view method, std::string_view target) override;

    enum class Outcome { KeepRunning, Quit };
    // Runs one console line.
    Outcome RunCommand(std::string_view line);

  private:
    AccountStore accounts;
    SessionRegistry sessions;
    Router router;
    AccountHandlers accountHandlers;
    PictureService pictures;
};

}  // namespace Server
