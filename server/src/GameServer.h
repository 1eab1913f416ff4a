// GameServer: the game logic of the development server. It owns every piece of game state (the
// database, the open sessions, the request router) and runs only on the game strand, so nothing in
// it takes a lock.
#pragma once

#include "AccountHandlers.h"
#include "AccountStore.h"
#include "ChatService.h"
#include "Codes.h"
#include "EconomyHandlers.h"
#include "FriendService.h"
#include "GameEvents.h"
#include "MatchService.h"
#include "MenuHandlers.h"
#include "PartyService.h"
#include "PictureService.h"
#include "QuestionBank.h"
#include "ReportService.h"
#include "Router.h"
#include "Scheduler.h"
#include "SessionRegistry.h"
#include "StoreCatalogue.h"
#include "Timings.h"
#include "WorkerPool.h"

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace Server {

class Database;

struct GameOptions {
    Timings timings = Timings::Normal();
    QuestionBank bank;
    std::uint32_t seed = 1;  // bots and question draws
    StoreCatalogue catalogue;
    std::vector<CodeDefinition> codes;  // defined (or redefined) at start
    PictureSet pictures;
    // Threads for password hashes and picture decoding; 0 runs that work on the caller's thread
    // (tests without threads), its answer still following at the next tick.
    int workerThreads = 2;
    AccountLimits limits;
    std::string adSecret;  // signs advertisement confirmations; empty refuses them all
};

class GameServer final : public GameEvents {
  public:
    // The database must be migrated already and outlive the server.
    explicit GameServer(Database& db, GameOptions options = {});

    void OnOpen(ConnectionId connection, std::shared_ptr<Peer> peer) override;
    void OnFrame(ConnectionId connection, std::string_view frame) override;
    void OnClose(ConnectionId connection) override;
    void OnHttp(HttpRequest request, HttpRespond respond) override;
    // Runs the scheduled work that is due.
    void OnTick() override;

    enum class Outcome { KeepRunning, Quit };
    // Runs one console line.
    Outcome RunCommand(std::string_view line);

  private:
    // Sends the reply of a request and, when it signed the connection in, resumes the player's
    // match. before is the account the connection had before the request.
    void Answered(ConnectionId connection, std::optional<std::uint32_t> before, std::int64_t requestId,
                  std::string frame);

    GameOptions options;
    // First, so it is the last to go: its threads are joined after everything else has gone, and
    // no job of it touches anything but its own data.
    WorkerPool workers;
    Scheduler scheduler;
    AccountStore accounts;
    SessionRegistry sessions;
    Router router;
    FriendService friends;
    AccountHandlers accountHandlers;
    MatchService matches;
    MenuHandlers menu;
    PartyService parties;
    ChatService chat;
    ReportService reports;
    EconomyHandlers economy;
    PictureService pictures;
    std::map<std::uint32_t, std::int64_t> lastRequestId;  // per player, of its latest connection
};

}  // namespace Server
