// GameServer: connection events, request dispatch and console commands.
#include "GameServer.h"

#include "ConsoleCommand.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <exception>

namespace Server {
namespace {

// Jobs that may wait for a worker: each holds a password or a picture of 2 MiB at most.
constexpr std::size_t kWaitingJobs = 32;

}  // namespace

// Members are built in the order GameServer.h declares them, whatever the order here: options
// comes first because later members read it, and accounts, sessions and scheduler exist before the
// services that hold references to them. The body then installs the routes and connects the
// services through callbacks. These callbacks capture this, so the server must stay at one
// address.
GameServer::GameServer(Database& db, GameOptions gameOptions)
    : options(std::move(gameOptions)),
      workers(options.workerThreads, kWaitingJobs),
      accounts(db),
      friends(db, accounts, sessions),
      accountHandlers(
          accounts, sessions, friends, workers,
          [this](ConnectionId connection, std::int64_t requestId, std::function<Reply()> finish) {
              // The connection may have closed while a worker was busy with its request.
              if (!sessions.IsOpen(connection)) return;  // nobody left to answer
              // Read before finish() runs, because finish() may sign the connection in and
              // Answered detects that by comparing the account before and after.
              const auto before = sessions.UserOf(connection);
              std::string frame;
              try {
                  frame = finish().Frame(requestId);
              } catch (const std::exception& failure) {
                  Platform::Log::Error("Request {} of connection {} failed: {}", requestId, connection,
                                       failure.what());
                  // The client still gets an answer under its request id when finishing the work
                  // throws.
                  frame = Reply::Error("server/error").Frame(requestId);
              }
              Answered(connection, before, requestId, std::move(frame));
          },
          options.limits),
      matches(accounts, sessions, scheduler, options.bank, options.timings, options.seed),
      menu(db, accounts, options.bank),
      parties(accounts, sessions, friends,
              [this](std::uint32_t user) { return matches.MatchOf(user) != nullptr; }),
      chat(accounts, sessions, parties, matches),
      reports(db, accounts),
      economy(db, accounts, sessions, options.catalogue),
      pictures(db, accounts, workers, std::move(options.pictures)) {
    accountHandlers.Install(router);
    matches.Install(router);
    menu.Install(router);
    friends.Install(router);
    parties.Install(router);
    chat.Install(router);
    reports.Install(router);
    economy.Install(router);
    economy.SetAdSecret(options.adSecret);
    for (const auto& code : options.codes) economy.DefineCode(code);
    // Teams queue through their leader; a team that changes while queued leaves the queue.
    matches.partyMembers = [this](std::uint32_t user) {
        // A member who is not the leader yields an empty list, as does a player without a party.
        return parties.IsLeader(user) ? parties.Members(user) : std::vector<std::uint32_t>{};
    };
    // Keeps the party's view in step with the queue. A leader who has no party any more is
    // skipped.
    matches.partyQueued = [this](std::uint32_t leader, bool queued, std::uint32_t by) {
        const auto party = parties.PartyOf(leader);
        if (!party) return;
        if (queued)
            parties.Queued(*party);
        else
            parties.Dequeued(*party, by);
    };
    matches.partyMatched = [this](std::uint32_t leader) {
        if (const auto party = parties.PartyOf(leader)) parties.MatchFound(*party);
    };
    // The opposite direction: the party reports a change that breaks its place in the queue, and
    // the match service takes its leader out.
    parties.OnQueueBroken([this](std::int64_t party) {
        if (const auto leader = parties.LeaderOf(party)) matches.TakeOutOfQueue(*leader);
    });
    // Friends hear of both directions, while parties only need to know when a player goes offline.
    sessions.OnPresence([this](std::uint32_t user, bool online) {
        friends.PresenceChanged(user, online);
        if (!online) parties.Offline(user);
    });
}

// Finished worker jobs are answered first, then the timed steps that are due by a clock read after
// those answers.
void GameServer::OnTick() {
    workers.RunFinished();
    scheduler.RunDue(Platform::Time::Instance().UnixMillis());
}

void GameServer::OnOpen(ConnectionId connection, std::shared_ptr<Peer> peer) {
    sessions.Open(connection, std::move(peer));
}

// Answers one frame. The plain text "ping" is not a JSON request: it skips the router and leaves
// lastRequestId alone.
void GameServer::OnFrame(ConnectionId connection, std::string_view frame) {
    if (!sessions.IsOpen(connection)) return;
    if (frame == "ping") {
        sessions.Send(connection, "pong");
        return;
    }
    // Taken before the router runs, as the handler may change the account of this connection. An
    // empty reply sends nothing here; account work handed to the workers is answered later through
    // the callback given to accountHandlers.
    const auto before = sessions.UserOf(connection);
    std::int64_t requestId = -1;
    std::string reply = router.Handle(frame, Caller{connection, before}, &requestId);
    if (!reply.empty()) Answered(connection, before, requestId, std::move(reply));
}

// Sends first and resumes afterwards, so the client sees its sign-in reply before any match push.
// Example: the last id seen from a player is 7. A sign-in with id 1 means a restarted client, one
// with id 9 the same client on a new connection. A player not seen before starts from 0, so id 1
// does not count as a restart.
void GameServer::Answered(ConnectionId connection, std::optional<std::uint32_t> before,
                          std::int64_t requestId, std::string frame) {
    sessions.Send(connection, std::move(frame));
    const auto after = sessions.UserOf(connection);
    if (!after) return;
    auto& last = lastRequestId[*after];
    if (after != before) {
        // A player who signs in again takes a running match up where it is, right after the
        // sign-in reply, so before the client's next request is answered. A client counts its
        // request ids up from 1 for as long as it runs: an id that is not above the last one seen
        // from this player means the client started over.
        matches.SignedIn(*after, requestId <= last);
        last = requestId;
    } else {
        // A login answered later may come after requests sent behind it.
        last = std::max(last, requestId);
    }
}

// The user is looked up before sessions.Close, while the session is still there to tell who was
// playing on it.
void GameServer::OnClose(ConnectionId connection) {
    accountHandlers.Closed(connection);
    if (const auto user = sessions.UserOf(connection)) matches.Disconnected(*user);
    sessions.Close(connection);
}

void GameServer::OnHttp(HttpRequest request, HttpRespond respond) {
    // A copy, because request is moved into the picture service and the error log below still
    // needs the path.
    const std::string target = request.target;
    try {
        // Matches the bare path or the path with a query, so "/ad/rewarded?signature=x" goes to
        // the economy but "/ad/rewardedx" goes to the pictures.
        if (target == "/ad/rewarded" || target.starts_with("/ad/rewarded?"))
            return respond(economy.AdRewarded(request));
        pictures.Handle(std::move(request), respond);
    } catch (const std::exception& failure) {
        Platform::Log::Error("Picture request {} failed: {}", target, failure.what());
        respond({500, "text/plain", "Internal Server Error"});
    }
}

// Runs one console line and returns Quit only for the quit command. Errors in changing a ban or
// defining a code are logged here, so a mistyped line does not stop a running server.
GameServer::Outcome GameServer::RunCommand(std::string_view line) {
    const ConsoleCommand command = ConsoleCommand::Parse(line);
    switch (command.kind) {
        case ConsoleCommand::Kind::None:
            break;
        case ConsoleCommand::Kind::Invalid:
            Platform::Log::Warning("Console: {}", command.text);
            break;
        case ConsoleCommand::Kind::Message: {
            sessions.Broadcast(PushFrame("server/message", {{"message", command.text}}));
            Platform::Log::Info("Console: announced \"{}\"", command.text);
            break;
        }
        case ConsoleCommand::Kind::Bye:
            sessions.SayByeToAll();
            Platform::Log::Info("Console: said bye to every connection");
            break;
        case ConsoleCommand::Kind::Ban:
        case ConsoleCommand::Kind::Unban: {
            const bool ban = command.kind == ConsoleCommand::Kind::Ban;
            try {
                // False means that no account has this id; a failing write arrives as an exception
                // instead.
                if (accounts.SetBanned(command.userId, ban))
                    Platform::Log::Info("Console: account {} {}", command.userId,
                                        ban ? "banned" : "unbanned");
                else
                    Platform::Log::Warning("Console: no account has the id {}", command.userId);
            } catch (const std::exception& failure) {
                Platform::Log::Error("Console: changing the ban of account {} failed: {}", command.userId,
                                     failure.what());
            }
            break;
        }
        case ConsoleCommand::Kind::Code:
            try {
                // The definition is read completely before it is handed on, so a malformed line
                // changes no code and only logs the usage.
                const CodeDefinition code = CodeDefinition::FromJson(Json::parse(command.text));
                economy.DefineCode(code);
                Platform::Log::Info("Console: code {} defined", code.code);
            } catch (const std::exception& failure) {
                Platform::Log::Warning("Console: usage: code {{\"code\":\"NAME\",\"gems\":50,...}} ({})",
                                       failure.what());
            }
            break;
        case ConsoleCommand::Kind::Quit:
            Platform::Log::Info("Console: quitting");
            return Outcome::Quit;
    }
    return Outcome::KeepRunning;
}

}  // namespace Server
